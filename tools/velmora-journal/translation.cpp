// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation.h"

#include <QCoreApplication>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

bool russian = false;

// Whether the messages' locale is C or POSIX: gettext then ignores LANGUAGE, so LC_ALL=C means the
// English source texts. Qt's list of languages takes LANGUAGE regardless, so this one rule is
// read here; which variable wins, the LANGUAGE list and the fallbacks are QLocale's.
bool plainMessagesLocale() {
    QByteArray messages;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = qgetenv(variable);
        if (!messages.isEmpty()) {
            break;
        }
    }
    return messages.isEmpty() || messages == "C" || messages == "POSIX" || messages.startsWith("C.");
}

} // namespace

std::unique_ptr<QTranslator> installTranslation() {
    auto translator = std::make_unique<QTranslator>();
    // load() tries each of the locale's languages in turn, most wanted first, each also cut at
    // its '_' ("ru_RU" finds "ru"); English, the sources' own, has a file of its own and so wins
    // where it comes first.
    if (!plainMessagesLocale() && translator->load(QLocale::system(), u"velmora-journal"_s, u"_"_s, u":/i18n"_s) &&
        QCoreApplication::installTranslator(translator.get())) {
        russian = QLocale(translator->language()).language() == QLocale::Russian;
        return translator;
    }
    // A source text names a count in one form only: "1 themes" without this.
    auto english = std::make_unique<QTranslator>();
    if (english->load(u"velmora-journal_en"_s, u":/i18n"_s) && QCoreApplication::installTranslator(english.get())) {
        return english;
    }
    return nullptr;
}

bool speaksRussian() {
    return russian;
}

} // namespace velmora::tool
