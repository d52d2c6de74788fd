/*
 * Feeds the live server hand-made bytes over raw QTcpSockets, and points the client at a
 * FakeServer that breaks the protocol in scripted ways. Both sides are checked for the error class
 * they report and for recovery afterwards. callBytes and connectBytes encode valid messages with
 * TZxRemoteMessage; FakeServer::frame wraps them for tcp and post wraps them for http.
 * readResponse parses HTTP replies with TZxHttpParser, and closedByServer detects a close from the
 * server side. Every row ends by checking that the shared fixture still serves another client.
 */
#include "fakeserver.h"
#include "remotefixture.h"

#include <QTest>

namespace {

// A Call with id 7 to TTest.Echo carrying one string parameter, encoded without framing, so
// callers wrap it as a frame or an HTTP body.
QByteArray callBytes()
{
    TZxRemoteMessage call;
    call.Kind = TZxMessageKind::Call;
    call.Id = 7;
    call.Method = QStringLiteral("TTest.Echo");
    TZxParam text(QStringLiteral("Text"), TZxParamType::String, TZxParamDir::Input);
    text.SetString(QStringLiteral("x"));
    call.Params = {text};
    return call.Encode();
}

// A valid Connect with the fixture's user and the password as its TextMD5 digest, the form the
// client's own parameters must use.
QByteArray connectBytes()
{
    TZxRemoteMessage connect;
    connect.Kind = TZxMessageKind::Connect;
    connect.Id = 1;
    connect.Version = ZxProtocolVersion;
    connect.UserName = RemoteFixture::User;
    connect.Password = TextMD5(RemoteFixture::Password);
    return connect.Encode();
}

// Content-Length comes from the body's size, so post("hello") declares 5. The extra text must be
// whole header lines, each ending in CRLF, because it is placed just before the blank line.
QByteArray post(const QByteArray &body, const QByteArray &extra = {})
{
    return "POST /qira HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/cbor\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" + body;
}

// Reads one HTTP response from a raw socket; status 0 when the server closed instead.
struct RawResponse
{
    // Stays 0 when no complete response arrived within the wait.
    int status = 0;
    TZxRemoteMessage message;
    bool keepAlive = false;
};

// Appends whatever arrives and asks the parser for its next step after each read, stopping at the
// first complete message. Five seconds without data, or a closed socket, returns the default
// response with status 0.
RawResponse readResponse(QTcpSocket &socket)
{
    TZxHttpParser parser(TZxHttpParser::TMode::Response, 1 << 20);
    RawResponse response;
    while (true) {
        // Bytes already buffered are parsed before waiting, so a response that arrived with an
        // earlier read is not missed.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
            return response;
        parser.Append(socket.readAll());
        if (parser.Next() == TZxHttpParser::TStep::Message)
            break;
    }
    response.status = parser.Status();
    response.keepAlive = parser.KeepAlive();
    response.message = TZxRemoteMessage::Decode(parser.Body());
    return response;
}

// Reads and discards data while the socket stays connected. It returns false only when 5 s pass
// with no data and the socket is still connected, and true once the socket leaves the connected
// state.
bool closedByServer(QTcpSocket &socket)
{
    while (socket.state() == QAbstractSocket::ConnectedState)
        if (!socket.waitForReadyRead(5000) && socket.state() == QAbstractSocket::ConnectedState)
            return false;
        else
            socket.readAll();
    return true;
}

} // namespace

class TestRemoteFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void badTcpInput_data();
    void badTcpInput();
    void badHttpInput_data();
    void badHttpInput();
    void misbehavingServer_data();
    void misbehavingServer();
    void brokenCallIsNotSentAgain_data();
    void brokenCallIsNotSentAgain();

private:
    std::unique_ptr<RemoteFixture> m_fx;
};

void TestRemoteFaults::initTestCase() { m_fx = std::make_unique<RemoteFixture>(); }

void TestRemoteFaults::cleanupTestCase() { m_fx.reset(); }

