/*
 * Runs a remote-call client against a live server held by RemoteFixture, mostly once per
 * transport, "tcp" and "http", through QTest data rows. Each test opens connections from the
 * fixture or builds its own fixture with changed server options. It then calls methods through
 * TZxStoredProc or TZxConnection::Execute and checks returned values, the class names of thrown
 * EZxError, and whether the connection serves on afterwards. The shared fixture lives from
 * initTestCase to cleanupTestCase, so server-wide counters and log lines build up across tests.
 * Handler call counts are therefore compared as differences from a value read just before the
 * call.
 */
#include "remotefixture.h"
#include "zxstoredproc.h"
#include "zxwaitcursor.h"

#include <QTcpServer>
#include <QTest>

#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Registers itself through SetWaitCursor for its whole lifetime and records each BusyOn and
// BusyOff as "on" or "off", so a test can assert exactly one on/off pair around an operation. The
// destructor clears the registration so no destroyed cursor stays registered for later tests.
class RecordingCursor final : public TZxWaitCursor
{
public:
    RecordingCursor() { SetWaitCursor(this); }
    ~RecordingCursor() override { SetWaitCursor(nullptr); }
    void BusyOn() override { events.append(QStringLiteral("on")); }
    void BusyOff() override { events.append(QStringLiteral("off")); }
    QStringList events;
};

// The transports every per-transport test covers; the row names start with these strings, as in
// "tcp string" or "http null blob".
const QStringList transports{QStringLiteral("tcp"), QStringLiteral("http")};

// Gives a test a single "transport" column with one row per transport, for tests that need no
// other data.
void addTransportRows()
{
    QTest::addColumn<QString>("transport");
    for (const QString &transport : transports)
        QTest::newRow(qPrintable(transport)) << transport;
}

// Returns the class name of the EZxError that step throws, or "(no exception)" when it returns
// normally, so a QCOMPARE against the expected class fails with a readable value. Exceptions of
// other types are not caught here.
QString expectFailure(const std::function<void()> &step)
{
    try {
        step();
    } catch (const EZxError &error) {
        return error.className();
    }
    return QStringLiteral("(no exception)");
}

} // namespace

// QTest runs the private slots in declaration order, and each slot ending in _data fills the rows
// for the slot of the same name without the suffix.
class TestRemoteCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void typesRoundTrip_data();
    void typesRoundTrip();
    void serverErrors_data();
    void serverErrors();
    void refusedLogin_data() { addTransportRows(); }
    void refusedLogin();
    void badConnectionParams_data();
    void badConnectionParams();
    void callWhileClosedIsRefused();
    void sessionAndStateAreKeptPerClient_data() { addTransportRows(); }
    void sessionAndStateAreKeptPerClient();
    void slowCallDoesNotBlockOthers_data() { addTransportRows(); }
    void slowCallDoesNotBlockOthers();
    void waitCursorAroundCalls();
    void uploadChunkFits_data() { addTransportRows(); }
    void uploadChunkFits();
    void sizeBounds_data() { addTransportRows(); }
    void sizeBounds();
    void clientReplyBound_data() { addTransportRows(); }
    void clientReplyBound();
    void httpSessionExpires();
    void openSessionsAreBounded();
    void httpReconnectsAfterIdleClose();
    void lostSessionIsRenewed_data();
    void lostSessionIsRenewed();
    void failedRenewalFailsTheCall();
    void callLog();

private:
    // One fixture shared by every slot; tests needing other server options build a local
    // RemoteFixture instead.
    std::unique_ptr<RemoteFixture> m_fx;
};

void TestRemoteCalls::initTestCase() { m_fx = std::make_unique<RemoteFixture>(); }

void TestRemoteCalls::cleanupTestCase() { m_fx.reset(); }

