// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"

#include <QString>

namespace velmora::store {

// Who may write the folder a journal lies in, where that is the question: the folder's group, and
// whether the running user belongs to it.
struct FolderAccess {
    QString group;       // the folder's group; empty when unknown
    bool member = false; // the running user is in that group
};

// What the system says about the folder of `file`.
FolderAccess folderAccessOf(const QString& file);

// A failure of the journal explained in Russian, for the paragraph that follows the error's own
// message: what happened, to which file, and what to do. From the engine's result code and the
// system's error number alone, never from the engine's English text; empty when the cause is
// one this table does not know. `access` matters only where the failure is one of permission.
QString explainFailure(const FailureCause& cause, const FolderAccess& access);
// The same, with what the system says about the file's folder now.
QString explainFailure(const FailureCause& cause);

} // namespace velmora::store
