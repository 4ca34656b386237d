// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/reportwords.h"

#include "common/day.h"
#include "store/schema.h"

#include <QStringList>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

using Names7 = std::array<const char16_t*, 7>;
using Names12 = std::array<const char16_t*, 12>;

constexpr Names7 kWeekdaysEn{u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"};
constexpr Names7 kWeekdaysRu{u"понедельник", u"вторник", u"среда", u"четверг", u"пятница", u"суббота", u"воскресенье"};
// A month on its own ("декабрь 2026") and a day of it ("14 декабря").
constexpr Names12 kMonthsRu{u"январь", u"февраль", u"март",     u"апрель",  u"май",    u"июнь",
                            u"июль",   u"август",  u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
constexpr Names12 kMonthsOfRu{u"января", u"февраля", u"марта",    u"апреля",  u"мая",    u"июня",
                              u"июля",   u"августа", u"сентября", u"октября", u"ноября", u"декабря"};

// One, few and many; English uses the first and the last.
struct NounForms {
    const char16_t* one;
    const char16_t* few;
    const char16_t* many;
};

NounForms forms(Language language, Noun noun) {
    const bool ru = language == Language::Russian;
    switch (noun) {
    case Noun::Entry:
        return ru ? NounForms{u"запись", u"записи", u"записей"} : NounForms{u"entry", u"entries", u"entries"};
    case Noun::Day:
        return ru ? NounForms{u"день", u"дня", u"дней"} : NounForms{u"day", u"days", u"days"};
    case Noun::Theme:
        return ru ? NounForms{u"тема", u"темы", u"тем"} : NounForms{u"theme", u"themes", u"themes"};
    }
    return {u"", u"", u""};
}

QString isoDay(QDate day) {
    return day.toString(u"yyyy-MM-dd"_s);
}

std::size_t monthIndex(QDate day) {
    return static_cast<std::size_t>(day.month() - 1);
}

// "14–20 декабря 2026", "30 ноября — 6 декабря 2026", "28 декабря 2026 — 3 января 2027".
QString russianSpan(QDate from, QDate to) {
    if (from == to) {
        return dayInWords(Language::Russian, from);
    }
    if (from.year() == to.year() && from.month() == to.month()) {
        return u"%1–%2"_s.arg(from.day()).arg(dayInWords(Language::Russian, to));
    }
    if (from.year() == to.year()) {
        return u"%1 %2 — %3"_s.arg(from.day())
            .arg(QString::fromUtf16(kMonthsOfRu[monthIndex(from)]), dayInWords(Language::Russian, to));
    }
    return u"%1 — %2"_s.arg(dayInWords(Language::Russian, from), dayInWords(Language::Russian, to));
}

} // namespace

PluralForm russianPlural(qint64 n) noexcept {
    // Only the last two digits count, taken before the sign so the lowest value cannot overflow.
    const qint64 tens = n < 0 ? -(n % 100) : n % 100;
    const qint64 units = tens % 10;
    if (units == 1 && tens != 11) {
        return PluralForm::One;
    }
    if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) {
        return PluralForm::Few;
    }
    return PluralForm::Many;
}

QString counted(Language language, qint64 n, Noun noun) {
    const NounForms f = forms(language, noun);
    const char16_t* word = nullptr;
    if (language == Language::Russian) {
        const PluralForm form = russianPlural(n);
        word = form == PluralForm::One ? f.one : form == PluralForm::Few ? f.few : f.many;
    } else {
        word = n == 1 ? f.one : f.many;
    }
    return u"%1 %2"_s.arg(number(language, n), QString::fromUtf16(word));
}

QString number(Language language, qint64 n) {
    QString text = QString::number(n);
    // Russian groups with a thin space that never breaks, English with a comma.
    const QChar separator = language == Language::Russian ? QChar(0x202F) : QChar(u',');
    const qsizetype digitsStart = text.startsWith(u'-') ? 1 : 0;
    for (qsizetype at = text.size() - 3; at > digitsStart; at -= 3) {
        text.insert(at, separator);
    }
    return text;
}

QString dayInWords(Language language, QDate day) {
    if (language == Language::English || !day.isValid()) {
        return isoDay(day);
    }
    return u"%1 %2 %3"_s.arg(day.day()).arg(QString::fromUtf16(kMonthsOfRu[monthIndex(day)])).arg(day.year());
}

QString monthInWords(Language language, QDate day) {
    if (language == Language::English || !day.isValid()) {
        return day.toString(u"yyyy-MM"_s);
    }
    return u"%1 %2"_s.arg(QString::fromUtf16(kMonthsRu[monthIndex(day)])).arg(day.year());
}

