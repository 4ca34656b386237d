// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/xlsxformat.h"

#include "common/day.h"
#include "common/errors.h"
#include "common/surrogates.h"
#include "report/nameorder.h"
#include "report/reportwords.h"
#include "report/xlsxcelltext.h"
#include "report/xlsxwords.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

// The month key of entries without a day: after every month.
constexpr int kUndated = std::numeric_limits<int>::max();

// The deleter closes a workbook still held when the writer goes, for instance after a throw. end()
// releases it first, so the workbook is closed once and that close's error is checked.
struct WorkbookClose {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// Writes each entry to the current entries sheet, starting a new sheet when one is full. It also
// counts entries per (month, person, theme) in counts_. end() then writes those counts, closes the
// workbook in the temporary folder and copies the file to the device. entry() may be called any
// number of times, then end() once.
class Xlsx : public XlsxWriter {
public:
    // rowsPerSheet is raised to at least 1. The column layout is No., [person], date, theme, note.
    // Without people the date, theme and note are columns 1, 2 and 3; with people they are 2, 3
    // and 4.
    Xlsx(QIODevice& device, Language language, bool withPerson, qint64 rowsPerSheet)
        : device_(device), rowsPerSheet_(std::max<qint64>(rowsPerSheet, 1)), words_(xlsx::sheetWords(language)),
          language_(language), order_(language), withPerson_(withPerson), dateColumn_(withPerson ? 2 : 1),
          themeColumn_(dateColumn_ + 1), noteColumn_(themeColumn_ + 1) {
        if (!dir_.isValid()) {
            throw Error(QCoreApplication::translate("Workbook", "Cannot make a temporary folder for the workbook: %1")
                            .arg(dir_.errorString()));
        }
        // Both paths are kept as members, so the pointers handed to the library point at bytes
        // that live as long as the writer.
        path_ = QFile::encodeName(dir_.filePath(u"export.xlsx"_s));
        tmpdir_ = QFile::encodeName(dir_.path());
        lxw_workbook_options options{};
        // In constant-memory mode the library writes rows out as they come, so each sheet's rows
        // must be written in increasing order, as entry() and writeCounts() do. zip64 lets the
        // archive pass the plain zip size limits.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir_.data();
        options.use_zip64 = LXW_TRUE;
        workbook_.reset(workbook_new_opt(path_.constData(), &options));
        if (!workbook_) {
            throw Error(QCoreApplication::translate("Workbook", "Cannot start the workbook in '%1'").arg(dir_.path()));
        }
        header_ = workbook_add_format(workbook_.get());
        format_set_bold(header_);
        month_ = workbook_add_format(workbook_.get());
        format_set_num_format(month_, "yyyy-mm");
        format_set_align(month_, LXW_ALIGN_LEFT);
        note_ = workbook_add_format(workbook_.get());
        format_set_text_wrap(note_);
        format_set_align(note_, LXW_ALIGN_VERTICAL_TOP);
        top_ = workbook_add_format(workbook_.get());
        format_set_align(top_, LXW_ALIGN_VERTICAL_TOP);
        format_set_align(top_, LXW_ALIGN_LEFT);
        datedTop_ = workbook_add_format(workbook_.get());
        format_set_num_format(datedTop_, "yyyy-mm-dd");
        format_set_align(datedTop_, LXW_ALIGN_VERTICAL_TOP);
        format_set_align(datedTop_, LXW_ALIGN_LEFT);
    }

    // Counts both note cells and every label cell written, including repeats of the same label.
    qint64 replaced() const override { return replaced_; }

    void begin() override {}

