// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/importreport.h"

#include "store/schema.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace velmora::importing {

namespace {

// How many ids a report lists for one kind of oddity before it only counts.
constexpr qsizetype kListed = 10;

QString idList(const QList<std::pair<qint64, qint64>>& ids, qint64 total) {
    QStringList parts;
    for (const auto& [entry, theme] : ids) {
        parts << QCoreApplication::translate("ImportReport", "entry %1 (old theme %2)").arg(entry).arg(theme);
    }
    QString text = parts.join(u", "_s);
    if (total > ids.size()) {
        text += u", …"_s;
    }
    return text;
}

} // namespace

void Tally::addDangling(qint64 entryId, qint64 oldTheme) {
    ++dangling;
    if (danglingIds.size() < kListed) {
        danglingIds.append({entryId, oldTheme});
    }
}

QString reportText(const Tally& t) {
    const int kept = store::schema::kThemeNameMax;
    // Each count stands after a colon, so the words around it take no plural form in any language.
    QString text =
        QCoreApplication::translate("ImportReport", "Themes:  %1 read, %2 added, %3 matched to themes of the same name")
            .arg(t.themesRead)
            .arg(t.themesAdded)
            .arg(t.themesMapped) +
        u'\n' +
        QCoreApplication::translate("ImportReport", "Entries: %1 read, %2 added")
            .arg(t.entriesRead)
            .arg(t.entriesAdded) +
        u'\n' + QCoreApplication::translate("ImportReport", "Oddities:") + u"\n  "_s +
        QCoreApplication::translate("ImportReport", "entries with a time of day (the day was kept): %1")
            .arg(t.withTime) +
        u"\n  "_s +
        QCoreApplication::translate("ImportReport",
                                    "entries without a date (stored without one; report --all and export "
                                    "--all list them last, under «Без даты»): %1")
            .arg(t.undated) +
        u"\n  "_s +
        QCoreApplication::translate("ImportReport", "entries whose theme does not exist (stored without a theme): %1")
            .arg(t.dangling);
    if (t.dangling > 0) {
        text += u" (%1)"_s.arg(idList(t.danglingIds, t.dangling));
    }
    // Only a new journal keeps ids, so only there can one be given anew; elsewhere the lines would
    // only say 0.
    if (t.themesRenumbered > 0 || t.entriesRenumbered > 0) {
        text += u"\n  "_s +
                QCoreApplication::translate("ImportReport",
                                            "themes whose id was below 1, given new ids (their entries kept them): %1")
                    .arg(t.themesRenumbered) +
                u"\n  "_s +
                QCoreApplication::translate("ImportReport", "entries whose id was below 1, given new ids: %1")
                    .arg(t.entriesRenumbered);
    }
    return text + u"\n  "_s +
           QCoreApplication::translate("ImportReport", "theme names shortened to %n characters: %1", "", kept)
               .arg(t.namesShortened) +
           u'\n';
}

} // namespace velmora::importing
