// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/dayreport.h"

#include "report/reportwords.h"

#include <algorithm>
#include <limits>

namespace velmora::report {

namespace {
constexpr qint64 kNoThemeKey = std::numeric_limits<qint64>::min();
} // namespace

void DayReport::entry(const Entry& e) {
    if (!inDay_ || (e.date.constData() != day_.constData() && e.date != day_)) {
        closeDay();
        inDay_ = true;
        day_ = e.date;
        dayEntries_ = entries_;
        // Entries without a day are a group of their own, not a day.
        if (!e.date.isNull()) {
            ++days_;
        }
        dayStarts(e.date);
        person_.reset();
    }
    if (e.person && e.person != person_) {
        person_ = e.person;
        personStarts(*e.person);
    }
    // Counted by theme id, named when written: a hash of integers per entry, not of texts.
    const qint64 key = e.themeId.value_or(kNoThemeKey);
    auto known = themeIndex_.constFind(key);
    if (known == themeIndex_.cend()) {
        known = themeIndex_.insert(key, indexOf(shownTheme(language_, e)));
    }
    const int index = *known;
    if (dayCounts_[static_cast<std::size_t>(index)]++ == 0) {
        dayThemes_.push_back(index);
    }
    ++entries_;
    dayEntry(e, names_[static_cast<std::size_t>(index)]);
}

void DayReport::end() {
    closeDay();
    std::vector<int> all;
    for (std::size_t i = 0; i < totals_.size(); ++i) {
        if (totals_[i] > 0) {
            all.push_back(static_cast<int>(i));
        }
    }
    periodEnds(entries_, days_, ranked(all, totals_));
}

// One index per theme name: themes of the same name count as one, as the reader sees one name.
int DayReport::indexOf(const QString& label) {
    auto it = nameIndex_.constFind(label);
    if (it == nameIndex_.cend()) {
        it = nameIndex_.insert(label, static_cast<int>(names_.size()));
        names_.push_back(label);
        dayCounts_.push_back(0);
        totals_.push_back(0);
    }
    return *it;
}

// The names' places in the language's order, sorted again only when a name was added.
void DayReport::rankNames() {
    if (ranks_.size() == names_.size()) {
        return;
    }
    std::vector<int> order(names_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        return order_(names_[static_cast<std::size_t>(a)], names_[static_cast<std::size_t>(b)]);
    });
    ranks_.assign(names_.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        ranks_[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }
}

// Most entries first, then by name, so equal counts come out in the same order every time.
std::vector<ThemeCount> DayReport::ranked(const std::vector<int>& indices, const std::vector<qint64>& counts) {
    rankNames();
    std::vector<int> order = indices;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const qint64 ca = counts[static_cast<std::size_t>(a)];
        const qint64 cb = counts[static_cast<std::size_t>(b)];
        return ca != cb ? ca > cb : ranks_[static_cast<std::size_t>(a)] < ranks_[static_cast<std::size_t>(b)];
    });
    std::vector<ThemeCount> list;
    list.reserve(order.size());
    for (int i : order) {
        list.push_back({names_[static_cast<std::size_t>(i)], counts[static_cast<std::size_t>(i)]});
    }
    return list;
}

void DayReport::closeDay() {
    if (!inDay_) {
        return;
    }
    inDay_ = false;
    const std::vector<ThemeCount> themes = ranked(dayThemes_, dayCounts_);
    for (int i : dayThemes_) {
        totals_[static_cast<std::size_t>(i)] += dayCounts_[static_cast<std::size_t>(i)];
        dayCounts_[static_cast<std::size_t>(i)] = 0;
    }
    dayThemes_.clear();
    dayEnds(entries_ - dayEntries_, themes);
}

} // namespace velmora::report
