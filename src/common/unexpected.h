// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <new>

namespace velmora {

// One line for a failure that no part of the program foresaw: the last word of a command or an
// import, which must end with a message and an exit code rather than an abort.
inline QString unexpectedFailure(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        return QCoreApplication::translate("Unexpected", "Out of memory");
    }
    return QCoreApplication::translate("Unexpected", "Unexpected failure: %1")
        .arg(QString::fromLocal8Bit(e.what()).simplified());
}

} // namespace velmora
