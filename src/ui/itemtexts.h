// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace velmora::ui {

// A run of a list's item texts that someone else keeps: a list over it copies none of them and
// asks only for the items it draws or searches. The texts must not change while a list shows them.
class ItemTexts {
public:
    ItemTexts() = default;
    virtual ~ItemTexts() = default;
    ItemTexts(const ItemTexts&) = delete;
    ItemTexts& operator=(const ItemTexts&) = delete;

    virtual int count() const = 0;
    virtual QString text(int index) const = 0;
    // The first item, from `from` on, that begins with `prefix`; -1 for none. A keeper that can
    // compare in place overrides it, so that a search makes no copy of each text it passes.
    virtual int findPrefix(QStringView prefix, int from, Qt::CaseSensitivity cs) const;
};

} // namespace velmora::ui
