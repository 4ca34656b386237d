// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/themecheck.h"

#include "store/schema.h"

#include <QCoreApplication>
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
            problems << u"  "_s + QCoreApplication::translate(
                                      "ThemeCheck", "a theme without an id (named '%1'): no entry can point at it")
                                      .arg(theme.name.value_or(QString()));
        } else if (keepIds && *theme.id < 1) {
            problems << u"  "_s + QCoreApplication::translate("ThemeCheck",
                                                              "theme %1: a new journal keeps ids, and they start at 1")
                                      .arg(*theme.id);
        } else if (ids.contains(*theme.id)) {
            problems << u"  "_s +
                            QCoreApplication::translate(
                                "ThemeCheck", "theme %1: the id occurs twice, so entries cannot tell the themes apart")
                                .arg(*theme.id);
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
            // Never fewer than 51 here, so the English text needs no singular; %n picks the translation's form.
            const int length = static_cast<int>(theme.name->size());
            longNames << u"  "_s + QCoreApplication::translate("ThemeCheck", "theme %1: %n characters", "", length)
                                       .arg(theme.id ? QString::number(*theme.id)
                                                     : QCoreApplication::translate("ThemeCheck", "without id"));
        }
    }
    if (!longNames.isEmpty()) {
        const int count = static_cast<int>(longNames.size());
        const int kept = static_cast<int>(kMaxName);
        err << u"velmora-journal: "_s
            << QCoreApplication::translate(
                   "ThemeCheck", "%n theme name(s) longer than %1 characters, which the journal does not allow:", "",
                   count)
                   .arg(kMaxName)
            << u'\n' << longNames.join(u'\n') << u'\n'
            << QCoreApplication::translate(
                   "ThemeCheck",
                   "Nothing was imported. Shorten these names in the old file, or run again with "
                   "--truncate-names to keep their first %n characters.",
                   "", kept)
            << u'\n';
        return false;
    }
    if (!problems.isEmpty()) {
        err << u"velmora-journal: "_s
            << QCoreApplication::translate("ThemeCheck", "the themes cannot be brought across:") << u'\n'
            << problems.join(u'\n') << u'\n' << QCoreApplication::translate("ThemeCheck", "Nothing was imported.")
            << u'\n';
        return false;
    }
    return true;
}

} // namespace velmora::importing
