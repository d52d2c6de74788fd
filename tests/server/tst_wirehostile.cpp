// Hostile clients against the real document server: raw bytes on both ports, upload
// chunks out of order, byte ranges at the limits of a number, and guessed identifiers of
// what the user may not read. Nothing is recorded, nothing hidden comes back, and the
// server goes on serving.
#include "methodsfixture.h"
#include "zxhttpparser.h"
#include "zxremotemessage.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtEndian>

#include <limits>

using Call = MethodsFixture::Call;

namespace {

// Matches the sentinel that outcome() gives a step that threw nothing, so table rows can expect
// "ok" like any error class.
const QString Ok = QStringLiteral("ok");
const QString Refused = QStringLiteral("EQiraRequestError");

// Fixed identifiers, so that table rows can name them before the store exists.
const QString PlainFile = QStringLiteral("plain-file");
const QString HiddenBranch = QStringLiteral("hidden-branch");
const QString HiddenSub = QStringLiteral("hidden-sub");
const QString HiddenFile = QStringLiteral("hidden-file");
const QString TreeOnlyBranch = QStringLiteral("tree-only");
const QString TreeOnlyFile = QStringLiteral("tree-only-file");
const QString OwnOnlyBranch = QStringLiteral("own-only");
const QString OthersFile = QStringLiteral("others-file");

// Put into the names and the bytes of everything the user may not read.
const QByteArray FileMark("QQFILEQQ");
const QByteArray BranchMark("QQBRANCHQQ");

// The same seed always gives the same bytes, so expected content can be rebuilt anywhere. Whole
// 32-bit words are filled first, then the remaining zero to three bytes one by one. For 10485761
// bytes that is 2621440 words and then one trailing byte.
QByteArray pattern(qint64 size, quint32 seed)
{
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    for (qsizetype i = bytes.size() & ~qsizetype(3); i < bytes.size(); ++i)
        bytes[i] = char(random.generate());
    return bytes;
}

// Polls every 20 ms for up to 10 s and returns quietly on timeout. The callers check tempFiles()
// or the snapshot afterwards, and that check is what fails.
void waitForNoTempFiles(MethodsFixture &fx)
{
    QElapsedTimer clock;
    clock.start();
    while (!fx.tempFiles().isEmpty() && clock.elapsed() < 10000)
        QTest::qWait(20);
}

// The outcome of a step as the tables name it: "ok" or the error's class.
QString outcome(const std::function<void()> &step, QString *message = nullptr)
{
    const QString failure = MethodsFixture::failure(step, message);
    return failure == QStringLiteral("(no exception)") ? Ok : failure;
}

// --- raw messages ----------------------------------------------------------------------

QByteArray frame(const QByteArray &payload)
{
    // The length goes in 4 big-endian bytes before the payload; a 1000-byte payload gets 00 00 03
    // E8.
    QByteArray out(4, '\0');
    qToBigEndian(quint32(payload.size()), out.data());
    return out + payload;
}

// The direction defaults to "in". Rows pass "inout" or "result" to test how the server treats
// them.
QCborMap param(const QString &name, const QString &type, const QCborValue &value, const QString &dir = QStringLiteral("in"))
{
    return QCborMap{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}, {QStringLiteral("dir"), dir},
                    {QStringLiteral("value"), value}};
}

// Every call goes out with id 2 and a method qualified by "TQiraServerClass.", which is why the
// tables expect id 2 on an error reply wherever the message can still be read.
QByteArray call(const QString &method, const QCborValue &params)
{
    return QCborMap{{QStringLiteral("msg"), QStringLiteral("call")},
                    {QStringLiteral("id"), 2},
                    {QStringLiteral("method"), QStringLiteral("TQiraServerClass.") + method},
                    {QStringLiteral("params"), params}}
        .toCborValue()
        .toCbor();
}

// A first chunk of a check-in of PlainFile.
QByteArray putStart(const QCborValue &stream = QByteArray(1000, 'x'))
{
    // The stream's wire type follows its CBOR value: text is sent as "string" and anything else as
    // "blob". That is how the "Stream as text" row sends a mistyped parameter. The declared size
    // "1000" matches the default 1000-byte stream.
    return call(QStringLiteral("PutBigFileToServer"),
                QCborArray{param(QStringLiteral("FileID"), QStringLiteral("string"), PlainFile),
                           param(QStringLiteral("Stream"), stream.isString() ? QStringLiteral("string") : QStringLiteral("blob"),
                                 stream, QStringLiteral("inout")),
                           param(QStringLiteral("FileSize"), QStringLiteral("string"), QStringLiteral("1000")),
                           param(QStringLiteral("Status"), QStringLiteral("string"), QStringLiteral("Start"))});
}

// Built with the client's own encoder and sent with id 1. A refused second connect is therefore
// answered with id 1.
QByteArray signIn(const QString &login, const QString &password)
{
    TZxRemoteMessage message;
    message.Kind = TZxMessageKind::Connect;
    message.Id = 1;
    message.Version = ZxProtocolVersion;
    message.UserName = login;
    message.Password = TextMD5(password);
    return message.Encode();
}

// The header is peeked, not read, so it stays in the buffer until the whole frame has arrived. Any
// 10 s silence returns an empty map, which errorClass reports as "(no error: )".
QCborMap readFrame(QTcpSocket &socket)
{
    while (socket.bytesAvailable() < 4)
        if (!socket.waitForReadyRead(10000))
            return {};
    const qint64 length = qFromBigEndian<quint32>(socket.peek(4).constData());
    while (socket.bytesAvailable() < 4 + length)
        if (!socket.waitForReadyRead(10000))
            return {};
    socket.read(4);
    return QCborValue::fromCbor(socket.read(length)).toMap();
}

bool open(QTcpSocket &socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(10000);
}

