// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringView>

namespace velmora::report::xlsx {

// A cell holds at most this many characters; a longer note goes on in the cells to its right.
inline constexpr qsizetype kCellUnits = 32767;
// The note column's width in characters, so that a row fills a landscape page, and the height of
// one line of text in points.
inline constexpr double kNoteWidth = 100;
inline constexpr double kLineHeight = 15;
// The tallest row a sheet takes, in points.
inline constexpr double kMaxRowHeight = 409;

// How many lines a note takes in its wrapped cell: a spreadsheet reading the file does not grow
// a row for wrapped text by itself, so a note of several lines would be drawn over the next rows.
double noteLines(QStringView note);

// A cell's text as UTF-8 for the workbook library, as a spreadsheet shows it: a line break is the
// cell's own LF; text that reads as the format's escape for a character (_x0041_) has its
// underscore escaped, so it stays the words typed; a NUL, which would end the library's C string,
// goes as its escape; an unpaired surrogate becomes U+FFFD and is added to `replaced`.
QByteArray cellUtf8(QStringView text, qint64& replaced);

} // namespace velmora::report::xlsx
