// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace velmora::test {

// One copy of velmora-faultchild adding notes tagged `tag` to the journal in `folder`.
class FaultChild {
public:
    // count 0: adds until killed. `waitForGo`: the child adds only once go() was called.
    FaultChild(const QString& folder, const QString& tag, int count, bool waitForGo = false);
    ~FaultChild(); // kills a child still running

    FaultChild(const FaultChild&) = delete;
    FaultChild& operator=(const FaultChild&) = delete;

    void start();
    // Until the child said "ready"; false when it ended first or the time ran out.
    bool waitReady(int timeoutMs);
    // Takes in what the child said meanwhile, waiting at most `timeoutMs` for it to say something.
    void poll(int timeoutMs);
    void go();
    // SIGKILL, then waits for the end.
    void kill();
    // Until the child ends by itself; false when the time ran out (the child is then killed).
    bool waitFinished(int timeoutMs);

    struct Added {
        qint64 id;
        QString note;
    };
    struct Failed {
        QString note;
        bool kept;
        QString message;
    };
    // What the child reported, from whole lines only.
    std::vector<Added> added;
    std::vector<Failed> failed;
    bool ready = false;
    bool done = false;
    bool running() const { return process_.state() != QProcess::NotRunning; }
    int exitCode() const { return process_.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }
    QString errors() const { return QString::fromLocal8Bit(stderr_); }

private:
    void readLines();

    QProcess process_;
    QStringList arguments_;
    QByteArray pending_;
    QByteArray stderr_;
};

// A connection to the journal as another program would hold it: SQLite itself, read-write, with
// a busy timeout of 10 s. Independent of the store under test.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Runs statements that return no rows; false with error() set when they fail.
    bool exec(const char* sql);
    QString error() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// The journal as the checks see it, read through a connection of its own that may write, so
// that a journal left behind by a killed writer is rolled back first.
struct JournalState {
    std::map<QString, std::vector<qint64>> idsByNote;
    qint64 rows = 0;
    QString integrity; // "ok" when PRAGMA integrity_check found nothing
};
JournalState readJournal(const QString& path);

// The reported adds checked against the journal: each is stored exactly once, under its id.
struct AddAudit {
    qint64 confirmed = 0;  // adds reported stored
    qint64 lost = 0;       // reported but not stored, or stored under another id
    qint64 doubled = 0;    // notes stored more than once
    qint64 unreported = 0; // stored rows no add reported (written just before a kill)
    QStringList faults;    // the first few, for the failure message
};
AddAudit audit(const std::vector<FaultChild::Added>& added, const JournalState& journal);

// The program that the fault tests start.
QString faultChildProgram();

} // namespace velmora::test