// Frames are a 4-byte big-endian length followed by the payload, as the oversized and truncated
// rows build them. An empty errorClass means the server must close the socket instead of replying.
void TestRemoteFaults::badTcpInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("errorClass"); // empty: the server closes the connection
    QTest::addColumn<bool>("usableAfter");

    const QByteArray call = callBytes();
    QByteArray oversized(4, '\0');
    // Declares 17 MiB and actually sends all of it, so the server can skip exactly that many bytes
    // and stay in step; hence usableAfter.
    qToBigEndian(quint32(17 * 1024 * 1024), oversized.data());
    oversized += QByteArray(17 * 1024 * 1024, 'x');
    QByteArray truncated(4, '\0');
    // Declares 100 bytes but sends 10, so the server never gets a whole frame; the row expects a
    // close.
    qToBigEndian(quint32(100), truncated.data());
    truncated += QByteArray(10, 'x');
    TZxRemoteMessage result;
    result.Kind = TZxMessageKind::Result;
    result.Id = 3;

    // The first four bytes are taken as a length, so the stream cannot be brought back into step
    // and the socket is not used afterwards.
    QTest::newRow("garbage bytes") << QByteArray("GARBAGE BYTES, NOT A FRAME") << ZxRemoteClass::ProtocolError << false;
    QTest::newRow("oversized frame, skipped whole") << oversized << ZxRemoteClass::ProtocolError << true;
    QTest::newRow("empty frame") << FakeServer::frame({}) << ZxRemoteClass::ProtocolError << true;
    QTest::newRow("frame of text") << FakeServer::frame("hello") << ZxRemoteClass::ProtocolError << true;
    QTest::newRow("frame of half a message") << FakeServer::frame(call.left(call.size() / 2))
                                             << ZxRemoteClass::ProtocolError << true;
    // A call before sign-in is refused with NotConnected, and a Connect on the same socket still
    // succeeds afterwards.
    QTest::newRow("call before connect") << FakeServer::frame(call) << ZxRemoteClass::NotConnected << true;
    // A message of reply kind sent by the client is a protocol error.
    QTest::newRow("reply sent as request") << FakeServer::frame(result.Encode()) << ZxRemoteClass::ProtocolError << true;
    QTest::newRow("truncated frame") << truncated << QString() << false;
}

// Bad input from a raw client gets an error reply, or the connection closed when the
// framing cannot go on; the server keeps serving a well-behaved client.
void TestRemoteFaults::badTcpInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, errorClass);
    QFETCH(bool, usableAfter);

    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, m_fx->port(QStringLiteral("tcp")));
    QVERIFY(raw.waitForConnected(5000));
    FakeServer::send(raw, bytes);
    if (errorClass.isEmpty()) {
        QVERIFY(closedByServer(raw));
    } else {
        const TZxRemoteMessage reply = FakeServer::readFrame(raw);
        QCOMPARE(reply.Kind, TZxMessageKind::Error);
        QCOMPARE(reply.ErrorClass, errorClass);
        QVERIFY(!reply.ErrorMessage.isEmpty());
    }
    // A Connect on the same socket, answered with Connected, proves the server's framing is still
    // in step after the error.
    if (usableAfter) {
        FakeServer::send(raw, FakeServer::frame(connectBytes()));
        QCOMPARE(FakeServer::readFrame(raw).Kind, TZxMessageKind::Connected);
    }
    QVERIFY(m_fx->servesAnotherClient(QStringLiteral("tcp")));
}

