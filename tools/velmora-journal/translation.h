// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTranslator>

#include <memory>

namespace velmora::tool {

// The tool's messages in the first of the locale's languages it has a translation for, as
// QLocale::system().uiLanguages() lists them (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG), installed
// on the application. Under the C locale, where English (the source texts) comes first, or where
// none is there: the English one, which holds only the singular and plural forms of the texts with
// a count.
std::unique_ptr<QTranslator> installTranslation();

// Whether the translation installTranslation chose is the Russian one.
bool speaksRussian();

} // namespace velmora::tool