// For each transport this adds one row per sample value plus one null row per parameter type. In a
// null row, "other" is the first sample of that type, so the InputOutput parameter starts non-null
// and the echo must overwrite it with null.
void TestRemoteCalls::typesRoundTrip_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("other");

    const QDateTime stamp(QDate(2024, 5, 1), QTime(10, 20, 30, 456));
    // Every byte value 0 to 255 once, so the blob row carries zero bytes and all high bytes.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    struct Row
    {
        const char *name;
        TZxParamType type;
        QVariant value;
        QVariant other;
    };
    const QList<Row> rows{
        {"string", TZxParamType::String, QStringLiteral("Привет, мир 😀 \t\r\n"), QStringLiteral("x")},
        {"empty string", TZxParamType::String, QString(), QStringLiteral("x")},
        {"int32 min", TZxParamType::Int32, std::numeric_limits<qint32>::min(), 1},
        {"int32 max", TZxParamType::Int32, std::numeric_limits<qint32>::max(), 1},
        {"int64 min", TZxParamType::Int64, std::numeric_limits<qint64>::min(), qint64(1)},
        {"int64 max", TZxParamType::Int64, std::numeric_limits<qint64>::max(), qint64(1)},
        {"boolean true", TZxParamType::Boolean, true, false},
        {"boolean false", TZxParamType::Boolean, false, true},
        {"timestamp", TZxParamType::Timestamp, stamp, QDateTime::currentDateTime()},
        {"zero date", TZxParamType::Timestamp, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), stamp},
        {"blob", TZxParamType::Blob, bytes, QByteArray("x")},
        {"empty blob", TZxParamType::Blob, QByteArray(""), QByteArray("x")},
    };
    for (const QString &transport : transports) {
        for (const Row &row : rows)
            QTest::addRow("%s %s", qPrintable(transport), row.name) << transport << int(row.type) << row.value << row.other;
        for (const TZxParamType type : {TZxParamType::String, TZxParamType::Int32, TZxParamType::Int64,
                                        TZxParamType::Boolean, TZxParamType::Timestamp, TZxParamType::Blob}) {
            // The result is dereferenced unchecked, which holds because each of the six listed
            // types has at least one entry in rows; a type added to this list needs a row above
            // too.
            const Row &sample = *std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.type == type; });
            QTest::addRow("%s null %s", qPrintable(transport), qPrintable(ZxParamTypeName(type)))
                << transport << int(type) << QVariant() << sample.value;
        }
    }
}

// Every type in every direction, with the client naming parameters in other capitals
// than the server registered them.
void TestRemoteCalls::typesRoundTrip()
{
    QFETCH(QString, transport);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, other);
    const TZxParamType paramType = TZxParamType(type);

    // The stored procedure's name is "TTest.Echo_" followed by the type name, so one server method
    // per type is exercised.
    auto connection = m_fx->open(transport);
    TZxStoredProc sp(connection.get(), QStringLiteral("TTest.Echo_") + ZxParamTypeName(paramType));
    sp.Close();
    sp.AddParam(QStringLiteral("in"), paramType).SetTypedValue(paramType, value);
    sp.AddParam(QStringLiteral("IO"), paramType, TZxParamDir::InputOutput).SetTypedValue(paramType, other);
    sp.ExecProc();

    // Four parameters: the two sent, plus the output and the return value added from the reply
    // ("in" and "IO"/"io" are the same two whatever their capitals).
    QCOMPARE(sp.Params().Count(), 4);
    // Output, input-output and return value must all equal the input value, so "other" only proves
    // that the InputOutput value was replaced and not echoed back.
    for (const QString &name : {QStringLiteral("OUT"), QStringLiteral("io"), QStringLiteral("returnvalue")}) {
        const TZxParam &param = sp.ParamByName(name);
        QCOMPARE(param.DataType(), paramType);
        QCOMPARE(param.IsNull(), !value.isValid());
        // Timestamps are compared as QDateTime through AsDateTime, and other types as their raw
        // QVariant.
        if (paramType == TZxParamType::Timestamp)
            QCOMPARE(param.AsDateTime(), value.toDateTime());
        else
            QCOMPARE(param.Value(), value);
    }
}

