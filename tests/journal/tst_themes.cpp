// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/themes.h"
#include "support/appfixture.h"
#include "ui/combobox.h"
#include "ui/memo.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using velmora::test::AppFixture;

namespace {

QStringList items(const velmora::ui::TComboBox& box) {
    // Lists every item, the two fixed ones included.
    QStringList list;
    for (int i = 0; i < box.count(); ++i) {
        list << box.itemText(i);
    }
    return list;
}

QStringList storedNames(const AppFixture& app) {
    // Names in id order. A NULL name comes back as an empty QString, as listAfterRefill expects.
    QStringList names;
    for (const auto& row : app.journal.rows(u"SELECT Name FROM Themes ORDER BY id"_s)) {
        names << row.front().toString();
    }
    return names;
}

// Opens the new-theme item as a user would: the arrow keys down the list to its last item.
void chooseNewThemeItem(velmora::app::TMainForm& form) {
    form.CB->setFocus();
    // When the last item is already selected, one Up comes first so that the final Down is a real
    // move onto it.
    if (form.CB->itemIndex() == form.CB->count() - 1) {
        QTest::keyClick(form.CB, Qt::Key_Up);
    }
    // Presses needed to reach the last item. For example, count 4 with index 0 takes 3 presses.
    const int presses = form.CB->count() - 1 - form.CB->itemIndex();
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(form.CB, Qt::Key_Down);
    }
}

} // namespace