// Status 0 means the server closes the connection. Other statuses come with an Error message body,
// and keptAlive is the keep-alive the response must report.
void TestRemoteFaults::badHttpInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status"); // 0: the server closes the connection
    QTest::addColumn<QString>("errorClass");
    QTest::addColumn<bool>("keptAlive");

    const QByteArray call = callBytes();
    const QString protocol = ZxRemoteClass::ProtocolError;
    QTest::newRow("GET") << QByteArray("GET /qira HTTP/1.1\r\nHost: x\r\n\r\n") << 405 << protocol << true;
    QTest::newRow("wrong path") << post(call).replace("/qira", "/other") << 404 << protocol << true;
    // Without a length the body's end is unknown, so the server answers 411 and closes.
    QTest::newRow("no length") << QByteArray("POST /qira HTTP/1.1\r\nHost: x\r\n\r\n") << 411 << protocol << false;
    QTest::newRow("chunked body")
        << QByteArray("POST /qira HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
        << 501 << protocol << false;
    QTest::newRow("bad request line") << QByteArray("HELLO\r\n\r\n") << 400 << protocol << false;
    QTest::newRow("garbage") << QByteArray("\x01\x02 GARBAGE\r\n\r\n") << 400 << protocol << false;
    // The head never ends in a blank line and exceeds the server's head limit, giving 431 and a
    // close.
    QTest::newRow("head too long") << "POST /qira HTTP/1.1\r\nX-Long: " + QByteArray(20000, 'a') << 431 << protocol
                                   << false;
    QTest::newRow("body too large, skipped whole")
        << post(QByteArray(17 * 1024 * 1024, 'x')) << 413 << protocol << true;
    // Problems inside a well-formed request body get HTTP 200 carrying an Error message; other
    // HTTP statuses are kept for HTTP-level faults.
    QTest::newRow("body of text") << post("hello") << 200 << protocol << true;
    QTest::newRow("call without session") << post(call) << 200 << ZxRemoteClass::NotConnected << true;
    QTest::newRow("unknown session") << post(call, "X-Qira-Session: 00000000000000000000000000000000\r\n") << 200
                                     << ZxRemoteClass::NotConnected << true;
    // The body is three bytes short of its Content-Length, so no response is expected, only a
    // close.
    QTest::newRow("truncated body") << post(call).chopped(3) << 0 << QString() << false;
}

void TestRemoteFaults::badHttpInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(QString, errorClass);
    QFETCH(bool, keptAlive);

    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, m_fx->port(QStringLiteral("http")));
    QVERIFY(raw.waitForConnected(5000));
    FakeServer::send(raw, bytes);
    const RawResponse response = readResponse(raw);
    QCOMPARE(response.status, status);
    // The message and keep-alive checks apply only when a response was parsed.
    if (status != 0) {
        QCOMPARE(response.message.Kind, TZxMessageKind::Error);
        QCOMPARE(response.message.ErrorClass, errorClass);
        QCOMPARE(response.keepAlive, keptAlive);
    }
    if (keptAlive) {
        FakeServer::send(raw, post(connectBytes()));
        const RawResponse connected = readResponse(raw);
        QCOMPARE(connected.status, 200);
        QCOMPARE(connected.message.Kind, TZxMessageKind::Connected);
    } else {
        QVERIFY(closedByServer(raw));
    }
    QVERIFY(m_fx->servesAnotherClient(QStringLiteral("http")));
}

// Silence yields ERemoteTimeout, a closed socket ERemoteConnectionError, and a malformed or
// mismatched reply ERemoteProtocolError. The last three rows are HTTP framing faults and exist
// only for http.
void TestRemoteFaults::misbehavingServer_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("errorClass");
    const QString connection = QStringLiteral("ERemoteConnectionError");
    const QString timeout = QStringLiteral("ERemoteTimeout");
    const QString protocol = QStringLiteral("ERemoteProtocolError");
    const auto row = [](const char *transport, const char *fault, const QString &errorClass) {
        QTest::addRow("%s %s", transport, fault)
            << QString::fromLatin1(transport) << QString::fromLatin1(fault) << errorClass;
    };
    for (const char *transport : {"tcp", "http"}) {
        row(transport, "silent at connect", timeout);
        row(transport, "closes at connect", connection);
        row(transport, "closes before reply", connection);
        row(transport, "closes mid-reply", connection);
        row(transport, "never answers", timeout);
        row(transport, "garbage reply", protocol);
        row(transport, "reply not cbor", protocol);
        row(transport, "reply too large", protocol);
        row(transport, "reply to another call", protocol);
        row(transport, "reply of wrong kind", protocol);
    }
    row("http", "error page", protocol);
    row("http", "chunked reply", protocol);
    row("http", "reply without length", protocol);
}

