// SPDX-License-Identifier: GPL-3.0-or-later
#include "faultsupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>

#include <sqlite3.h>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

// Builds the child's argument list once; `waitForGo` appends --wait so the child holds its first
// Add until go() writes a line.
FaultChild::FaultChild(const QString& folder, const QString& tag, int count, bool waitForGo)
    : arguments_{folder, tag, QString::number(count)} {
    if (waitForGo) {
        arguments_ << u"--wait"_s;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child show its real window without a display.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process_.setProcessEnvironment(env);
    process_.setProgram(faultChildProgram());
    process_.setArguments(arguments_);
}

// Kills a child still running and waits up to 10 s, so no copy outlives its test object.
FaultChild::~FaultChild() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(10000);
    }
}

void FaultChild::start() {
    process_.start();
}

// Only whole lines are parsed: a trailing fragment stays in pending_ until a later read completes
// it. For example "added\t7\tcopy0#3\nfai" yields Added{7, "copy0#3"} and keeps "fai".
void FaultChild::readLines() {
    pending_ += process_.readAllStandardOutput();
    stderr_ += process_.readAllStandardError();
    qsizetype end = 0;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QStringList fields = QString::fromUtf8(pending_.left(end)).split(u'\t');
        pending_.remove(0, end + 1);
        // split() returns at least one element even for an empty line, which then falls through to
        // the warning.
        const QString& kind = fields.front();
        if (kind == u"ready"_s) {
            ready = true;
        } else if (kind == u"done"_s) {
            done = true;
        } else if (kind == u"added"_s && fields.size() == 3) {
            // A malformed id turns into 0 through toLongLong().
            added.push_back({fields[1].toLongLong(), fields[2]});
        } else if (kind == u"failed"_s && fields.size() == 4) {
            failed.push_back({fields[1], fields[2] == u"1"_s, fields[3]});
        } else {
            qWarning("velmora-faultchild said something unexpected: %s", qUtf8Printable(fields.join(u' ')));
        }
    }
}

bool FaultChild::waitReady(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!ready) {
        // When the child has ended or time is up, its last output is still read once, so a "ready"
        // already written still counts.
        if (process_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            readLines();
            return ready;
        }
        // The wait is kept at 1 ms or more, because waitForReadyRead treats -1 as no limit.
        process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        readLines();
    }
    return true;
}

void FaultChild::poll(int timeoutMs) {
    // Without an event loop only the waits move a process from starting to running.
    if (process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(timeoutMs);
    }
    readLines();
}

// The child's fgets() reads this line; without an event loop only waitForBytesWritten() pushes it
// out.
void FaultChild::go() {
    process_.write("go\n");
    process_.waitForBytesWritten(1000);
}

void FaultChild::kill() {
    process_.kill(); // SIGKILL
    process_.waitForFinished(10000);
    readLines();
}

// A timeout kills the child, so a false result always leaves it stopped.
bool FaultChild::waitFinished(int timeoutMs) {
    // An earlier wait may have seen the end already; waitForFinished() then says false.
    const bool finished = !running() || process_.waitForFinished(timeoutMs);
    if (!finished) {
        kill();
    }
    readLines();
    return finished;
}

OtherProgram::OtherProgram(const QString& path) {
    // The file is opened read-write but never created; the 10 s busy timeout is set only when the
    // open succeeds.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db_, 10000);
    }
}

OtherProgram::~OtherProgram() {
    sqlite3_close_v2(db_);
}

bool OtherProgram::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString OtherProgram::error() const {
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

// A query error from prepare or step goes into `integrity`, where the checks see it as anything
// but "ok".
JournalState readJournal(const QString& path) {
    JournalState state;
    OtherProgram journal(path);
    const auto query = [&](const char* sql, const auto& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(journal.handle(), sql, -1, &stmt, nullptr) != SQLITE_OK) {
            state.integrity = journal.error();
            return;
        }
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            row(stmt);
        }
        if (rc != SQLITE_DONE) {
            state.integrity = journal.error();
        }
        sqlite3_finalize(stmt);
    };
    const auto text = [](sqlite3_stmt* stmt, int column) {
        const void* utf16 = sqlite3_column_text16(stmt, column);
        // sqlite3_column_bytes16 counts bytes, so halving it gives the number of UTF-16 units.
        return QString(static_cast<const QChar*>(utf16), sqlite3_column_bytes16(stmt, column) / 2);
    };
    QStringList problems;
    query("PRAGMA integrity_check", [&](sqlite3_stmt* stmt) { problems << text(stmt, 0); });
    // An error recorded by the query wins; otherwise the check's rows are joined, a lone "ok"
    // meaning no damage.
    if (state.integrity.isEmpty()) {
        state.integrity = problems.join(u"; "_s);
    }
    query("SELECT id, Note FROM Events", [&](sqlite3_stmt* stmt) {
        // Ids are grouped by note text, so a note stored twice shows up as a vector with two ids.
        state.idsByNote[text(stmt, 1)].push_back(sqlite3_column_int64(stmt, 0));
        ++state.rows;
    });
    return state;
}

// For example, reported {5, "a#1"} against a journal holding "a#1" under ids 5 and 9 gives
// confirmed 1, lost 0 and doubled 1.
AddAudit audit(const std::vector<FaultChild::Added>& added, const JournalState& journal) {
    AddAudit result;
    const auto note = [&](const QString& text) {
        // Only the first 10 faults are kept, while the counters go on counting.
        if (result.faults.size() < 10) {
            result.faults << text;
        }
    };
    std::set<QString> reported;
    for (const auto& add : added) {
        ++result.confirmed;
        reported.insert(add.note);
        const auto it = journal.idsByNote.find(add.note);
        if (it == journal.idsByNote.end()) {
            ++result.lost;
            note(u"'%1' (id %2) is not stored"_s.arg(add.note).arg(add.id));
        } else if (std::find(it->second.begin(), it->second.end(), add.id) == it->second.end()) {
            ++result.lost;
            // front() names only the first id stored for that note.
            note(u"'%1' was reported as id %2 but is stored as id %3"_s.arg(add.note).arg(add.id).arg(
                it->second.front()));
        }
    }
    for (const auto& [text, ids] : journal.idsByNote) {
        if (ids.size() > 1) {
            ++result.doubled;
            note(u"'%1' is stored %2 times"_s.arg(text).arg(ids.size()));
        }
        // Counts notes no child reported, such as a row stored just before a kill cut off its
        // "added" line.
        if (reported.count(text) == 0) {
            ++result.unreported;
        }
    }
    return result;
}

QString faultChildProgram() {
    return QStringLiteral(VELMORA_FAULTCHILD);
}

} // namespace velmora::test
