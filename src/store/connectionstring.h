// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velmora::store {

// The one provider the journal can be reached through.
inline constexpr char16_t kProvider[] = u"Microsoft.Jet.OLEDB.4.0";

// Builds the string that names the journal "db.mdb" in `folder` (which ends in its delimiter).
// The Data Source value is quoted when it holds a character that would otherwise end or
// rewrite it, so no folder name can add or change an item.
QString buildConnectionString(const QString& folder);

// A connection string split into its items, in order. Keys compare case-insensitively.
class ConnectionString {
public:
    // Throws EDatabaseError naming the fault for an unterminated quote or an item without "=".
    static ConnectionString parse(const QString& text);

    // The value of the last item with `key`, unquoted; nothing when absent.
    std::optional<QString> value(const QString& key) const;

private:
    std::vector<std::pair<QString, QString>> items_;
};

// The value as it must appear after "key=": quoted with double quotes (embedded ones doubled)
// when it holds ";", a quote or leading or trailing blanks; unchanged otherwise.
QString quoteValue(const QString& value);

} // namespace velmora::store
