// SPDX-License-Identifier: GPL-3.0-or-later
#include "advice/advice.h"

#include "advice/shellcommand.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::advice {

// Every command names velmora-journal, through toolBeside, by its full path when it is executable
// in remedy.toolFolder.
QString adviceFor(const Remedy& remedy) {
    switch (remedy.kind) {
    case Remedy::Kind::None:
        return {};
    case Remedy::Kind::MakeJournal:
        return QCoreApplication::translate("Advice", "Make a new one with this command:\n%1")
            .arg(initCommand(toolBeside(remedy.toolFolder), remedy.path));
    case Remedy::Kind::MakeJournalInPlace:
        return QCoreApplication::translate("Advice", "Make a new one in its place with this command:\n%1")
            .arg(initCommand(toolBeside(remedy.toolFolder), remedy.path));
    case Remedy::Kind::RestoreOrMakeJournal:
        return QCoreApplication::translate("Advice", "Put the journal back there (from a backup), or make a new, "
                                                     "empty one there with this command:\n%1")
            .arg(initCommand(toolBeside(remedy.toolFolder), remedy.path));
    case Remedy::Kind::ImportOldJournal:
        // Only the import command names old.mdb in the folder, which matches the sentence's
        // rename.
        return QCoreApplication::translate("Advice", "Rename it to old.mdb, then bring it across with:\n%1")
            .arg(importCommand(toolBeside(remedy.toolFolder), remedy.path));
    case Remedy::Kind::MoveAside:
        return QCoreApplication::translate("Advice", "Move it away first, for example with:\n%1")
            .arg(moveAsideCommand(remedy.path));
    }
    // This is reached only when kind holds a value outside the enumerators.
    return {};
}

QString advisedMessage(const Error& error) {
    const QString advice = adviceFor(error.remedy());
    // The advice follows the message after a single space. With no remedy, the message comes back
    // unchanged.
    return advice.isEmpty() ? error.message() : error.message() + u' ' + advice;
}

// The remedy is cleared afterwards, so a second call does not add the advice again.
void completeMessage(Error& error) {
    if (error.remedy().kind != Remedy::Kind::None) {
        error.setMessage(advisedMessage(error));
        error.setRemedy({});
    }
}

} // namespace velmora::advice
