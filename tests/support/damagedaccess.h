// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <vector>

namespace velmora::test {

// A way the shared Access fixture can be damaged, and a part of the refusal it must get.
struct DamagedAccess {
    const char* name;
    QString says;
};

// Every damage the reader must refuse, each one a few bytes patched in the fixture.
const std::vector<DamagedAccess>& damagedAccessCases();

// A shape the fixture takes when Access edits it, which the reader must read as the format says:
// the fixture's entries with these ids, in this order, those in `withoutNote` with a NULL note
// and every other value as the fixture holds it.
struct IntactAccess {
    const char* name;
    QList<int> ids;
    QList<int> withoutNote;
};
const std::vector<IntactAccess>& intactAccessCases();

// Writes the fixture `source` to `path` with the damage or the intact shape `name` done to it.
void writeDamagedAccess(const QString& source, const QString& path, const QString& name);

// Writes the fixture `source` to `path` with a theme name and a note turned into compressed text
// (runs of one byte and of two bytes per code unit), as Access writes text by default.
// The theme 1 then reads `compressedName()`, the entry 4 `compressedNote()`.
void writeCompressedAccess(const QString& source, const QString& path);
QString compressedName();
QString compressedNote();

} // namespace velmora::test
