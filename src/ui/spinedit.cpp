// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/spinedit.h"

#include "ui/application.h"
#include "ui/beep.h"
#include "ui/numbertext.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

namespace {

constexpr int designedWidth = 73;
constexpr int designedHeight = 23;
constexpr int buttonWidth = 15;

// True when QLineEdit would insert the key's text (the same test as its own, so that every
// inserted character passes through isAcceptedText() and no shortcut or control key does).
bool insertsText(const QKeyEvent& event) {
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format) {
        return true;
    }
    if (event.modifiers() == Qt::ControlModifier || event.modifiers() == (Qt::ShiftModifier | Qt::ControlModifier)) {
        return false;
    }
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c.isHighSurrogate();
}

bool isAcceptedText(const QString& text) {
    const QString decimalPoint = QLocale::system().decimalPoint();
    return std::all_of(text.begin(), text.end(), [&](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || decimalPoint.contains(c);
    });
}

// Reasons for a focus change that do not mean the user entered or left the field: another window
// was activated (a modal box included), a context menu or the menu bar took the keys.
bool isWindowLevelReason(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

} // namespace

// The field's editor. It filters what is typed, steps on Up/Down, keeps Enter to itself and
// tells the field when the focus enters and leaves.
class SpinEditor : public QLineEdit {
public:
    explicit SpinEditor(TSpinEdit* owner) : QLineEdit(owner), owner_(owner) {}

    // The field is being destroyed: its editor must no longer call it.
    void detach() { owner_ = nullptr; }

protected:
    bool event(QEvent* event) override {
        // Take these keys before any shortcut of the window can claim them.
        if (event->type() == QEvent::ShortcutOverride && owner_ != nullptr) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                event->accept();
                return true;
            default:
                break;
            }
        }
        return QLineEdit::event(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (owner_ == nullptr) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        switch (event->key()) {
        case Qt::Key_Up:
            owner_->stepBy(1);
            event->accept();
            return;
        case Qt::Key_Down:
            owner_->stepBy(-1);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Refused, and accepted so it never reaches the parent, which would press the default button.
            beep();
            event->accept();
            return;
        default:
            break;
        }
        if (insertsText(*event) && !isAcceptedText(event->text())) {
            beep();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        // Text composed by an input method is typed text too.
        if (owner_ != nullptr && !event->commitString().isEmpty() && !isAcceptedText(event->commitString())) {
            beep();
            event->setCommitString(QString());
        }
        QLineEdit::inputMethodEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        // A mouse press on the text places the cursor; any other entry selects all so that typed
        // digits replace the number. QLineEdit alone would not select on a programmatic focus.
        if (owner_ != nullptr && event->reason() != Qt::MouseFocusReason && !isWindowLevelReason(event->reason())) {
            selectAll();
        }
    }

    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (owner_ != nullptr && !isWindowLevelReason(event->reason())) {
            owner_->focusLeft();
        }
    }

private:
    TSpinEdit* owner_;
};

TSpinEdit::TSpinEdit(QWidget* parent)
    : QWidget(parent), editor_(new SpinEditor(this)), up_(new QToolButton(this)), down_(new QToolButton(this)),
      repeatTimer_(new QTimer(this)) {
    editor_->setObjectName(u"editor"_s);
    editor_->setText(u"0"_s);
    lastText_ = editor_->text();
    editor_->setTextMargins(0, 0, buttonWidth, 0);
    editor_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // One tab stop: the field, through its editor, so that QWidget::setTabOrder can place the
    // field with its parts (Qt ignores a widget without focus). Tab focus only: a click on a spin
    // button must not focus the field as a mouse press would; buttonPressed focuses it as entering
    // by keyboard does, since only a press on the text keeps the text unselected.
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(editor_);
    connect(editor_, &QLineEdit::textChanged, this, &TSpinEdit::textChangedInEditor);

    repeatTimer_->setSingleShot(true);
    connect(repeatTimer_, &QTimer::timeout, this, &TSpinEdit::repeatStep);

    for (QToolButton* button : {up_, down_}) {
        const int delta = button == up_ ? 1 : -1;
        button->setObjectName(button == up_ ? u"up"_s : u"down"_s);
        button->setArrowType(button == up_ ? Qt::UpArrow : Qt::DownArrow);
        // An arrow tells a sighted user what the button does; a screen reader needs its name.
        button->setAccessibleName(button == up_ ? u"Увеличить"_s : u"Уменьшить"_s);
        button->setFocusPolicy(Qt::NoFocus);
        button->raise();
        connect(button, &QToolButton::pressed, this, [this, button] { buttonPressed(button); });
        connect(button, &QToolButton::released, this, &TSpinEdit::stopRepeat);
        connect(button, &QToolButton::clicked, this, [this, delta] { stepBy(delta); });
    }

    resize(designedWidth, designedHeight);
    layoutParts();
}

