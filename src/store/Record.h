#pragma once

// Read access to the values of one record, used by filters and by the calculation hook.
// Reading a null text gives "", a null Boolean false, a null number 0.

#include "store/Schema.h"

#include <QByteArray>
#include <QVariant>

class Record {
public:
    explicit Record(const TableDef& def) : m_def(def) {}
    virtual ~Record() = default;

    const TableDef& Def() const { return m_def; }
    virtual QVariant Value(int fieldIndex) const = 0;
    // A record may tell a null field without reading its value.
    virtual bool IsNull(int fieldIndex) const { return Value(fieldIndex).isNull(); }

    int FieldIndex(const QString& fieldName) const; // throws StoreError for an unknown field
    QVariant Value(const QString& fieldName) const { return Value(FieldIndex(fieldName)); }
    bool IsNull(const QString& fieldName) const { return IsNull(FieldIndex(fieldName)); }
    QString AsString(const QString& fieldName) const;
    bool AsBoolean(const QString& fieldName) const;
    int AsInteger(const QString& fieldName) const;
    double AsFloat(const QString& fieldName) const;
    double AsDateTime(const QString& fieldName) const { return AsFloat(fieldName); }
    QByteArray AsBytes(const QString& fieldName) const;

private:
    const TableDef& m_def;
};

// What the calculation hook fills in: the display-only fields of one record. A reader often
// wants one of them (a sort, a cell): the hook may skip the fields it does not want.
class CalcRecord : public Record {
public:
    using Record::Record;
    // Throws StoreError for a field that is not calculated.
    virtual void SetCalculated(int fieldIndex, const QVariant& value) = 0;
    void SetCalculated(const QString& fieldName, const QVariant& value) {
        SetCalculated(FieldIndex(fieldName), value);
    }
    virtual bool Wants(int fieldIndex) const = 0;
};

// Conversions shared by Record and the cursor's field access.
namespace FieldValues {
QString ToString(const QVariant& value, FieldType type);
bool ToBoolean(const QVariant& value);
int ToInteger(const QVariant& value);
double ToFloat(const QVariant& value);
// The stored form of a value assigned to a field: a text cut to its width, a Boolean as bool,
// numbers as int or double; a null QVariant stays null. Throws StoreError when the value
// cannot be read as the field's type.
QVariant Coerce(const QVariant& value, const FieldDef& field);
// A text as a field keeps it: a String field's cut to its width, any other as it is.
QString CutToWidth(const QString& text, const FieldDef& field);
} // namespace FieldValues