// A server that breaks the protocol gives the caller a clear exception; the connection
// is closed and opens again, here against the real server.
void TestRemoteFaults::misbehavingServer()
{
    QFETCH(QString, transport);
    QFETCH(QString, fault);
    QFETCH(QString, errorClass);
    const bool http = transport == QStringLiteral("http");

    // The script reads the Connect, answers Connected, reads the call and then applies the fault.
    // Returning without hold ends the exchange, as the rows expecting a connection error show,
    // while hold gives the silence the timeout rows need.
    FakeServer fake([&](QTcpSocket &socket, FakeServer &server) {
        const auto read = [&] { return http ? FakeServer::readHttp(socket) : FakeServer::readFrame(socket); };
        const auto reply = [&](const QByteArray &message) {
            FakeServer::send(socket, http ? FakeServer::httpReply(message) : FakeServer::frame(message));
        };
        if (fault == QStringLiteral("silent at connect")) {
            server.hold(socket);
            return;
        }
        const TZxRemoteMessage connect = read();
        if (fault == QStringLiteral("closes at connect"))
            return;
        reply(FakeServer::connected(connect.Id));
        const TZxRemoteMessage call = read();
        TZxRemoteMessage result;
        result.Kind = TZxMessageKind::Result;
        result.Id = call.Id;
        if (fault == QStringLiteral("closes before reply"))
            return;
        if (fault == QStringLiteral("closes mid-reply")) {
            const QByteArray whole = http ? FakeServer::httpReply(result.Encode()) : FakeServer::frame(result.Encode());
            // All of the reply except its last two bytes, so the client sees a partial reply and
            // then the end.
            FakeServer::send(socket, whole.left(whole.size() - 2));
            return;
        }
        if (fault == QStringLiteral("never answers")) {
            server.hold(socket);
        } else if (fault == QStringLiteral("garbage reply")) {
            FakeServer::send(socket, "this is not a reply at all\r\n\r\n");
        } else if (fault == QStringLiteral("reply not cbor")) {
            reply("hello");
        } else if (fault == QStringLiteral("reply too large")) {
            // Declares a size far over the client's bound, either as an HTTP Content-Length or as
            // a frame length with every bit set, so the client must refuse it without reading the
            // body.
            FakeServer::send(socket, http ? QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 600000000\r\n\r\n")
                                          : QByteArray("\xff\xff\xff\xff", 4));
        } else if (fault == QStringLiteral("reply to another call")) {
            // A result whose id names no call in flight.
            result.Id = call.Id + 100;
            reply(result.Encode());
        } else if (fault == QStringLiteral("reply of wrong kind")) {
            // A Connected message sent where a result is expected.
            reply(FakeServer::connected(call.Id));
        } else if (fault == QStringLiteral("error page")) {
            FakeServer::send(socket, FakeServer::httpReply("<h1>oops</h1>", "500 Internal Server Error", "text/html"));
        } else if (fault == QStringLiteral("chunked reply")) {
            FakeServer::send(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n");
        } else if (fault == QStringLiteral("reply without length")) {
            FakeServer::send(socket, "HTTP/1.1 200 OK\r\nContent-Type: application/cbor\r\n\r\n" + result.Encode());
        }
        server.hold(socket);
    });

    TZxConnection connection;
    connection.SetConnectTimeout(5000);
    // The short call timeout keeps the "never answers" rows quick.
    connection.SetCallTimeout(300);
    connection.Params() = RemoteFixture::params(transport, fake.port());
    // Stays empty if nothing is thrown, so the QCOMPARE below fails in that case.
    QString caught;
    try {
        connection.Open();
        RemoteFixture::echo(connection, QStringLiteral("x"));
    } catch (const EZxError &error) {
        caught = error.className();
        QVERIFY(!error.message().isEmpty());
    }
    QCOMPARE(caught, errorClass);
    QVERIFY(!connection.Connected());

    // The same TZxConnection object reopens against the real server after every fault.
    connection.Params() = RemoteFixture::params(transport, m_fx->port(transport));
    connection.Open();
    QCOMPARE(RemoteFixture::echo(connection, QStringLiteral("настоящий")), QStringLiteral("настоящий"));
    QVERIFY(m_fx->servesAnotherClient(transport));
}

void TestRemoteFaults::brokenCallIsNotSentAgain_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("fault");
    for (const char *transport : {"tcp", "http"})
        for (const char *fault : {"closes before reply", "closes mid-reply", "never answers"})
            QTest::addRow("%s %s", transport, fault) << QString::fromLatin1(transport) << QString::fromLatin1(fault);
}

