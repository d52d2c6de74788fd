/*
 * Unit tests for the CBOR wire form of TZxRemoteMessage. Messages are built in memory, passed
 * through Encode and Decode, and their fields are compared. Hand-made byte sequences pin down
 * exactly what Decode refuses with ERemoteProtocolError and which id ReadableId can still recover
 * from those bytes. Inputs are built with QCborMap when an ordinary map is enough. They are built
 * item by item with QCborStreamWriter when the test needs repeated or non-text keys, exact date
 * text, or integers outside the qint64 range.
 */
#include "zxerror.h"
#include "zxremoteerror.h"
#include "zxremotemessage.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <limits>

namespace {

// Runs the callback against a writer that appends to a fresh byte array, so a test can emit CBOR
// that QCborMap cannot hold. The callback must balance every start call with its end call, or the
// bytes are incomplete.
QByteArray written(const std::function<void(QCborStreamWriter &)> &write)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    write(w);
    return out;
}

// Builds one parameter map with the four keys the decoder reads. The value goes in unchanged, so
// ill-typed values reach Decode as written.
QCborMap param(const QString &name, const QString &type, const QString &dir, const QCborValue &value)
{
    return QCborMap{{QStringLiteral("name"), name},
                    {QStringLiteral("type"), type},
                    {QStringLiteral("dir"), dir},
                    {QStringLiteral("value"), value}};
}

// Every message built here carries id 5 and a fixed method. That is why readableIdOfRefused
// expects 5 for rows built with it.
QByteArray call(const QCborArray &params)
{
    return QCborMap{{QStringLiteral("msg"), QStringLiteral("call")},
                    {QStringLiteral("id"), 5},
                    {QStringLiteral("method"), QStringLiteral("TQiraServerClass.GetFiles")},
                    {QStringLiteral("params"), params}}
        .toCborValue()
        .toCbor();
}

// Same shape as call, but with id 1, method "X.Y" and the single input parameter "A". The value is
// written by the callback, so the test controls the exact tag, the text and integers beyond
// qint64.
QByteArray callRaw(const QString &type, const std::function<void(QCborStreamWriter &)> &value)
{
    return written([&](QCborStreamWriter &w) {
        // Definite lengths: the count of 4 must match the four key and value pairs written below.
        w.startMap(4);
        w.append(QStringLiteral("msg"));
        w.append(QStringLiteral("call"));
        w.append(QStringLiteral("id"));
        w.append(1);
        w.append(QStringLiteral("method"));
        w.append(QStringLiteral("X.Y"));
        w.append(QStringLiteral("params"));
        w.startArray(1);
        w.startMap(4);
        w.append(QStringLiteral("name"));
        w.append(QStringLiteral("A"));
        w.append(QStringLiteral("type"));
        w.append(type);
        w.append(QStringLiteral("dir"));
        w.append(QStringLiteral("in"));
        w.append(QStringLiteral("value"));
        value(w);
        w.endMap();
        w.endArray();
        w.endMap();
    });
}

// Stores the value through SetTypedValue. A null QVariant is how callRoundTrip makes its null blob
// "N".
TZxParam typed(const QString &name, TZxParamType type, TZxParamDir dir, const QVariant &value)
{
    TZxParam p(name, type, dir);
    p.SetTypedValue(type, value);
    return p;
}

} // namespace

// Each private slot is a test function, and each one ending in _data supplies the rows for the
// test of the same name.
class TestRemoteMessage : public QObject
{
    Q_OBJECT

private slots:
    void callRoundTrip();
    void otherKindsRoundTrip();
    void timestampIsUtcText();
    void frameHasBigEndianLength();
    void refused_data();
    void refused();
    void readableIdOfRefused_data();
    void readableIdOfRefused();
    void unknownMembersAreSkipped();
    void unpairedSurrogate();
};

