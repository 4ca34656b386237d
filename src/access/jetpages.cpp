// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/jetpages.h"
#include "common/mutant.h"

#include <QtEndian>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace velmora::access {

namespace {

constexpr char kDataPage = 0x01;
// Row offsets carry flags in their top bits.
constexpr quint16 kDeleted = 0x8000;
constexpr quint16 kMoved = 0x4000;
constexpr quint16 kOffsetMask = 0x1fff;
// A memo value's head: a word with two flags and the length, then where the text lies.
constexpr qsizetype kMemoHead = 12;
constexpr quint32 kMemoInline = 0x80000000U;
constexpr quint32 kMemoOneRow = 0x40000000U;
constexpr quint32 kMemoLengthMask = 0x3fffffffU;

quint16 le16(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 le32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

} // namespace

PageFile::PageFile(const QString& path, PageFormat format) : file_(path), format_(format) {
    if (!file_.open(QIODevice::ReadOnly)) {
        throw Damage{u"it cannot be read: %1"_s.arg(file_.errorString())};
    }
    pageCount_ = quint32(qMin<qint64>(file_.size() / format_.pageSize, 0xffffffLL));
}

QByteArray PageFile::page(quint32 number) {
    if (number >= pageCount_) {
        throw Damage{u"page %1 lies beyond the end of the file (%2 pages)"_s.arg(number).arg(pageCount_)};
    }
    QByteArray bytes;
    if (!file_.seek(qint64(number) * format_.pageSize) ||
        (bytes = file_.read(format_.pageSize)).size() != format_.pageSize) {
        throw Damage{u"page %1 cannot be read: %2"_s.arg(number).arg(file_.errorString())};
    }
    return bytes;
}

std::vector<RowSlot> PageFile::rowSlots(QByteArrayView page) const {
    const qsizetype count = le16(page, format_.rowCountAt);
    const qsizetype tableEnd = format_.rowCountAt + 2 + 2 * count;
    if (tableEnd > format_.pageSize) {
        throw Damage{u"the page claims %1 rows, more than it can hold"_s.arg(count)};
    }
    std::vector<RowSlot> rows;
    rows.reserve(std::size_t(count));
    // Rows fill the page from its end: each one ends where the one before it starts.
    int end = int(format_.pageSize);
    for (qsizetype i = 0; i < count; ++i) {
        const quint16 word = le16(page, format_.rowCountAt + 2 + 2 * i);
        RowSlot slot{word & kOffsetMask, end, (word & kDeleted) != 0 && !VELMORA_MUTANT("access.deleted-rows-live"),
                     (word & kMoved) != 0};
        if (slot.start < tableEnd || slot.start > end || (!slot.deleted && slot.start == end)) {
            throw Damage{
                u"the page claims %1 rows, but row %2 of them starts at %3, outside the room for rows"_s.arg(count)
                    .arg(i + 1)
                    .arg(slot.start)};
        }
        end = slot.start;
        rows.push_back(slot);
    }
    return rows;
}

QByteArrayView PageFile::longValueRow(quint32 pointer, QByteArray& page) {
    const quint32 number = pointer >> 8;
    const quint32 row = pointer & 0xff;
    if (number == 0) {
        throw Damage{u"the note points at the file's header page"_s};
    }
    if (number >= pageCount_) {
        throw Damage{u"a note is shorter than its length says: its page %1 lies beyond the end of the file (%2 pages)"_s
                         .arg(number)
                         .arg(pageCount_)};
    }
    page = this->page(number);
    if (page.at(0) != kDataPage || QByteArrayView(page).sliced(4, 4) != QByteArrayView("LVAL")) {
        throw Damage{u"the note points at page %1, which holds no long values"_s.arg(number)};
    }
    const std::vector<RowSlot> rows = rowSlots(page);
    if (row >= rows.size() || rows[row].deleted) {
        throw Damage{u"the note points at row %1 of page %2, which does not exist"_s.arg(row).arg(number)};
    }
    const RowSlot& slot = rows[row];
    return QByteArrayView(page).sliced(slot.start, slot.end - slot.start);
}

QByteArray PageFile::memo(QByteArrayView value) {
    if (value.size() < kMemoHead) {
        throw Damage{u"the note's head is %1 bytes, not %2"_s.arg(value.size()).arg(kMemoHead)};
    }
    const quint32 word = le32(value, 0);
    const qsizetype length = qsizetype(word & kMemoLengthMask);
    const quint32 pointer = le32(value, 4);
    if ((word & kMemoInline) != 0) {
        if ((word & kMemoOneRow) != 0 || value.size() - kMemoHead != length) {
            throw Damage{
                u"the note declares %1 bytes, but its row holds %2"_s.arg(length).arg(value.size() - kMemoHead)};
        }
        return value.sliced(kMemoHead).toByteArray();
    }
    if (length == 0) {
        throw Damage{u"the note declares no text, yet points at pages"_s};
    }
    QByteArray page;
    if ((word & kMemoOneRow) != 0) {
        const QByteArrayView row = longValueRow(pointer, page);
        if (row.size() != length) {
            throw Damage{u"the note declares %1 bytes, but its page holds %2"_s.arg(length).arg(row.size())};
        }
        return row.toByteArray();
    }
    // A chain: each row starts with where the next one lies, 0 after the last. The text grows only
    // by what distinct rows of the file hold, so a declared length never reserves anything.
    QByteArray text;
    std::set<quint32> visited;
    for (quint32 next = pointer; next != 0;) {
        if (!visited.insert(next).second) {
            throw Damage{
                u"the note's chain of pages loops (back to row %1 of page %2)"_s.arg(next & 0xff).arg(next >> 8)};
        }
        const QByteArrayView row = longValueRow(next, page);
        if (row.size() < 4) {
            throw Damage{u"a page of the note's chain is cut short"_s};
        }
        next = le32(row, 0);
        text.append(row.sliced(4));
        if (text.size() > length) {
            throw Damage{u"the note declares %1 bytes, but its pages hold more"_s.arg(length)};
        }
    }
    if (text.size() != length) {
        throw Damage{u"the note declares %1 bytes, but its pages hold %2"_s.arg(length).arg(text.size())};
    }
    return text;
}

} // namespace velmora::access
