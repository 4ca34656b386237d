// SPDX-License-Identifier: GPL-3.0-or-later
// scripts/install.sh in a home of its own: install, start from the link and from the menu entry,
// install again, uninstall. The slots run in order, each on what the one before left.
#include "installsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::test;

namespace {

const QString kSourceDir = QString::fromUtf8(VELMORA_SOURCE_DIR);
const QString kBuildDir = QString::fromUtf8(VELMORA_BUILD_DIR);
// The per-user entry's own id: under the package's id it would hide the package's entry.
const QString kEntry = u".local/share/applications/io.github.velmora.Velmora.Personal.desktop"_s;
const QString kPng = u".local/share/icons/hicolor/32x32/apps/velmora.png"_s;
const QString kSvg = u".local/share/icons/hicolor/scalable/apps/velmora.svg"_s;

const QStringList kInstalled = {
    u".local/bin/velmora"_s,
    u".local/bin/velmora-journal"_s,
    u".local/lib/velmora/db.mdb"_s,
    u".local/lib/velmora/system-journal"_s,
    u".local/lib/velmora/velmora"_s,
    u".local/lib/velmora/velmora-journal"_s,
    u".local/lib/velmora/velmora-report"_s,
    kEntry,
    kPng,
    kSvg,
};

} // namespace

class TestUserInstall : public QObject {
    Q_OBJECT

    QTemporaryDir top_;
    QString home_;      // with a blank, so every path in the script and the entry must be quoted
    QString elsewhere_; // the current folder of the started programs, and where they keep caches
    QByteArray journalBefore_;

    QString inHome(const QString& relative) const { return home_ + u'/' + relative; }
    QString progDir() const { return inHome(u".local/lib/velmora"_s); }
    QString journal() const { return progDir() + u"/db.mdb"_s; }

    // The script as a user runs it, using the already built tree instead of a Release build.
    QProcessEnvironment scriptEnvironment(const QString& home) const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home);
        env.insert(u"VELMORA_BUILD_DIR"_s, kBuildDir);
        env.remove(u"XDG_DATA_HOME"_s);
        // Whether or not this machine has the package: by default the test's machine has none.
        env.insert(u"VELMORA_SYSTEM_JOURNAL"_s, top_.path() + u"/no system journal/db.mdb"_s);
        return env;
    }
    static Run installScript(const QStringList& arguments, const QProcessEnvironment& env) {
        return run(u"bash"_s, QStringList{kSourceDir + u"/scripts/install.sh"_s} + arguments, env);
    }
    Run installScript(const QStringList& arguments = {}) const {
        return installScript(arguments, scriptEnvironment(home_));
    }
    // A started program keeps its caches and settings out of the home under test.
    QProcessEnvironment programEnvironment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home_);
        env.insert(u"XDG_CACHE_HOME"_s, elsewhere_ + u"/cache"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, elsewhere_ + u"/config"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        return env;
    }

