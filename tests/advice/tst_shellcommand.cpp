// SPDX-License-Identifier: GPL-3.0-or-later
#include "advice/shellcommand.h"
#include "common/localpath.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

class TestShellCommand : public QObject {
    Q_OBJECT
private slots:
    // The command a message gives for making a journal: run by a shell as it stands, it makes
    // the journal in exactly that folder, and it ends with a quote, which the error box's full
    // stop rule leaves alone.
    void initCommandRunsAsItStands_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("toolBeside");
        QTest::newRow("plain") << QByteArray("journal") << false;
        QTest::newRow("quote, blanks, dollar") << QByteArray("it's $HOME `x` \\ \"q\"") << false;
        QTest::newRow("cyrillic") << QString(u"Мой журнал"_s).toUtf8() << false;
        QTest::newRow("not valid UTF-8") << QByteArray("bad\xff"
                                                       "dir")
                                         << false;
        QTest::newRow("newline") << QByteArray("two\nlines") << false;
        QTest::newRow("tool beside") << QByteArray("it's here") << true;
    }
    void initCommandRunsAsItStands() {
        QFETCH(QByteArray, name);
        QFETCH(bool, toolBeside);
        QTemporaryDir top;
        const QByteArray folder = QFile::encodeName(top.path()) + '/' + name + '/';
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        if (toolBeside) {
            // A stand-in that records its words, where the real tool lies beside an installed program.
            const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$2/words\"\n";
            const int fd = ::open((folder + "velmora-journal").constData(), O_WRONLY | O_CREAT, 0755);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, script.constData(), static_cast<std::size_t>(script.size())), script.size());
            QCOMPARE(::close(fd), 0);
        }
        const QString command = velmora::advice::initCommand(velmora::decodePath(folder));
        QVERIFY(command.endsWith(u'\''));
        if (toolBeside) {
            QVERIFY(command.startsWith(u'\''));
            QProcess shell;
            shell.start(u"/bin/bash"_s, {u"-c"_s, command});
            QVERIFY(shell.waitForFinished(15000));
            QCOMPARE(shell.exitCode(), 0);
            QFile words(velmora::decodePath(folder + "words"));
            QVERIFY(words.open(QIODevice::ReadOnly));
            QCOMPARE(words.readAll(), folder + "velmora-journal\ninit\n" + folder + '\n');
            return;
        }
        QVERIFY(command.startsWith(u"velmora-journal init "_s));
        // The folder word, echoed back by the shell, is the folder's bytes.
        QProcess shell;
        shell.start(u"/bin/bash"_s, {u"-c"_s, u"printf '%s' "_s + command.mid(21)});
        QVERIFY(shell.waitForFinished(15000));
        QCOMPARE(shell.readAllStandardOutput(), folder);
    }

    // The command that moves a file out of a new journal's way: run as it stands, it moves exactly
    // that file beside itself, and a second run moves nothing over the first one's.
    void moveAsideRunsAsItStands_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArray("db.mdb-journal");
        QTest::newRow("quote, blanks, dollar") << QByteArray("it's $HOME `x` \\ \"q\"-journal");
        QTest::newRow("not valid UTF-8") << QByteArray("bad\xff-journal");
    }
    void moveAsideRunsAsItStands() {
        QFETCH(QByteArray, name);
        QTemporaryDir top;
        const QByteArray file = QFile::encodeName(top.path()) + '/' + name;
        const auto make = [](const QByteArray& path, const QByteArray& bytes) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const bool written = fd >= 0 && ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
            return ::close(fd) == 0 && written;
        };
        QVERIFY(make(file, "first"));
        const QString command = velmora::advice::moveAsideCommand(velmora::decodePath(file));
        QVERIFY(command.startsWith(u"mv -n "_s));
        for (const QByteArray& contents : {QByteArray("first"), QByteArray("second")}) {
            if (contents == "second") {
                QVERIFY(make(file, contents));
            }
            QProcess shell;
            shell.start(u"/bin/bash"_s, {u"-c"_s, command});
            QVERIFY(shell.waitForFinished(15000));
            // By its bytes: QFile would spell a name that is not valid UTF-8 another way.
            QByteArray aside(16, '\0');
            const int fd = ::open((file + ".leftover").constData(), O_RDONLY);
            QVERIFY(fd >= 0);
            aside.truncate(::read(fd, aside.data(), std::size_t(aside.size())));
            ::close(fd);
            QCOMPARE(aside, QByteArray("first"));
        }
        struct stat st {};
        QCOMPARE(::stat(file.constData(), &st), 0); // the second was left where it was
    }
};

QTEST_GUILESS_MAIN(TestShellCommand)
#include "tst_shellcommand.moc"
