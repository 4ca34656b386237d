// SPDX-License-Identifier: GPL-3.0-or-later
// The connection string: parsing any text either gives items or fails with the program's own
// error, never anything else; the string built for any folder names that folder's journal and
// the provider; items built with quoteValue() read back as written, whatever their values hold.
#include "common/errors.h"
#include "fuzzinput.h"
#include "store/connectionstring.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <map>

using velmora::fuzz::Input;
using velmora::store::ConnectionString;
using namespace Qt::Literals::StringLiterals;

// The first byte, taken modulo 3, picks one of three checks to run on the rest of the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    switch (in.byte() % 3) {
    case 0: {
        const QString text = in.rest();
        try {
            // Any text may either parse or throw velmora::Error; the lookup of "Data Source" then
            // runs on whatever was parsed.
            const auto parsed = ConnectionString::parse(text);
            (void)parsed.value(u"Data Source"_s);
        } catch (const velmora::Error& e) {
            FUZZ_ASSERT(!e.message().isEmpty(), "an empty message for '%s'", qUtf8Printable(text));
        }
        break;
    }
    case 1: {
        const QString folder = in.rest();
        const QString built = velmora::store::buildConnectionString(folder);
        try {
            const auto parsed = ConnectionString::parse(built);
            // The data source must be exactly the folder text followed by db.mdb, with nothing
            // inserted between them.
            FUZZ_ASSERT(parsed.value(u"Data Source"_s) == folder + u"db.mdb"_s, "folder '%s' in '%s'",
                        qUtf8Printable(folder), qUtf8Printable(built));
            FUZZ_ASSERT(parsed.value(u"Provider"_s) == QString::fromUtf16(velmora::store::kProvider), "'%s'",
                        qUtf8Printable(built));
            FUZZ_ASSERT(parsed.value(u"Persist Security Info"_s) == u"True"_s, "'%s'", qUtf8Printable(built));
        } catch (const velmora::Error& e) {
            FUZZ_ASSERT(false, "the string built for '%s' does not parse: %s", qUtf8Printable(folder),
                        qUtf8Printable(e.message()));
        }
        break;
    }
    default: {
        // Keys of letters and inner blanks; values anything.
        QStringList items;
        // A repeated key, compared after case folding, overwrites the earlier value, so only the
        // last value for each key is checked.
        std::map<QString, QString> last; // by case-folded key
        const int count = 1 + in.byte() % 4;
        for (int i = 0; i < count && !in.empty(); ++i) {
            QString key;
            const int length = 1 + in.byte() % 6;
            for (int k = 0; k < length; ++k) {
                const auto b = in.byte();
                // A byte gives a letter from b % 26, lower case when bit 0x20 is set; after the
                // first character, bytes divisible by 7 give a blank. For example, b = 0x41: 65 %
                // 7 = 2, bit 0x20 is clear and 65 % 26 = 13, which gives 'N'.
                key +=
                    k > 0 && b % 7 == 0 ? QChar(u' ') : QChar(static_cast<char16_t>((b & 0x20 ? u'a' : u'A') + b % 26));
            }
            // The first character is always a letter, so trimming removes only trailing blanks and
            // keeps the inner ones.
            key = key.trimmed();
            // One byte sets the value length, from 0 to 23 code units.
            const QString value = in.text(in.byte() % 24);
            items << key + u'=' + velmora::store::quoteValue(value);
            last[key.toCaseFolded()] = value;
        }
        // Values may hold ';' or '=', so the parse must still give back each quoted value whole.
        const QString text = items.join(u';');
        try {
            const auto parsed = ConnectionString::parse(text);
            for (const auto& [key, value] : last) {
                FUZZ_ASSERT(parsed.value(key) == value, "key '%s' in '%s'", qUtf8Printable(key), qUtf8Printable(text));
            }
        } catch (const velmora::Error& e) {
            FUZZ_ASSERT(false, "'%s' does not parse: %s", qUtf8Printable(text), qUtf8Printable(e.message()));
        }
        break;
    }
    }
    return 0;
}
