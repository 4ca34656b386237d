// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/itemlistmodel.h"

#include <algorithm>

namespace velmora::ui {

ItemListModel::ItemListModel(QObject* parent) : QAbstractListModel(parent) {}

void ItemListModel::clear() {
    // A reset, not a row removal: views drop every row at once, and runs_ and count_ empty
    // together.
    beginResetModel();
    runs_.clear();
    count_ = 0;
    endResetModel();
}

void ItemListModel::append(const QStringList& texts) {
    // Nothing to insert, and beginInsertRows needs at least one row.
    if (texts.isEmpty()) {
        return;
    }
    // Appending 2 items to 3 announces rows 3 to 4.
    beginInsertRows(QModelIndex(), count_, count_ + static_cast<int>(texts.size()) - 1);
    // Single additions in a row join one run, so that a lookup walks few runs.
    if (runs_.empty() || runs_.back().kept) {
        // A new run starts at the current end when there is none or the last is kept elsewhere;
        // since first is always count_, runs_ stays sorted by first.
        runs_.push_back({count_, {}, nullptr});
    }
    runs_.back().own += texts;
    count_ += static_cast<int>(texts.size());
    endInsertRows();
}

void ItemListModel::append(std::shared_ptr<const ItemTexts> texts) {
    // A null keeper or an empty run adds nothing and announces no rows.
    if (!texts || texts->count() <= 0) {
        return;
    }
    const int added = texts->count();
    beginInsertRows(QModelIndex(), count_, count_ + added - 1);
    runs_.push_back({count_, {}, std::move(texts)});
    count_ += added;
    endInsertRows();
}

const ItemListModel::Run* ItemListModel::runOf(int row) const {
    if (row < 0 || row >= count_) {
        return nullptr;
    }
    // The first run starting after row, minus one, holds row. With runs at 0 and 5, row 5 takes
    // the second run. No run is empty and the first starts at 0, so a row in range always lands in
    // a run.
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), row, [](int r, const Run& run) { return r < run.first; });
    return &*(after - 1);
}

QString ItemListModel::text(int row) const {
    const Run* run = runOf(row);
    if (run == nullptr) {
        return {};
    }
    const int i = row - run->first;
    return run->kept ? run->kept->text(i) : run->own.at(i);
}

int ItemListModel::findPrefix(QStringView prefix, int from, Qt::CaseSensitivity cs) const {
    for (const Run& run : runs_) {
        const int size = run.kept ? run.kept->count() : static_cast<int>(run.own.size());
        // Runs wholly before `from` are skipped; the run holding it is searched from its offset,
        // later runs from their start.
        if (run.first + size <= from) {
            continue;
        }
        const int begin = std::max(from - run.first, 0);
        if (run.kept) {
            // A kept run asks its keeper, which may compare in place, and the keeper's index is
            // turned back into a row.
            if (const int i = run.kept->findPrefix(prefix, begin, cs); i >= 0) {
                return run.first + i;
            }
            continue;
        }
        for (int i = begin; i < size; ++i) {
            if (run.own.at(i).startsWith(prefix, cs)) {
                return run.first + i;
            }
        }
    }
    return -1;
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : count_;
}

QModelIndexList ItemListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                     Qt::MatchFlags flags) const {
    const bool startsWith = (flags & Qt::MatchTypeMask).toInt() == Qt::MatchStartsWith;
    // Only a single-hit starts-with search of the text, from a valid row of this model, takes the
    // fast path; any other search goes to the base class.
    if (hits != 1 || !startsWith || flags.testAnyFlag(Qt::MatchRecursive) ||
        (role != Qt::DisplayRole && role != Qt::EditRole) || !start.isValid() || start.model() != this) {
        return QAbstractListModel::match(start, role, value, hits, flags);
    }
    const Qt::CaseSensitivity cs = flags.testAnyFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString prefix = value.toString();
    // The start row itself is a candidate.
    int row = findPrefix(prefix, start.row(), cs);
    // Nothing from the start on: a match from the top can only lie before it.
    if (row < 0 && flags.testAnyFlag(Qt::MatchWrap)) {
        row = findPrefix(prefix, 0, cs);
    }
    return row < 0 ? QModelIndexList() : QModelIndexList{index(row)};
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    // Display and edit roles both give the item's text; every other role is empty.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return text(index.row());
}

} // namespace velmora::ui
