// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/reader.h"

#include "common/day.h"
#include "store/transaction.h"

#include "common/errors.h"
#include "store/journalfile.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

// A chunk also ends once its notes hold this many code units, so a journal of huge notes
// does not make one chunk hold the read lock, or the memory, for long.
constexpr qsizetype kChunkUnits = 4 * 1024 * 1024;

QString selectEntries(const QString& rest) {
    return u"SELECT id, Theme, Date, Note FROM Events "_s + rest;
}

} // namespace

QString Entry::themeLabel() const {
    if (themeName) {
        return *themeName;
    }
    if (themeId) {
        return u"#%1"_s.arg(*themeId);
    }
    static const QString none = QString::fromUtf16(store::schema::kNoTheme);
    return none;
}

JournalReader::JournalReader(const QString& path) : db_(store::openJournalForReading(path, &columns_)) {
    try {
        const std::vector<store::JournalColumn>& columns = columns_;
        const auto require = [&columns](const store::schema::Table& table) {
            const auto ofTable = [&table](const store::JournalColumn& c) {
                return c.table.compare(table.name, Qt::CaseInsensitive) == 0;
            };
            if (std::none_of(columns.begin(), columns.end(), ofTable)) {
                throw EEngineError(
                    QCoreApplication::translate("Reader", "The journal has no table '%1'").arg(table.name));
            }
            for (const store::schema::Column& wanted : table.columns) {
                if (std::none_of(columns.begin(), columns.end(), [&](const store::JournalColumn& c) {
                        return ofTable(c) && c.name.compare(wanted.name, Qt::CaseInsensitive) == 0;
                    })) {
                    throw EEngineError(QCoreApplication::translate("Reader", "Table '%1' has no field '%2'")
                                           .arg(table.name, wanted.name));
                }
            }
        };
        require(store::schema::themesTable());
        require(store::schema::eventsTable());

        // Themes is small: read whole, once, as the window does.
        sqlite::Statement themes(db_, u"SELECT id, Name FROM Themes"_s);
        while (themes.step()) {
            if (!themes.isNull(0) && !themes_.contains(themes.int64(0))) {
                themes_.insert(themes.int64(0), themes.isNull(1) ? QString() : themes.text(1));
            }
        }
        sqlite::Statement last(db_, u"SELECT max(id) FROM Events"_s);
        lastId_ = last.step() && !last.isNull(0) ? last.int64(0) : 0;

        sqlite::Statement index(db_, u"SELECT 1 FROM pragma_index_list('Events') AS l "
                                     u"JOIN pragma_index_xinfo(l.name) AS x "
                                     u"WHERE l.partial = 0 AND x.seqno = 0 AND x.name = 'Date' COLLATE NOCASE "
                                     u"AND x.coll = 'BINARY' AND x.desc = 0"_s);
        dateIndex_ = index.step();
    } catch (const Error& e) {
        throw EEngineError(
            QCoreApplication::translate("Reader", "Cannot read the journal '%1': %2").arg(path, e.message()));
    }
}

QString searchFold(QStringView text) {
    QString folded = text.toString().toCaseFolded();
    folded.replace(u'ё', u'е');
    return folded;
}

QStringList JournalReader::themeLabelsFor(const QString& wanted) const {
    QStringList labels{QString::fromUtf16(store::schema::kNoTheme)};
    for (const QString& name : themes_) {
        if (!labels.contains(name)) {
            labels << name;
        }
    }
    if (labels.contains(wanted)) {
        return {wanted};
    }
    static const QRegularExpression themeId(u"^#([0-9]+)$"_s);
    if (const auto match = themeId.match(wanted); match.hasMatch()) {
        bool ok = false;
        const qint64 id = match.captured(1).toLongLong(&ok);
        // Reports show "#17" for an id no stored theme has; the same words select those entries.
        if (ok && !themes_.contains(id) && u"#%1"_s.arg(id) == wanted) {
            return {wanted};
        }
    }
    const QString folded = searchFold(wanted);
    QStringList candidates;
    for (const QString& label : labels) {
        if (searchFold(label) == folded) {
            candidates << label;
        }
    }
    candidates.sort();
    return candidates;
}

