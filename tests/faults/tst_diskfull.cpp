// SPDX-License-Identifier: GPL-3.0-or-later
// Add on a full disk: the journal lies on a small tmpfs that a filler file has used up. The
// engine's disk-full message shows, the note stays, the file stays sound, and once space is
// freed the next Add stores the note once.
#include "app/mainform.h"
#include "faultsupport.h"
#include "store/journalfile.h"
#include "support/journalfixture.h"
#include "support/uisupport.h"
#include "ui/application.h"
#include "ui/clock.h"
#include "ui/combobox.h"
#include "ui/memo.h"

#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;
using namespace velmora::test;

namespace {

// Writes until the file system refuses; returns the bytes written.
qint64 fillUp(const QString& path) {
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly)) {
        return -1;
    }
    qint64 total = 0;
    // Big pieces first, then single bytes for the last partial page.
    for (const qint64 piece : {qint64(65536), qint64(1)}) {
        const QByteArray block(piece, 'x');
        while (filler.write(block) == piece && filler.flush()) {
            total += piece;
        }
        filler.unsetError();
    }
    return total;
}

} // namespace

class TestDiskFull : public QObject {
    Q_OBJECT
private slots:
    void addOnAFullDisk() {
        JournalFixture folder(false, u"disk"_s);
        const QByteArray mountPoint = QFile::encodeName(folder.folder());
        if (::mount("velmora-diskfull", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    "size=512k,mode=0700") != 0) {
            const QByteArray reason = "cannot mount a small tmpfs to fill (" + QByteArray(std::strerror(errno)) +
                                      "); mounting needs root with the right to mount";
            qInfo("disk full: skipped: %s", reason.constData());
            QSKIP(reason.constData());
        }
        // Whatever happens below; lazily, so a file still open cannot keep it mounted.
        auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
        store::createJournal(folder.path());

        DialogRecorder boxes;
        ui::setClock([] { return QDate(2026, 3, 15); });
        ui::overrideProgramFilePath(folder.folder() + u"velmora"_s);
        auto restore = qScopeGuard([] {
            ui::setClock({});
            ui::overrideProgramFilePath(QString());
        });
        app::TMainForm form;
        QVERIFY(form.Connect.connected());

        const QString filler = folder.folder() + u"filler"_s;
        const qint64 filled = fillUp(filler);
        QVERIFY(filled > 0);

        const QString note = u"записано при полном диске"_s;
        typeText(form.Memo, note);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        const QString shown = boxes.errors.empty() ? u"(no error box)"_s : boxes.errors.back().text;
        qInfo("disk full: after filling %lld bytes, Add showed: %s; the memo %s", filled, qUtf8Printable(shown),
              form.Memo->text() == note ? "kept the note" : "lost the note");
        QCOMPARE(boxes.errors.size(), 1u);
        QVERIFY2(shown.contains(u"database or disk is full"_s), qUtf8Printable(shown));
        QCOMPARE(form.Memo->text(), note);
        QCOMPARE(readJournal(folder.path()).integrity, u"ok"_s);
        QVERIFY(readJournal(folder.path()).idsByNote.empty());

        QVERIFY(QFile::remove(filler));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QCOMPARE(boxes.errors.size(), 1u);
        QCOMPARE(form.Memo->text(), QString());
        const JournalState after = readJournal(folder.path());
        QCOMPARE(after.rows, 1);
        QCOMPARE(after.idsByNote.count(note), 1u);
        QCOMPARE(after.integrity, u"ok"_s);
        qInfo("disk full: after freeing the space the next Add stored the note once");
    }
};

QTEST_MAIN(TestDiskFull)
#include "tst_diskfull.moc"
