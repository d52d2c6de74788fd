/*
 * Builds and checks column definitions and turns any QVariant into the single form each column
 * kind stores. Coerce dispatches on the column type to a coerce* helper, which either returns a
 * normalized variant (qlonglong or int, bool, QString, decimal text, local QDateTime, QByteArray)
 * or throws EConvertError naming the column. Decimals are held as text that ZxNormalizeDecimal
 * brings to exactly Scale fraction digits. Date-times cross the image as UTC text through
 * ZxDateTimeToImageText and ZxDateTimeFromImageText. Validate rejects definitions whose size,
 * precision, scale or flags do not suit their type.
 */
#include "zxfielddef.h"

#include "zxdataseterror.h"
#include "zxerror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

// The translation context of the column and value messages.
class FieldText
{
    // Gives this empty class a static tr() in the TZxFieldDef context, so the free functions below
    // translate under the same context as the class.
    Q_DECLARE_TR_FUNCTIONS(TZxFieldDef)
};

// Size, Precision and Scale keep the TZxFieldDef defaults. The factories that need them set them
// after this call.
TZxFieldDef makeDef(const QString &name, TZxFieldType type, TZxFieldFlags flags)
{
    TZxFieldDef def;
    def.Name = name;
    def.Type = type;
    def.Flags = flags;
    return def;
}

EConvertError convertError(const TZxFieldDef &def, const QString &what)
{
    return EConvertError(FieldText::tr("Поле '%1': %2").arg(def.Name, what));
}

// Text longer than 40 characters is cut to 40 plus an ellipsis, and the variant's type name is
// appended. For example, a double 3.5 is shown as '3.5' (double).
QString shown(const QVariant &value)
{
    QString text = value.toString();
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("…");
    return QStringLiteral("'%1' (%2)").arg(text, QString::fromLatin1(value.typeName()));
}

// Bool is not in this list. Callers that accept it test for it separately, as wholeNumber does.
bool isIntegerKind(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatKind(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

bool isTextKind(int typeId)
{
    return typeId == QMetaType::QString || typeId == QMetaType::QChar;
}

// A whole number from any integral, floating or text variant; nullopt for other kinds,
// an error for a fraction or a value outside the 64-bit range.
std::optional<qint64> wholeNumber(const TZxFieldDef &def, const QVariant &value)
{
    const int typeId = value.typeId();
    // Unsigned 64-bit values are compared with the qint64 maximum before the cast, so
    // 18446744073709551615 is refused instead of being narrowed.
    if (typeId == QMetaType::ULongLong || typeId == QMetaType::ULong) {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max()))
            throw convertError(def, FieldText::tr("число %1 вне допустимого диапазона").arg(unsignedValue));
        return qint64(unsignedValue);
    }
    // Bool counts as 0 or 1 here.
    if (isIntegerKind(typeId) || typeId == QMetaType::Bool)
        return value.toLongLong();
    if (isFloatKind(typeId)) {
        const double number = value.toDouble();
        // 3.0 passes and becomes 3, while 3.5, NaN and both infinities are refused.
        if (!std::isfinite(number) || std::trunc(number) != number)
            throw convertError(def, FieldText::tr("%1 не является целым числом").arg(shown(value)));
        // 2^63 is exactly representable; anything at or above it does not fit.
        if (number < -9223372036854775808.0 || number >= 9223372036854775808.0)
            throw convertError(def, FieldText::tr("число %1 вне допустимого диапазона").arg(shown(value)));
        // The bounds check above keeps this cast in range: −2^63 converts exactly, and 2^63 has
        // already been refused.
        return qint64(number);
    }
    if (isTextKind(typeId)) {
        bool ok = false;
        // Text is trimmed and read in base 10, so ' -12 ' gives −12, while '12.0' and '0x1F' are
        // refused.
        const qint64 number = value.toString().trimmed().toLongLong(&ok, 10);
        if (!ok)
            throw convertError(def, FieldText::tr("%1 не является целым числом").arg(shown(value)));
        return number;
    }
    // Dates, byte arrays and other kinds give nullopt, and each caller chooses its own message for
    // them.
    return std::nullopt;
}

