// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/sqlite.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Which line of a journal an entry belongs to on the server. A journal restored from an older
// backup goes on giving out ids the server may already hold for entries made after that backup;
// those new entries are not versions of the older ones, so they are kept under a line of their
// own, named by when the restore was made.
namespace velmora::team {

class Lineages {
public:
    // The restores the journal has seen, in order: when each was made, and the highest entry id
    // its backup held (entries above it were made after the restore).
    std::vector<std::pair<QString, qint64>> restores;

    // The line of the entry with this id: that of the latest restore it was made after, else the
    // journal's first line (empty).
    QString of(qint64 id) const;

    QString toText() const;
    static Lineages fromText(const QString& text);
};

// The journal's lines as the team remembers them (its setting TeamLineages), with the restore the
// journal records (restore's RestoredAt and RestoredMaxEventId) added when it is new; `added`
// says so, and the caller then keeps the result. The list travels with the journal, so a journal
// restored from a backup has the lines it had when the backup was made.
Lineages readLineages(sqlite::Database& journal, bool& added);

inline constexpr char16_t kLineagesSetting[] = u"TeamLineages";

} // namespace velmora::team
