/*
 * Reads a CBOR dataset document from a byte array, either a table image or a change stream,
 * checking structure and limits as it goes. On any deviation it throws EZxImageError, naming the
 * table, row, column and byte offset. The constructor checks the size, then readHeader consumes
 * the format, version and kind keys and steps inside the tables array. Callers then loop
 * NextTable, and inside each table loop NextRow or NextChange according to the kind; m_phase
 * tracks whether the reader stands between tables, inside a table's rows or past the end. The
 * low-level helpers call check() around each step of the CBOR reader, so a stream error becomes a
 * fail() with context.
 */
#include "zximagereader.h"

#include "zxdataseterror.h"
#include "zxerror.h"

#include <QCborStreamReader>
#include <QDateTime>
#include <QSet>

#include <limits>

namespace {

// Names the reader's current item for error messages. Invalid, reported at the end of a container
// or of the data, falls out of the switch to "end of data"; for a tag the tag number is read and
// shown.
QString cborTypeName(const QCborStreamReader &reader)
{
    switch (reader.type()) {
    case QCborStreamReader::UnsignedInteger:
    case QCborStreamReader::NegativeInteger:
        return TZxImageReader::tr("целое число");
    case QCborStreamReader::ByteArray:
        return TZxImageReader::tr("двоичная строка");
    case QCborStreamReader::String:
        return TZxImageReader::tr("текстовая строка");
    case QCborStreamReader::Array:
        return TZxImageReader::tr("массив");
    case QCborStreamReader::Map:
        return TZxImageReader::tr("словарь");
    case QCborStreamReader::Tag:
        return TZxImageReader::tr("тег %1").arg(quint64(reader.toTag()));
    case QCborStreamReader::SimpleType:
        if (reader.isNull())
            return QStringLiteral("null");
        if (reader.isBool())
            return TZxImageReader::tr("логическое значение");
        if (reader.isUndefined())
            return QStringLiteral("undefined");
        return TZxImageReader::tr("простое значение");
    case QCborStreamReader::Float16:
    case QCborStreamReader::Float:
    case QCborStreamReader::Double:
        return TZxImageReader::tr("число с плавающей точкой");
    case QCborStreamReader::Invalid:
        break;
    }
    return TZxImageReader::tr("конец данных");
}

// Wording of what a column of the given type accepts, shown by wrongType; an enum value outside
// the switch yields an empty string.
QString typeExpectation(TZxFieldType type)
{
    switch (type) {
    case TZxFieldType::Text:
    case TZxFieldType::LongText:
        return TZxImageReader::tr("текстовая строка");
    case TZxFieldType::Int32:
    case TZxFieldType::Int64:
        return TZxImageReader::tr("целое число");
    case TZxFieldType::Decimal:
        return TZxImageReader::tr("десятичное число текстом");
    case TZxFieldType::DateTime:
    case TZxFieldType::Timestamp:
        return TZxImageReader::tr("дата и время (тег 0)");
    case TZxFieldType::Boolean:
        return TZxImageReader::tr("логическое значение");
    case TZxFieldType::Blob:
        return TZxImageReader::tr("двоичная строка");
    }
    return {};
}

// Matches flag names exactly and case-sensitively. For an unknown name it sets *ok to false and
// still returns Key, so the caller must test ok before using the result.
TZxFieldFlag flagFromName(const QString &name, bool *ok)
{
    *ok = true;
    if (name == QStringLiteral("key"))
        return TZxFieldFlag::Key;
    if (name == QStringLiteral("readonly"))
        return TZxFieldFlag::ReadOnly;
    if (name == QStringLiteral("rowversion"))
        return TZxFieldFlag::RowVersion;
    if (name == QStringLiteral("nullable"))
        return TZxFieldFlag::Nullable;
    if (name == QStringLiteral("autoincrement"))
        return TZxFieldFlag::AutoIncrement;
    *ok = false;
    return TZxFieldFlag::Key;
}

// Caps in encoded bytes, compared with CBOR string lengths: keys, type names, flags and states use
// MaxKeyBytes, decimal text uses MaxDecimalBytes, and date text uses MaxDateTimeBytes.
constexpr qint64 MaxKeyBytes = 64;
constexpr qint64 MaxDecimalBytes = 128;
constexpr qint64 MaxDateTimeBytes = 64;

} // namespace

