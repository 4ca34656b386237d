#pragma once
// Helpers for the install tests: run a command, list what an install left, watch a started program.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <sys/types.h>

namespace velmora::test {

struct Run {
    int code = -1; // -1: did not finish, or crashed
    QString out;
    QString err;
};

inline Run run(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 120000) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run result;
    if (process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit) {
        result.code = process.exitCode();
    } else {
        process.kill();
        process.waitForFinished();
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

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
