// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/columnvalues.h"

#include "common/errors.h"
#include "store/largepages.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

namespace {

// Runs below this many are kept however many numbers they hold: a few irregular rows early on do
// not turn a column of a hundred thousand consecutive ids into one number a row.
constexpr qsizetype kRunsAlwaysKept = 64;

// From this size on a column's text buffer asks for large memory pages: a hundred thousand names
// fill a few MiB, and touching each small page of it for the first time costs more than reading
// the names.
constexpr std::size_t kLargeTextBytes = 2 * 1024 * 1024;

// Where a text may end in a column's buffer; ends are kept in 32 bits.
constexpr qsizetype kMaxTextEnd = std::numeric_limits<quint32>::max();

} // namespace

void ColumnValues::reserve(std::size_t rows, std::size_t unitsPerRow) {
    nulls_.reserve(rows);
    if (holds_ == Holds::Texts) {
        ends_.reserve(static_cast<qsizetype>(rows));
        texts_.reserve(static_cast<qsizetype>(std::min<std::size_t>(rows * unitsPerRow, kMaxTextEnd)));
        const auto bytes = static_cast<std::size_t>(texts_.capacity()) * sizeof(char16_t);
        if (bytes >= kLargeTextBytes) {
            adviseLargePages(texts_.constData(), bytes);
        }
    }
}

void ColumnValues::appendNull() {
    nulls_.push_back(true);
    if (holds_ == Holds::Integers) {
        if (numbersByRow_) {
            numbers_.push_back(0);
        }
    } else {
        endText();
    }
}

void ColumnValues::appendInteger(qint64 value) {
    if (holds_ == Holds::Integers) {
        appendNumber(value);
        nulls_.push_back(false);
        return;
    }
    const std::size_t row = size();
    const QString text = QString::number(value);
    appendText(text);
    others_.emplace(row, QVariant::fromValue(value));
}

void ColumnValues::appendText(QStringView text) {
    const std::size_t row = size();
    if (holds_ == Holds::Texts) {
        if (text.size() > kMaxTextEnd - texts_.size()) {
            throw EDatabaseError(
                u"The texts of a column are too long to hold together (over %1 characters)"_s.arg(kMaxTextEnd));
        }
        texts_.append(text);
        endText();
        nulls_.push_back(false);
        return;
    }
    if (numbersByRow_) {
        numbers_.push_back(0);
    }
    nulls_.push_back(false);
    others_.emplace(row, text.toString());
}

void ColumnValues::append(const QVariant& value) {
    if (value.isNull()) {
        appendNull();
    } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        appendInteger(value.toLongLong());
    } else if (holds_ == Holds::Texts && nulls_.empty()) {
        // The first row of a text column shares the text it is given instead of copying it: a
        // table that keeps only the row posted last holds a long note once, not twice. One text
        // is never longer than SQLite's own limit, far below what an end holds.
        texts_ = value.toString();
        endText();
        nulls_.push_back(false);
    } else {
        appendText(value.toString());
    }
}

void ColumnValues::appendNumber(qint64 value) {
    const std::size_t row = size();
    if (numbersByRow_) {
        numbers_.push_back(value);
        return;
    }
    if (!runs_.isEmpty()) {
        const Run& last = runs_.back();
        // Unsigned, so that the step from the largest number to the smallest wraps instead of overflowing.
        const auto expected = static_cast<qint64>(static_cast<quint64>(last.first) + (row - last.row));
        if (value == expected) {
            return;
        }
    }
    runs_.push_back({row, value});
    // A run takes two numbers' room; past half as many runs as rows, one number a row is smaller.
    if (runs_.size() > kRunsAlwaysKept && static_cast<std::size_t>(runs_.size()) * 2 > row + 1) {
        numbers_.reserve(static_cast<qsizetype>(row + 1));
        for (std::size_t r = 0; r <= row; ++r) {
            numbers_.push_back(number(r));
        }
        runs_ = {};
        numbersByRow_ = true;
    }
}

qint64 ColumnValues::number(std::size_t row) const {
    if (numbersByRow_) {
        return numbers_[static_cast<qsizetype>(row)];
    }
    const auto after =
        std::upper_bound(runs_.begin(), runs_.end(), row, [](std::size_t r, const Run& run) { return r < run.row; });
    if (after == runs_.begin()) {
        return 0; // no number before this row: it holds no value, or one kept aside
    }
    const Run& run = *(after - 1);
    return static_cast<qint64>(static_cast<quint64>(run.first) + (row - run.row));
}

void ColumnValues::endText() {
    ends_.push_back(static_cast<quint32>(texts_.size()));
}

void ColumnValues::clear() {
    nulls_.clear();
    runs_.clear();
    numbers_.clear();
    numbersByRow_ = false;
    texts_.clear();
    ends_.clear();
    others_.clear();
}

QVariant ColumnValues::value(std::size_t row) const {
    if (nulls_[row]) {
        return {};
    }
    if (const auto other = others_.find(row); other != others_.end()) {
        return other->second;
    }
    if (holds_ == Holds::Integers) {
        return QVariant::fromValue(number(row));
    }
    return textView(row).toString();
}

QStringView ColumnValues::textView(std::size_t row) const {
    if (holds_ != Holds::Texts || row >= static_cast<std::size_t>(ends_.size())) {
        return {};
    }
    const auto i = static_cast<qsizetype>(row);
    const qsizetype begin = i == 0 ? 0 : ends_[i - 1];
    return QStringView(texts_).sliced(begin, ends_[i] - begin);
}

} // namespace velmora::store
