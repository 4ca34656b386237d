// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/xlsxreadback.h"

#include <QDebug>
#include <QProcess>
#include <QXmlStreamReader>

using namespace Qt::Literals::StringLiterals;

namespace velmora::test {

namespace {

QByteArray member(const QString& file, const QString& name) {
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, file, name});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0) {
        return {};
    }
    return unzip.readAllStandardOutput();
}

// The shared strings, as a spreadsheet program writes them: each item's runs joined.
QStringList sharedStrings(const QByteArray& xml) {
    QStringList strings;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (r.name() == u"si"_s) {
            strings << QString();
        } else if (r.name() == u"t"_s && !strings.isEmpty()) {
            strings.back() += r.readElementText();
        }
    }
    return strings;
}

Sheet parseSheet(const QByteArray& xml, const QStringList& shared) {
    Sheet sheet;
    QXmlStreamReader r(xml);
    Cell* cell = nullptr;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto name = r.name();
        const auto attrs = r.attributes();
        if (name == u"pane"_s && attrs.value(u"state"_s) == u"frozen"_s) {
            sheet.frozen = attrs.value(u"topLeftCell"_s).toString();
        } else if (name == u"row"_s && attrs.value(u"customHeight"_s) == u"1"_s) {
            sheet.heights.insert(attrs.value(u"r"_s).toInt(), attrs.value(u"ht"_s).toDouble());
        } else if (name == u"pageSetup"_s || name == u"pageMargins"_s || name == u"pageSetUpPr"_s ||
                   name == u"printOptions"_s) {
            for (const QXmlStreamAttribute& a : attrs) {
                sheet.page.insert(name.toString() + u'/' + a.name().toString(), a.value().toString());
            }
        } else if (name == u"oddFooter"_s || name == u"oddHeader"_s) {
            sheet.page.insert(name.toString(), r.readElementText());
        } else if (name == u"autoFilter"_s) {
            sheet.filter = attrs.value(u"ref"_s).toString();
        } else if (name == u"c"_s) {
            cell = &sheet.cells[attrs.value(u"r"_s).toString()];
            cell->type = attrs.value(u"t"_s).toString();
            cell->style = attrs.value(u"s"_s).toInt();
        } else if (cell && (name == u"t"_s || name == u"v"_s)) {
            cell->text += r.readElementText();
        } else if (cell && name == u"f"_s) {
            cell->formula = true;
        }
    }
    if (r.hasError()) {
        qWarning() << "XML:" << r.errorString();
        return {};
    }
    for (Cell& c : sheet.cells) {
        if (c.type == u"s"_s) {
            c.text = shared.value(c.text.toInt());
        }
    }
    return sheet;
}

} // namespace

Workbook readWorkbook(const QString& file) {
    Workbook book;
    QXmlStreamReader list(member(file, u"xl/workbook.xml"_s));
    while (!list.atEnd()) {
        if (list.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (list.name() == u"sheet"_s) {
            book.sheetNames << list.attributes().value(u"name"_s).toString();
        } else if (list.name() == u"definedName"_s) {
            const QString key = list.attributes().value(u"name"_s).toString() + u'|' +
                                list.attributes().value(u"localSheetId"_s).toString();
            book.definedNames.insert(key, list.readElementText());
        }
    }
    const QStringList shared = sharedStrings(member(file, u"xl/sharedStrings.xml"_s));
    for (qsizetype i = 0; i < book.sheetNames.size(); ++i) {
        book.sheets.push_back(parseSheet(member(file, u"xl/worksheets/sheet%1.xml"_s.arg(i + 1)), shared));
    }
    QHash<int, QString> codes;
    QXmlStreamReader styles(member(file, u"xl/styles.xml"_s));
    bool inXfs = false;
    int xf = 0;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token == QXmlStreamReader::StartElement && styles.name() == u"numFmt"_s) {
            codes.insert(styles.attributes().value(u"numFmtId"_s).toInt(),
                         styles.attributes().value(u"formatCode"_s).toString());
        } else if (token == QXmlStreamReader::StartElement && styles.name() == u"cellXfs"_s) {
            inXfs = true;
        } else if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs"_s) {
            inXfs = false;
        } else if (inXfs && token == QXmlStreamReader::StartElement && styles.name() == u"xf"_s) {
            book.styleFormats.insert(xf++, codes.value(styles.attributes().value(u"numFmtId"_s).toInt()));
        }
    }
    return book;
}

} // namespace velmora::test