QVariant coerceInteger(const TZxFieldDef &def, const QVariant &value)
{
    const std::optional<qint64> number = wholeNumber(def, value);
    if (!number)
        throw convertError(def, FieldText::tr("%1 нельзя записать в целочисленное поле").arg(shown(value)));
    // Int64 takes the whole qint64 range, while Int32 is checked against 32-bit bounds. So
    // 3000000000 is kept for Int64 but refused for Int32.
    if (def.Type == TZxFieldType::Int64)
        return QVariant::fromValue(qlonglong(*number));
    if (*number < std::numeric_limits<qint32>::min() || *number > std::numeric_limits<qint32>::max())
        throw convertError(def, FieldText::tr("число %1 не помещается в 32 бита").arg(*number));
    return QVariant::fromValue(int(*number));
}

QVariant coerceBoolean(const TZxFieldDef &def, const QVariant &value)
{
    const int typeId = value.typeId();
    if (typeId == QMetaType::Bool)
        return QVariant::fromValue(value.toBool());
    if (isTextKind(typeId)) {
        // Text is trimmed and lowercased, so ' TRUE ' and '1' are true and 'yes' is refused.
        const QString text = value.toString().trimmed().toLower();
        if (text == QStringLiteral("true") || text == QStringLiteral("1"))
            return QVariant::fromValue(true);
        if (text == QStringLiteral("false") || text == QStringLiteral("0"))
            return QVariant::fromValue(false);
        throw convertError(def, FieldText::tr("%1 не является логическим значением").arg(shown(value)));
    }
    if (isIntegerKind(typeId) || isFloatKind(typeId)) {
        // A number must be exactly 0 or 1, and 1.0 counts as true. 2 is refused here, and 0.5 is
        // already refused inside wholeNumber with its own message.
        const std::optional<qint64> number = wholeNumber(def, value);
        if (number && (*number == 0 || *number == 1))
            return QVariant::fromValue(*number == 1);
        throw convertError(def, FieldText::tr("%1 не является логическим значением (0 или 1)").arg(shown(value)));
    }
    throw convertError(def, FieldText::tr("%1 нельзя записать в логическое поле").arg(shown(value)));
}

QVariant coerceText(const TZxFieldDef &def, const QVariant &value)
{
    // Byte arrays are refused even though QVariant can turn them into text, so binary data is
    // never stored in a text column.
    if (value.typeId() == QMetaType::QByteArray || !value.canConvert<QString>())
        throw convertError(def, FieldText::tr("%1 нельзя записать в текстовое поле").arg(shown(value)));
    // A date-time gets the same ISO form with milliseconds that TZxField::AsString prints.
    const QString text = value.typeId() == QMetaType::QDateTime
                             ? value.toDateTime().toString(Qt::ISODateWithMs)
                             : value.toString();
    // Size counts UTF-16 code units, and 0 means no limit. With Size 5, 'abcdef' is refused.
    if (def.Size > 0 && text.size() > def.Size)
        throw convertError(def, FieldText::tr("текст из %1 символов длиннее допустимых %2")
                                    .arg(text.size())
                                    .arg(def.Size));
    // A lone surrogate is refused, so stored text is always well-formed UTF-16.
    if (!QStringView(text).isValidUtf16())
        throw convertError(def, FieldText::tr("текст содержит непарный суррогатный символ"));
    return QVariant::fromValue(text);
}