// The "what" labels are translated once here and reused for every value, row and change. Empty or
// oversized data is rejected before any parsing. Because readHeader runs here, a constructed
// reader already stands inside the tables array in the Tables phase, and header errors escape the
// constructor.
TZxImageReader::TZxImageReader(const QByteArray &data, const TZxImageLimits &limits)
    : m_data(data), m_limits(limits), m_valueWhat(tr("значение")), m_rowWhat(tr("строка")),
      m_changeWhat(tr("изменение")), m_stateWhat(tr("состояние")), m_originalWhat(tr("исходные значения")),
      m_newWhat(tr("новые значения"))
{
    if (m_data.isEmpty())
        throw EZxImageError(tr("Образ набора данных пуст"));
    if (m_data.size() > m_limits.MaxBytes)
        throw EZxImageError(tr("Образ набора данных слишком велик: %1 байт, допускается не более %2")
                                .arg(m_data.size())
                                .arg(m_limits.MaxBytes));
    // Parses m_data itself, so currentOffset() and remaining() both measure against the same
    // buffer.
    m_reader = std::make_unique<QCborStreamReader>(m_data);
    readHeader();
}

TZxImageReader::~TZxImageReader() = default;

// Never returns. Context is added only once a table name is set: the table, then the row when
// m_rowNumber is above zero, then the column when m_column indexes m_fields. The offset is 0 when
// no reader exists yet.
void TZxImageReader::fail(const QString &what) const
{
    QString context;
    if (!m_tableName.isEmpty()) {
        context = tr("таблица '%1'").arg(m_tableName);
        if (m_rowNumber > 0)
            context += tr(", строка %1").arg(m_rowNumber);
        if (m_column >= 0 && m_column < m_fields.size())
            context += tr(", столбец '%1'").arg(m_fields[m_column].Name);
        context += QStringLiteral(": ");
    }
    throw EZxImageError(tr("Образ набора данных повреждён: %1%2 (байт %3)")
                            .arg(context, what)
                            .arg(m_reader ? m_reader->currentOffset() : 0));
}

// Every case calls fail(), which throws, so the missing breaks cause no fall-through.
void TZxImageReader::check() const
{
    const QCborError error = m_reader->lastError();
    if (error == QCborError::NoError)
        return;
    switch (error.c) {
    case QCborError::EndOfFile:
        fail(tr("данные оборвались"));
    case QCborError::InvalidUtf8String:
        fail(tr("текст не в кодировке UTF-8"));
    case QCborError::DataTooLarge:
        fail(tr("длина элемента больше допустимой"));
    default:
        fail(tr("ошибка CBOR: %1").arg(error.toString()));
    }
}

// Steps past the current item and reports any error hit while doing so.
void TZxImageReader::advance()
{
    m_reader->next();
    check();
}

// Checks before and after, so both a pending error and one met while looking ahead for the
// container's end are reported.
bool TZxImageReader::hasNext()
{
    check();
    const bool more = m_reader->hasNext();
    check();
    return more;
}

// Unconsumed bytes; it serves as the upper bound for every declared length, because no item can be
// longer than the data left.
qint64 TZxImageReader::remaining() const
{
    return m_data.size() - m_reader->currentOffset();
}

void TZxImageReader::enterArray(const QString &what)
{
    check();
    if (!m_reader->isArray())
        fail(tr("%1: ожидался массив, получено: %2").arg(what, cborTypeName(*m_reader)));
    // Each element takes at least one byte, so a longer declared count is a lie.
    if (m_reader->isLengthKnown() && m_reader->length() > quint64(remaining()))
        fail(tr("%1: объявлено %2 элементов, а данных меньше").arg(what).arg(m_reader->length()));
    m_reader->enterContainer();
    check();
}

