// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <QVariant>

namespace velmora::store {

class TADOTable;

// A column of a table, bound by name when the table opens. Reads give the current row's value
// (the pending row while inserting); writes go to the pending row.
class TField {
public:
    enum class Kind { AutoInc, Integer, DateTime, WideMemo, WideString };

    TField(TADOTable& table, QString fieldName, Kind kind);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const QString& fieldName() const noexcept { return fieldName_; }
    Kind kind() const noexcept { return kind_; }
    const TADOTable& table() const noexcept { return table_; }
    // The name of the kind as the type-mismatch message gives it.
    QString kindName() const;
    // Whether a column declared with the kind `columnKind` (see columnKindName) can be bound.
    bool accepts(const QString& columnKind) const;

    bool isNull() const;
    // Empty text when there is no value.
    QString asWideString() const;
    // 0 when there is no value; throws EConvertError for a value that is no 32-bit integer.
    qint32 asInteger() const;

protected:
    void set(QVariant value);
    // The text of a row of the row set as the table keeps it; see TWideStringField::textAt.
    QStringView textAtRow(std::size_t row) const;

private:
    TADOTable& table_;
    QString fieldName_;
    Kind kind_;
};

class TAutoIncField : public TField {
public:
    TAutoIncField(TADOTable& table, QString fieldName) : TField(table, std::move(fieldName), Kind::AutoInc) {}
};

class TIntegerField : public TField {
public:
    TIntegerField(TADOTable& table, QString fieldName) : TField(table, std::move(fieldName), Kind::Integer) {}
    void setAsInteger(qint32 value);
};

// A whole day; the journal holds it as the text YYYY-MM-DD.
class TDateTimeField : public TField {
public:
    TDateTimeField(TADOTable& table, QString fieldName) : TField(table, std::move(fieldName), Kind::DateTime) {}
    void setAsDateTime(const QDate& day);
    QDate asDateTime() const;
};

class TWideMemoField : public TField {
public:
    TWideMemoField(TADOTable& table, QString fieldName) : TField(table, std::move(fieldName), Kind::WideMemo) {}
    void setAsWideString(const QString& text);
};

class TWideStringField : public TField {
public:
    TWideStringField(TADOTable& table, QString fieldName) : TField(table, std::move(fieldName), Kind::WideString) {}
    void setAsWideString(const QString& text);
    // The text of row `row` of the row set (whatever the current row), read where the table keeps
    // it, without a copy: empty for no value and for a row the table does not hold (closed, or past
    // its end). A list of every row shows from it what it draws and copies nothing. Valid until the
    // table next changes (a row posted, the table closed).
    QStringView textAt(std::size_t row) const;
};

// The kind of a column as the type-mismatch message names it, from its declared type.
QString columnKindName(const QString& declaredType);

} // namespace velmora::store
