// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/damagedaccess.h"

#include "support/jetlayout.h"

#include <QFile>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

namespace {

using Row = JetLayout::Row;

// In the fixture, entry 1 has a note on one long-value page, entry 3 a note on a chain of four.
constexpr std::size_t kOnePageEntry = 0;
constexpr std::size_t kChainEntry = 2;
constexpr std::size_t kInlineEntry = 3;

qint64 noteHead(JetLayout& file, std::size_t entry) {
    return file.variableValue(file.rows("Events")[entry], 0).first;
}

// The first row of the note's page chain.
Row chainStart(JetLayout& file) {
    const quint32 pointer = file.u32(noteHead(file, kChainEntry) + 4);
    return file.pageRows(pointer >> 8)[pointer & 0xff];
}

void pointAtItself(JetLayout& file) {
    const qint64 head = noteHead(file, kChainEntry);
    file.set32(chainStart(file).at, file.u32(head + 4));
}

void setColumnNumber(JetLayout& file, const char* table, const QString& column, quint16 number) {
    const qint64 at = file.columnDefinitionAt(table, column);
    file.set16(at + 5, number);
    file.set16(at + 9, number);
}

void setEventPageRowCount(JetLayout& file, quint16 count) {
    file.set16(qint64(file.rows("Events")[0].page) * JetLayout::kPage + 12, count);
}

struct Patch {
    const char* name;
    QString says;
    std::function<void(JetLayout&)> apply;
};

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
             file.set32(head, file.u32(head) + 1);
         }},
        {"note pointing at a page of rows", u"the note points at page 33, which holds no long values"_s,
         [](JetLayout& file) { file.set32(noteHead(file, kOnePageEntry) + 4, 33U << 8); }},
        {"note pointing at a deleted row",
         u"Events, row 1 (page 33): the note points at row 0 of page 32, which does not exist"_s,
         [](JetLayout& file) {
             const quint32 pointer = file.u32(noteHead(file, kOnePageEntry) + 4);
             const qint64 slot = file.pageRows(pointer >> 8).at(pointer & 0xff).slotAt;
             file.set16(slot, quint16(file.u16(slot) | 0x8000));
         }},
        {"inline note longer than its row", u"the note declares 43 bytes, but its row holds 42"_s,
         [](JetLayout& file) {
             const qint64 head = noteHead(file, kInlineEntry);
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
             file.set16(file.variableOffsetAt(row, 1), quint16(file.u16(file.variableOffsetAt(row, 1)) - 1));
         }},
        {"Note numbered 200", u"the definition of Events numbers its column Note as 200, but the table has at most 4"_s,
         [](JetLayout& file) { setColumnNumber(file, "Events", u"Note"_s, 200); }},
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
        {"row of 3 columns", u"Events, row 2 (page 33): the row lacks the column Note (it holds 3 columns)"_s,
         [](JetLayout& file) { file.set16(file.rows("Events")[1].at, 3); }},
    };
    return all;
}

} // namespace

const std::vector<DamagedAccess>& damagedAccessCases() {
    static const std::vector<DamagedAccess> cases = [] {
        std::vector<DamagedAccess> result;
        for (const Patch& p : patches()) {
            result.push_back({p.name, p.says});
        }
        return result;
    }();
    return cases;
}

void writeDamagedAccess(const QString& source, const QString& path, const QString& name) {
    QFile::remove(path);
    if (!QFile::copy(source, path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        qFatal("cannot copy %s to %s", qUtf8Printable(source), qUtf8Printable(path));
    }
    JetLayout file(path);
    for (const Patch& p : patches()) {
        if (name == QLatin1StringView(p.name)) {
            p.apply(file);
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
        const auto [start, end] = file.variableValue(row, 0);
        if (start + headSize + text.size() > end) {
            qFatal("the compressed text does not fit");
        }
        file.bytes().replace(start + headSize, text.size(), text);
        file.set16(file.variableOffsetAt(row, 1), quint16(start + headSize + text.size() - row.at));
        if (headSize > 0) {
            file.set32(start, 0x80000000U | quint32(text.size()));
        }
    };
    replace(file.rows("Themes")[0], 0,
            QByteArray("\xff\xfe"
                       "Wk \0\x14\x04\x3e\x04\x3c\x04",
                       12));
    replace(file.rows("Events")[kInlineEntry], 12,
            QByteArray("\xff\xfe"
                       "Ab \0\x14\x04\x3e\x04\x3c\x04\0 x\0\x3d\xd8\x01\xde\0 end",
                       25));
    file.save();
}

} // namespace velmora::test
