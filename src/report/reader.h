// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/journalfile.h"
#include "store/sqlite.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace velmora::report {

struct Entry {
    qint64 id = 0;
    std::optional<qint64> themeId;
    // The stored theme's name; empty when the entry has no theme or its theme is not in Themes.
    std::optional<QString> themeName;
    QString date; // null for an entry without a day
    QString note;
    // Who wrote it: set only when the entries are a team's, read from its server.
    std::optional<QString> person = std::nullopt;
    // A team's entry also names its journal (one person may keep several), and, when it was
    // changed after its first push, when its latest version arrived (UTC, 2026-12-17T22:45:00Z).
    std::optional<QString> journal = std::nullopt;
    std::optional<QString> changedAt = std::nullopt;

    // What a report shows: the theme's name, "Без темы", or "#17" for a theme id that names no
    // stored theme (a journal edited by hand), so such an entry is not mistaken for one without a theme.
    QString themeLabel() const;
};

struct Selection {
    QString from; // first day, 'YYYY-MM-DD', inclusive
    QString to;   // last day, inclusive
    // Entries whose theme label is exactly this text (so "Без темы" selects entries without a theme).
    std::optional<QString> theme;
    // Entries whose note holds every one of these texts, letter case ignored and е taken for ё.
    QStringList search;
    // Also the entries without a day (a NULL Date), after the dated ones, by id: they belong to
    // every entry, never to a period.
    bool undated = false;
};

// Text as a search compares it: letter case folded, ё as е.
QString searchFold(QStringView text);

// A journal opened for reading only. Entries are read by date, then by id, in short queries of a
// bounded number of rows: the read lock is held for one chunk at a time and never while the
// caller writes its output, so a window adding entries waits on a report no longer than one chunk.
class JournalReader {
public:
    // Throws EEngineError with the program's messages for a missing, broken or foreign file.
    explicit JournalReader(const QString& path);

    // The theme labels `wanted` names: itself when a label is exactly that; else the labels equal to it
    // with letter case ignored and е taken for ё (one, or several to choose from); "#17" for a theme
    // id that names no stored theme. Empty when it names none.
    QStringList themeLabelsFor(const QString& wanted) const;
    // True when an index on Events(Date) lets each chunk seek to its rows.
    bool usesDateIndex() const noexcept { return dateIndex_; }
    void setChunkRows(int rows) { chunkRows_ = rows; }

    // The first and last day with a selected entry's date, for a chart's span; nullopt when none.
    std::optional<std::pair<QString, QString>> dateRange(const Selection& selection);

    // Calls `sink` for each selected entry, oldest day first, entries of a day by id. Entries
    // added after the reader opened are left out, so the result is the journal as it was then.
    void read(const Selection& selection, const std::function<void(const Entry&)>& sink);

private:
    void readByIndex(const Selection& selection, const std::function<void(const Entry&)>& sink);
    void readByScan(const Selection& selection, const std::function<void(const Entry&)>& sink);
    void readUndated(const Selection& selection, const std::function<void(const Entry&)>& sink);
    void scanIdWindows(const QString& columns, const Selection& selection,
                       const std::function<void(const sqlite::Statement&)>& eachRow);
    bool selected(const Selection& selection, const Entry& entry) const;
    bool fillChunk(sqlite::Statement& stmt, std::vector<Entry>& chunk);
    void handOn(const Selection& selection, const std::vector<Entry>& chunk,
                const std::function<void(const Entry&)>& sink) const;
    Entry entryFrom(const sqlite::Statement& stmt);

    std::vector<store::JournalColumn> columns_;
    sqlite::Database db_;
    QHash<qint64, QString> themes_;
    qint64 lastId_ = 0;
    bool dateIndex_ = false;
    int chunkRows_ = 256;
    QString lastDate_;
    QStringList foldedSearch_; // the read's search terms, folded once
};

} // namespace velmora::report
