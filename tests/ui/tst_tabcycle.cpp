// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/spinedit.h"
#include "ui/tabcycle.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using velmora::ui::TSpinEdit;

class TestTabCycle : public QObject {
    Q_OBJECT
private slots:
    // Controls built in another order than they are visited, with spin edits (which take the
    // focus through their editors) inside a frame and labels between them.
    void followsTheGivenOrderWhateverTheBuildingOrder() {
        // The window owns every widget. They are created in the order last, label, frame (year,
        // month, second), then first, which differs from the visiting order below, so the test
        // fails if the cycle follows creation order or parent nesting.
        QWidget window;
        auto* last = new QLineEdit(&window);
        new QLabel(u"label"_s, &window);
        auto* frame = new QGroupBox(&window);
        auto* year = new TSpinEdit(frame);
        auto* month = new TSpinEdit(frame);
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(frame);
        first->setObjectName(u"first"_s);
        second->setObjectName(u"second"_s);
        last->setObjectName(u"last"_s);
        // The names go on the editors rather than on the spin edits, so each comparison checks the
        // widget that actually holds the focus.
        month->editor()->setObjectName(u"month"_s);
        year->editor()->setObjectName(u"year"_s);
        velmora::ui::setTabCycle({first, second, month, year, last});
        window.show();
        window.activateWindow();
        // Key clicks only move the focus once the window is active; if that wait times out, the
        // test fails here.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();

        // Six Tabs from first pass all five controls, wrap from last back to first, then take one
        // more step to prove the wrap leaves the cycle intact.
        const QStringList forwards{u"second"_s, u"month"_s, u"year"_s, u"last"_s, u"first"_s, u"second"_s};
        for (const QString& expected : forwards) {
            // Each click goes to whatever holds the focus now, so every step starts where the
            // previous one ended.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), expected);
        }
        // Shift+Tab from second runs the cycle in reverse, wrapping from first to last.
        const QStringList backwards{u"first"_s, u"last"_s, u"year"_s, u"month"_s, u"second"_s};
        for (const QString& expected : backwards) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget()->objectName(), expected);
        }
    }
};

QTEST_MAIN(TestTabCycle)
#include "tst_tabcycle.moc"
