// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/sqlite.h"
#include "support/appfixture.h"
#include "support/failingsync.h"
#include "support/unwritable.h"
#include "ui/calendar.h"
#include "ui/combobox.h"
#include "ui/memo.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using velmora::test::AppFixture;

namespace {

// One Events row as read back by the tests; theme stays a QVariant so that a row with no theme (an
// invalid variant) can be told apart from one holding an id.
struct Entry {
    QVariant theme;
    QString date;
    QString note;
};

// Columns are taken by position in the order Theme, Date, Note. ORDER BY id puts the lowest id
// first, so rows[0] is the earliest entry still stored.
std::vector<Entry> entries(const AppFixture& app) {
    std::vector<Entry> list;
    for (const auto& row : app.journal.rows(u"SELECT Theme, Date, Note FROM Events ORDER BY id"_s)) {
        list.push_back({row[0], row[1].toString(), row[2].toString()});
    }
    return list;
}

// Clicks Add with the mouse, as a user would. Each call is one Add attempt, whether or not it
// stores anything.
void pressAdd(velmora::app::TMainForm& form) {
    QTest::mouseClick(form.Button1, Qt::LeftButton);
}

// The stored themes the box offers, without its two fixed items.
QStringList themeItems(const velmora::ui::TComboBox& box) {
    QStringList list;
    // Items 0 and count-1 are the fixed no-theme and new-theme items, so the loop runs while i+1 <
    // count. For example, a count of 4 yields items 1 and 2, and a box with fewer than three items
    // yields an empty list.
    for (int i = 1; i + 1 < box.count(); ++i) {
        list << box.itemText(i);
    }
    return list;
}

void chooseItem(velmora::app::TMainForm& form, int index) {
    // Selects item `index` with Down keys from the current item, so the box's keyboard handling
    // runs. It only moves down, so callers pick an index at or after the current one.
    form.CB->setFocus();
    while (form.CB->itemIndex() < index) {
        QTest::keyClick(form.CB, Qt::Key_Down);
    }
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // Yields the whole file, or an empty array when it cannot be opened. The tests use it to
    // snapshot the journal as a backup.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` over the file where it stands, as a copy over it does: the same file, new contents.
bool overwrite(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Succeeds only when the open works and every byte is written, so a short write makes the
    // calling QVERIFY fail.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

// Each slot builds its own AppFixture, so every test starts from a fresh journal and window.
// app.boxes gathers the message, error and prompt texts the window shows, and its answers list
// supplies the replies to prompts.
class TestEntries : public QObject {
    Q_OBJECT
private slots:
    // With an empty memo, Add stores no row and shows neither a message nor an error.
    void emptyMemoAddsNothing() {
        AppFixture app;
        auto& form = app.start();
        pressAdd(form);
        QVERIFY(entries(app).empty());
        QVERIFY(app.boxes.messages.empty());
        QVERIFY(app.boxes.errors.empty());
    }

    void typedNotes_data() {
        QTest::addColumn<QString>("typed"); // "\n" stands for the Enter key
        QTest::addColumn<QString>("stored");
        // Each Enter is stored as CR LF: "abc\n" becomes "abc\r\n". A memo holding only a line
        // break is not empty and still stores a row.
        QTest::newRow("only a line break") << u"\n"_s << u"\r\n"_s;
        QTest::newRow("text then a line break") << u"abc\n"_s << u"abc\r\n"_s;
        QTest::newRow("two lines") << u"a\nb"_s << u"a\r\nb"_s;
        QTest::newRow("blanks kept") << u"  x  "_s << u"  x  "_s;
        QTest::newRow("cyrillic") << u"Встреча с заказчиком"_s << u"Встреча с заказчиком"_s;
    }
    void typedNotes() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        AppFixture app;
        auto& form = app.start();
        // Splitting at '\n' turns each line break into a real Return key pressed between pieces.
        // For "a\nb": type a, press Return, type b. An empty piece, as on either side of "\n",
        // types nothing.
        const QStringList lines = typed.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                QTest::keyClick(form.Memo, Qt::Key_Return);
            }
            velmora::test::typeText(form.Memo, lines[i]);
        }
        pressAdd(form);
        const auto rows = entries(app);
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0].note, stored);
        // With the fixture's default day, the date is stored as the text 2026-03-15.
        QCOMPARE(rows[0].date, u"2026-03-15"_s);
        // Item 0 is selected, so the Theme column holds no value. A successful Add then clears the
        // memo.
        QVERIFY(!rows[0].theme.isValid());
        QCOMPARE(form.Memo->text(), QString());
    }

    void notesStoredExactly_data() {
        QTest::addColumn<QString>("note");
        QTest::newRow("emoji") << u"план 😀 на день"_s;
        QTest::newRow("non-breaking space") << u"a\u00A0b"_s;
        // 100000 non-ASCII characters must come back unchanged, with no truncation.
        QTest::newRow("100000 characters") << QString(100000, u'ё');
    }
    void notesStoredExactly() {
        QFETCH(QString, note);
        AppFixture app;
        auto& form = app.start();
        // setText puts the exact characters in the memo, with no keystrokes between, so the
        // non-breaking space and the emoji reach Add as given.
        form.Memo->setText(note);
        pressAdd(form);
        const auto rows = entries(app);
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0].note, note);
    }

    void themeOfEntry_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("chosen");     // item index in the box
        QTest::addColumn<QVariant>("theme"); // id stored, or none
        // ad and bc have the same character sum (197), and abc and cab are anagrams. In both cases
        // the chosen item's own id is stored. With two themes named Дом, choosing item 2 still
        // stores id 1: the first theme bearing that name wins.
        QTest::newRow("no theme") << QStringList{u"ad"_s} << 0 << QVariant();
        QTest::newRow("equal sums: the chosen one") << QStringList{u"ad"_s, u"bc"_s} << 2 << QVariant(2);
        QTest::newRow("anagrams: the chosen one") << QStringList{u"abc"_s, u"cab"_s} << 2 << QVariant(2);
        QTest::newRow("same name twice: the first") << QStringList{u"Дом"_s, u"Дом"_s} << 2 << QVariant(1);
        // The no-theme item is never looked up, even when a stored theme bears its text.
        QTest::newRow("a stored theme named Без темы, item 0") << QStringList{u"Без темы"_s} << 0 << QVariant();
    }
    void themeOfEntry() {
        QFETCH(QStringList, stored);
        QFETCH(int, chosen);
        QFETCH(QVariant, theme);
        AppFixture app;
        for (const QString& name : stored) {
            // Names go into the SQL through arg with no quoting, so the names in these rows hold
            // no apostrophe.
            app.journal.exec(u"INSERT INTO Themes(Name) VALUES ('%1')"_s.arg(name));
        }
        auto& form = app.start();
        form.CB->setFocus();
        // Starting from item 0, `chosen` Down presses select that item, and the next line confirms
        // it.
        for (int i = 0; i < chosen; ++i) {
            QTest::keyClick(form.CB, Qt::Key_Down);
        }
        QCOMPARE(form.CB->itemIndex(), chosen);
        form.Memo->setText(u"note"_s);
        pressAdd(form);
        const auto rows = entries(app);
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0].theme.isValid(), theme.isValid());
        if (theme.isValid()) {
            QCOMPARE(rows[0].theme.toInt(), theme.toInt());
        }
        // After Add the box goes back to item 0 and shows the no-theme text.
        QCOMPARE(form.CB->itemIndex(), 0);
        QCOMPARE(form.CB->text(), u"Без темы"_s);
    }

    void typedTextThatCompletesNothingIsNoTheme() {
        AppFixture app;
        app.journal.exec(u"INSERT INTO Themes(Name) VALUES ('Работа')"_s);
        auto& form = app.start();
        form.CB->setFocus();
        // selectAll makes the typing replace "Без темы" instead of adding to it.
        form.CB->lineEdit()->selectAll();
        velmora::test::typeText(form.CB, u"xyz"_s);
        // "xyz" begins no item, so nothing is selected. Add then files the note with no theme and
        // creates no theme row: the count stays 1.
        QCOMPARE(form.CB->itemIndex(), -1);
        form.Memo->setText(u"note"_s);
        pressAdd(form);
        const auto rows = entries(app);
        QCOMPARE(rows.size(), 1u);
        QVERIFY(!rows[0].theme.isValid());
        QCOMPARE(app.journal.scalar(u"SELECT count(*) FROM Themes"_s).toInt(), 1);
        QCOMPARE(form.CB->text(), u"Без темы"_s);
    }

    void twoAddsCarryTheSameDayAndASecondPressDoesNothing() {
        // Both rows carry the fixture's day, 2027-01-31.
        AppFixture app(QDate(2027, 1, 31));
        auto& form = app.start();
        form.Memo->setText(u"first"_s);
        pressAdd(form);
        // The first Add cleared the memo, so this press is the empty-memo case and stores nothing.
        // That leaves exactly two rows.
        pressAdd(form);
        form.Memo->setText(u"second"_s);
        pressAdd(form);
        const auto rows = entries(app);
        QCOMPARE(rows.size(), 2u);
        QCOMPARE(rows[0].date, u"2027-01-31"_s);
        QCOMPARE(rows[1].date, u"2027-01-31"_s);
        QCOMPARE(rows[1].note, u"second"_s);
    }

    void refusedWriteKeepsTheNoteAndStoresOnce() {
        AppFixture app;
        // The trigger aborts every insert into Events while Blocked has a row, raising "disk is
        // full". Deleting from Blocked later lifts the block without dropping the trigger.
        app.journal.exec(u"INSERT INTO Themes(Name) VALUES ('Работа');"
                         u"CREATE TABLE Blocked(x);"
                         u"INSERT INTO Blocked VALUES (1);"
                         u"CREATE TRIGGER refuse BEFORE INSERT ON Events WHEN (SELECT count(*) FROM Blocked) > 0 "
                         u"BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"_s);
        auto& form = app.start();
        form.CB->setFocus();
        QTest::keyClick(form.CB, Qt::Key_Down);
        form.Memo->setText(u"важная заметка"_s);

        // The refused Add shows one error carrying the database's message, keeps the memo text and
        // the chosen theme (item 1), and stores no row.
        pressAdd(form);
        QCOMPARE(app.boxes.errors.size(), 1u);
        QVERIFY2(app.boxes.errors.front().text.contains(u"disk is full"_s), qPrintable(app.boxes.errors.front().text));
        QCOMPARE(form.Memo->text(), u"важная заметка"_s);
        QCOMPARE(form.CB->itemIndex(), 1);
        QVERIFY(entries(app).empty());

        app.journal.exec(u"DELETE FROM Blocked"_s);
        // The same press, now unblocked, stores the kept note under theme 1 and clears the memo.
        // Exactly one row results, so nothing is left over from the refused attempt.
        pressAdd(form);
        const auto rows = entries(app);
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0].note, u"важная заметка"_s);
        QCOMPARE(rows[0].theme.toInt(), 1);
        QCOMPARE(form.Memo->text(), QString());
    }

    // An Add that fails half-built (a theme id the field cannot hold) leaves no pending row
    // behind: the next Add, without a theme, stores exactly its own row.
    void halfBuiltAddIsDropped() {
        // As in noJournalNeverPrompts, the fixture is built with false. The block below then
        // creates the journal file itself, with its own schema.
        AppFixture app(QDate(2026, 3, 15), false);
        {
            auto db = velmora::sqlite::Database::open(app.journal.path(), velmora::sqlite::OpenMode::Create);
            // Theme id 3000000000 is above 2147483647, the largest signed 32-bit value. db is
            // scoped so that it is gone before start() opens the file.
            db.exec(u"PRAGMA encoding = 'UTF-16le';"
                    u"CREATE TABLE Themes (id INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT);"
                    u"CREATE TABLE Events (id INTEGER PRIMARY KEY AUTOINCREMENT, Theme INTEGER, Date TEXT, Note TEXT);"
                    u"INSERT INTO Themes (id, Name) VALUES (3000000000, 'Большая');"_s);
        }
        auto& form = app.start();
        form.CB->setFocus();
        QTest::keyClick(form.CB, Qt::Key_Down);
        QCOMPARE(form.CB->itemIndex(), 1);
        form.Memo->setText(u"half"_s);
        pressAdd(form);
        QCOMPARE(app.boxes.errors.size(), 1u);
        // The error is exactly the text of the failed integer conversion, with nothing added.
        QCOMPARE(app.boxes.errors.front().text, u"'3000000000' is not a valid integer value."_s);
        QCOMPARE(form.Memo->text(), u"half"_s);
        QVERIFY(entries(app).empty());

        // Up returns to item 0, no theme. The next Add must store only the "half" row, with no
        // theme.
        QTest::keyClick(form.CB, Qt::Key_Up);
        QCOMPARE(form.CB->itemIndex(), 0);
        pressAdd(form);
        const auto rows = entries(app);
        QCOMPARE(rows.size(), 1u);
        QVERIFY(!rows[0].theme.isValid());
        QCOMPARE(rows[0].note, u"half"_s);
    }

    void readOnlyJournalRefusesAndKeepsTheNote() {
        AppFixture app;
        // Unwritable tries to make the journal file read-only. effective() reports whether that
        // took, and the test is skipped where it did not.
        const velmora::test::Unwritable readOnly(app.journal.path());
        if (!readOnly.effective()) {
            QSKIP("the journal cannot be made read-only here");
        }
        auto& form = app.start();
        form.Memo->setText(u"keep me"_s);
        pressAdd(form);
        // The second press fails the same way, giving two errors. The table is back in Browsing
        // after each refusal, so a refused insert leaves no edit open.
        pressAdd(form);
        QCOMPARE(app.boxes.errors.size(), 2u);
        QCOMPARE(app.boxes.errors.front().text, u"ETbl: Cannot modify a read-only dataset."_s);
        QCOMPARE(form.Memo->text(), u"keep me"_s);
        QCOMPARE(form.ETbl.state(), velmora::store::TADOTable::State::Browsing);
        QVERIFY(entries(app).empty());
    }

    // The themes may change under an open window: another copy of the program, or an older backup
    // put in place of the file. Add files the note under the theme the user saw, found by its
    // name when its id now names another theme or none, and otherwise refuses and keeps the
    // note; either way the list is read again from the file.
    void chosenThemeChangedInTheFile_data() {
        QTest::addColumn<QString>("change");        // run by another program once the window is open
        QTest::addColumn<QVariant>("theme");        // the id stored; none: refused, the note kept
        QTest::addColumn<QStringList>("listAfter"); // the stored themes the box then offers
        // Бета is inserted second, so it is item 2 with id 2. Deleted: neither its id nor its name
        // is found, so Add refuses. Renamed, including by case only: id 2 now names another theme
        // and no theme is named exactly Бета, so Add refuses. Made again under id 5: found by
        // name. Id 2 given to Гамма while Бета moves to 7: the name wins, and 7 is stored.
        QTest::newRow("deleted") << u"DELETE FROM Themes WHERE id = 2"_s << QVariant() << QStringList{u"Альфа"_s};
        QTest::newRow("renamed") << u"UPDATE Themes SET Name = 'Гамма' WHERE id = 2"_s << QVariant()
                                 << QStringList{u"Альфа"_s, u"Гамма"_s};
        QTest::newRow("renamed by case only")
            << u"UPDATE Themes SET Name = 'бета' WHERE id = 2"_s << QVariant() << QStringList{u"Альфа"_s, u"бета"_s};
        QTest::newRow("made again under another id")
            << u"DELETE FROM Themes WHERE id = 2; INSERT INTO Themes (id, Name) VALUES (5, 'Бета')"_s << QVariant(5)
            << QStringList{u"Альфа"_s, u"Бета"_s};
        QTest::newRow("its id given to another theme")
            << u"UPDATE Themes SET Name = 'Гамма' WHERE id = 2; INSERT INTO Themes (id, Name) VALUES (7, 'Бета')"_s
            << QVariant(7) << QStringList{u"Альфа"_s, u"Гамма"_s, u"Бета"_s};
    }
    void chosenThemeChangedInTheFile() {
        QFETCH(QString, change);
        QFETCH(QVariant, theme);
        QFETCH(QStringList, listAfter);
        AppFixture app;
        app.journal.exec(u"INSERT INTO Themes (Name) VALUES ('Альфа'), ('Бета')"_s);
        auto& form = app.start();
        // Two Down presses reach Бета. The change runs only after that, as another program would.
        chooseItem(form, 2);
        QCOMPARE(form.CB->text(), u"Бета"_s);
        form.Memo->setText(u"заметка"_s);
        app.journal.exec(change);

        pressAdd(form);
        // The list is read again whether Add stored the note or refused it.
        QCOMPARE(themeItems(*form.CB), listAfter);
        const auto rows = entries(app);
        if (theme.isValid()) {
            QVERIFY(app.boxes.errors.empty());
            QCOMPARE(rows.size(), 1u);
            QCOMPARE(rows[0].theme.toInt(), theme.toInt());
            QCOMPARE(form.Memo->text(), QString());
        } else {
            QCOMPARE(app.boxes.errors.size(), 1u);
            // The refusal names the theme inside « ».
            QVERIFY2(app.boxes.errors.front().text.contains(u"«Бета»"_s), qPrintable(app.boxes.errors.front().text));
            QVERIFY(rows.empty());
            QCOMPARE(form.Memo->text(), u"заметка"_s);
        }
    }

    // The user makes theme Бета, then copies a backup made before it over the journal. Add under
    // Бета must not store a theme id the file lacks; a theme made afterwards takes that id, and
    // a note filed under it shows under it.
    void backupCopiedOverTheOpenJournal() {
        AppFixture app;
        app.journal.exec(u"INSERT INTO Themes (Name) VALUES ('Альфа')"_s);
        // The snapshot holds Альфа alone. The two answers feed the two new-theme prompts that
        // follow.
        const QByteArray backup = fileBytes(app.journal.path());
        app.boxes.answers = {u"Бета"_s, u"Гамма"_s};
        auto& form = app.start();
        // Choosing the last item opens the new-theme prompt. Its answer, Бета, becomes theme 2 and
        // is selected.
        chooseItem(form, form.CB->count() - 1);
        QCOMPARE(form.CB->text(), u"Бета"_s);
        // The file keeps its identity but now holds the backup, which has no theme Бета.
        QVERIFY(overwrite(app.journal.path(), backup));

        form.Memo->setText(u"под Бетой"_s);
        pressAdd(form);
        // Bеta is found in the file neither by id nor by name, so Add refuses and keeps the memo.
        // The list read again shows Альфа only.
        QCOMPARE(app.boxes.errors.size(), 1u);
        QVERIFY(entries(app).empty());
        QCOMPARE(form.Memo->text(), u"под Бетой"_s);
        QCOMPARE(themeItems(*form.CB), QStringList{u"Альфа"_s});

        // The last item prompts again. Гамма takes id 2, the id Бета held, and the kept note is
        // filed under it with no further error.
        chooseItem(form, form.CB->count() - 1);
        QCOMPARE(form.CB->text(), u"Гамма"_s);
        pressAdd(form);
        QCOMPARE(app.boxes.errors.size(), 1u);
        const auto rows = entries(app);
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0].theme.toInt(), 2);
        QCOMPARE(app.journal.scalar(u"SELECT Name FROM Themes WHERE id = 2"_s).toString(), u"Гамма"_s);
    }

    // A journal renamed into place under the window is another file: Add refuses, as it did.
    void journalReplacedByAnotherFileIsRefused() {
        AppFixture app;
        app.journal.exec(u"INSERT INTO Themes (Name) VALUES ('Альфа')"_s);
        // The copy sits in the journal's folder. Renaming it over the path gives that path a
        // different file while the window already has the journal open.
        const QString copy = app.journal.folder() + u"copy.mdb"_s;
        QVERIFY(QFile::copy(app.journal.path(), copy));
        auto& form = app.start();
        QVERIFY(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(app.journal.path()).constData()) == 0);
        chooseItem(form, 1);
        form.Memo->setText(u"x"_s);
        pressAdd(form);
        QCOMPARE(app.boxes.errors.size(), 1u);
        // Add refuses with a text saying the journal was replaced or moved, and nothing reaches
        // the new file.
        QVERIFY2(app.boxes.errors.front().text.contains(u"replaced or moved"_s),
                 qPrintable(app.boxes.errors.front().text));
        QCOMPARE(form.Memo->text(), u"x"_s);
        QVERIFY(entries(app).empty());
    }

    // The commit reached the file and a later folder sync failed: the note is stored, so the
    // window says so and clears it, and pressing Add again stores nothing twice.
    void addStoredDespiteALaterDiskError() {
        // FailingFolderSync fails the next folder sync once failNext() is called, and failed()
        // counts the failures.
        velmora::test::FailingFolderSync sync;
        AppFixture app;
        app.journal.exec(u"INSERT INTO Themes (Name) VALUES ('Альфа')"_s);
        auto& form = app.start();
        chooseItem(form, 1);
        form.Memo->setText(u"однажды"_s);
        sync.failNext();
        pressAdd(form);
        QCOMPARE(sync.failed(), 1);
        const auto rows = entries(app);
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0].note, u"однажды"_s);
        QCOMPARE(rows[0].theme.toInt(), 1);
        // The single error contains "сохранена", telling the user the note was stored. The memo is
        // cleared and the box is back on item 0.
        QCOMPARE(app.boxes.errors.size(), 1u);
        QVERIFY2(app.boxes.errors.front().text.contains(u"сохранена"_s), qPrintable(app.boxes.errors.front().text));
        QCOMPARE(form.Memo->text(), QString());
        QCOMPARE(form.CB->itemIndex(), 0);
        // ETblid holds 1, the id of the row just stored.
        QCOMPARE(form.ETblid.asInteger(), 1);

        // The memo is empty, so this press stores nothing. The next press stores "дальше", giving
        // two rows and no new error.
        pressAdd(form);
        form.Memo->setText(u"дальше"_s);
        pressAdd(form);
        QCOMPARE(entries(app).size(), 2u);
        QCOMPARE(app.boxes.errors.size(), 1u);
    }

    void enterOutsideTheMemoPressesAdd_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("theme box") << u"CB"_s;
        QTest::newRow("calendar") << u"Cal"_s;
        QTest::newRow("Add button") << u"Button1"_s;
    }
    // The widget is found by its object name, and Return goes to whatever holds focus. The memo is
    // left out because Return there inserts a line break (see typedNotes).
    void enterOutsideTheMemoPressesAdd() {
        QFETCH(QString, focus);
        AppFixture app;
        auto& form = app.start();
        form.Memo->setText(u"by Enter"_s);
        auto* target = form.findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const auto rows = entries(app);
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows[0].note, u"by Enter"_s);
    }
};

// Runs every private slot in order, feeding each _data slot's rows to its namesake.
QTEST_MAIN(TestEntries)
#include "tst_entries.moc"
