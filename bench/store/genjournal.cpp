// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-genjournal: makes a journal of realistic size for the benchmarks. The file is
// made by createJournal, so it has exactly the shipped schema, and filled in one transaction
// through prepared statements. The content is the same on every run (fixed seed).
#include "common/errors.h"
#include "store/journalfile.h"
#include "store/sqlite.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto kUsage = u"Usage: velmora-bench-genjournal FOLDER [ENTRIES] [THEMES]\n"
                        "\n"
                        "Creates FOLDER/db.mdb with ENTRIES entries (default 1000000) and THEMES themes\n"
                        "(default 1000). The folder is made when missing; an existing journal is never\n"
                        "overwritten.\n";

// Words that notes and theme names are made of, as users of a Russian work log write them.
constexpr char16_t kRussianWords[] = u"совещание по проекту отчёт клиент договор сроки обсудили задачи на неделю "
                                     u"исправил ошибку в модуле сборка прошла успешно звонок поставщику согласовали "
                                     u"бюджет квартал презентация для руководства тесты упали после обновления базы "
                                     u"данных написал письмо бухгалтерии и с не успел завтра продолжить работу над "
                                     u"документацией встреча отдел кадров отпуск командировка счёт оплачен сервер "
                                     u"перезагружен резервная копия склад инвентаризация план выполнен частично ждём "
                                     u"ответа от";
constexpr char16_t kEnglishWords[] = u"meeting with the client about release fixed bug in report module reviewed pull "
                                     u"request call supplier budget for next quarter deployed to staging server wrote "
                                     u"notes on design tests pass again after update database backup checked invoice "
                                     u"sent waiting answer from team planned tasks week and a of";
constexpr char16_t kRussianThemes[] =
    u"Проект Клиент Отчёты Совещания Поддержка Закупки Обучение Документы Склад Бухгалтерия";
constexpr char16_t kEnglishThemes[] = u"Project Customer Reports Meetings Support Ops Research Hiring Travel Misc";

