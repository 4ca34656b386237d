#include "report/period.h"

#include <QRegularExpression>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

const QDate kFirstDay(1, 1, 1);
const QDate kLastDay(9999, 12, 31);

QString dayText(QDate day) {
    return day.toString(u"yyyy-MM-dd"_s);
}

bool looksLikeDay(const QString& text) {
    static const QRegularExpression shape(u"^\\d{4}-\\d{2}-\\d{2}$"_s);
    return shape.match(text).hasMatch();
}

bool looksLikeMonth(const QString& text) {
    static const QRegularExpression shape(u"^\\d{4}-\\d{2}$"_s);
    return shape.match(text).hasMatch();
}

QDate requireDay(const QString& option, const QString& text) {
    const QDate day = parseDay(text);
    if (!day.isValid()) {
        throw UsageError(u"%1: '%2' is not a day; write it as YYYY-MM-DD, for example 2026-03-31"_s.arg(option, text));
    }
    return day;
}

} // namespace

ReadOptions parseReadArguments(const QStringList& args, Command command, QDate today) {
    ReadOptions options;
    options.format = command == Command::Report ? u"text"_s : QString();
    std::optional<QString> period;
    QDate from;
    QDate to;
    std::optional<QDate> rangeFrom;
    std::optional<QDate> rangeTo;
    const auto choosePeriod = [&period](const QString& option) {
        if (period && *period != option) {
            throw UsageError(u"%1 and %2: choose one period"_s.arg(*period, option));
        }
        if (period) {
            throw UsageError(u"%1 is given twice"_s.arg(option));
        }
        period = option;
    };

    for (qsizetype i = 0; i < args.size(); ++i) {
        QString word = args.at(i);
        // --option=value is taken like --option value.
        std::optional<QString> attached;
        if (word.startsWith(u"--"_s) && word.contains(u'=')) {
            attached = word.mid(word.indexOf(u'=') + 1);
            word = word.left(word.indexOf(u'='));
        }
        const auto value = [&]() -> QString {
            if (attached) {
                return *attached;
            }
            if (i + 1 >= args.size()) {
                throw UsageError(u"%1 needs a value"_s.arg(word));
            }
            return args.at(++i);
        };
        // The value of --week and --month may be left out; a following word is theirs only when it has their shape.
        const auto optionalValue = [&](bool (*shape)(const QString&)) -> std::optional<QString> {
            if (attached) {
                return attached;
            }
            if (i + 1 < args.size() && shape(args.at(i + 1))) {
                return args.at(++i);
            }
            return std::nullopt;
        };

        if (word == u"-h"_s || word == u"--help"_s) {
            options.help = true;
        } else if (word == u"--day"_s) {
            choosePeriod(word);
            from = to = requireDay(word, value());
            options.title = dayText(from);
        } else if (word == u"--week"_s) {
            choosePeriod(word);
            const auto text = optionalValue(&looksLikeDay);
            const QDate day = text ? requireDay(word, *text) : today;
            from = std::max(day.addDays(1 - day.dayOfWeek()), kFirstDay);
            to = std::min(day.addDays(7 - day.dayOfWeek()), kLastDay);
            options.title = u"week %1 to %2"_s.arg(dayText(from), dayText(to));
        } else if (word == u"--month"_s) {
            choosePeriod(word);
            const auto text = optionalValue(&looksLikeMonth);
            if (text) {
                const QDate first = looksLikeMonth(*text) ? parseDay(*text + u"-01"_s) : QDate();
                if (!first.isValid()) {
                    throw UsageError(
                        u"--month: '%1' is not a month; write it as YYYY-MM, for example 2026-03"_s.arg(*text));
                }
                from = first;
            } else {
                from = QDate(today.year(), today.month(), 1);
            }
            to = from.addMonths(1).addDays(-1);
            options.title = from.toString(u"yyyy-MM"_s);
        } else if (word == u"--from"_s) {
            if (rangeFrom) {
                throw UsageError(u"--from is given twice"_s);
            }
            rangeFrom = requireDay(word, value());
        } else if (word == u"--to"_s) {
            if (rangeTo) {
                throw UsageError(u"--to is given twice"_s);
            }
            rangeTo = requireDay(word, value());
        } else if (word == u"--all"_s) {
            choosePeriod(word);
            from = kFirstDay;
            to = kLastDay;
            options.title = u"all entries"_s;
        } else if (word == u"--theme"_s) {
            if (options.selection.theme) {
                throw UsageError(u"--theme is given twice"_s);
            }
            options.selection.theme = value();
        } else if (word == u"--search"_s) {
            options.selection.search = value();
        } else if (word == u"--format"_s) {
            options.format = value();
            const QStringList formats = command == Command::Report ? QStringList{u"text"_s, u"markdown"_s}
                                                                   : QStringList{u"csv"_s, u"jsonl"_s, u"html"_s};
            if (!formats.contains(options.format)) {
                throw UsageError(u"--format: '%1' is not one of %2"_s.arg(options.format, formats.join(u", "_s)));
            }
        } else if (command == Command::Export && (word == u"-o"_s || word == u"--output"_s)) {
            options.output = value();
            if (options.output.isEmpty()) {
                throw UsageError(u"%1 needs a file name"_s.arg(word));
            }
        } else if (word.startsWith(u'-') && word.size() > 1) {
            throw UsageError(u"unknown option '%1'"_s.arg(args.at(i)));
        } else if (options.folder.isEmpty()) {
            options.folder = word;
        } else {
            throw UsageError(u"one folder only: '%1' and '%2'"_s.arg(options.folder, word));
        }
    }
    if (options.help) {
        return options;
    }
    if (rangeFrom || rangeTo) {
        if (!rangeFrom || !rangeTo) {
            throw UsageError(u"--from and --to go together"_s);
        }
        choosePeriod(u"--from/--to"_s);
        if (*rangeFrom > *rangeTo) {
            throw UsageError(u"--from %1 is after --to %2"_s.arg(dayText(*rangeFrom), dayText(*rangeTo)));
        }
        from = *rangeFrom;
        to = *rangeTo;
        options.title = from == to ? dayText(from) : u"%1 to %2"_s.arg(dayText(from), dayText(to));
    }
    if (!period) {
        from = today.addDays(1 - today.dayOfWeek());
        to = today.addDays(7 - today.dayOfWeek());
        options.title = u"week %1 to %2"_s.arg(dayText(from), dayText(to));
    }
    if (command == Command::Export && options.format.isEmpty()) {
        throw UsageError(u"--format is needed: csv, jsonl or html"_s);
    }
    options.selection.from = dayText(from);
    options.selection.to = dayText(to);
    return options;
}

} // namespace velmora::report
