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
// Where the first release kept the journal, and where the package now puts its link.
const QString kProgramFolder = u"/usr/lib/velmora"_s;
const QString kOldJournal = u"/usr/lib/velmora/db.mdb"_s;
const QString kBuiltTool = kBuildDir + u"/bin/velmora-journal"_s;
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

// The notes of a journal in the order they were added, read through whatever links lead to it.
QString notesIn(const QString& journal) {
    const Run read =
        run(u"sqlite3"_s, {journal, u"SELECT group_concat(Note, ',') FROM (SELECT Note FROM Events ORDER BY id)"_s});
    return read.code == 0 ? read.out.trimmed() : u"(unreadable: %1)"_s.arg(read.err);
}

bool addNote(const QString& journal, const QString& note) {
    return run(u"sqlite3"_s, {journal, u"INSERT INTO Events (Date, Note) VALUES ('2026-12-01', '%1')"_s.arg(note)})
               .code == 0;
}

// Why this test may not install packages here, or nothing when it may.
QString whyNotThisMachine() {
    if (::geteuid() != 0) {
        return u"installing a package, users and a group needs root"_s;
    }
    if (packageInstalled()) {
        return u"velmora is installed on this machine: the test would replace it and then remove it"_s;
    }
    if (QFileInfo::exists(kSharedFolder) || QFileInfo::exists(kProgramFolder) || ::getgrnam("velmora") != nullptr) {
        return u"/var/lib/velmora, /usr/lib/velmora or the group velmora exists already: the test would change them"_s;
    }
    for (const QString& user : kMembers + QStringList{kOutsider}) {
        if (::getpwnam(qPrintable(user)) != nullptr) {
            return u"the user %1 exists already"_s.arg(user);
        }
    }
    return {};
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
            std::filesystem::remove_all(kProgramFolder.toStdString(), ignored);
        }
    }

    bool package = false;
    bool group = false;
    bool folder = false; // the shared folder, and the programs' folder made by hand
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

    // A package of the first release, as far as an upgrade can tell: version 1.0, the tool in the
    // programs' folder, no link to the shared journal and no scripts.
    QString firstReleasePackage() {
        const QString root = packageDir_.filePath(u"first"_s);
        if (!QDir().mkpath(root + u"/DEBIAN"_s) || !QDir().mkpath(root + u"/usr/lib/velmora"_s) ||
            !QFile::copy(kBuiltTool, root + u"/usr/lib/velmora/velmora-journal"_s)) {
            return {};
        }
        const Run arch = run(u"dpkg"_s, {u"--print-architecture"_s});
        QFile control(root + u"/DEBIAN/control"_s);
        if (arch.code != 0 || !control.open(QIODevice::WriteOnly)) {
            return {};
        }
        control.write(
            u"Package: velmora\nVersion: 1.0\nArchitecture: %1\nMaintainer: Velmora developers "
            u"<velmora@users.noreply.github.com>\nDescription: small one-window work log\n"_s.arg(arch.out.trimmed())
                .toUtf8());
        control.close();
        const QString deb = packageDir_.filePath(u"velmora_1.0.deb"_s);
        const Run build = run(u"dpkg-deb"_s, {u"-Zgzip"_s, u"-z1"_s, u"--root-owner-group"_s, u"--build"_s, root, deb});
        return build.code == 0 ? deb : QString();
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
        for (const QString& package :
             {u"libqt6widgets6"_s, u"libqt6gui6"_s, u"libqt6core6"_s, u"libsqlite3-0"_s, u"libc6"_s, u"libstdc++6"_s,
              u"qt6-qpa-plugins"_s, u"libmdb3"_s, u"adduser"_s, u"xdg-utils"_s}) {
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
        QCOMPARE(members, QStringList({u"control"_s, u"md5sums"_s, u"postinst"_s, u"postrm"_s, u"preinst"_s}));

        // Built with Debian's hardening: position-independent, read-only relocations bound at
        // start, the stack protector and the fortified C library calls.
        QTemporaryDir unpacked;
        QCOMPARE(run(u"dpkg-deb"_s, {u"-x"_s, deb, unpacked.path()}).code, 0);
        for (const QString& program : {u"velmora"_s, u"velmora-journal"_s}) {
            const QString file = unpacked.path() + u"/usr/lib/velmora/"_s + program;
            const Run elf = run(u"readelf"_s, {u"-W"_s, u"-h"_s, u"-l"_s, u"-d"_s, u"--dyn-syms"_s, file});
            QCOMPARE(elf.code, 0);
            const QStringList marks{u"Type:                              DYN"_s, u"GNU_RELRO"_s, u"BIND_NOW"_s,
                                    u"__stack_chk_fail"_s, u"_chk@"_s};
            for (const QString& mark : marks) {
                QVERIFY2(elf.out.contains(mark), qPrintable(program + u" lacks "_s + mark));
            }
        }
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
        if (const QString why = whyNotThisMachine(); !why.isEmpty()) {
            QSKIP(qPrintable(why));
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

        // The folder and the journal as a hand-made setup, or an older one, left them, and the
        // group made again after a purge with a new number: members could not add. Reinstalling
        // brings both back to the group and its modes, and keeps the journal's contents.
        const QByteArray withEntries = digest(kSharedJournal);
        const gid_t oldGid = ::getgrnam("velmora")->gr_gid;
        gid_t newGid = oldGid + 1;
        while (::getgrgid(newGid) != nullptr) {
            ++newGid;
        }
        QCOMPARE(run(u"groupdel"_s, {kGroup}).code, 0);
        QCOMPARE(run(u"groupadd"_s, {u"--system"_s, u"--gid"_s, QString::number(newGid), kGroup}).code, 0);
        for (const QString& user : kMembers) {
            QCOMPARE(run(u"usermod"_s, {u"-aG"_s, kGroup, user}).code, 0);
        }
        QCOMPARE(::chmod("/var/lib/velmora", 0755), 0);
        QCOMPARE(::chmod("/var/lib/velmora/db.mdb", 0644), 0);
        QCOMPARE(ownerOf(kSharedJournal).group, QString::number(oldGid));
        const Run again = apt({u"install"_s, u"--reinstall"_s, u"--no-install-recommends"_s, deb});
        QVERIFY2(again.code == 0 && again.out.contains(u"journal /var/lib/velmora/db.mdb is kept"_s),
                 qPrintable(again.out + again.err));
        QVERIFY2(again.out.contains(u"/var/lib/velmora was root:%1 755; it is now root:velmora 2775"_s.arg(oldGid)),
                 qPrintable(again.out));
        QVERIFY2(
            again.out.contains(u"/var/lib/velmora/db.mdb was root:%1 644; it is now root:velmora 664"_s.arg(oldGid)),
            qPrintable(again.out));
        QCOMPARE(digest(kSharedJournal), withEntries);
        QCOMPARE(ownerOf(kSharedFolder).group + u' ' + QString::number(ownerOf(kSharedFolder).mode, 8),
                 u"velmora 2775"_s);
        QCOMPARE(ownerOf(kSharedJournal).group + u' ' + QString::number(ownerOf(kSharedJournal).mode, 8),
                 u"velmora 664"_s);
        const Run addedAfter = addAs(kMembers[0], u"regrouped"_s);
        QVERIFY2(addedAfter.code == 0, qPrintable(addedAfter.out + addedAfter.err));
        QCOMPARE(notesIn(kSharedJournal).count(u"regrouped#0"_s), 1);
        const QByteArray afterFix = digest(kSharedJournal);

        // A journal kept elsewhere through the administrator's own link is not the package's to
        // change: configuring names what keeps members out, and the command it gives mends it.
        QTemporaryDir elsewhere;
        const QString theirs = elsewhere.filePath(u"db.mdb"_s);
        QVERIFY(QFile::rename(kSharedJournal, theirs));
        QVERIFY(QFile::link(theirs, kSharedJournal));
        QCOMPARE(::chmod(QFile::encodeName(theirs).constData(), 0644), 0);
        QCOMPARE(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755), 0);
        const Run configure = run(u"/var/lib/dpkg/info/velmora.postinst"_s, {u"configure"_s, u"1.1"_s});
        QCOMPARE(configure.code, 0);
        const QString fixFile = u"chgrp velmora '%1' && chmod 0664 '%1'"_s.arg(theirs);
        const QString fixFolder = u"chgrp velmora '%1' && chmod 2775 '%1'"_s.arg(elsewhere.path());
        QVERIFY2(configure.err.contains(fixFile) && configure.err.contains(fixFolder), qPrintable(configure.err));
        QCOMPARE(linkText(kSharedJournal), theirs);
        QCOMPARE(ownerOf(theirs).mode, 0644U);
        QCOMPARE(run(u"/bin/sh"_s, {u"-c"_s, fixFile + u" && "_s + fixFolder}).code, 0);
        const Run addedElsewhere = addAs(kMembers[1], u"elsewhere"_s);
        QVERIFY2(addedElsewhere.code == 0, qPrintable(addedElsewhere.out + addedElsewhere.err));
        QVERIFY(QFile::remove(kSharedJournal));
        QVERIFY(QFile::rename(theirs, kSharedJournal));
        QVERIFY(digest(kSharedJournal) != afterFix);
        const QByteArray withEntriesNow = digest(kSharedJournal);
        for (const QString& step : {u"remove"_s, u"purge"_s}) {
            const Run removed = apt({step, u"velmora"_s});
            QVERIFY2(removed.code == 0 && removed.out.contains(u"journal stays in /var/lib/velmora/db.mdb"_s),
                     qPrintable(removed.out + removed.err));
            QCOMPARE(digest(kSharedJournal), withEntriesNow);
        }
        guard.package = false;
        QVERIFY(!QFileInfo::exists(u"/usr/lib/velmora/db.mdb"_s));
    }

    // The first release kept the journal in the programs' folder, where this package puts its link:
    // upgrading moves it into /var/lib/velmora; downgrading to the first release and adding to a
    // journal made there as it advised, then upgrading again, keeps those entries beside the
    // shared journal. No entry is lost, and the administrator is told where each journal went.
    void upgradeDowngradeAndUpgradeAgainKeepEveryEntry() {
        if (const QString why = whyNotThisMachine(); !why.isEmpty()) {
            QSKIP(qPrintable(why));
        }
        const QString deb = package();
        QVERIFY(!deb.isEmpty());
        const QString first = firstReleasePackage();
        QVERIFY(!first.isEmpty());
        MachineGuard guard;
        guard.package = guard.group = guard.folder = true;

        // The first release's layout, by hand: the journal made by init in the programs' folder,
        // which an older setup let a group write.
        QVERIFY(QDir().mkpath(kProgramFolder));
        QCOMPARE(::chmod("/usr/lib/velmora", 02775), 0);
        QCOMPARE(run(kBuiltTool, {u"init"_s, kProgramFolder}).code, 0);
        QVERIFY(addNote(kOldJournal, u"first"_s));

        const Run upgrade = apt({u"install"_s, u"--no-install-recommends"_s, deb});
        QVERIFY2(upgrade.code == 0, qPrintable(upgrade.out + upgrade.err));
        QVERIFY2(upgrade.out.contains(u"moved the journal /usr/lib/velmora/db.mdb to /var/lib/velmora/db.mdb"_s),
                 qPrintable(upgrade.out));
        QVERIFY2(upgrade.out.contains(u"folder /usr/lib/velmora was root:root 2775; it is now root:root 755"_s),
                 qPrintable(upgrade.out));
        QCOMPARE(linkText(kOldJournal), kSharedJournal);
        QCOMPARE(notesIn(kOldJournal), u"first"_s);
        const Owner folder = ownerOf(kProgramFolder);
        QCOMPARE(folder.user + u':' + folder.group + u' ' + QString::number(folder.mode, 8), u"root:root 755"_s);
        const Owner journal = ownerOf(kSharedJournal);
        QCOMPARE(journal.group + u' ' + QString::number(journal.mode, 8), u"velmora 664"_s);
        QVERIFY(QDir(kSharedFolder).entryList(QDir::Files | QDir::Hidden) == QStringList{u"db.mdb"_s});

        // Down to the first release: dpkg takes the link away, and the old program's advice makes
        // a journal in the programs' folder again, which gets entries of its own.
        const Run downgrade = run(u"dpkg"_s, {u"-i"_s, first}, QProcessEnvironment::systemEnvironment(), 600000);
        QVERIFY2(downgrade.code == 0, qPrintable(downgrade.out + downgrade.err));
        QVERIFY(!QFileInfo::exists(kOldJournal) && !QFileInfo(kOldJournal).isSymLink());
        QCOMPARE(run(kProgramFolder + u"/velmora-journal"_s, {u"init"_s, kProgramFolder}).code, 0);
        QVERIFY(addNote(kOldJournal, u"between"_s));
        QVERIFY(addNote(kSharedJournal, u"second"_s));

        // dpkg alone from here: what the package depends on is installed, and apt's reading of the
        // package lists costs seconds a run.
        const Run again = run(u"dpkg"_s, {u"-i"_s, deb}, QProcessEnvironment::systemEnvironment(), 600000);
        QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
        static const QRegularExpression keptAs(
            u"kept the journal /usr/lib/velmora/db.mdb as (/var/lib/velmora/db-\\d{8}-\\d{6}\\.mdb): the programs go "
            u"on using /var/lib/velmora/db.mdb"_s);
        const QString kept = keptAs.match(again.out).captured(1);
        QVERIFY2(!kept.isEmpty(), qPrintable(again.out));
        QCOMPARE(linkText(kOldJournal), kSharedJournal);
        QCOMPARE(notesIn(kOldJournal), u"first,second"_s);
        QCOMPARE(notesIn(kept), u"between"_s);
        // The command the message gives reads the kept journal.
        static const QRegularExpression command(u"velmora:   (d=\\$\\(mktemp -d\\) && [^\r\n]*)"_s,
                                                QRegularExpression::MultilineOption);
        const QString readKept = command.match(again.out).captured(1);
        QVERIFY2(readKept.contains(kept), qPrintable(again.out));
        const Run report = run(u"/bin/sh"_s, {u"-c"_s, readKept + u" && rm -r \"$d\""_s});
        QVERIFY2(report.code == 0 && report.out.contains(u"between"_s) && !report.out.contains(u"first"_s),
                 qPrintable(report.out + report.err));

        // An administrator's own link in the programs' folder (to a journal a team keeps elsewhere,
        // relative to that folder) is kept as a link to the same journal, never replaced.
        QCOMPARE(run(u"dpkg"_s, {u"-i"_s, first}, QProcessEnvironment::systemEnvironment(), 600000).code, 0);
        QTemporaryDir team;
        QCOMPARE(run(kBuiltTool, {u"init"_s, team.path()}).code, 0);
        QVERIFY(addNote(team.filePath(u"db.mdb"_s), u"team"_s));
        QVERIFY(QFile::link(u"../../.."_s + team.filePath(u"db.mdb"_s), kOldJournal));
        const Run withLink = run(u"dpkg"_s, {u"-i"_s, deb}, QProcessEnvironment::systemEnvironment(), 600000);
        QVERIFY2(withLink.code == 0, qPrintable(withLink.out + withLink.err));
        const QString keptLink =
            QRegularExpression(
                u"kept the link /usr/lib/velmora/db.mdb \\(to %1\\) as (/var/lib/velmora/db-[-0-9]+\\.mdb)"_s.arg(
                    QRegularExpression::escape(team.filePath(u"db.mdb"_s))))
                .match(withLink.out)
                .captured(1);
        QVERIFY2(!keptLink.isEmpty() && keptLink != kept, qPrintable(withLink.out));
        QCOMPARE(linkText(keptLink), team.filePath(u"db.mdb"_s));
        QCOMPARE(notesIn(keptLink), u"team"_s);
        QCOMPARE(notesIn(kOldJournal), u"first,second"_s);
        QCOMPARE(notesIn(kept), u"between"_s);
    }
};

QTEST_GUILESS_MAIN(TestSystemInstall)
#include "tst_systeminstall.moc"