// As in TestEntries, each slot starts from its own fixture. app.boxes.answers gives prompt replies
// in order, and an empty list acts as Cancel.
class TestThemes : public QObject {
    Q_OBJECT
private slots:
    void textSum_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("sum");
        QTest::newRow("empty") << QString() << 0;
        // The sum adds UTF-16 code units: abc = 97+98+99 = 294, so any anagram matches. ad =
        // 97+100 = 197 = 98+99 = bc.
        QTest::newRow("abc") << u"abc"_s << 294;
        QTest::newRow("anagram") << u"cab"_s << 294;
        QTest::newRow("ad") << u"ad"_s << 197;
        QTest::newRow("bc") << u"bc"_s << 197;
        QTest::newRow("surrogate pair adds both units") << u"😀"_s << 0xD83D + 0xDE00;
        // 32768 × 65535 = 2147450880 still fits. One more unit gives 2147516415, which wraps past
        // 2^31 to 2147516415 − 2^32 = −2147450881.
        QTest::newRow("largest positive") << QString(32768, QChar(0xFFFF)) << 2147450880;
        QTest::newRow("wraps to negative") << QString(32769, QChar(0xFFFF)) << -2147450881;
    }
    void textSum() {
        QFETCH(QString, text);
        QFETCH(qint32, sum);
        QCOMPARE(velmora::journal::TextSum(text), sum);
    }

    void sameThemeIsExactText() {
        using velmora::journal::sameTheme;
        // Themes match only on identical text: no anagram, equal-sum or case-only match. Two null
        // strings match.
        QVERIFY(sameTheme(u"abc"_s, u"abc"_s));
        QVERIFY(!sameTheme(u"abc"_s, u"cab"_s));
        QVERIFY(!sameTheme(u"ad"_s, u"bc"_s));
        QVERIFY(!sameTheme(u"Тема"_s, u"тема"_s));
        QVERIFY(sameTheme(QString(), QString()));
    }

    void listAfterRefill() {
        AppFixture app;
        // Names are listed verbatim between the fixed items: duplicates, leading and trailing
        // blanks, an empty name and a NULL (shown empty) included.
        app.journal.exec(u"INSERT INTO Themes(Name) VALUES ('Работа'), (''), (NULL), ('  Дом '), ('Работа')"_s);
        auto& form = app.start();
        QCOMPARE(items(*form.CB), (QStringList{u"Без темы"_s, u"Работа"_s, QString(), QString(), u"  Дом "_s,
                                               u"Работа"_s, u"Выбрать другую тему"_s}));
        QCOMPARE(form.CB->itemIndex(), 0);
        QCOMPARE(form.CB->text(), u"Без темы"_s);
    }

    // Another copy of the program made the theme after this window read its list: typing the same
    // name selects that theme, with no second row, and the list is read again.
    void newThemeAnotherCopyMade() {
        AppFixture app;
        app.journal.exec(u"INSERT INTO Themes (Name) VALUES ('Работа')"_s);
        app.boxes.answers = {u"Отпуск"_s};
        auto& form = app.start();
        // Added after start(), so this window's list does not hold it yet. Answering Отпуск
        // selects that stored row instead of making a second one, and `made` is the id the note
        // must carry.
        const qint64 made = app.journal.addTheme(u"Отпуск"_s);
        chooseNewThemeItem(form);
        QCOMPARE(storedNames(app), (QStringList{u"Работа"_s, u"Отпуск"_s}));
        QCOMPARE(items(*form.CB), (QStringList{u"Без темы"_s, u"Работа"_s, u"Отпуск"_s, u"Выбрать другую тему"_s}));
        QCOMPARE(form.CB->itemIndex(), 2);
        QCOMPARE(form.CB->text(), u"Отпуск"_s);
        QVERIFY(app.boxes.errors.empty());
        form.Memo->setText(u"note"_s);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(app.journal.scalar(u"SELECT Theme FROM Events"_s).toLongLong(), made);
    }

    void newTheme_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("answers"); // empty: Cancel
        QTest::addColumn<QStringList>("storedAfter");
        QTest::addColumn<int>("selected");
        // Cancel returns to item 0, and a new name is selected after the stored ones. An existing
        // name still stores a second row, but selects the first item bearing it. The answer Без
        // темы is stored, yet item 0 is selected. 50 characters is accepted, while
        // refusedNameLeavesNothingBehind shows 51 refused.
        QTest::newRow("cancel") << QStringList{u"Работа"_s} << QStringList{} << QStringList{u"Работа"_s} << 0;
        QTest::newRow("new name") << QStringList{u"Работа"_s} << QStringList{u"Отпуск"_s}
                                  << QStringList{u"Работа"_s, u"Отпуск"_s} << 2;
        QTest::newRow("three blanks kept") << QStringList{} << QStringList{u"   "_s} << QStringList{u"   "_s} << 1;
        QTest::newRow("existing name selects the first")
            << QStringList{u"Работа"_s} << QStringList{u"Работа"_s} << QStringList{u"Работа"_s, u"Работа"_s} << 1;
        QTest::newRow("anagram is another theme")
            << QStringList{u"abc"_s} << QStringList{u"cab"_s} << QStringList{u"abc"_s, u"cab"_s} << 2;
        QTest::newRow("equal sum is another theme")
            << QStringList{u"bc"_s} << QStringList{u"ad"_s} << QStringList{u"bc"_s, u"ad"_s} << 2;
        QTest::newRow("no-theme text") << QStringList{} << QStringList{u"Без темы"_s} << QStringList{u"Без темы"_s}
                                       << 0;
        QTest::newRow("cancel with an empty-named theme")
            << QStringList{u"a"_s, QString()} << QStringList{} << QStringList{u"a"_s, QString()} << 2;
        QTest::newRow("exactly 50 characters")
            << QStringList{} << QStringList{QString(50, u'ж')} << QStringList{QString(50, u'ж')} << 1;
    }
    void newTheme() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, storedAfter);
        QFETCH(int, selected);
        AppFixture app;
        for (const QString& name : stored) {
            // Inserted through arg with no quoting, so the names hold no apostrophe.
            app.journal.exec(u"INSERT INTO Themes(Name) VALUES ('%1')"_s.arg(name));
        }
        app.boxes.answers.assign(answers.begin(), answers.end());
        auto& form = app.start();

        chooseNewThemeItem(form);

        // Exactly one prompt opens, with this caption and text. The box then holds the stored
        // themes plus the two fixed items.
        QCOMPARE(app.boxes.prompts.size(), 1u);
        QCOMPARE(app.boxes.prompts.front().caption, u"Новая тема"_s);
        QCOMPARE(app.boxes.prompts.front().text, u"Введите новое имя темы"_s);
        QVERIFY(app.boxes.errors.empty());
        QCOMPARE(storedNames(app), storedAfter);
        QCOMPARE(form.CB->count(), storedAfter.size() + 2);
        QCOMPARE(form.CB->itemIndex(), selected);
        // The shown text is always the selected item's own text.
        QCOMPARE(form.CB->text(), form.CB->itemText(selected));
    }

    // Completion looks through the stored names where the table keeps them, in the list's order,
    // the fixed items included.
    void completionOverStoredNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // Items: 0 Без темы, 1 Работа, 2 работа2, 3 Бег, 4 Встреча, 5 empty, 6 emoji, 7 zebra, 8
        // new-theme. Matching ignores case and takes the first item that begins with the text. The
        // typed characters keep their case and the rest comes from the item: "р" shows "работа",
        // "Z" shows "Zebra". "в" reaches Встреча before the new-theme item.
        QTest::newRow("first of two that begin alike") << u"р"_s << 1 << u"работа"_s;
        QTest::newRow("typing on within a theme") << u"работа2"_s << 2 << u"работа2"_s;
        QTest::newRow("no-theme item comes before the themes") << u"б"_s << 0 << u"без темы"_s;
        QTest::newRow("a theme past the no-theme item") << u"бег"_s << 3 << u"бег"_s;
        QTest::newRow("a theme before the new-theme item") << u"в"_s << 4 << u"встреча"_s;
        QTest::newRow("character outside the BMP") << u"\U0001F600"_s << 6 << u"\U0001F600 смайл"_s;
        QTest::newRow("the last theme, upper case") << u"Z"_s << 7 << u"Zebra"_s;
        QTest::newRow("no theme begins with it") << u"x"_s << -1 << u"x"_s;
    }
    void completionOverStoredNames() {
        QFETCH(QString, typed);
        QFETCH(int, index);
        QFETCH(QString, text);
        AppFixture app;
        for (const QString& name :
             {u"Работа"_s, u"работа2"_s, u"Бег"_s, u"Встреча"_s, QString(u""_s), u"\U0001F600 смайл"_s, u"zebra"_s}) {
            app.journal.addTheme(name);
        }
        auto& form = app.start();
        form.CB->setFocus();
        // Selecting the text first makes the typing replace the shown text.
        form.CB->lineEdit()->selectAll();
        velmora::test::typeText(form.CB, typed);
        QCOMPARE(form.CB->itemIndex(), index);
        QCOMPARE(form.CB->text(), text);
        // No prompt opens, since the new-theme item is never the first match here.
        QVERIFY(app.boxes.prompts.empty());
    }

    // The list shows Themes as the last refill found it: a row posted since waits for the next
    // refill, and a table closed under the list leaves empty texts, never a read of rows it no
    // longer holds.
    void listShowsTheRowsOfTheRefill() {
        AppFixture app;
        app.journal.exec(u"INSERT INTO Themes(Name) VALUES ('Работа'), ('Дом')"_s);
        auto& form = app.start();
        // A row posted through the form's own table after the refill. Both the list and the view's
        // model keep the refill's rows.
        form.TTbl.insert();
        form.TTblName.setAsWideString(u"Отпуск"_s);
        form.TTbl.post();
        const QStringList refilled{u"Без темы"_s, u"Работа"_s, u"Дом"_s, u"Выбрать другую тему"_s};
        QCOMPARE(items(*form.CB), refilled);
        QCOMPARE(form.CB->view()->model()->rowCount(), refilled.size());

        // With the table closed, the two theme items show empty text while the fixed items stay.
        // Typing "д" then matches nothing.
        form.TTbl.setActive(false);
        QCOMPARE(items(*form.CB), (QStringList{u"Без темы"_s, QString(), QString(), u"Выбрать другую тему"_s}));
        form.CB->setFocus();
        form.CB->lineEdit()->selectAll();
        velmora::test::typeText(form.CB, u"д"_s);
        QCOMPARE(form.CB->itemIndex(), -1);

        form.TTbl.setActive(true);
        form.CB->setItemIndex(0);
        // No answers are queued, so the prompt is cancelled, and the refill it triggers lists
        // Отпуск as well.
        chooseNewThemeItem(form); // Cancel: the refill lists every row, the one posted since included
        QCOMPARE(items(*form.CB),
                 (QStringList{u"Без темы"_s, u"Работа"_s, u"Дом"_s, u"Отпуск"_s, u"Выбрать другую тему"_s}));
    }

    void typingFirstLetterOfNewThemeItem() {
        AppFixture app;
        app.journal.exec(u"INSERT INTO Themes(Name) VALUES ('Работа')"_s);
        app.boxes.answers.push_back(u"Встречи"_s);
        auto& form = app.start();
        form.CB->setFocus();
        form.CB->lineEdit()->selectAll();
        // With only Работа stored, the first item beginning with "в" is the new-theme item, so
        // typing opens the prompt. The answer is stored and shown.
        velmora::test::typeText(form.CB, u"в"_s);
        QCOMPARE(app.boxes.prompts.size(), 1u);
        QCOMPARE(form.CB->text(), u"Встречи"_s);
        QCOMPARE(storedNames(app), (QStringList{u"Работа"_s, u"Встречи"_s}));
    }

    void typingAfterNoThemeOpensNothing() {
        AppFixture app;
        auto& form = app.start();
        form.CB->setFocus();
        // The caret sits after "Без темы", so typing appends: "Без темыв" begins no item, giving
        // no selection and no prompt.
        form.CB->lineEdit()->deselect();
        form.CB->lineEdit()->end(false);
        velmora::test::typeText(form.CB, u"в"_s);
        QVERIFY(app.boxes.prompts.empty());
        QCOMPARE(form.CB->itemIndex(), -1);
        QCOMPARE(form.CB->text(), u"Без темыв"_s);
    }

    void noJournalNeverPrompts() {
        AppFixture app(QDate(2026, 3, 15), false);
        auto& form = app.start();
        // Errors raised during start() are cleared, so only those from typing would count.
        app.boxes.errors.clear();
        form.CB->setFocus();
        form.CB->lineEdit()->selectAll();
        velmora::test::typeText(form.CB, u"в"_s);
        QTest::keyClick(form.CB, Qt::Key_Backspace);
        QTest::keyClick(form.CB, Qt::Key_Down);
        QVERIFY(app.boxes.prompts.empty());
        QVERIFY(app.boxes.errors.empty());
        // With no journal the box holds no items. Typing, Backspace and Down raise no prompt and
        // no error.
        QCOMPARE(form.CB->count(), 0);
    }

    void refusedNameLeavesNothingBehind() {
        AppFixture app;
        // The first answer is 51 characters and is refused. The second answer serves the next
        // prompt.
        app.boxes.answers = {QString(51, u'x'), u"Хорошая"_s};
        auto& form = app.start();

        chooseNewThemeItem(form);
        QCOMPARE(app.boxes.errors.size(), 1u);
        QCOMPARE(app.boxes.errors.front().text, u"Name is longer than 50 characters."_s);
        QVERIFY(storedNames(app).isEmpty());

        // The refused row does not come back: the next new theme and a refill work.
        app.boxes.errors.clear();
        // The second prompt takes Хорошая, stores it alone and selects it.
        chooseNewThemeItem(form);
        QVERIFY(app.boxes.errors.empty());
        QCOMPARE(storedNames(app), QStringList{u"Хорошая"_s});
        QCOMPARE(form.CB->text(), u"Хорошая"_s);
    }
};

// Runs every private slot in order, feeding each _data slot's rows to its namesake.
QTEST_MAIN(TestThemes)
#include "tst_themes.moc"
