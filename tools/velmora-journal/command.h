// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands.h"

#include "common/errors.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QCommandLineParser;

namespace velmora::tool {

// Words on the command line that make no sense: the command answers with exit code 2.
class UsageError : public Error {
public:
    using Error::Error;
};

struct Option {
    QStringList names{};   // short and long, without dashes: {"o", "output"}; the last one is the option's key
    QString valueName{};   // empty for a flag
    QString description{}; // one line for --help
    // For an option whose value may be left out (--week [DAY]): the next word is its value only when
    // this says it has the shape of one. QCommandLineParser has no such options, so the frame joins
    // them into --name=value before it parses.
    bool (*valueShape)(const QString&) = nullptr;
    // May be given more than once; Arguments::values() has every value, in order.
    bool repeats = false;
};

// What the command line said, once parsed.
class Arguments {
public:
    bool helpRequested() const noexcept { return help_; }
    // Options by their key (the last of their names).
    bool isSet(const QString& key) const { return values_.contains(key); }
    std::optional<QString> value(const QString& key) const;
    // Every value of an option that repeats, in the order given.
    QStringList values(const QString& key) const { return repeated_.value(key); }
    // The keys of the options given, in the order they were given.
    const QStringList& order() const noexcept { return order_; }
    // The command's own positional words (FOLDER not among them).
    const QStringList& positionals() const noexcept { return positionals_; }
    // FOLDER: the one given, or the folder the tool lies in.
    QString folder() const;

    // How messages name an option: --output, -o.
    static QString shown(const QString& name);

private:
    friend class Command;
    bool help_ = false;
    QHash<QString, QString> values_;
    QHash<QString, QStringList> repeated_;
    QStringList order_;
    QStringList positionals_;
    std::optional<QString> folder_;
};

// One command of velmora-journal: its name, summary, options and positional words, --help from them,
// and the same rules for every command: an optional last word FOLDER (default: the tool's own
// folder), each option at most once unless it repeats, exit code 2 with the usage line for words it cannot take.
class Command {
public:
    struct Definition {
        QString name{};
        QString summary{};         // one line for the tool's list of commands
        QStringList synopsis{};    // the options part of the usage line: {"[--again]", "[--truncate-names]"}
        QStringList positionals{}; // required words before FOLDER: {"OLD.mdb"}
        QString about{};           // paragraphs between the usage line and the options
        std::vector<Option> options{};
        QString epilogue{};      // after the options: exit codes and the like
        bool takesFolder = true; // false for a command that works on no journal
    };

    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    const QString& name() const noexcept { return definition_.name; }
    const QString& summary() const noexcept { return definition_.summary; }
    QString usageLine() const;
    // `text` with the help's placeholders (FOLDER, DAY, YYYY-MM-DD, …) in the messages' language.
    static QString localPlaceholders(const QString& text);
    QString help() const;

    // Reads the words after the command's name. Throws UsageError for what it cannot take.
    Arguments parse(const QStringList& words) const;
    // Parses and runs; prints --help or a usage error itself. A command made of commands of its
    // own (team create, team push) hands the words on instead.
    virtual int execute(const QStringList& words, Streams io);

protected:
    explicit Command(Definition definition);
    // Throws what it cannot do: the frame prints an Error's message with exit code 1, and answers
    // a UsageError as for a word it cannot parse.
    virtual int run(const Arguments& args, Streams io) = 0;

private:
    const Option* findOption(const QString& name) const;
    // parse's steps. The words for QCommandLineParser, each optional value joined to its option
    // (--week DAY as --week=DAY); `lacksValue` gets the option that ends the words without the
    // value it needs.
    QStringList joinOptionalValues(const QStringList& words, std::optional<QString>& lacksValue) const;
    // Throws the UsageError that says why the parser refused `words`.
    [[noreturn]] void refuse(const QCommandLineParser& parser, const QStringList& words) const;
    // The options given, each at most once unless it repeats.
    void takeOptions(const QCommandLineParser& parser, Arguments& args) const;
    // The command's positional words, and FOLDER after them.
    void takePositionals(QStringList positionals, Arguments& args) const;

    Definition definition_;
};

} // namespace velmora::tool