QStringList words(const char16_t* text) {
    return QString::fromUtf16(text).split(u' ');
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

StatementPtr prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw velmora::EEngineError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    return StatementPtr(stmt);
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        throw velmora::EEngineError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

class NoteMaker {
public:
    explicit NoteMaker(std::mt19937_64& random) : random_(random) {}

    // A note of a few dozen to a few hundred characters, mostly short: Russian, English or both.
    QString make() {
        const double u = unit_(random_);
        const qsizetype length = 30 + static_cast<qsizetype>(370.0 * u * u);
        const double language = unit_(random_);
        note_.clear();
        bool sentenceStart = true;
        int wordsInSentence = 0;
        while (note_.size() < length) {
            const bool russian = language < 0.55 || (language >= 0.9 && unit_(random_) < 0.5);
            const QStringList& pool = russian ? russian_ : english_;
            const QString& word = pool[static_cast<qsizetype>(random_() % static_cast<quint64>(pool.size()))];
            if (!note_.isEmpty()) {
                note_ += u' ';
            }
            const qsizetype at = note_.size();
            note_ += word;
            if (sentenceStart) {
                note_[at] = note_[at].toUpper();
                sentenceStart = false;
            }
            if (++wordsInSentence >= 6 && random_() % 5 == 0) {
                note_ += random_() % 7 == 0 ? u',' : u'.';
                sentenceStart = note_.back() == u'.';
                wordsInSentence = 0;
            }
        }
        if (note_.back() == u',') {
            note_.back() = u'.';
        } else if (note_.back() != u'.') {
            note_ += u'.';
        }
        return note_;
    }

private:
    std::mt19937_64& random_;
    std::uniform_real_distribution<double> unit_{0.0, 1.0};
    const QStringList russian_ = words(kRussianWords);
    const QStringList english_ = words(kEnglishWords);
    QString note_;
};

qint64 parseCount(const QString& text, bool& ok) {
    const qint64 value = text.toLongLong(&ok);
    ok = ok && value >= 0 && value <= 2'000'000'000;
    return value;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(u"-h"_s) || args.contains(u"--help"_s)) {
        out << QString::fromUtf16(kUsage);
        return 0;
    }
    if (args.isEmpty() || args.size() > 3) {
        err << QString::fromUtf16(kUsage);
        return 2;
    }
    bool ok = true;
    const qint64 entries = args.size() > 1 ? parseCount(args.at(1), ok) : 1'000'000;
    bool themesOk = true;
    const qint64 themes = args.size() > 2 ? parseCount(args.at(2), themesOk) : 1'000;
    if (!ok || !themesOk) {
        err << u"velmora-bench-genjournal: ENTRIES and THEMES are whole numbers from 0\n"_s;
        return 2;
    }
    if (!QDir().mkpath(args.at(0))) {
        err << u"velmora-bench-genjournal: cannot make the folder '%1'\n"_s.arg(args.at(0));
        return 1;
    }
    const QString path = QDir(args.at(0)).absoluteFilePath(u"db.mdb"_s);

    QElapsedTimer timer;
    timer.start();
    bool created = false;
    try {
        velmora::store::createJournal(path);
        created = true;
        auto db = velmora::sqlite::Database::open(path, velmora::sqlite::OpenMode::ReadWrite);
        sqlite3* h = db.handle();
        // The step limit bounds the program's statements; the generator's own long transaction
        // runs through the C API on the same connection, which would not restart its clock.
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
        // Only the generator runs without a rollback journal and without syncs; neither setting
        // stays with the file, so the journal is opened later exactly as the program opens it.
        db.exec(u"PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536"_s);
        db.exec(u"BEGIN"_s);

        std::mt19937_64 random(20240501);
        {
            auto insertTheme = prepare(h, "INSERT INTO Themes (Name) VALUES (?)");
            const QStringList russian = words(kRussianThemes);
            const QStringList english = words(kEnglishThemes);
            for (qint64 i = 1; i <= themes; ++i) {
                const QStringList& pool = random() % 3 != 0 ? russian : english;
                const QString name =
                    u"%1 %2"_s.arg(pool[static_cast<qsizetype>(random() % static_cast<quint64>(pool.size()))]).arg(i);
                check(h, sqlite3_bind_text16(insertTheme.get(), 1, name.utf16(), static_cast<int>(name.size() * 2),
                                             SQLITE_STATIC));
                check(h, sqlite3_step(insertTheme.get()));
                check(h, sqlite3_reset(insertTheme.get()));
            }
        }
        {
            // Entries run in date order over twelve years, as a log is written, with a few
            // filed for an earlier day.
            const QDate first(2013, 1, 1);
            const qint64 span = first.daysTo(QDate(2024, 12, 31));
            std::vector<QString> days;
            days.reserve(static_cast<std::size_t>(span + 1));
            for (qint64 d = 0; d <= span; ++d) {
                days.push_back(first.addDays(d).toString(u"yyyy-MM-dd"_s));
            }
            NoteMaker notes(random);
            auto insertEntry = prepare(h, "INSERT INTO Events (Theme, Date, Note) VALUES (?, ?, ?)");
            sqlite3_stmt* s = insertEntry.get();
            for (qint64 i = 0; i < entries; ++i) {
                qint64 day = entries > 1 ? i * span / (entries - 1) : 0;
                if (random() % 20 == 0) {
                    day = std::max<qint64>(0, day - static_cast<qint64>(random() % 30));
                }
                if (themes > 0 && random() % 100 < 85) {
                    check(h,
                          sqlite3_bind_int64(s, 1, 1 + static_cast<qint64>(random() % static_cast<quint64>(themes))));
                } else {
                    check(h, sqlite3_bind_null(s, 1));
                }
                const QString& date = days[static_cast<std::size_t>(day)];
                check(h, sqlite3_bind_text16(s, 2, date.utf16(), static_cast<int>(date.size() * 2), SQLITE_STATIC));
                const QString note = notes.make();
                check(h, sqlite3_bind_text16(s, 3, note.utf16(), static_cast<int>(note.size() * 2), SQLITE_STATIC));
                check(h, sqlite3_step(s));
                check(h, sqlite3_reset(s));
            }
        }
        db.exec(u"COMMIT"_s);
        // Written without syncs, the file would still be flushing while the benchmarks time their
        // synced writes; flushing it here keeps that out of their figures.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || ::fsync(file.handle()) != 0) {
            throw velmora::EDatabaseError(u"Cannot flush the journal '%1' to disk"_s.arg(path));
        }
    } catch (const velmora::Error& e) {
        // A half-filled journal would skew every figure taken from it.
        if (created) {
            QFile::remove(path);
        }
        err << u"velmora-bench-genjournal: %1\n"_s.arg(e.message());
        return 1;
    }
    out << u"Created %1: %2 entries, %3 themes, %4 MiB in %5 s\n"_s.arg(path)
               .arg(entries)
               .arg(themes)
               .arg(static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0), 0, 'f', 1)
               .arg(static_cast<double>(timer.elapsed()) / 1000.0, 0, 'f', 1);
    return 0;
}