    void entry(const Entry& e) override {
        // row_ starts at 1 below the header, so rows 1 to rowsPerSheet_ hold data. With
        // rowsPerSheet 2, the third entry opens a second sheet.
        if (!sheet_ || row_ > rowsPerSheet_) {
            finishSheet();
            startEntrySheet();
        }
        const auto row = static_cast<lxw_row_t>(row_);
        // A note needing more than one line sets its row to lines × 15 points, capped at 409. For
        // example, 3 lines give 45 points. A one-line note keeps the default height.
        if (const double lines = xlsx::noteLines(e.note); lines > 1) {
            check(worksheet_set_row(sheet_, row, std::min(xlsx::kMaxRowHeight, lines * xlsx::kLineHeight), nullptr));
        }
        check(worksheet_write_number(sheet_, row, 0, static_cast<double>(e.id), top_));
        int person = 0;
        if (withPerson_) {
            // An entry without a person counts under the empty name, so all such entries share one
            // label.
            person = labelOf(people_, e.person.value_or(QString()));
            writeLabel(row, 1, people_, person, top_);
        }
        const QDate day = parseDay(e.date);
        writeDay(row, dateColumn_, day, e.date, datedTop_);
        const int label = labelOf(themes_, shownTheme(language_, e));
        writeLabel(row, themeColumn_, themes_, label, top_);
        // The note is always a string cell: a note that starts with '=' stays the words typed.
        // Cell after cell until the note is written: a cell shortened to keep a pair whole pushes
        // the rest on, so the number of cells is known only at the end.
        const QStringView note(e.note);
        auto column = static_cast<lxw_col_t>(noteColumn_);
        qsizetype at = 0;
        // do-while: an empty note still writes one blank cell. A 70000-unit note with no pair at a
        // boundary fills cells of 32767, 32767 and 4466 units.
        do {
            const qsizetype length = pairSafeLength(note.sliced(at), std::min(xlsx::kCellUnits, note.size() - at));
            writeText(row, column, note.sliced(at, length), note_);
            // lastColumn_ grows with the widest note, so the sheet's filter covers every
            // continuation column.
            lastColumn_ = std::max(lastColumn_, column);
            at += length;
            ++column;
        } while (at < note.size());
        ++row_;
        // Small keys: a journal of many themes over many years keeps many of them.
        const int month = day.isValid() ? day.year() * 12 + day.month() - 1 : kUndated;
        ++counts_[std::tuple{month, person, label}];
    }

    void end() override {
        // A workbook with no entries still gets an entries sheet with its header.
        if (!sheet_) {
            startEntrySheet();
        }
        finishSheet();
        writeCounts();
        // Released before closing, so the deleter does not close it a second time.
        lxw_workbook* workbook = workbook_.release();
        const lxw_error closed = workbook_close(workbook);
        if (closed != LXW_NO_ERROR) {
            throw Error(QCoreApplication::translate("Workbook", "Cannot write the workbook: %1")
                            .arg(QString::fromUtf8(lxw_strerror(closed))));
        }
        // The file is copied only after the close, because the archive is complete only then.
        copyOut();
    }

private:
    // Themes' labels and people's names, each numbered in the order first met, with its cell text
    // made once: a journal repeats a few of them over many entries.
    struct Labels {
        QHash<QString, int> index;
        std::vector<QString> texts;
        std::vector<QByteArray> utf8;
        std::vector<qint64> replaced;
    };
    // A label is numbered in the order it is first met, and its cell text and replaced count are
    // made once. For the themes "Work", "Rest", "Work" the indexes are 0, 1, 0.
    int labelOf(Labels& labels, const QString& text) {
        const auto known = labels.index.constFind(text);
        if (known != labels.index.cend()) {
            return *known;
        }
        const int label = static_cast<int>(labels.texts.size());
        labels.index.insert(text, label);
        labels.texts.push_back(text);
        qint64 replaced = 0;
        labels.utf8.push_back(xlsx::cellUtf8(text, replaced));
        labels.replaced.push_back(replaced);
        return label;
    }

    void writeLabel(lxw_row_t row, lxw_col_t column, const Labels& labels, int label, lxw_format* format) {
        const auto at = static_cast<std::size_t>(label);
        check(worksheet_write_string(sheet_, row, column, labels.utf8[at].constData(), format));
        // The label's stored count is added at every write, so replaced_ counts each cell.
        replaced_ += labels.replaced[at];
    }

    // Any library error becomes an Error carrying the library's message, which ends the export.
    void check(lxw_error error) const {
        if (error != LXW_NO_ERROR) {
            throw Error(QCoreApplication::translate("Workbook", "Cannot write the workbook: %1")
                            .arg(QString::fromUtf8(lxw_strerror(error))));
        }
    }

    void writeText(lxw_row_t row, lxw_col_t column, QStringView text, lxw_format* format) {
        // An empty text becomes a blank cell that keeps its format, so the note column stays
        // wrapped and top-aligned.
        if (text.isEmpty()) {
            check(worksheet_write_blank(sheet_, row, column, format));
            return;
        }
        const QByteArray bytes = xlsx::cellUtf8(text, replaced_);
        check(worksheet_write_string(sheet_, row, column, bytes.constData(), format));
    }

    // A day from 1900-01-01 on is a date cell; an earlier one (the format has none) or a text that
    // is no day stays text, and an undated entry's cell is empty.
    void writeDay(lxw_row_t row, lxw_col_t column, QDate day, const QString& text, lxw_format* format) {
        if (day.isValid() && day.year() >= 1900) {
            lxw_datetime when{};
            when.year = day.year();
            when.month = day.month();
            when.day = day.day();
            check(worksheet_write_datetime(sheet_, row, column, &when, format));
        } else if (!text.isEmpty()) {
            // Text that is no usable day is written with top_, not the date format it would
            // otherwise carry.
            writeText(row, column, text, top_);
        } else {
            check(worksheet_write_blank(sheet_, row, column, format));
        }
    }

