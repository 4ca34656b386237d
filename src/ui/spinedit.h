// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class QResizeEvent;
class QTimer;
class QToolButton;

namespace velmora::ui {

class SpinEditor;

// A number field whose text is its only value. Reading value() converts the whole text (decimal
// with an optional sign, or hexadecimal behind "$" or "0x"), giving minValue() when that fails and
// never clamping; setValue() clamps and changes the text only when it differs. onChange runs once,
// at once, after every actual change of the text however it came (typing, paste, cut, spin buttons,
// arrow keys, the program's writes), through ui::runHandler.
//
// Keyboard: digits, "+", "-" and the locale's decimal separator are typed; any other typed
// character and Enter are refused with ui::beep(), and Enter goes no further than the field (it
// never reaches the window's default button). Up/Down step by one. Clipboard and drag and drop may
// still bring any text.
//
// Focus: the field is one tab stop (its editor, the focus proxy). Entering it by any means but a
// mouse press on the text selects the whole text; leaving it for another control writes an
// out-of-range value back through setValue(), which clamps it. Switching to another window or a
// context menu is not leaving.
//
// The spin buttons never take the focus; a press on one focuses the field. A click steps once on
// release; held, a button steps after 400 ms and every 100 ms after that until released, or until a
// step's onChange fails, which also ends the press.
class TSpinEdit : public QWidget {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* parent = nullptr);
    ~TSpinEdit() override;

    std::function<void()> onChange;

    int minValue() const { return minValue_; }
    int maxValue() const { return maxValue_; }
    // Sets the bounds that setValue() and leaving the field clamp to; a maximum below the minimum
    // is taken as the minimum. The text stays as it is.
    void setRange(int minValue, int maxValue);

    // The whole text as a 32-bit signed integer: [+|-] then decimal digits, or [+|-] then "$", "0x"
    // or "0X" and hexadecimal digits (the sign applies to the hexadecimal magnitude, so "$80000000"
    // is out of range and "-$80000000" is the smallest int). Anything else, blanks included, gives
    // minValue(). Not clamped.
    int value() const;
    void setValue(int value);

    QString text() const;
    // Sets the text as it stands; raises onChange when it differs.
    void setText(const QString& text);

    QLineEdit* editor() const { return editor_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    // Timing of a held spin button.
    static constexpr int repeatDelayMs = 400;
    static constexpr int repeatIntervalMs = 100;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SpinEditor;

    void textChangedInEditor();
    // Writes value() + delta through the clamping write. False when onChange failed meanwhile.
    bool stepBy(int delta);
    // The keyboard focus moved from the field to another control.
    void focusLeft();
    void buttonPressed(QToolButton* button);
    void repeatStep();
    // Ends the repetition of a held button; the release still steps.
    void stopRepeat();
    // Ends a press without a step on release: a failed step, or a modal box or another window
    // took over while the button was held (the release would then never reach the button).
    void cancelPress();
    void layoutParts();

    QLineEdit* editor_;
    QToolButton* up_;
    QToolButton* down_;
    QTimer* repeatTimer_;
    QToolButton* repeating_ = nullptr;
    QString lastText_;
    bool changeFailed_ = false;
    int minValue_ = 0;
    int maxValue_ = 100;
};

} // namespace velmora::ui
