// SPDX-License-Identifier: GPL-3.0-or-later
// The system-wide layout: the install rules under a prefix, the Debian package built from them, and
// the package installed on this machine, with a journal its group shares.
#include "installsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::test;

namespace {

const QString kBuildDir = QString::fromUtf8(VELMORA_BUILD_DIR);

const QStringList kLayout = {
    u"bin/velmora"_s,
    u"bin/velmora-journal"_s,
    u"lib/velmora/velmora"_s,
    u"lib/velmora/velmora-journal"_s,
    u"lib/velmora/velmora-report"_s,
    u"share/applications/io.github.velmora.Velmora.desktop"_s,
    u"share/doc/velmora/changelog.gz"_s,
    u"share/doc/velmora/copyright"_s,
    u"share/icons/hicolor/32x32/apps/velmora.png"_s,
    u"share/icons/hicolor/scalable/apps/velmora.svg"_s,
    u"share/man/man1/velmora-journal.1.gz"_s,
    u"share/man/man1/velmora.1.gz"_s,
    u"share/metainfo/io.github.velmora.Velmora.metainfo.xml"_s,
};

const QString kSharedFolder = u"/var/lib/velmora"_s;
const QString kSharedJournal = u"/var/lib/velmora/db.mdb"_s;
const QString kGroup = u"velmora"_s;
// Two members of the group and one person outside it.
const QStringList kMembers = {u"velmora-test-a"_s, u"velmora-test-b"_s};
const QString kOutsider = u"velmora-test-c"_s;

QString linkText(const QString& path) {
    return QString::fromStdString(std::filesystem::read_symlink(path.toStdString()).string());
}

bool packageInstalled() {
    const Run query = run(u"dpkg-query"_s, {u"-W"_s, u"-f=${Status}"_s, u"velmora"_s});
    return query.code == 0 && query.out.contains(u" installed"_s);
}

// apt waits for a lock another administrator's run holds rather than failing at once.
Run apt(const QStringList& arguments) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DEBIAN_FRONTEND"_s, u"noninteractive"_s);
    return run(u"apt-get"_s, QStringList{u"-y"_s, u"-q"_s, u"-o"_s, u"DPkg::Lock::Timeout=300"_s} + arguments, env,
               600000);
}

struct Owner {
    QString user;
    QString group;
    uint mode = 0; // permission bits with setuid, setgid and sticky
};

Owner ownerOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        return {};
    }
    const passwd* pw = ::getpwuid(st.st_uid);
    const group* gr = ::getgrgid(st.st_gid);
    return {pw != nullptr ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid),
            gr != nullptr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(st.st_gid), st.st_mode & 07777U};
}

QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(contents(path), QCryptographicHash::Sha256);
}

// Everything the machine-wide test adds to this machine, taken away again however the test ends:
// the package, the test users, the group and the shared folder. Only what the test made is undone.
class MachineGuard {
public:
    MachineGuard() = default;
    MachineGuard(const MachineGuard&) = delete;
    MachineGuard& operator=(const MachineGuard&) = delete;
    ~MachineGuard() {
        if (package) {
            warnUnless(apt({u"purge"_s, u"velmora"_s}), "purge the package");
        }
        for (const QString& user : users) {
            // Qt makes a runtime folder for each user that ran the window.
            std::error_code ignored;
            std::filesystem::remove_all((u"/tmp/runtime-"_s + user).toStdString(), ignored);
            warnUnless(run(u"userdel"_s, {user}), "delete a test user");
        }
        if (group) {
            warnUnless(run(u"groupdel"_s, {kGroup}), "delete the group");
        }
        if (folder) {
            std::error_code ignored;
            std::filesystem::remove_all(kSharedFolder.toStdString(), ignored);
        }
    }

    bool package = false;
    bool group = false;
    bool folder = false;
    QStringList users;

private:
    static void warnUnless(const Run& done, const char* what) {
        if (done.code != 0) {
            qWarning("could not %s: %s", what, qPrintable(done.out + done.err));
        }
    }
};

} // namespace

class TestSystemInstall : public QObject {
    Q_OBJECT

    QTemporaryDir packageDir_;
    QString deb_;