// Loops until all bytes are written or a 10 s wait fails, so a large request has left the socket
// before the reply is read.
void send(QTcpSocket &socket, const QByteArray &bytes)
{
    socket.write(bytes);
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(10000)) {
    }
}

// Status 0 and an empty message mean nothing complete arrived before the timeout.
struct HttpReply
{
    int status = 0;
    QCborMap message;
};

// The parser reads responses with a 1048576-byte limit (1 << 20). Data is fed to it until it
// reports a whole message, and 10 s of silence gives an empty reply.
HttpReply readHttp(QTcpSocket &socket)
{
    TZxHttpParser parser(TZxHttpParser::TMode::Response, 1 << 20);
    while (parser.Next() != TZxHttpParser::TStep::Message) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(10000))
            return {};
        parser.Append(socket.readAll());
    }
    return {parser.Status(), QCborValue::fromCbor(parser.Body()).toMap()};
}

// Content-Length is the body's own size when length is negative. Otherwise the given number is
// declared while only the short body is sent, so a row can claim a size over the bound. Each
// header passed must end in CRLF, since only the blank line is added here.
QByteArray httpRequest(const QByteArray &body, const QByteArray &headers, qint64 length)
{
    return "POST /qira HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/cbor\r\nContent-Length: "
           + QByteArray::number(length < 0 ? body.size() : length) + "\r\n" + headers + "\r\n" + body;
}

// Any reply that is not an error comes back as a marked string that can never equal an expected
// class name.
QString errorClass(const QCborMap &reply)
{
    if (reply.value(QStringLiteral("msg")).toString() != QStringLiteral("error"))
        return QStringLiteral("(no error: %1)").arg(reply.value(QStringLiteral("msg")).toString());
    return reply.value(QStringLiteral("class")).toString();
}

// A store with PlainFile in a branch everybody reads and writes, each check of a raw
// request ending the same way: nothing recorded, and a new client signs in and lists.
struct PlainStore
{
    // Members initialise in declaration order, so fx exists before branch is created through it.
    MethodsFixture fx;
    QString branch = fx.branch(QStringLiteral("Открытая"));
    QByteArray bytes = QByteArrayLiteral("первая версия");

    PlainStore()
    {
        fx.grant(branch, {}, QStringLiteral("2"), QStringLiteral("rtree,rfile,wfile"));
        fx.file(branch, QStringLiteral("обычный"), {{QStringLiteral("fileid"), PlainFile}});
        fx.upload(fx.admin, PlainFile, bytes);
    }

    // Checks both that nothing was recorded and that the server still serves. After temporary
    // files are gone, the snapshot must match, and a fresh "user" on each transport must list
    // exactly PlainFile and download its first version.
    void checkUnchanged(const QString &before)
    {
        waitForNoTempFiles(fx);
        QCOMPARE(fx.snapshot(), before);
        for (const QString &transport : {QStringLiteral("tcp"), QStringLiteral("http")}) {
            auto fresh = fx.connect(QStringLiteral("user"), transport);
            auto list = MethodsFixture::load(MethodsFixture::getFiles(*fresh, ServerFixture::listOf(branch)),
                                             QStringLiteral("iqFiles"));
            QCOMPARE(MethodsFixture::column(*list, QStringLiteral("fileid")), QStringList{PlainFile});
            QCOMPARE(MethodsFixture::download(*fresh, PlainFile), bytes);
        }
    }
};

// --- guessed identifiers -----------------------------------------------------------------

// What a reading call sent back: its result and output parameters, or its error.
struct Reply
{
    QString outcome;
    QByteArray bytes;
};

// On a refusal the bytes are the message text. Otherwise they are the return value, when there is
// one, followed by the named outputs in order: blobs raw and everything else as UTF-8. Leak checks
// and answer comparisons then work on one byte string.
Reply ask(Call &call, const QStringList &outputs = {})
{
    Reply reply;
    QString message;
    reply.outcome = outcome([&] { call.run(); }, &message);
    if (reply.outcome != Ok) {
        reply.bytes = message.toUtf8();
        return reply;
    }
    QStringList names = outputs;
    if (call.hasResult())
        names.prepend(ZxReturnValueName);
    for (const QString &name : names) {
        const TZxParam &p = call.param(name);
        reply.bytes += p.DataType() == TZxParamType::Blob ? p.AsBytes() : p.AsString().toUtf8();
    }
    return reply;
}

} // namespace

class TestWireHostile : public QObject
{
    Q_OBJECT

private slots:
    void rawTcp_data();
    void rawTcp();
    void rawHttp_data();
    void rawHttp();
    void chunksOutOfOrder_data();
    void chunksOutOfOrder();
    void partRanges_data();
    void partRanges();
    void guessedIdentifiers_data();
    void guessedIdentifiers();
    void hiddenFileAnswersLikeMissing_data();
    void hiddenFileAnswersLikeMissing();
    void refreshAfterTheGrantIsGone();
};

