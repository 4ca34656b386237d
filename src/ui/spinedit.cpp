#include "ui/spinedit.h"

#include <QLineEdit>
#include <QToolButton>

// Placeholder until the widget is built in full.
namespace velmora::ui {
TSpinEdit::TSpinEdit(QWidget* parent)
    : QWidget(parent), editor_(new QLineEdit(this)), up_(new QToolButton(this)), down_(new QToolButton(this)) {}
void TSpinEdit::setRange(int minValue, int maxValue) { minValue_ = minValue; maxValue_ = maxValue; }
int TSpinEdit::value() const { bool ok = false; const int v = editor_->text().toInt(&ok); return ok ? v : minValue_; }
void TSpinEdit::setValue(int value) { setText(QString::number(qBound(minValue_, value, maxValue_))); }
QString TSpinEdit::text() const { return editor_->text(); }
void TSpinEdit::setText(const QString& text) { if (text != editor_->text()) { editor_->setText(text); if (onChange) { onChange(); } } }
} // namespace velmora::ui
