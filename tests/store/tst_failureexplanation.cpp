// SPDX-License-Identifier: GPL-3.0-or-later
// The Russian paragraph the error box shows under a journal's failure: one table from the engine's
// result code and the system's error number, and the causes the store really reports.
#include "store/failureexplanation.h"
#include "store/journalcomponents.h"
#include "store/journalfile.h"
#include "support/journalfixture.h"
#include "support/unwritable.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;
using velmora::Error;
using velmora::FailureCause;
using velmora::store::explainFailure;
using velmora::store::FolderAccess;

namespace {

// The one journal path every table row uses; it holds Cyrillic letters, and each expected
// paragraph spells it out in full, along with its folder "/srv/журнал" (the path cut before its
// last slash).
const QString kFile = u"/srv/журнал/db.mdb"_s;

// The explanation of the first failure `act` raises, from the cause it carries.
template <typename Act> QString explanationOf(Act act) {
    // Only an exception of type Error is caught here; any other exception leaves the test function
    // and fails it.
    try {
        act();
    } catch (const Error& e) {
        // innermostCause can be null. The message is then returned behind a "(no cause) " prefix,
        // so a failed comparison shows what was actually raised.
        const FailureCause* cause = e.innermostCause();
        // A default FolderAccess is passed, so these explanations get no folder group and no
        // membership.
        return cause == nullptr ? u"(no cause) "_s + e.message() : explainFailure(*cause, FolderAccess{});
    }
    // Reached when act finishes without throwing, so a prefix check against this text fails and
    // prints it.
    return u"(no failure)"_s;
}

} // namespace

// The table rows feed explainFailure built causes directly; the other three slots provoke real
// store failures and check only the opening words of the paragraph.
class TestFailureExplanation : public QObject {
    Q_OBJECT
private slots:
    // engine code, errno, folder's group and membership → the paragraph, whole
    void table_data() {
        // engine takes SQLite result codes, extended codes included, and system takes an errno
        // value; 0 in either column means none.
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("system");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("explanation");
        // One paragraph shared by SQLITE_BUSY, its extended SQLITE_BUSY_SNAPSHOT and
        // SQLITE_LOCKED: all three rows expect the same text.
        const QString busy = u"Журнал «/srv/журнал/db.mdb» сейчас занят: в него записывает другая программа. "
                             u"Подождите немного и повторите действие."_s;
        // Names both the file and its folder, because the text says the program must create a
        // temporary file in the folder.
        const QString noRight = u"В журнал «/srv/журнал/db.mdb» нельзя записать. У вас нет права записывать файл "
                                u"журнала «/srv/журнал/db.mdb» или его папку «/srv/журнал» (программе нужно "
                                u"создавать в ней временный файл). Попросите владельца папки или администратора "
                                u"дать вам право записи."_s;
        // Expected only where the folder's group is "velmora" and the user is not a member, for
        // SQLITE_READONLY and for SQLITE_CANTOPEN with EACCES alike.
        const QString notInGroup = u"В журнал «/srv/журнал/db.mdb» нельзя записать. Вы не входите в группу "
                                   u"«velmora», которой принадлежит папка журнала «/srv/журнал»: попросите "
                                   u"администратора добавить вас в неё (adduser ИМЯ velmora) и войдите в систему "
                                   u"заново."_s;
        // Reached three ways in the rows below: SQLITE_FULL, an I/O code with ENOSPC, and ENOSPC
        // with no engine code at all.
        const QString full = u"На диске, где лежит журнал «/srv/журнал/db.mdb», не осталось места. Освободите "
                             u"место и повторите действие."_s;
        const QString missing = u"Файла журнала «/srv/журнал/db.mdb» нет. Создайте журнал командой "
                                u"velmora-journal init /srv/журнал или верните файл на место."_s;
        const QString readOnlyDisk = u"Диск, на котором лежит журнал «/srv/журнал/db.mdb», подключён только для "
                                     u"чтения. Подключите его для записи или перенесите программу с журналом на "
                                     u"другой диск."_s;
        // For I/O codes with EIO or with no errno; an I/O code with ENOSPC or EROFS gets the more
        // specific paragraph instead.
        const QString diskError = u"Диск не смог прочитать или записать журнал «/srv/журнал/db.mdb». Проверьте "
                                  u"диск (или сетевое подключение к нему) и повторите действие."_s;
        const QString notAJournal = u"Файл «/srv/журнал/db.mdb» — не журнал: это не база данных SQLite, или он "
                                    u"испорчен. Проверьте, тот ли это файл; новый журнал создаёт команда "
                                    u"velmora-journal init."_s;
        QTest::newRow("busy") << SQLITE_BUSY << 0 << QString() << false << busy;
        QTest::newRow("busy, snapshot") << SQLITE_BUSY_SNAPSHOT << 0 << QString() << false << busy;
        QTest::newRow("locked") << SQLITE_LOCKED << 0 << QString() << false << busy;
        // The same SQLITE_READONLY with three folder situations. Group "staff" gives noRight,
        // "velmora" without membership gives notInGroup, and "velmora" with membership falls back
        // to noRight, where the not-in-group text would be untrue.
        QTest::newRow("read-only, other group") << SQLITE_READONLY << 0 << u"staff"_s << false << noRight;
        QTest::newRow("read-only, not in velmora") << SQLITE_READONLY << 0 << u"velmora"_s << false << notInGroup;
        QTest::newRow("read-only, in velmora") << SQLITE_READONLY << 0 << u"velmora"_s << true << noRight;
        QTest::newRow("cannot open, EACCES") << SQLITE_CANTOPEN << EACCES << u"velmora"_s << false << notInGroup;
        // ENOENT turns the same SQLITE_CANTOPEN into missing, with no group given.
        QTest::newRow("cannot open, ENOENT") << SQLITE_CANTOPEN << ENOENT << QString() << false << missing;
        QTest::newRow("I/O, ENOSPC") << SQLITE_IOERR_WRITE << ENOSPC << QString() << false << full;
        QTest::newRow("full") << SQLITE_FULL << 0 << QString() << false << full;
        QTest::newRow("I/O, EROFS") << SQLITE_IOERR_FSYNC << EROFS << QString() << false << readOnlyDisk;
        // EROFS outranks the engine code: with SQLITE_READONLY it still gives readOnlyDisk, not
        // noRight.
        QTest::newRow("read-only, EROFS") << SQLITE_READONLY << EROFS << QString() << false << readOnlyDisk;
        QTest::newRow("I/O, EIO") << SQLITE_IOERR_READ << EIO << QString() << false << diskError;
        QTest::newRow("I/O, no errno") << SQLITE_IOERR << 0 << QString() << false << diskError;
        QTest::newRow("not a database") << SQLITE_NOTADB << 0 << QString() << false << notAJournal;
        // Engine code 0 with an errno is still explained from the errno alone.
        QTest::newRow("errno alone, ENOSPC") << 0 << ENOSPC << QString() << false << full;
        // SQLITE_READONLY_DBMOVED is an extended read-only code yet has its own paragraph, not
        // noRight.
        QTest::newRow("moved") << SQLITE_READONLY_DBMOVED << 0 << QString() << false
                               << u"Файл журнала «/srv/журнал/db.mdb» заменили или переместили, пока программа "
                                  u"работала. Перезапустите программу, чтобы открыть журнал заново."_s;
        QTest::newRow("damaged") << SQLITE_CORRUPT << 0 << QString() << false
                                 << u"Журнал «/srv/журнал/db.mdb» повреждён. Восстановите его из резервной копии "
                                    u"(их делает команда velmora-journal backup)."_s;
        // A code the table does not know adds nothing: the message stands alone.
        QTest::newRow("unknown") << SQLITE_SCHEMA << 0 << QString() << false << QString();
        // With both numbers zero there is nothing to add, so the expected text is empty.
        QTest::newRow("nothing") << 0 << 0 << QString() << false << QString();
    }
    void table() {
        QFETCH(int, engine);
        QFETCH(int, system);
        QFETCH(QString, group);
        QFETCH(bool, member);
        QFETCH(QString, explanation);
        // The cause carries kFile, so the path in the paragraph comes from the cause; the whole
        // paragraph must match.
        QCOMPARE(explainFailure(FailureCause{engine, system, kFile}, FolderAccess{group, member}), explanation);
    }