void TestWireHostile::rawTcp_data()
{
    QTest::addColumn<QString>("login"); // empty: no connect first
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("error"); // empty: the client gives up and closes
    QTest::addColumn<int>("id"); // of the error reply; 0: none, the request has no readable id

    const QString protocol = QStringLiteral("ERemoteProtocolError");
    const QString params = QStringLiteral("ERemoteParamError");
    const QString notConnected = QStringLiteral("ERemoteNotConnected");
    const QString user = QStringLiteral("user");
    const QCborValue fileId = param(QStringLiteral("FileID"), QStringLiteral("string"), PlainFile);
    // Only the 4-byte header is made up. It declares one byte more than the request bound and is
    // followed by a real message, so the refusal must come from the header alone, and it carries
    // id 0.
    QByteArray oversized(4, '\0');
    qToBigEndian(quint32(ZxDefaultMaxRequestSize + 1), oversized.data());

    QTest::newRow("CBOR array, not a message") << user << user << frame(QCborArray{QStringLiteral("call"), 2}.toCborValue().toCbor())
                                               << protocol << 0;
    // A zero byte after a complete CBOR message inside the frame is refused, yet the message's id
    // 2 can still be read and is echoed.
    QTest::newRow("bytes after the message") << user << user << frame(putStart() + '\0') << protocol << 2;
    QTest::newRow("length over the request bound") << user << user << oversized + putStart() << protocol << 0;
    // The last 100 bytes are cut off, so the frame never completes; the client aborts without
    // waiting for a reply.
    QTest::newRow("truncated frame, then closed") << user << user << frame(putStart()).chopped(100) << QString() << 0;
    QTest::newRow("call before connect") << QString() << QString() << frame(putStart()) << notConnected << 2;
    // The password "guess" differs from the login, so the connect is refused and the call that
    // follows is answered as not connected.
    QTest::newRow("calls after a refused connect") << user << QStringLiteral("guess") << frame(putStart()) << notConnected << 2;
    // A second connect on a socket that is already signed in is a protocol error, answered with
    // the connect's id 1.
    QTest::newRow("second connect, as somebody else")
        << user << user << frame(signIn(QStringLiteral("admin"), QStringLiteral("admin"))) << protocol << 1;
    QTest::newRow("FileID as an integer")
        << user << user
        << frame(call(QStringLiteral("GetFileSizeServer"), QCborArray{param(QStringLiteral("FileID"), QStringLiteral("int64"), 1)}))
        << params << 2;
    QTest::newRow("Stream as text") << user << user << frame(putStart(QStringLiteral("bytes as text"))) << params << 2;
    QTest::newRow("FileID missing")
        << user << user
        << frame(call(QStringLiteral("GetFilePart"), QCborArray{param(QStringLiteral("PosFrom"), QStringLiteral("int64"), 0),
                                                                param(QStringLiteral("PosTo"), QStringLiteral("int64"), 10)}))
        << Refused << 2;
    QTest::newRow("FileSize missing")
        << user << user
        << frame(call(QStringLiteral("PutBigFileToServer"),
                      QCborArray{fileId, param(QStringLiteral("Stream"), QStringLiteral("blob"), QByteArray("x"), QStringLiteral("inout")),
                                 param(QStringLiteral("Status"), QStringLiteral("string"), QStringLiteral("Start"))}))
        << Refused << 2;
    QTest::newRow("parameters a map, not a list")
        << user << user << frame(call(QStringLiteral("GetFileSizeServer"), QCborMap{{QStringLiteral("FileID"), PlainFile}}))
        << protocol << 2;
    QTest::newRow("parameter without a type")
        << user << user
        << frame(call(QStringLiteral("GetFileSizeServer"),
                      QCborArray{QCborMap{{QStringLiteral("name"), QStringLiteral("FileID")},
                                          {QStringLiteral("dir"), QStringLiteral("in")},
                                          {QStringLiteral("value"), PlainFile}}}))
        << protocol << 2;
    // A parameter whose direction is "result" may not be supplied by the client.
    QTest::newRow("output parameter sent")
        << user << user
        << frame(call(QStringLiteral("GetFileSizeServer"),
                      QCborArray{fileId, param(QStringLiteral("ReturnValue"), QStringLiteral("string"), QStringLiteral("1"),
                                               QStringLiteral("result"))}))
        << params << 2;
    // Parameter names count as equal regardless of case, so the duplicate is refused outright
    // rather than letting the second value, HiddenFile, take effect.
    QTest::newRow("one parameter twice, in other case")
        << user << user
        << frame(call(QStringLiteral("GetFileSizeServer"),
                      QCborArray{fileId, param(QStringLiteral("fileid"), QStringLiteral("string"), HiddenFile)}))
        << protocol << 2;
}

void TestWireHostile::rawTcp()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QByteArray, request);
    QFETCH(QString, error);
    QFETCH(int, id);
    PlainStore store;
    MethodsFixture &fx = store.fx;
    QTcpSocket raw;
    QVERIFY(open(raw, fx.host->TcpPort()));
    // A sign-in records its time: the snapshot follows a good one and precedes a refused one.
    const bool signsIn = !login.isEmpty() && password == login;
    QString before = signsIn ? QString() : fx.snapshot();
    if (!login.isEmpty()) {
        send(raw, frame(signIn(login, password)));
        const QCborMap reply = readFrame(raw);
        QCOMPARE(reply.value(QStringLiteral("msg")).toString(), signsIn ? QStringLiteral("connected") : QStringLiteral("error"));
    }
    if (signsIn)
        before = fx.snapshot();
    send(raw, request);
    // With no expected error the client gives up, and the check is only that the server goes on
    // unchanged.
    if (error.isEmpty()) {
        raw.abort();
    } else {
        const QCborMap reply = readFrame(raw);
        QCOMPARE(errorClass(reply), error);
        QVERIFY(!reply.value(QStringLiteral("message")).toString().isEmpty());
        // The id must be the request's own, or 0 when the request was unreadable.
        QCOMPARE(reply.value(QStringLiteral("id")).toInteger(), qint64(id));
    }
    store.checkUnchanged(before);
}

