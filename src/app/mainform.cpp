// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainform.h"
#include "advice/advice.h"
#include "app/caption.h"
#include "common/folderpath.h"

#include "store/connectionstring.h"
#include "store/failureexplanation.h"
#include "store/schema.h"
#include "ui/application.h"
#include "ui/calendar.h"
#include "ui/clock.h"
#include "ui/combobox.h"
#include "ui/focusframe.h"
#include "ui/highcontrast.h"
#include "ui/memo.h"
#include "ui/russiandates.h"
#include "ui/spinedit.h"
#include "ui/tabcycle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

TMainForm* MainForm = nullptr;

namespace {

// The designed client area; every number on the window is a device-independent pixel, so
// Qt's high-DPI scaling keeps the proportions, the heights set later included.
constexpr int kClientWidth = 501;
constexpr int kClientHeight = 568;
constexpr QPoint kDesignedPosition{366, 150};
constexpr int kCompactHeight = 427;
constexpr int kExpandedHeight = 600;
constexpr int kExpandedCheckBoxTop = 532;
constexpr int kExpandedButtonTop = 528;
constexpr int kNoteGap = 30;
// On a screen too low for the expanded window, the note keeps at least a few lines.
constexpr int kMinNoteHeight = 60;

// The control table: left, top, width and height in the parent's client area. A label's size
// follows its text.
struct Place {
    int left;
    int top;
    int width;
    int height;
};
constexpr Place kLabel3{32, 16, 26, 14};
constexpr Place kCB{80, 12, 401, 22};
constexpr Place kMemo{24, 48, 457, 289};
constexpr Place kGroupBox1{24, 400, 457, 145};
constexpr Place kLabel1{16, 27, 32, 14}; // in GroupBox1
constexpr Place kLabel2{16, 67, 18, 14}; // in GroupBox1
constexpr Place kCal{186, 24, 247, 97};  // in GroupBox1
constexpr Place kMonth{80, 24, 73, 23};  // in GroupBox1
constexpr Place kYear{80, 64, 73, 23};   // in GroupBox1
constexpr Place kCheckBox1{24, 360, 97, 17};
constexpr Place kButton1{400, 356, 81, 25};

// After show, how long to watch for the window manager's frame.
constexpr int kFramePollInterval = 20;
constexpr int kFramePollCount = 50;

template <typename Control> Control* placed(Control* control, const QString& name, const Place& place) {
    control->setObjectName(name);
    control->setGeometry(place.left, place.top, place.width, place.height);
    return control;
}

QLabel* makeLabel(const QString& text, QWidget* parent, const QString& name, const Place& place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(place.left, place.top);
    label->adjustSize();
    return label;
}

// The style draws the arrows of spin buttons, scroll bars and drop-down boxes in the window-text
// and button-text colours, which the window sets to red for its texts: these widgets get the
// style's colours back.
void keepStyleArrows(std::initializer_list<QWidget*> widgets) {
    const QPalette standard = QApplication::palette();
    for (QWidget* widget : widgets) {
        QPalette pal = widget->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const auto role : {QPalette::WindowText, QPalette::ButtonText}) {
                pal.setColor(group, role, standard.color(group, role));
            }
        }
        widget->setPalette(pal);
    }
}

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Enter as the default button takes it: with Ctrl, Alt or Meta held it is some other command.
bool isPlainEnter(const QKeyEvent* event) {
    return isEnter(event) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

QString explainForWindow(const Error& error) {
    const QString journal = inFolder(programFolder(ui::programFilePath()), u"db.mdb"_s);
    if (const FailureCause* cause = error.innermostCause()) {
        FailureCause named = *cause;
        if (named.file.isEmpty()) {
            named.file = journal;
        }
        if (QString text = store::explainFailure(named); !text.isEmpty()) {
            return text;
        }
    }
    if (dynamic_cast<const EDatabaseError*>(&error) != nullptr) {
        return u"Журнал: «%1»."_s.arg(journal);
    }
    return {};
}

void installErrorExplanation() {
    ui::setErrorExplanation(explainForWindow);
}

QString programFolder(const QString& programPath) {
    return folderOf(programPath);
}

QPoint grownFramePosition(const QRect& available, const QRect& frame) {
    const int overflow = frame.bottom() - available.bottom();
    if (overflow <= 0) {
        return frame.topLeft();
    }
    return {frame.left(), std::max(available.top(), frame.top() - overflow)};
}

ScreenFit fitToScreen(const QRect& available, const QRect& frame, int maxNoteShrink) {
    const int shrink = std::clamp(frame.height() - available.height(), 0, std::max(0, maxNoteShrink));
    const QRect fitted(frame.topLeft(), QSize(frame.width(), frame.height() - shrink));
    QPoint position = grownFramePosition(available, fitted);
    // Wholly on the screen sideways too: moved left just enough, never past the area's left edge.
    if (fitted.right() > available.right()) {
        position.setX(std::max(available.left(), available.right() + 1 - fitted.width()));
    }
    return {position, shrink};
}

double scaleToFit(const QSize& available) {
    // The compact window with a frame of a few pixels around it; the expanded one gives up part
    // of its note where it does not fit (fitToScreen).
    const QSize needed(kClientWidth + 8, kCompactHeight);
    const double factor =
        std::min(double(available.width()) / needed.width(), double(available.height()) / needed.height());
    return std::min(1.0, factor);
}

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
    MainForm = this;
    buildControls();
    ui::runHandler([this] { FormCreate(); });
}