TSpinEdit::~TSpinEdit() {
    // The editor outlives this body (children go with the base class); a focus change during that
    // must not reach a half-destroyed field.
    static_cast<SpinEditor*>(editor_)->detach();
    disconnect(editor_, nullptr, this, nullptr);
}

void TSpinEdit::setRange(int minValue, int maxValue) {
    minValue_ = minValue;
    maxValue_ = std::max(minValue, maxValue);
}

int TSpinEdit::value() const {
    return fieldValueFromText(editor_->text(), minValue_);
}

void TSpinEdit::setValue(int value) {
    setText(QString::number(std::clamp(value, minValue_, maxValue_)));
}

QString TSpinEdit::text() const {
    return editor_->text();
}

void TSpinEdit::setText(const QString& text) {
    // QLineEdit::setText() would move the cursor even for the same text.
    if (text != editor_->text()) {
        editor_->setText(text);
    }
}

QSize TSpinEdit::sizeHint() const {
    return {designedWidth, designedHeight};
}

QSize TSpinEdit::minimumSizeHint() const {
    return {buttonWidth * 2, designedHeight - 8};
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void TSpinEdit::layoutParts() {
    editor_->setGeometry(rect());
    // The buttons sit inside the editor's frame at its right edge, so the field looks like one box.
    const int frame = editor_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, editor_);
    const int inner = std::max(2, height() - 2 * frame);
    const int x = width() - frame - buttonWidth;
    up_->setGeometry(x, frame, buttonWidth, inner / 2);
    down_->setGeometry(x, frame + inner / 2, buttonWidth, inner - inner / 2);
}

void TSpinEdit::textChangedInEditor() {
    // QLineEdit reports an edit that left the text as it was (a digit typed over the same digit).
    const QString now = editor_->text();
    if (now == lastText_) {
        return;
    }
    lastText_ = now;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, value());
        QAccessible::updateAccessibility(&changed);
    }
    const std::function<void()> handler = onChange; // the handler may replace onChange
    if (!runHandler(handler)) {
        changeFailed_ = true;
    }
}

bool TSpinEdit::stepBy(int delta) {
    changeFailed_ = false;
    // In 64 bits: value() may be INT_MAX and the range may not hold it.
    const qint64 target = std::clamp<qint64>(qint64(value()) + delta, minValue_, maxValue_);
    const QString before = editor_->text();
    setValue(static_cast<int>(target));
    if (editor_->text() != before) {
        // Like entering the field: typing after a step replaces the number.
        editor_->selectAll();
    }
    return !changeFailed_;
}

void TSpinEdit::focusLeft() {
    const int v = value();
    if (v < minValue_ || v > maxValue_) {
        setValue(v);
    }
}

void TSpinEdit::buttonPressed(QToolButton* button) {
    repeating_ = button;
    // A modal box or another window taking over swallows the release: watch for it until the release.
    window()->installEventFilter(this);
    repeatTimer_->start(repeatDelayMs);
    if (!editor_->hasFocus()) {
        // May run another field's leave handler, and so an error box.
        editor_->setFocus(Qt::OtherFocusReason);
    }
}

void TSpinEdit::repeatStep() {
    QToolButton* button = repeating_;
    if (button == nullptr || !button->isDown() || !button->isEnabled()) {
        return;
    }
    // The timer is stopped while the step runs, so a box shown by onChange cannot nest further steps.
    const bool ok = stepBy(button == up_ ? 1 : -1);
    if (!ok) {
        cancelPress();
    } else if (repeating_ == button && button->isDown()) {
        repeatTimer_->start(repeatIntervalMs);
    }
}

void TSpinEdit::stopRepeat() {
    repeatTimer_->stop();
    if (repeating_ != nullptr) {
        window()->removeEventFilter(this);
        repeating_ = nullptr;
    }
}

void TSpinEdit::cancelPress() {
    QToolButton* button = repeating_;
    stopRepeat();
    if (button != nullptr && button->isDown()) {
        // A button no longer down ignores the release.
        button->setDown(false);
    }
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (repeating_ != nullptr && watched == window() &&
        (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowDeactivate)) {
        cancelPress();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::ui
