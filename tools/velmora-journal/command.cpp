// SPDX-License-Identifier: GPL-3.0-or-later
#include "command.h"
#include "failuretext.h"

#include "folder.h"

#include "common/mutant.h"
#include "common/unexpected.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

// Every parser registers these two names for help, and help() adds a row for them after the
// command's own options.
const QStringList kHelpNames{u"h"_s, u"help"_s};
// The width that both usageLine and help wrap to.
constexpr qsizetype kColumns = 100;

// The help's placeholders, each a word of its own; longer ones before those they begin with.
constexpr std::array<const char*, 11> kPlaceholders{
    QT_TRANSLATE_NOOP("Placeholder", "YYYY-MM-DD"), QT_TRANSLATE_NOOP("Placeholder", "YYYY-MM"),
    QT_TRANSLATE_NOOP("Placeholder", "COMMAND"),    QT_TRANSLATE_NOOP("Placeholder", "ARGUMENTS"),
    QT_TRANSLATE_NOOP("Placeholder", "FOLDER"),     QT_TRANSLATE_NOOP("Placeholder", "FILE"),
    QT_TRANSLATE_NOOP("Placeholder", "DAY"),        QT_TRANSLATE_NOOP("Placeholder", "TEXT"),
    QT_TRANSLATE_NOOP("Placeholder", "NAME"),       QT_TRANSLATE_NOOP("Placeholder", "PERIOD"),
    QT_TRANSLATE_NOOP("Placeholder", "URL")};

// Builds the left column of a help row. For example, names {"w", "week"} with an optional value
// DAY give "-w, --week [DAY]", and a required value FILE gives "-o, --output FILE".
QString optionColumn(const QStringList& names, const QString& valueName, bool optionalValue) {
    QStringList shown;
    for (const QString& name : names) {
        shown << Arguments::shown(name);
    }
    QString column = shown.join(u", "_s);
    if (!valueName.isEmpty()) {
        const QString value = Command::localPlaceholders(valueName);
        column += optionalValue ? u" [%1]"_s.arg(value) : u" "_s + value;
    }
    return column;
}

} // namespace

QString Command::localPlaceholders(const QString& text) {
    // Built once, on the first call; later calls reuse the same expression.
    static const QRegularExpression word = [] {
        QStringList names;
        for (const char* name : kPlaceholders) {
            names << QRegularExpression::escape(QString::fromLatin1(name));
        }
        // The lookarounds reject a neighbouring word character or '-', so FILE in "OLD-FILE.mdb"
        // or "FILES" is left as it is and only standalone placeholders are translated.
        return QRegularExpression(u"(?<![\\w-])("_s + names.join(u'|') + u")(?![\\w-])"_s);
    }();
    QString out;
    qsizetype at = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        // Copies the text between matches unchanged.
        out += QStringView(text).sliced(at, match.capturedStart() - at);
        // The English word is the source text, in the same "Placeholder" context that
        // QT_TRANSLATE_NOOP marked it with.
        out += QCoreApplication::translate("Placeholder", match.captured(1).toLatin1().constData());
        at = match.capturedEnd();
    }
    // The tail after the last match, or the whole text when nothing matched.
    out += QStringView(text).sliced(at);
    return out;
}

// nullopt means the option was not given. A flag that was given yields an empty QString.
std::optional<QString> Arguments::value(const QString& key) const {
    const auto it = values_.constFind(key);
    if (it == values_.cend()) {
        return std::nullopt;
    }
    return *it;
}

// folder_ is set only by takePositionals, when an extra last word was given.
QString Arguments::folder() const {
    return folder_ ? *folder_ : ownFolder();
}

// A one-letter name gets one dash and any longer name two: "o" becomes "-o", "output" becomes
// "--output".
QString Arguments::shown(const QString& name) {
    return (name.size() == 1 ? u"-"_s : u"--"_s) + name;
}

Command::Command(Definition definition) : definition_(std::move(definition)) {}

QString Command::usageLine() const {
    // Wrapped between words so no line passes kColumns, later lines under the first word after the name.
    const QString head = QCoreApplication::translate("Command", "Usage:") + u" velmora-journal "_s + definition_.name;
    QString text;
    QString line = head;
    // [FOLDER] ends the usage line only for commands that take a journal folder.
    const QStringList folder = definition_.takesFolder ? QStringList{u"[FOLDER]"_s} : QStringList{};
    for (const QString& written : definition_.synopsis + definition_.positionals + folder) {
        const QString word = localPlaceholders(written);
        // A word moves to a new line only if the line plus a space plus the word would pass 100
        // columns; for example, a line of 96 characters and the word "FILE" give 101, so the line
        // breaks.
        if (line.size() + 1 + word.size() > kColumns) {
            text += line + u'\n';
            line = QString(head.size(), u' ');
        }
        line += u' ' + word;
    }
    return text + line + u'\n';
}

