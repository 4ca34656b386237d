// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// FOLDER, the last word of every command. Paths stay bytes in text (see common/localpath.h) all the
// way to the file: a folder whose name is not valid UTF-8 is still the folder the user named.
namespace velmora::tool {

// The folder velmora-journal lies in, with a trailing slash: where an installed velmora looks for its journal.
QString ownFolder();

// `path` made absolute against the current folder, its bytes kept. Throws Error when the current
// folder cannot be told.
QString absolutePath(const QString& path);

// The journal db.mdb in `folder`, as an absolute path. Throws Error when there is no such folder, or
// it is a file.
QString journalIn(const QString& folder);

} // namespace velmora::tool
