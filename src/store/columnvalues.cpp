#include "store/columnvalues.h"

namespace velmora::store {

void ColumnValues::reserve(std::size_t rows, std::size_t unitsPerRow) {
    const auto n = static_cast<qsizetype>(rows);
    nulls_.reserve(rows);
    if (holds_ == Holds::Integers) {
        numbers_.reserve(n);
    } else {
        ends_.reserve(n);
        texts_.reserve(static_cast<qsizetype>(rows * unitsPerRow));
    }
}

void ColumnValues::appendNull() {
    nulls_.push_back(true);
    if (holds_ == Holds::Integers) {
        numbers_.push_back(0);
    } else {
        ends_.push_back(texts_.size());
    }
}

void ColumnValues::appendInteger(qint64 value) {
    const std::size_t row = size();
    nulls_.push_back(false);
    if (holds_ == Holds::Integers) {
        numbers_.push_back(value);
        return;
    }
    texts_.append(QString::number(value));
    ends_.push_back(texts_.size());
    others_.emplace(row, QVariant::fromValue(value));
}

void ColumnValues::appendText(QStringView text) {
    const std::size_t row = size();
    nulls_.push_back(false);
    if (holds_ == Holds::Texts) {
        texts_.append(text);
        ends_.push_back(texts_.size());
        return;
    }
    numbers_.push_back(0);
    others_.emplace(row, text.toString());
}

void ColumnValues::append(const QVariant& value) {
    if (value.isNull()) {
        appendNull();
    } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        appendInteger(value.toLongLong());
    } else if (holds_ == Holds::Texts && nulls_.empty()) {
        // The first row of a text column shares the text it is given instead of copying it: a
        // table that keeps only the row posted last holds a long note once, not twice.
        texts_ = value.toString();
        ends_.push_back(texts_.size());
        nulls_.push_back(false);
    } else {
        appendText(value.toString());
    }
}

void ColumnValues::clear() {
    nulls_.clear();
    numbers_.clear();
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
        return QVariant::fromValue(numbers_[static_cast<qsizetype>(row)]);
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
