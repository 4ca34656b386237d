#include "store/columnvalues.h"

namespace velmora::store {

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
    const QString text = QString::number(value);
    texts_.insert(texts_.end(), text.utf16(), text.utf16() + text.size());
    ends_.push_back(texts_.size());
    others_.emplace(row, QVariant::fromValue(value));
}

void ColumnValues::appendText(QStringView text) {
    const std::size_t row = size();
    nulls_.push_back(false);
    if (holds_ == Holds::Texts) {
        texts_.insert(texts_.end(), text.utf16(), text.utf16() + text.size());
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
        return QVariant::fromValue(numbers_[row]);
    }
    return textView(row).toString();
}

QStringView ColumnValues::textView(std::size_t row) const {
    if (holds_ != Holds::Texts || row >= ends_.size()) {
        return {};
    }
    const std::size_t begin = row == 0 ? 0 : ends_[row - 1];
    return QStringView(texts_.data() + begin, static_cast<qsizetype>(ends_[row] - begin));
}

} // namespace velmora::store