QVariant coerceDecimal(const TZxFieldDef &def, const QVariant &value)
{
    const int typeId = value.typeId();
    QString text;
    if (isTextKind(typeId)) {
        // Text is passed on as typed, and the lenient normalization below accepts forms such as
        // '1,5', '+2' and '2e3'.
        text = value.toString();
    } else if (isFloatKind(typeId)) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            throw convertError(def, FieldText::tr("%1 не является конечным числом").arg(shown(value)));
        // The shortest text that reads back as the same double: 0.1 stays "0.1".
        text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    } else if (isIntegerKind(typeId)) {
        // Unsigned values use toULongLong, so values above the qint64 maximum keep their digits.
        text = typeId == QMetaType::ULongLong || typeId == QMetaType::ULong
                   ? QString::number(value.toULongLong())
                   : QString::number(value.toLongLong());
    } else {
        throw convertError(def, FieldText::tr("%1 нельзя записать в десятичное поле").arg(shown(value)));
    }
    try {
        // Lenient normalization rounds to Scale places. For example, with Precision 5 and Scale 2,
        // 1.005 becomes '1.01'. Its error is rethrown with the column name in front.
        return QVariant::fromValue(ZxNormalizeDecimal(text, def.Precision, def.Scale, false));
    } catch (const EConvertError &error) {
        throw convertError(def, error.message());
    }
}

