// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/entries.h"
#include "journal/themes.h"
#include "store/journalcomponents.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace velmora::ui {
class TCalendar;
class TComboBox;
class TMemo;
class TSpinEdit;
} // namespace velmora::ui

namespace velmora::app {

// The one window: the note, the theme box, the date panel and the Add button, with the
// journal's connection and tables. Widgets are owned by their Qt parents; the data components
// (Connect, ETbl, TTbl and their fields) are the window's own members through the journal's
// one definition of them, destroyed before the widgets: the fields first, then the tables, then
// the connection.
class TMainForm : public QWidget, public store::JournalComponents {
    Q_OBJECT
public:
    // Builds the window hidden, then runs FormCreate; an error there is shown before the window is.
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window's outer height, frame and caption bar included. The frame is known only once
    // the window manager has framed the window; until then it counts as none, and the height is
    // set again when it becomes known.
    void setOuterHeight(int height);

    ui::TMemo* Memo = nullptr;
    ui::TCalendar* Cal = nullptr;
    ui::TSpinEdit* Month = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    ui::TSpinEdit* Year = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label3 = nullptr;
    ui::TComboBox* CB = nullptr;

    // Event handlers.
    void FormCreate();
    void CheckBox1Enter();
    void Button1Click();
    void ConnectAfterConnect();
    void CBChange();
    void MonthChange();
    void YearChange();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void FillThemes();
    static qint32 TextSum(const QString& text);

    void buildControls();
    void buildFrame();
    void buildThemeBox();
    void buildNote();
    void buildDatePanel();
    void buildBottomRow();
    journal::ThemeTable themes();
    void applyOuterHeight();
    // CheckBox1Enter's steps, the focus given to `focusTo` (left where it is when null) before
    // the check box is disabled.
    void openDatePanel(QWidget* focusTo);
    // Tells which day the next note carries (the check box's mark and description).
    void showNextDate();
    void shrinkNote(int pixels);

    int outerHeight_ = 0; // the outer height asked for; 0 while the designed size stands
    int frameHeight_ = 0; // caption bar and frame, as last seen
    bool expanded_ = false;
    int noteShrink_ = 0; // pixels the note gave up so that the expanded window fits the screen
    bool applying_ = false;
    QTimer* framePoll_ = nullptr;
    int framePolls_ = 0;
};

// The main window, set before it is built so that code running while it is built reaches it.
extern TMainForm* MainForm;

// The paragraph the error box shows after an error's message in this window: the journal's failure
// explained in Russian from its cause, naming the file; for another error of the journal, which
// journal it is (two windows may be open on two journals).
QString explainForWindow(const Error& error);
// Makes the error box add that paragraph.
void installErrorExplanation();

// The folder of a program file, with its trailing "/": "/usr/bin/velmora" gives "/usr/bin/",
// a program at the root gives "/".
QString programFolder(const QString& programPath);

// Where a window's frame goes when the window has grown to `frame`: moved up just enough for its
// lower edge to stay within the screen's `available` area, but never above the area's top.
QPoint grownFramePosition(const QRect& available, const QRect& frame);

// A grown window on a screen: where its frame goes, and how many pixels its note gives up.
struct ScreenFit {
    QPoint position;
    int noteShrink = 0;
};

// The window whose frame would be `frame` on a screen whose available area is `available`. Where it
// fits, nothing changes; a window running past the area's lower edge moves up (grownFramePosition);
// one taller than the whole area gives up the rest from its note, at most `maxNoteShrink` pixels:
// the note scrolls its own text, so every control stays whole and within reach.
ScreenFit fitToScreen(const QRect& available, const QRect& frame, int maxNoteShrink);

// The factor by which a scale must shrink for the compact window to fit a screen whose available
// area, at that scale, is `available` (device-independent pixels); 1 where it fits.
double scaleToFit(const QSize& available);

} // namespace velmora::app
