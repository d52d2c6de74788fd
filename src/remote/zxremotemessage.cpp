/*
 * Converts a TZxRemoteMessage to and from a CBOR map keyed by text. Each message kind uses its own
 * set of keys, and each parameter travels as a four-entry map of name, type, direction and value.
 * Encoding writes definite-length containers through a QCborStreamWriter that appends to the
 * caller's array. Decoding walks a QCborStreamReader through the Reader helper, which turns every
 * CBOR or shape error into ERemoteProtocolError. Keys may come in any order, duplicates are
 * refused and unknown keys are skipped with bounded nesting. Parameter values are held as a
 * RawValue until their type is known, and the keys each kind requires are checked only after the
 * whole map is read.
 */
#include "zxremotemessage.h"

#include "zxfielddef.h"
#include "zxremoteerror.h"

#include <QBuffer>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QSet>
#include <QtEndian>

#include <limits>

namespace {

const QString keyMsg = QStringLiteral("msg");
const QString keyId = QStringLiteral("id");
const QString keyVersion = QStringLiteral("version");
const QString keyUser = QStringLiteral("User_Name");
const QString keyPassword = QStringLiteral("Password");
const QString keySession = QStringLiteral("session");
const QString keyMethod = QStringLiteral("method");
const QString keyParams = QStringLiteral("params");
const QString keyClass = QStringLiteral("class");
const QString keyMessage = QStringLiteral("message");
const QString keyName = QStringLiteral("name");
const QString keyType = QStringLiteral("type");
const QString keyDir = QStringLiteral("dir");
const QString keyValue = QStringLiteral("value");

// Skipping an unknown member never descends deeper than this.
constexpr int SkipDepth = 32;

// Every decoding failure goes through here, so a caller such as ReadableId can catch a single
// exception type.
[[noreturn]] void fail(const QString &what)
{
    throw ERemoteProtocolError(TZxRemoteMessage::tr("Неверное сообщение протокола: %1").arg(what));
}

// Used on the encode side before a text is written, so a text with an unpaired surrogate raises
// EConvertError instead of reaching the writer.
void requireText(const QString &text, const QString &what)
{
    if (!QStringView(text).isValidUtf16())
        throw EConvertError(TZxRemoteMessage::tr("%1: текст содержит одиночный суррогатный символ").arg(what));
}

// The wire form has four-digit years in UTC; Qt writes an empty text for any other.
bool writableStamp(const QDateTime &utc)
{
    return utc.isValid() && utc.date().year() >= 1 && utc.date().year() <= 9999;
}

// Makes error texts encodable instead of refusing them. Each lone surrogate becomes U+FFFD, while
// a high surrogate followed by a low one is kept; for example 'a', U+D800, 'b' becomes 'a',
// U+FFFD, 'b'.
QString repaired(const QString &text)
{
    if (QStringView(text).isValidUtf16())
        return text;
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // A valid pair is stepped over as a whole, so its low half is not seen as lone.
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// Writes a definite map of exactly four entries, so every branch must append one key and one
// value. A null value is written as CBOR null whatever the type.
void writeParam(QCborStreamWriter &w, const TZxParam &param)
{
    requireText(param.Name(), TZxRemoteMessage::tr("Имя параметра"));
    w.startMap(4);
    w.append(keyName);
    w.append(param.Name());
    w.append(keyType);
    w.append(ZxParamTypeName(param.DataType()));
    w.append(keyDir);
    w.append(ZxParamDirName(param.Direction()));
    w.append(keyValue);
    const QVariant &value = param.Value();
    if (!value.isValid()) {
        w.appendNull();
    } else {
        switch (param.DataType()) {
        case TZxParamType::String: {
            const QString text = value.toString();
            requireText(text, TZxRemoteMessage::tr("Параметр \"%1\"").arg(param.Name()));
            w.append(text);
            break;
        }
        case TZxParamType::Int32:
        case TZxParamType::Int64:
            // Both integer widths go out as a 64-bit integer; the reader narrows Int32 back by
            // range.
            w.append(qint64(value.toLongLong()));
            break;
        case TZxParamType::Boolean:
            w.append(value.toBool());
            break;
        case TZxParamType::Timestamp: {
            // The time is converted to UTC before the range check, so a local time near a year
            // boundary is judged by its UTC year.
            const QDateTime utc = value.toDateTime().toUTC();
            if (!writableStamp(utc))
                throw EConvertError(TZxRemoteMessage::tr("Параметр \"%1\": дата и время вне 0001–9999 годов (UTC)")
                                        .arg(param.Name()));
            // This is the standard CBOR date-time-string tag, which Reader::value looks for before
            // reading the text.
            w.append(QCborKnownTags::DateTimeString);
            w.append(ZxDateTimeToImageText(utc));
            break;
        }
        case TZxParamType::Blob:
            w.append(value.toByteArray());
            break;
        }
    }
    w.endMap();
}

// Estimates bytes for EncodeTo's reservation. Blobs count at their size and strings at three bytes
// per UTF-16 unit, the most UTF-8 needs for one unit; other types fall within the fixed headroom
// EncodeTo adds.
qint64 blobBytes(const QList<TZxParam> &params)
{
    qint64 total = 0;
    for (const TZxParam &param : params)
        if (param.DataType() == TZxParamType::Blob)
            total += param.Value().toByteArray().size();
        else if (param.DataType() == TZxParamType::String)
            total += 3 * param.Value().toString().size();
    return total;
}

// A decoded CBOR item before its parameter type is known (members come in any order).
struct RawValue
{
    // Absent means the value key never appeared, which readParam refuses. Null is an explicit CBOR
    // null, which every type accepts.
    enum Kind { Absent, Null, Text, Unsigned, Negative, Bool, DateTime, Bytes, Other } kind = Absent;
    QString text;
    QByteArray bytes;
    quint64 number = 0; // for Negative: the value is -1 - number
    bool flag = false;
    QDateTime dateTime;
};

class Reader
{
public:
    // m_size is kept so that finish can compare the reader's final offset with the whole input.
    explicit Reader(const QByteArray &data) : m_r(data), m_size(data.size()) {}

    QCborStreamReader &r() { return m_r; }

    // Turns a pending CBOR error into a protocol error and does nothing while the reader is fine.
    void check()
    {
        if (m_r.lastError() != QCborError::NoError)
            fail(QStringLiteral("CBOR: ") + m_r.lastError().toString());
    }

    // Concatenates the string's chunks until its end is reported. On Error, check runs first so
    // the CBOR reason is reported when there is one, and the generic message only otherwise.
    QString text(const QString &what)
    {
        if (!m_r.isString())
            fail(TZxRemoteMessage::tr("%1: ожидался текст").arg(what));
        QString out;
        auto chunk = m_r.readString();
        while (chunk.status == QCborStreamReader::Ok) {
            out += chunk.data;
            chunk = m_r.readString();
        }
        if (chunk.status == QCborStreamReader::Error) {
            check();
            fail(TZxRemoteMessage::tr("%1: текст не читается").arg(what));
        }
        return out;
    }

    // Called only after the current item is known to be a byte string. The first chunk is moved
    // rather than appended, which avoids a copy.
    QByteArray bytes()
    {
        QByteArray out;
        auto chunk = m_r.readByteArray();
        while (chunk.status == QCborStreamReader::Ok) {
            if (out.isEmpty())
                out = std::move(chunk.data);
            else
                out += chunk.data;
            chunk = m_r.readByteArray();
        }
        if (chunk.status == QCborStreamReader::Error) {
            check();
            fail(TZxRemoteMessage::tr("двоичные данные не читаются"));
        }
        return out;
    }

    quint64 unsignedNumber(const QString &what)
    {
        if (!m_r.isUnsignedInteger())
            fail(TZxRemoteMessage::tr("%1: ожидалось целое неотрицательное число").arg(what));
        const quint64 value = m_r.toUnsignedInteger();
        advance();
        return value;
    }

    // Steps past the current item; a false return counts as a failure only when the reader holds
    // an error.
    void advance()
    {
        if (!m_r.next(SkipDepth))
            check();
    }

    // Unlike advance, any false return fails. It fails with the CBOR reason when check finds one,
    // and otherwise with the nesting message, since next stops at containers deeper than
    // SkipDepth.
    void skip()
    {
        if (!m_r.next(SkipDepth)) {
            check();
            fail(TZxRemoteMessage::tr("вложенность слишком глубока"));
        }
    }

    // Reads whatever item is current without knowing the parameter type yet, and leaves the reader
    // on the following item.
    RawValue value()
    {
        RawValue v;
        if (m_r.isNull()) {
            v.kind = RawValue::Null;
            advance();
        } else if (m_r.isString()) {
            v.kind = RawValue::Text;
            v.text = text(keyValue);
        } else if (m_r.isByteArray()) {
            v.kind = RawValue::Bytes;
            v.bytes = bytes();
        } else if (m_r.isUnsignedInteger()) {
            v.kind = RawValue::Unsigned;
            v.number = m_r.toUnsignedInteger();
            advance();
        } else if (m_r.isNegativeInteger()) {
            v.kind = RawValue::Negative;
            // toNegativeInteger gives the magnitude, so -5 arrives as 5 and is stored as 4.
            // Storing the magnitude minus one keeps -2^64, whose magnitude wraps to 0, as the
            // largest quint64.
            v.number = quint64(m_r.toNegativeInteger()) - 1;
            advance();
        } else if (m_r.isBool()) {
            v.kind = RawValue::Bool;
            v.flag = m_r.toBool();
            advance();
        } else if (m_r.isTag() && m_r.toTag() == QCborTag(QCborKnownTags::DateTimeString)) {
            // Steps from the tag to the tagged text.
            advance();
            const QString stamp = text(TZxRemoteMessage::tr("Дата и время"));
            // The same form as in dataset images: one grammar for every date-time on the wire.
            v.dateTime = ZxDateTimeFromImageText(stamp);
            if (!v.dateTime.isValid())
                fail(TZxRemoteMessage::tr("'%1' не является датой и временем вида 2024-05-01T06:30:00.250Z "
                                          "(RFC 3339: секунды обязательны, до трех знаков после точки, смещение Z или "
                                          "±hh:mm, годы 0001–9999 UTC)")
                         .arg(stamp.left(64)));
            v.kind = RawValue::DateTime;
        } else {
            // Any other item, such as a map or a float, is skipped so that typedValue can later
            // refuse it with the parameter's name.
            v.kind = RawValue::Other;
            skip();
        }
        return v;
    }

    // Called after the top-level map is left; any byte after it, for example a second message,
    // fails here.
    void finish()
    {
        check();
        if (m_r.currentOffset() != m_size)
            fail(TZxRemoteMessage::tr("после сообщения остались лишние байты"));
    }

private:
    QCborStreamReader m_r;
    qint64 m_size;
};

// A null is accepted for every type. Otherwise the raw kind must match the type exactly, with no
// conversion between kinds.
QVariant typedValue(const RawValue &raw, TZxParamType type, const QString &name)
{
    // fail never returns; the lambda's QVariant return type only lets it sit in the conditional
    // expressions below.
    const auto wrong = [&]() -> QVariant {
        fail(TZxRemoteMessage::tr("значение параметра \"%1\" не относится к типу %2")
                 .arg(name, ZxParamTypeName(type)));
    };
    if (raw.kind == RawValue::Null)
        return {};
    switch (type) {
    case TZxParamType::String:
        return raw.kind == RawValue::Text ? QVariant(raw.text) : wrong();
    case TZxParamType::Int32:
        // An Unsigned is accepted up to 2147483647. A Negative is accepted while its stored number
        // is below 2^31: -2147483648, stored as 2147483647, passes, and -2147483649, stored as
        // 2^31, is refused.
        if (raw.kind == RawValue::Unsigned && raw.number <= quint64(std::numeric_limits<qint32>::max()))
            return QVariant(qint32(raw.number));
        if (raw.kind == RawValue::Negative && raw.number < quint64(1) << 31)
            return QVariant(qint32(-1 - qint64(raw.number)));
        return wrong();
    case TZxParamType::Int64:
        // Int64 takes the full signed range: stored numbers up to 2^63-1 reach INT64_MAX upward
        // and, as -1 - number, INT64_MIN downward.
        if (raw.kind == RawValue::Unsigned && raw.number <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant(qint64(raw.number));
        if (raw.kind == RawValue::Negative && raw.number <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant(qint64(-1 - qint64(raw.number)));
        return wrong();
    case TZxParamType::Boolean:
        return raw.kind == RawValue::Bool ? QVariant(raw.flag) : wrong();
    case TZxParamType::Timestamp:
        return raw.kind == RawValue::DateTime ? QVariant(raw.dateTime) : wrong();
    case TZxParamType::Blob:
        return raw.kind == RawValue::Bytes ? QVariant(raw.bytes) : wrong();
    }
    return wrong();
}

// Members may come in any order, so all four are gathered first and validated together after the
// map is left.
TZxParam readParam(Reader &in)
{
    QCborStreamReader &r = in.r();
    if (!r.isMap())
        fail(TZxRemoteMessage::tr("параметр: ожидался словарь"));
    r.enterContainer();
    QString name;
    QString typeName;
    QString dirName;
    RawValue raw;
    QSet<QString> seen;
    while (r.hasNext()) {
        const QString key = in.text(TZxRemoteMessage::tr("Ключ"));
        // Duplicate keys are refused even for members that are skipped.
        if (seen.contains(key))
            fail(TZxRemoteMessage::tr("ключ \"%1\" повторяется").arg(key));
        seen.insert(key);
        if (key == keyName)
            name = in.text(keyName);
        else if (key == keyType)
            typeName = in.text(keyType);
        else if (key == keyDir)
            dirName = in.text(keyDir);
        else if (key == keyValue)
            raw = in.value();
        else
            in.skip();
    }
    // hasNext also returns false on an error, so the error is checked both before and after
    // leaving the map.
    in.check();
    r.leaveContainer();
    in.check();
    if (name.isEmpty())
        fail(TZxRemoteMessage::tr("у параметра нет имени"));
    const auto type = ZxParamTypeFromName(typeName);
    if (!type)
        fail(TZxRemoteMessage::tr("параметр \"%1\": неизвестный тип \"%2\"").arg(name, typeName));
    const auto dir = ZxParamDirFromName(dirName);
    if (!dir)
        fail(TZxRemoteMessage::tr("параметр \"%1\": неизвестное направление \"%2\"").arg(name, dirName));
    // The value key is required, though it may hold null.
    if (raw.kind == RawValue::Absent)
        fail(TZxRemoteMessage::tr("у параметра \"%1\" нет значения").arg(name));
    TZxParam param(name, *type, *dir);
    param.SetTypedValue(*type, typedValue(raw, *type, name));
    return param;
}

QList<TZxParam> readParams(Reader &in)
{
    QCborStreamReader &r = in.r();
    if (!r.isArray())
        fail(TZxRemoteMessage::tr("\"params\": ожидался массив"));
    r.enterContainer();
    QList<TZxParam> params;
    while (r.hasNext()) {
        TZxParam param = readParam(in);
        // Names are compared without regard to case, as TZxParams::FindParam does, so two
        // parameters a lookup could not tell apart are refused. The scan is quadratic in the
        // number of parameters.
        for (const TZxParam &other : params)
            if (other.Name().compare(param.Name(), Qt::CaseInsensitive) == 0)
                fail(TZxRemoteMessage::tr("параметр \"%1\" повторяется").arg(param.Name()));
        params.append(std::move(param));
    }
    in.check();
    r.leaveContainer();
    in.check();
    return params;
}

// Matches through KindName so the wire names are defined in one place; the comparison is
// case-sensitive.
std::optional<TZxMessageKind> kindFromName(const QString &name)
{
    for (const TZxMessageKind kind :
         {TZxMessageKind::Connect, TZxMessageKind::Connected, TZxMessageKind::Call,
          TZxMessageKind::Result, TZxMessageKind::Error, TZxMessageKind::Disconnect,
          TZxMessageKind::Disconnected})
        if (TZxRemoteMessage::KindName(kind) == name)
            return kind;
    return std::nullopt;
}

} // namespace

QString TZxRemoteMessage::KindName(TZxMessageKind kind)
{
    switch (kind) {
    case TZxMessageKind::Connect:
        return QStringLiteral("connect");
    case TZxMessageKind::Connected:
        return QStringLiteral("connected");
    case TZxMessageKind::Call:
        return QStringLiteral("call");
    case TZxMessageKind::Result:
        return QStringLiteral("result");
    case TZxMessageKind::Error:
        return QStringLiteral("error");
    case TZxMessageKind::Disconnect:
        return QStringLiteral("disconnect");
    case TZxMessageKind::Disconnected:
        return QStringLiteral("disconnected");
    }
    return {};
}

// Every other field keeps its default; an id of 0 yields a reply with no id key.
TZxRemoteMessage TZxRemoteMessage::MakeError(quint64 id, const QString &className,
                                             const QString &message)
{
    TZxRemoteMessage reply;
    reply.Kind = TZxMessageKind::Error;
    reply.Id = id;
    reply.ErrorClass = className;
    reply.ErrorMessage = message;
    return reply;
}

void TZxRemoteMessage::EncodeTo(QByteArray &out) const
{
    // The 512 bytes of headroom cover keys, fixed fields and values that are not text.
    out.reserve(out.size() + blobBytes(Params) + 512);
    // A writer given the array itself would start over at its first byte.
    QBuffer buffer(&out);
    // Append mode keeps the bytes already in out, such as the four length bytes EncodeFrame puts
    // first.
    buffer.open(QIODevice::WriteOnly | QIODevice::Append);
    QCborStreamWriter w(&buffer);
    // An Id of 0 is never written, and Decode allows a missing id only for Error.
    const bool withId = Id != 0;
    switch (Kind) {
    // A definite-length map must announce its size. For Connect the keys are msg, version,
    // User_Name and Password, which makes 4, plus 1 with an id; the other counts follow the key
    // lists of the second switch, so a new key means changing both. The text checks run before
    // startMap.
    case TZxMessageKind::Connect:
        requireText(UserName, keyUser);
        requireText(Password, keyPassword);
        w.startMap(withId ? 5 : 4);
        break;
    case TZxMessageKind::Connected:
        w.startMap(withId ? 4 : 3);
        break;
    case TZxMessageKind::Call:
        requireText(Method, keyMethod);
        w.startMap(withId ? 4 : 3);
        break;
    case TZxMessageKind::Result:
        w.startMap(withId ? 3 : 2);
        break;
    case TZxMessageKind::Error:
        w.startMap(withId ? 4 : 3);
        break;
    case TZxMessageKind::Disconnect:
    case TZxMessageKind::Disconnected:
        w.startMap(withId ? 2 : 1);
        break;
    }
    w.append(keyMsg);
    w.append(KindName(Kind));
    if (withId) {
        w.append(keyId);
        w.append(Id);
    }
    switch (Kind) {
    case TZxMessageKind::Connect:
        w.append(keyVersion);
        w.append(Version);
        w.append(keyUser);
        w.append(UserName);
        w.append(keyPassword);
        w.append(Password);
        break;
    case TZxMessageKind::Connected:
        w.append(keyVersion);
        w.append(Version);
        w.append(keySession);
        w.append(Session);
        break;
    case TZxMessageKind::Call:
    case TZxMessageKind::Result: {
        if (Kind == TZxMessageKind::Call) {
            w.append(keyMethod);
            w.append(Method);
        }
        w.append(keyParams);
        w.startArray(quint64(Params.size()));
        for (const TZxParam &param : Params)
            writeParam(w, param);
        w.endArray();
        break;
    }
    case TZxMessageKind::Error:
        w.append(keyClass);
        // Error texts are repaired rather than checked, so an error reply never raises for an
        // unpaired surrogate.
        w.append(repaired(ErrorClass));
        w.append(keyMessage);
        w.append(repaired(ErrorMessage));
        break;
    case TZxMessageKind::Disconnect:
    case TZxMessageKind::Disconnected:
        break;
    }
    w.endMap();
}

QByteArray TZxRemoteMessage::Encode() const
{
    QByteArray out;
    EncodeTo(out);
    return out;
}

// Four zero bytes are reserved first and the message is appended after them. The length of the
// message alone is then written over those bytes, so a 10-byte message gives 14 bytes starting 00
// 00 00 0A.
QByteArray TZxRemoteMessage::EncodeFrame() const
{
    QByteArray out(4, '\0');
    EncodeTo(out);
    const quint32 length = quint32(out.size() - 4);
    qToBigEndian(length, out.data());
    return out;
}

// Scans the top-level keys in order and returns at the first "id", skipping earlier keys without
// duplicate checks. A non-map input, a protocol error, or an id that is not an unsigned integer
// yields 0.
quint64 TZxRemoteMessage::ReadableId(const QByteArray &cbor)
{
    try {
        Reader in(cbor);
        QCborStreamReader &r = in.r();
        if (!r.isMap() || !r.enterContainer())
            return 0;
        while (r.hasNext()) {
            const QString key = in.text(tr("Ключ"));
            if (key == keyId)
                return r.isUnsignedInteger() ? r.toUnsignedInteger() : 0;
            in.skip();
        }
    } catch (const ERemoteProtocolError &) {
    }
    return 0;
}

TZxRemoteMessage TZxRemoteMessage::Decode(const QByteArray &cbor)
{
    if (cbor.isEmpty())
        fail(tr("пустое сообщение"));
    Reader in(cbor);
    QCborStreamReader &r = in.r();
    if (!r.isMap()) {
        // check runs first, so a CBOR-level error takes precedence over the shape message.
        in.check();
        fail(tr("ожидался словарь CBOR"));
    }
    r.enterContainer();
    TZxRemoteMessage m;
    QString kindName;
    bool hasId = false;
    bool hasVersion = false;
    QSet<QString> seen;
    // Each known key is read in its own expected form whatever the kind; which keys were required
    // is decided only after the whole map is read.
    while (r.hasNext()) {
        const QString key = in.text(tr("Ключ"));
        if (seen.contains(key))
            fail(tr("ключ \"%1\" повторяется").arg(key));
        seen.insert(key);
        if (key == keyMsg) {
            kindName = in.text(keyMsg);
        } else if (key == keyId) {
            m.Id = in.unsignedNumber(keyId);
            hasId = true;
        } else if (key == keyVersion) {
            const quint64 version = in.unsignedNumber(keyVersion);
            // A version above INT64_MAX is clamped rather than refused, so it still passes the
            // at-least-1 check below.
            m.Version = qint64(qMin<quint64>(version, quint64(std::numeric_limits<qint64>::max())));
            hasVersion = true;
        } else if (key == keyUser) {
            m.UserName = in.text(keyUser);
        } else if (key == keyPassword) {
            m.Password = in.text(keyPassword);
        } else if (key == keySession) {
            m.Session = in.text(keySession);
        } else if (key == keyMethod) {
            m.Method = in.text(keyMethod);
        } else if (key == keyParams) {
            m.Params = readParams(in);
        } else if (key == keyClass) {
            m.ErrorClass = in.text(keyClass);
        } else if (key == keyMessage) {
            m.ErrorMessage = in.text(keyMessage);
        } else {
            in.skip();
        }
    }
    in.check();
    r.leaveContainer();
    in.finish();

    // Testing seen instead of kindName gives a missing key its own message; an empty msg text
    // fails below as an unknown kind.
    if (!seen.contains(keyMsg))
        fail(tr("нет ключа \"msg\""));
    const auto kind = kindFromName(kindName);
    if (!kind)
        fail(tr("неизвестный вид сообщения \"%1\"").arg(kindName));
    m.Kind = *kind;
    const auto require = [&](const QString &key) {
        if (!seen.contains(key))
            fail(tr("в сообщении \"%1\" нет ключа \"%2\"").arg(kindName, key));
    };
    // Only Error may omit id, matching EncodeTo leaving out an Id of 0; every other kind needs an
    // id of at least 1.
    if (m.Kind != TZxMessageKind::Error) {
        require(keyId);
        if (hasId && m.Id == 0)
            fail(tr("\"id\" должно быть не меньше 1"));
    }
    // Keys a kind does not require are still accepted and kept, for example a Session carried by a
    // Call.
    switch (m.Kind) {
    case TZxMessageKind::Connect:
        require(keyVersion);
        require(keyUser);
        require(keyPassword);
        if (hasVersion && m.Version < 1)
            fail(tr("\"version\" должно быть не меньше 1"));
        break;
    case TZxMessageKind::Connected:
        require(keyVersion);
        require(keySession);
        break;
    case TZxMessageKind::Call:
        require(keyMethod);
        require(keyParams);
        // An empty method name is refused, while the other required texts may be empty.
        if (m.Method.isEmpty())
            fail(tr("пустое имя метода"));
        break;
    case TZxMessageKind::Result:
        require(keyParams);
        break;
    case TZxMessageKind::Error:
        require(keyClass);
        require(keyMessage);
        break;
    case TZxMessageKind::Disconnect:
    case TZxMessageKind::Disconnected:
        break;
    }
    return m;
}
