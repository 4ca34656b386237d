// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <variant>
#include <vector>

namespace velmora::test {

// The Access journal every import test starts from; empty when the shared fixtures are absent.
QString accessFixture();

// A writable copy of the Access fixture at `path`.
void copyAccessFixture(const QString& path);

// A value for appendAccessRow: NULL, a whole number, a date's raw day count, or a short text.
using AccessValue = std::variant<std::monostate, qint32, double, QString>;

// Appends a row to `table` of the Access file `path` with libmdb's own writer, the one way to
// make the odd rows the tests need. Memo values cannot be written; pass NULL for them. Give every
// fixed-size column a value: after a NULL one, libmdb's writer puts the next values out of place.
void appendAccessRow(const QString& path, const char* table, const std::vector<AccessValue>& values);

} // namespace velmora::test