QString periodTitle(Language language, PeriodKind kind, QDate from, QDate to) {
    const bool ru = language == Language::Russian;
    switch (kind) {
    case PeriodKind::Day:
        return dayInWords(language, from);
    case PeriodKind::Week:
        return ru ? u"неделя "_s + russianSpan(from, to) : u"week %1 to %2"_s.arg(isoDay(from), isoDay(to));
    case PeriodKind::Month:
        return monthInWords(language, from);
    case PeriodKind::Range:
        if (from == to) {
            return dayInWords(language, from);
        }
        return ru ? russianSpan(from, to) : u"%1 to %2"_s.arg(isoDay(from), isoDay(to));
    case PeriodKind::All:
        return ru ? u"все записи"_s : u"all entries"_s;
    }
    return {};
}

QString shownTheme(Language language, const Entry& e) {
    if (language == Language::English && !e.themeId) {
        return u"No theme"_s;
    }
    return e.themeLabel();
}

QString quoted(Language language, const QString& text) {
    return language == Language::Russian ? u"\u00AB"_s + text + u"\u00BB"_s : u"\u201C"_s + text + u"\u201D"_s;
}

QString reportTitle(const ReadOptions& options) {
    return (options.language == Language::Russian ? u"Журнал: "_s : u"Journal: "_s) + options.title;
}

QString filterLine(Language language, const Selection& selection) {
    const bool ru = language == Language::Russian;
    QStringList filters;
    if (selection.theme) {
        // The entries without a theme, named as the report names them.
        const QString theme = *selection.theme == QString::fromUtf16(store::schema::kNoTheme)
                                  ? shownTheme(language, Entry{})
                                  : *selection.theme;
        filters << (ru ? u"тема "_s : u"theme "_s) + quoted(language, theme);
    }
    if (!selection.search.isEmpty()) {
        QStringList words;
        for (const QString& word : selection.search) {
            words << quoted(language, word);
        }
        filters << (ru ? u"в заметке "_s : u"notes holding "_s) + words.join(u", "_s);
    }
    if (filters.isEmpty()) {
        return {};
    }
    return ru ? u"Только: "_s + filters.join(u", "_s) + u"."_s : u"Only "_s + filters.join(u" and "_s) + u"."_s;
}

QString dayHeading(Language language, const QString& date) {
    const bool ru = language == Language::Russian;
    if (date.isNull()) {
        return ru ? u"Без даты"_s : u"No date"_s;
    }
    const QDate day = parseDay(date);
    if (!day.isValid()) {
        return date;
    }
    const auto weekday = static_cast<std::size_t>(day.dayOfWeek() - 1);
    // A heading begins with a capital, though the weekday's name does not.
    QString name = QString::fromUtf16(kWeekdaysRu[weekday]);
    name[0] = name[0].toUpper();
    return ru ? u"%1, %2"_s.arg(name, dayInWords(language, day))
              : u"%1, %2"_s.arg(date, QString::fromUtf16(kWeekdaysEn[weekday]));
}

QString countsLine(Language language, qint64 entries, const std::vector<ThemeCount>& themes,
                   QString (*label)(const QString&)) {
    QString line = counted(language, entries, Noun::Entry) + u": "_s;
    bool first = true;
    for (const ThemeCount& c : themes) {
        if (!first) {
            line += u", "_s;
        }
        first = false;
        // In brackets: theme names often end in a number of their own.
        line += label(c.label);
        line += u" ("_s;
        line += number(language, c.entries);
        line += u')';
    }
    return line;
}

QString totalsLine(Language language, qint64 entries, qint64 days) {
    // Entries without a day are counted on none: "3 записи за 0 дней" would read as a fault.
    if (days == 0 && entries > 0) {
        return (language == Language::Russian ? u"%1 без даты."_s : u"%1 without a date."_s)
            .arg(counted(language, entries, Noun::Entry));
    }
    return (language == Language::Russian ? u"%1 за %2."_s : u"%1 on %2."_s)
        .arg(counted(language, entries, Noun::Entry), counted(language, days, Noun::Day));
}

QString noEntriesLine(Language language) {
    return language == Language::Russian ? u"Записей нет."_s : u"No entries."_s;
}

QString totalsHeading(Language language) {
    return language == Language::Russian ? u"Итого"_s : u"Totals"_s;
}

QString themeColumn(Language language) {
    return language == Language::Russian ? u"Тема"_s : u"Theme"_s;
}

QString entriesColumn(Language language) {
    return language == Language::Russian ? u"Записей"_s : u"Entries"_s;
}

QString personColumn(Language language) {
    return language == Language::Russian ? u"Автор"_s : u"Person"_s;
}

QString shownUtcTime(const QString& iso) {
    return iso.size() >= 16 ? iso.left(10) + u' ' + iso.mid(11, 5) + u" UTC"_s : iso;
}

QString changedMark(Language language, const QString& changedAt) {
    return (language == Language::Russian ? u"изменено "_s : u"changed "_s) + shownUtcTime(changedAt);
}

} // namespace velmora::report
