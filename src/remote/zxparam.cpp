/*
 * Holds one typed remote-call parameter value in a QVariant and converts between its declared type
 * and the setter or getter used. Each setter converts the given value into the parameter's type
 * and each getter converts out of it, both through shared text helpers. Any conversion that cannot
 * hold raises EConvertError naming the parameter and its type. A null parameter reads as an empty
 * string, zero, false, an invalid date-time or empty bytes. SetTypedValue alone changes the type,
 * and only with a value already held in the matching metatype.
 */
#include "zxparam.h"

#include "qirainfo.h"
#include "zxbase.h"
#include "zxerror.h"

#include <limits>

namespace {

QString typeText(TZxParamType type) { return ZxParamTypeName(type); }

QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Accepts true, false, 1 and 0 after trimming, the words in any case; anything else yields no
// value.
std::optional<bool> boolFromText(const QString &text)
{
    const QString trimmed = ZxTrim(text);
    if (trimmed.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || trimmed == u'1')
        return true;
    if (trimmed.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || trimmed == u'0')
        return false;
    return std::nullopt;
}

QDateTime dateTimeFromText(const QString &text)
{
    return QDateTime::fromString(ZxTrim(text), Qt::ISODateWithMs);
}

// The metatype a non-null value of the type is held as.
int storageType(TZxParamType type)
{
    switch (type) {
    case TZxParamType::String:
        return QMetaType::QString;
    case TZxParamType::Int32:
        return QMetaType::Int;
    case TZxParamType::Int64:
        return QMetaType::LongLong;
    case TZxParamType::Boolean:
        return QMetaType::Bool;
    case TZxParamType::Timestamp:
        return QMetaType::QDateTime;
    case TZxParamType::Blob:
        return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

} // namespace

TZxParam::TZxParam(QString name, TZxParamType type, TZxParamDir dir)
    : m_name(std::move(name)), m_type(type), m_dir(dir)
{
}

// Always raises, so the switch cases that call it never fall through into the next case.
void TZxParam::refuse(const QString &what) const
{
    throw EConvertError(tr("Параметр \"%1\" типа %2: %3").arg(m_name, typeText(m_type), what));
}

qint64 TZxParam::integerFromText(const QString &text) const
{
    bool ok = false;
    // Base 10 after trimming, so " 42 " gives 42 while "0x2A" and "4.2" are refused; the message
    // quotes the text as given.
    const qint64 value = ZxTrim(text).toLongLong(&ok, 10);
    if (!ok)
        refuse(tr("'%1' не является целым числом").arg(text));
    return value;
}

qint32 TZxParam::narrowed(qint64 value) const
{
    // For example 2147483648 is refused while 2147483647 passes.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        refuse(tr("%1 не помещается в 32-битное целое").arg(value));
    return qint32(value);
}

void TZxParam::SetTypedValue(TZxParamType type, const QVariant &value)
{
    // An invalid QVariant stands for null and is accepted for any type; otherwise storage must
    // match exactly, so a qint32 given for Int64 is refused.
    if (value.isValid() && value.typeId() != storageType(type))
        throw EConvertError(tr("Параметр \"%1\": значение не относится к типу %2")
                                .arg(m_name, typeText(type)));
    m_type = type;
    m_value = value;
}

void TZxParam::SetString(const QString &value)
{
    switch (m_type) {
    case TZxParamType::String:
        m_value = value;
        return;
    case TZxParamType::Int32:
        // Text is parsed as a 64-bit integer and then range-checked, so "3000000000" is refused
        // here but accepted for Int64.
        m_value = narrowed(integerFromText(value));
        return;
    case TZxParamType::Int64:
        m_value = integerFromText(value);
        return;
    case TZxParamType::Boolean:
        if (const auto flag = boolFromText(value)) {
            m_value = *flag;
            return;
        }
        refuse(tr("'%1' не является логическим значением").arg(value));
    case TZxParamType::Timestamp: {
        const QDateTime dateTime = dateTimeFromText(value);
        if (!dateTime.isValid())
            refuse(tr("'%1' не является датой и временем").arg(value));
        m_value = dateTime;
        return;
    }
    case TZxParamType::Blob:
        // Text given to a Blob is stored as its UTF-8 bytes.
        m_value = value.toUtf8();
        return;
    }
}

// The Int32 range check happens in SetLargeInt, so both setters share it.
void TZxParam::SetInteger(qint32 value) { SetLargeInt(value); }

void TZxParam::SetLargeInt(qint64 value)
{
    switch (m_type) {
    case TZxParamType::String:
        m_value = QString::number(value);
        return;
    case TZxParamType::Int32:
        m_value = narrowed(value);
        return;
    case TZxParamType::Int64:
        m_value = value;
        return;
    case TZxParamType::Boolean:
        // Any nonzero value sets true, so 5 reads back as True.
        m_value = value != 0;
        return;
    case TZxParamType::Timestamp:
    case TZxParamType::Blob:
        refuse(tr("целое число сюда не записывается"));
    }
}

void TZxParam::SetBoolean(bool value)
{
    switch (m_type) {
    case TZxParamType::String:
        m_value = boolText(value);
        return;
    case TZxParamType::Int32:
        m_value = qint32(value ? 1 : 0);
        return;
    case TZxParamType::Int64:
        m_value = qint64(value ? 1 : 0);
        return;
    case TZxParamType::Boolean:
        m_value = value;
        return;
    case TZxParamType::Timestamp:
    case TZxParamType::Blob:
        refuse(tr("логическое значение сюда не записывается"));
    }
}

void TZxParam::SetDateTime(const QDateTime &value)
{
    // An invalid date-time clears the parameter to null instead of raising, whatever its type.
    if (!value.isValid()) {
        Clear();
        return;
    }
    switch (m_type) {
    case TZxParamType::String:
        // The text keeps the given value's offset, while AsString converts a stored timestamp to
        // local time first.
        m_value = IsoDateTimeWithOffset(value);
        return;
    case TZxParamType::Timestamp:
        m_value = value;
        return;
    default:
        refuse(tr("дата и время сюда не записываются"));
    }
}

void TZxParam::SetBytes(const QByteArray &value)
{
    if (m_type != TZxParamType::Blob)
        refuse(tr("двоичные данные сюда не записываются"));
    m_value = value;
}

QString TZxParam::AsString() const
{
    if (IsNull())
        return {};
    switch (m_type) {
    case TZxParamType::String:
        return m_value.toString();
    case TZxParamType::Int32:
    case TZxParamType::Int64:
        return QString::number(m_value.toLongLong());
    case TZxParamType::Boolean:
        return boolText(m_value.toBool());
    case TZxParamType::Timestamp:
        // Stored timestamps are read in local time, so the text carries the local offset.
        return IsoDateTimeWithOffset(m_value.toDateTime().toLocalTime());
    case TZxParamType::Blob:
        break;
    }
    refuse(tr("двоичные данные не читаются как текст"));
}

// AsLargeInt does the conversion, and values outside 32 bits are then refused, such as an Int64
// holding 3000000000.
qint32 TZxParam::AsInteger() const { return narrowed(AsLargeInt()); }

qint64 TZxParam::AsLargeInt() const
{
    if (IsNull())
        return 0;
    switch (m_type) {
    case TZxParamType::String:
        return integerFromText(m_value.toString());
    case TZxParamType::Int32:
    case TZxParamType::Int64:
        return m_value.toLongLong();
    case TZxParamType::Boolean:
        return m_value.toBool() ? 1 : 0;
    case TZxParamType::Timestamp:
    case TZxParamType::Blob:
        break;
    }
    refuse(tr("значение не читается как целое число"));
}

bool TZxParam::AsBoolean() const
{
    if (IsNull())
        return false;
    switch (m_type) {
    case TZxParamType::String:
        if (const auto flag = boolFromText(m_value.toString()))
            return *flag;
        refuse(tr("'%1' не является логическим значением").arg(m_value.toString()));
    case TZxParamType::Int32:
    case TZxParamType::Int64:
        // Any nonzero integer reads as true.
        return m_value.toLongLong() != 0;
    case TZxParamType::Boolean:
        return m_value.toBool();
    case TZxParamType::Timestamp:
    case TZxParamType::Blob:
        break;
    }
    refuse(tr("значение не читается как логическое"));
}

QDateTime TZxParam::AsDateTime() const
{
    if (IsNull())
        return {};
    if (m_type == TZxParamType::Timestamp)
        return m_value.toDateTime().toLocalTime();
    if (m_type == TZxParamType::String) {
        const QDateTime dateTime = dateTimeFromText(m_value.toString());
        if (!dateTime.isValid())
            refuse(tr("'%1' не является датой и временем").arg(m_value.toString()));
        // Parsed text is also converted to local time, matching stored timestamps.
        return dateTime.toLocalTime();
    }
    refuse(tr("значение не читается как дата и время"));
}

QByteArray TZxParam::AsBytes() const
{
    if (IsNull())
        return {};
    if (m_type == TZxParamType::Blob)
        return m_value.toByteArray();
    if (m_type == TZxParamType::String)
        return m_value.toString().toUtf8();
    refuse(tr("значение не читается как двоичные данные"));
}
