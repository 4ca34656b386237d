// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTranslator>

#include <memory>

namespace velmora::tool {

// The languages a person asked for, most wanted first, read as gettext reads them: LC_ALL, then
// LC_MESSAGES, then LANG name the messages' locale; LANGUAGE, a list separated by colons, comes
// before it but counts only when that locale is not C or POSIX (so LC_ALL=C always means the
// English source texts). Each name without its encoding or modifier: "ru_RU", "ru".
QStringList wantedLanguages();

// The tool's messages in the first wanted language it has a translation for, installed on the
// application; when English (the source texts) comes first or none is there, the English one,
// which holds only the singular and plural forms of the texts with a count.
std::unique_ptr<QTranslator> installTranslation();

// Whether the translation installTranslation chose is the Russian one.
bool speaksRussian();

} // namespace velmora::tool