// Covers each parameter type at its edge: text outside the Basic Multilingual Plane, the most
// negative int32 and int64, a false boolean that must not turn into null, a blob with a zero byte,
// a null blob and an empty string.
void TestRemoteMessage::callRoundTrip()
{
    TZxRemoteMessage m;
    m.Kind = TZxMessageKind::Call;
    m.Id = 42;
    m.Method = QStringLiteral("TQiraServerClass.GetFilePart");
    // A local time with milliseconds. The comparison below needs the decoded value to be the same
    // instant to the millisecond.
    const QDateTime stamp(QDate(2024, 5, 1), QTime(10, 20, 30, 456));
    m.Params = {
        typed(QStringLiteral("S"), TZxParamType::String, TZxParamDir::Input, QStringLiteral("Файл 😀")),
        typed(QStringLiteral("I"), TZxParamType::Int32, TZxParamDir::Input, std::numeric_limits<qint32>::min()),
        typed(QStringLiteral("L"), TZxParamType::Int64, TZxParamDir::InputOutput,
              std::numeric_limits<qint64>::min()),
        typed(QStringLiteral("B"), TZxParamType::Boolean, TZxParamDir::Input, false),
        typed(QStringLiteral("T"), TZxParamType::Timestamp, TZxParamDir::Input, stamp),
        typed(QStringLiteral("Z"), TZxParamType::Blob, TZxParamDir::Input, QByteArray("\0\xff", 2)),
        typed(QStringLiteral("N"), TZxParamType::Blob, TZxParamDir::Input, QVariant()),
        typed(QStringLiteral("E"), TZxParamType::String, TZxParamDir::Input, QString()),
    };
    const TZxRemoteMessage back = TZxRemoteMessage::Decode(m.Encode());
    QCOMPARE(back.Kind, TZxMessageKind::Call);
    QCOMPARE(back.Id, quint64(42));
    QCOMPARE(back.Method, m.Method);
    // Checking the size first keeps the indexed loop inside back.Params.
    QCOMPARE(back.Params.size(), m.Params.size());
    for (qsizetype i = 0; i < m.Params.size(); ++i) {
        QCOMPARE(back.Params[i].Name(), m.Params[i].Name());
        QCOMPARE(back.Params[i].DataType(), m.Params[i].DataType());
        QCOMPARE(back.Params[i].Direction(), m.Params[i].Direction());
        // Null state is checked for every parameter. The value checks below skip index 6, the null
        // blob, because it has no value.
        QCOMPARE(back.Params[i].IsNull(), m.Params[i].IsNull());
    }
    QCOMPARE(back.Params[0].AsString(), QStringLiteral("Файл 😀"));
    QCOMPARE(back.Params[1].AsInteger(), std::numeric_limits<qint32>::min());
    QCOMPARE(back.Params[2].AsLargeInt(), std::numeric_limits<qint64>::min());
    QCOMPARE(back.Params[3].AsBoolean(), false);
    QVERIFY(!back.Params[3].IsNull());
    QCOMPARE(back.Params[4].AsDateTime(), stamp);
    QCOMPARE(back.Params[5].AsBytes(), QByteArray("\0\xff", 2));
    // isEmpty holds whether the empty string comes back null or empty.
    QVERIFY(back.Params[7].AsString().isEmpty());
}

