// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/damagedaccess.h"

#include "support/jetlayout.h"

#include <QFile>
#include <QtEndian>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

namespace {

using Row = JetLayout::Row;

// In the fixture, entry 1 has a note on one long-value page, entry 3 a note on a chain of four.
constexpr std::size_t kOnePageEntry = 0;
constexpr std::size_t kChainEntry = 2;
// Indices are zero-based: kChainEntry is entry 3, and kInlineEntry is entry 4, whose note sits
// inside its own row.
constexpr std::size_t kInlineEntry = 3;

// The first variable value of the entry's row is the note's head: a 32-bit length at its start and
// a page pointer four bytes on, as the patches below use them.
qint64 noteHead(JetLayout& file, std::size_t entry) {
    return file.variableValue(file.rows("Events")[entry], 0).first;
}

// The first row of the note's page chain.
Row chainStart(JetLayout& file) {
    // A pointer keeps the page in its upper 24 bits and the row in the low byte: 0x2205 is row 5
    // of page 34.
    const quint32 pointer = file.u32(noteHead(file, kChainEntry) + 4);
    return file.pageRows(pointer >> 8)[pointer & 0xff];
}

void pointAtItself(JetLayout& file) {
    const qint64 head = noteHead(file, kChainEntry);
    // The head's pointer leads to the chain's first row; writing it into that row's first four
    // bytes makes the row lead back to itself.
    file.set32(chainStart(file).at, file.u32(head + 4));
}

void setColumnNumber(JetLayout& file, const char* table, const QString& column, quint16 number) {
    const qint64 at = file.columnDefinitionAt(table, column);
    // The number is written at both places of the definition, so the two agree.
    file.set16(at + 5, number);
    file.set16(at + 9, number);
}

void setEventPageRowCount(JetLayout& file, quint16 count) {
    // Byte 12 of the page holding Events' first row takes the count the page claims.
    file.set16(qint64(file.rows("Events")[0].page) * JetLayout::kPage + 12, count);
}

// Entry 2 lies on the fixture's one page of entries, with room to spare.
constexpr std::size_t kMovedEntry = 1;
constexpr quint16 kDeletedFlag = 0x8000;
// Both flags are ORed into a slot's 16-bit entry, as the deleted-row patch does with 0x8000.
constexpr quint16 kMovedFlag = 0x4000;

// The slot of `row` on its page.
std::size_t slotOf(const Row& row) {
    // Slots are two bytes each from byte 14 of the page: a slot at byte 18 of its page is slot 2.
    return std::size_t((row.slotAt - qint64(row.page) * JetLayout::kPage - 14) / 2);
}

// What Access does when an edit makes entry 2 too long for its page: the row goes to a new place
// (`ownPage`: a new page of the table, else the end of its own page), marked with `targetFlags`
// (the deleted flag, so that a scan passes it by); its old slot keeps its size, holds the row
// number and page of the new place, and takes `pointerFlags`.
void moveEntry(JetLayout& file, bool ownPage, quint16 pointerFlags = kMovedFlag, quint16 targetFlags = kDeletedFlag) {
    const Row row = file.rows("Events")[kMovedEntry];
    std::vector<JetLayout::Slot> rows = file.pageSlots(row.page);
    const std::size_t slot = slotOf(row);
    const QByteArray bytes = rows[slot].bytes;
    quint32 target = 0;
    if (ownPage) {
        // A fresh page of the table holds the row alone, as its row 0, so the pointer names just
        // the page.
        const quint32 page = file.appendDataPage("Events");
        file.writeSlots(page, {{bytes, targetFlags}});
        target = page << 8;
    } else {
        // Appended after the page's other slots: on page 33 with slots 0 to 4 the new one is 5, so
        // the pointer is 33 << 8 | 5.
        rows.push_back({bytes, targetFlags});
        target = (row.page << 8) | quint32(rows.size() - 1);
    }
    // The old slot keeps the row's size: the target's four bytes come first, little-endian, and
    // the rest is zero.
    QByteArray pointer(bytes.size(), '\0');
    qToLittleEndian(target, pointer.data());
    rows[slot] = {pointer, pointerFlags};
    file.writeSlots(row.page, rows);
}

// Points the moved entry's old slot somewhere else.
void repointMovedEntry(JetLayout& file, quint32 target) {
    const Row row = file.rows("Events")[kMovedEntry];
    file.set32(row.at, target);
}

// Entry 2 as it stands when it was written before the column Note was added: three columns,
// their fixed values, no variable value, a null mask of three bits.
void writeEntryBeforeNote(JetLayout& file) {
    const Row row = file.rows("Events")[kMovedEntry];
    std::vector<JetLayout::Slot> rows = file.pageSlots(row.page);
    // Where the first variable value begins is where the fixed values end.
    const qint64 fixedEnd = file.u16(file.variableOffsetAt(row, 0));
    QByteArray old;
    // The result is the count 3, the same fixed values, fixedEnd as the one offset, a variable
    // count of 0 and the null mask cut to three bits: with fixedEnd 20 that is 2 + 18 + 2 + 2 + 1
    // = 25 bytes.
    old += QByteArray("\x03\x00", 2);
    old += file.bytes().mid(row.at + 2, fixedEnd - 2);
    old += QByteArray(2, '\0');
    qToLittleEndian(quint16(fixedEnd), old.data() + old.size() - 2);
    old += QByteArray(2, '\0'); // no variable values
    old += char(file.bytes().at(row.at + row.size - 1) & 0x07);
    // The shorter bytes replace the slot's, and the page is written again with all its slots.
    rows[slotOf(row)].bytes = old;
    file.writeSlots(row.page, rows);
}

// name picks the case in writeDamagedAccess; says goes out with it through damagedAccessCases, and
// some are only the tail of another case's text, like the note's chain of pages loops.
struct Patch {
    const char* name;
    QString says;
    std::function<void(JetLayout&)> apply;
};

// Built once, on first use; names must differ from each other and from the reshapes' names, as
// writeDamagedAccess applies the first match.
const std::vector<Patch>& patches() {
    static const std::vector<Patch> all{
        {"last page missing", u"a note is shorter than its length says: its page 38 lies beyond the end"_s,
         [](JetLayout& file) { file.bytes().truncate(38 * JetLayout::kPage); }},
        {"note chain loops", u"Events, row 3 (page 33): the note's chain of pages loops"_s, pointAtItself},
        {"note chain loops, length 0x3fffffff", u"the note's chain of pages loops"_s,
         [](JetLayout& file) {
             pointAtItself(file);
             file.set32(noteHead(file, kChainEntry), 0x3fffffff);
         }},
        {"note chain ends early", u"the note declares 12380 bytes, but its pages hold 4072"_s,
         [](JetLayout& file) { file.set32(chainStart(file).at, 0); }},
        {"note chain longer than declared", u"the note declares 100 bytes, but its pages hold more"_s,
         [](JetLayout& file) { file.set32(noteHead(file, kChainEntry), 100); }},
        {"note of length 0 with a page chain", u"the note declares no text, yet points at pages"_s,
         [](JetLayout& file) { file.set32(noteHead(file, kChainEntry), 0); }},
        {"one-page note longer than its page", u"the note declares 79 bytes, but its page holds 78"_s,
         [](JetLayout& file) {
             const qint64 head = noteHead(file, kOnePageEntry);
             // One byte more than stored: 78 becomes 79, one past what the page holds.
             file.set32(head, file.u32(head) + 1);
         }},
        {"note pointing at a page of rows", u"the note points at page 33, which holds no long values"_s,
         [](JetLayout& file) { file.set32(noteHead(file, kOnePageEntry) + 4, 33U << 8); }},
        {"note pointing at a deleted row",
         u"Events, row 1 (page 33): the note points at row 0 of page 32, which does not exist"_s,
         [](JetLayout& file) {
             const quint32 pointer = file.u32(noteHead(file, kOnePageEntry) + 4);
             const qint64 slot = file.pageRows(pointer >> 8).at(pointer & 0xff).slotAt;
             // The slot the note points at gets the deleted flag, so the row it named no longer
             // counts as present.
             file.set16(slot, quint16(file.u16(slot) | 0x8000));
         }},
        {"inline note longer than its row", u"the note declares 43 bytes, but its row holds 42"_s,
         [](JetLayout& file) {
             const qint64 head = noteHead(file, kInlineEntry);
             // As above, one more than stored: 42 becomes 43.
             file.set32(head, file.u32(head) + 1);
         }},
        {"value offset 0x0FFF", u"Events, row 1 (page 33): the row's variable value 0 starts at 4095"_s,
         [](JetLayout& file) {
             const Row row = file.rows("Events")[0];
             file.set16(file.variableOffsetAt(row, 0), 0x0fff);
         }},
        {"negative value length", u"Events, row 2 (page 33): the row's variable value 1 starts at 16"_s,
         [](JetLayout& file) {
             const Row row = file.rows("Events")[1];
             file.set16(file.variableOffsetAt(row, 1), 16);
         }},
        // The variable values start inside Date: the row's fixed values end before Date does.
        {"fixed values cut short", u"Events, row 2 (page 33): the value of Date lies outside the row's fixed values"_s,
         [](JetLayout& file) {
             const Row row = file.rows("Events")[1];
             file.set16(file.variableOffsetAt(row, 0), 14);
         }},
        {"theme name of an odd byte count", u"Themes, row 1 (page 30): the text of Name is not whole"_s,
         [](JetLayout& file) {
             const Row row = file.rows("Themes")[0];
             // The offset at index 1 ends the first variable value, as writeCompressedAccess also
             // treats it; one less drops the last byte of the name.
             file.set16(file.variableOffsetAt(row, 1), quint16(file.u16(file.variableOffsetAt(row, 1)) - 1));
         }},
        {"Note numbered 200", u"the definition of Events numbers its column Note as 200, but the table has at most 4"_s,
         [](JetLayout& file) { setColumnNumber(file, "Events", u"Note"_s, 200); }},
        {"column without a name numbered 200",
         u"the definition of Events numbers its column number 4 (without a name) as 200, but the table has at most 4"_s,
         [](JetLayout& file) {
             setColumnNumber(file, "Events", u"Note"_s, 200);
             const QByteArray name = QByteArray("N\0o\0t\0e\0", 8);
             // The UTF-16 name is searched from the start of Events' definition page and zeroed
             // where first found, so the column keeps its number but loses its name.
             const qint64 at = file.bytes().indexOf(name, qint64(file.definitionPage("Events")) * JetLayout::kPage);
             file.bytes().replace(at, name.size(), QByteArray(name.size(), '\0'));
         }},
        // A key in the header: the pages are scrambled with it.
        {"encoded with a key", u"'old.mdb' is encrypted, and this tool cannot read encrypted Access files"_s,
         [](JetLayout& file) { file.bytes()[0x3e] = char(file.bytes().at(0x3e) ^ 0x5a); }},
        {"no variable columns", u"the definition of Events counts 0 columns of variable size, but describes 1"_s,
         [](JetLayout& file) { file.set16(qint64(file.definitionPage("Events")) * JetLayout::kPage + 43, 0); }},
        {"Note typed Text", u"the column Events.Note is not a memo"_s,
         [](JetLayout& file) { file.bytes()[file.columnDefinitionAt("Events", u"Note"_s)] = 0x0a; }},
        {"Date typed Text", u"the column Events.Date is not a date"_s,
         [](JetLayout& file) { file.bytes()[file.columnDefinitionAt("Events", u"Date"_s)] = 0x0a; }},
        {"row count 6 on a 5-row page", u"Events, page 33: the page claims 6 rows, but row 6"_s,
         [](JetLayout& file) { setEventPageRowCount(file, 6); }},
        {"row count 255 on a 5-row page", u"Events, page 33: the page claims 255 rows, but row 6"_s,
         [](JetLayout& file) { setEventPageRowCount(file, 255); }},
        {"row count 65535 on a 5-row page", u"Events, page 33: the page claims 65535 rows, more than it can hold"_s,
         [](JetLayout& file) { setEventPageRowCount(file, 65535); }},
        {"row of 255 columns", u"Events, row 2 (page 33): the row claims 255 columns"_s,
         [](JetLayout& file) { file.set16(file.rows("Events")[1].at, 255); }},
        // Three columns and a value of the fourth: the count contradicts the row's own layout.
        {"row of 3 columns", u"Events, row 2 (page 33): the row holds 3 columns, too few for the column Note"_s,
         [](JetLayout& file) { file.set16(file.rows("Events")[1].at, 3); }},
        {"moved row pointing at a pointer",
         u"Events, row 2 (page 33): the row was moved to row 1 of page 33, "
         u"which is moved elsewhere too"_s,
         [](JetLayout& file) {
             moveEntry(file, false);
             // The old slot now names row 1 of page 33, a slot the message reports as moved too.
             repointMovedEntry(file, 33U << 8 | 1);
         }},
        {"moved row pointing at a moved and deleted row", u"which is moved elsewhere too"_s,
         [](JetLayout& file) { moveEntry(file, false, kMovedFlag, kDeletedFlag | kMovedFlag); }},
        {"moved row whose new place is unmarked",
         u"Events, row 2 (page 33): the row was moved to row 5 of page 33, "
         u"which is also a row of its own"_s,
         [](JetLayout& file) { moveEntry(file, false, kMovedFlag, 0); }},
        {"moved row pointing at a page of themes", u"the row was moved to page 30, which holds no rows of its table"_s,
         [](JetLayout& file) {
             moveEntry(file, false);
             repointMovedEntry(file, 30U << 8);
         }},
        {"moved row pointing at a long value", u"the row was moved to page 32, which holds no rows of its table"_s,
         [](JetLayout& file) {
             moveEntry(file, false);
             repointMovedEntry(file, 32U << 8);
         }},
        {"moved row pointing past its page's rows", u"the row was moved to row 9 of page 33, which does not exist"_s,
         [](JetLayout& file) {
             moveEntry(file, false);
             repointMovedEntry(file, 33U << 8 | 9);
         }},
        {"moved row pointing beyond the file", u"the row was moved to page 1000, outside the file"_s,
         [](JetLayout& file) {
             moveEntry(file, false);
             repointMovedEntry(file, 1000U << 8);
         }},
        {"moved row pointing at the header", u"the row was moved to page 0, which holds no rows of its table"_s,
         [](JetLayout& file) {
             moveEntry(file, false);
             // A pointer of 0 names row 0 of page 0, the file's header.
             repointMovedEntry(file, 0);
         }},
        {"two rows moved to one place",
         u"Events, row 3 (page 33): the row was moved to row 5 of page 33, "
         u"where another row moved too"_s,
         [](JetLayout& file) {
             moveEntry(file, false);
             const Row third = file.rows("Events")[2];
             std::vector<JetLayout::Slot> rows = file.pageSlots(third.page);
             rows[slotOf(third)].bytes.fill('\0');
             // Entry 3's slot keeps its size but becomes a pointer to row 5 of page 33, the place
             // moveEntry just gave entry 2.
             qToLittleEndian(quint32(33U << 8 | 5), rows[slotOf(third)].bytes.data());
             rows[slotOf(third)].flags = kMovedFlag;
             file.writeSlots(third.page, rows);
         }},
        {"moved row with no room for a pointer", u"the row was moved, but its old place is 3 bytes"_s,
         [](JetLayout& file) {
             moveEntry(file, false);
             const Row row = file.rows("Events")[kMovedEntry];
             std::vector<JetLayout::Slot> rows = file.pageSlots(row.page);
             // Three bytes cannot hold the four-byte pointer.
             rows[slotOf(row)].bytes.truncate(3);
             file.writeSlots(row.page, rows);
         }},
    };
    return all;
}

// expected is handed out by intactAccessCases, and its name picks the case in writeDamagedAccess.
struct Reshape {
    IntactAccess expected;
    std::function<void(JetLayout&)> apply;
};

const std::vector<Reshape>& reshapes() {
    static const std::vector<Reshape> all{
        {{"entry 2 moved on its page", {1, 2, 3, 4, 5}, {}}, [](JetLayout& file) { moveEntry(file, false); }},
        {{"entry 2 moved to a page of its own", {1, 2, 3, 4, 5}, {}}, [](JetLayout& file) { moveEntry(file, true); }},
        // Deleting a moved row flags its old slot; the table then counts one row fewer.
        {{"entry 2 moved, then deleted", {1, 3, 4, 5}, {}},
         [](JetLayout& file) {
             // Moved to a page of its own, with the old slot flagged moved and deleted; the count
             // drops by one, say from 5 to 4, matching the four entries expected.
             moveEntry(file, true, kMovedFlag | kDeletedFlag);
             const qint64 count = file.rowCountAt("Events");
             file.set32(count, file.u32(count) - 1);
         }},
        {{"entry 2 written before Note was added", {1, 2, 3, 4, 5}, {2}}, writeEntryBeforeNote},
        {{"entry 2 written before Note was added, then moved", {1, 2, 3, 4, 5}, {2}},
         [](JetLayout& file) {
             // Order matters: the three-column form is written first, so the move carries that
             // form to the new page.
             writeEntryBeforeNote(file);
             moveEntry(file, true);
         }},
    };
    return all;
}

} // namespace