// Each entry needs at least a one-byte key and a one-byte value, so a count above half the
// remaining bytes cannot fit. For example, with 10 bytes left, 6 declared keys fails because 6 >
// 5.
void TZxImageReader::enterMap(const QString &what)
{
    check();
    if (!m_reader->isMap())
        fail(tr("%1: ожидался словарь, получено: %2").arg(what, cborTypeName(*m_reader)));
    if (m_reader->isLengthKnown() && m_reader->length() > quint64(remaining() / 2))
        fail(tr("%1: объявлено %2 ключей, а данных меньше").arg(what).arg(m_reader->length()));
    m_reader->enterContainer();
    check();
}

// Must be called only after hasNext() has returned false in the current container.
void TZxImageReader::leave()
{
    m_reader->leaveContainer();
    check();
}

// maxLength is in bytes, and callers pass three bytes per allowed character. Both length checks
// run before any read, so a huge declared string fails without an allocation. Chunks are appended
// until EndOfString; any other final status fails.
QString TZxImageReader::readText(const QString &what, qint64 maxLength)
{
    check();
    if (!m_reader->isString())
        fail(tr("%1: ожидалась текстовая строка, получено: %2").arg(what, cborTypeName(*m_reader)));
    // Chunked strings would hide their size until read; the format has none.
    if (!m_reader->isLengthKnown())
        fail(tr("%1: строка неопределённой длины").arg(what));
    const quint64 length = m_reader->length();
    if (length > quint64(remaining()))
        fail(tr("%1: объявлена строка в %2 байт, а данных меньше").arg(what).arg(length));
    if (length > quint64(maxLength))
        fail(tr("%1: строка в %2 байт длиннее допустимых %3").arg(what).arg(length).arg(maxLength));
    QString text;
    auto chunk = m_reader->readString();
    while (chunk.status == QCborStreamReader::Ok) {
        text += chunk.data;
        chunk = m_reader->readString();
    }
    check();
    if (chunk.status != QCborStreamReader::EndOfString)
        fail(tr("%1: строка не прочитана").arg(what));
    return text;
}

// Bounded only by the remaining data, hence by MaxBytes; that same bound keeps the reserve below
// the input size.
QByteArray TZxImageReader::readBytes(const QString &what)
{
    check();
    if (!m_reader->isByteArray())
        fail(tr("%1: ожидалась двоичная строка, получено: %2").arg(what, cborTypeName(*m_reader)));
    if (!m_reader->isLengthKnown())
        fail(tr("%1: строка неопределённой длины").arg(what));
    const quint64 length = m_reader->length();
    if (length > quint64(remaining()))
        fail(tr("%1: объявлено %2 байт, а данных меньше").arg(what).arg(length));
    QByteArray bytes;
    bytes.reserve(qsizetype(length));
    auto chunk = m_reader->readByteArray();
    while (chunk.status == QCborStreamReader::Ok) {
        bytes += chunk.data;
        chunk = m_reader->readByteArray();
    }
    check();
    if (chunk.status != QCborStreamReader::EndOfString)
        fail(tr("%1: строка не прочитана").arg(what));
    return bytes;
}

// Accepts unsigned and negative CBOR integers and yields a qint64. Unsigned values above 2^63−1
// fail, and the reader is advanced past the number only on success.
qint64 TZxImageReader::readInteger(const QString &what)
{
    check();
    qint64 value = 0;
    if (m_reader->isUnsignedInteger()) {
        const quint64 unsignedValue = m_reader->toUnsignedInteger();
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            fail(tr("%1: число %2 не помещается в 64 бита").arg(what).arg(unsignedValue));
        value = qint64(unsignedValue);
    } else if (m_reader->isNegativeInteger()) {
        // The absolute value; 0 stands for -2^64.
        const quint64 magnitude = quint64(m_reader->toNegativeInteger());
        // The magnitude 2^63 maps directly to the int64 minimum because -qint64(2^63) would
        // overflow. Every larger magnitude, and 0, cannot fit.
        constexpr quint64 minMagnitude = quint64(1) << 63;
        if (magnitude == 0 || magnitude > minMagnitude)
            fail(tr("%1: отрицательное число не помещается в 64 бита").arg(what));
        value = magnitude == minMagnitude ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    } else {
        fail(tr("%1: ожидалось целое число, получено: %2").arg(what, cborTypeName(*m_reader)));
    }
    advance();
    return value;
}

