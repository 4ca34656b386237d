#include "ui/combobox.h"

// Placeholder until the widget is built in full.
namespace velmora::ui {
TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) { setEditable(true); }
void TComboBox::setItemIndex(int index) { setCurrentIndex(index); }
void TComboBox::clearItems() { clear(); }
void TComboBox::setText(const QString& text) { setEditText(text); }
void TComboBox::keyPressEvent(QKeyEvent* event) { QComboBox::keyPressEvent(event); }
} // namespace velmora::ui