void TestWireHostile::rawHttp_data()
{
    QTest::addColumn<QByteArray>("headers"); // {tcp}: a TCP session's token, {ended}: a disconnected one's
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("length"); // -1: the body's
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const QString protocol = QStringLiteral("ERemoteProtocolError");
    const QString notConnected = QStringLiteral("ERemoteNotConnected");
    QTest::newRow("body not CBOR") << QByteArray("X-Qira-Session: {ended}\r\n") << QByteArray("PutBigFileToServer Start")
                                   << qint64(-1) << 200 << protocol;
    QTest::newRow("token of a TCP session") << QByteArray("X-Qira-Session: {tcp}\r\n") << putStart() << qint64(-1) << 200
                                            << notConnected;
    QTest::newRow("token of a disconnected session") << QByteArray("X-Qira-Session: {ended}\r\n") << putStart()
                                                     << qint64(-1) << 200 << notConnected;
    QTest::newRow("two session headers") << QByteArray("X-Qira-Session: {ended}\r\nX-Qira-Session: {tcp}\r\n") << putStart()
                                         << qint64(-1) << 200 << notConnected;
    QTest::newRow("Content-Length over the request bound") << QByteArray() << putStart() << ZxDefaultMaxRequestSize + 1
                                                           << 413 << protocol;
}

// Prepares two tokens before the request: one from a live TCP session and one from an HTTP session
// that has since disconnected. Neither may be used over HTTP.
void TestWireHostile::rawHttp()
{
    QFETCH(QByteArray, headers);
    QFETCH(QByteArray, body);
    QFETCH(qint64, length);
    PlainStore store;
    MethodsFixture &fx = store.fx;

    QTcpSocket tcp;
    QVERIFY(open(tcp, fx.host->TcpPort()));
    send(tcp, frame(signIn(QStringLiteral("user"), QStringLiteral("user"))));
    // The token is taken from the "session" field of the TCP connect reply.
    const QByteArray tcpToken = readFrame(tcp).value(QStringLiteral("session")).toString().toLatin1();
    QVERIFY(!tcpToken.isEmpty());

    QTcpSocket http;
    QVERIFY(open(http, fx.host->HttpPort()));
    send(http, httpRequest(signIn(QStringLiteral("user"), QStringLiteral("user")), {}, -1));
    const QByteArray endedToken = readHttp(http).message.value(QStringLiteral("session")).toString().toLatin1();
    QVERIFY(!endedToken.isEmpty());
    const QByteArray disconnect =
        QCborMap{{QStringLiteral("msg"), QStringLiteral("disconnect")}, {QStringLiteral("id"), 3}}.toCborValue().toCbor();
    // The disconnect is sent with id 3 under the HTTP session's own token, which ends that
    // session.
    send(http, httpRequest(disconnect, "X-Qira-Session: " + endedToken + "\r\n", -1));
    QCOMPARE(readHttp(http).message.value(QStringLiteral("msg")).toString(), QStringLiteral("disconnected"));

    const QString before = fx.snapshot();
    // The placeholders in the row's headers are swapped for the real tokens just before sending.
    send(http, httpRequest(body, headers.replace("{tcp}", tcpToken).replace("{ended}", endedToken), length));
    const HttpReply reply = readHttp(http);
    // Errors travel in a 200 reply body except the oversized Content-Length, which gets 413 and
    // still carries a protocol error.
    QTEST(reply.status, "status");
    QTEST(errorClass(reply.message), "error");
    http.abort();
    store.checkUnchanged(before);
}

// Rows are looked up by their tag in the test's table of steps, so each tag here must match a key
// there exactly.
void TestWireHostile::chunksOutOfOrder_data()
{
    QTest::addColumn<QStringList>("outcomes"); // of each step in turn
    QTest::addColumn<bool>("recorded");        // whether the new version is the current one
    const QString o = Ok;
    const QString r = Refused;
    // Empty chunks after the End: only the order refuses them, not the size.
    QTest::newRow("empty End again after a complete upload") << QStringList{o, o, o, r, r} << false;
    QTest::newRow("empty Process after End") << QStringList{o, o, o, r, r} << false;
    // A new Start after End discards the upload in progress and begins again. All six steps
    // succeed and the new version is recorded.
    QTest::newRow("Start again after End begins anew") << QStringList{o, o, o, o, o, o} << true;
    // 10 MiB is 10485760 bytes, so a single 10485761-byte chunk is refused at Start, and the
    // EndChange after it finds nothing to close.
    QTest::newRow("chunk one byte over 10 MiB") << QStringList{o, r, r} << false;
    QTest::newRow("negative FileSize") << QStringList{o, r, r} << false;
    QTest::newRow("FileSize beyond 64 bits") << QStringList{o, r, r} << false;
    QTest::newRow("FileSize changes between chunks") << QStringList{o, o, r, r} << false;
    // The first EndChange records the version and the second is refused.
    QTest::newRow("EndChange twice") << QStringList{o, o, o, o, r} << true;
    // Eight steps: the full check-in and EndChange run twice. The second upload's chunks are
    // accepted, but its EndChange is refused, so history ends with 2 entries.
    QTest::newRow("the same version checked in again") << QStringList{o, o, o, o, o, o, o, r} << true;
}

