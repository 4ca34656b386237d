// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-add: the Add button, from the click to the row durable in the journal, against
// one bare autocommit INSERT through SQLite's C API on the same file with the same settings.
// The real main window is built (offscreen) beside the journal; each click is timed until it
// returns, which is when the row has been written and synced. Kinds run interleaved; medians.
#include "app/mainform.h"
#include "common/measure.h"
#include "common/samplenotes.h"
#include "ui/application.h"
#include "ui/calendar.h"
#include "ui/combobox.h"
#include "ui/dialogs.h"
#include "ui/memo.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPushButton>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace velmora;

namespace {

constexpr int kWarmUp = 10;
constexpr int kRuns = 200;
constexpr double kGoal = 1.2;

using velmora::bench::Clock;
using velmora::bench::interleave;
using velmora::bench::microseconds;
using velmora::bench::sampleNotes;
using velmora::bench::Samples;

struct Failure : std::runtime_error {
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A row as it must be found in the journal afterwards.
struct Expected {
    std::optional<qint64> theme;
    QString date;
    QString note;
};

class Journal {
public:
    explicit Journal(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const QString message = error();
            sqlite3_close(db_);
            db_ = nullptr;
            throw Failure(u"cannot open %1: %2"_s.arg(path, message));
        }
        sqlite3_busy_timeout(db_, 5000);
        // The settings the program writes with.
        exec("PRAGMA synchronous = EXTRA; PRAGMA journal_mode = DELETE");
        if (sqlite3_prepare_v2(db_, "INSERT INTO Events (Theme, Date, Note) VALUES (?, ?, ?)", -1, &insert_, nullptr) !=
            SQLITE_OK) {
            throw Failure(error());
        }
    }
    ~Journal() {
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // One autocommit insert through the statement prepared once; its time in microseconds.
    double insert(qint64 theme, const QString& date, const QString& note) {
        const auto start = Clock::now();
        sqlite3_bind_int64(insert_, 1, theme);
        sqlite3_bind_text16(insert_, 2, date.utf16(), static_cast<int>(date.size() * 2), SQLITE_STATIC);
        sqlite3_bind_text16(insert_, 3, note.utf16(), static_cast<int>(note.size() * 2), SQLITE_STATIC);
        const int rc = sqlite3_step(insert_);
        sqlite3_reset(insert_);
        const double elapsed = microseconds(Clock::now() - start);
        if (rc != SQLITE_DONE) {
            throw Failure(u"the raw insert failed: %1"_s.arg(error()));
        }
        return elapsed;
    }

    qint64 lastId() { return query(u"SELECT ifnull(max(id), 0) FROM Events"_s).value(0).toLongLong(); }

    // Every theme's id by its name; the first row of a name wins, as the program picks it.
    QHash<QString, qint64> themeIds() {
        QHash<QString, qint64> ids;
        for (const auto& row : rows(u"SELECT Name, id FROM Themes ORDER BY id"_s)) {
            if (!ids.contains(row.at(0).toString())) {
                ids.insert(row.at(0).toString(), row.at(1).toLongLong());
            }
        }
        return ids;
    }

    std::vector<QVariantList> rows(const QString& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare16_v2(db_, sql.utf16(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw Failure(error());
        }
        std::vector<QVariantList> result;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                case SQLITE_INTEGER:
                    row << QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, i));
                    break;
                default:
                    row << QString(static_cast<const QChar*>(sqlite3_column_text16(stmt, i)),
                                   sqlite3_column_bytes16(stmt, i) / 2);
                }
            }
            result.push_back(row);
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    QVariantList query(const QString& sql) {
        const auto all = rows(sql);
        return all.empty() ? QVariantList() : all.front();
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw Failure(error());
        }
    }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

QString ms(double us) {
    return QString::number(us / 1000.0, 'f', 3) + u" ms"_s;
}

QString line(const QString& label, const Samples& s) {
    return u"%1: median %2, min %3 (%4 runs)"_s.arg(label, ms(s.median()), ms(s.min())).arg(s.size());
}

