// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/fields.h"

#include "common/day.h"
#include "common/errors.h"
#include "store/rowinsert.h"
#include "store/sqlite.h"
#include "store/table.h"

#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace velmora::store {

// The tests run in this order and the first match wins. "BIGINT" gives Integer, "DATETIME" gives
// DateTime before the CHAR test is reached, "VARCHAR(40)" gives WideString, "DOUBLE PRECISION"
// gives Float and "DECIMAL" gives Numeric. "POINT" contains INT, so it gives Integer.
QString columnKindName(const QString& declaredType) {
    // SQLite's own affinity rules, in its order, decide what a declared type holds.
    const QString type = declaredType.toUpper();
    if (type.contains(u"INT"_s)) {
        return u"Integer"_s;
    }
    if (type.contains(u"DATE"_s) || type.contains(u"TIME"_s)) {
        return u"DateTime"_s;
    }
    if (type.contains(u"CHAR"_s) || type.contains(u"CLOB"_s) || type.contains(u"TEXT"_s)) {
        return u"WideString"_s;
    }
    // Tested only after the text tests. A column with no declared type holds anything, and
    // accepts() takes Variant for every kind of field.
    if (type.isEmpty()) {
        return u"Variant"_s;
    }
    if (type.contains(u"BLOB"_s)) {
        return u"Blob"_s;
    }
    if (type.contains(u"REAL"_s) || type.contains(u"FLOA"_s) || type.contains(u"DOUB"_s)) {
        return u"Float"_s;
    }
    return u"Numeric"_s;
}

// Fields exist only while their table is closed. The field's place in fields_ is its place in the
// table's column and pending-row lists.
TField::TField(TADOTable& table, QString fieldName, Kind kind)
    : table_(table), fieldName_(std::move(fieldName)), kind_(kind) {
    if (table_.active()) {
        throw EDatabaseError(u"%1: Cannot add a field to an open dataset"_s.arg(table_.name()));
    }
    table_.fields_.push_back(this);
}

TField::~TField() {
    // The column and pending-row lists may be shorter than fields_, for example before the table
    // has opened, so each erase is guarded by that list's own size. fields_ is cleared last
    // because the index comes from looking this field up in it.
    const auto i = static_cast<std::ptrdiff_t>(table_.indexOf(this));
    if (i < std::ssize(table_.columns_)) {
        table_.columns_.erase(table_.columns_.begin() + i);
    }
    if (i < std::ssize(table_.pending_)) {
        table_.pending_.erase(table_.pending_.begin() + i);
        table_.pendingSet_.erase(table_.pendingSet_.begin() + i);
    }
    std::erase(table_.fields_, this);
    // The prepared statements name columns by their place among the fields.
    table_.inserts_.clear();
}

QString TField::kindName() const {
    switch (kind_) {
    case Kind::AutoInc:
        return u"AutoInc"_s;
    case Kind::Integer:
        return u"Integer"_s;
    case Kind::DateTime:
        return u"DateTime"_s;
    case Kind::WideMemo:
        return u"WideMemo"_s;
    case Kind::WideString:
        return u"WideString"_s;
    }
    return {};
}

bool TField::accepts(const QString& columnKind) const {
    if (columnKind == u"Variant"_s) {
        return true; // a column without a declared type holds whatever it is given
    }
    switch (kind_) {
    case Kind::AutoInc:
    case Kind::Integer:
        return columnKind == u"Integer"_s;
    case Kind::DateTime:
        // A day is stored as YYYY-MM-DD text, so a text column can hold it as well as a date-typed
        // one.
        return columnKind == u"DateTime"_s || columnKind == u"WideString"_s;
    case Kind::WideMemo:
    case Kind::WideString:
        return columnKind == u"WideString"_s;
    }
    return false;
}

bool TField::isNull() const {
    return table_.value(this).isNull();
}

QString TField::asWideString() const {
    const QVariant v = table_.value(this);
    return v.isNull() ? QString() : v.toString();
}

qint32 TField::asInteger() const {
    const QVariant v = table_.value(this);
    if (v.isNull()) {
        return 0;
    }
    bool ok = false;
    const qint64 number = v.toLongLong(&ok);
    // The value is read as 64-bit first, so a number outside the 32-bit range, such as 3000000000,
    // throws rather than wrapping. So does text that is no number.
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max()) {
        throw EConvertError(u"'%1' is not a valid integer value"_s.arg(v.toString()));
    }
    return static_cast<qint32>(number);
}

QStringView TField::textAtRow(std::size_t row) const {
    return table_.textAt(this, row);
}

void TField::set(QVariant value) {
    table_.setValue(this, std::move(value));
}

void TIntegerField::setAsInteger(qint32 value) {
    set(QVariant::fromValue(static_cast<qint64>(value)));
}

void TDateTimeField::setAsDateTime(const QDate& day) {
    const auto stored = Day::from(day);
    // Day::from gives nothing for a day it cannot store, such as an invalid QDate; otherwise the
    // day is stored as its text form.
    if (!stored) {
        throw EConvertError(u"Invalid argument to date encode"_s);
    }
    set(stored->text());
}

QDate TDateTimeField::asDateTime() const {
    return parseDay(asWideString());
}

void TWideMemoField::setAsWideString(const QString& text) {
    set(text);
}

void TWideStringField::setAsWideString(const QString& text) {
    set(text);
}

QStringView TWideStringField::textAt(std::size_t row) const {
    return textAtRow(row);
}

} // namespace velmora::store