void TestWireHostile::chunksOutOfOrder()
{
    QFETCH(QStringList, outcomes);
    QFETCH(bool, recorded);
    PlainStore store;
    MethodsFixture &fx = store.fx;
    auto c = fx.connect(QStringLiteral("user"));
    // 10485761 bytes split into a 10485760-byte head, exactly the largest accepted chunk, and a
    // 1-byte tail. The declared FileSize is the whole 10485761.
    const QByteArray second = pattern(10485761, 11);
    const QByteArray head = second.left(10485760);
    const QByteArray tail = second.mid(10485760);
    const QString size = QString::number(second.size());
    // The history info carries the MD5 and size of the whole new content, not of either chunk.
    const QString json = GetQiraHistoryJson(UploadHistoryInfo(PlainFile, ServerFixture::md5(second), second.size()));
    // Both helpers return closures for later. The method name and chunk data are captured by value
    // because they must survive until the step runs; the connection and json are captured by
    // reference.
    const auto bracket = [&](const char *method) {
        return [&, method] { Call(*c, QString::fromLatin1(method)).text(QStringLiteral("FileHistInfo"), json).run(); };
    };
    const auto put = [&](const QByteArray &chunk, const QString &declared, const char *status) {
        return [&, chunk, declared, status] {
            Call(*c, QStringLiteral("PutBigFileToServer"))
                .text(QStringLiteral("FileID"), PlainFile)
                .blob(QStringLiteral("Stream"), chunk, TZxParamDir::InputOutput)
                .text(QStringLiteral("FileSize"), declared)
                .text(QStringLiteral("Status"), QString::fromLatin1(status))
                .run();
        };
    };
    using Steps = QList<std::function<void()>>;
    const Steps upload{bracket("NewChange"), put(head, size, "Start"), put(tail, size, "End")};
    const QHash<QString, Steps> steps{
        {QStringLiteral("empty End again after a complete upload"), upload + Steps{put({}, size, "End"), bracket("EndChange")}},
        {QStringLiteral("empty Process after End"), upload + Steps{put({}, size, "Process"), bracket("EndChange")}},
        {QStringLiteral("Start again after End begins anew"),
         upload + Steps{put(head, size, "Start"), put(tail, size, "End"), bracket("EndChange")}},
        {QStringLiteral("chunk one byte over 10 MiB"),
         Steps{bracket("NewChange"), put(second, size, "Start"), bracket("EndChange")}},
        {QStringLiteral("negative FileSize"),
         Steps{bracket("NewChange"), put(head, QStringLiteral("-10485761"), "Start"), bracket("EndChange")}},
        {QStringLiteral("FileSize beyond 64 bits"),
         Steps{bracket("NewChange"), put(head, QStringLiteral("99999999999999999999"), "Start"), bracket("EndChange")}},
        {QStringLiteral("FileSize changes between chunks"),
         Steps{bracket("NewChange"), put(head, size, "Start"), put(tail, QString::number(second.size() + 1), "End"),
               bracket("EndChange")}},
        {QStringLiteral("EndChange twice"), upload + Steps{bracket("EndChange"), bracket("EndChange")}},
        {QStringLiteral("the same version checked in again"), upload + Steps{bracket("EndChange")} + upload + Steps{bracket("EndChange")}},
    };
    // Missing tags fail at the next line rather than running an empty list of steps.
    const auto row = steps.constFind(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(row != steps.constEnd());
    const QString before = fx.snapshot();
    QStringList seen;
    QStringList messages;
    for (const std::function<void()> &step : row.value()) {
        QString message;
        seen.append(outcome(step, &message));
        messages.append(message);
    }
    // On a mismatch every outcome and message is printed, to show where the order broke.
    QVERIFY2(seen == outcomes, qPrintable(seen.join(u',') + u'\n' + messages.join(u'\n')));
    for (qsizetype i = 0; i < seen.size(); ++i)
        QVERIFY2(seen.at(i) == Ok || !messages.at(i).isEmpty(), "a refusal says why");
    // Closing the user's connection before the check means no upload left unfinished may keep a
    // temporary file once the session is gone.
    c.reset();
    waitForNoTempFiles(fx);
    QVERIFY(fx.tempFiles().isEmpty());
    // The snapshot is only compared when nothing was recorded, because a recorded version changes
    // the store.
    if (!recorded)
        QCOMPARE(fx.snapshot(), before);

    auto reader = fx.connect(QStringLiteral("other"));
    // A different user, "other", then sees either the new content or the first version. History
    // counts the initial upload plus at most one new version.
    QVERIFY(MethodsFixture::download(*reader, PlainFile) == (recorded ? second : store.bytes));
    auto history = MethodsFixture::load(Call(*reader, QStringLiteral("GetHistory")).text(QStringLiteral("FileID"), PlainFile).run().bytes(),
                                        QStringLiteral("iqHistory"));
    QCOMPARE(history->RecordCount(), recorded ? 2 : 1);
}

void TestWireHostile::partRanges_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<qint64>("offset"); // the expected bytes: offset and length in the content
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("error");

    // 17 MiB is 17825792 bytes and the bound is 16777217, so one call cannot fetch the whole file.
    constexpr qint64 size = 17 * 1048576; // more than one call may fetch
    constexpr qint64 bound = 16 * 1048576 + 1;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // Ranges are inclusive at both ends and clamped to the content. "ends past the end" asks
    // 17825782 to 17825892 and receives the last 10 bytes. "the per-call bound" asks 1 to
    // 16777217, exactly 16777217 bytes, and is served; 0 to 16777217 is one byte more and is
    // refused. A start past the end or an end before the start gives empty bytes, while any
    // negative position is refused.
    QTest::newRow("starts past the end") << size + 1 << size + 100 << qint64(0) << qint64(0) << Ok;
    QTest::newRow("ends past the end") << size - 10 << size + 100 << size - 10 << qint64(10) << Ok;
    QTest::newRow("ends before it starts") << qint64(100) << qint64(99) << qint64(0) << qint64(0) << Ok;
    QTest::newRow("negative start") << qint64(-1) << qint64(10) << qint64(0) << qint64(0) << Refused;
    QTest::newRow("negative end") << qint64(0) << qint64(-1) << qint64(0) << qint64(0) << Refused;
    QTest::newRow("the per-call bound") << qint64(1) << bound << qint64(1) << bound << Ok;
    QTest::newRow("one byte over the per-call bound") << qint64(0) << bound << qint64(0) << qint64(0) << Refused;
    QTest::newRow("to the largest number") << qint64(0) << max << qint64(0) << qint64(0) << Refused;
    QTest::newRow("from and to the largest number") << max << max << qint64(0) << qint64(0) << Ok;
    QTest::newRow("from and to the smallest number") << min << min << qint64(0) << qint64(0) << Refused;
}

