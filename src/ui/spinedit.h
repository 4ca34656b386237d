#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace velmora::ui {

// A number field whose text is its only value. Reading value() converts the whole text (decimal
// with an optional sign, or hexadecimal behind "$" or "0x"), giving minValue() when that fails and
// never clamping; setValue() clamps and changes the text only when it differs. onChange runs once,
// at once, after every actual change of the text however it came (typing, paste, cut, spin buttons,
// arrow keys, the program's writes), through ui::runHandler.
class TSpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    std::function<void()> onChange;

    int minValue() const { return minValue_; }
    int maxValue() const { return maxValue_; }
    void setRange(int minValue, int maxValue);

    int value() const;
    void setValue(int value);

    QString text() const;
    // Sets the text as it stands; raises onChange when it differs.
    void setText(const QString& text);

    QLineEdit* editor() const { return editor_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

private:
    QLineEdit* editor_;
    QToolButton* up_;
    QToolButton* down_;
    int minValue_ = 0;
    int maxValue_ = 100;
};

} // namespace velmora::ui
