#include "import/themecheck.h"

#include "store/schema.h"

#include <QSet>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace velmora::importing {

namespace {

constexpr qsizetype kMaxName = store::schema::kThemeNameMax;

// The first `kMaxName` code units, one fewer when the cut would split a surrogate pair.
QString truncatedName(const QString& name) {
    qsizetype length = kMaxName;
    if (name.at(length - 1).isHighSurrogate() && name.at(length).isLowSurrogate()) {
        --length;
    }
    return name.left(length);
}

} // namespace

bool checkThemes(std::vector<access::Theme>& themes, bool keepIds, bool truncateNames, Tally& tally, QTextStream& err) {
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
    for (access::Theme& theme : themes) {
        if (!theme.name || theme.name->size() <= kMaxName) {
            continue;
        }
        if (truncateNames) {
            theme.name = truncatedName(*theme.name);
            ++tally.namesShortened;
        } else {
            longNames << u"  theme %1: %2 characters"_s.arg(theme.id ? QString::number(*theme.id) : u"without id"_s)
                             .arg(theme.name->size());
        }
    }
    if (!longNames.isEmpty()) {
        err << u"velmora-journal: %1 theme name(s) longer than %2 characters, which the journal does not allow:\n"_s
                   .arg(longNames.size())
                   .arg(kMaxName)
            << longNames.join(u'\n') << u'\n'
            << u"Nothing was imported. Shorten these names in the old file, or run again with --truncate-names "
               u"to keep their first %1 characters.\n"_s.arg(kMaxName);
        return false;
    }
    if (!problems.isEmpty()) {
        err << u"velmora-journal: the themes cannot be brought across:\n"_s << problems.join(u'\n') << u'\n'
            << u"Nothing was imported.\n"_s;
        return false;
    }
    return true;
}

} // namespace velmora::importing
