// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/documenttext.h"

#include "report/reportwords.h"

#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

namespace velmora::report {

namespace {

// Loaded once per language from the library's resources: nothing is looked up beside the program.
// English is the sources' own language; its file holds only the texts with a count.
const QTranslator& translator(Language language) {
    static const auto load = [](const QString& name) {
        auto* loaded = new QTranslator; // kept for the program's life
        const bool found = loaded->load(name, u":/i18n"_s);
        Q_ASSERT(found);
        Q_UNUSED(found);
        return loaded;
    };
    static const QTranslator* const russian = load(u"velmora-documents_ru"_s);
    static const QTranslator* const english = load(u"velmora-documents_en"_s);
    return language == Language::Russian ? *russian : *english;
}

// The count as the plural rules take it: an int that keeps the last two digits of the magnitude,
// and 1 only for one, so counts past 2^31 take their right form and a negative count that of its
// magnitude.
int formCount(qint64 n) {
    const qint64 lastTwo = n < 0 ? -(n % 100) : n % 100;
    const bool small = n > -100 && n < 100;
    return static_cast<int>(small ? lastTwo : 100 + lastTwo);
}

QString translated(Language language, DocumentText text, int n) {
    const QString found = translator(language).translate(text.context, text.source, nullptr, n);
    return found.isEmpty() ? QString::fromUtf8(text.source) : found;
}

} // namespace

QString said(Language language, DocumentText text) {
    return translated(language, text, -1);
}

QString said(Language language, DocumentText text, qint64 n) {
    return translated(language, text, formCount(n)).replace(u"%n"_s, number(language, n));
}

} // namespace velmora::report
