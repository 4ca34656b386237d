// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/themecheck.h"

#include "common/surrogates.h"
#include "store/schema.h"

#include <QCoreApplication>
#include <QHash>

namespace velmora::importing {

namespace {

constexpr qsizetype kMaxName = store::schema::kThemeNameMax;

// The first `kMaxName` code units, one fewer when the cut would split a surrogate pair.
QString truncatedName(const QString& name) {
    return name.left(pairSafeLength(name, kMaxName));
}

} // namespace

QStringList checkThemes(std::vector<access::Theme>& themes, bool truncateNames, const QString& fileName, Tally& tally) {
    // Row numbers count from 1 in the file's order, as the reader's own messages do.
    QHash<qint32, qsizetype> rowOf;
    QStringList refusals;
    const auto refuse = [&](qsizetype row, const QString& what) {
        refusals << QCoreApplication::translate("ThemeCheck", "'%1', Themes, row %2: %3; nothing was imported")
                        .arg(fileName)
                        .arg(row)
                        .arg(what);
    };
    for (qsizetype i = 0; i < qsizetype(themes.size()); ++i) {
        access::Theme& theme = themes[std::size_t(i)];
        const qsizetype row = i + 1;
        if (!theme.id) {
            refuse(row, QCoreApplication::translate("ThemeCheck", "the theme has no id, so no entry can point at it"));
        } else if (rowOf.contains(*theme.id)) {
            refuse(row, QCoreApplication::translate(
                            "ThemeCheck", "theme %1 has the id of row %2 too, so entries cannot tell the two apart")
                            .arg(*theme.id)
                            .arg(rowOf.value(*theme.id)));
        } else {
            rowOf.insert(*theme.id, row);
        }
        if (!theme.name || theme.name->size() <= kMaxName) {
            continue;
        }
        if (truncateNames) {
            theme.name = truncatedName(*theme.name);
            ++tally.namesShortened;
            continue;
        }
        // Never fewer than 51 here, so the English text needs no singular; %n picks the translation's form.
        const int length = static_cast<int>(theme.name->size());
        refuse(row, QCoreApplication::translate("ThemeCheck",
                                                "the name has %n characters, more than the journal allows (%1): "
                                                "shorten it in the old file, or run again with --truncate-names "
                                                "to keep its first %1 characters",
                                                "", length)
                        .arg(kMaxName));
    }
    return refusals;
}

} // namespace velmora::importing