QString TZxImageReader::readKey()
{
    return readText(tr("ключ"), MaxKeyBytes);
}

// Keys must come in a fixed order: a missing key (end of map) or a different key both fail.
void TZxImageReader::expectKey(const QString &key)
{
    if (!hasNext())
        fail(tr("нет ключа '%1'").arg(key));
    const QString found = readKey();
    if (found != key)
        fail(tr("ожидался ключ '%1', получен '%2'").arg(key, found));
}

// The document map must open with format, version, kind and tables in that order. A version
// mismatch throws directly, with no "damaged" wording or offset, since the data may be valid for a
// newer version. Keys after tables are rejected later by finishDocument.
void TZxImageReader::readHeader()
{
    enterMap(tr("документ"));
    if (!hasNext() || readKey() != QStringLiteral("format")
        || readText(QStringLiteral("format"), MaxKeyBytes) != ZxImageFormat::FormatName)
        fail(tr("это не образ набора данных (нет \"format\": \"%1\")").arg(ZxImageFormat::FormatName));
    expectKey(QStringLiteral("version"));
    const qint64 version = readInteger(QStringLiteral("version"));
    if (version != ZxImageFormat::Version)
        throw EZxImageError(tr("Версия %1 образа набора данных не поддерживается (известна версия %2)")
                                .arg(version)
                                .arg(ZxImageFormat::Version));
    expectKey(QStringLiteral("kind"));
    const QString kind = readText(QStringLiteral("kind"), MaxKeyBytes);
    if (kind == ZxImageFormat::KindImage)
        m_kind = TZxImageKind::Image;
    else if (kind == ZxImageFormat::KindChanges)
        m_kind = TZxImageKind::Changes;
    else
        fail(tr("неизвестный вид документа '%1'").arg(kind));
    expectKey(QStringLiteral("tables"));
    enterArray(QStringLiteral("tables"));
    m_phase = Phase::Tables;
}

// Keys may come in any order but at most once each. After the map closes, name and type are
// required. The name's length is then checked in characters, size must appear exactly for the text
// types, and precision and scale exactly for Decimal. For example, an Int32 column with size
// fails, and so does a Decimal column without scale.
TZxFieldDef TZxImageReader::readColumn()
{
    enterMap(tr("столбец %1").arg(m_fields.size() + 1));
    TZxFieldDef def;
    QSet<QString> seen;
    while (hasNext()) {
        const QString key = readKey();
        if (seen.contains(key))
            fail(tr("ключ '%1' столбца повторяется").arg(key));
        seen.insert(key);
        if (key == QStringLiteral("name")) {
            // The byte bound is three per allowed character; the character count is checked after
            // the map closes.
            def.Name = readText(tr("имя столбца"), qint64(m_limits.MaxNameLength) * 3);
        } else if (key == QStringLiteral("type")) {
            const QString typeName = readText(tr("тип столбца"), MaxKeyBytes);
            try {
                def.Type = ZxFieldTypeFromName(typeName);
            } catch (const EZxDatasetError &error) {
                // Rethrown through fail() so the message gains table context and the byte offset.
                fail(error.message());
            }
        } else if (key == QStringLiteral("size") || key == QStringLiteral("precision")
                   || key == QStringLiteral("scale")) {
            const qint64 number = readInteger(key);
            if (number < 0 || number > std::numeric_limits<int>::max())
                fail(tr("недопустимое значение '%1': %2").arg(key).arg(number));
            (key == QStringLiteral("size") ? def.Size : key == QStringLiteral("precision") ? def.Precision
                                                                                          : def.Scale) = int(number);
        } else if (key == QStringLiteral("flags")) {
            enterArray(QStringLiteral("flags"));
            while (hasNext()) {
                const QString name = readText(tr("признак"), MaxKeyBytes);
                bool ok = false;
                const TZxFieldFlag flag = flagFromName(name, &ok);
                if (!ok)
                    fail(tr("неизвестный признак столбца '%1'").arg(name));
                // A flag listed twice is simply OR-ed in again, with no error.
                def.Flags |= flag;
            }
            leave();
        } else {
            fail(tr("неизвестный ключ столбца '%1'").arg(key));
        }
    }
    leave();
    if (!seen.contains(QStringLiteral("name")) || !seen.contains(QStringLiteral("type")))
        fail(tr("у столбца %1 нет имени или типа").arg(m_fields.size() + 1));
    if (def.Name.size() > m_limits.MaxNameLength)
        fail(tr("имя столбца длиннее %1 символов").arg(m_limits.MaxNameLength));
    const bool isText = def.Type == TZxFieldType::Text || def.Type == TZxFieldType::LongText;
    const bool isDecimal = def.Type == TZxFieldType::Decimal;
    if (seen.contains(QStringLiteral("size")) != isText
        || seen.contains(QStringLiteral("precision")) != isDecimal
        || seen.contains(QStringLiteral("scale")) != isDecimal)
        fail(tr("столбец '%1' типа %2: ключи size/precision/scale не соответствуют типу")
                 .arg(def.Name, ZxFieldTypeName(def.Type)));
    try {
        def.Validate();
    } catch (const EZxDatasetError &error) {
        fail(error.message());
    }
    return def;
}

