// Bringing an Access journal across. Everything is read and checked before the first write where
// it can be (themes), and the entries are written in the same single transaction, so a refusal,
// a failure or an interruption leaves the target as it was.
#include "journalimport.h"

#include "access/accessdate.h"
#include "access/accessfile.h"
#include "common/accesssignature.h"
#include "common/errors.h"
#include "store/journalfile.h"
#include "store/sqlite.h"
#include "store/transaction.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <csignal>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// A limit in QString code units, not characters: a name of 30 characters outside the BMP is 60
// units and is over the limit.
constexpr qsizetype kMaxName = 50;
// How many ids a report lists for one kind of oddity before it only counts.
constexpr qsizetype kListed = 10;

// Of type sig_atomic_t and volatile, so the handler can write it and check() sees the write. The
// handler sets it; StopSignals resets it and check() reads it.
volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag. The stop itself happens at the next StopSignals::check(), between rows,
// where throwing an Error can unwind the transaction normally.
extern "C" void requestStop(int) {
    stopRequested = 1;
}

// While an import runs, Ctrl+C and SIGTERM only ask it to stop, so it can roll back and tidy up.
class StopSignals {
public:
    // Resets the flag so a stop asked during an earlier import in the same process does not end
    // this one. The previous SIGINT and SIGTERM actions are saved for the destructor.
    StopSignals() {
        stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = &requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    // Puts the saved actions back, so a Ctrl+C after importFrom returns acts as it did before.
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Throws Error("Interrupted"). importFrom's catch adds the note that nothing changed, and the
    // uncommitted transaction writes nothing.
    static void check() {
        if (stopRequested != 0) {
            throw Error(u"Interrupted"_s);
        }
    }

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// A journal file made by this import, removed unless the import succeeds.
class NewFile {
public:
    // Owns `path` and its "-journal" rollback file until keep(); every early return or throw in
    // importFrom deletes both.
    explicit NewFile(QString path) : path_(std::move(path)) {}
    ~NewFile() {
        if (!path_.isEmpty()) {
            QFile::remove(path_);
            QFile::remove(path_ + u"-journal"_s);
        }
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    // Clearing the path turns the destructor into a no-op; called only after the rename to db.mdb
    // succeeded.
    void keep() { path_.clear(); }

private:
    QString path_;
};

// Reads the whole file through the hash. The result is 64 lowercase hex digits, which is how the
// Imports table recognises a file it has taken in before. Open and read failures both throw an
// Error with the reason Qt gives.
QString sha256Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(u"'%1' cannot be read: %2"_s.arg(path, file.errorString()));
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) {
        throw Error(u"'%1' cannot be read: %2"_s.arg(path, file.errorString()));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// The first `kMaxName` code units, one fewer when the cut would split a surrogate pair.
QString truncatedName(const QString& name) {
    // Called only for names longer than kMaxName, so index kMaxName exists. Example: a high
    // surrogate at index 49 and a low surrogate at 50 give a cut at 49, keeping the pair whole.
    qsizetype length = kMaxName;
    if (name.at(length - 1).isHighSurrogate() && name.at(length).isLowSurrogate()) {
        --length;
    }
    return name.left(length);
}

// Lists the ids given and adds ", …" when `total` says there were more. ids {3, 7} with total 5
// give "3, 7, …".
QString idList(const QList<qint64>& ids, qsizetype total) {
    QStringList parts;
    for (qint64 id : ids) {
        parts << QString::number(id);
    }
    QString text = parts.join(u", "_s);
    if (total > ids.size()) {
        text += u", …"_s;
    }
    return text;
}

// Counts for the final report, filled by checkThemes and by Importer. danglingIds keeps at most
// kListed ids, while dangling counts all of them.
struct Tally {
    qint64 themesRead = 0;
    qint64 themesAdded = 0;
    qint64 themesMapped = 0;
    qint64 namesShortened = 0;
    qint64 entriesRead = 0;
    qint64 entriesAdded = 0;
    qint64 withTime = 0;
    qint64 dangling = 0;
    QList<qint64> danglingIds;
    qint64 undated = 0;
};

// IF NOT EXISTS lets the first import into an older journal add the table inside the import's
// transaction, so the table exists only if that import is committed.
const char16_t* const kImportsTable = u"CREATE TABLE IF NOT EXISTS Imports ("
                                      "    id         INTEGER PRIMARY KEY,"
                                      "    Sha256     TEXT NOT NULL,"
                                      "    FileName   TEXT NOT NULL,"
                                      "    ImportedAt TEXT NOT NULL,"
                                      "    Themes     INTEGER NOT NULL,"
                                      "    Entries    INTEGER NOT NULL)";

// When and under which name this journal took the file in before, if it did.
std::optional<QString> earlierImport(sqlite::Database& db, const QString& sha) {
    // Looks in sqlite_schema first, so a journal that never took in a file, or a brand-new one,
    // answers "not imported" instead of failing on a missing table.
    sqlite::Statement exists(db, u"SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'Imports'"_s);
    if (!exists.step()) {
        return std::nullopt;
    }
    // With --again one file can have several rows; ORDER BY id LIMIT 1 names the first time it was
    // taken in.
    sqlite::Statement find(db, u"SELECT FileName, ImportedAt FROM Imports WHERE Sha256 = ?1 ORDER BY id LIMIT 1"_s);
    find.bindText(1, sha);
    if (!find.step()) {
        return std::nullopt;
    }
    return u"'%1' on %2"_s.arg(find.text(0), find.text(1));
}

// themeIds_ links the two passes: writeThemes maps every old theme id to its id in the journal,
// and writeEvents looks each entry's theme up there. That is why run calls them in this order.
class Importer {
public:
    Importer(ImportSource& source, sqlite::Database& db, bool newJournal, const ImportProgress& progress)
        : source_(source), db_(db), newJournal_(newJournal), progress_(progress) {}

    void run(const std::vector<access::Theme>& themes, Tally& tally) {
        writeThemes(themes, tally);
        writeEvents(tally);
    }

private:
    void writeThemes(const std::vector<access::Theme>& themes, Tally& tally) {
        // Filled in descending id order, so for equal names the later insert wins and the lowest
        // id is the one kept. Themes 9 and 4 both named "Work" map to 4.
        QHash<QString, qint64> existing;
        if (!newJournal_) {
            // Theme names need not be unique; the first of equal names is the one the window picks.
            sqlite::Statement names(db_, u"SELECT id, Name FROM Themes WHERE Name IS NOT NULL ORDER BY id DESC"_s);
            while (names.step()) {
                existing.insert(names.text(1), names.int64(0));
            }
        }
        // Each statement is prepared once and reset for every theme. `keep` keeps old ids for a
        // new journal; `add` lets the journal pick an id.
        sqlite::Statement keep(db_, u"INSERT INTO Themes(id, Name) VALUES (?1, ?2)"_s);
        sqlite::Statement add(db_, u"INSERT INTO Themes(Name) VALUES (?1) RETURNING id"_s);
        for (const access::Theme& theme : themes) {
            StopSignals::check();
            // Dereferenced without a check: checkThemes has already refused any theme without an
            // id.
            const qint32 oldId = *theme.id;
            // A new journal takes every theme with its own id. checkThemes has already refused ids
            // below 1 and repeated ids, so these inserts do not clash.
            if (newJournal_) {
                keep.reset();
                keep.bindInteger(1, oldId);
                bindOptionalText(keep, 2, theme.name);
                keep.step();
                themeIds_.insert(oldId, oldId);
                ++tally.themesAdded;
                continue;
            }
            // A theme without a name never matches and is always added as a new theme.
            const auto match = theme.name ? existing.constFind(*theme.name) : existing.cend();
            if (match != existing.cend()) {
                themeIds_.insert(oldId, *match);
                ++tally.themesMapped;
                continue;
            }
            add.reset();
            bindOptionalText(add, 1, theme.name);
            // RETURNING id yields a row for each insert, so an empty step means the insert gave
            // nothing back.
            if (!add.step()) {
                throw Error(u"The new theme got no id"_s);
            }
            themeIds_.insert(oldId, add.int64(0));
            ++tally.themesAdded;
        }
    }

    void writeEvents(Tally& tally) {
        // Taken before reading, so progress can show "done of total".
        const qint64 total = source_.eventCount();
        // A new journal binds ?1 to keep the entry's id. Into an existing journal the id is left
        // out and SQLite gives a new one, while the same ?2 to ?4 positions are bound.
        sqlite::Statement insert(db_,
                                 newJournal_ ? u"INSERT INTO Events(id, Theme, Date, Note) VALUES (?1, ?2, ?3, ?4)"_s
                                             : u"INSERT INTO Events(Theme, Date, Note) VALUES (?2, ?3, ?4)"_s,
                                 true);
        // Used only for a new journal, to refuse a repeated entry id before it reaches the insert.
        QSet<qint32> seen;
        source_.readEvents([&](const access::Event& event) {
            StopSignals::check();
            ++tally.entriesRead;
            if (newJournal_) {
                // Any of these three checks aborts the whole import, since the entries share one
                // transaction.
                if (!event.id) {
                    throw Error(u"An entry has no id, so it cannot keep it"_s);
                }
                if (*event.id < 1) {
                    throw Error(u"Entry %1 has an id below 1, which the journal does not allow"_s.arg(*event.id));
                }
                if (seen.contains(*event.id)) {
                    throw Error(u"The entry id %1 occurs twice"_s.arg(*event.id));
                }
                seen.insert(*event.id);
            }
            // Names the entry in the date error below, even when it has no id.
            const QString label = event.id ? u"Entry %1"_s.arg(*event.id) : u"An entry without an id"_s;
            insert.reset();
            if (newJournal_) {
                insert.bindInteger(1, *event.id);
            }
            if (event.theme) {
                const auto mapped = themeIds_.constFind(*event.theme);
                // An old theme id with no match among the themes read is stored as the raw number.
                // Only the first kListed such entries are listed.
                if (mapped == themeIds_.cend()) {
                    // Kept as it is: the number may be all that is left of a theme someone deleted.
                    ++tally.dangling;
                    if (tally.danglingIds.size() < kListed) {
                        // An entry without an id is listed as 0.
                        tally.danglingIds << (event.id ? *event.id : 0);
                    }
                    insert.bindInteger(2, *event.theme);
                } else {
                    insert.bindInteger(2, *mapped);
                }
            } else {
                insert.bindNull(2);
            }
            if (event.date) {
                // Empty outside the years 1 to 9999. A time of day is dropped from the stored day
                // and only counted in withTime.
                const auto day = access::dayFromAccess(*event.date);
                if (!day) {
                    throw Error(u"%1 has a date outside the years 1 to 9999 (the raw value %2)"_s.arg(
                        label, QString::number(*event.date, 'g', 17)));
                }
                tally.withTime += day->hasTime ? 1 : 0;
                insert.bindText(3, access::isoDay(day->day));
            } else {
                ++tally.undated;
                insert.bindNull(3);
            }
            bindOptionalText(insert, 4, event.note);
            insert.step();
            ++tally.entriesAdded;
            // Called with the number written so far, once per entry.
            if (progress_) {
                progress_(tally.entriesAdded, total);
            }
            // true asks the reader for the next entry; a throw from this callback ends the
            // reading.
            return true;
        });
    }

    // An absent value is stored as NULL, not as an empty string.
    static void bindOptionalText(sqlite::Statement& stmt, int position, const std::optional<QString>& text) {
        if (text) {
            stmt.bindText(position, *text);
        } else {
            stmt.bindNull(position);
        }
    }

    ImportSource& source_;
    sqlite::Database& db_;
    bool newJournal_;
    // A reference to the caller's callback, which lives in importFrom for as long as the Importer
    // does.
    const ImportProgress& progress_;
    QHash<qint32, qint64> themeIds_;
};

// Refuses themes that cannot be brought across as they are; shortens long names when asked.
// Returns false after listing what stops the import.
bool checkThemes(std::vector<access::Theme>& themes, bool keepIds, const ImportOptions& options, Tally& tally,
                 Streams io) {
    // Two passes: first the ids are checked, then the long names. The long names are shortened in
    // place when --truncate-names is given; otherwise they are collected as problems. Long names
    // are reported before id problems, and when any exist only they are shown.
    QSet<qint32> ids;
    QStringList problems;
    for (const access::Theme& theme : themes) {
        if (!theme.id) {
            problems << u"  a theme without an id (named '%1'): no entry can point at it"_s.arg(
                theme.name.value_or(QString()));
        } else if (keepIds && *theme.id < 1) {
            problems << u"  theme %1: a new journal keeps ids, and they start at 1"_s.arg(*theme.id);
        } else if (ids.contains(*theme.id)) {
            problems << u"  theme %1: the id occurs twice, so entries cannot tell the themes apart"_s.arg(*theme.id);
        } else {
            ids.insert(*theme.id);
        }
    }
    QStringList longNames;
    // Not const: shortening rewrites the name that writeThemes will store and match.
    for (access::Theme& theme : themes) {
        if (!theme.name || theme.name->size() <= kMaxName) {
            continue;
        }
        if (options.truncateNames) {
            theme.name = truncatedName(*theme.name);
            ++tally.namesShortened;
        } else {
            longNames << u"  theme %1: %2 characters"_s.arg(theme.id ? QString::number(*theme.id) : u"without id"_s)
                             .arg(theme.name->size());
        }
    }
    // This return comes before the id problems, so they show only once the names are fixed or
    // shortened.
    if (!longNames.isEmpty()) {
        io.err << u"velmora-journal: %1 theme name(s) longer than %2 characters, which the journal does not allow:\n"_s
                      .arg(longNames.size())
                      .arg(kMaxName)
               << longNames.join(u'\n') << u'\n'
               << u"Nothing was imported. Shorten these names in the old file, or run again with --truncate-names "
                  u"to keep their first 50 characters.\n"_s;
        return false;
    }
    if (!problems.isEmpty()) {
        io.err << u"velmora-journal: the themes cannot be brought across:\n"_s << problems.join(u'\n') << u'\n'
               << u"Nothing was imported.\n"_s;
        return false;
    }
    return true;
}

// Prints the report. The dangling ids are added in brackets only when there are any, with ", …"
// past the first kListed.
void writeReport(const Tally& t, Streams io) {
    io.out << u"Themes:  %1 read, %2 added, %3 matched to themes of the same name\n"_s.arg(t.themesRead)
                  .arg(t.themesAdded)
                  .arg(t.themesMapped)
           << u"Entries: %1 read, %2 added\n"_s.arg(t.entriesRead).arg(t.entriesAdded) << u"Oddities:\n"_s
           << u"  entries with a time of day (the day was kept): %1\n"_s.arg(t.withTime)
           << u"  entries without a date: %1\n"_s.arg(t.undated)
           << u"  entries whose theme does not exist (kept as they are): %1"_s.arg(t.dangling);
    if (t.dangling > 0) {
        io.out << u" (entries %1)"_s.arg(idList(t.danglingIds, qsizetype(t.dangling)));
    }
    io.out << u"\n  theme names shortened to 50 characters: %1\n"_s.arg(t.namesShortened);
}

// The Access reader as a source of rows.
class ReaderSource : public ImportSource {
public:
    // Making the reader opens and reads the file, so an unreadable or foreign file fails here as
    // an Error, which importJournal reports.
    explicit ReaderSource(const QString& path) : reader_(path) {}
    QString formatName() const override { return reader_.formatName(); }
    std::vector<access::Theme> themes() override { return reader_.themes(); }
    qint64 eventCount() const override { return reader_.eventCount(); }
    void readEvents(const std::function<bool(const access::Event&)>& take) override { reader_.readEvents(take); }

private:
    access::JournalReader reader_;
};

} // namespace

// The file is opened and hashed before FOLDER is looked at. A failure in either prints its message
// and returns 1, with nothing written.
int importJournal(const QString& source, const QString& folder, const ImportOptions& options, Streams io,
                  const ImportProgress& progress) {
    std::unique_ptr<ReaderSource> reader;
    QString sha;
    try {
        reader = std::make_unique<ReaderSource>(source);
        sha = sha256Of(source);
    } catch (const Error& e) {
        io.err << u"velmora-journal: %1\n"_s.arg(e.message());
        return 1;
    }
    return importFrom(*reader, source, sha, folder, options, io, progress);
}

// Order: check FOLDER, decide between a new and an existing journal, refuse an Access file in the
// journal's place, check the themes, write everything in one transaction, then for a new journal
// rename it into place. Every failure returns 1; the one exception caught is Error, which gets the
// note that nothing changed.
int importFrom(ImportSource& source, const QString& sourcePath, const QString& sha, const QString& folder,
               const ImportOptions& options, Streams io, const ImportProgress& progress) {
    const auto fail = [&](const QString& message) {
        io.err << u"velmora-journal: %1\n"_s.arg(message);
        return 1;
    };
    if (!QFileInfo(folder).isDir()) {
        return fail(u"'%1' is not a folder"_s.arg(folder));
    }
    const QString target = QDir(folder).absoluteFilePath(u"db.mdb"_s);
    const QFileInfo targetInfo(target);
    // QFileInfo::exists() is false for a symlink whose target is missing, so isSymLink() keeps
    // such a link from counting as "no journal", which would later make the rename fail.
    const bool newJournal = !targetInfo.exists() && !targetInfo.isSymLink();
    if (!newJournal && fileHasAccessSignature(target)) {
        return fail(u"'%1' is itself a journal in the old Access format. Rename it to old.mdb, then run: "
                    u"velmora-journal import \"%2\" \"%3\""_s.arg(target, QDir(folder).absoluteFilePath(u"old.mdb"_s),
                                                                  QDir(folder).absolutePath()));
    }

    // The note every failure after this point ends with, worded for whether a journal was being
    // made.
    const QString untouched =
        newJournal ? u"; no journal was made"_s : u"; the journal '%1' was left as it was"_s.arg(target);
    // Covers everything from here to the end, rename included, so Ctrl+C anywhere in it only sets
    // the flag.
    StopSignals stopSignals;
    try {
        Tally tally;
        std::vector<access::Theme> themes = source.themes();
        tally.themesRead = qint64(themes.size());
        // The themes are checked before any file is made or opened, so a refusal here writes
        // nothing.
        if (!checkThemes(themes, newJournal, options, tally, io)) {
            return 1;
        }

        // A new journal is made under a name of its own and takes the journal's name only when
        // complete, so nothing half-made is ever found as db.mdb.
        std::optional<NewFile> made;
        QString writePath = target;
        if (newJournal) {
            // The process id keeps two imports in one folder from sharing a file. Any file of that
            // name left by an earlier run is removed first.
            writePath = QDir(folder).absoluteFilePath(u"db.mdb.importing-%1"_s.arg(QCoreApplication::applicationPid()));
            QFile::remove(writePath);
            // Put in place before createJournal, so even a half-created file is removed if
            // anything later fails.
            made.emplace(writePath);
            store::createJournal(writePath);
        }
        {
            // The database lives only in this block, so it is closed before the file is renamed
            // below.
            sqlite::Database db = store::openJournal(writePath);
            sqlite::Transaction transaction(db);
            // Checked inside the transaction. For a new journal there is no Imports table yet, so
            // this is always empty. The early return leaves the transaction uncommitted and
            // NewFile removes the temporary journal.
            if (const auto earlier = earlierImport(db, sha); earlier && !options.again) {
                return fail(u"'%1' was already imported into this journal (as %2). Nothing was imported; "
                            u"use --again to import it once more"_s.arg(sourcePath, *earlier));
            }
            db.exec(QString::fromUtf16(kImportsTable));
            // Writes themes, then entries, into the same transaction as the Imports record below.
            Importer(source, db, newJournal, progress).run(themes, tally);

            sqlite::Statement record(db, u"INSERT INTO Imports(Sha256, FileName, ImportedAt, Themes, Entries) "
                                         u"VALUES (?1, ?2, ?3, ?4, ?5)"_s);
            record.bindText(1, sha);
            // Only the file name is recorded, not its folder.
            record.bindText(2, QFileInfo(sourcePath).fileName());
            // Stored in UTC with a fixed format.
            record.bindText(3, QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-dd HH:mm:ss 'UTC'"_s));
            record.bindInteger(4, tally.themesRead);
            record.bindInteger(5, tally.entriesRead);
            record.step();
            // One last check before commit, so a stop that came during the final inserts still
            // leaves nothing behind.
            StopSignals::check();
            transaction.commit();
        }
        if (made) {
            // rename() refuses an existing name, so a journal made meanwhile by someone else stays.
            if (!QFile::rename(writePath, target)) {
                return fail(
                    u"'%1' appeared while importing; it was left unchanged and nothing was imported"_s.arg(target));
            }
            made->keep();
        }
        io.out << u"Imported '%1' (%2) into %3 journal '%4'.\n"_s.arg(sourcePath, source.formatName(),
                                                                      newJournal ? u"the new"_s : u"the"_s, target);
        writeReport(tally, io);
        return 0;
    } catch (const Error& e) {
        return fail(e.message() + untouched);
    }
}

} // namespace velmora::tool