void TestRemoteMessage::otherKindsRoundTrip()
{
    TZxRemoteMessage connect;
    connect.Kind = TZxMessageKind::Connect;
    connect.Id = 1;
    connect.Version = ZxProtocolVersion;
    connect.UserName = QStringLiteral("иванов");
    connect.Password = QStringLiteral("5eb65d433a752f20d1da4eb86c784c8a");
    TZxRemoteMessage back = TZxRemoteMessage::Decode(connect.Encode());
    QCOMPARE(back.Kind, TZxMessageKind::Connect);
    QCOMPARE(back.UserName, connect.UserName);
    QCOMPARE(back.Password, connect.Password);
    QCOMPARE(back.Version, ZxProtocolVersion);

    // An error may carry id 0, although the "id zero" row shows a disconnect may not.
    const TZxRemoteMessage error = TZxRemoteMessage::MakeError(0, QStringLiteral("EAuth"), QStringLiteral("нет"));
    back = TZxRemoteMessage::Decode(error.Encode());
    QCOMPARE(back.Kind, TZxMessageKind::Error);
    QCOMPARE(back.Id, quint64(0));
    QCOMPARE(back.ErrorClass, QStringLiteral("EAuth"));
    QCOMPARE(back.ErrorMessage, QStringLiteral("нет"));

    TZxRemoteMessage bye;
    bye.Kind = TZxMessageKind::Disconnect;
    bye.Id = 9;
    QCOMPARE(TZxRemoteMessage::Decode(bye.Encode()).Kind, TZxMessageKind::Disconnect);
}

void TestRemoteMessage::timestampIsUtcText()
{
    TZxRemoteMessage m;
    m.Kind = TZxMessageKind::Result;
    m.Id = 3;
    // 09:30 at +03:00 is 06:30 UTC. The encoder must write that instant as UTC text with Z and
    // three fraction digits.
    m.Params = {typed(ZxReturnValueName, TZxParamType::Timestamp, TZxParamDir::Result,
                      QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::OffsetFromUTC, 3 * 3600))};
    const QCborValue value = QCborValue::fromCbor(m.Encode());
    const QCborValue stamp = value[QStringLiteral("params")][0][QStringLiteral("value")];
    // Comparing the encoded bytes fixes both the tag number and the exact text, not just the
    // instant.
    QCOMPARE(stamp.toCbor(), QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("2024-05-01T06:30:00.000Z")).toCbor());
    // Any RFC 3339 offset is read back as the same instant.
    const QByteArray other = call({param(QStringLiteral("T"), QStringLiteral("timestamp"), QStringLiteral("in"),
                                         QCborValue(QCborKnownTags::DateTimeString,
                                                    QStringLiteral("2024-05-01T09:30:00+03:00")))});
    // Converted to UTC before comparing, so only the instant matters, not the offset the decoder
    // keeps.
    QCOMPARE(TZxRemoteMessage::Decode(other).Params[0].AsDateTime().toUTC(),
             QDateTime(QDate(2024, 5, 1), QTime(6, 30), Qt::UTC));
}

