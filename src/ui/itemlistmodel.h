// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/itemtexts.h"

#include <QAbstractListModel>
#include <QStringList>

#include <memory>
#include <vector>

namespace velmora::ui {

// The items of a list box, one text each and nothing else, appended in runs: texts of its own, or
// a run of texts kept elsewhere (ItemTexts), which it reads where they are kept. A box of a hundred
// thousand items then costs what it draws, not an item object per text.
class ItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ItemListModel(QObject* parent = nullptr);

    void clear();
    void append(const QStringList& texts);
    // The run is read from here on, and must outlive its place in the list (until clear()).
    void append(std::shared_ptr<const ItemTexts> texts);

    QString text(int row) const;
    // The first item, from `from` on, that begins with `prefix`; -1 for none.
    int findPrefix(QStringView prefix, int from = 0, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The open list's search by typed letters asks for the first item that begins with them: that
    // one is found in place, without a text made for every item it passes. Any other search is
    // the model's usual one.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    // A run of items from row `first` on: its own texts, or texts kept elsewhere.
    struct Run {
        int first = 0;
        QStringList own;
        std::shared_ptr<const ItemTexts> kept;
    };

    const Run* runOf(int row) const;

    std::vector<Run> runs_;
    int count_ = 0;
};

} // namespace velmora::ui