const std::vector<DamagedAccess>& damagedAccessCases() {
    // Built once, in the order of the patches, keeping only name and text; the patch functions
    // stay private to this file.
    static const std::vector<DamagedAccess> cases = [] {
        std::vector<DamagedAccess> result;
        for (const Patch& p : patches()) {
            result.push_back({p.name, p.says});
        }
        return result;
    }();
    return cases;
}

const std::vector<IntactAccess>& intactAccessCases() {
    // Likewise from the reshapes, passing on only what each expects.
    static const std::vector<IntactAccess> cases = [] {
        std::vector<IntactAccess> result;
        for (const Reshape& r : reshapes()) {
            result.push_back(r.expected);
        }
        return result;
    }();
    return cases;
}

void writeDamagedAccess(const QString& source, const QString& path, const QString& name) {
    // Removed first because QFile::copy does not overwrite; the copy is then made owner-writable
    // so the patch can be saved.
    QFile::remove(path);
    if (!QFile::copy(source, path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        qFatal("cannot copy %s to %s", qUtf8Printable(source), qUtf8Printable(path));
    }
    JetLayout file(path);
    // Patches are tried before reshapes; the first name that matches is applied and saved, and an
    // unknown name ends the run.
    for (const Patch& p : patches()) {
        if (name == QLatin1StringView(p.name)) {
            p.apply(file);
            file.save();
            return;
        }
    }
    for (const Reshape& r : reshapes()) {
        if (name == QLatin1StringView(r.expected.name)) {
            r.apply(file);
            file.save();
            return;
        }
    }
    qFatal("no damage named %s", qUtf8Printable(name));
}

QString compressedName() {
    return u"Wk Дом"_s;
}

QString compressedNote() {
    // \U0001F601 lies outside the Basic Multilingual Plane, so it takes two UTF-16 units.
    return u"Ab Дом x\U0001F601 end"_s;
}

void writeCompressedAccess(const QString& source, const QString& path) {
    QFile::remove(path);
    if (!QFile::copy(source, path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        qFatal("cannot copy %s to %s", qUtf8Printable(source), qUtf8Printable(path));
    }
    JetLayout file(path);
    // Compressed text is shorter than the plain text it replaces, so it goes where that was and
    // the value's end offset moves up; the row keeps its size.
    const auto replace = [&file](const JetLayout::Row& row, qint64 headSize, const QByteArray& text) {
        // start and end bound the row's first variable value; the text must fit within it after
        // headSize bytes of head.
        const auto [start, end] = file.variableValue(row, 0);
        if (start + headSize + text.size() > end) {
            qFatal("the compressed text does not fit");
        }
        file.bytes().replace(start + headSize, text.size(), text);
        // The offset at index 1, relative to the row, moves to the new end: a value starting 30
        // bytes into the row with a 12-byte head and 25 bytes of text now ends at 67.
        file.set16(file.variableOffsetAt(row, 1), quint16(start + headSize + text.size() - row.at));
        if (headSize > 0) {
            // A head's length is rewritten with the top bit set: 25 bytes give 0x80000019.
            file.set32(start, 0x80000000U | quint32(text.size()));
        }
    };
    // The theme's name has no head, so the text starts where the value does.
    replace(file.rows("Themes")[0], 0,
            QByteArray("\xff\xfe"
                       "Wk \0\x14\x04\x3e\x04\x3c\x04",
                       12));
    // The inline note keeps its 12-byte head before the text.
    replace(file.rows("Events")[kInlineEntry], 12,
            QByteArray("\xff\xfe"
                       "Ab \0\x14\x04\x3e\x04\x3c\x04\0 x\0\x3d\xd8\x01\xde\0 end",
                       25));
    file.save();
}

} // namespace velmora::test