// Always throws through fail(), so callers do not return after it.
void TZxImageReader::wrongType(const TZxFieldDef &def) const
{
    fail(tr("ожидалось: %1 или null, получено: %2")
             .arg(typeExpectation(def.Type), cborTypeName(*m_reader)));
}

// Null is accepted for every type here, and readValue does not consult the Nullable flag. Each
// branch leaves the reader positioned after the value it consumed.
QVariant TZxImageReader::readValue(const TZxFieldDef &def)
{
    check();
    if (m_reader->isNull()) {
        advance();
        return {};
    }
    switch (def.Type) {
    case TZxFieldType::Text:
    case TZxFieldType::LongText: {
        if (!m_reader->isString())
            wrongType(def);
        // With Size 10, at most 30 bytes are read and then more than 10 QString units fail. Size 0
        // bounds the text only by the remaining data.
        const qint64 maxBytes = def.Size > 0 ? qint64(def.Size) * 3 : remaining();
        QString text = readText(m_valueWhat, maxBytes);
        if (def.Size > 0 && text.size() > def.Size)
            fail(tr("текст из %1 символов длиннее допустимых %2").arg(text.size()).arg(def.Size));
        return QVariant::fromValue(std::move(text));
    }
    case TZxFieldType::Int32:
    case TZxFieldType::Int64: {
        if (!m_reader->isInteger())
            wrongType(def);
        const qint64 number = readInteger(m_valueWhat);
        if (def.Type == TZxFieldType::Int64)
            return QVariant::fromValue(qlonglong(number));
        // Int32 values come through the 64-bit reader and are range-checked here before narrowing.
        if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            fail(tr("число %1 не помещается в 32 бита").arg(number));
        return QVariant::fromValue(int(number));
    }
    case TZxFieldType::Decimal: {
        if (!m_reader->isString())
            wrongType(def);
        const QString text = readText(m_valueWhat, MaxDecimalBytes);
        try {
            // Normalizes the text against the column's precision and scale. A conversion error
            // goes through fail(), which throws, so control never falls into the next case.
            return QVariant::fromValue(ZxNormalizeDecimal(text, def.Precision, def.Scale, true));
        } catch (const EConvertError &error) {
            fail(error.message());
        }
    }
    case TZxFieldType::DateTime:
    case TZxFieldType::Timestamp: {
        // A date must be CBOR tag 0 wrapping a string; advance() steps from the tag onto the
        // tagged string.
        if (!m_reader->isTag() || m_reader->toTag() != QCborTag(QCborKnownTags::DateTimeString))
            wrongType(def);
        advance();
        const QString text = readText(m_valueWhat, MaxDateTimeBytes);
        const QDateTime dateTime = ZxDateTimeFromImageText(text);
        if (!dateTime.isValid())
            fail(tr("'%1' не является датой и временем RFC 3339 с годом 0001–9999").arg(text));
        return QVariant::fromValue(dateTime);
    }
    case TZxFieldType::Boolean: {
        if (!m_reader->isBool())
            wrongType(def);
        const bool value = m_reader->toBool();
        advance();
        return QVariant::fromValue(value);
    }
    case TZxFieldType::Blob:
        if (!m_reader->isByteArray())
            wrongType(def);
        return QVariant::fromValue(readBytes(m_valueWhat));
    }
    // Reached only for a type value not handled by the switch.
    wrongType(def);
    return {};
}

