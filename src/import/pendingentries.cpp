// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/pendingentries.h"

#include "access/accessdate.h"
#include "common/errors.h"
#include "import/stopsignals.h"

#include <QCoreApplication>
#include <QSet>

namespace velmora::importing {

// The callback returns true for every event, so reading goes to the end of the source unless a
// check or a stop throws out of it.
std::vector<PendingEntry> readEntries(ImportSource& source, const std::vector<access::Theme>& themes, bool newJournal,
                                      Tally& tally, const ImportProgress& progress) {
    QSet<qint32> themeIds;
    for (const access::Theme& theme : themes) {
        // Every theme must have an id here; checkThemes refuses a theme without one before this
        // runs.
        themeIds.insert(*theme.id);
    }
    const qint64 total = source.eventCount();
    std::vector<PendingEntry> entries;
    // The count comes from the file: a guide for the first allocation, never a promise.
    entries.reserve(std::size_t(qBound(qint64(0), total, qint64(1) << 16)));
    // Holds only ids of 1 or more that a new journal keeps, so several ids below 1 never count as
    // repeats.
    QSet<qint32> seen;
    source.readEvents([&](const access::Event& event) {
        // Checked once per entry, so a stop asked for during a long read ends it at the next entry
        // by throwing out of readEvents.
        StopSignals::check();
        ++tally.entriesRead;
        PendingEntry entry{event.id, std::nullopt, QVariant(), event.note};
        if (newJournal) {
            if (!event.id) {
                throw Error(QCoreApplication::translate("JournalImport", "An entry has no id, so it cannot keep it"));
            }
            if (*event.id < 1) {
                // Random numbering makes such ids; the journal's start at 1.
                entry.id.reset();
                ++tally.entriesRenumbered;
            } else if (seen.contains(*event.id)) {
                throw Error(
                    QCoreApplication::translate("JournalImport", "The entry id %1 occurs twice").arg(*event.id));
            } else {
                seen.insert(*event.id);
            }
        } else {
            // An existing journal gives every appended entry a new id, so neither missing nor
            // repeated ids matter there.
            entry.id.reset();
        }
        // An entry with no theme at all is neither given one nor counted as dangling.
        if (event.theme) {
            if (themeIds.contains(*event.theme)) {
                entry.theme = event.theme;
            } else {
                // Left without a theme: the number would name another theme of the journal, or
                // the next one the user makes. The report lists it with the old number.
                tally.addDangling(event.id ? *event.id : 0, *event.theme);
            }
        }
        if (event.date) {
            const auto day = access::dayFromAccess(*event.date);
            // An empty result means the stored value lies outside the days the journal can hold.
            if (!day) {
                const QString label = event.id ? QCoreApplication::translate("JournalImport", "Entry %1").arg(*event.id)
                                               : QCoreApplication::translate("JournalImport", "An entry without an id");
                throw Error(QCoreApplication::translate("JournalImport",
                                                        "%1 has a date outside the years 1 to 9999 (the raw value %2)")
                                .arg(label, QString::number(*event.date, 'g', 17)));
            }
            // The time of day is dropped and only the day's text is stored; such entries are only
            // counted.
            tally.withTime += day->hasTime ? 1 : 0;
            entry.date = day->day.text();
        } else {
            ++tally.undated;
        }
        entries.push_back(std::move(entry));
        if (progress) {
            // The total is the file's own count, so done may end below or above it.
            progress(ImportPhase::Reading, tally.entriesRead, total);
        }
        return true;
    });
    return entries;
}

} // namespace velmora::importing
