// The system-wide layout: the install rules under a prefix, and the Debian package built from them.
#include "installsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using namespace Qt::Literals::StringLiterals;
using namespace velmora::test;

namespace {

const QString kBuildDir = QString::fromUtf8(VELMORA_BUILD_DIR);

const QStringList kLayout = {
    u"bin/velmora"_s,
    u"bin/velmora-journal"_s,
    u"lib/velmora/velmora"_s,
    u"lib/velmora/velmora-journal"_s,
    u"share/applications/io.github.velmora.Velmora.desktop"_s,
    u"share/icons/hicolor/32x32/apps/velmora.png"_s,
    u"share/icons/hicolor/scalable/apps/velmora.svg"_s,
    u"share/metainfo/io.github.velmora.Velmora.metainfo.xml"_s,
};

QString linkText(const QString& path) {
    return QString::fromStdString(std::filesystem::read_symlink(path.toStdString()).string());
}

} // namespace

class TestSystemInstall : public QObject {
    Q_OBJECT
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
        const QString entry = prefix + u'/' + kLayout[4];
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
        QTemporaryDir out;
        const Run cpack = run(u"cpack"_s, {u"--config"_s, kBuildDir + u"/CPackConfig.cmake"_s, u"-B"_s, out.path()});
        QVERIFY2(cpack.code == 0, qPrintable(cpack.out + cpack.err));
        const QStringList debs = QDir(out.path()).entryList({u"velmora_*.deb"_s}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = out.filePath(debs.first());

        // Files and links: the layout under /usr, and no journal.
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
        QCOMPARE(files, expected);
        links.sort();
        QCOMPARE(links, QStringList({u"usr/bin/velmora -> ../lib/velmora/velmora"_s,
                                     u"usr/bin/velmora-journal -> ../lib/velmora/velmora-journal"_s}));

        // Dependencies found from the linked libraries, plus the platform plugins Qt loads at run
        // time; no maintainer scripts, so installing or removing never makes or deletes a journal.
        const Run info = run(u"dpkg-deb"_s, {u"-I"_s, deb});
        QCOMPARE(info.code, 0);
        static const QRegularExpression dependsLine(u"^ Depends: (.*)$"_s, QRegularExpression::MultilineOption);
        const QString depends = dependsLine.match(info.out).captured(1);
        for (const QString& package : {u"libqt6widgets6"_s, u"libqt6gui6"_s, u"libqt6core6"_s, u"libsqlite3-0"_s,
                                       u"libc6"_s, u"libstdc++6"_s, u"qt6-qpa-plugins"_s, u"libmdb3"_s}) {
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
        QCOMPARE(members, QStringList({u"control"_s, u"md5sums"_s}));
    }
};

QTEST_GUILESS_MAIN(TestSystemInstall)
#include "tst_systeminstall.moc"
