// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <memory>

namespace velmora {

// What lay beneath a failure of the journal, for the explanation a user reads beside its message:
// the database engine's extended result code, the system's error number, the file concerned.
struct FailureCause {
    int engineCode = 0; // SQLite's extended result code; 0 when none
    int systemCode = 0; // errno; 0 when none
    QString file;

    bool isEmpty() const noexcept { return engineCode == 0 && systemCode == 0; }
};

// What a person can run to mend a failure. The layer that meets the failure says what is wrong
// and where; the words and the command are the advice's (advice/advice.h), which completes the
// message with them for the window and the tool alike.
struct Remedy {
    enum class Kind {
        None,
        MakeJournal,          // no journal there: make one in `path`
        MakeJournalInPlace,   // an empty file in the journal's place: make one there, in `path`
        RestoreOrMakeJournal, // a link's end is gone: put the journal back, or make one in `path`
        ImportOldJournal,     // an Access journal in the journal's place: rename it and bring it into `path`
        MoveAside,            // the file `path` would spoil a new journal: move it away
    };
    Kind kind = Kind::None;
    QString path;       // the folder (ending in "/") to make the journal in, or the file to move
    QString toolFolder; // where velmora-journal is looked for: beside the journal named, as when installed
};

// Base of every error the program raises on purpose. The message is what the user sees in the
// error box; an error may wrap a cause, and the box then shows the innermost message that is not empty.
class Error : public std::exception {
public:
    explicit Error(QString message, std::shared_ptr<const Error> inner = {})
        : message_(std::move(message)), inner_(std::move(inner)), utf8_(message_.toUtf8()) {}

    const QString& message() const noexcept { return message_; }
    const Error* inner() const noexcept { return inner_.get(); }
    const char* what() const noexcept override { return utf8_.constData(); }

    // The cause this error carries, and the innermost one of its chain that is not empty.
    const FailureCause& cause() const noexcept { return cause_; }
    void setCause(FailureCause cause) { cause_ = std::move(cause); }
    const FailureCause* innermostCause() const {
        const FailureCause* deepest = cause_.isEmpty() ? nullptr : &cause_;
        for (const Error* e = inner(); e != nullptr; e = e->inner()) {
            if (!e->cause().isEmpty()) {
                deepest = &e->cause();
            }
        }
        return deepest;
    }

    // What can be run to mend it; Kind::None when the message says all there is.
    const Remedy& remedy() const noexcept { return remedy_; }
    void setRemedy(Remedy remedy) { remedy_ = std::move(remedy); }

    // The message made whole by a layer that knows more (the advice a remedy stands for).
    void setMessage(QString message) {
        message_ = std::move(message);
        utf8_ = message_.toUtf8();
    }

    QString innermostMessage() const {
        const Error* deepest = this;
        for (const Error* e = inner(); e != nullptr; e = e->inner()) {
            if (!e->message().isEmpty()) {
                deepest = e;
            }
        }
        return deepest->message();
    }

private:
    QString message_;
    std::shared_ptr<const Error> inner_;
    QByteArray utf8_;
    FailureCause cause_;
    Remedy remedy_;
};

// `error` carrying `cause`, to be thrown as its own type: throw withCause(EEngineError(...), cause).
template <typename E> E withCause(E error, FailureCause cause) {
    error.setCause(std::move(cause));
    return error;
}

// `error` carrying `remedy`, to be thrown as its own type.
template <typename E> E withRemedy(E error, Remedy remedy) {
    error.setRemedy(std::move(remedy));
    return error;
}

// A data component or the journal refused an operation.
class EDatabaseError : public Error {
public:
    using Error::Error;
};

// The journal's database engine reported a failure (open, read, schema).
class EEngineError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A file given to a command cannot be read as what it should be (a damaged or foreign Access
// journal, an unreadable source). The message names the file and says what is wrong.
class EFileError : public Error {
public:
    using Error::Error;
};

// A value could not be converted, such as a date that does not exist.
class EConvertError : public Error {
public:
    using Error::Error;
};

} // namespace velmora