void TestWireHostile::partRanges()
{
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(qint64, offset);
    QFETCH(qint64, length);
    QFETCH(QString, error);
    MethodsFixture fx;
    const QString file = fx.file(fx.branch(QStringLiteral("Архив")), QStringLiteral("большой"));
    const QByteArray bytes = pattern(17 * 1048576, 5);
    fx.upload(fx.admin, file, bytes);
    auto c = fx.connect(QStringLiteral("user"));
    QByteArray got;
    QString message;
    const QString seen = outcome(
        [&] {
            got = Call(*c, QStringLiteral("GetFilePart"))
                      .text(QStringLiteral("FileID"), file)
                      .int64(QStringLiteral("PosFrom"), from)
                      .int64(QStringLiteral("PosTo"), to)
                      .run()
                      .bytes();
        },
        &message);
    // On a refusal got stays empty, which is why refused rows expect offset and length 0.
    QVERIFY2(seen == error, qPrintable(seen + QStringLiteral(", ") + QString::number(got.size()) + QStringLiteral(" bytes ") + message));
    QCOMPARE(got.size(), qsizetype(length));
    QVERIFY(got == bytes.mid(offset, length));
    // A full download afterwards shows the connection still works after a refusal.
    QCOMPARE(MethodsFixture::download(*c, file).size(), bytes.size());
}

// Covers identifiers of things the user may not read, made-up ones, and strings that would change
// their meaning if spliced into query text or a file path.
void TestWireHostile::guessedIdentifiers_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("closed branch") << HiddenBranch;
    QTest::newRow("branch inside a closed one") << HiddenSub;
    QTest::newRow("file of a closed branch") << HiddenFile;
    QTest::newRow("branch seen, files not read") << TreeOnlyBranch;
    QTest::newRow("file of a branch seen, not read") << TreeOnlyFile;
    QTest::newRow("branch of own files only") << OwnOnlyBranch;
    QTest::newRow("another user's file there") << OthersFile;
    QTest::newRow("no such id") << QStringLiteral("00000000-0000-0000-0000-000000000000");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    QTest::newRow("quote") << QStringLiteral("x' OR '1'='1");
    QTest::newRow("statement") << QStringLiteral("x'); DELETE FROM files; --");
    QTest::newRow("LIKE wildcards") << QStringLiteral("hidden%");
    QTest::newRow("single wildcard") << QStringLiteral("hidden_file");
    QTest::newRow("parent path") << QStringLiteral("../../qira.db");
    QTest::newRow("content path") << QStringLiteral("content/../qira.db");
    QTest::newRow("control characters") << QStringLiteral("hidden-file\n\t\r");
    QTest::newRow("5000 characters") << QString(5000, u'h');
}