// handlerRuns marks the rows where the error arises inside the handler. In the other rows the
// server must refuse before dispatch, which the test checks through the fixture's handler call
// count.
void TestRemoteCalls::serverErrors_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("errorClass");
    QTest::addColumn<bool>("handlerRuns");
    for (const QString &transport : transports) {
        const auto row = [&](const char *name, const char *method, const char *setup, const QString &errorClass,
                             bool handlerRuns) {
            QTest::addRow("%s %s", qPrintable(transport), name)
                << transport << QString::fromLatin1(method) << QString::fromLatin1(setup) << errorClass << handlerRuns;
        };
        row("wrong parameter type", "TTest.Echo", "Text as int64", ZxRemoteClass::ParamError, false);
        row("unknown parameter", "TTest.Echo", "Extra", ZxRemoteClass::ParamError, false);
        row("output sent as input", "TTest.Echo_string", "Out as input", ZxRemoteClass::ParamError, false);
        row("unknown method", "TTest.NoSuchMethod", "", ZxRemoteClass::UnknownMethod, false);
        // Method names are matched with their exact capitals, unlike parameter names in
        // typesRoundTrip.
        row("method name case", "TTest.echo", "", ZxRemoteClass::UnknownMethod, false);
        // The handler's own exception class reaches the client unchanged, while a crash or a
        // result of the wrong type is reported as ServerError.
        row("handler failure", "TTest.Fail", "", QStringLiteral("ETestFailure"), true);
        row("handler crash", "TTest.Crash", "", ZxRemoteClass::ServerError, true);
        row("handler returns wrong type", "TTest.WrongType", "", ZxRemoteClass::ServerError, true);
    }
}

// Each refusal reaches the caller as the server's class, and the connection serves on.
void TestRemoteCalls::serverErrors()
{
    QFETCH(QString, transport);
    QFETCH(QString, method);
    QFETCH(QString, setup);
    QFETCH(QString, errorClass);
    QFETCH(bool, handlerRuns);

    auto connection = m_fx->open(transport);
    TZxStoredProc sp(connection.get(), method);
    // The setup text picks how the request is made wrong; an empty setup sends no parameters at
    // all.
    if (setup == QStringLiteral("Text as int64"))
        sp.AddParam(QStringLiteral("Text"), TZxParamType::Int64).SetLargeInt(5);
    else if (setup == QStringLiteral("Extra"))
        sp.AddParam(QStringLiteral("Extra"), TZxParamType::String).SetString(QStringLiteral("x"));
    else if (setup == QStringLiteral("Out as input"))
        sp.AddParam(QStringLiteral("Out"), TZxParamType::String).SetString(QStringLiteral("x"));

    // Read before the call and compared only when the handler must not run, since a running
    // handler raises the count.
    const int callsBefore = m_fx->handlerCalls;
    try {
        sp.ExecProc();
        QFAIL("no exception");
    } catch (const EZxError &error) {
        QCOMPARE(error.className(), errorClass);
        QVERIFY(!error.message().isEmpty());
    }
    if (!handlerRuns)
        QCOMPARE(m_fx->handlerCalls.load(), callsBefore);
    // After each refusal the same connection must still be open and must answer a plain echo.
    QVERIFY(connection->Connected());
    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("после")), QStringLiteral("после"));
}

// A wrong password is refused as EAuthRefused with the server's message. The same TZxConnection
// object then opens with good parameters, which shows a failed Open leaves it reusable.
void TestRemoteCalls::refusedLogin()
{
    QFETCH(QString, transport);
    TZxConnection connection;
    connection.Params() = RemoteFixture::params(transport, m_fx->port(transport), RemoteFixture::User,
                                                QStringLiteral("wrong"));
    try {
        connection.Open();
        QFAIL("no exception");
    } catch (const EZxError &error) {
        QCOMPARE(error.className(), QStringLiteral("EAuthRefused"));
        QCOMPARE(error.message(), QStringLiteral("Неверное имя пользователя или пароль"));
    }
    QVERIFY(!connection.Connected());
    connection.Params() = RemoteFixture::params(transport, m_fx->port(transport));
    connection.Open();
    QVERIFY(connection.Connected());
    QCOMPARE(RemoteFixture::echo(connection, QStringLiteral("вошёл")), QStringLiteral("вошёл"));
}

