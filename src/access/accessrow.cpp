// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/accessreaderimpl.h"

#include "access/jettext.h"

#include <QtEndian>

#include <bit>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace velmora::access {

// Jet 4 rows are split by Jet4Row from the row's own bytes, bounded by the table's column limit.
// Jet 3 rows are split by the library instead, through mdb_crack_row, which is handed the slot's
// page offsets.
AccessReader::Impl::Row::Row(Impl& reader, const Table& table, QByteArrayView page, const RowSlot& slot)
    : reader_(reader), page_(page), slot_(slot) {
    // The row occupies the page bytes from slot.start up to, but not including, slot.end.
    const QByteArrayView bytes = page.sliced(slot.start, slot.end - slot.start);
    if (!reader.jet3) {
        jet4_.emplace(bytes, table.maxColumns);
        return;
    }
    // Jet 3 rows are split by the library, on its own page buffer; what it gives back is
    // checked to lie inside the row.
    std::memcpy(reader.mdb->pg_buf, page.data(), std::size_t(page.size()));
    // One blank MdbField for each column the definition lists, for the library to fill in.
    fields_.assign(table.def->num_cols, MdbField{});
    const QuietStderr q = reader.quiet();
    // The offsets given are page offsets, because pg_buf now holds the whole page.
    if (mdb_crack_row(table.def.get(), slot.start, std::size_t(slot.end - slot.start), fields_.data()) < 0) {
        throw Damage{QCoreApplication::translate("AccessFile", "the row cannot be split into its columns")};
    }
}

// An empty optional means NULL. For Jet 3 the library's fields are searched for the column's index
// in the library's column list. The returned view points into page_, so it is only valid while
// that page buffer lives.
std::optional<QByteArrayView> AccessReader::Impl::Row::value(const Column& c) const {
    if (jet4_) {
        return jet4_->value(c.place);
    }
    for (const MdbField& f : fields_) {
        if (f.colnum != c.index) {
            continue;
        }
        if (f.is_null) {
            return std::nullopt;
        }
        // A field must lie inside its row. For example, with a slot of 100 to 140, a field
        // starting at 130 with size 20 ends at 150 and is refused.
        if (f.start < slot_.start || f.siz < 0 || f.start + f.siz > slot_.end) {
            throw Damage{
                QCoreApplication::translate("AccessFile", "the value of %1 lies outside its row").arg(c.place.name)};
        }
        return page_.sliced(f.start, f.siz);
    }
    // A column the definition has but the split row does not report counts as damage, not as NULL.
    throw Damage{QCoreApplication::translate("AccessFile", "the row lacks the column %1").arg(c.place.name)};
}

// expectSize runs first, so every read below has exactly the bytes it needs. MDB_BYTE is unsigned
// (0 to 255). MDB_INT is sign-extended, so the bytes FF FF give -1. Any other accepted type is
// read as 32-bit little-endian.
std::optional<qint32> AccessReader::Impl::Row::integer(const Column& c) const {
    const auto bytes = value(c);
    if (!bytes) {
        return std::nullopt;
    }
    expectSize(c, *bytes);
    switch (c.type) {
    case MDB_BYTE:
        return qint32(quint8(bytes->at(0)));
    case MDB_INT:
        return qint32(qFromLittleEndian<qint16>(bytes->data()));
    default:
        return qFromLittleEndian<qint32>(bytes->data());
    }
}

// The 8 bytes are read as a little-endian IEEE double, the raw day count that dayFromAccess
// interprets.
std::optional<double> AccessReader::Impl::Row::date(const Column& c) const {
    const auto bytes = value(c);
    if (!bytes) {
        return std::nullopt;
    }
    expectSize(c, *bytes);
    return std::bit_cast<double>(qFromLittleEndian<quint64>(bytes->data()));
}

std::optional<QString> AccessReader::Impl::Row::text(const Column& c) const {
    const auto bytes = value(c);
    if (!bytes) {
        return std::nullopt;
    }
    // A memo column's bytes are handed to pages->memo. The text it returns is decoded like any
    // other text.
    if (c.type == MDB_MEMO) {
        const QByteArray memo = reader_.pages->memo(*bytes);
        return reader_.decode(memo, c);
    }
    return reader_.decode(*bytes, c);
}

// fixedSize gives 0 for variable-size types, so only a value of exactly the type's width passes.
void AccessReader::Impl::Row::expectSize(const Column& c, QByteArrayView bytes) {
    if (bytes.size() != fixedSize(c.type)) {
        throw Damage{QCoreApplication::translate("AccessFile", "the value of %1 is %2 bytes, not %3")
                         .arg(c.place.name)
                         .arg(bytes.size())
                         .arg(fixedSize(c.type))};
    }
}

// Jet 4 text goes through decodeJetText. When that yields nothing, the message reports the value's
// byte count.
QString AccessReader::Impl::decode(QByteArrayView bytes, const Column& c) const {
    if (!jet3) {
        auto text = decodeJetText(bytes);
        if (!text) {
            throw Damage{QCoreApplication::translate("AccessFile",
                                                     "the text of %1 is not whole (%2 bytes that are no UTF-16 text)")
                             .arg(c.place.name)
                             .arg(bytes.size())};
        }
        return *std::move(text);
    }
    // Jet 3 keeps one byte per character in the file's code page; libmdb knows it, and a
    // single-byte code page has nothing its conversion could lose.
    if (bytes.isEmpty()) {
        return u""_s;
    }
    // The output buffer has four bytes for each input byte, plus one; 3 input bytes give 13. The
    // result length is clamped to 0 to out.size(), so a negative or oversized return never reads
    // outside the buffer.
    std::vector<char> out(std::size_t(bytes.size()) * 4 + 1);
    std::vector<char> in(bytes.begin(), bytes.end());
    const QuietStderr q = quiet();
    const int got = mdb_unicode2ascii(mdb.get(), in.data(), in.size(), out.data(), out.size());
    return QString::fromUtf8(out.data(), qBound(0, got, int(out.size())));
}

} // namespace velmora::access