// A user calls every reading method with an identifier he has no business with, or one
// made up: the reply is a refusal or empty, and carries nothing of what he may not read.
void TestWireHostile::guessedIdentifiers()
{
    QFETCH(QString, id);
    MethodsFixture fx;
    const QString open = fx.branch(QStringLiteral("Открытая"));
    const QString hiddenName = QStringLiteral("Закрытая ") + QString::fromLatin1(BranchMark);
    const QString hiddenSubName = QStringLiteral("Вложенная ") + QString::fromLatin1(BranchMark);
    fx.store->insertBranch(fx.admin, HiddenBranch, {}, hiddenName);
    fx.store->insertBranch(fx.admin, HiddenSub, HiddenBranch, hiddenSubName);
    fx.store->insertBranch(fx.admin, TreeOnlyBranch, {}, QStringLiteral("Только дерево"));
    fx.store->insertBranch(fx.admin, OwnOnlyBranch, {}, QStringLiteral("Свои"));
    // HiddenBranch is granted to "other" alone. TreeOnlyBranch and OwnOnlyBranch get the grants
    // written here, and OthersFile belongs to "other" inside OwnOnlyBranch.
    fx.grant(HiddenBranch, QStringLiteral("other"), {}, QStringLiteral("rtree,rfile,wfile"));
    fx.grant(TreeOnlyBranch, {}, QStringLiteral("2"), QStringLiteral("rtree"));
    fx.grant(OwnOnlyBranch, {}, QStringLiteral("2"), QStringLiteral("rtree,rfile,wfile,rmyfile"));

    QByteArray secret;
    // The marked text is repeated and then cut to exactly 77777 bytes, so its size is known.
    while (secret.size() < 77777)
        secret += FileMark + " секрет ";
    secret.truncate(77777);
    const QString secretName = QString::fromLatin1(FileMark) + QStringLiteral(" договор");
    const QString plain = fx.file(open, QStringLiteral("обычный"));
    fx.upload(fx.admin, plain, "видимое содержимое");
    fx.file(HiddenBranch, secretName, {{QStringLiteral("fileid"), HiddenFile}});
    fx.file(TreeOnlyBranch, secretName, {{QStringLiteral("fileid"), TreeOnlyFile}});
    fx.file(OwnOnlyBranch, secretName, {{QStringLiteral("fileid"), OthersFile}}, &fx.other);
    fx.upload(fx.admin, HiddenFile, secret);
    fx.upload(fx.admin, TreeOnlyFile, secret);
    fx.upload(fx.other, OthersFile, secret);
    // Besides both marks, a reply must not contain the secret's MD5, its SHA-256 hex or either
    // size figure listed.
    const QList<QByteArray> leaks{FileMark, BranchMark, ServerFixture::md5(secret).toLatin1(),
                                  QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex(), "77777", "75.954"};

    auto c = fx.connect(QStringLiteral("user"));
    // The snapshot is taken after connecting, since a sign-in is itself recorded.
    const QString before = fx.snapshot();

    struct Asked
    {
        QString what;
        Reply reply;
    };
    QList<Asked> asked;
    // Replies are only collected here and checked after all calls are made. Each failure then
    // names the call and shows up to 300 bytes of its reply.
    const auto note = [&](const QString &what, Call &call, const QStringList &outputs = {}) {
        asked.append({what, ask(call, outputs)});
    };
    const auto byId = [&](const char *method, const char *name) {
        Call call(*c, QString::fromLatin1(method));
        call.text(QString::fromLatin1(name), id);
        note(QString::fromLatin1(method), call);
    };
    struct Scope
    {
        const char *what;
        std::function<void(TQiraFilter &)> set;
    };
    // Each filter variant puts the guessed id into TreeID or FileID. All three listing methods run
    // under each variant, and GetKolRows also returns its TotalSize output.
    const QList<Scope> scopes{
        {"branch", [&](TQiraFilter &f) { f.TreeID = id; }},
        {"branch and sub-branches", [&](TQiraFilter &f) { f.TreeID = id; f.IsRecursive = true; }},
        {"branch, deleted and previews", [&](TQiraFilter &f) { f.TreeID = id; f.IsShowDel = true; f.IsPreview = true; }},
        {"file in an open branch", [&](TQiraFilter &f) { f.TreeID = open; f.FileID = id; }},
        {"file anywhere, with preview", [&](TQiraFilter &f) { f.IsShowAll = true; f.FileID = id; f.IsPreview = true; }},
    };
    for (const Scope &scope : scopes) {
        TQiraFilter filter = ServerFixture::listOf({});
        scope.set(filter);
        for (const char *method : {"GetFiles", "GetFileList", "GetKolRows"}) {
            Call call(*c, QString::fromLatin1(method));
            call.text(QStringLiteral("QiraFilter"), MethodsFixture::filterJson(filter));
            const QStringList outputs = QByteArray(method) == "GetKolRows" ? QStringList{QStringLiteral("TotalSize")} : QStringList{};
            note(QStringLiteral("%1, %2").arg(QString::fromLatin1(method), QString::fromLatin1(scope.what)), call, outputs);
        }
    }
    for (const bool deleted : {false, true}) {
        Call call(*c, QStringLiteral("GetTree"));
        call.text(QStringLiteral("ParentID"), id).flag(QStringLiteral("IsShowDel"), deleted);
        note(QStringLiteral("GetTree"), call);
    }
    for (const bool raise : {false, true}) {
        Call call(*c, QStringLiteral("GetServerFileName"));
        call.text(QStringLiteral("FileID"), id).flag(QStringLiteral("IsExcept"), raise);
        note(QStringLiteral("GetServerFileName"), call);
    }
    // Hidden branch names and the id are searched both at top level and under the guessed id, so
    // that a search by name cannot confirm what exists.
    for (const QString &name : {hiddenName, hiddenSubName, id}) {
        for (const QString &parent : {QString(), id}) {
            Call call(*c, QStringLiteral("SearchNode"));
            call.text(QStringLiteral("ParentID"), parent).text(QStringLiteral("NodeName"), name);
            note(QStringLiteral("SearchNode under \"%1\"").arg(parent), call);
        }
    }
    {
        Call call(*c, QStringLiteral("GetFilePart"));
        call.text(QStringLiteral("FileID"), id).int64(QStringLiteral("PosFrom"), 0).int64(QStringLiteral("PosTo"), 1048576);
        note(QStringLiteral("GetFilePart"), call);
    }
    byId("GetRights", "TreeID");
    byId("FindTree", "TreeID");
    byId("GetTreeRight", "TreeID");
    byId("GetClientFileName", "FileID");
    byId("GetFileSizeServer", "FileID");
    byId("GetHistory", "FileID");
    byId("CreatePreview", "FileID");
    {
        Call call(*c, QStringLiteral("RefreshFiles"));
        note(QStringLiteral("RefreshFiles"), call);
    }

    // A rights error is also allowed, but whatever the outcome, no reply may carry any leak.
    // Afterwards the store is unchanged, no temporary files remain, and the open file still
    // downloads.
    const QStringList allowed{Ok, Refused, QStringLiteral("EQiraRightsError")};
    for (const Asked &a : asked) {
        const QString where = a.what + QStringLiteral(": ") + a.reply.outcome + QStringLiteral(": ")
                              + QString::fromUtf8(a.reply.bytes.left(300));
        QVERIFY2(allowed.contains(a.reply.outcome), qPrintable(where));
        for (const QByteArray &leak : leaks)
            QVERIFY2(!a.reply.bytes.contains(leak), qPrintable(QString::fromLatin1(leak) + QStringLiteral(" in ") + where));
    }
    QCOMPARE(fx.snapshot(), before);
    QVERIFY(fx.tempFiles().isEmpty());
    auto fresh = fx.connect(QStringLiteral("user"));
    QCOMPARE(MethodsFixture::download(*fresh, plain), QByteArray("видимое содержимое"));
}

void TestWireHostile::hiddenFileAnswersLikeMissing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("file of a closed branch") << HiddenFile;
    QTest::newRow("file of a branch seen, not read") << TreeOnlyFile;
    QTest::newRow("another user's file among own files only") << OthersFile;
}

