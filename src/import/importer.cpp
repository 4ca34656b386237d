// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/importer.h"

#include "common/errors.h"
#include "common/mutant.h"
#include "import/stopsignals.h"
#include "store/rowinsert.h"
#include "store/schema.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;
using velmora::store::schema::Events;
using velmora::store::schema::Themes;

namespace velmora::importing {

namespace {

QVariant optionalText(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

QVariant integer(qint64 value) {
    return QVariant::fromValue(value);
}

} // namespace

Importer::Importer(sqlite::Database& db, bool newJournal, const ImportProgress& progress)
    : db_(db), newJournal_(newJournal), progress_(progress) {}

void Importer::run(const std::vector<access::Theme>& themes, const std::vector<PendingEntry>& entries, Tally& tally) {
    writeThemes(themes, tally);
    writeEntries(entries, tally);
}

void Importer::writeThemes(const std::vector<access::Theme>& themes, Tally& tally) {
    store::RowInsert add(db_, Themes::table.toString(), Themes::id.toString(), {Themes::name.toString()});
    if (newJournal_) {
        // Kept ids first, then the ones the journal numbers after them.
        for (const bool keep : {true, false}) {
            for (const access::Theme& theme : themes) {
                StopSignals::check();
                const qint32 oldId = *theme.id;
                if ((oldId >= 1) != keep) {
                    continue;
                }
                themeIds_.insert(oldId, keep ? add.insert({optionalText(theme.name)}, oldId)
                                             : add.insert({optionalText(theme.name)}));
                ++tally.themesAdded;
                tally.themesRenumbered += keep ? 0 : 1;
            }
        }
        return;
    }
    // Theme names need not be unique; the first of equal names is the one the window picks, so
    // the lowest id is read last and stays.
    QHash<QString, qint64> existing;
    sqlite::Statement names(db_, u"SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL ORDER BY %1 DESC"_s.arg(
                                     Themes::id, Themes::name, Themes::table));
    while (names.step()) {
        existing.insert(names.text(1), names.int64(0));
    }
    for (const access::Theme& theme : themes) {
        StopSignals::check();
        const qint32 oldId = *theme.id;
        // Matched character for character: blanks around a name make it another name.
        const auto match = theme.name && !VELMORA_MUTANT("import.themes-never-matched")
                               ? existing.constFind(*theme.name)
                               : existing.cend();
        if (match != existing.cend()) {
            themeIds_.insert(oldId, *match);
            ++tally.themesMapped;
            continue;
        }
        themeIds_.insert(oldId, add.insert({optionalText(theme.name)}));
        ++tally.themesAdded;
    }
}

void Importer::writeEntries(const std::vector<PendingEntry>& entries, Tally& tally) {
    store::RowInsert insert(db_, Events::table.toString(), Events::id.toString(),
                            {Events::theme.toString(), Events::date.toString(), Events::note.toString()});
    const auto total = qint64(entries.size());
    // In a new journal the kept ids go first, so that no entry numbered by the journal takes one.
    for (const bool kept : {true, false}) {
        for (const PendingEntry& entry : entries) {
            if (entry.id.has_value() != kept) {
                continue;
            }
            StopSignals::check();
            const QVariant theme = entry.theme ? integer(themeIds_.value(*entry.theme)) : QVariant();
            insert.insert({theme, entry.date, optionalText(entry.note)},
                          entry.id ? std::optional<qint64>(*entry.id) : std::nullopt);
            ++tally.entriesAdded;
            if (progress_) {
                progress_(ImportPhase::Writing, tally.entriesAdded, total);
            }
        }
    }
}

} // namespace velmora::importing