void TestRemoteMessage::frameHasBigEndianLength()
{
    TZxRemoteMessage bye;
    bye.Kind = TZxMessageKind::Disconnected;
    bye.Id = 1;
    const QByteArray frame = bye.EncodeFrame();
    // The first four bytes hold the body length, big-endian. For example, a 20-byte body gives a
    // 24-byte frame that starts with 00 00 00 14.
    QCOMPARE(qFromBigEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
    // The body after the prefix must be byte for byte what Encode returns.
    QCOMPARE(frame.mid(4), bye.Encode());
}

void TestRemoteMessage::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A valid call that the truncated and trailing-byte rows are cut from or added to.
    const QByteArray good = call({param(QStringLiteral("A"), QStringLiteral("int32"), QStringLiteral("in"), 1)});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("GARBAGE\x01\x02");
    QTest::newRow("not a map") << QCborValue(QStringLiteral("call")).toCbor();
    QTest::newRow("truncated") << good.left(good.size() / 2);
    // One zero byte after a complete item: Decode must consume the whole input.
    QTest::newRow("trailing bytes") << good + QByteArray("\x00", 1);
    QTest::newRow("no kind") << QCborMap{{QStringLiteral("id"), 1}}.toCborValue().toCbor();
    QTest::newRow("unknown kind")
        << QCborMap{{QStringLiteral("msg"), QStringLiteral("hello")}, {QStringLiteral("id"), 1}}.toCborValue().toCbor();
    QTest::newRow("call without id")
        << QCborMap{{QStringLiteral("msg"), QStringLiteral("call")},
                    {QStringLiteral("method"), QStringLiteral("X.Y")},
                    {QStringLiteral("params"), QCborArray()}}
               .toCborValue()
               .toCbor();
    // A disconnect with id 0 is refused, so requests need an id of at least 1.
    QTest::newRow("id zero") << QCborMap{{QStringLiteral("msg"), QStringLiteral("disconnect")}, {QStringLiteral("id"), 0}}
                                    .toCborValue()
                                    .toCbor();
    QTest::newRow("negative id") << QCborMap{{QStringLiteral("msg"), QStringLiteral("disconnect")}, {QStringLiteral("id"), -1}}
                                        .toCborValue()
                                        .toCbor();
    // Connect needs a password key besides version and user name.
    QTest::newRow("connect without password")
        << QCborMap{{QStringLiteral("msg"), QStringLiteral("connect")},
                    {QStringLiteral("id"), 1},
                    {QStringLiteral("version"), 1},
                    {QStringLiteral("User_Name"), QStringLiteral("a")}}
               .toCborValue()
               .toCbor();
    // Written raw so that both "id" entries reach the decoder.
    QTest::newRow("duplicate key") << written([](QCborStreamWriter &w) {
        w.startMap(3);
        w.append(QStringLiteral("msg"));
        w.append(QStringLiteral("disconnect"));
        w.append(QStringLiteral("id"));
        w.append(1);
        w.append(QStringLiteral("id"));
        w.append(2);
        w.endMap();
    });
    QTest::newRow("key not text") << written([](QCborStreamWriter &w) {
        w.startMap(1);
        w.append(1);
        w.append(1);
        w.endMap();
    });
    // {"msg": <two bytes that are not UTF-8>}
    QTest::newRow("invalid utf-8") << QByteArray::fromHex("a1636d736762fffe");
    QTest::newRow("params not array")
        << QCborMap{{QStringLiteral("msg"), QStringLiteral("call")},
                    {QStringLiteral("id"), 1},
                    {QStringLiteral("method"), QStringLiteral("X.Y")},
                    {QStringLiteral("params"), QCborMap()}}
               .toCborValue()
               .toCbor();
    // "float" is not one of the accepted type names.
    QTest::newRow("unknown type") << call({param(QStringLiteral("A"), QStringLiteral("float"), QStringLiteral("in"), 1)});
    QTest::newRow("unknown dir") << call({param(QStringLiteral("A"), QStringLiteral("int32"), QStringLiteral("up"), 1)});
    QTest::newRow("no value")
        << call({QCborMap{{QStringLiteral("name"), QStringLiteral("A")},
                          {QStringLiteral("type"), QStringLiteral("int32")},
                          {QStringLiteral("dir"), QStringLiteral("in")}}});
    QTest::newRow("no name") << call({param(QString(), QStringLiteral("int32"), QStringLiteral("in"), 1)});
    // 2^31 = 2147483648, one past the int32 maximum.
    QTest::newRow("int32 too big")
        << call({param(QStringLiteral("A"), QStringLiteral("int32"), QStringLiteral("in"), qint64(1) << 31)});
    // -2^31 - 1 = -2147483649, one below the int32 minimum.
    QTest::newRow("int32 too small")
        << call({param(QStringLiteral("A"), QStringLiteral("int32"), QStringLiteral("in"), -(qint64(1) << 31) - 1)});
    // quint64 maximum, larger than any qint64.
    QTest::newRow("int64 beyond range")
        << callRaw(QStringLiteral("int64"), [](QCborStreamWriter &w) { w.append(std::numeric_limits<quint64>::max()); });
    // QCborNegativeInteger(n) encodes -n, so n = 2^63 + 1 gives one below the qint64 minimum of
    // -2^63.
    QTest::newRow("int64 below range") << callRaw(QStringLiteral("int64"), [](QCborStreamWriter &w) {
        w.append(QCborNegativeInteger(quint64(1) << 63 | 1));
    });
    // Text is not converted to a number; the CBOR type must match the declared type.
    QTest::newRow("text as int64")
        << call({param(QStringLiteral("A"), QStringLiteral("int64"), QStringLiteral("in"), QStringLiteral("5"))});
    QTest::newRow("int as boolean") << call({param(QStringLiteral("A"), QStringLiteral("boolean"), QStringLiteral("in"), 1)});
    QTest::newRow("float as int64") << call({param(QStringLiteral("A"), QStringLiteral("int64"), QStringLiteral("in"), 1.5)});
    QTest::newRow("text as blob")
        << call({param(QStringLiteral("A"), QStringLiteral("blob"), QStringLiteral("in"), QStringLiteral("x"))});
    // QCborValue() is undefined, not null, and undefined is refused.
    QTest::newRow("undefined value")
        << call({param(QStringLiteral("A"), QStringLiteral("string"), QStringLiteral("in"), QCborValue())});
    QTest::newRow("timestamp without offset")
        << call({param(QStringLiteral("A"), QStringLiteral("timestamp"), QStringLiteral("in"),
                       QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("2024-05-01T09:30:00")))});
    // Only tag 0 text is accepted for timestamps; tag 1 epoch seconds are refused.
    QTest::newRow("timestamp as epoch") << callRaw(QStringLiteral("timestamp"), [](QCborStreamWriter &w) {
        w.append(QCborKnownTags::UnixTime_t);
        w.append(1714550000);
    });
    // Written raw: QCborValue would rewrite a date-time text in its own form.
    const auto stampRow = [&](const char *tag, const char *text) {
        QTest::newRow(tag) << callRaw(QStringLiteral("timestamp"), [text](QCborStreamWriter &w) {
            w.append(QCborKnownTags::DateTimeString);
            w.append(QString::fromLatin1(text));
        });
    };
    // Each row below is a near miss of the one accepted text form, which has a colon offset,
    // seconds, a dot fraction of at most three digits and upper-case T and Z.
    stampRow("timestamp offset without colon", "2024-05-01T09:30:00+0300");
    stampRow("timestamp offset of hours only", "2024-05-01T09:30:00+03");
    stampRow("timestamp without seconds", "2024-05-01T09:30Z");
    stampRow("timestamp with a comma fraction", "2024-05-01T09:30:00,250Z");
    stampRow("timestamp at 24:00", "2024-05-01T24:00:00Z");
    stampRow("timestamp with four fraction digits", "2024-05-01T09:30:00.2500Z");
    stampRow("timestamp in lower case", "2024-05-01t09:30:00z");
    QTest::newRow("timestamp nonsense")
        << call({param(QStringLiteral("A"), QStringLiteral("timestamp"), QStringLiteral("in"),
                       QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("soon")))});
    // Parameter names are matched without regard to case, so "A" and "a" count as a duplicate.
    QTest::newRow("names differ only in case")
        << call({param(QStringLiteral("A"), QStringLiteral("int32"), QStringLiteral("in"), 1),
                 param(QStringLiteral("a"), QStringLiteral("int32"), QStringLiteral("in"), 2)});
    // 100 nested arrays inside a member the decoder would otherwise skip. Depth is limited even in
    // skipped members, while the shallow "hint" in unknownMembersAreSkipped passes.
    QTest::newRow("deep nesting in unknown member") << written([](QCborStreamWriter &w) {
        w.startMap(3);
        w.append(QStringLiteral("msg"));
        w.append(QStringLiteral("disconnect"));
        w.append(QStringLiteral("id"));
        w.append(1);
        w.append(QStringLiteral("deep"));
        for (int i = 0; i < 100; ++i)
            w.startArray(1);
        w.append(1);
        for (int i = 0; i < 100; ++i)
            w.endArray();
        w.endMap();
    });
}

