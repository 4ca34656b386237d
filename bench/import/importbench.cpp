// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-import: how fast an import writes entries, against the bare SQLite inserts it
// comes down to. libmdb cannot add pages to an Access file, so no Access file of this size can be
// made here: the rows are made up in memory, shaped like an old journal's, and go through the
// import's whole writing side (checks, theme matching, date conversion, one transaction).
#include "common/measure.h"
#include "common/samplenotes.h"
#include "import/journalimport.h"
#include "store/journalfile.h"
#include "store/sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;
using velmora::access::Event;
using velmora::access::Theme;
using velmora::bench::Clock;
using velmora::bench::Samples;
namespace importing = velmora::importing;

namespace {

constexpr int kRuns = 3;
// Day counts of 0001-01-01 and 9999-12-31.
constexpr qint64 kFirstDay = -693593;
constexpr qint64 kDays = 2958465 - kFirstDay + 1;

QString themeName(qint32 id) {
    return u"Тема №%1"_s.arg(id);
}

// An old journal: themes with Cyrillic names; entries over the whole calendar, a tenth with a time
// of day, some without a theme, notes of every shape.
class GeneratedSource : public importing::ImportSource {
public:
    GeneratedSource(qint64 entries, qint32 themes) : entries_(entries), themes_(themes) {}
    QString formatName() const override { return u"generated"_s; }
    std::vector<Theme> themes() override {
        std::vector<Theme> list;
        for (qint32 id = 1; id <= themes_; ++id) {
            list.push_back({id, themeName(id)});
        }
        return list;
    }
    qint64 eventCount() const override { return entries_; }
    void readEvents(const std::function<bool(const Event&)>& take) override {
        const auto& notes = velmora::bench::sampleNotes();
        for (qint64 i = 0; i < entries_; ++i) {
            Event e;
            e.id = qint32(i + 1);
            if (i % 50 != 0) {
                e.theme = qint32(i % themes_ + 1);
            }
            e.date = double(kFirstDay + (i * 7919) % kDays) + (i % 10 == 0 ? 0.375 : 0.0);
            e.note = notes[std::size_t(i) % notes.size()];
            if (!take(e)) {
                return;
            }
        }
    }

private:
    qint64 entries_;
    qint32 themes_;
};

double importSeconds(GeneratedSource& source, const QString& folder, int run) {
    const auto start = Clock::now();
    try {
        importing::importFrom(source, u"generated.mdb"_s, u"run %1"_s.arg(run), folder, {});
    } catch (const velmora::Error& e) {
        qFatal("the import failed: %s", qUtf8Printable(e.message()));
    }
    return velmora::bench::microseconds(Clock::now() - start) / 1e6;
}

// The same rows as plain prepared inserts in one transaction, their texts made beforehand.
double bareSeconds(GeneratedSource& source, const QString& folder) {
    const QString path = folder + u"/db.mdb"_s;
    velmora::store::createJournal(path);
    std::vector<std::tuple<qint64, std::optional<qint32>, QString, QString>> rows;
    source.readEvents([&](const Event& e) {
        rows.emplace_back(*e.id, e.theme, QString::number(*e.date), *e.note);
        return true;
    });
    const auto start = Clock::now();
    auto db = velmora::store::openJournal(path);
    db.exec(u"BEGIN IMMEDIATE"_s);
    {
        velmora::sqlite::Statement theme(db, u"INSERT INTO Themes(id, Name) VALUES (?1, ?2)"_s);
        for (const Theme& t : source.themes()) {
            theme.reset();
            theme.bindInteger(1, *t.id);
            theme.bindText(2, *t.name);
            theme.step();
        }
        velmora::sqlite::Statement insert(db, u"INSERT INTO Events(id, Theme, Date, Note) VALUES (?1, ?2, ?3, ?4)"_s,
                                          true);
        for (const auto& [id, themeId, date, note] : rows) {
            insert.reset();
            insert.bindInteger(1, id);
            if (themeId) {
                insert.bindInteger(2, *themeId);
            } else {
                insert.bindNull(2);
            }
            insert.bindText(3, u"2024-05-01"_s);
            insert.bindText(4, note);
            insert.step();
        }
    }
    db.exec(u"COMMIT"_s);
    return velmora::bench::microseconds(Clock::now() - start) / 1e6;
}

// A journal that already holds as many themes, every other one named as an old one.
void existingJournal(const QString& folder, qint32 themes) {
    const QString path = folder + u"/db.mdb"_s;
    velmora::store::createJournal(path);
    auto db = velmora::store::openJournal(path);
    db.exec(u"BEGIN"_s);
    velmora::sqlite::Statement add(db, u"INSERT INTO Themes(Name) VALUES (?1)"_s);
    for (qint32 i = 1; i <= themes; ++i) {
        add.reset();
        add.bindText(1, i % 2 == 0 ? themeName(i) : u"Своя тема %1"_s.arg(i));
        add.step();
    }
    db.exec(u"COMMIT"_s);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "Usage: velmora-bench-import WORK-FOLDER ENTRIES THEMES\n";
        return 2;
    }
    const QString work = args.at(1);
    const qint64 entries = args.at(2).toLongLong();
    const auto themes = qint32(args.at(3).toInt());
    GeneratedSource source(entries, themes);

    Samples fresh;
    Samples append;
    Samples bare;
    int run = 0;
    const auto folder = [&](const QString& kind) {
        const QString path = u"%1/%2-%3"_s.arg(work, kind).arg(++run);
        QDir().mkpath(path);
        return path;
    };
    velmora::bench::interleave(kRuns, {
                                          {&fresh, [&] { return importSeconds(source, folder(u"new"_s), run); }},
                                          {&append,
                                           [&] {
                                               const QString f = folder(u"existing"_s);
                                               existingJournal(f, themes);
                                               return importSeconds(source, f, run);
                                           }},
                                          {&bare, [&] { return bareSeconds(source, folder(u"bare"_s)); }},
                                      });

    const auto rate = [&](const Samples& s) { return QString::number(double(entries) / s.median(), 'f', 0); };
    out << u"import of %1 entries and %2 themes, median of %3 runs:\n"_s.arg(entries).arg(themes).arg(kRuns)
        << u"  into a new journal:        %1 s, %2 entries/s\n"_s.arg(fresh.median(), 0, 'f', 2).arg(rate(fresh))
        << u"  into an existing journal:  %1 s, %2 entries/s\n"_s.arg(append.median(), 0, 'f', 2).arg(rate(append))
        << u"  bare inserts (no checks):  %1 s, %2 entries/s\n"_s.arg(bare.median(), 0, 'f', 2).arg(rate(bare))
        << u"  import/bare: %1\n"_s.arg(fresh.median() / bare.median(), 0, 'f', 2);
    return 0;
}
