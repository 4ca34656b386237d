// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program to its end, as a user would from a shell, and keeps what it printed.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace velmora::test {

struct Run {
    int code = -1; // -1: did not finish in time (then killed), or crashed
    QString out;
    QString err;
    QByteArray outBytes; // standard output exactly as written, for byte-exact formats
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
    result.outBytes = process.readAllStandardOutput();
    result.out = QString::fromUtf8(result.outBytes);
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

#ifdef VELMORA_JOURNAL_TOOL
// velmora-journal with `arguments`; the test target names the built tool.
inline Run runTool(const QStringList& arguments) {
    return run(QString::fromUtf8(VELMORA_JOURNAL_TOOL), arguments, QProcessEnvironment::systemEnvironment(), 30000);
}
#endif

} // namespace velmora::test