// Each row replaces one key's value in otherwise valid tcp parameters. The Password rows show that
// only the exact TextMD5 text is accepted, not plain text nor the same digest in upper case.
void TestRemoteCalls::badConnectionParams_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("port not a number") << "Port" << "21a";
    QTest::newRow("port out of range") << "Port" << "70000";
    QTest::newRow("unknown protocol") << "Protocol" << "ftp";
    QTest::newRow("plain password") << "Password" << "secret";
    QTest::newRow("uppercase digest") << "Password" << TextMD5(QStringLiteral("secret")).toUpper();
}

void TestRemoteCalls::badConnectionParams()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    TZxConnection connection;
    QStringList params = RemoteFixture::params(QStringLiteral("tcp"), m_fx->port(QStringLiteral("tcp")));
    // Matching on "key=" keeps the Key=Value form. A row key missing from the default list would
    // change nothing, Open would then succeed and the row would fail.
    for (QString &item : params)
        if (item.startsWith(key + u'='))
            item = key + u'=' + value;
    connection.Params() = params;
    QVERIFY_THROWS_EXCEPTION(ERemoteConnectionError, connection.Open());
    QVERIFY(!connection.Connected());
}

// Execute on a connection never opened is refused, and so is Open against a port with no listener;
// both throw ERemoteConnectionError.
void TestRemoteCalls::callWhileClosedIsRefused()
{
    TZxConnection connection;
    TZxParams params;
    QVERIFY_THROWS_EXCEPTION(ERemoteConnectionError, connection.Execute(QStringLiteral("TTest.Echo"), params));

    // Nothing listens on a port just released.
    quint16 freePort;
    {
        // Port 0 lets the system pick a free port; the probe's scope ends before Open, so the port
        // is released again by then.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    connection.Params() = RemoteFixture::params(QStringLiteral("tcp"), freePort);
    QVERIFY_THROWS_EXCEPTION(ERemoteConnectionError, connection.Open());
    QVERIFY(!connection.Connected());
}

// TTest.Count returns a counter kept per connection: the first goes 1, 2, the second starts again
// at 1, and the first then goes on at 3.
void TestRemoteCalls::sessionAndStateAreKeptPerClient()
{
    QFETCH(QString, transport);
    auto first = m_fx->open(transport);
    auto second = m_fx->open(transport);
    // Sends no parameters; the return value is read from params under ZxReturnValueName after
    // Execute fills them from the reply.
    const auto count = [](TZxConnection &connection) {
        TZxParams params;
        connection.Execute(QStringLiteral("TTest.Count"), params);
        return params.ParamByName(ZxReturnValueName).AsLargeInt();
    };
    QCOMPARE(count(*first), 1);
    QCOMPARE(count(*first), 2);
    QCOMPARE(count(*second), 1);
    QCOMPARE(count(*first), 3);

    TZxParams who;
    first->Execute(QStringLiteral("TTest.WhoAmI"), who);
    // The identity string ends with the transport name, so the server-side session records which
    // transport it came through.
    QCOMPARE(who.ParamByName(ZxReturnValueName).AsString(), QStringLiteral("ivanov/u1/") + transport);
}

// The slow client is held inside TTest.Slow until the test releases slowRelease. A second
// connection's echo must complete meanwhile, and the ordered events prove that the fast call ended
// before the slow one returned.
void TestRemoteCalls::slowCallDoesNotBlockOthers()
{
    QFETCH(QString, transport);
    // Guards events, which both the test thread and slowClient append to.
    QMutex lock;
    QStringList events;
    const auto note = [&](const QString &event) {
        QMutexLocker locker(&lock);
        events.append(event);
    };
    const QStringList params = RemoteFixture::params(transport, m_fx->port(transport));
    // Runs on its own thread because Execute blocks. Errors are recorded as events, since an
    // exception leaving a std::thread function calls std::terminate.
    std::thread slowClient([&] {
        try {
            TZxConnection connection;
            connection.Params() = params;
            connection.Open();
            TZxParams slow;
            connection.Execute(QStringLiteral("TTest.Slow"), slow);
            note(QStringLiteral("slow returned ") + slow.ParamByName(ZxReturnValueName).AsString());
        } catch (const EZxError &error) {
            note(QStringLiteral("slow failed ") + error.className());
        }
    });
    // A QVERIFY or QCOMPARE failing returns from the slot, and destroying a still-joinable
    // std::thread calls std::terminate, so this guard covers that path.
    struct Joiner
    {
        RemoteFixture &fx;
        std::thread &thread;
        // Only when the test left early: let the slow call end and wait for it.
        ~Joiner()
        {
            if (thread.joinable()) {
                fx.slowRelease.release();
                thread.join();
            }
        }
    } joiner{*m_fx, slowClient};

    // Waits up to 30 s until the server signals that the slow handler has started, so the fast
    // call really overlaps it.
    QVERIFY(m_fx->slowEntered.tryAcquire(1, 30000));
    note(QStringLiteral("slow entered"));
    auto fast = m_fx->open(transport);
    QCOMPARE(RemoteFixture::echo(*fast, QStringLiteral("быстро")), QStringLiteral("быстро"));
    note(QStringLiteral("fast done"));
    // The release comes before the join, and the join comes before the events are read, so the
    // slow thread's last note is already in the list.
    m_fx->slowRelease.release();
    slowClient.join();
    QMutexLocker locker(&lock);
    QCOMPARE(events, QStringList({QStringLiteral("slow entered"), QStringLiteral("fast done"),
                                  QStringLiteral("slow returned slow")}));
}

// Each remote operation gets exactly one on/off pair, also when it throws. The test covers a
// successful call, a call the handler fails, and an Open refused at sign-in.
void TestRemoteCalls::waitCursorAroundCalls()
{
    RecordingCursor cursor;
    auto connection = m_fx->open(QStringLiteral("tcp"));
    // Discards whatever opening the connection recorded, so only the echo's pair is compared.
    cursor.events.clear();

    RemoteFixture::echo(*connection, QStringLiteral("a"));
    QCOMPARE(cursor.events, QStringList({QStringLiteral("on"), QStringLiteral("off")}));

    cursor.events.clear();
    TZxParams params;
    QCOMPARE(expectFailure([&] { connection->Execute(QStringLiteral("TTest.Fail"), params); }),
             QStringLiteral("ETestFailure"));
    QCOMPARE(cursor.events, QStringList({QStringLiteral("on"), QStringLiteral("off")}));

    cursor.events.clear();
    TZxConnection refused;
    refused.Params() = RemoteFixture::params(QStringLiteral("tcp"), m_fx->port(QStringLiteral("tcp")),
                                             RemoteFixture::User, QStringLiteral("wrong"));
    QCOMPARE(expectFailure([&] { refused.Open(); }), QStringLiteral("EAuthRefused"));
    QCOMPARE(cursor.events, QStringList({QStringLiteral("on"), QStringLiteral("off")}));
}

// One upload chunk of 10 MiB and its parameters travel within the default bounds.
void TestRemoteCalls::uploadChunkFits()
{
    QFETCH(QString, transport);
    auto connection = m_fx->open(transport);
    // Each byte mixes its position within a 256-byte run with its 8 KiB block index: i = 0 gives
    // 0, while i = 8192 gives 57344 mod 256 + 1 = 1. Bytes moved between blocks therefore do not
    // compare equal.
    QByteArray chunk(10 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i * 7 + (i >> 13));
    TZxStoredProc sp(connection.get(), QStringLiteral("TTest.Blob"));
    sp.AddParam(QStringLiteral("Data"), TZxParamType::Blob).SetBytes(chunk);
    sp.ExecProc();
    QVERIFY(sp.ParamByName(ZxReturnValueName).AsBytes() == chunk);
}

// Requests and replies over the server's bounds are refused with an error reply and the
// connection serves on; a request over the client's own bound is never sent.
void TestRemoteCalls::sizeBounds()
{
    QFETCH(QString, transport);
    TZxServerOptions options = RemoteFixture::defaultOptions();
    // Both bounds are 64 KiB, so the 200 KiB upload exceeds the request bound and the 100 KiB
    // reply of TTest.Big exceeds the reply bound.
    options.MaxRequestSize = 64 * 1024;
    options.MaxReplySize = 64 * 1024;
    RemoteFixture small(options);
    auto connection = small.open(transport);

    TZxStoredProc upload(connection.get(), QStringLiteral("TTest.Blob"));
    upload.AddParam(QStringLiteral("Data"), TZxParamType::Blob).SetBytes(QByteArray(200 * 1024, 'u'));
    QCOMPARE(expectFailure([&] { upload.ExecProc(); }), ZxRemoteClass::ProtocolError);
    QVERIFY(connection->Connected());
    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("1")), QStringLiteral("1"));

    // Size sets how many bytes TTest.Big returns, as clientReplyBound checks with a 10-byte reply.
    TZxStoredProc big(connection.get(), QStringLiteral("TTest.Big"));
    big.AddParam(QStringLiteral("Size"), TZxParamType::Int64).SetLargeInt(100 * 1024);
    QCOMPARE(expectFailure([&] { big.ExecProc(); }), ZxRemoteClass::ProtocolError);
    QVERIFY(connection->Connected());
    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("2")), QStringLiteral("2"));

    // The client's own bound of 1000 is far below the server's, so the 2000-byte request is
    // stopped by the client, with the same ProtocolError class and the connection still open.
    connection->SetMaxRequestSize(1000);
    upload.ParamByName(QStringLiteral("Data")).SetBytes(QByteArray(2000, 'u'));
    QCOMPARE(expectFailure([&] { upload.ExecProc(); }), ZxRemoteClass::ProtocolError);
    QVERIFY(connection->Connected());
    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("3")), QStringLiteral("3"));
}

