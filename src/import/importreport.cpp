#include "import/importreport.h"

#include "store/schema.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace velmora::importing {

namespace {

// How many ids a report lists for one kind of oddity before it only counts.
constexpr qsizetype kListed = 10;

QString idList(const QList<std::pair<qint64, qint64>>& ids, qint64 total) {
    QStringList parts;
    for (const auto& [entry, theme] : ids) {
        parts << u"entry %1 (old theme %2)"_s.arg(entry).arg(theme);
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

void writeReport(const Tally& t, QTextStream& out) {
    out << u"Themes:  %1 read, %2 added, %3 matched to themes of the same name\n"_s.arg(t.themesRead)
               .arg(t.themesAdded)
               .arg(t.themesMapped)
        << u"Entries: %1 read, %2 added\n"_s.arg(t.entriesRead).arg(t.entriesAdded) << u"Oddities:\n"_s
        << u"  entries with a time of day (the day was kept): %1\n"_s.arg(t.withTime)
        << u"  entries without a date (stored without one; report --all and export --all list them last, "
           u"under «Без даты»): %1\n"_s.arg(t.undated)
        << u"  entries whose theme does not exist (stored without a theme): %1"_s.arg(t.dangling);
    if (t.dangling > 0) {
        out << u" (%1)"_s.arg(idList(t.danglingIds, t.dangling));
    }
    out << u"\n  theme names shortened to %1 characters: %2\n"_s.arg(store::schema::kThemeNameMax)
               .arg(t.namesShortened);
}

} // namespace velmora::importing
