// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/connectionstring.h"

#include "common/errors.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

// Builds and reads connection strings made of "key=value" items separated by semicolons.
// quoteValue wraps a value in double quotes when it needs them, and buildConnectionString uses it
// for the journal path. parse walks the text one item at a time and unquotes quoted values, so the
// Data Source of a built string parses back unchanged.
QString quoteValue(const QString& value) {
    const bool needsQuotes = value.contains(u';') || value.contains(u'"') || value.contains(u'\'') ||
                             (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
    if (!needsQuotes) {
        return value;
    }
    QString doubled = value;
    // Only double quotes are doubled, because only a double quote closes the value: a"b;c becomes
    // "a""b;c", while a single quote inside stays as it is.
    doubled.replace(u"\""_s, u"\"\""_s);
    return u'"' + doubled + u'"';
}

QString buildConnectionString(const QString& folder) {
    return u"Provider="_s + QString::fromUtf16(kProvider) + u";Password=\"\";Data Source="_s +
           quoteValue(folder + u"db.mdb"_s) + u";Persist Security Info=True"_s;
}

ConnectionString ConnectionString::parse(const QString& text) {
    ConnectionString result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Key: up to "=", blanks around it ignored.
        const qsizetype eq = text.indexOf(u'=', i);
        const qsizetype semi = text.indexOf(u';', i);
        // No "=" before the next ";" means an item without a value; blank items, such as a
        // trailing ";" or ";;", are skipped.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            const QString item = text.mid(i, semi < 0 ? n - i : semi - i).trimmed();
            if (!item.isEmpty()) {
                throw EDatabaseError(u"Connection string item '%1' has no value"_s.arg(item));
            }
            i = semi < 0 ? n : semi + 1;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text.at(i) == u' ') {
            ++i;
        }
        QString value;
        if (i < n && (text.at(i) == u'"' || text.at(i) == u'\'')) {
            const QChar quote = text.at(i++);
            bool closed = false;
            while (i < n) {
                if (text.at(i) == quote) {
                    // A doubled quote character stands for one, so "a""b" yields a"b.
                    if (i + 1 < n && text.at(i + 1) == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text.at(i++);
            }
            if (!closed) {
                throw EDatabaseError(u"Connection string item '%1' has an unterminated quote"_s.arg(key));
            }
            while (i < n && text.at(i) == u' ') {
                ++i;
            }
            if (i < n && text.at(i) != u';') {
                throw EDatabaseError(u"Connection string item '%1' has text after its closing quote"_s.arg(key));
            }
        } else {
            const qsizetype end = text.indexOf(u';', i);
            // An unquoted value runs to the next ";" and is trimmed, so it can hold neither a ";"
            // nor edge blanks.
            value = text.mid(i, (end < 0 ? n : end) - i).trimmed();
            i = end < 0 ? n : end;
        }
        if (i < n) {
            ++i; // the ";"
        }
        result.items_.emplace_back(key, value);
    }
    return result;
}

std::optional<QString> ConnectionString::value(const QString& key) const {
    // Searching from the back makes the last item win: "Data Source=a;data source=b" gives b.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->first.compare(key, Qt::CaseInsensitive) == 0) {
            return it->second;
        }
    }
    return std::nullopt;
}

} // namespace velmora::store