QString Command::help() const {
    QList<std::pair<QString, QString>> rows;
    for (const Option& option : definition_.options) {
        rows.append({optionColumn(option.names, option.valueName, option.valueShape != nullptr),
                     localPlaceholders(option.description)});
    }
    rows.append({optionColumn(kHelpNames, {}, false), QCoreApplication::translate("Command", "show this text")});
    // width is the widest left column. Every row is padded to it, so all descriptions start at the
    // same column.
    qsizetype width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.first.size());
    }
    QString text = usageLine() + u'\n' + localPlaceholders(definition_.about) + u'\n' +
                   QCoreApplication::translate("Command", "Options:") + u'\n';
    // Descriptions wrap at word boundaries so each line stays within a terminal's 100 columns.
    const qsizetype indent = width + 4;
    for (const auto& [column, description] : rows) {
        QString line = u"  "_s + column.leftJustified(width + 2);
        // A dash goes with the word before it: a line never starts with one.
        QStringList words;
        // Split on single spaces, so the descriptions' own spacing decides the words.
        for (const QString& word : description.split(u' ')) {
            if (word.startsWith(u'\u2014') && !words.isEmpty()) {
                words.back() += u' ' + word;
            } else {
                words << word;
            }
        }
        for (const QString& word : words) {
            // A break happens only once the line holds a word past indent. A word longer than the
            // room left therefore still sits on its own line instead of producing empty lines.
            if (line.size() > indent && line.size() + 1 + word.size() > kColumns) {
                text += line + u'\n';
                line = QString(indent, u' ');
            } else if (line.size() > indent) {
                line += u' ';
            }
            line += word;
        }
        text += line + u'\n';
    }
    if (!definition_.epilogue.isEmpty()) {
        text += u'\n' + definition_.epilogue;
    }
    return text;
}

// Matches any of an option's names, short or long, and returns the first option that has it. Help
// and unknown names give nullptr.
const Option* Command::findOption(const QString& name) const {
    const auto it = std::find_if(definition_.options.cbegin(), definition_.options.cend(),
                                 [&name](const Option& option) { return option.names.contains(name); });
    return it == definition_.options.cend() ? nullptr : &*it;
}

QStringList Command::joinOptionalValues(const QStringList& words, std::optional<QString>& lacksValue) const {
    // QCommandLineParser takes the program's name first.
    QStringList prepared{definition_.name};
    bool optionsEnded = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        // Plain words, a lone "-" (standard output) and everything after "--" pass through
        // unchanged.
        if (optionsEnded || !word.startsWith(u'-') || word == u"-"_s) {
            prepared << word;
            continue;
        }
        if (word == u"--"_s) {
            optionsEnded = true;
            prepared << word;
            continue;
        }
        // A word already in the form --name=value is left as it is.
        if (word.contains(u'=')) {
            prepared << word;
            continue;
        }
        const bool isLong = word.startsWith(u"--"_s);
        // Only a short option of exactly two characters, like "-w", is looked up; grouped flags
        // such as "-ab" are passed on for the parser to judge.
        const Option* option =
            isLong ? findOption(word.mid(2)) : (word.size() == 2 ? findOption(word.mid(1)) : nullptr);
        // Only the long form of an optional-value option is joined. For {"--week", "X"}, if
        // valueShape("X") holds the result is "--week=X"; otherwise it is "--week=" and X is
        // handled next as a word of its own.
        if (option != nullptr && option->valueShape != nullptr && isLong) {
            const bool next = i + 1 < words.size() && option->valueShape(words.at(i + 1));
            prepared << word + u'=' + (next ? words.at(++i) : QString());
            continue;
        }
        // An option needing a value that ends the words would get only the parser's untranslated
        // complaint, so it is recorded here for parse to report in the tool's own words.
        if (option != nullptr && !option->valueName.isEmpty() && i + 1 == words.size() && !lacksValue) {
            lacksValue = word;
        }
        prepared << word;
    }
    return prepared;
}

void Command::refuse(const QCommandLineParser& parser, const QStringList& words) const {
    // Unknown options are reported first, named in the tool's dash style.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        throw UsageError(
            QCoreApplication::translate("Command", "unknown option '%1'").arg(Arguments::shown(unknown.first())));
    }
    // The parser's own words are not translated: its one other complaint here, a flag given
    // a value (--all=3), is said in ours.
    for (const QString& word : words) {
        const qsizetype equals = word.indexOf(u'=');
        // equals > 2 requires a name between "--" and '='; a short option or "--=x" gives no
        // lookup.
        const Option* option = word.startsWith(u"--"_s) && equals > 2 ? findOption(word.mid(2, equals - 2)) : nullptr;
        if (option != nullptr && option->valueName.isEmpty()) {
            throw UsageError(QCoreApplication::translate("Command", "%1 takes no value").arg(word.left(equals)));
        }
    }
    // Anything else gets the parser's own text.
    throw UsageError(parser.errorText());
}