// Local-time conversions are costly, so only the two edge years pay for one: an offset
// never moves a date-time from 0002..9998 out of 0001..9999.
bool inImageRange(const QDateTime &dateTime)
{
    const int ownYear = dateTime.date().year();
    if (ownYear > 1 && ownYear < 9999)
        return true;
    // Only years 1 and 9999 reach this check, and they are checked in UTC. A time early on the
    // first day of year 1, in a zone east of UTC, falls into year 0 and is refused.
    const int year = dateTime.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

QDateTime parseDateTimeText(const QString &text)
{
    // Parsers are tried in turn: ISO with milliseconds, then the image form with its zone, then
    // the day.month.year forms. The first valid result wins, and an invalid QDateTime is returned
    // when none matches.
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = ZxDateTimeFromImageText(text);
    if (parsed.isValid())
        return parsed;
    // What people type into a grid.
    static const QStringList forms = {QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"),
                                      QStringLiteral("dd.MM.yyyy HH:mm:ss"),
                                      QStringLiteral("dd.MM.yyyy HH:mm"),
                                      QStringLiteral("dd.MM.yyyy")};
    for (const QString &form : forms) {
        parsed = QDateTime::fromString(text, form);
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

QVariant coerceDateTime(const TZxFieldDef &def, const QVariant &value)
{
    QDateTime dateTime;
    // Only date-times, dates and text are accepted. Numbers are refused rather than read as time
    // counts.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        dateTime = value.toDateTime();
        break;
    case QMetaType::QDate:
        // A date alone becomes the start of that day in local time.
        dateTime = value.toDate().startOfDay();
        break;
    case QMetaType::QString:
        dateTime = parseDateTimeText(value.toString().trimmed());
        break;
    default:
        throw convertError(def, FieldText::tr("%1 нельзя записать в поле даты и времени").arg(shown(value)));
    }
    if (!dateTime.isValid())
        throw convertError(def, FieldText::tr("%1 не является датой и временем").arg(shown(value)));
    if (!inImageRange(dateTime))
        throw convertError(def, FieldText::tr("дата %1 вне диапазона 0001–9999 годов")
                                    .arg(dateTime.toString(Qt::ISODate)));
    // Stored date-times are always local time, the same spec that ZxDateTimeFromImageText returns.
    return QVariant::fromValue(dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toLocalTime());
}

QVariant coerceBlob(const TZxFieldDef &def, const QVariant &value)
{
    // Only QByteArray is accepted, and it is returned unchanged. Text is refused, not encoded.
    if (value.typeId() != QMetaType::QByteArray)
        throw convertError(def, FieldText::tr("%1 нельзя записать в двоичное поле").arg(shown(value)));
    return value;
}

// Reads count ASCII digits starting at from as one number, or returns -1 if any character is not a
// digit. For example, '07' gives 7 and '7a' gives -1. The caller must keep from + count inside
// text.
int digitsOf(QStringView text, qsizetype from, qsizetype count)
{
    int number = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

} // namespace

// Size 0 passes Validate and means no length limit in coerceText.
TZxFieldDef TZxFieldDef::Text(const QString &name, int size, TZxFieldFlags flags)
{
    TZxFieldDef def = makeDef(name, TZxFieldType::Text, flags);
    def.Size = size;
    return def;
}

TZxFieldDef TZxFieldDef::LongText(const QString &name, int size, TZxFieldFlags flags)
{
    TZxFieldDef def = makeDef(name, TZxFieldType::LongText, flags);
    def.Size = size;
    return def;
}

TZxFieldDef TZxFieldDef::Int32(const QString &name, TZxFieldFlags flags)
{
    return makeDef(name, TZxFieldType::Int32, flags);
}

TZxFieldDef TZxFieldDef::Int64(const QString &name, TZxFieldFlags flags)
{
    return makeDef(name, TZxFieldType::Int64, flags);
}

// Precision and Scale are stored unchecked here. Validate later demands 1 ≤ Precision ≤
// MaxPrecision and 0 ≤ Scale ≤ Precision.
TZxFieldDef TZxFieldDef::Decimal(const QString &name, int precision, int scale, TZxFieldFlags flags)
{
    TZxFieldDef def = makeDef(name, TZxFieldType::Decimal, flags);
    def.Precision = precision;
    def.Scale = scale;
    return def;
}

TZxFieldDef TZxFieldDef::DateTime(const QString &name, TZxFieldFlags flags)
{
    return makeDef(name, TZxFieldType::DateTime, flags);
}

TZxFieldDef TZxFieldDef::Timestamp(const QString &name, TZxFieldFlags flags)
{
    return makeDef(name, TZxFieldType::Timestamp, flags);
}

TZxFieldDef TZxFieldDef::Boolean(const QString &name, TZxFieldFlags flags)
{
    return makeDef(name, TZxFieldType::Boolean, flags);
}

TZxFieldDef TZxFieldDef::Blob(const QString &name, TZxFieldFlags flags)
{
    return makeDef(name, TZxFieldType::Blob, flags);
}

void TZxFieldDef::Validate() const
{
    const QString shownName = QStringLiteral("'%1'").arg(Name);
    // A name made only of spaces is refused as if it were empty.
    if (Name.trimmed().isEmpty())
        throw EZxDatasetError(FieldText::tr("Столбец без имени"));
    if (!QStringView(Name).isValidUtf16())
        throw EZxDatasetError(FieldText::tr("Имя столбца %1 содержит непарный суррогатный символ").arg(shownName));
    const bool isText = Type == TZxFieldType::Text || Type == TZxFieldType::LongText;
    // Only text kinds carry a length, from 0 to MaxSize. Every other kind must leave Size at 0.
    if (isText && (Size < 0 || Size > MaxSize))
        throw EZxDatasetError(FieldText::tr("Столбец %1: недопустимая длина %2").arg(shownName).arg(Size));
    if (!isText && Size != 0)
        throw EZxDatasetError(FieldText::tr("Столбец %1 типа %2 не имеет длины").arg(shownName, ZxFieldTypeName(Type)));
    if (Type == TZxFieldType::Decimal) {
        // For example, Precision 10 with Scale 2 allows eight integer and two fraction digits,
        // while Scale 11 would be refused. Non-decimal kinds must leave both at 0.
        if (Precision < 1 || Precision > MaxPrecision || Scale < 0 || Scale > Precision)
            throw EZxDatasetError(FieldText::tr("Столбец %1: недопустимые точность %2 и масштаб %3")
                                      .arg(shownName)
                                      .arg(Precision)
                                      .arg(Scale));
    } else if (Precision != 0 || Scale != 0) {
        throw EZxDatasetError(FieldText::tr("Столбец %1 типа %2 не имеет точности и масштаба")
                                  .arg(shownName, ZxFieldTypeName(Type)));
    }
    const TZxFieldFlags known = TZxFieldFlag::Key | TZxFieldFlag::ReadOnly | TZxFieldFlag::RowVersion
                                | TZxFieldFlag::Nullable | TZxFieldFlag::AutoIncrement;
    // Any flag bit outside these five refuses the definition, so an unknown flag is never carried
    // along.
    if ((Flags & ~known) != TZxFieldFlags())
        throw EZxDatasetError(FieldText::tr("Столбец %1: неизвестные признаки").arg(shownName));
}

QVariant TZxFieldDef::Coerce(const QVariant &value) const
{
    // Invalid and null variants both become the invalid QVariant that stands for null.
    if (!value.isValid() || value.isNull())
        return {};
    const bool isText = Type == TZxFieldType::Text || Type == TZxFieldType::LongText;
    // In a non-text column, empty or all-space text means null, so ' ' stored in an integer column
    // gives null. Text columns keep '' and '  ' as typed.
    if (!isText && isTextKind(value.typeId()) && value.toString().trimmed().isEmpty())
        return {};
    switch (Type) {
    case TZxFieldType::Text:
    case TZxFieldType::LongText:
        return coerceText(*this, value);
    case TZxFieldType::Int32:
    case TZxFieldType::Int64:
        return coerceInteger(*this, value);
    case TZxFieldType::Decimal:
        return coerceDecimal(*this, value);
    case TZxFieldType::DateTime:
    case TZxFieldType::Timestamp:
        return coerceDateTime(*this, value);
    case TZxFieldType::Boolean:
        return coerceBoolean(*this, value);
    case TZxFieldType::Blob:
        return coerceBlob(*this, value);
    }
    return {};
}

QString ZxFieldTypeName(TZxFieldType type)
{
    // These exact lowercase names are the only ones ZxFieldTypeFromName accepts.
    switch (type) {
    case TZxFieldType::Text:
        return QStringLiteral("text");
    case TZxFieldType::LongText:
        return QStringLiteral("longtext");
    case TZxFieldType::Int32:
        return QStringLiteral("int32");
    case TZxFieldType::Int64:
        return QStringLiteral("int64");
    case TZxFieldType::Decimal:
        return QStringLiteral("decimal");
    case TZxFieldType::DateTime:
        return QStringLiteral("datetime");
    case TZxFieldType::Timestamp:
        return QStringLiteral("timestamp");
    case TZxFieldType::Boolean:
        return QStringLiteral("boolean");
    case TZxFieldType::Blob:
        return QStringLiteral("blob");
    }
    return {};
}

TZxFieldType ZxFieldTypeFromName(const QString &name)
{
    // The lookup goes through ZxFieldTypeName, so the two stay in step. An unknown name, or
    // 'INT32' written in another case, throws EZxDatasetError.
    static const TZxFieldType all[] = {TZxFieldType::Text,     TZxFieldType::LongText, TZxFieldType::Int32,
                                       TZxFieldType::Int64,    TZxFieldType::Decimal,  TZxFieldType::DateTime,
                                       TZxFieldType::Timestamp, TZxFieldType::Boolean, TZxFieldType::Blob};
    for (const TZxFieldType type : all) {
        if (ZxFieldTypeName(type) == name)
            return type;
    }
    throw EZxDatasetError(FieldText::tr("Неизвестный тип столбца '%1'").arg(name));
}

// Returns the first case-insensitive match, or -1 when there is none.
qsizetype ZxFieldIndex(const QList<TZxFieldDef> &fields, const QString &name)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Returns the value with exactly scale fraction digits. Dropped digits round half away from zero,
// and a single zero is kept before the point. Strict mode accepts only an optional '-', digits,
// and optionally '.' followed by digits. Lenient mode also trims, accepts '+', a comma as the
// point, '.5', '5.' and an exponent.
QString ZxNormalizeDecimal(QStringView text, int precision, int scale, bool strict)
{
    // The message quotes at most 40 characters of the input.
    const auto refuse = [&](const QString &why) {
        return EConvertError(FieldText::tr("'%1' не является десятичным числом: %2")
                                 .arg(text.left(40).toString(), why));
    };
    if (!strict)
        text = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || (!strict && text[pos] == u'+'))) {
        negative = text[pos] == u'-';
        ++pos;
    }
    QString digits; // integer and fraction digits without the point
    qsizetype integerDigits = 0;
    qsizetype fractionDigits = 0;
    bool seenPoint = false;
    // Collects the digits on both sides of a single point. The first other character ends the loop
    // and is checked below as an exponent or as extra characters.
    for (; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            digits += c;
            (seenPoint ? fractionDigits : integerDigits) += 1;
        } else if (!seenPoint && (c == u'.' || (!strict && c == u','))) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (integerDigits == 0 || (seenPoint && fractionDigits == 0)) {
        // Lenient reading also takes ".5" and "5."; strict reading wants both sides.
        if (strict || digits.isEmpty())
            throw refuse(FieldText::tr("ожидались цифры"));
    }
    qint64 exponent = 0;
    // The exponent takes at most six digits. A seventh is left unread and then refused as an extra
    // character.
    if (!strict && pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
            negativeExponent = text[pos] == u'-';
            ++pos;
        }
        const qsizetype start = pos;
        while (pos < text.size() && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9'
               && pos - start < 6)
            exponent = exponent * 10 + (text[pos++].unicode() - u'0');
        if (pos == start)
            throw refuse(FieldText::tr("ожидался порядок"));
        if (negativeExponent)
            exponent = -exponent;
    }
    if (pos != text.size())
        throw refuse(FieldText::tr("лишние символы"));
    // Strict input may not carry more fraction digits than Scale, so nothing is rounded away.
    // Lenient input is rounded below.
    if (strict && fractionDigits > scale)
        throw refuse(FieldText::tr("больше %1 знаков после точки").arg(scale));

    // value = digits * 10^(exponent - fractionDigits); bring it to exactly `scale` places.
    const qint64 shift = exponent - fractionDigits + scale;
    qsizetype firstSignificant = 0;
    // Leading zeros are skipped so they do not count against Precision.
    while (firstSignificant < digits.size() && digits[firstSignificant] == u'0')
        ++firstSignificant;
    const qint64 significant = digits.size() - firstSignificant;
    const qint64 maxIntegerDigits = precision - scale;
    // The result has significant + shift − scale integer digits. For example, '123.4' with
    // Precision 5 and Scale 2 gives significant 4 and shift 1, so 4 + 1 − 2 = 3 integer digits,
    // exactly the 3 allowed, and the result is '123.40'.
    if (significant > 0 && significant + shift - scale > maxIntegerDigits)
        throw refuse(FieldText::tr("больше %1 знаков до точки").arg(maxIntegerDigits));
    QString scaled = digits.mid(firstSignificant);
    if (shift > 0) {
        // A positive shift appends zeros, but an all-zero value stays empty and is padded further
        // down.
        if (!scaled.isEmpty())
            scaled += QString(qsizetype(shift), u'0');
    } else if (shift < 0) {
        const qint64 dropped = -shift;
        bool roundUp = false;
        // Rounding looks only at the first dropped digit. With Scale 0, '2.5' gives 3 and '2.49'
        // gives 2.
        if (dropped <= scaled.size()) {
            roundUp = scaled[scaled.size() - dropped] >= u'5';
            scaled.chop(qsizetype(dropped));
        } else {
            // When more digits are dropped than exist, the value rounds to zero. For example,
            // '0.0004' at Scale 2 gives '0.00', while '0.005' still rounds up to '0.01'.
            scaled.clear();
        }
        if (roundUp) {
            // The carry runs left through nines. For example, '9.99' at Scale 1 becomes '10.0',
            // and with Precision 2 the new leading 1 is refused by the check below.
            qsizetype i = scaled.size() - 1;
            while (i >= 0 && scaled[i] == u'9')
                scaled[i--] = u'0';
            if (i >= 0)
                scaled[i] = QChar(scaled[i].unicode() + 1);
            else
                scaled.prepend(u'1');
            if (scaled.size() - scale > maxIntegerDigits)
                throw refuse(FieldText::tr("больше %1 знаков до точки").arg(maxIntegerDigits));
        }
    }
    // Pads so there is at least one integer digit. For example, scaled '5' at Scale 2 becomes
    // '005', which gives '0.05'.
    if (scaled.size() <= scale)
        scaled = QString(scale + 1 - scaled.size(), u'0') + scaled;
    // An all-zero result drops the minus sign, so '-0.001' at Scale 2 gives '0.00', not '-0.00'.
    const bool isZero = scaled.count(u'0') == scaled.size();
    QString result;
    if (negative && !isZero)
        result += u'-';
    result += QStringView(scaled).left(scaled.size() - scale);
    if (scale > 0) {
        result += u'.';
        result += QStringView(scaled).right(scale);
    }
    return result;
}

