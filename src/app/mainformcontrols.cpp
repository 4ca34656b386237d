// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls: where each lies, its name, its texts and colours, and what it calls.
#include "app/caption.h"
#include "app/mainform.h"
#include "app/mainformsizes.h"

#include "store/schema.h"
#include "ui/application.h"
#include "ui/calendar.h"
#include "ui/combobox.h"
#include "ui/focusframe.h"
#include "ui/highcontrast.h"
#include "ui/memo.h"
#include "ui/spinedit.h"
#include "ui/tabcycle.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

namespace {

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

} // namespace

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

} // namespace velmora::app
