// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the install tests: run a command, list what an install left, watch a started program.

#include "support/processrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

namespace velmora::test {

inline QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and link below `root`, relative to it, sorted; folders are not listed.
inline QStringList entriesUnder(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << QDir(root).relativeFilePath(it.next());
    }
    found.sort();
    return found;
}

// The files a process holds open, as the system lists them.
inline QStringList openFiles(qint64 pid) {
    QStringList files;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        files << QFile::symLinkTarget(fds.filePath(fd));
    }
    return files;
}

// The processes running the program file `path` (for programs another launcher started).
inline QList<qint64> processesRunning(const QString& path) {
    QList<qint64> pids;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && QFile::symLinkTarget(proc.filePath(entry + QStringLiteral("/exe"))) == path) {
            pids << pid;
        }
    }
    return pids;
}

inline void killProcess(qint64 pid) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

} // namespace velmora::test
