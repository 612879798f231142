/*
 * Converts field values between QVariant forms. The private helpers read a value as Boolean,
 * integer or floating point and throw StoreError when they cannot. FieldValues wraps them with the
 * null defaults, and Coerce picks the stored form by field type. Record resolves a field name to
 * its position before reading through them.
 */
#include "store/Record.h"

#include "store/Conversions.h"
#include "store/StoreError.h"

namespace {
[[noreturn]] void ThrowNotA(const QVariant& value, const char* what) {
    throw StoreError(
        QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), QLatin1String(what)));
}

bool IsNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Numbers count as true when non-zero, so the integer 2 is true, but texts are read only as true,
// false, 1 or 0, after trimming and ignoring case: " TRUE " is true while "2" or "yes" throws.
QVariant ToBooleanValue(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value;
    if (IsNumber(value))
        return value.toDouble() != 0;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
        return false;
    ThrowNotA(value, "Boolean");
}

QVariant ToIntegerValue(const QVariant& value) {
    bool ok = false;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble(&ok);
        // The negated range test also rejects NaN, which fails every comparison; a value in range
        // is then truncated, so 2.7 becomes 2.
        if (!ok || !(number >= INT_MIN && number <= INT_MAX))
            ThrowNotA(value, "integer");
        return int(number);
    }
    // Texts go through toLongLong, so "12" passes but "1.5" fails and throws.
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < INT_MIN || number > INT_MAX)
        ThrowNotA(value, "integer");
    return int(number);
}

QVariant ToFloatValue(const QVariant& value) {
    // A QDateTime becomes the day count that DateTime fields hold.
    if (value.typeId() == QMetaType::QDateTime)
        return DateTimeToDayCount(value.toDateTime());
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        ThrowNotA(value, "floating point");
    return number;
}
} // namespace

namespace FieldValues {
QString ToString(const QVariant& value, FieldType type) {
    if (value.isNull())
        return QString();
    switch (type) {
    case FieldType::Boolean:
        return ToBoolean(value) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime:
        return DateTimeToDisplayString(DayCountToDateTime(ToFloat(value)));
    case FieldType::Graphic:
        return QString::fromLatin1(value.toByteArray());
    default:
        // Doubles are printed with 15 significant digits rather than QVariant's own text form.
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    }
}

bool ToBoolean(const QVariant& value) {
    // Null gives false without any conversion; any other value that cannot be read as Boolean
    // throws.
    return !value.isNull() && ToBooleanValue(value).toBool();
}

int ToInteger(const QVariant& value) {
    return value.isNull() ? 0 : ToIntegerValue(value).toInt();
}

double ToFloat(const QVariant& value) {
    return value.isNull() ? 0.0 : ToFloatValue(value).toDouble();
}

QVariant Coerce(const QVariant& value, const FieldDef& field) {
    if (value.isNull())
        return QVariant();
    switch (field.type) {
    case FieldType::String: {
        // A text that fits is kept as it came (a sync assigns thousands).
        if (value.typeId() == QMetaType::QString &&
            (field.size <= 0 || static_cast<const QString*>(value.constData())->size() <= field.size))
            return value;
        // A longer text, or a value of another type, is turned to text and then cut: with size 5,
        // "abcdefg" becomes "abcde"; a size of zero or less sets no limit.
        return CutToWidth(ToString(value, FieldType::Memo), field);
    }
    case FieldType::Memo:
        return value.typeId() == QMetaType::QString ? value : ToString(value, FieldType::Memo);
    case FieldType::Boolean:
        return ToBooleanValue(value);
    // A value already in stored form is kept as it came (a sync assigns thousands).
    case FieldType::Integer:
    case FieldType::AutoInc:
        return value.typeId() == QMetaType::Int ? value : ToIntegerValue(value);
    case FieldType::DateTime:
        return value.typeId() == QMetaType::Double ? value : ToFloatValue(value);
    case FieldType::Graphic:
        return value.toByteArray();
    }
    // Reached only for a type value outside the listed enumerators, and gives the value back
    // unchanged.
    return value;
}

QString CutToWidth(const QString& text, const FieldDef& field) {
    return field.type == FieldType::String && field.size > 0 && text.size() > field.size
               ? text.left(field.size)
               : text;
}
} // namespace FieldValues

int Record::FieldIndex(const QString& fieldName) const {
    const int index = m_def.FieldIndex(fieldName);
    // The message names the table as well as the field.
    if (index < 0)
        throw StoreError(QStringLiteral("%1: Field '%2' not found").arg(m_def.name, fieldName));
    return index;
}

QString Record::AsString(const QString& fieldName) const {
    const int index = FieldIndex(fieldName);
    // The text form follows the field's type, so a DateTime reads as a display date rather than a
    // day count.
    return FieldValues::ToString(Value(index), m_def.fields[index].type);
}

bool Record::AsBoolean(const QString& fieldName) const {
    return FieldValues::ToBoolean(Value(fieldName));
}
int Record::AsInteger(const QString& fieldName) const {
    return FieldValues::ToInteger(Value(fieldName));
}
double Record::AsFloat(const QString& fieldName) const {
    return FieldValues::ToFloat(Value(fieldName));
}
QByteArray Record::AsBytes(const QString& fieldName) const {
    return Value(fieldName).toByteArray();
}