// A reply over the client's bound is not read: the connection closes and opens again.
void TestRemoteCalls::clientReplyBound()
{
    QFETCH(QString, transport);
    auto connection = m_fx->open(transport);
    connection->SetMaxReplySize(1000);
    TZxStoredProc big(connection.get(), QStringLiteral("TTest.Big"));
    // 10 bytes stay under the 1000-byte client bound, while the 5000 bytes requested next exceed
    // it.
    big.AddParam(QStringLiteral("Size"), TZxParamType::Int64).SetLargeInt(10);
    big.ExecProc();
    QCOMPARE(big.ParamByName(ZxReturnValueName).AsBytes().size(), 10);
    big.ParamByName(QStringLiteral("Size")).SetLargeInt(5000);
    QCOMPARE(expectFailure([&] { big.ExecProc(); }), QStringLiteral("ERemoteProtocolError"));
    QVERIFY(!connection->Connected());
    // No stale result survives a failed call.
    QVERIFY(big.ParamByName(ZxReturnValueName).IsNull());
    // The connection is not reopened by itself here; Open is called explicitly.
    connection->Open();
    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("снова")), QStringLiteral("снова"));
}

// With a 50 ms idle timeout the server drops the HTTP session; QTRY_COMPARE polls until the count
// is 0. The next call then fails with NotConnected, marks the connection closed, and Open starts a
// new session.
void TestRemoteCalls::httpSessionExpires()
{
    TZxServerOptions options = RemoteFixture::defaultOptions();
    options.SessionIdleTimeoutMs = 50;
    RemoteFixture expiring(options);
    auto connection = expiring.open(QStringLiteral("http"));
    // The local fixture holds exactly this one session at first.
    QCOMPARE(expiring.dispatcher.HttpSessionCount(), 1);
    QTRY_COMPARE(expiring.dispatcher.HttpSessionCount(), 0);
    QCOMPARE(expectFailure([&] { RemoteFixture::echo(*connection, QStringLiteral("x")); }),
             ZxRemoteClass::NotConnected);
    QVERIFY(!connection->Connected());
    connection->Open();
    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("y")), QStringLiteral("y"));

    // Closing ends the session at once.
    auto other = m_fx->open(QStringLiteral("http"));
    // Compared relative to the count before Close, because the shared fixture may still hold
    // sessions from earlier tests.
    const int sessions = m_fx->dispatcher.HttpSessionCount();
    other->Close();
    QCOMPARE(m_fx->dispatcher.HttpSessionCount(), sessions - 1);
}