// Each row must raise ERemoteProtocolError specifically; any other exception fails the test.
void TestRemoteMessage::refused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(ERemoteProtocolError, TZxRemoteMessage::Decode(bytes));
}

// ReadableId returns the id when an integer "id" was read before the failure point, and 0
// otherwise.
void TestRemoteMessage::readableIdOfRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("id");
    const QByteArray good = call({param(QStringLiteral("A"), QStringLiteral("int32"), QStringLiteral("in"), 1)});
    QTest::newRow("garbage") << QByteArray("GARBAGE\x01\x02") << quint64(0);
    QTest::newRow("not a map") << QCborValue(QStringLiteral("call")).toCbor() << quint64(0);
    QTest::newRow("unknown type after the id")
        << call({param(QStringLiteral("A"), QStringLiteral("float"), QStringLiteral("in"), 1)}) << quint64(5);
    QTest::newRow("trailing bytes") << good + QByteArray("\x00", 1) << quint64(5);
    // Dropping the last three bytes cuts into the params, which are written after the id.
    QTest::newRow("truncated after the id") << good.left(good.size() - 3) << quint64(5);
    // A text id is not read as a number, so nothing is recovered.
    QTest::newRow("id as text") << QCborMap{{QStringLiteral("msg"), QStringLiteral("call")}, {QStringLiteral("id"), QStringLiteral("5")}}
                                       .toCborValue()
                                       .toCbor()
                                << quint64(0);
    // Scanning stops at the integer key, so the id 7 that follows is never reached.
    QTest::newRow("id after a key that is not text") << written([](QCborStreamWriter &w) {
        w.startMap(2);
        w.append(1);
        w.append(1);
        w.append(QStringLiteral("id"));
        w.append(7);
        w.endMap();
    }) << quint64(0);
}

