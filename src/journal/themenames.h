// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/itemtexts.h"

#include <cstddef>

namespace velmora::store {
class TADOTable;
class TWideStringField;
} // namespace velmora::store

namespace velmora::journal {

// The names of the rows the table Themes holds now, as the theme box's items: read through the
// name field where the table keeps them, so a hundred thousand themes reach the box without a copy.
// The ui layer defines what a box reads and knows no store; this is where the two meet.
//
// Rows posted later are not among them: the list shows the table as it was at the refill, as a
// list filled with copies would. Should the table close while the box still shows them, they read
// as empty texts.
class ThemeNames final : public ui::ItemTexts {
public:
    ThemeNames(const store::TADOTable& table, const store::TWideStringField& name);

    int count() const override { return count_; }
    QString text(int index) const override;
    int findPrefix(QStringView prefix, int from, Qt::CaseSensitivity cs) const override;

private:
    const store::TWideStringField& name_;
    int count_;
};

} // namespace velmora::journal