TMainForm::~TMainForm() {
    // The theme box reads its names where TTbl keeps them, and the table goes before the widgets.
    if (CB != nullptr) {
        CB->clearItems();
    }
    if (MainForm == this) {
        MainForm = nullptr;
    }
}

void TMainForm::buildControls() {
    buildFrame();
    buildThemeBox();
    buildNote();
    buildDatePanel();
    buildBottomRow();
    keepStyleArrows(
        {Month->upButton(), Month->downButton(), Year->upButton(), Year->downButton(), Memo->verticalScrollBar(), CB});

    // The layout's controls move in the date panel's handler; the window's height follows them.
    GroupBox1->installEventFilter(this);
    Button1->installEventFilter(this);

    // The panel's controls keep their places in the cycle in every layout, in view or not.
    ui::setTabCycle({Memo, Cal, Month, Year, CheckBox1, Button1, CB});
    Memo->setFocus();

    setFixedSize(kClientWidth, kClientHeight);
    move(kDesignedPosition);

    Connect.afterConnect = [this] { ConnectAfterConnect(); };
}

void TMainForm::buildFrame() {
    setObjectName(u"MainForm"_s);
    setWindowTitle(windowCaption(programFolder(ui::programFilePath())));
    // A fixed dialog frame with a close button only: no minimise, maximise or resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);

    QFont font(u"Arial"_s);
    font.setPixelSize(11);
    setFont(font);
    // Where the desktop asks for high contrast, the system's colours: red on dark grey is too faint
    // for those who asked.
    if (ui::highContrast()) {
        return;
    }
    // Red texts on dark grey. The button-text colour stays the style's; only the Add button's
    // caption is red (buildBottomRow). The arrows keep the style's colours (keepStyleArrows).
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x52, 0x52, 0x52));
    for (const auto role : {QPalette::WindowText, QPalette::Text}) {
        pal.setColor(QPalette::Active, role, Qt::red);
        pal.setColor(QPalette::Inactive, role, Qt::red);
    }
    setPalette(pal);
    setAutoFillBackground(true);
}

void TMainForm::buildThemeBox() {
    Label3 = makeLabel(u"Тема"_s, this, u"Label3"_s, kLabel3);
    CB = placed(new ui::TComboBox(this), u"CB"_s, kCB);
    // The label names the box for assistive technology; the box's text is its value.
    Label3->setBuddy(CB);
    CB->lineEdit()->setAccessibleName(Label3->text());
    CB->view()->setAccessibleName(u"Темы"_s);
    CB->setText(QString::fromUtf16(store::schema::kNoTheme));
    CB->onChange = [this] { CBChange(); };
}

void TMainForm::buildNote() {
    Memo = placed(new ui::TMemo(this), u"Memo"_s, kMemo);
    // The note has no label on the window: its place says what it is, which a screen reader cannot see.
    Memo->setAccessibleName(u"Заметка"_s);
}

void TMainForm::buildDatePanel() {
    GroupBox1 = placed(new QGroupBox(u"Дата "_s, this), u"GroupBox1"_s, kGroupBox1);
    Label1 = makeLabel(u"Месяц"_s, GroupBox1, u"Label1"_s, kLabel1);
    Label2 = makeLabel(u"Год"_s, GroupBox1, u"Label2"_s, kLabel2);
    Cal = placed(new ui::TCalendar(GroupBox1), u"Cal"_s, kCal);
    Cal->setSystemColours(ui::highContrast());

    Month = placed(new ui::TSpinEdit(GroupBox1), u"Month"_s, kMonth);
    Month->setRange(1, 12);
    Month->setText(u"1"_s);
    Month->onChange = [this] { MonthChange(); };

    Year = placed(new ui::TSpinEdit(GroupBox1), u"Year"_s, kYear);
    Year->setRange(1, 2073);
    Year->setText(u"1"_s);
    Year->onChange = [this] { YearChange(); };

    // What the panel's controls are, for assistive technology: the group without the caption's
    // trailing blank, the fields by their labels (their text fields too, which take the focus),
    // the calendar by what it is for.
    GroupBox1->setAccessibleName(u"Дата"_s);
    Cal->setAccessibleName(u"Календарь"_s);
    for (const auto& [label, field] : {std::pair{Label1, Month}, std::pair{Label2, Year}}) {
        label->setBuddy(field);
        field->editor()->setAccessibleName(label->text());
    }
    // Focus on a control of the panel below the window's edge opens the panel, so that no date
    // is chosen unseen.
    for (QWidget* control :
         {static_cast<QWidget*>(Cal), static_cast<QWidget*>(Month->editor()), static_cast<QWidget*>(Year->editor())}) {
        control->installEventFilter(this);
    }
    connect(Cal, &ui::TCalendar::changed, this, &TMainForm::showNextDate);
}

