// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace velmora::tool {

// True when both names exist and are one file (a link or a second name included).
bool isSameFile(const QString& a, const QString& b);

// True when writing `file` would write over the journal `journal` or one of the engine's own
// files beside it (its rollback journal above all, or a -wal or -shm), by whatever name: the one
// check of every command that writes a file it is given.
bool isJournalOrItsFile(const QString& file, const QString& journal);

// The FILE of -o. Standard output (empty, "-", or a name of the file standard output is), a FIFO
// and a character device are written in place: a device is never replaced, not even by root. A
// regular file or a new name is written under a temporary name beside it and renamed over it only
// once complete, so a failure leaves no half file and the old one untouched. The temporary file is
// locked while it is written, so that a later run can tell one a killed run left, and removes it.
class OutputFile {
public:
    // Throws Error when FILE cannot be written.
    explicit OutputFile(const QString& name);
    // Removes the temporary file unless commit() renamed it into place.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    QIODevice& device() { return file_; }
    // True while writing to standard output.
    bool isStandardOutput() const noexcept { return fd_ < 0 && file_.isOpen(); }
    // The temporary file beside FILE while a regular file is written (for a writer that must open
    // it by name); empty when FILE is written in place.
    QString temporaryName() const;
    // Puts what was written in place; throws Error when it cannot, saying whether FILE was
    // replaced (the rename done, only the folder's sync failed) or left as it was.
    void commit();
    // Temporary files a killed run left beside FILE, removed when it was opened.
    const QStringList& removedLeftovers() const noexcept { return removed_; }

private:
    [[noreturn]] void fail(int error) const;

    QString name_;
    QFile file_;
    int fd_ = -1;          // ours to close; -1 for standard output
    QByteArray temporary_; // set while writing under a temporary name
    QByteArray final_;
    QStringList removed_;
};

} // namespace velmora::tool
