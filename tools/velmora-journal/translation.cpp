// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

namespace velmora::tool {

namespace {

QString environment(const char* name) {
    return QString::fromLocal8Bit(qgetenv(name));
}

// "ru_RU.UTF-8@euro" -> "ru_RU"
QString withoutEncoding(QString name) {
    const qsizetype cut = name.indexOf(u'.');
    if (cut >= 0) {
        name.truncate(cut);
    }
    if (const qsizetype at = name.indexOf(u'@'); at >= 0) {
        name.truncate(at);
    }
    return name;
}

bool russian = false;

bool isPlainLocale(const QString& name) {
    return name.isEmpty() || name == u"C"_s || name == u"POSIX"_s || name.startsWith(u"C."_s);
}

} // namespace

QStringList wantedLanguages() {
    QString messages;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        messages = environment(variable);
        if (!messages.isEmpty()) {
            break;
        }
    }
    if (isPlainLocale(messages)) {
        return {};
    }
    QStringList wanted;
    for (const QString& language : environment("LANGUAGE").split(u':', Qt::SkipEmptyParts)) {
        wanted << withoutEncoding(language);
    }
    wanted << withoutEncoding(messages);
    wanted.removeAll(QString());
    return wanted;
}

std::unique_ptr<QTranslator> installTranslation() {
    for (const QString& language : wantedLanguages()) {
        if (language == u"en"_s || language.startsWith(u"en_"_s)) {
            break;
        }
        auto translator = std::make_unique<QTranslator>();
        // load() also tries the name cut at each '_' from the end: ru_RU finds the "ru" translation.
        if (translator->load(u"velmora-journal_"_s + language, u":/i18n"_s) &&
            QCoreApplication::installTranslator(translator.get())) {
            russian = language == u"ru"_s || language.startsWith(u"ru_"_s);
            return translator;
        }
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