    // The package of this build tree, made once for all the tests that look at it.
    QString package() {
        if (deb_.isEmpty()) {
            const Run cpack =
                run(u"cpack"_s, {u"--config"_s, kBuildDir + u"/CPackConfig.cmake"_s, u"-B"_s, packageDir_.path()},
                    QProcessEnvironment::systemEnvironment(), 600000);
            const QStringList debs = QDir(packageDir_.path()).entryList({u"velmora_*.deb"_s}, QDir::Files);
            if (cpack.code != 0 || debs.size() != 1) {
                qWarning("cpack: %s", qPrintable(cpack.out + cpack.err));
                return {};
            }
            deb_ = packageDir_.filePath(debs.first());
        }
        return deb_;
    }

private slots:
    void installRulesGiveTheProgramsAFolderOfTheirOwn() {
        QTemporaryDir top;
        const QString prefix = top.path() + u"/pre fix"_s;
        const Run install = run(u"cmake"_s, {u"--install"_s, kBuildDir, u"--prefix"_s, prefix});
        QVERIFY2(install.code == 0, qPrintable(install.out + install.err));

        // No journal: only an administrator makes one.
        QCOMPARE(entriesUnder(prefix), kLayout);
        for (const QString& program : {u"velmora"_s, u"velmora-journal"_s}) {
            QVERIFY(QFileInfo(prefix + u"/lib/velmora/"_s + program).isExecutable());
            // Relative, so the tree still works when moved or unpacked elsewhere.
            QCOMPARE(linkText(prefix + u"/bin/"_s + program), u"../lib/velmora/"_s + program);
        }
        const QString entry = prefix + u'/' + kLayout[5];
        QVERIFY(contents(entry).split('\n').contains(u"Exec=\"%1/lib/velmora/velmora\""_s.arg(prefix).toUtf8()));
        const Run valid = run(u"desktop-file-validate"_s, {entry});
        QVERIFY2(valid.code == 0 && valid.out.isEmpty(), qPrintable(valid.out + valid.err));

        // The shared journal, made as the README tells an administrator, is the one the program opens.
        const Run init = run(prefix + u"/bin/velmora-journal"_s, {u"init"_s});
        QVERIFY2(init.code == 0, qPrintable(init.err));
        const QString journal = prefix + u"/lib/velmora/db.mdb"_s;
        QVERIFY(QFileInfo(journal).isFile());

        QTemporaryDir elsewhere;
        QProcess program;
        program.setWorkingDirectory(elsewhere.path());
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(env);
        program.start(prefix + u"/bin/velmora"_s, {});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(openFiles(program.processId()).contains(journal), 15000);
        program.kill();
        program.waitForFinished();
    }

