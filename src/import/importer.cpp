// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/importer.h"

#include "access/accessdate.h"
#include "common/errors.h"
#include "common/mutant.h"
#include "import/stopsignals.h"
#include "store/rowinsert.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QSet>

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

Importer::Importer(ImportSource& source, sqlite::Database& db, bool newJournal, const ImportProgress& progress)
    : source_(source), db_(db), newJournal_(newJournal), progress_(progress) {}

void Importer::run(const std::vector<access::Theme>& themes, Tally& tally) {
    writeThemes(themes, tally);
    writeEvents(tally);
}

void Importer::writeThemes(const std::vector<access::Theme>& themes, Tally& tally) {
    QHash<QString, qint64> existing;
    if (!newJournal_) {
        // Theme names need not be unique; the first of equal names is the one the window picks,
        // so the lowest id is read last and stays.
        sqlite::Statement names(db_, u"SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL ORDER BY %1 DESC"_s.arg(
                                         Themes::id, Themes::name, Themes::table));
        while (names.step()) {
            existing.insert(names.text(1), names.int64(0));
        }
    }
    store::RowInsert add(db_, Themes::table.toString(), Themes::id.toString(), {Themes::name.toString()});
    for (const access::Theme& theme : themes) {
        StopSignals::check();
        const qint32 oldId = *theme.id;
        if (newJournal_) {
            themeIds_.insert(oldId, add.insert({optionalText(theme.name)}, oldId));
            ++tally.themesAdded;
            continue;
        }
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

void Importer::writeEvents(Tally& tally) {
    const qint64 total = source_.eventCount();
    store::RowInsert insert(db_, Events::table.toString(), Events::id.toString(),
                            {Events::theme.toString(), Events::date.toString(), Events::note.toString()});
    QSet<qint32> seen;
    source_.readEvents([&](const access::Event& event) {
        StopSignals::check();
        ++tally.entriesRead;
        if (newJournal_) {
            if (!event.id) {
                throw Error(QCoreApplication::translate("JournalImport", "An entry has no id, so it cannot keep it"));
            }
            if (*event.id < 1) {
                throw Error(QCoreApplication::translate("JournalImport",
                                                        "Entry %1 has an id below 1, which the journal does not allow")
                                .arg(*event.id));
            }
            if (seen.contains(*event.id)) {
                throw Error(
                    QCoreApplication::translate("JournalImport", "The entry id %1 occurs twice").arg(*event.id));
            }
            seen.insert(*event.id);
        }
        const QString label = event.id ? QCoreApplication::translate("JournalImport", "Entry %1").arg(*event.id)
                                       : QCoreApplication::translate("JournalImport", "An entry without an id");
        QVariant theme;
        if (event.theme) {
            const auto mapped = themeIds_.constFind(*event.theme);
            if (mapped == themeIds_.cend()) {
                // Left without a theme: the number would name another theme of the journal, or
                // the next one the user makes. The report lists it with the old number.
                tally.addDangling(event.id ? *event.id : 0, *event.theme);
            } else {
                theme = integer(*mapped);
            }
        }
        QVariant date;
        if (event.date) {
            const auto day = access::dayFromAccess(*event.date);
            if (!day) {
                throw Error(QCoreApplication::translate("JournalImport",
                                                        "%1 has a date outside the years 1 to 9999 (the raw value %2)")
                                .arg(label, QString::number(*event.date, 'g', 17)));
            }
            tally.withTime += day->hasTime ? 1 : 0;
            date = access::isoDay(day->day);
        } else {
            ++tally.undated;
        }
        if (newJournal_) {
            insert.insert({theme, date, optionalText(event.note)}, *event.id);
        } else {
            insert.insert({theme, date, optionalText(event.note)});
        }
        ++tally.entriesAdded;
        if (progress_) {
            progress_(tally.entriesAdded, total);
        }
        return true;
    });
}

} // namespace velmora::importing
