// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/entrywriter.h"
#include "report/nameorder.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace velmora::report {

struct ThemeCount {
    QString label;
    qint64 entries;
};

// A report by day: entries under their day, counted per theme name for the day and for the period.
// Each format says how a day opens, how an entry reads and how a day and the period close.
class DayReport : public EntryWriter {
public:
    explicit DayReport(Language language) : language_(language), order_(language) {}
    void entry(const Entry& e) final;
    void end() final;

protected:
    virtual void dayStarts(const QString& date) = 0;
    // Within a day of a team's entries, before the first entry of each person.
    virtual void personStarts(const QString& person) { (void)person; }
    // `label`: the entry's theme label, the same text for every entry of that theme.
    virtual void dayEntry(const Entry& e, const QString& label) = 0;
    // `themes`: most entries first, then by label in the language's order.
    virtual void dayEnds(qint64 entries, const std::vector<ThemeCount>& themes) = 0;
    virtual void periodEnds(qint64 entries, qint64 days, const std::vector<ThemeCount>& themes) = 0;

private:
    int indexOf(const QString& label);
    void rankNames();
    std::vector<ThemeCount> ranked(const std::vector<int>& indices, const std::vector<qint64>& counts);
    void closeDay();

    Language language_;
    NameOrder order_;
    bool inDay_ = false;
    QString day_;
    std::optional<QString> person_;
    // Theme id (or none) to the index of its name; names, their counts of the day and of the period.
    QHash<qint64, int> themeIndex_;
    QHash<QString, int> nameIndex_;
    std::vector<QString> names_;
    std::vector<int> ranks_;
    std::vector<qint64> dayCounts_;
    std::vector<int> dayThemes_;
    std::vector<qint64> totals_;
    qint64 entries_ = 0;
    qint64 dayEntries_ = 0;
    qint64 days_ = 0;
};

} // namespace velmora::report
