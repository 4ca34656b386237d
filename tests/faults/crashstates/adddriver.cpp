// SPDX-License-Identifier: GPL-3.0-or-later
// Adds entries to the journal in FOLDER through the store's own path (the connection, table
// Events, Post), as the window does, and says "added ID" on standard output, with one write,
// once each Post has returned. The crash-state checker records it.
//
// Usage: velmora-crashstate-add FOLDER COUNT NOTE_LENGTH
// VELMORA_CRASHSTATE_SYNC (read by this driver only, never by the program) sets a weaker sync
// level after the journal opened, so the checker can show that it catches what that loses.
#include "store/connectionstring.h"
#include "store/journalcomponents.h"
#include "store/sqlite.h"

#include <QDate>

#include <unistd.h>

#include <cstdio>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

void say(const QByteArray& line) {
    if (::write(STDOUT_FILENO, line.constData(), static_cast<size_t>(line.size())) != line.size()) {
        std::_Exit(3);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora-crashstate-add FOLDER COUNT NOTE_LENGTH\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = QByteArray(argv[2]).toInt();
    const int length = QByteArray(argv[3]).toInt();
    try {
        velmora::store::JournalComponents journal;
        journal.Connect.setConnectionString(velmora::store::buildConnectionString(folder));
        journal.Connect.afterConnect = [&journal] { journal.openTables(); };
        journal.Connect.setConnected(true);
        const QByteArray level = qgetenv("VELMORA_CRASHSTATE_SYNC");
        if (!level.isEmpty()) {
            journal.Connect.database().exec(u"PRAGMA synchronous = %1"_s.arg(QString::fromLatin1(level)));
        }
        for (int n = 0; n < count; ++n) {
            journal.ETbl.insert();
            journal.ETblDate.setAsDateTime(QDate(2026, 3, 15));
            journal.ETblNote.setAsWideString(u"note %1 "_s.arg(n).leftJustified(length, QChar(u'ж')));
            journal.ETbl.post();
            say("added " + QByteArray::number(journal.ETblid.asInteger()) + '\n');
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora-crashstate-add: %s\n", e.what());
        return 1;
    }
    return 0;
}
