// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace velmora::importing {

// What an import read, wrote and found odd, counted as it goes.
struct Tally {
    qint64 themesRead = 0;
    qint64 themesAdded = 0;
    qint64 themesMapped = 0;
    qint64 namesShortened = 0;
    qint64 entriesRead = 0;
    qint64 entriesAdded = 0;
    qint64 withTime = 0;
    qint64 undated = 0;
    qint64 dangling = 0;
    // In a new journal, which keeps ids: themes and entries whose id was below 1, given new ones.
    qint64 themesRenumbered = 0;
    qint64 entriesRenumbered = 0;
    // The first few entries whose theme does not exist: the entry's id (0 for an entry without
    // one) and the theme number it held.
    QList<std::pair<qint64, qint64>> danglingIds;

    void addDangling(qint64 entryId, qint64 oldTheme);
};

// The report after a successful import: the counts, then each oddity with its count, a line each.
QString reportText(const Tally& tally);

} // namespace velmora::importing