Entry JournalReader::entryFrom(const sqlite::Statement& stmt) {
    Entry e;
    e.id = stmt.int64(0);
    if (!stmt.isNull(1)) {
        e.themeId = stmt.int64(1);
        const auto it = themes_.constFind(*e.themeId);
        if (it != themes_.cend()) {
            e.themeName = *it;
        }
    }
    // Most rows share their day with the row before: share its text too. No day stays a null text.
    const QString date = stmt.text(2);
    if (date.isNull()) {
        e.note = stmt.text(3);
        return e;
    }
    e.date = date == lastDate_ ? lastDate_ : (lastDate_ = date);
    e.note = stmt.text(3);
    return e;
}

bool JournalReader::selected(const Selection& selection, const Entry& entry) const {
    if (selection.theme && entry.themeLabel() != *selection.theme) {
        return false;
    }
    if (selection.search.isEmpty()) {
        return true;
    }
    const QString note = searchFold(entry.note);
    return std::all_of(foldedSearch_.cbegin(), foldedSearch_.cend(),
                       [&note](const QString& term) { return note.contains(term); });
}

// Runs `columns` over the period's entries in id windows, each a short query of its own, so no
// read lock is held for long on a journal without an index on Date.
void JournalReader::scanIdWindows(const QString& columns, const Selection& selection,
                                  const std::function<void(const sqlite::Statement&)>& eachRow) {
    sqlite::Statement window(
        db_, u"SELECT %1 FROM Events WHERE id > ?1 AND id <= ?2 AND Date >= ?3 AND Date <= ?4"_s.arg(columns));
    const qint64 step = std::max<qint64>(chunkRows_, 1) * 20;
    for (qint64 from = 0; from < lastId_; from += step) {
        window.bindInteger(1, from);
        window.bindInteger(2, std::min(from + step, lastId_));
        window.bindText(3, selection.from);
        window.bindText(4, selection.to);
        auto done = qScopeGuard([&window] { window.reset(); });
        while (window.step()) {
            eachRow(window);
        }
    }
}

std::optional<std::pair<QString, QString>> JournalReader::dateRange(const Selection& selection) {
    QString first;
    QString last;
    if (dateIndex_) {
        for (const auto& [order, target] : {std::pair{u"ASC"_s, &first}, std::pair{u"DESC"_s, &last}}) {
            sqlite::Statement stmt(db_, u"SELECT Date FROM Events WHERE Date >= ?1 AND Date <= ?2 AND id <= ?3 "
                                        u"ORDER BY Date %1 LIMIT 1"_s.arg(order));
            stmt.bindText(1, selection.from);
            stmt.bindText(2, selection.to);
            stmt.bindInteger(3, lastId_);
            if (stmt.step()) {
                *target = stmt.text(0);
            }
        }
    } else {
        scanIdWindows(u"min(Date), max(Date)"_s, selection, [&first, &last](const sqlite::Statement& row) {
            if (row.isNull(0)) {
                return;
            }
            const QString low = row.text(0);
            const QString high = row.text(1);
            if (first.isNull() || low < first) {
                first = low;
            }
            if (last.isNull() || high > last) {
                last = high;
            }
        });
    }
    if (first.isNull() || last.isNull()) {
        return std::nullopt;
    }
    return std::pair{first, last};
}

void JournalReader::read(const Selection& selection, const std::function<void(const Entry&)>& sink) {
    if (lastId_ <= 0 || selection.from > selection.to) {
        return;
    }
    foldedSearch_.clear();
    for (const QString& term : selection.search) {
        foldedSearch_ << searchFold(term);
    }
    if (dateIndex_) {
        readByIndex(selection, sink);
    } else {
        readByScan(selection, sink);
    }
    if (selection.undated) {
        readUndated(selection, sink);
    }
}

// Runs the bound statement into `chunk` (emptied first) and resets it, so no read lock outlives
// the chunk; true when the chunk stopped at its row or text limit and more rows may follow.
bool JournalReader::fillChunk(sqlite::Statement& stmt, std::vector<Entry>& chunk) {
    chunk.clear();
    qsizetype units = 0;
    auto done = qScopeGuard([&stmt] { stmt.reset(); });
    while (units < kChunkUnits && stmt.step()) {
        chunk.push_back(entryFrom(stmt));
        units += chunk.back().note.size();
    }
    return units >= kChunkUnits || chunk.size() >= static_cast<std::size_t>(chunkRows_);
}

