// SPDX-License-Identifier: GPL-3.0-or-later
#include "access/jetpages.h"
#include "common/mutant.h"

#include "common/localpath.h"
#include "common/systemerror.h"

#include <QCoreApplication>
#include <QtEndian>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace velmora::access {

namespace {

// The first byte of a page that holds rows; movedRow and longValueRow compare byte 0 with it
// before they read any rows.
constexpr char kDataPage = 0x01;
// Row offsets carry flags in their top bits.
constexpr quint16 kDeleted = 0x8000;
// A row can be both deleted and moved. For example, the word 0xC010 gives a deleted, moved row
// that starts at 16.
constexpr quint16 kMoved = 0x4000;
// The offset is the low 13 bits, so no row can start past 8191.
constexpr quint16 kOffsetMask = 0x1fff;
// A memo value's head: a word with two flags and the length, then where the text lies.
constexpr qsizetype kMemoHead = 12;
// If this bit is set, the text follows the 12-byte head in the row itself.
constexpr quint32 kMemoInline = 0x80000000U;
// If this bit is set and the inline bit is clear, the text lies on one long-value row. If neither
// bit is set, it lies on a chain of rows.
constexpr quint32 kMemoOneRow = 0x40000000U;
// The length is the low 30 bits. For example, the head word 0x80000005 means inline text of 5
// bytes.
constexpr quint32 kMemoLengthMask = 0x3fffffffU;

// This does not check bounds, so the caller must keep at + 2 within the view. Pages from page()
// are always pageSize bytes long.
quint16 le16(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

quint32 le32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

} // namespace

// QFile takes over the descriptor with AutoCloseHandle and closes it when destroyed. Only if it
// fails to take it over is the descriptor closed here.
PageFile::PageFile(const QString& path, PageFormat format) : format_(format) {
    // By its bytes: QFile cannot name a file whose path is not valid UTF-8.
    const int fd = ::open(encodePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw Damage{QCoreApplication::translate("AccessFile", "it cannot be read: %1").arg(systemErrorText(errno))};
    }
    if (!file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Damage{QCoreApplication::translate("AccessFile", "it cannot be read: %1").arg(file_.errorString())};
    }
    // A partial last page is dropped. For example, a 10000-byte file with 4096-byte pages has 2
    // pages. The count is capped at 0xffffff because a row pointer keeps the page number in its
    // upper 24 bits.
    pageCount_ = quint32(qMin<qint64>(file_.size() / format_.pageSize, 0xffffffLL));
}

// A short read counts as damage, so every page returned is exactly pageSize bytes. rowSlots and
// the fixed reads at bytes 0 to 7 rely on that length.
QByteArray PageFile::page(quint32 number) {
    if (number >= pageCount_) {
        throw Damage{QCoreApplication::translate("AccessFile", "page %1 lies beyond the end of the file (%2 pages)")
                         .arg(number)
                         .arg(pageCount_)};
    }
    QByteArray bytes;
    // The offset is computed in 64 bits, so a large page number times the page size cannot wrap.
    if (!file_.seek(qint64(number) * format_.pageSize) ||
        (bytes = file_.read(format_.pageSize)).size() != format_.pageSize) {
        throw Damage{QCoreApplication::translate("AccessFile", "page %1 cannot be read: %2")
                         .arg(number)
                         .arg(file_.errorString())};
    }
    return bytes;
}

// For example, with rowCountAt 12 and a count of 3, the offsets lie at 14, 16 and 18, and tableEnd
// is 20.
std::vector<RowSlot> PageFile::rowSlots(QByteArrayView page) const {
    const qsizetype count = le16(page, format_.rowCountAt);
    const qsizetype tableEnd = format_.rowCountAt + 2 + 2 * count;
    // This check keeps every offset word the loop reads inside the page.
    if (tableEnd > format_.pageSize) {
        throw Damage{
            QCoreApplication::translate("AccessFile", "the page claims %1 rows, more than it can hold").arg(count)};
    }
    std::vector<RowSlot> rows;
    rows.reserve(std::size_t(count));
    // Rows fill the page from its end: each one ends where the one before it starts.
    int end = int(format_.pageSize);
    for (qsizetype i = 0; i < count; ++i) {
        const quint16 word = le16(page, format_.rowCountAt + 2 + 2 * i);
        // Each slot ends where the previous slot starts, and the first slot ends at pageSize. For
        // example, starts of 4000 and then 3900 give [4000,4096) and [3900,4000).
        RowSlot slot{word & kOffsetMask, end, (word & kDeleted) != 0 && !VELMORA_MUTANT("access.deleted-rows-live"),
                     (word & kMoved) != 0};
        // A row must not start inside the offset table, and it must not start after the row before
        // it. Only a deleted row may be empty.
        if (slot.start < tableEnd || slot.start > end || (!slot.deleted && slot.start == end)) {
            throw Damage{
                QCoreApplication::translate(
                    "AccessFile", "the page claims %1 rows, but row %2 of them starts at %3, outside the room for rows")
                    .arg(count)
                    .arg(i + 1)
                    .arg(slot.start)};
        }
        end = slot.start;
        rows.push_back(slot);
    }
    return rows;
}

// The old slot's first 4 bytes are a pointer: the upper 24 bits give the page and the low 8 bits
// give the row. For example, 0x00000503 points to row 3 of page 5.
RowSlot PageFile::movedRow(QByteArrayView page, const RowSlot& slot, quint32 owner, std::set<quint32>& followed,
                           QByteArray& targetPage) {
    if (slot.end - slot.start < 4) {
        throw Damage{QCoreApplication::translate(
                         "AccessFile", "the row was moved, but its old place is %1 bytes, too short to say where")
                         .arg(slot.end - slot.start)};
    }
    const quint32 pointer = le32(page, slot.start);
    const quint32 number = pointer >> 8;
    const quint32 row = pointer & 0xff;
    if (number >= pageCount_) {
        throw Damage{
            QCoreApplication::translate("AccessFile", "the row was moved to page %1, outside the file").arg(number)};
    }
    targetPage = this->page(number);
    // Bytes 4 to 7 of a data page must name the owner page passed in, so a pointer cannot lead
    // into another table.
    if (targetPage.at(0) != kDataPage || le32(targetPage, 4) != owner) {
        throw Damage{
            QCoreApplication::translate("AccessFile", "the row was moved to page %1, which holds no rows of its table")
                .arg(number)};
    }
    const std::vector<RowSlot> rows = rowSlots(targetPage);
    if (row >= rows.size()) {
        throw Damage{
            QCoreApplication::translate("AccessFile", "the row was moved to row %1 of page %2, which does not exist")
                .arg(row)
                .arg(number)};
    }
    const RowSlot& target = rows[row];
    // One step only: a moved row never points at another pointer, so no walk can loop.
    if (target.moved) {
        throw Damage{QCoreApplication::translate("AccessFile",
                                                 "the row was moved to row %1 of page %2, which is moved elsewhere too")
                         .arg(row)
                         .arg(number)};
    }
    // The new place carries the deleted flag so that a scan passes it by; unmarked, it would be
    // read twice, as itself and through the pointer.
    if (!target.deleted) {
        throw Damage{QCoreApplication::translate(
                         "AccessFile", "the row was moved to row %1 of page %2, which is also a row of its own")
                         .arg(row)
                         .arg(number)};
    }
    // The key is the whole pointer. The caller keeps one set across all the rows of a table.
    if (!followed.insert(pointer).second) {
        throw Damage{QCoreApplication::translate("AccessFile",
                                                 "the row was moved to row %1 of page %2, where another row moved too")
                         .arg(row)
                         .arg(number)};
    }
    // The flags are cleared so that the caller reads the slot as a live row. Its bytes lie in
    // targetPage, not in `page`.
    return RowSlot{target.start, target.end, false, false};
}

// Returns a view into the caller's `page`. The view is valid only until that array is assigned
// again, so in memo's chain the bytes are appended before the next call replaces the page.
QByteArrayView PageFile::longValueRow(quint32 pointer, QByteArray& page) {
    const quint32 number = pointer >> 8;
    const quint32 row = pointer & 0xff;
    // Page 0 is never a long-value page, so a pointer to it is rejected before the page is read.
    if (number == 0) {
        throw Damage{QCoreApplication::translate("AccessFile", "the note points at the file's header page")};
    }
    if (number >= pageCount_) {
        throw Damage{
            QCoreApplication::translate(
                "AccessFile",
                "a note is shorter than its length says: its page %1 lies beyond the end of the file (%2 pages)")
                .arg(number)
                .arg(pageCount_)};
    }
    page = this->page(number);
    // Long-value pages have the tag LVAL at byte 4, where table data pages keep their owner.
    if (page.at(0) != kDataPage || QByteArrayView(page).sliced(4, 4) != QByteArrayView("LVAL")) {
        throw Damage{QCoreApplication::translate("AccessFile", "the note points at page %1, which holds no long values")
                         .arg(number)};
    }
    const std::vector<RowSlot> rows = rowSlots(page);
    // A deleted row is rejected here, whereas movedRow requires the deleted mark.
    if (row >= rows.size() || rows[row].deleted) {
        throw Damage{
            QCoreApplication::translate("AccessFile", "the note points at row %1 of page %2, which does not exist")
                .arg(row)
                .arg(number)};
    }
    const RowSlot& slot = rows[row];
    return QByteArrayView(page).sliced(slot.start, slot.end - slot.start);
}

// The 12-byte head is checked first, so the 4-byte reads at bytes 0 and 4 stay within it.
QByteArray PageFile::memo(QByteArrayView value) {
    if (value.size() < kMemoHead) {
        throw Damage{QCoreApplication::translate("AccessFile", "the note's head is %1 bytes, not %2")
                         .arg(value.size())
                         .arg(kMemoHead)};
    }
    const quint32 word = le32(value, 0);
    const qsizetype length = qsizetype(word & kMemoLengthMask);
    const quint32 pointer = le32(value, 4);
    if ((word & kMemoInline) != 0) {
        // An inline value must not also carry the one-row bit, and the row must hold exactly the
        // declared length after the head. For example, a length of 5 needs a 17-byte value.
        if ((word & kMemoOneRow) != 0 || value.size() - kMemoHead != length) {
            throw Damage{QCoreApplication::translate("AccessFile", "the note declares %1 bytes, but its row holds %2")
                             .arg(length)
                             .arg(value.size() - kMemoHead)};
        }
        return value.sliced(kMemoHead).toByteArray();
    }
    // A value stored outside the row must declare some text.
    if (length == 0) {
        throw Damage{QCoreApplication::translate("AccessFile", "the note declares no text, yet points at pages")};
    }
    QByteArray page;
    // A single row must hold exactly the declared length, neither more nor less.
    if ((word & kMemoOneRow) != 0) {
        const QByteArrayView row = longValueRow(pointer, page);
        if (row.size() != length) {
            throw Damage{QCoreApplication::translate("AccessFile", "the note declares %1 bytes, but its page holds %2")
                             .arg(length)
                             .arg(row.size())};
        }
        return row.toByteArray();
    }
    // A chain: each row starts with where the next one lies, 0 after the last. The text grows only
    // by what distinct rows of the file hold, so a declared length never reserves anything.
    QByteArray text;
    std::set<quint32> visited;
    // A pointer of 0 ends the chain. `visited` stops a chain that returns to a row it has already
    // read.
    for (quint32 next = pointer; next != 0;) {
        if (!visited.insert(next).second) {
            throw Damage{
                QCoreApplication::translate("AccessFile", "the note's chain of pages loops (back to row %1 of page %2)")
                    .arg(next & 0xff)
                    .arg(next >> 8)};
        }
        const QByteArrayView row = longValueRow(next, page);
        if (row.size() < 4) {
            throw Damage{QCoreApplication::translate("AccessFile", "a page of the note's chain is cut short")};
        }
        next = le32(row, 0);
        text.append(row.sliced(4));
        // Checking after each row stops the text from growing past the declared length by more
        // than one row.
        if (text.size() > length) {
            throw Damage{
                QCoreApplication::translate("AccessFile", "the note declares %1 bytes, but its pages hold more")
                    .arg(length)};
        }
    }
    // This catches a chain that ends before it has gathered the declared length.
    if (text.size() != length) {
        throw Damage{QCoreApplication::translate("AccessFile", "the note declares %1 bytes, but its pages hold %2")
                         .arg(length)
                         .arg(text.size())};
    }
    return text;
}

} // namespace velmora::access