// The id an error reply carries for a request that could not be read whole.
void TestRemoteMessage::readableIdOfRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, id);
    QVERIFY_THROWS_EXCEPTION(ERemoteProtocolError, TZxRemoteMessage::Decode(bytes));
    QCOMPARE(TZxRemoteMessage::ReadableId(bytes), id);
}

// An error needs no id. The nested "hint" member is skipped whole and does not stop decoding.
void TestRemoteMessage::unknownMembersAreSkipped()
{
    const QByteArray bytes = QCborMap{{QStringLiteral("msg"), QStringLiteral("error")},
                                      {QStringLiteral("class"), QStringLiteral("EX")},
                                      {QStringLiteral("message"), QStringLiteral("m")},
                                      {QStringLiteral("hint"), QCborMap{{QStringLiteral("a"), QCborArray{1, 2}}}}}
                                 .toCborValue()
                                 .toCbor();
    QCOMPARE(TZxRemoteMessage::Decode(bytes).ErrorClass, QStringLiteral("EX"));
}

// A lone high surrogate, 0xD800, has no UTF-8 form. Encode refuses it in a parameter with
// EConvertError, but an error message gets U+FFFD in its place.
void TestRemoteMessage::unpairedSurrogate()
{
    QString lone = QStringLiteral("a");
    lone.append(QChar(0xD800));
    TZxRemoteMessage m;
    m.Kind = TZxMessageKind::Call;
    m.Id = 1;
    m.Method = QStringLiteral("X.Y");
    m.Params = {typed(QStringLiteral("S"), TZxParamType::String, TZxParamDir::Input, lone)};
    QVERIFY_THROWS_EXCEPTION(EConvertError, m.Encode());
    // An error text is repaired rather than lost.
    const TZxRemoteMessage error = TZxRemoteMessage::MakeError(1, QStringLiteral("E"), lone);
    QCOMPARE(TZxRemoteMessage::Decode(error.Encode()).ErrorMessage, QStringLiteral("a\uFFFD"));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRemoteMessage)
#include "tst_remotemessage.moc"
