// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/period.h"

#include <QCollator>
#include <QString>

namespace velmora::report {

// Names in the order a reader of the language looks them up in: Ё between Е and Ж, letter case
// ignored. Names the collation holds equal then go in code order, so the order is always the same.
class NameOrder {
public:
    explicit NameOrder(Language language);
    bool operator()(const QString& a, const QString& b) const;

private:
    QCollator collator_;
};

} // namespace velmora::report