// Every call that names one file answers a file the user may not see word for word as
// one that does not exist, so that no answer tells which identifiers are taken.
void TestWireHostile::hiddenFileAnswersLikeMissing()
{
    QFETCH(QString, id);
    MethodsFixture fx;
    fx.store->insertBranch(fx.admin, HiddenBranch, {}, QStringLiteral("Закрытая"));
    fx.store->insertBranch(fx.admin, TreeOnlyBranch, {}, QStringLiteral("Только дерево"));
    fx.store->insertBranch(fx.admin, OwnOnlyBranch, {}, QStringLiteral("Свои"));
    fx.grant(HiddenBranch, QStringLiteral("other"), {}, QStringLiteral("rtree,rfile,wfile"));
    fx.grant(TreeOnlyBranch, {}, QStringLiteral("2"), QStringLiteral("rtree"));
    fx.grant(OwnOnlyBranch, {}, QStringLiteral("2"), QStringLiteral("rtree,rfile,wfile,rmyfile"));
    fx.file(HiddenBranch, QStringLiteral("скрытый"), {{QStringLiteral("fileid"), HiddenFile}});
    fx.file(TreeOnlyBranch, QStringLiteral("скрытый"), {{QStringLiteral("fileid"), TreeOnlyFile}});
    fx.file(OwnOnlyBranch, QStringLiteral("скрытый"), {{QStringLiteral("fileid"), OthersFile}}, &fx.other);
    for (const QString &file : {HiddenFile, TreeOnlyFile, OthersFile})
        fx.upload(fx.admin, file, "содержимое");
    auto c = fx.connect(QStringLiteral("user"));
    // The made-up id has the same length as the real one, so a message that echoes the id, once it
    // is replaced by "<id>", cannot differ by length either.
    const QString missing(id.size(), u'z');
    const QString before = fx.snapshot();

    const auto answers = [&](const QString &fileId) {
        QStringList seen;
        const auto note = [&](Call &call, const QStringList &outputs = {}) {
            const Reply reply = ask(call, outputs);
            // The id is replaced in the text so the two runs, asked with different ids, can be
            // compared word for word.
            seen.append(reply.outcome + u' ' + QString::fromUtf8(reply.bytes).replace(fileId, QStringLiteral("<id>")));
        };
        for (const char *method : {"GetClientFileName", "GetFileSizeServer", "GetHistory", "CreatePreview"}) {
            Call call(*c, QString::fromLatin1(method));
            call.text(QStringLiteral("FileID"), fileId);
            note(call);
        }
        for (const bool raise : {false, true}) {
            Call call(*c, QStringLiteral("GetServerFileName"));
            call.text(QStringLiteral("FileID"), fileId).flag(QStringLiteral("IsExcept"), raise);
            note(call);
        }
        {
            Call call(*c, QStringLiteral("GetFilePart"));
            call.text(QStringLiteral("FileID"), fileId).int64(QStringLiteral("PosFrom"), 0).int64(QStringLiteral("PosTo"), 100);
            note(call);
        }
        for (const char *method : {"GetFiles", "GetFileList", "GetKolRows"}) {
            TQiraFilter filter = ServerFixture::listOf({});
            filter.FileID = fileId;
            filter.IsShowAll = true;
            Call call(*c, QString::fromLatin1(method));
            call.text(QStringLiteral("QiraFilter"), MethodsFixture::filterJson(filter));
            note(call, QByteArray(method) == "GetKolRows" ? QStringList{QStringLiteral("TotalSize")} : QStringList{});
        }
        {
            // Writing calls are asked too, and the unchanged snapshot at the end shows that
            // neither a change nor a chunk was recorded for the hidden file.
            Call call(*c, QStringLiteral("NewChange"));
            call.text(QStringLiteral("FileHistInfo"), GetQiraHistoryJson(UploadHistoryInfo(fileId, ServerFixture::md5("x"), 1)));
            note(call);
        }
        {
            Call call(*c, QStringLiteral("PutBigFileToServer"));
            call.text(QStringLiteral("FileID"), fileId)
                .blob(QStringLiteral("Stream"), "x", TZxParamDir::InputOutput)
                .text(QStringLiteral("FileSize"), QStringLiteral("1"))
                .text(QStringLiteral("Status"), QStringLiteral("Start"));
            note(call);
        }
        return seen;
    };
    const QStringList hidden = answers(id);
    // Each call must give an identical outcome and text for the hidden file and for the one that
    // does not exist.
    QCOMPARE(hidden, answers(missing));
    QVERIFY(!hidden.join(u'\n').contains(QStringLiteral("скрытый")));
    QCOMPARE(fx.snapshot(), before);
}

// The last list read again after the user lost the right to read it holds none of it.
void TestWireHostile::refreshAfterTheGrantIsGone()
{
    MethodsFixture fx;
    const QString branch = fx.branch(QStringLiteral("Бывшая"));
    fx.grant(branch, {}, QStringLiteral("2"), QStringLiteral("rtree,rfile"));
    const QString file = fx.file(branch, QString::fromLatin1(FileMark));
    fx.upload(fx.admin, file, FileMark);
    // HTTP is used here, so the refresh runs on a session whose rights changed between requests.
    auto c = fx.connect(QStringLiteral("user"), QStringLiteral("http"));
    QVERIFY(MethodsFixture::getFiles(*c, ServerFixture::listOf(branch)).contains(FileMark));
    fx.grant(branch, QStringLiteral("user"), {}, QString()); // his own grant of nothing wins

    QByteArray refreshed;
    // RefreshFiles repeats the last listing. It may be refused with a rights error or answer, but
    // the file's mark must not come back either way.
    const QString seen = outcome([&] { refreshed = Call(*c, QStringLiteral("RefreshFiles")).run().bytes(); });
    QVERIFY2(seen == QStringLiteral("EQiraRightsError") || seen == Ok, qPrintable(seen));
    QVERIFY(!refreshed.contains(FileMark));
    // Now hidden, the file is answered as if it did not exist.
    QCOMPARE(outcome([&] { MethodsFixture::download(*c, file); }), Refused);
    // Top-level tree reading no longer lists the branch once the grant is gone.
    auto top = MethodsFixture::load(Call(*c, QStringLiteral("GetTree")).text(QStringLiteral("ParentID"), {}).run().bytes(),
                                    QStringLiteral("iqTree"));
    QVERIFY(!MethodsFixture::column(*top, QStringLiteral("treeid")).contains(branch));
}

QTEST_GUILESS_MAIN(TestWireHostile)
#include "tst_wirehostile.moc"
