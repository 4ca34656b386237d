#pragma once

#include <QComboBox>

#include <functional>

namespace velmora::ui {

// An editable drop-down list that completes what the user types from its items and raises its
// change event (onChange) on the user's actions only: picking from the list, arrow keys, typing,
// Backspace, Delete, paste and cut. Clearing, adding and selecting items in code never raise it.
// Every onChange runs through ui::runHandler, so an error in it is shown and goes no further.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    std::function<void()> onChange;

    // -1 when no item is selected.
    int itemIndex() const { return currentIndex(); }
    // Selects an item and shows its text; -1 selects none. Raises no change event.
    void setItemIndex(int index);
    // Removes every item and empties the edit field. Raises no change event.
    void clearItems();
    // The edit field's text.
    QString text() const { return currentText(); }
    // Sets the edit field's text without selecting anything. Raises no change event.
    void setText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velmora::ui