void TMainForm::buildBottomRow() {
    CheckBox1 = placed(new QCheckBox(u"Текущая дата"_s, this), u"CheckBox1"_s, kCheckBox1);
    CheckBox1->setChecked(true);
    CheckBox1->installEventFilter(this);

    Button1 = placed(new QPushButton(u"Добавить"_s, this), u"Button1"_s, kButton1);
    // Drawn as the default button; the window routes Enter to it (keyPressEvent).
    Button1->setDefault(true);
    if (!ui::highContrast()) {
        QPalette pal = Button1->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::ButtonText, Qt::red);
        }
        Button1->setPalette(pal);
    }
    connect(Button1, &QPushButton::clicked, this, [this] { ui::runHandler([this] { Button1Click(); }); });
    // Always the default button, it would look the same with the focus as without.
    ui::showFocusClearly(Button1);
    showNextDate();
}

void TMainForm::showNextDate() {
    // Which day the next note carries, for those who see the check box and those who hear it: the
    // mark stays while it is today, and the description names the day.
    const QDate day = Cal->date();
    CheckBox1->setChecked(day == ui::today());
    const QString description = u"Заметка будет добавлена с датой: %1"_s.arg(ui::russianDayName(day));
    CheckBox1->setAccessibleDescription(description);
    CheckBox1->setToolTip(description);
    Button1->setAccessibleDescription(description);
}

void TMainForm::FormCreate() {
    const QString folder = programFolder(ui::programFilePath());
    Connect.setConnectionString(store::buildConnectionString(folder));
    try {
        Connect.setConnected(true);
    } catch (Error& e) {
        advice::completeMessage(e); // the command that mends it, as the tool would give it
        throw;
    }
    Month->setValue(Cal->month());
    Year->setValue(Cal->year());
    // A year the calendar refused (29 February moved past 2073) was shown in the error box by
    // the field's handler; like any failure here it leaves the window in its designed layout.
    if (Cal->year() != Year->value()) {
        return;
    }
    MainForm->setOuterHeight(kCompactHeight);
}

void TMainForm::ConnectAfterConnect() {
    openTables();
    FillThemes();
}

void TMainForm::FillThemes() {
    journal::fillThemes(themes(), *CB);
}

qint32 TMainForm::TextSum(const QString& text) {
    return journal::TextSum(text);
}

void TMainForm::CBChange() {
    journal::chooseTheme(themes(), *CB);
}

void TMainForm::Button1Click() {
    journal::addEntry({ETbl, ETblTheme, ETblDate, ETblNote}, themes(), {*Memo, *Cal, *CB});
}

void TMainForm::CheckBox1Enter() {
    // The calendar takes the focus from the check box before it is disabled, so that Tab and the
    // arrow keys go on from a place the user sees.
    openDatePanel(Cal);
}

void TMainForm::openDatePanel(QWidget* focusTo) {
    MainForm->setOuterHeight(kExpandedHeight);
    if (focusTo != nullptr) {
        focusTo->setFocus(Qt::OtherFocusReason);
    }
    CheckBox1->setEnabled(false);
    const int memoTop = Memo->y();
    Memo->move(Memo->x(), GroupBox1->y() - std::abs(GroupBox1->height() - Memo->height()) - kNoteGap);
    GroupBox1->move(GroupBox1->x(), memoTop);
    CheckBox1->move(CheckBox1->x(), kExpandedCheckBoxTop);
    Button1->move(Button1->x(), kExpandedButtonTop);
    expanded_ = true;
    applyOuterHeight();
}

void TMainForm::MonthChange() {
    Cal->setMonth(Month->value());
}

void TMainForm::YearChange() {
    Cal->setYear(Year->value());
}

journal::ThemeTable TMainForm::themes() {
    return {Connect, TTbl, TTblid, TTblName};
}

