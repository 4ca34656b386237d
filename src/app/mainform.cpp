// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainform.h"
#include "app/mainformsizes.h"

#include "advice/advice.h"
#include "common/folderpath.h"
#include "store/connectionstring.h"
#include "store/failureexplanation.h"
#include "ui/application.h"
#include "ui/calendar.h"
#include "ui/clock.h"
#include "ui/combobox.h"
#include "ui/memo.h"
#include "ui/russiandates.h"
#include "ui/spinedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace velmora::app {

TMainForm* MainForm = nullptr;

namespace {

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