// Allows HTTP connections without sign-in for TTest and caps such sessions at two, then opens
// three of them next to one signed-in connection.
void TestRemoteCalls::openSessionsAreBounded()
{
    RemoteFixture fx;
    fx.dispatcher.OpenWithoutSignIn(QStringLiteral("TTest"));
    fx.dispatcher.SetMaxOpenSessions(2);
    auto signedIn = fx.open(QStringLiteral("http"));
    std::vector<std::unique_ptr<TZxConnection>> open;
    for (int i = 0; i < 3; ++i) {
        auto connection = std::make_unique<TZxConnection>();
        // No User_Name, no Password: a connection without sign-in.
        connection->Params() = RemoteFixture::params(QStringLiteral("http"), fx.port(QStringLiteral("http"))).mid(0, 4);
        connection->Open();
        open.push_back(std::move(connection));
        // The short waits order the sessions by last use, so the first one opened is the one
        // ended.
        QTest::qWait(5);
    }
    // The third one without sign-in ended the one unused the longest; signed-in sessions
    // do not count and stay.
    QCOMPARE(fx.dispatcher.HttpSessionCount(), 3);
    // The ended session fails with NotConnected, while the two newer ones and the signed-in one
    // still answer.
    QCOMPARE(expectFailure([&] { RemoteFixture::echo(*open[0], QStringLiteral("x")); }), ZxRemoteClass::NotConnected);
    QCOMPARE(RemoteFixture::echo(*open[1], QStringLiteral("y")), QStringLiteral("y"));
    QCOMPARE(RemoteFixture::echo(*open[2], QStringLiteral("z")), QStringLiteral("z"));
    QCOMPARE(RemoteFixture::echo(*signedIn, QStringLiteral("s")), QStringLiteral("s"));
}