// The running total covers the whole document, not one table, and is compared with MaxValues.
void TZxImageReader::countValues(qsizetype count)
{
    m_valueCount += count;
    if (m_valueCount > m_limits.MaxValues)
        fail(tr("значений больше допустимых %1").arg(m_limits.MaxValues));
}

// A full row's worth of values is charged against MaxValues before any value is read, even if the
// row later proves short. m_column follows the value being read so failures name the column. It is
// reset to -1 afterwards, so later errors name no column. The row must hold exactly as many values
// as there are columns.
QVariantList TZxImageReader::readRow(const QString &what)
{
    enterArray(what);
    countValues(m_fields.size());
    QVariantList values;
    values.reserve(m_fields.size());
    for (m_column = 0; hasNext(); ++m_column) {
        if (m_column >= m_fields.size())
            fail(tr("%1: значений больше, чем столбцов (%2)").arg(what).arg(m_fields.size()));
        values.append(readValue(m_fields[m_column]));
    }
    m_column = -1;
    leave();
    if (values.size() != m_fields.size())
        fail(tr("%1: %2 значений вместо %3").arg(what).arg(values.size()).arg(m_fields.size()));
    return values;
}

// Calling the wrong method for the kind is a usage error, reported as EZxDatasetError rather than
// as damaged data. Outside the Rows phase it returns false. At the end of the rows array it closes
// the table and returns false, and it keeps returning false until NextTable moves on.
bool TZxImageReader::NextRow(QVariantList &values)
{
    if (m_kind != TZxImageKind::Image)
        throw EZxDatasetError(tr("Поток изменений читается по изменениям, а не по строкам"));
    if (m_phase != Phase::Rows)
        return false;
    if (!hasNext()) {
        finishTable();
        return false;
    }
    // Row numbers start at 1 within each table; NextTable resets them.
    ++m_rowNumber;
    values = readRow(m_rowWhat);
    return true;
}

// A change is a three-element array [state, original, values]. Inserted needs a null original,
// deleted needs null values, and modified needs both rows. The output argument is assigned only
// after the whole change has been read.
bool TZxImageReader::NextChange(TZxRowChange &change)
{
    if (m_kind != TZxImageKind::Changes)
        throw EZxDatasetError(tr("Образ таблиц читается по строкам, а не по изменениям"));
    if (m_phase != Phase::Rows)
        return false;
    if (!hasNext()) {
        finishTable();
        return false;
    }
    ++m_rowNumber;
    enterArray(m_changeWhat);
    if (!hasNext())
        fail(tr("изменение без состояния"));
    const QString state = readText(m_stateWhat, MaxKeyBytes);
    TZxRowChange result;
    if (state == QStringLiteral("inserted"))
        result.State = TZxRowState::Inserted;
    else if (state == QStringLiteral("modified"))
        result.State = TZxRowState::Modified;
    else if (state == QStringLiteral("deleted"))
        result.State = TZxRowState::Deleted;
    else
        fail(tr("неизвестное состояние строки '%1'").arg(state));
    const bool wantsOriginal = result.State != TZxRowState::Inserted;
    const bool wantsValues = result.State != TZxRowState::Deleted;
    // Part 0 is the original row and part 1 the new values; an unwanted part must be an explicit
    // null, not an omitted element.
    for (int part = 0; part < 2; ++part) {
        const bool wanted = part == 0 ? wantsOriginal : wantsValues;
        const QString &what = part == 0 ? m_originalWhat : m_newWhat;
        if (!hasNext())
            fail(tr("в изменении нет части '%1'").arg(what));
        if (!wanted) {
            if (!m_reader->isNull())
                fail(tr("у строки в состоянии %1 часть '%2' должна быть null").arg(state, what));
            advance();
            continue;
        }
        (part == 0 ? result.Original : result.Values) = readRow(what);
    }
    if (hasNext())
        fail(tr("в изменении больше трёх элементов"));
    leave();
    change = std::move(result);
    return true;
}