void TMainForm::setOuterHeight(int height) {
    outerHeight_ = height;
    applyOuterHeight();
}

void TMainForm::applyOuterHeight() {
    // Fitting the window to the screen moves the Add button, which brings us back here.
    if (Button1 == nullptr || applying_) {
        return;
    }
    const QScopedValueRollback guard(applying_, true);
    // The frame as it stands now: a height set after the window system framed the window must not
    // wait for the next poll to count it.
    if (isVisible()) {
        frameHeight_ = frameGeometry().height() - geometry().height();
    }
    // Until a handler sets a height, the designed size stands. Whatever the frame, the check box
    // and the Add button stay whole, and a date panel lying below them stays out of view; they
    // count where the handlers put them, so that a fit made for another frame is made anew.
    const int lowest = std::max(Button1->geometry().bottom(), CheckBox1->geometry().bottom()) + 1 + noteShrink_;
    int client = outerHeight_ == 0 ? height() : std::max(outerHeight_ - frameHeight_, lowest);
    if (outerHeight_ != 0 && GroupBox1->y() >= lowest) {
        client = std::min(client, GroupBox1->y());
    }
    int shrink = 0;
    if (screen() != nullptr) {
        // At a fractional scale the frame's device pixels come to a fraction of a pixel here,
        // rounded away; count a pixel more so that the lower edge stays on the screen.
        const qreal ratio = devicePixelRatioF();
        const int rounding = ratio == std::floor(ratio) ? 0 : 1;
        const QRect frame(frameGeometry().topLeft(), QSize(frameGeometry().width(), frameHeight_ + client + rounding));
        // Only the expanded layout gives up part of its note: the compact one stays as designed.
        const int maxShrink = expanded_ ? Memo->height() + noteShrink_ - kMinNoteHeight : 0;
        const ScreenFit fit = fitToScreen(screen()->availableGeometry(), frame, maxShrink);
        shrink = fit.noteShrink;
        // A window running past the screen's lower edge, as shown at its designed place or grown at
        // its lower edge, moves up just enough. Only a change of layout or frame comes here, never
        // a window the user dragged.
        if (isVisible() && fit.position != frame.topLeft()) {
            move(fit.position);
        }
    }
    shrinkNote(shrink);
    setFixedSize(width(), client - shrink);
}

// The note gives up `pixels` of its height, counted from its height as the handlers left it; the
// check box and the Add button below it move up by as much, so their distance to it stays.
void TMainForm::shrinkNote(int pixels) {
    const int change = pixels - noteShrink_;
    if (change == 0) {
        return;
    }
    noteShrink_ = pixels;
    Memo->resize(Memo->width(), Memo->height() - change);
    CheckBox1->move(CheckBox1->x(), CheckBox1->y() - change);
    Button1->move(Button1->x(), Button1->y() - change);
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (framePoll_ == nullptr) {
        applyOuterHeight();
        framePoll_ = new QTimer(this);
        framePoll_->setInterval(kFramePollInterval);
        connect(framePoll_, &QTimer::timeout, this, [this] {
            const int frame = frameGeometry().height() - geometry().height();
            if (frame != frameHeight_) {
                frameHeight_ = frame;
                applyOuterHeight();
            }
            if (++framePolls_ >= kFramePollCount) {
                framePoll_->stop();
            }
        });
        framePoll_->start();
    }
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Enter that the focused control did not take presses the Add button; a modified Enter does
    // nothing, so that a half-written note is never stored by a slip of the finger.
    if (isEnter(event)) {
        if (isPlainEnter(event) && Button1->isEnabled()) {
            Button1->click();
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TMainForm::focusNextPrevChild(bool next) {
    // With the focus on the window itself (after the date panel opened), Tab starts the cycle
    // at its first control and Shift+Tab at its last.
    if (QApplication::focusWidget() == this) {
        (next ? static_cast<QWidget*>(Memo) : static_cast<QWidget*>(CB))
            ->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // The default button clicks itself on any Enter while it has the focus.
    if (watched == Button1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(key) && !isPlainEnter(key)) {
            event->accept();
            return true;
        }
    }
    if (watched == CheckBox1 && event->type() == QEvent::FocusIn) {
        ui::runHandler([this] { CheckBox1Enter(); });
    } else if (event->type() == QEvent::FocusIn && outerHeight_ == kCompactHeight && CheckBox1->isEnabled() &&
               (watched == Cal || watched == Month->editor() || watched == Year->editor())) {
        // The panel's control keeps the focus it took; the panel comes into view around it.
        ui::runHandler([this] { openDatePanel(nullptr); });
    } else if ((watched == GroupBox1 || watched == Button1) && event->type() == QEvent::Move) {
        applyOuterHeight();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::app