    // The causes the store attaches to its real failures lead to the right row.
    void realCauses() {
        velmora::test::JournalFixture fixture;
        const QString folder = fixture.folder();

        // Opening a file that does not exist. Only the first 13 characters, the opening words of
        // the missing paragraph, are compared, so the path's spelling does not matter here.
        QCOMPARE(explanationOf([&] { velmora::store::openJournal(folder + u"none.mdb"_s); }).left(13),
                 u"Файла журнала"_s);

        QFile junk(folder + u"junk.mdb"_s);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' carry no SQLite header, so connecting must surface SQLITE_NOTADB.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        const QString notAJournal = explanationOf([&] {
            velmora::store::JournalComponents journal;
            journal.Connect.setConnectionString(
                u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1junk.mdb"_s.arg(folder));
            journal.Connect.setConnected(true);
        });
        QVERIFY2(notAJournal.startsWith(u"Файл «%1junk.mdb» — не журнал"_s.arg(folder)), qPrintable(notAJournal));

        // Another program holds the write lock: the Add waits out the timeout, then says so.
        velmora::store::JournalComponents journal;
        // The tables are opened before the other connection takes its lock, so the failure comes
        // from the post and not from opening.
        journal.Connect.setConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1"_s.arg(fixture.path()));
        journal.Connect.setConnected(true);
        journal.openTables();
        auto other = velmora::store::openJournal(fixture.path());
        // BEGIN EXCLUSIVE on the second connection takes the write lock at once and holds it until
        // the ROLLBACK below.
        other.exec(u"PRAGMA busy_timeout = 0; BEGIN EXCLUSIVE"_s);
        const QString busy = explanationOf([&] {
            journal.ETbl.insert();
            journal.ETblNote.setAsWideString(u"x"_s);
            journal.ETblDate.setAsDateTime(QDate(2026, 3, 15));
            journal.ETbl.post();
        });
        // Releases the lock before the check, so a failing QVERIFY2 does not leave the file
        // locked.
        other.exec(u"ROLLBACK"_s);
        QVERIFY2(busy.startsWith(u"Журнал «%1» сейчас занят"_s.arg(fixture.path())), qPrintable(busy));
    }

    void readOnlyJournal() {
        velmora::test::JournalFixture fixture;
        // Unwritable keeps the journal unwritable for its lifetime; effective() is false where it
        // could not do so, and the test is skipped.
        velmora::test::Unwritable lock(fixture.path());
        if (!lock.effective()) {
            QSKIP("cannot make the journal read-only here");
        }
        velmora::store::JournalComponents journal;
        journal.Connect.setConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1"_s.arg(fixture.path()));
        journal.Connect.setConnected(true);
        journal.openTables();
        // The failure is expected already on insert, before any post.
        const QString text = explanationOf([&] { journal.ETbl.insert(); });
        // The prefix is shared by noRight and notInGroup, so either read-only paragraph passes.
        QVERIFY2(text.startsWith(u"В журнал «%1» нельзя записать."_s.arg(fixture.path())), qPrintable(text));
    }
};

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(TestFailureExplanation)
#include "tst_failureexplanation.moc"