    lxw_worksheet* addSheet(const QString& name) {
        const QByteArray bytes = name.toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(workbook_.get(), bytes.constData());
        // The sheet name goes to the library as UTF-8; a null result means the sheet was not
        // added.
        if (!sheet) {
            throw Error(QCoreApplication::translate("Workbook", "Cannot add the sheet '%1' to the workbook").arg(name));
        }
        return sheet;
    }

    void writeHeader(const QStringList& names) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            writeText(0, static_cast<lxw_col_t>(i), names[i], header_);
        }
        // The header row stays in view while the rows below scroll.
        worksheet_freeze_panes(sheet_, 1, 0);
    }

    // Printed, every page holds whole rows at the paper's width, the note beside its date, under the
    // header row; a page number says where a loose page belongs.
    void setUpPage(bool landscape) {
        if (landscape) {
            worksheet_set_landscape(sheet_);
        }
        if (words_.a4) {
            worksheet_set_paper(sheet_, 9);
        }
        // Every page is one page wide and as many tall as the rows need. Row 0 is repeated at the
        // top of each printed page.
        worksheet_fit_to_pages(sheet_, 1, 0);
        worksheet_set_margins(sheet_, 0.4, 0.4, 0.5, 0.6);
        worksheet_gridlines(sheet_, LXW_SHOW_ALL_GRIDLINES);
        check(worksheet_repeat_rows(sheet_, 0, 0));
        check(worksheet_set_footer(sheet_, words_.footer.toUtf8().constData()));
    }

    void startEntrySheet() {
        ++sheets_;
        // The first sheet takes the plain name, and later ones add their number: "Entries",
        // "Entries 2", and so on.
        sheet_ = addSheet(sheets_ == 1 ? words_.entries : u"%1 %2"_s.arg(words_.entries).arg(sheets_));
        setUpPage(true);
        check(worksheet_set_column(sheet_, 0, 0, 8, nullptr));
        QStringList header{words_.number};
        if (withPerson_) {
            check(worksheet_set_column(sheet_, 1, 1, 16, nullptr));
            header << words_.person;
        }
        check(worksheet_set_column(sheet_, dateColumn_, dateColumn_, 12, nullptr));
        check(worksheet_set_column(sheet_, themeColumn_, themeColumn_, 24, nullptr));
        check(worksheet_set_column(sheet_, noteColumn_, noteColumn_, xlsx::kNoteWidth, nullptr));
        writeHeader(header << words_.date << words_.theme << words_.note);
        row_ = 1;
        // Reset to the note column; entry() widens it when a note spills into further cells.
        lastColumn_ = noteColumn_;
    }

    // The filter spans the sheet's rows, known only once they are written.
    void finishSheet() {
        if (sheet_) {
            // row_ - 1 is the last row written. For a sheet with only its header it is 0, so the
            // filter spans the header alone.
            check(worksheet_autofilter(sheet_, 0, 0, static_cast<lxw_row_t>(row_ - 1), lastColumn_));
        }
        // Cleared so that the next entry, or the count sheets, start a sheet of their own.
        sheet_ = nullptr;
    }

    void startCountSheet(int number) {
        sheet_ = addSheet(number == 1 ? words_.counts : u"%1 %2"_s.arg(words_.counts).arg(number));
        setUpPage(false);
        // The theme column moves right by one when there is a person column, and the count column
        // follows it.
        const lxw_col_t theme = withPerson_ ? 2 : 1;
        check(worksheet_set_column(sheet_, 0, 0, 12, nullptr));
        QStringList header{words_.month};
        if (withPerson_) {
            check(worksheet_set_column(sheet_, 1, 1, 16, nullptr));
            header << words_.person;
        }
        check(worksheet_set_column(sheet_, theme, theme, 24, nullptr));
        check(worksheet_set_column(sheet_, theme + 1, theme + 1, 10, nullptr));
        writeHeader(header << words_.theme << words_.entriesCount);
        row_ = 1;
        lastColumn_ = theme + 1;
    }

    // Months in order, undated entries last; within a month by person, then by theme.
    void writeCounts() {
        // counts_ is ordered by label indexes, which follow the order labels were first met. The
        // rows are re-sorted by the names themselves, using order_.
        std::vector<std::pair<std::tuple<int, int, int>, qint64>> rows(counts_.cbegin(), counts_.cend());
        std::sort(rows.begin(), rows.end(), [this](const auto& a, const auto& b) {
            const auto& [monthA, personA, themeA] = a.first;
            const auto& [monthB, personB, themeB] = b.first;
            if (monthA != monthB) {
                return monthA < monthB;
            }
            // Without people every entry's person is 0.
            if (personA != personB) {
                return order_(people_.texts[static_cast<std::size_t>(personA)],
                              people_.texts[static_cast<std::size_t>(personB)]);
            }
            return order_(themes_.texts[static_cast<std::size_t>(themeA)],
                          themes_.texts[static_cast<std::size_t>(themeB)]);
        });
        int number = 0;
        // A count sheet is made even when there are no counts, so the workbook always has one.
        startCountSheet(++number);
        for (const auto& [key, count] : rows) {
            if (row_ > rowsPerSheet_) {
                finishSheet();
                startCountSheet(++number);
            }
            const auto row = static_cast<lxw_row_t>(row_);
            const auto& [month, person, theme] = key;
            if (month == kUndated) {
                // Undated entries sort last, because kUndated is the largest int, and show the "no
                // date" words.
                writeText(row, 0, words_.noDate, nullptr);
            } else {
                const QDate first(month / 12, month % 12 + 1, 1);
                // The first of the month is shown through the yyyy-mm format. A month before 1900
                // falls back to writeDay's text, "yyyy-MM".
                writeDay(row, 0, first, first.toString(u"yyyy-MM"_s), month_);
            }
            lxw_col_t column = 1;
            if (withPerson_) {
                writeLabel(row, column++, people_, person, nullptr);
            }
            writeLabel(row, column++, themes_, theme, nullptr);
            check(worksheet_write_number(sheet_, row, column, static_cast<double>(count), nullptr));
            ++row_;
        }
        finishSheet();
    }

    void copyOut() {
        QFile file(QFile::decodeName(path_));
        if (!file.open(QIODevice::ReadOnly)) {
            throw Error(
                QCoreApplication::translate("Workbook", "Cannot read the workbook back: %1").arg(file.errorString()));
        }
        constexpr qint64 kChunk = 1 << 16;
        for (;;) {
            const QByteArray chunk = file.read(kChunk);
            // An empty read is either the end of the file or an error; the file's error state
            // tells the two apart.
            if (chunk.isEmpty()) {
                if (file.error() != QFileDevice::NoError) {
                    throw Error(QCoreApplication::translate("Workbook", "Cannot read the workbook back: %1")
                                    .arg(file.errorString()));
                }
                break;
            }
            // A short write to the device stops the copy with an Error.
            if (device_.write(chunk) != chunk.size()) {
                throw Error(QCoreApplication::translate("Workbook", "Cannot write the workbook: %1")
                                .arg(device_.errorString()));
            }
        }
    }

    QIODevice& device_;
    qint64 rowsPerSheet_;
    xlsx::SheetWords words_;
    Language language_;
    NameOrder order_;
    bool withPerson_;
    lxw_col_t dateColumn_;
    lxw_col_t themeColumn_;
    lxw_col_t noteColumn_;
    // A fresh folder in the system's temporary path. QTemporaryDir removes it, and the workbook
    // inside, when the writer goes.
    QTemporaryDir dir_{QDir::tempPath() + u"/velmora-xlsx-XXXXXX"_s};
    QByteArray path_;
    QByteArray tmpdir_;
    // Declared after the folder: closed (or abandoned) before the folder goes.
    std::unique_ptr<lxw_workbook, WorkbookClose> workbook_;
    lxw_format* header_ = nullptr;
    lxw_format* month_ = nullptr;
    lxw_format* note_ = nullptr;
    lxw_format* top_ = nullptr;
    lxw_format* datedTop_ = nullptr;
    // The sheet being written; it is null between sheets.
    lxw_worksheet* sheet_ = nullptr;
    int sheets_ = 0;
    // The next row to write on sheet_.
    qint64 row_ = 0;
    lxw_col_t lastColumn_ = 0;
    qint64 replaced_ = 0;
    // (month as year * 12 + month - 1, or kUndated; person's index, 0 without people; theme
    // label's index) -> entries
    std::map<std::tuple<int, int, int>, qint64> counts_;
    Labels themes_;
    Labels people_;
};

} // namespace

// The constructor throws Error when the temporary folder or the workbook cannot be made.
std::unique_ptr<XlsxWriter> makeXlsxWriter(QIODevice& device, Language language, bool withPerson, qint64 rowsPerSheet) {
    return std::make_unique<Xlsx>(device, language, withPerson, rowsPerSheet);
}

} // namespace velmora::report