// A call whose reply was cut off may have run on the server: it fails and is not sent
// again; the next call renews the connection and runs once.
void TestRemoteFaults::brokenCallIsNotSentAgain()
{
    QFETCH(QString, transport);
    QFETCH(QString, fault);
    const bool http = transport == QStringLiteral("http");
    // Counts Call messages that reached the fake; the first one gets the fault and any later one a
    // full reply.
    std::atomic<int> calls{0};
    FakeServer fake([&](QTcpSocket &socket, FakeServer &server) {
        const auto read = [&] { return http ? FakeServer::readHttp(socket) : FakeServer::readFrame(socket); };
        const auto wrap = [&](const QByteArray &message) {
            return http ? FakeServer::httpReply(message) : FakeServer::frame(message);
        };
        const TZxRemoteMessage connect = read();
        FakeServer::send(socket, wrap(FakeServer::connected(connect.Id)));
        const TZxRemoteMessage call = read();
        // Anything other than a Call ends the exchange without replying.
        if (call.Kind != TZxMessageKind::Call)
            return;
        TZxRemoteMessage result;
        result.Kind = TZxMessageKind::Result;
        result.Id = call.Id;
        TZxParam value(ZxReturnValueName, TZxParamType::String, TZxParamDir::Result);
        value.SetString(QStringLiteral("ответ"));
        result.Params.append(value);
        const QByteArray whole = wrap(result.Encode());
        // "closes before reply" falls through to the last branch and ends the exchange without
        // sending anything.
        if (++calls > 1) {
            FakeServer::send(socket, whole);
        } else if (fault == QStringLiteral("closes mid-reply")) {
            FakeServer::send(socket, whole.left(whole.size() / 2));
            return;
        } else if (fault == QStringLiteral("never answers")) {
            server.hold(socket);
            return;
        } else {
            return;
        }
        server.hold(socket);
    });

    TZxConnection connection;
    connection.SetCallTimeout(300);
    connection.Params() = RemoteFixture::params(transport, fake.port());
    int renewals = 0;
    connection.SetRenewal([&] {
        ++renewals;
        connection.Open();
    });
    connection.Open();
    // The broken call fails without renewal and without resending, so the fake has seen exactly
    // one call.
    QVERIFY_THROWS_EXCEPTION(EZxError, RemoteFixture::echo(connection, QStringLiteral("x")));
    QVERIFY(!connection.Connected());
    QCOMPARE(calls.load(), 1);
    QCOMPARE(renewals, 0);

    // The next call renews the connection once and is answered on the new one, with exactly one
    // more Call reaching the fake.
    QCOMPARE(RemoteFixture::echo(connection, QStringLiteral("x")), QStringLiteral("ответ"));
    QCOMPARE(calls.load(), 2);
    QCOMPARE(renewals, 1);
}

QTEST_GUILESS_MAIN(TestRemoteFaults)
#include "tst_remotefaults.moc"
