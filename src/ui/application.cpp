// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/application.h"

#include "common/folderpath.h"
#include "common/localpath.h"
#include "ui/dialogs.h"

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

// Takes the name that fileNameOf gives, cuts it at its first dot and sets it in sentence case:
// "VELMORA.journal.exe" becomes "Velmora"; an empty name gives an empty title.
QString titleFromProgramPath(const QString& programPath) {
    QString name = fileNameOf(programPath);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) {
        name.truncate(dot);
    }
    return name.left(1).toUpper() + name.mid(1).toLower();
}

namespace {
// One string for the whole process, shared by overrideProgramFilePath and programFilePath; empty
// means no override.
QString& programFilePathOverride() {
    static QString path;
    return path;
}
} // namespace

void overrideProgramFilePath(const QString& path) {
    programFilePathOverride() = path;
}

// An empty override counts as none, so overriding with "" goes back to the running program's path.
QString programFilePath() {
    if (!programFilePathOverride().isEmpty()) {
        return programFilePathOverride();
    }
    // Kept as bytes in text (see localpath.h): a folder whose name is not valid UTF-8 must lead
    // to the journal beside the program all the same.
    return runningProgramPath();
}

QString applicationTitle() {
    return titleFromProgramPath(programFilePath());
}

QString errorBoxText(const QString& message) {
    // Only a last character above '.' gets a full stop: "Disk full" becomes "Disk full.", while
    // "Done!" or "(see log)" stay as they are.
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + u'.';
    }
    return message;
}

namespace {
// Starts empty, so showError adds nothing until setErrorExplanation is called.
std::function<QString(const Error&)>& errorExplanation() {
    static std::function<QString(const Error&)> explain;
    return explain;
}
} // namespace

void setErrorExplanation(std::function<QString(const Error&)> explain) {
    errorExplanation() = std::move(explain);
}

void showError(const Error& error) {
    QString text = errorBoxText(error.innermostMessage());
    if (const auto& explain = errorExplanation()) {
        if (const QString more = explain(error); !more.isEmpty()) {
            text += u"\n\n"_s + more;
        }
    }
    const auto& box = dialogs().errorBox;
    box(applicationTitle(), text);
}

// Being noexcept, it catches everything: an error is shown and gives false, and an empty handler
// counts as success.
bool runHandler(const std::function<void()>& handler) noexcept {
    try {
        if (handler) {
            handler();
        }
        return true;
    } catch (const Error& e) {
        showError(e);
    } catch (const std::exception& e) {
        showError(Error(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        showError(Error(u"Unknown error"_s));
    }
    return false;
}

} // namespace velmora::ui
