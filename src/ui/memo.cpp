#include "ui/memo.h"

// Placeholder until the widget is built in full.
namespace velmora::ui {
TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}
QString TMemo::text() const { return toPlainText(); }
void TMemo::setText(const QString& text) { setPlainText(text); }
int TMemo::lineCount() const { return toPlainText().isEmpty() ? 0 : 1; }
} // namespace velmora::ui