private slots:
    void initTestCase() {
        QVERIFY(top_.isValid());
        QVERIFY(QDir(top_.path()).mkpath(u"home dir"_s));
        QVERIFY(QDir(top_.path()).mkpath(u"elsewhere"_s));
        home_ = top_.path() + u"/home dir"_s;
        elsewhere_ = top_.path() + u"/elsewhere"_s;
    }

    void installsEveryFileAndLink() {
        const Run r = installScript();
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(u"The journal: "_s + journal()), qPrintable(r.out));
        QVERIFY2(!r.out.contains(u"shared journal"_s), qPrintable(r.out));

        QCOMPARE(entriesUnder(home_), kInstalled);
        for (const QString& program : {u"velmora"_s, u"velmora-journal"_s}) {
            const QFileInfo installed(progDir() + u'/' + program);
            QVERIFY(installed.isExecutable());
            QCOMPARE(contents(installed.filePath()), contents(kBuildDir + u"/bin/"_s + program));
            const QFileInfo link(inHome(u".local/bin/"_s + program));
            QVERIFY(link.isSymLink());
            QCOMPARE(link.symLinkTarget(), installed.filePath());
        }
        QCOMPARE(contents(inHome(kPng)), contents(kSourceDir + u"/packaging/velmora.png"_s));
        QCOMPARE(contents(inHome(kSvg)), contents(kSourceDir + u"/packaging/velmora.svg"_s));

        // A new, empty journal.
        const Run themes = run(u"sqlite3"_s, {journal(), u"SELECT count(*) FROM Themes"_s});
        QCOMPARE(themes.code, 0);
        QCOMPARE(themes.out.trimmed(), u"0"_s);

        // The entry names the real program, quoted for the blank, and still validates.
        const QString entry = inHome(kEntry);
        QVERIFY(contents(entry).split('\n').contains(u"Exec=\"%1/velmora\""_s.arg(progDir()).toUtf8()));
        const Run valid = run(u"desktop-file-validate"_s, {entry});
        QVERIFY2(valid.code == 0 && valid.out.isEmpty(), qPrintable(valid.out + valid.err));
    }

    // The link leads the program to its real folder, and so to the journal there, whatever the
    // current folder.
    void programThroughTheLinkOpensTheInstalledJournal() {
        QProcess program;
        program.setWorkingDirectory(elsewhere_);
        program.setProcessEnvironment(programEnvironment());
        program.start(inHome(u".local/bin/velmora"_s), {});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(openFiles(program.processId()).contains(journal()), 15000);
        program.kill();
        program.waitForFinished();
    }

    // As the desktop menu starts it: through the entry's Exec line.
    void menuEntryStartsTheProgramOnItsJournal() {
        const QString program = progDir() + u"/velmora"_s;
        QVERIFY(processesRunning(program).isEmpty());
        // The program outlives the launcher: its output goes to a file, not to a pipe that closes
        // with the launcher (a write to that would end it with SIGPIPE).
        QProcess launcher;
        launcher.setProcessEnvironment(programEnvironment());
        launcher.setWorkingDirectory(elsewhere_);
        launcher.setStandardOutputFile(QProcess::nullDevice());
        launcher.setStandardErrorFile(elsewhere_ + u"/launch.log"_s);
        launcher.start(u"gio"_s, {u"launch"_s, inHome(kEntry)});
        QVERIFY(launcher.waitForFinished(15000));
        QVERIFY2(launcher.exitStatus() == QProcess::NormalExit && launcher.exitCode() == 0,
                 contents(elsewhere_ + u"/launch.log"_s).constData());
        QTRY_COMPARE_WITH_TIMEOUT(processesRunning(program).size(), 1, 15000);
        const qint64 pid = processesRunning(program).constFirst();
        QTRY_VERIFY_WITH_TIMEOUT(openFiles(pid).contains(journal()), 15000);
        killProcess(pid);
        QTRY_VERIFY_WITH_TIMEOUT(processesRunning(program).isEmpty(), 15000);
    }

    // The entry's report actions as a menu starts them, through their Exec lines: the page of the
    // installed journal for the current week or month is written to the user's cache (XDG_CACHE_HOME,
    // else ~/.cache) and handed to xdg-open, a stub here that records it, so no browser starts.
    void menuActionsWriteAndOpenTheReports() {
        QCOMPARE(run(u"sqlite3"_s, {journal(), u"INSERT INTO Events (Date, Note) "
                                               u"VALUES (date('now', 'localtime'), 'заметка для отчёта')"_s})
                     .code,
                 0);
        // The entry's groups: the name of each action as the Russian menu shows it, and its Exec.
        QMap<QString, QString> execByName;
        QStringList actions;
        QString group;
        QString name;
        for (const QByteArray& bytes : contents(inHome(kEntry)).split('\n')) {
            const QString line = QString::fromUtf8(bytes);
            if (line.startsWith(u'[')) {
                group = line;
                name.clear();
            } else if (group == u"[Desktop Entry]"_s && line.startsWith(u"Actions="_s)) {
                actions = line.mid(8).split(u';', Qt::SkipEmptyParts);
            } else if (group.startsWith(u"[Desktop Action "_s) && line.startsWith(u"Name[ru]="_s)) {
                name = line.mid(9);
            } else if (group.startsWith(u"[Desktop Action "_s) && line.startsWith(u"Exec="_s)) {
                QVERIFY2(!name.isEmpty(), qPrintable(group));
                QVERIFY2(actions.contains(group.mid(16).chopped(1)), qPrintable(group));
                execByName.insert(name, line.mid(5));
            }
        }
        QCOMPARE(actions.size(), 2);
        const QString week = u"Отчёт за неделю"_s;
        const QString month = u"Отчёт за месяц"_s;
        QStringList names{week, month};
        names.sort();
        QCOMPARE(execByName.keys(), names);

        QTemporaryDir stubs;
        const QString opened = stubs.filePath(u"opened"_s);
        {
            QFile stub(stubs.filePath(u"xdg-open"_s));
            QVERIFY(stub.open(QIODevice::WriteOnly));
            stub.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$OPENED\"\n");
            stub.close();
            QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        struct Case {
            QString action;
            bool cacheHomeSet;
            QString page;
        };
        const QList<Case> cases{
            {week, true, elsewhere_ + u"/cache/velmora/week.html"_s},
            {month, false, home_ + u"/.cache/velmora/month.html"_s},
        };
        for (const Case& c : cases) {
            auto env = programEnvironment();
            env.insert(u"PATH"_s, stubs.path() + u':' + env.value(u"PATH"_s));
            env.insert(u"OPENED"_s, opened);
            if (!c.cacheHomeSet) {
                env.remove(u"XDG_CACHE_HOME"_s);
            }
            // Exec is a string value (a doubled backslash is one) holding a command quoted as the
            // shell quotes it; the entry has no field codes.
            const QString exec = execByName.value(c.action).replace(u"\\\\"_s, u"\\"_s);
            const Run r = run(u"/bin/sh"_s, {u"-c"_s, u"exec "_s + exec}, env);
            QVERIFY2(r.code == 0, qPrintable(c.action + u": "_s + r.out + r.err));
            QCOMPARE(QString::fromUtf8(contents(opened)), c.page + u'\n');
            const QString page = QString::fromUtf8(contents(c.page));
            QVERIFY2(page.contains(u"<html"_s) && page.contains(u"заметка для отчёта"_s), qPrintable(c.action));
            QVERIFY(QFile::remove(opened));
        }
        // The home holds what the install put there and nothing else, for the slots that follow.
        QVERIFY(QDir(home_ + u"/.cache"_s).removeRecursively());
    }

    void installingAgainUpgradesAndKeepsTheJournal() {
        // A journal in use differs from a new one, so a re-made journal would show.
        QCOMPARE(run(u"sqlite3"_s, {journal(), u"INSERT INTO Themes(Name) VALUES ('kept')"_s}).code, 0);
        journalBefore_ = contents(journal());
        // An older program in place: the install must replace it.
        {
            QFile old(progDir() + u"/velmora-journal"_s);
            QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("#!/bin/sh\nexit 3\n");
        }

        const Run r = installScript();
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(u"The journal: "_s + journal()), qPrintable(r.out));
        QCOMPARE(contents(journal()), journalBefore_);
        QCOMPARE(contents(progDir() + u"/velmora-journal"_s), contents(kBuildDir + u"/bin/velmora-journal"_s));
        QCOMPARE(entriesUnder(home_), kInstalled);
    }

    void uninstallLeavesOnlyTheJournal() {
        const Run r = installScript({u"--uninstall"_s});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(journal()), qPrintable(r.out));
        QCOMPARE(entriesUnder(home_), QStringList{u".local/lib/velmora/db.mdb"_s});
        QCOMPARE(contents(journal()), journalBefore_);

        // And an install after that finds the journal and keeps it.
        const Run again = installScript();
        QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
        QCOMPARE(contents(journal()), journalBefore_);
        QCOMPARE(entriesUnder(home_), kInstalled);
    }

    // The menu entry and icons go where the desktop looks for the user's data.
    void dataGoesToXdgDataHome() {
        QTemporaryDir home;
        QTemporaryDir data;
        auto env = scriptEnvironment(home.path());
        env.insert(u"XDG_DATA_HOME"_s, data.path());
        const Run r = installScript({}, env);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        const QStringList expected = {
            u"applications/io.github.velmora.Velmora.Personal.desktop"_s,
            u"icons/hicolor/32x32/apps/velmora.png"_s,
            u"icons/hicolor/scalable/apps/velmora.svg"_s,
        };
        QCOMPARE(entriesUnder(data.path()), expected);
        QVERIFY(!QFileInfo::exists(home.path() + u"/.local/share"_s));

        const Run out = installScript({u"--uninstall"_s}, env);
        QVERIFY2(out.code == 0, qPrintable(out.out + out.err));
        QCOMPARE(entriesUnder(data.path()), QStringList());
        QCOMPARE(entriesUnder(home.path()), QStringList{u".local/lib/velmora/db.mdb"_s});
    }

    // A journal kept elsewhere through a link whose target is gone (a drive not mounted): the
    // install completes, keeps the link, makes no journal at either end and says where the
    // journal is expected and how to go on.
    void reinstallWithTheJournalLinkLeadingNowhere() {
        QTemporaryDir home;
        QTemporaryDir drive;
        const auto env = scriptEnvironment(home.path());
        Run r = installScript({}, env);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        const QString link = home.path() + u"/.local/lib/velmora/db.mdb"_s;
        const QString target = drive.path() + u"/unmounted drive/db.mdb"_s;
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(target, link));

        r = installScript({}, env);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.err.contains(
                     u"The journal is expected at %1 (linked from %2), but nothing is there."_s.arg(target, link)),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains(u"remove the link and run:"_s), qPrintable(r.err));
        QVERIFY2(!r.out.contains(u"The journal: "_s), qPrintable(r.out));
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(entriesUnder(drive.path()), QStringList());
        QCOMPARE(entriesUnder(home.path()), kInstalled);
    }

    // --team writes the push units, naming the installed tool exactly even in a home whose name
    // holds what systemd would otherwise read as a specifier or a variable; --uninstall takes them away.
    void teamPushUnits() {
        QTemporaryDir top;
        const QString home = top.path() + u"/home 100%$USER"_s;
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir().mkpath(top.path() + u"/runtime"_s));
        auto env = scriptEnvironment(home);
        env.remove(u"XDG_CONFIG_HOME"_s);
        // No user manager answers, so nothing is enabled on the machine running the test.
        env.insert(u"XDG_RUNTIME_DIR"_s, top.path() + u"/runtime"_s);
        env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        const Run r = installScript({u"--team"_s}, env);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        const QString units = home + u"/.config/systemd/user/"_s;
        const QStringList names{u"velmora-push-logout.service"_s, u"velmora-push.service"_s, u"velmora-push.timer"_s};
        QCOMPARE(entriesUnder(units), names);
        const QString specifiers = QString(home).replace(u"%"_s, u"%%"_s);
        const QString push =
            u"\"%1/.local/lib/velmora/velmora-journal\" team push --timer \"%2/.local/lib/velmora/\""_s.arg(
                specifiers, QString(specifiers).replace(u"$"_s, u"$$"_s));
        QVERIFY2(contents(units + names[1]).contains((u"ExecStart="_s + push).toUtf8()), contents(units + names[1]));
        QVERIFY(contents(units + names[0]).contains((u"ExecStop="_s + push).toUtf8()));
        // A user unit has no network-online.target to wait for; a failed run is tried at the next.
        QVERIFY(!contents(units + names[1]).contains("network-online"));

        if (QStandardPaths::findExecutable(u"systemd-analyze"_s).isEmpty()) {
            QSKIP("systemd-analyze is not installed, so the units cannot be verified");
        }
        QProcess verify;
        verify.setProcessEnvironment(env);
        verify.setWorkingDirectory(units);
        verify.setProcessChannelMode(QProcess::MergedChannels);
        verify.start(u"systemd-analyze"_s, QStringList{u"--user"_s, u"verify"_s, u"--man=no"_s} +
                                               QStringList{u"./"_s + names[0], u"./"_s + names[1], u"./"_s + names[2]});
        QVERIFY(verify.waitForFinished(60000));
        const QString said = QString::fromUtf8(verify.readAll());
        QVERIFY2(verify.exitCode() == 0 && said.isEmpty(), qPrintable(said));

        const Run out = installScript({u"--uninstall"_s}, env);
        QVERIFY2(out.code == 0, qPrintable(out.out + out.err));
        QCOMPARE(entriesUnder(units), QStringList());
    }

    // Beside the machine's package: the script says that this journal is the user's own and how to
    // reach the shared one; the entry has a name of its own, so the menu shows both; the marker
    // names the system journal for the program's caption; an entry an earlier install left under
    // the package's id, which hid the package's entry, goes.
    void besideTheSystemPackage() {
        QTemporaryDir home;
        QTemporaryDir system;
        const QString systemJournal = system.filePath(u"db.mdb"_s);
        {
            QFile file(systemJournal);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString oldEntry = home.path() + u"/.local/share/applications/io.github.velmora.Velmora.desktop"_s;
        QVERIFY(QDir().mkpath(QFileInfo(oldEntry).path()));
        {
            QFile file(oldEntry);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Desktop Entry]\nType=Application\nName=Velmora\nExec=velmora\n");
        }
        auto env = scriptEnvironment(home.path());
        env.insert(u"VELMORA_SYSTEM_JOURNAL"_s, systemJournal);
        const Run r = installScript({}, env);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(u"This machine has a shared journal, %1"_s.arg(systemJournal)), qPrintable(r.out));
        QVERIFY2(r.out.contains(u"Installing for yourself gives you a journal"_s), qPrintable(r.out));
        QCOMPARE(entriesUnder(home.path()), kInstalled);
        QCOMPARE(contents(home.path() + u"/.local/lib/velmora/system-journal"_s), (systemJournal + u'\n').toUtf8());
        const QList<QByteArray> lines = contents(home.path() + u'/' + kEntry).split('\n');
        QVERIFY(lines.contains("Name=Velmora (personal journal)"));
        QVERIFY(lines.contains(u"Name[ru]=Velmora — личный журнал"_s.toUtf8()));
        const Run valid = run(u"desktop-file-validate"_s, {home.path() + u'/' + kEntry});
        QVERIFY2(valid.code == 0 && valid.out.isEmpty(), qPrintable(valid.out + valid.err));

        const Run out = installScript({u"--uninstall"_s}, env);
        QVERIFY2(out.code == 0, qPrintable(out.out + out.err));
        QCOMPARE(entriesUnder(home.path()), QStringList{u".local/lib/velmora/db.mdb"_s});
    }

    void badUsage() {
        const Run r = installScript({u"--frobnicate"_s});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(u"Usage:"_s));
    }
};

QTEST_GUILESS_MAIN(TestUserInstall)
#include "tst_userinstall.moc"
