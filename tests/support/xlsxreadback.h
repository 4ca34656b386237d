// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A workbook read back as a spreadsheet program reads it: sheet names, cells with their type,
// style and text, frozen panes, filters, row heights and number formats.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::test {

struct Cell {
    QString type;  // the t attribute: "inlineStr", "s", "n" or empty
    int style = 0; // index into cellXfs
    QString text;  // the inline string, or the <v> value
    bool formula = false;
};

struct Sheet {
    QHash<QString, Cell> cells; // by reference, "D2"
    QString frozen;             // the pane's topLeftCell when the pane is frozen
    QString filter;             // the autoFilter ref
    QHash<int, double> heights; // row number -> its custom height in points
};

struct Workbook {
    QStringList sheetNames;
    std::vector<Sheet> sheets;
    QHash<int, QString> styleFormats; // cellXfs index -> number format code, for custom formats
};

// Reads the workbook `file` (through unzip); empty where it cannot.
Workbook readWorkbook(const QString& file);

} // namespace velmora::test
