// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A workbook read back as a spreadsheet program reads it: sheet names, cells with their type,
// style and text, frozen panes, filters, row heights, number formats and page setup.

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::test {

struct Cell {
    QString type;  // the t attribute: "inlineStr", "s", "n" or empty
    int style = 0; // index into cellXfs
    QString text;  // the inline or shared string, or the <v> value
    bool formula = false;
};

struct Sheet {
    QHash<QString, Cell> cells; // by reference, "D2"
    QString frozen;             // the pane's topLeftCell when the pane is frozen
    QString filter;             // the autoFilter ref
    QHash<int, double> heights; // row number -> its custom height in points
    // How it prints: "pageSetup/orientation", "pageMargins/left", "pageSetUpPr/fitToPage",
    // "printOptions/gridLines" and the like as written; "oddFooter" and "oddHeader" as their text.
    QHash<QString, QString> page;
};

struct Workbook {
    QStringList sheetNames;
    std::vector<Sheet> sheets;
    QHash<int, QString> styleFormats;     // cellXfs index -> number format code, for custom formats
    QHash<QString, QString> definedNames; // "name|localSheetId" -> its formula
};

// Reads the workbook `file` (through unzip); empty where it cannot.
Workbook readWorkbook(const QString& file);

} // namespace velmora::test