void TestRemoteCalls::httpReconnectsAfterIdleClose()
{
    TZxServerOptions options = RemoteFixture::defaultOptions();
    // The keep-alive timeout is 50 ms against a 300 ms wait, so the socket is dropped before the
    // second call; the client must reconnect on its own while keeping the session.
    options.KeepAliveTimeoutMs = 50;
    RemoteFixture closing(options);
    auto connection = closing.open(QStringLiteral("http"));
    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("1")), QStringLiteral("1"));
    // The server drops the idle kept-alive socket meanwhile; the session stays.
    QTest::qWait(300);
    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("2")), QStringLiteral("2"));
    QVERIFY(connection->Connected());
}

void TestRemoteCalls::lostSessionIsRenewed_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<bool>("restart");
    QTest::newRow("tcp server restarted") << "tcp" << true;
    QTest::newRow("http server restarted") << "http" << true;
    QTest::newRow("http session expired") << "http" << false;
}

// A server started again on the same ports, or an HTTP session the server let expire:
// the next call renews the connection first and runs once, on the new session.
void TestRemoteCalls::lostSessionIsRenewed()
{
    QFETCH(QString, transport);
    QFETCH(bool, restart);
    TZxServerOptions options = RemoteFixture::defaultOptions();
    if (!restart)
        options.SessionIdleTimeoutMs = 50;
    // Held by pointer so a restart can destroy the server and build a new one in the middle of the
    // test.
    auto server = std::make_unique<RemoteFixture>(options);
    // The first server's actual ports go into the options, so the restarted server listens where
    // the connection's parameters still point.
    options.TcpPort = server->server->TcpPort();
    options.HttpPort = server->server->HttpPort();
    auto connection = server->open(transport);
    int renewals = 0;
    // Counts renewals and reopens the connection. The counts below show it runs once on the first
    // call after the loss and not on the call after that.
    connection->SetRenewal([&] {
        ++renewals;
        connection->Open();
    });
    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("1")), QStringLiteral("1"));
    // The renewal must add exactly one Open to this count.
    const quint64 opens = connection->OpenCount();
    if (restart) {
        server.reset();
        server = std::make_unique<RemoteFixture>(options);
    } else {
        QTRY_COMPARE(server->dispatcher.HttpSessionCount(), 0);
    }
    // Read from whichever server is now current; a difference of 1 shows the echo ran once and was
    // not sent both before and after the renewal.
    const int before = server->handlerCalls;

    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("2")), QStringLiteral("2"));
    QCOMPARE(renewals, 1);
    QCOMPARE(server->handlerCalls - before, 1);
    QCOMPARE(connection->OpenCount(), opens + 1);
    QCOMPARE(RemoteFixture::echo(*connection, QStringLiteral("3")), QStringLiteral("3"));
    QCOMPARE(renewals, 1);
}

