#include "app/mainform.h"

#include "store/connectionstring.h"
#include "ui/application.h"
#include "ui/calendar.h"
#include "ui/combobox.h"
#include "ui/memo.h"
#include "ui/spinedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

TMainForm* MainForm = nullptr;

namespace {

// The designed client area; every number on the window is a device-independent pixel, so
// Qt's high-DPI scaling keeps the proportions, the heights set later included.
constexpr int kClientWidth = 501;
constexpr int kClientHeight = 568;
constexpr int kCompactHeight = 427;
constexpr int kExpandedHeight = 600;
constexpr int kExpandedCheckBoxTop = 532;
constexpr int kExpandedButtonTop = 528;
constexpr int kNoteGap = 30;

// After show, how long to watch for the window manager's frame.
constexpr int kFramePollInterval = 20;
constexpr int kFramePollCount = 50;

QLabel* makeLabel(const QString& text, QWidget* parent, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

QString programFolder(const QString& programPath) {
    return programPath.left(programPath.lastIndexOf(u'/') + 1);
}

TMainForm::TMainForm(QWidget* parent) : QWidget(parent) {
    MainForm = this;
    buildControls();
    ui::runHandler([this] { FormCreate(); });
}

TMainForm::~TMainForm() {
    if (MainForm == this) {
        MainForm = nullptr;
    }
}

void TMainForm::buildControls() {
    setObjectName(u"MainForm"_s);
    setWindowTitle(u"Velmora"_s);
    // A fixed dialog frame with a close button only: no minimise, maximise or resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);

    QFont font(u"Arial"_s);
    font.setPixelSize(11);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x52, 0x52, 0x52));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Active, role, Qt::red);
        pal.setColor(QPalette::Inactive, role, Qt::red);
    }
    setPalette(pal);
    setAutoFillBackground(true);

    Label3 = makeLabel(u"Тема"_s, this, 32, 16);
    Label3->setObjectName(u"Label3"_s);

    Memo = new ui::TMemo(this);
    Memo->setObjectName(u"Memo"_s);
    Memo->setGeometry(24, 48, 457, 289);

    GroupBox1 = new QGroupBox(u"Дата "_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    GroupBox1->setGeometry(24, 400, 457, 145);

    Label1 = makeLabel(u"Месяц"_s, GroupBox1, 16, 27);
    Label1->setObjectName(u"Label1"_s);
    Label2 = makeLabel(u"Год"_s, GroupBox1, 16, 67);
    Label2->setObjectName(u"Label2"_s);

    Cal = new ui::TCalendar(GroupBox1);
    Cal->setObjectName(u"Cal"_s);
    Cal->setGeometry(186, 24, 247, 97);

    Month = new ui::TSpinEdit(GroupBox1);
    Month->setObjectName(u"Month"_s);
    Month->setGeometry(80, 24, 73, 23);
    Month->setRange(1, 12);
    Month->setText(u"1"_s);
    Month->onChange = [this] { MonthChange(); };

    Year = new ui::TSpinEdit(GroupBox1);
    Year->setObjectName(u"Year"_s);
    Year->setGeometry(80, 64, 73, 23);
    Year->setRange(1, 2073);
    Year->setText(u"1"_s);
    Year->onChange = [this] { YearChange(); };

    CheckBox1 = new QCheckBox(u"Текущая дата"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    CheckBox1->setGeometry(24, 360, 97, 17);
    CheckBox1->setChecked(true);
    CheckBox1->installEventFilter(this);

    Button1 = new QPushButton(u"Добавить"_s, this);
    Button1->setObjectName(u"Button1"_s);
    Button1->setGeometry(400, 356, 81, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { ui::runHandler([this] { Button1Click(); }); });

    CB = new ui::TComboBox(this);
    CB->setObjectName(u"CB"_s);
    CB->setGeometry(80, 12, 401, 22);
    CB->setText(u"Без темы"_s);
    CB->onChange = [this] { CBChange(); };

    // The layout's controls move in the date panel's handler; the window's height follows them.
    GroupBox1->installEventFilter(this);
    Button1->installEventFilter(this);

    setTabOrder(Memo, Cal);
    setTabOrder(Cal, Month);
    setTabOrder(Month, Year);
    setTabOrder(Year, CheckBox1);
    setTabOrder(CheckBox1, Button1);
    setTabOrder(Button1, CB);
    setTabOrder(CB, Memo);
    Memo->setFocus();

    setFixedSize(kClientWidth, kClientHeight);
    move(366, 150);

    Connect.afterConnect = [this] { ConnectAfterConnect(); };
}

void TMainForm::FormCreate() {
    const QString folder = programFolder(ui::programFilePath());
    Connect.setConnectionString(store::buildConnectionString(folder));
    Connect.setConnected(true);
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
    TTbl.setActive(true);
    ETbl.setActive(true);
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
    MainForm->setOuterHeight(kExpandedHeight);
    // The window takes the focus first, so that disabling the check box leaves no control focused.
    setFocus(Qt::OtherFocusReason);
    CheckBox1->setEnabled(false);
    const int memoTop = Memo->y();
    Memo->move(Memo->x(), GroupBox1->y() - std::abs(GroupBox1->height() - Memo->height()) - kNoteGap);
    GroupBox1->move(GroupBox1->x(), memoTop);
    CheckBox1->move(CheckBox1->x(), kExpandedCheckBoxTop);
    Button1->move(Button1->x(), kExpandedButtonTop);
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
    if (outerHeight_ == 0 || Button1 == nullptr) {
        return;
    }
    // The frame as it stands now: a height set after the window system framed the window must not
    // wait for the next poll to count it.
    if (isVisible()) {
        frameHeight_ = frameGeometry().height() - geometry().height();
    }
    // Whatever the frame, the check box and the Add button stay whole, and a date panel lying
    // below them stays out of view.
    const int lowest = std::max(Button1->geometry().bottom(), CheckBox1->geometry().bottom()) + 1;
    int client = std::max(outerHeight_ - frameHeight_, lowest);
    if (GroupBox1->y() >= lowest) {
        client = std::min(client, GroupBox1->y());
    }
    setFixedSize(width(), client);
}

void TMainForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (framePoll_ == nullptr) {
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
    // Enter that the focused control did not take presses the Add button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Button1->isEnabled()) {
        Button1->click();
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
    if (watched == CheckBox1 && event->type() == QEvent::FocusIn) {
        ui::runHandler([this] { CheckBox1Enter(); });
    } else if ((watched == GroupBox1 || watched == Button1) && event->type() == QEvent::Move) {
        applyOuterHeight();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora::app