    void debianPackage() {
        const QString deb = package();
        QVERIFY(!deb.isEmpty());

        // Files and links: the layout under /usr, and the link to the shared journal, which the
        // package itself does not carry.
        const Run list = run(u"dpkg-deb"_s, {u"-c"_s, deb});
        QCOMPARE(list.code, 0);
        static const QRegularExpression row(u"^(\\S)\\S*\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+\\./(.*)$"_s);
        QStringList files;
        QStringList links;
        for (const QString& line : list.out.split(u'\n', Qt::SkipEmptyParts)) {
            const auto m = row.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            if (m.captured(1) == u"l"_s) {
                links << m.captured(2);
                files << m.captured(2).section(u" -> "_s, 0, 0);
            } else if (m.captured(1) != u"d"_s) {
                files << m.captured(2);
            }
        }
        files.sort();
        QStringList expected;
        for (const QString& path : kLayout) {
            expected << u"usr/"_s + path;
        }
        expected << u"usr/lib/velmora/db.mdb"_s;
        expected.sort();
        QCOMPARE(files, expected);
        links.sort();
        QCOMPARE(links, QStringList({u"usr/bin/velmora -> ../lib/velmora/velmora"_s,
                                     u"usr/bin/velmora-journal -> ../lib/velmora/velmora-journal"_s,
                                     u"usr/lib/velmora/db.mdb -> /var/lib/velmora/db.mdb"_s}));

        // Dependencies found from the linked libraries, plus the platform plugins Qt loads at run
        // time and the tool that makes the group; the scripts that make the group and the journal.
        const Run info = run(u"dpkg-deb"_s, {u"-I"_s, deb});
        QCOMPARE(info.code, 0);
        static const QRegularExpression dependsLine(u"^ Depends: (.*)$"_s, QRegularExpression::MultilineOption);
        const QString depends = dependsLine.match(info.out).captured(1);
        for (const QString& package : {u"libqt6widgets6"_s, u"libqt6gui6"_s, u"libqt6core6"_s, u"libsqlite3-0"_s,
                                       u"libc6"_s, u"libstdc++6"_s, u"qt6-qpa-plugins"_s, u"libmdb3"_s, u"adduser"_s}) {
            QVERIFY2(QRegularExpression(u"(^|, )%1( \\(|,|$)"_s.arg(QRegularExpression::escape(package)))
                         .match(depends)
                         .hasMatch(),
                     qPrintable(package + u" is missing from: "_s + depends));
        }
        static const QRegularExpression member(u"^\\s+\\d+ bytes,\\s+\\d+ lines\\s+\\*?\\s*(\\S+)"_s,
                                               QRegularExpression::MultilineOption);
        QStringList members;
        for (auto it = member.globalMatch(info.out); it.hasNext();) {
            members << it.next().captured(1);
        }
        members.sort();
        QCOMPARE(members, QStringList({u"control"_s, u"md5sums"_s, u"postinst"_s, u"postrm"_s}));
    }

    // Debian's own checker finds nothing at its default level: changelog, copyright, manual pages,
    // scripts, permissions.
    void packagePassesLintian() {
        if (QStandardPaths::findExecutable(u"lintian"_s).isEmpty()) {
            QSKIP("lintian is not installed (apt-get install lintian)");
        }
        const QString deb = package();
        QVERIFY(!deb.isEmpty());
        const Run lintian = run(u"lintian"_s, {deb});
        QVERIFY2(lintian.code == 0 && lintian.out.trimmed().isEmpty(), qPrintable(lintian.out + lintian.err));
    }