int run(const QString& folder, QTextStream& out) {
    const QString path = folder + u"db.mdb"_s;
    if (!QFileInfo(path).isFile()) {
        throw Failure(u"there is no journal '%1'"_s.arg(path));
    }
    // A box would wait for a user: any box shown ends the benchmark as a failure.
    QStringList boxes;
    ui::dialogs().errorBox = [&](const QString&, const QString& text) { boxes << text; };
    ui::dialogs().messageBox = [&](const QString&, const QString& text) { boxes << text; };
    ui::dialogs().inputBox = [&](const QString&, const QString& text, const QString&) {
        boxes << text;
        return QString();
    };

    Journal raw(path);
    const QHash<QString, qint64> themeIds = raw.themeIds();
    const qint64 lastIdBefore = raw.lastId();

    ui::overrideProgramFilePath(folder + u"velmora"_s);
    app::TMainForm form;
    form.show();
    QCoreApplication::processEvents();
    if (!boxes.isEmpty() || !form.Connect.connected()) {
        throw Failure(u"the window did not open the journal: %1"_s.arg(boxes.join(u"; "_s)));
    }
    const int themeCount = form.CB->count() - 2; // less "Без темы" and the last item, which asks for a new theme
    out << u"journal: %1 (%2 entries before, %3 themes, %4 MiB)\n"_s.arg(path)
               .arg(lastIdBefore)
               .arg(themeCount)
               .arg(QFileInfo(path).size() / (1024 * 1024));
    if (themeCount < 1 || themeCount != themeIds.size()) {
        throw Failure(u"the theme box lists %1 themes, the journal has %2"_s.arg(themeCount).arg(themeIds.size()));
    }

    std::vector<Expected> expected;
    int written = 0;
    // Every write starts from the same state: the user has typed the note and picked the theme
    // (themes all over the list, as the Add command looks the chosen one up from the first), and
    // the window has repainted. The bare insert is made from that state too, so that no side
    // finds the caches warmer than the other.
    struct Write {
        QString note;
        int item = 0;
        qint64 theme = -1;
        QString date;
    };
    auto prepare = [&](bool withTheme) {
        const int n = written++;
        Write w;
        w.item = withTheme ? 1 + (n * 389) % themeCount : 0;
        form.Memo->setText(sampleNotes()[static_cast<std::size_t>(n) % sampleNotes().size()]);
        form.CB->setItemIndex(w.item);
        QCoreApplication::processEvents();
        w.note = form.Memo->text();
        w.theme = themeIds.value(form.CB->itemText(w.item), -1);
        w.date = form.Cal->date().toString(u"yyyy-MM-dd"_s);
        expected.push_back({withTheme ? std::optional<qint64>(w.theme) : std::nullopt, w.date, w.note});
        return w;
    };
    auto click = [&](bool withTheme) {
        prepare(withTheme);
        const auto start = Clock::now();
        form.Button1->click();
        const double elapsed = microseconds(Clock::now() - start);
        if (!boxes.isEmpty() || form.Memo->lineCount() != 0 || form.CB->itemIndex() != 0) {
            throw Failure(u"the click did not add the entry: %1"_s.arg(boxes.join(u"; "_s)));
        }
        return elapsed;
    };
    auto insert = [&] {
        const Write w = prepare(true);
        return raw.insert(w.theme, w.date, w.note);
    };
    // The table's own insert and post on the window's components, without the window's part:
    // what the Add command adds to it is the click less this.
    auto post = [&] {
        const Write w = prepare(true);
        const QDate day = form.Cal->date();
        const auto start = Clock::now();
        form.ETbl.insert();
        form.ETblDate.setAsDateTime(day);
        form.ETblNote.setAsWideString(w.note);
        form.ETblTheme.setAsInteger(static_cast<int>(w.theme));
        form.ETbl.post();
        return microseconds(Clock::now() - start);
    };

    Samples clicks, clicksNoTheme, inserts, posts;
    const std::vector<std::pair<Samples*, std::function<double()>>> kinds = {
        {&clicks, [&] { return click(true); }},
        {&inserts, insert},
        {&clicksNoTheme, [&] { return click(false); }},
        {&posts, post},
    };
    std::vector<std::pair<Samples*, std::function<double()>>> warmUp;
    for (const auto& kind : kinds) {
        warmUp.emplace_back(nullptr, kind.second);
    }
    interleave(kWarmUp, warmUp);
    interleave(kRuns, kinds);

    // Every write is in the file, in order, as it was made.
    const auto rows = raw.rows(u"SELECT Theme, Date, Note FROM Events WHERE id > %1 ORDER BY id"_s.arg(lastIdBefore));
    if (rows.size() != expected.size()) {
        throw Failure(u"%1 writes left %2 new rows"_s.arg(expected.size()).arg(rows.size()));
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = expected[i];
        const QVariantList& r = rows[i];
        const bool themeOk = e.theme ? !r.at(0).isNull() && r.at(0).toLongLong() == *e.theme : r.at(0).isNull();
        if (!themeOk || r.at(1).toString() != e.date || r.at(2).toString() != e.note) {
            throw Failure(u"write %1 left a row that differs from what was written"_s.arg(i + 1));
        }
    }

    const double ratio = clicks.median() / inserts.median();
    out << line(u"add click (theme chosen)"_s, clicks) << u'\n';
    out << line(u"raw insert"_s, inserts) << u'\n';
    out << u"add click/raw insert: %1 (goal <= %2) %3\n"_s.arg(
        QString::number(ratio, 'f', 2), QString::number(kGoal, 'f', 2), ratio <= kGoal ? u"met"_s : u"MISSED"_s);
    out << u"  detail: ratio of the minimums: %1\n"_s.arg(QString::number(clicks.min() / inserts.min(), 'f', 2));
    out << u"  detail: click without a theme: %1 (ratio %2); the form's table insert+post alone: %3 (ratio %4)\n"_s.arg(
        ms(clicksNoTheme.median()), QString::number(clicksNoTheme.median() / inserts.median(), 'f', 2),
        ms(posts.median()), QString::number(posts.median() / inserts.median(), 'f', 2));
    out << u"  detail: click - raw insert: %1, of which the table's post over the raw insert: %2\n"_s.arg(
        ms(clicks.median() - inserts.median()), ms(posts.median() - inserts.median()));
    ui::overrideProgramFilePath(QString());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // The real window, drawn nowhere: no display is needed and none is touched.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        err << u"Usage: velmora-bench-add FOLDER\n"
               "\n"
               "FOLDER holds a journal db.mdb; a few hundred entries are appended to it.\n"_s;
        return 2;
    }
    QString folder = QDir(args.at(0)).absolutePath();
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    try {
        return run(folder, out);
    } catch (const std::exception& e) {
        out.flush();
        err << u"velmora-bench-add: %1\n"_s.arg(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