void JournalReader::handOn(const Selection& selection, const std::vector<Entry>& chunk,
                           const std::function<void(const Entry&)>& sink) const {
    for (const Entry& e : chunk) {
        if (selected(selection, e)) {
            sink(e);
        }
    }
}

// Entries without a day, by id in keyset chunks: each chunk seeks past the last id read, so the
// whole costs one pass over the table with or without the index on Date.
void JournalReader::readUndated(const Selection& selection, const std::function<void(const Entry&)>& sink) {
    sqlite::Statement stmt(db_, selectEntries(u"WHERE id > ?1 AND id <= ?2 AND Date IS NULL ORDER BY id LIMIT ?3"_s));
    qint64 after = 0;
    std::vector<Entry> chunk;
    for (;;) {
        stmt.bindInteger(1, after);
        stmt.bindInteger(2, lastId_);
        stmt.bindInteger(3, chunkRows_);
        const bool full = fillChunk(stmt, chunk);
        if (!chunk.empty()) {
            after = chunk.back().id;
        }
        handOn(selection, chunk, sink);
        if (!full) {
            return;
        }
    }
}

// Keyset chunks over the index: the rest of the current day after the last id, then the days
// after it. Each chunk is one short query that ends before its rows are handed on.
void JournalReader::readByIndex(const Selection& selection, const std::function<void(const Entry&)>& sink) {
    sqlite::Statement sameDay(db_, selectEntries(u"WHERE Date = ?1 AND id > ?2 AND id <= ?3 ORDER BY id LIMIT ?4"_s));
    sqlite::Statement laterDays(
        db_, selectEntries(u"WHERE Date > ?1 AND Date <= ?2 AND id <= ?3 ORDER BY Date, id LIMIT ?4"_s));
    QString day = selection.from;
    qint64 after = 0;
    std::vector<Entry> chunk;
    bool sameDayNext = true;
    for (;;) {
        sqlite::Statement& stmt = sameDayNext ? sameDay : laterDays;
        stmt.bindText(1, day);
        if (sameDayNext) {
            stmt.bindInteger(2, after);
        } else {
            stmt.bindText(2, selection.to);
        }
        stmt.bindInteger(3, lastId_);
        stmt.bindInteger(4, chunkRows_);
        const bool full = fillChunk(stmt, chunk);
        if (!chunk.empty()) {
            day = chunk.back().date;
            after = chunk.back().id;
        }
        handOn(selection, chunk, sink);
        if (full) {
            sameDayNext = true;
        } else if (sameDayNext) {
            sameDayNext = false;
        } else {
            return; // the later days ran out
        }
    }
}

// Without an index on Date: the keys of the period's entries are gathered in id windows, each a
// short query, sorted by day, and the entries then read by id in short read transactions.
void JournalReader::readByScan(const Selection& selection, const std::function<void(const Entry&)>& sink) {
    struct Key {
        qint32 day;
        qint64 id;
    };
    std::vector<Key> keys;
    scanIdWindows(u"id, Date"_s, selection, [&keys](const sqlite::Statement& row) {
        const auto digits = DayDigits::read(row.text(1));
        keys.push_back(Key{digits ? digits->number() : -1, row.int64(0)});
    });
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.day != b.day ? a.day < b.day : a.id < b.id; });
    sqlite::Statement one(db_, selectEntries(u"WHERE id = ?1"_s));
    std::vector<Entry> chunk;
    for (std::size_t at = 0; at < keys.size();) {
        chunk.clear();
        qsizetype units = 0;
        // One read transaction per chunk: the lock is taken once for its lookups, and let go
        // before the chunk is handed on.
        sqlite::Transaction read(db_, sqlite::Transaction::Kind::Deferred);
        for (; at < keys.size() && units < kChunkUnits && chunk.size() < static_cast<std::size_t>(chunkRows_); ++at) {
            one.bindInteger(1, keys[at].id);
            auto done = qScopeGuard([&one] { one.reset(); });
            if (one.step()) {
                chunk.push_back(entryFrom(one));
                units += chunk.back().note.size();
            }
        }
        read.commit();
        handOn(selection, chunk, sink);
    }
}

} // namespace velmora::report