// The renewal opens the connection and then throws. The call fails with the renewal's exception
// class, the connection is left closed, and the handler never runs.
void TestRemoteCalls::failedRenewalFailsTheCall()
{
    auto connection = m_fx->open(QStringLiteral("tcp"));
    int renewals = 0;
    connection->SetRenewal([&] {
        ++renewals;
        connection->Open();
        throw EZxError(QStringLiteral("ETestRefused"), QStringLiteral("вход не удался"));
    });
    // Closing makes the next call need a renewal.
    connection->Close();
    const int before = m_fx->handlerCalls;
    QCOMPARE(expectFailure([&] { RemoteFixture::echo(*connection, QStringLiteral("x")); }), QStringLiteral("ETestRefused"));
    QVERIFY(!connection->Connected()); // nothing is left half signed in
    // the next call tries again
    QCOMPARE(expectFailure([&] { RemoteFixture::echo(*connection, QStringLiteral("x")); }), QStringLiteral("ETestRefused"));
    // One renewal per call, with no second try inside the same call.
    QCOMPARE(renewals, 2);
    QCOMPARE(m_fx->handlerCalls - before, 0);
}

// Log lines are checked by substring: transport, user, method (or "connect"), then the duration in
// ms and either "ok" or "class: message".
void TestRemoteCalls::callLog()
{
    auto connection = m_fx->open(QStringLiteral("tcp"));
    RemoteFixture::echo(*connection, QStringLiteral("log"));
    TZxParams params;
    // Only swallows the expected failure so that the failing call gets logged.
    expectFailure([&] { connection->Execute(QStringLiteral("TTest.Fail"), params); });
    const QStringList lines = m_fx->logSnapshot();
    // Any matching line passes, so the checks depend neither on line order nor on entries left by
    // other tests in the shared log.
    const auto has = [&](const QString &part) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(part); });
    };
    QVERIFY(has(QStringLiteral(" tcp ivanov connect ")));
    QVERIFY(has(QStringLiteral(" tcp ivanov TTest.Echo ")));
    QVERIFY(has(QStringLiteral(" ms ok")));
    QVERIFY(has(QStringLiteral(" tcp ivanov TTest.Fail ")));
    QVERIFY(has(QStringLiteral(" ms ETestFailure: Отказ по просьбе теста")));
}

QTEST_GUILESS_MAIN(TestRemoteCalls)
#include "tst_remotecalls.moc"
