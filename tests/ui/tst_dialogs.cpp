// SPDX-License-Identifier: GPL-3.0-or-later
// The real modal boxes, answered the way a user would answer them.
#include "ui/dialogs.h"
#include "ui/qttranslation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs `answer` on the modal box once it is open; gives up (closing whatever is open) after a
// few seconds, so a box that never opens cannot hang the test.
void whenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, answer = std::move(answer)] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(box);
        } else if (started->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // As the program does at start: Qt's own words in Russian.
    void initTestCase() { QVERIFY(velmora::ui::loadQtRussian()); }

    void inputBoxAnswers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("answer");
        QTest::newRow("OK by Enter") << u"Встречи"_s << int(Qt::Key_Return) << u"Встречи"_s;
        QTest::newRow("Cancel by Esc") << u"Встречи"_s << int(Qt::Key_Escape) << u"default"_s;
        // Typing stops where the journal's limit is, rather than losing the name to a refusal later.
        QTest::newRow("51 units typed") << QString(51, u'я') << int(Qt::Key_Return) << QString(50, u'я');
        QTest::newRow("a pair across the limit")
            << QString(49, u'я') + u"😀"_s << int(Qt::Key_Return) << QString(49, u'я');
    }
    void inputBoxAnswers() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, answer);
        QString caption;
        QString prompt;
        bool wraps = false;
        int maxLength = 0;
        QStringList buttons;
        whenModal([&](QWidget* box) {
            for (auto* button : box->findChildren<QPushButton*>()) {
                buttons << button->text();
            }
            caption = box->windowTitle();
            auto* label = box->findChild<QLabel*>();
            prompt = label->text();
            wraps = label->wordWrap();
            auto* edit = box->findChild<QLineEdit*>();
            maxLength = edit->maxLength();
            QCOMPARE(edit->selectedText(), u"default"_s); // typed text replaces the default
            for (const char32_t c : typed.toUcs4()) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&c, 1));
                QApplication::sendEvent(edit, &press);
            }
            QTest::keyClick(edit, Qt::Key(key));
        });
        const QString result = velmora::ui::realInputBox(u"Новая тема"_s, u"Введите новое имя темы"_s, u"default"_s);
        QCOMPARE(result, answer);
        QCOMPARE(caption, u"Новая тема"_s);
        QCOMPARE(prompt, u"Введите новое имя темы"_s);
        QVERIFY(wraps);
        // The one question asked is a theme's name, which the journal keeps to 50 UTF-16 units.
        QCOMPARE(maxLength, 50);
        // Qt's own Russian words for its standard buttons; OK stays as it is.
        QCOMPARE(buttons, (QStringList{u"OK"_s, u"Отмена"_s}));
    }

    void messageBoxes_data() {
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("icon");
        QTest::newRow("error box") << true << int(QMessageBox::Critical);
        QTest::newRow("message box") << false << int(QMessageBox::NoIcon);
    }
    void messageBoxes() {
        QFETCH(bool, error);
        QFETCH(int, icon);
        QString caption;
        QString text;
        int shownIcon = -1;
        QStringList buttons;
        whenModal([&](QWidget* widget) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            shownIcon = box->icon();
            for (QAbstractButton* b : box->buttons()) {
                buttons << b->text();
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        if (error) {
            velmora::ui::realErrorBox(u"Velmora"_s, u"Сбой."_s);
        } else {
            velmora::ui::realMessageBox(u"Velmora"_s, u"Нет соединения с базой данных."_s);
        }
        QCOMPARE(caption, u"Velmora"_s);
        QCOMPARE(text, error ? u"Сбой."_s : u"Нет соединения с базой данных."_s);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(buttons, QStringList{u"OK"_s});
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
