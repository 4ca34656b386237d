// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Notes for the benchmarks to write: the same texts in every run, so figures compare.

#include <QString>

#include <array>

namespace velmora::bench {

using namespace Qt::Literals::StringLiterals;

// Notes as people write them, Cyrillic included, one line and several, short and long.
inline const std::array<QString, 6>& sampleNotes() {
    static const std::array<QString, 6> notes = {
        u"Созвон с клиентом по договору, сроки сдвинулись на неделю."_s,
        u"Fixed the report export; tests pass again after the database update."_s,
        u"Совещание по проекту.\nОбсудили бюджет на квартал, план выполнен частично, ждём ответа от "
        u"поставщика.\nЗавтра продолжить работу над документацией и написать письмо в бухгалтерию."_s,
        u"Сборка прошла."_s,
        u"Deployed to staging; backup checked. Написал письмо отделу кадров про командировку, "
        u"invoice sent to the supplier, waiting for their answer on the next quarter."_s,
        QString(300, u'ж'),
    };
    return notes;
}

} // namespace velmora::bench