void Command::takeOptions(const QCommandLineParser& parser, Arguments& args) const {
    // optionNames lists the names as they were given on the command line, in order and once for
    // each time they appear, which lets the duplicate check below see repeats.
    for (const QString& name : parser.optionNames()) {
        const Option* option = findOption(name);
        if (option == nullptr) {
            continue; // help
        }
        // The key is the last name, so "-o" and "--output" are one entry, and giving both counts
        // as giving it twice.
        const QString& key = option->names.last();
        if (args.order_.contains(key) && !VELMORA_MUTANT("tool.given-twice")) {
            if (option->repeats) {
                // A repeating option's later appearances are skipped: parser.values already
                // collected every value on its first appearance.
                continue;
            }
            throw UsageError(QCoreApplication::translate("Command", "%1 is given twice").arg(Arguments::shown(name)));
        }
        args.order_ << key;
        // Flags are stored with an empty value so that isSet finds them. For an option with a
        // value, parser.value gives the last value given.
        args.values_.insert(key, option->valueName.isEmpty() ? QString() : parser.value(key));
        if (option->repeats) {
            args.repeated_.insert(key, parser.values(key));
        }
    }
}

void Command::takePositionals(QStringList positionals, Arguments& args) const {
    // Names the first missing word: with positionals {"OLD.mdb"} and none given, the message is
    // "OLD.mdb is needed".
    if (positionals.size() < definition_.positionals.size()) {
        throw UsageError(
            QCoreApplication::translate("Command", "%1 is needed").arg(definition_.positionals.at(positionals.size())));
    }
    if (!definition_.takesFolder && positionals.size() > definition_.positionals.size() &&
        !VELMORA_MUTANT("tool.extra-word")) {
        throw UsageError(QCoreApplication::translate("Command", "unexpected word '%1'")
                             .arg(positionals.at(definition_.positionals.size())));
    }
    // More than one extra word cannot all be FOLDER; the message names the first two of them.
    if (positionals.size() > definition_.positionals.size() + 1) {
        throw UsageError(QCoreApplication::translate("Command", "one folder only: '%1' and '%2'")
                             .arg(positionals.at(definition_.positionals.size()),
                                  positionals.at(definition_.positionals.size() + 1)));
    }
    if (positionals.size() > definition_.positionals.size()) {
        // The single extra word is FOLDER, taken from the end so the command's own words keep
        // their places.
        args.folder_ = positionals.takeLast();
    }
    args.positionals_ = positionals;
}

Arguments Command::parse(const QStringList& words) const {
    std::optional<QString> lacksValue;
    const QStringList prepared = joinOptionalValues(words, lacksValue);

    QCommandLineParser parser;
    const QCommandLineOption helpOption(kHelpNames);
    parser.addOption(helpOption);
    for (const Option& option : definition_.options) {
        parser.addOption(QCommandLineOption(option.names, option.description, option.valueName));
    }
    // The result is checked only after help, so --help works even alongside other mistakes.
    const bool parsed = parser.parse(prepared);

    Arguments args;
    if (parser.isSet(helpOption)) {
        args.help_ = true;
        return args;
    }
    // Checked before the parser's failure so that a missing value gets the tool's own message.
    if (lacksValue) {
        throw UsageError(QCoreApplication::translate("Command", "%1 needs a value").arg(*lacksValue));
    }
    if (!parsed) {
        refuse(parser, words);
    }
    // Options are taken before positionals, so a duplicate option is reported ahead of a missing
    // or extra word.
    takeOptions(parser, args);
    takePositionals(parser.positionalArguments(), args);
    return args;
}

int Command::execute(const QStringList& words, Streams io) {
    try {
        const Arguments args = parse(words);
        if (args.helpRequested()) {
            io.out << help();
            return 0;
        }
        // Exceptions thrown by run are caught by the same handlers as parse errors.
        return run(args, io);
    } catch (const UsageError& e) {
        io.err << u"velmora-journal: %1\n"_s.arg(e.message()) << usageLine()
               << QCoreApplication::translate("Command", "See 'velmora-journal %1 --help'.").arg(definition_.name)
               << u'\n';
        return 2;
    } catch (const Error& e) {
        io.err << u"velmora-journal: %1\n"_s.arg(failureText(e));
        return 1;
    } catch (const std::exception& e) {
        // The last word on anything a command did not foresee, memory running out included:
        // a message and exit code 1, never an abort.
        io.err << u"velmora-journal: %1\n"_s.arg(unexpectedFailure(e));
        return 1;
    } catch (...) {
        io.err << u"velmora-journal: "_s << QCoreApplication::translate("Command", "Unexpected failure") << u'\n';
        return 1;
    }
}

} // namespace velmora::tool