// Closes the rows or changes array, then requires that no key follows it before closing the
// table's map.
void TZxImageReader::finishTable()
{
    leave(); // rows or changes
    if (hasNext())
        fail(tr("лишний ключ в таблице"));
    leave(); // the table's map
    m_phase = Phase::Tables;
}

// After closing the top-level map, the offset must equal the data size, so trailing bytes after
// the document fail.
void TZxImageReader::finishDocument()
{
    leave(); // tables
    if (hasNext())
        fail(tr("лишний ключ в документе"));
    leave(); // the document's map
    if (m_reader->currentOffset() != m_data.size())
        fail(tr("лишние байты после документа"));
    m_phase = Phase::Done;
}

// Drains any rows the caller left unread, so tables can be skipped. Each table map must hold name,
// columns and then rows or changes, in that order. Table names are unique across the document
// after case folding, and column names are unique within a table in the same way. A table must
// have at least one column.
bool TZxImageReader::NextTable()
{
    if (m_phase == Phase::Done)
        return false;
    if (m_phase == Phase::Rows) {
        if (m_kind == TZxImageKind::Image) {
            QVariantList skipped;
            while (NextRow(skipped)) {
            }
        } else {
            TZxRowChange skipped;
            while (NextChange(skipped)) {
            }
        }
    }
    m_tableName.clear();
    m_fields.clear();
    m_rowNumber = 0;
    if (!hasNext()) {
        finishDocument();
        return false;
    }
    // Checked before entering the map, so at most MaxTables tables are read.
    if (++m_tableCount > m_limits.MaxTables)
        fail(tr("таблиц больше допустимых %1").arg(m_limits.MaxTables));
    enterMap(tr("таблица %1").arg(m_tableCount));
    expectKey(QStringLiteral("name"));
    const QString name = readText(tr("имя таблицы"), qint64(m_limits.MaxNameLength) * 3);
    if (name.trimmed().isEmpty())
        fail(tr("пустое имя таблицы"));
    if (name.size() > m_limits.MaxNameLength)
        fail(tr("имя таблицы длиннее %1 символов").arg(m_limits.MaxNameLength));
    if (m_tableNames.contains(name.toCaseFolded()))
        fail(tr("таблица '%1' повторяется").arg(name));
    m_tableNames.append(name.toCaseFolded());
    m_tableName = name;
    expectKey(QStringLiteral("columns"));
    enterArray(QStringLiteral("columns"));
    QSet<QString> names;
    while (hasNext()) {
        // Checked before each column is read, so the count never exceeds MaxColumns.
        if (m_fields.size() >= m_limits.MaxColumns)
            fail(tr("столбцов больше допустимых %1").arg(m_limits.MaxColumns));
        const TZxFieldDef def = readColumn();
        if (names.contains(def.Name.toCaseFolded()))
            fail(tr("столбец '%1' повторяется").arg(def.Name));
        names.insert(def.Name.toCaseFolded());
        m_fields.append(def);
    }
    leave();
    if (m_fields.isEmpty())
        fail(tr("в таблице нет столбцов"));
    // An image table holds rows, while a change stream holds changes, which NextChange then reads.
    expectKey(m_kind == TZxImageKind::Image ? QStringLiteral("rows") : QStringLiteral("changes"));
    enterArray(m_kind == TZxImageKind::Image ? QStringLiteral("rows") : QStringLiteral("changes"));
    m_phase = Phase::Rows;
    return true;
}