QString ZxDateTimeToImageText(const QDateTime &dateTime)
{
    // Always written in UTC with milliseconds, a four-digit year and a Z suffix, whatever spec the
    // input carries.
    const QDateTime utc = dateTime.timeSpec() == Qt::UTC ? dateTime : dateTime.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year(), date.month(), date.day(),
                  time.hour(), time.minute(), time.second(), time.msec());
    return QString::fromLatin1(text);
}

QDateTime ZxDateTimeFromImageText(QStringView text)
{
    // YYYY-MM-DDTHH:MM:SS[.f[f[f]]](Z|+hh:mm|-hh:mm)
    if (text.size() < 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':')
        return {};
    // Each part reads -1 on a non-digit, and the range check after the zone refuses those.
    const int year = digitsOf(text, 0, 4);
    const int month = digitsOf(text, 5, 2);
    const int day = digitsOf(text, 8, 2);
    const int hour = digitsOf(text, 11, 2);
    const int minute = digitsOf(text, 14, 2);
    const int second = digitsOf(text, 17, 2);
    qsizetype pos = 19;
    int msec = 0;
    // Up to three fraction digits are scaled to milliseconds, so '.5' is 500 ms and '.05' is 50
    // ms. A fourth digit stops the scan and then fails the zone check.
    if (text[pos] == u'.') {
        const qsizetype start = ++pos;
        while (pos < text.size() && pos - start < 3 && text[pos].unicode() >= u'0'
               && text[pos].unicode() <= u'9')
            ++pos;
        const qsizetype count = pos - start;
        if (count == 0)
            return {};
        msec = digitsOf(text, start, count) * (count == 1 ? 100 : count == 2 ? 10 : 1);
    }
    int offsetSeconds = 0;
    // The text must end right after Z or after a ±hh:mm offset. Anything else, including no zone
    // at all, gives an invalid value.
    if (pos < text.size() && text[pos] == u'Z' && pos + 1 == text.size()) {
        offsetSeconds = 0;
    } else if (pos + 6 == text.size() && (text[pos] == u'+' || text[pos] == u'-') && text[pos + 3] == u':') {
        const int offsetHours = digitsOf(text, pos + 1, 2);
        const int offsetMinutes = digitsOf(text, pos + 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return {};
        // An offset of +03:00 gives 10800 seconds, and subtracting it below turns the written time
        // into UTC.
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60 * (text[pos] == u'-' ? -1 : 1);
    } else {
        return {};
    }
    // Negative parts come from digitsOf on non-digits. Year 0 is refused here, and month or day 0
    // is refused by QDate.
    if (year < 1 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return {};
    const QDateTime utc = QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSeconds);
    // The UTC instant must still fall in years 1 to 9999. The result is then returned in local
    // time, like every coerced date-time.
    if (!inImageRange(utc))
        return {};
    return utc.toLocalTime();
}
