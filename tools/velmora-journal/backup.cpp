// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-journal backup: a copy of the journal that is whole even while the window adds to it.
// A plain copy of db.mdb taken during an Add can catch pages half rewritten.
#include "command.h"
#include "failuretext.h"
#include "folder.h"
#include "outputfile.h"

#include "common/localpath.h"
#include "store/backup.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// Standard output, a FIFO or a device cannot be opened by name as a database: the copy is made
// in a scratch folder, then its bytes are written there.
void copyThrough(store::JournalBackup& backup, QIODevice& target) {
    // QTemporaryDir removes the folder and the copy in it when scratch goes out of scope, on
    // success and when any Error below is thrown.
    const QTemporaryDir scratch;
    if (!scratch.isValid()) {
        throw Error(QCoreApplication::translate("Backup", "Cannot make a temporary folder for the copy: %1")
                        .arg(scratch.errorString()));
    }
    const QString copy = scratch.filePath(u"copy.mdb"_s);
    QFile file(copy);
    // Opening and closing at once creates the empty file and proves the scratch path can be
    // written, so a failure names the file before backup.copyTo writes to that path.
    if (!file.open(QIODevice::WriteOnly)) {
        throw Error(QCoreApplication::translate("Backup", "Cannot write the copy '%1': %2")
                        .arg(shownPath(copy), file.errorString()));
    }
    file.close();
    backup.copyTo(copy);
    // Reopened read-only after copyTo has finished, to stream the finished copy's bytes into
    // target.
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QCoreApplication::translate("Backup", "Cannot read the copy '%1': %2")
                        .arg(shownPath(copy), file.errorString()));
    }
    QByteArray chunk;
    // Reads in chunks of 1 << 16 = 65536 bytes. An empty chunk ends the loop both at the end of
    // the file and on a read error, which the check after the loop tells apart.
    while (!(chunk = file.read(1 << 16)).isEmpty()) {
        // A short write counts as a failure, so a partly written target is never reported as a
        // backup.
        if (target.write(chunk) != chunk.size()) {
            throw Error(QCoreApplication::translate("Backup", "Cannot write the copy: %1").arg(target.errorString()));
        }
    }
    if (file.error() != QFileDevice::NoError) {
        throw Error(QCoreApplication::translate("Backup", "Cannot read the copy '%1': %2")
                        .arg(shownPath(copy), file.errorString()));
    }
}

class BackupCommand : public Command {
public:
    BackupCommand()
        : Command(
              {.name = u"backup"_s,
               .summary =
                   QCoreApplication::translate("Backup", "copy the journal safely, even while velmora adds to it"),
               .positionals = {u"FILE"_s},
               .about = QCoreApplication::translate(
                   "Backup", "Copies the journal \"db.mdb\" in FOLDER (default: the folder this program lies in)\n"
                             "to FILE, consistent at one moment even while velmora goes on adding entries: a plain\n"
                             "copy of db.mdb taken during an Add can be damaged. The journal is only read.\n"
                             "\n"
                             "The copy is itself a journal: velmora can use it as db.mdb. It is written under a\n"
                             "temporary name beside FILE and put in place only once complete and on disk, so an\n"
                             "older backup at FILE is replaced only by a good one. FILE '-' is standard output; a\n"
                             "FIFO or a device is written, never replaced. The journal itself is never overwritten.\n"),
               .epilogue = QCoreApplication::translate(
                   "Backup", "Exit codes: 0 copied, 1 failed (nothing is replaced), 2 bad usage.\n")}) {}

protected:
    int run(const Arguments& args, Streams io) override {
        // parse has already refused fewer than one positional word, so constFirst has a word to
        // return. An empty argument ('') still gets through parsing and is caught here.
        const QString file = args.positionals().constFirst();
        if (file.isEmpty()) {
            throw UsageError(QCoreApplication::translate("Backup", "FILE needs a name"));
        }
        const QString journal = journalIn(args.folder());
        // Answered with exit code 2 like a usage error, but printed directly, so no usage line
        // follows the message.
        if (isJournalOrItsFile(file, journal)) {
            io.err << u"velmora-journal: "_s
                   << QCoreApplication::translate("Backup",
                                                  "'%1' is the journal itself; choose another file for the copy")
                          .arg(shownPath(file))
                   << u'\n';
            return 2;
        }
        // Made before OutputFile, so nothing at FILE is created or removed if this throws.
        store::JournalBackup backup(journal);
        // Flushed first so text already queued on io.out comes out before the copy's bytes when
        // both go to standard output.
        io.out.flush();
        OutputFile out(file);
        for (const QString& removed : out.removedLeftovers()) {
            io.err << u"velmora-journal: "_s
                   << QCoreApplication::translate("Tool", "removed '%1', left behind by a run that was stopped")
                          .arg(shownPath(removed))
                   << u'\n';
        }
        // Taken before commit and used after it, so the closing message is never written into a
        // copy sent to standard output.
        const bool toStandardOutput = out.isStandardOutput();
        // A non-empty temporary name means FILE is replaced in place, so the backup writes
        // straight to that name. Standard output, a FIFO or a device gets the bytes through
        // copyThrough instead.
        if (const QString temporary = out.temporaryName(); !temporary.isEmpty()) {
            backup.copyTo(temporary);
        } else {
            copyThrough(backup, out.device());
        }
        // Reached only when the copy succeeded; any throw above skips it, so FILE keeps what it
        // held before.
        out.commit();
        if (!toStandardOutput) {
            io.out << QCoreApplication::translate("Backup", "Backed up the journal '%1' to '%2'")
                          .arg(shownPath(journal), shownPath(file))
                   << u'\n';
        }
        return 0;
    }
};

} // namespace

// Called from allCommands through the VELMORA_JOURNAL_COMMANDS list.
std::unique_ptr<Command> makeBackupCommand() {
    return std::make_unique<BackupCommand>();
}

} // namespace velmora::tool