    // The package installed on this machine: two members of the group velmora both add entries
    // through the installed layout, someone outside it can read them but adds nothing, and neither
    // a reinstall, a remove nor a purge touches the journal.
    void sharedJournalForTheGroup() {
        if (::geteuid() != 0) {
            QSKIP("installing a package, users and a group needs root");
        }
        if (packageInstalled()) {
            QSKIP("velmora is installed on this machine: the test would replace it and then remove it");
        }
        if (QFileInfo::exists(kSharedFolder) || ::getgrnam("velmora") != nullptr) {
            QSKIP("/var/lib/velmora or the group velmora exists already: the test would change them");
        }
        for (const QString& user : kMembers + QStringList{kOutsider}) {
            if (::getpwnam(qPrintable(user)) != nullptr) {
                QSKIP(qPrintable(u"the user %1 exists already"_s.arg(user)));
            }
        }
        const QString deb = package();
        QVERIFY(!deb.isEmpty());

        MachineGuard guard;
        guard.package = guard.group = guard.folder = true;
        const Run install = apt({u"install"_s, u"--no-install-recommends"_s, deb});
        QVERIFY2(install.code == 0, qPrintable(install.out + install.err));
        QVERIFY2(install.out.contains(u"made the journal /var/lib/velmora/db.mdb"_s), qPrintable(install.out));

        // The folder and the journal: the group writes, everyone reads; the programs reach the
        // journal through the link beside them.
        QCOMPARE(linkText(u"/usr/lib/velmora/db.mdb"_s), kSharedJournal);
        const Owner folder = ownerOf(kSharedFolder);
        QCOMPARE(folder.user + u':' + folder.group, u"root:velmora"_s);
        QCOMPARE(folder.mode, 02775U);
        const Owner journal = ownerOf(kSharedJournal);
        QCOMPARE(journal.user + u':' + journal.group, u"root:velmora"_s);
        QCOMPARE(journal.mode, 0664U);

        for (const QString& user : kMembers) {
            const Run add = run(u"useradd"_s, {u"--system"_s, u"--no-create-home"_s, u"-G"_s, kGroup, user});
            QVERIFY2(add.code == 0, qPrintable(add.err));
            guard.users << user;
        }
        const Run add = run(u"useradd"_s, {u"--system"_s, u"--no-create-home"_s, kOutsider});
        QVERIFY2(add.code == 0, qPrintable(add.err));
        guard.users << kOutsider;

        // The real window, offscreen, as if it were the installed program: its journal is the
        // one beside /usr/lib/velmora/velmora. The copy lies where every test user may run it.
        QTemporaryDir driverDir;
        QVERIFY(QFile::setPermissions(driverDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                            QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                            QFile::ExeGroup));
        const QString driver = driverDir.filePath(u"velmora-faultchild"_s);
        QVERIFY(QFile::copy(QString::fromUtf8(VELMORA_FAULTCHILD), driver));
        const auto addAs = [&](const QString& user, const QString& tag) {
            return run(u"runuser"_s,
                       {u"-u"_s, user, u"--"_s, u"env"_s, u"-i"_s, u"HOME="_s + driverDir.path(),
                        u"QT_QPA_PLATFORM=offscreen"_s, u"LC_ALL=C.UTF-8"_s, driver, u"/usr/lib/velmora/"_s, tag,
                        u"1"_s},
                       QProcessEnvironment::systemEnvironment(), 60000);
        };
        for (const QString& user : kMembers) {
            const Run added = addAs(user, user);
            QVERIFY2(added.code == 0 && added.out.contains(u"\t%1#0\n"_s.arg(user)), qPrintable(added.out + added.err));
        }

        // Outside the group: the journal opens, and every Add says why nothing is stored.
        const QByteArray before = digest(kSharedJournal);
        const Run refused = addAs(kOutsider, kOutsider);
        QCOMPARE(refused.code, 1);
        const QStringList first = refused.out.section(u'\n', 1, 1).split(u'\t');
        QCOMPARE(first.value(0), u"failed"_s);
        QCOMPARE(first.value(3), u"ETbl: Cannot modify a read-only dataset."_s);
        QCOMPARE(digest(kSharedJournal), before);

        // Everyone reads: both members' entries, and nothing of the outsider's.
        const Run read = run(u"runuser"_s, {u"-u"_s, kOutsider, u"--"_s, u"/usr/bin/velmora-journal"_s, u"export"_s,
                                            u"--format"_s, u"csv"_s, u"--all"_s});
        QVERIFY2(read.code == 0, qPrintable(read.err));
        QCOMPARE(read.out.count(u"velmora-test-a#0"_s), 1);
        QCOMPARE(read.out.count(u"velmora-test-b#0"_s), 1);
        QCOMPARE(read.out.count(u"velmora-test-c#0"_s), 0);
        // Writers changed neither the journal's owner nor its mode.
        QCOMPARE(ownerOf(kSharedJournal).group, kGroup);
        QCOMPARE(ownerOf(kSharedJournal).mode, 0664U);

        // Reinstalling, removing and purging keep the journal, and say where it is.
        const QByteArray withEntries = digest(kSharedJournal);
        const Run again = apt({u"install"_s, u"--reinstall"_s, u"--no-install-recommends"_s, deb});
        QVERIFY2(again.code == 0 && again.out.contains(u"journal /var/lib/velmora/db.mdb is kept"_s),
                 qPrintable(again.out + again.err));
        QCOMPARE(digest(kSharedJournal), withEntries);
        for (const QString& step : {u"remove"_s, u"purge"_s}) {
            const Run removed = apt({step, u"velmora"_s});
            QVERIFY2(removed.code == 0 && removed.out.contains(u"journal stays in /var/lib/velmora/db.mdb"_s),
                     qPrintable(removed.out + removed.err));
            QCOMPARE(digest(kSharedJournal), withEntries);
        }
        guard.package = false;
        QVERIFY(!QFileInfo::exists(u"/usr/lib/velmora/db.mdb"_s));
    }
};

QTEST_GUILESS_MAIN(TestSystemInstall)
#include "tst_systeminstall.moc"
