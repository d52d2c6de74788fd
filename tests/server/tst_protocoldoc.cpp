// The protocol document against the code: every worked example of docs/protocol.md is
// read from the file itself, its bytes compared with our writer's, the messages sent to
// the real server and its answers compared with the ones the document shows, and every
// JSON record checked against its table of members.
#include "methodsfixture.h"
#include "qirarights.h"
#include "zxhttpparser.h"
#include "zxremotemessage.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtEndian>

#include <ctime>
#include <stdexcept>

namespace {

// The identifiers the examples use.
const QString ExampleFile = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
const QString ExampleBranch = QStringLiteral("8277e0910d750195b448797616e091ad");
const QString ExampleUserId = QStringLiteral("7d1e4c5bb1f54f0c9a4e2f6b3c8d9e01");

// Reads the whole document again on every call, so each chapter(), example() or exampleOf() lookup
// sees the file as it is on disk. An unreadable file throws, which stops the test with that
// message instead of letting an empty text fail every later search.
QString documentText()
{
    QFile file(QStringLiteral(QIRA_PROTOCOL_DOC));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("docs/protocol.md cannot be read");
    return QString::fromUtf8(file.readAll());
}

// From the chapter's "## N." heading to the next chapter.
QString chapter(int number)
{
    const QString text = documentText();
    // The newline before the heading and the dot after the number keep chapters apart: chapter(1)
    // looks for "\n## 1. " and so never stops at "\n## 11. ". A heading on the file's very first
    // line has no newline before it and is not found.
    const qsizetype start = text.indexOf(QStringLiteral("\n## %1. ").arg(number));
    if (start < 0)
        throw std::runtime_error("chapter missing");
    // The search starts one past the chapter's own newline, so it finds the next heading. A "\n###
    // " subsection does not match "\n## ", because its third character is a hash, so sections stay
    // inside their chapter.
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    // The last chapter has no next heading, and mid with -1 takes the rest of the file.
    return text.mid(start, end < 0 ? -1 : end - start);
}

// One fenced block: info holds whatever follows the opening backticks, and body holds the lines up
// to the closing fence.
struct Fence
{
    QString info;
    QString body;
};

// A fence opens only on a line that starts with three backticks in its first column. The inner
// loop gathers lines up to the next such line, and the outer loop's increment steps over that
// closing line. A fence left unclosed runs to the end of the text.
QList<Fence> fences(const QString &text)
{
    QList<Fence> out;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QStringLiteral("```")))
            continue;
        // For an opening line "```json " the info is "json".
        Fence fence{lines[i].mid(3).trimmed(), {}};
        QStringList body;
        for (++i; i < lines.size() && !lines[i].startsWith(QStringLiteral("```")); ++i)
            body.append(lines[i]);
        // Lines are joined without a trailing newline, so the body ends with its last text line.
        fence.body = body.join(u'\n');
        out.append(fence);
    }
    return out;
}

// The part of CBOR diagnostic notation the document uses: maps, arrays, texts with
// JSON escapes, integers, true, false, null, h'..' byte strings and tags.
class Diagnostic
{
public:
    // Reads one value and allows nothing but blanks after it, so two values in one paragraph fail
    // instead of the second being dropped.
    static QCborValue parse(const QString &text)
    {
        Diagnostic d(text);
        const QCborValue value = d.value();
        d.space();
        if (d.m_pos != d.m_text.size())
            d.fail("text after the value");
        return value;
    }

private:
    // Parsing starts at position 0, and only parse() creates instances.
    explicit Diagnostic(const QString &text) : m_text(text) {}

    // Quotes up to 40 characters from the position where reading stopped, to show where in the
    // document it went wrong.
    [[noreturn]] void fail(const char *what) const
    {
        throw std::runtime_error(std::string(what) + " at: " + m_text.mid(m_pos, 40).toStdString());
    }

    void space()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    // Skips blanks first, so blanks are allowed before every token. The position moves past c only
    // when c matches.
    bool take(QChar c)
    {
        space();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    void expect(QChar c)
    {
        if (!take(c))
            fail("unexpected character");
    }

    // Reads a quoted text. After a backslash, n and t become newline and tab, and u takes the next
    // four hex digits as one UTF-16 unit. Any other character stands for itself, which covers an
    // escaped quote and an escaped backslash. A text that never closes ends the loop at the end of
    // input and then fails in expect().
    QString text()
    {
        expect(u'"');
        QString out;
        while (m_pos < m_text.size() && m_text[m_pos] != u'"') {
            QChar c = m_text[m_pos++];
            if (c == u'\\') {
                const QChar e = m_text[m_pos++];
                if (e == u'n')
                    c = u'\n';
                else if (e == u't')
                    c = u'\t';
                else if (e == u'u') {
                    c = QChar(m_text.mid(m_pos, 4).toUShort(nullptr, 16));
                    m_pos += 4;
                } else
                    c = e;
            }
            out += c;
        }
        expect(u'"');
        return out;
    }

    // Chooses the kind of value by its first character. The h' prefix and the three words are
    // tried before digits, because whatever is left must be an integer, optionally negative. An
    // integer followed by a parenthesis is a tag whose content is the value inside: 7("x") becomes
    // tag 7 over the text "x".
    QCborValue value()
    {
        space();
        if (m_pos >= m_text.size())
            fail("value missing");
        const QChar c = m_text[m_pos];
        if (c == u'{') {
            ++m_pos;
            QCborMap map;
            if (!take(u'}')) {
                do {
                    const QString key = text();
                    expect(u':');
                    // Keys are always texts. A key repeated in one map keeps the value read last,
                    // since QCborMap::insert replaces.
                    map.insert(key, value());
                } while (take(u','));
                expect(u'}');
            }
            return map;
        }
        if (c == u'[') {
            ++m_pos;
            QCborArray array;
            if (!take(u']')) {
                do
                    array.append(value());
                while (take(u','));
                expect(u']');
            }
            return array;
        }
        if (c == u'"')
            return text();
        // A byte string runs from h' to the next apostrophe. QByteArray::fromHex skips characters
        // that are not hex digits, so blanks between the digit pairs are allowed.
        if (m_text.mid(m_pos, 2) == QStringLiteral("h'")) {
            const qsizetype end = m_text.indexOf(u'\'', m_pos + 2);
            const QByteArray bytes = QByteArray::fromHex(m_text.mid(m_pos + 2, end - m_pos - 2).toLatin1());
            m_pos = end + 1;
            return bytes;
        }
        for (const auto &[word, simple] : {std::pair{"true", QCborValue(true)}, std::pair{"false", QCborValue(false)},
                                           std::pair{"null", QCborValue(nullptr)}}) {
            // Matched as a prefix, so characters glued to the word are left for the caller. There
            // they fail as text after the value or as an unexpected character.
            if (m_text.mid(m_pos).startsWith(QLatin1String(word))) {
                m_pos += qsizetype(strlen(word));
                return simple;
            }
        }
        const qsizetype start = m_pos;
        if (c == u'-')
            ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos].isDigit())
            ++m_pos;
        if (m_pos == start)
            fail("unknown value");
        // Only whole numbers are read; there is no fraction or exponent.
        const qint64 number = m_text.mid(start, m_pos - start).toLongLong();
        if (take(u'(')) {
            const QCborValue tagged = value();
            expect(u')');
            return QCborValue(QCborTag(number), tagged);
        }
        return number;
    }

    // The whole notation being read, and the index of the next unread character in it.
    QString m_text;
    qsizetype m_pos = 0;
};

// A message of chapter 11 as read from its notation, with the TCP frame the document prints after
// it.
struct Example
{
    QCborValue value;
    QByteArray frame; // empty when the document shows no bytes
};

// True when every line is two-digit lowercase hex separated by single spaces, as in "a2 63 6d".
// Uppercase digits, a double space or an empty line make the paragraph count as notation instead.
bool isHex(const QString &paragraph)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{2}( [0-9a-f]{2})*$"));
    for (const QString &line : paragraph.split(u'\n'))
        if (!hex.match(line.trimmed()).hasMatch())
            return false;
    return true;
}

// The messages of chapter 11 in order, each with the TCP frame shown after it.
QList<Example> messageExamples()
{
    QList<Example> out;
    for (const Fence &fence : fences(chapter(11))) {
        if (fence.body.startsWith(QStringLiteral("POST ")))
            continue;
        for (const QString &paragraph : fence.body.split(QStringLiteral("\n\n"))) {
            if (isHex(paragraph))
                out.last().frame = QByteArray::fromHex(paragraph.toLatin1());
            else
                out.append({Diagnostic::parse(paragraph), {}});
        }
    }
    return out;
}

// The example whose "msg" and "id" (0: none) are these.
Example exampleOf(const QString &kind, qint64 id)
{
    for (const Example &e : messageExamples())
        if (e.value[QStringLiteral("msg")].toString() == kind && e.value[QStringLiteral("id")].toInteger() == id)
            return e;
    throw std::runtime_error("example missing: " + kind.toStdString());
}

QCborValue example(const QString &kind, qint64 id) { return exampleOf(kind, id).value; }

// Puts a four-byte big-endian length before the payload: a 10-byte payload gets 00 00 00 0a in
// front.
QByteArray frameOf(const QByteArray &payload)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(payload.size()), out.data());
    return out + payload;
}

// Peeks at the length, so the prefix stays in the buffer until the whole frame has arrived, then
// consumes prefix and payload together. Ten seconds without new data give an undefined value,
// which then fails the comparison with the expected answer.
QCborValue readFrame(QTcpSocket &socket)
{
    while (socket.bytesAvailable() < 4)
        if (!socket.waitForReadyRead(10000))
            return {};
    const qint64 length = qFromBigEndian<quint32>(socket.peek(4).constData());
    while (socket.bytesAvailable() < 4 + length)
        if (!socket.waitForReadyRead(10000))
            return {};
    socket.read(4);
    return QCborValue::fromCbor(socket.read(length));
}

// One request, one answer: the next frame the server sends is taken as the reply to this one.
QCborValue exchange(QTcpSocket &socket, const QByteArray &frame)
{
    socket.write(frame);
    socket.waitForBytesWritten(10000);
    return readFrame(socket);
}

struct HttpAnswer
{
    QStringList head;
    QByteArray body;
};

// Sends one keep-alive POST on the same socket and reads up to the blank line that ends the head.
// The head is split into lines, status line first, and kept for an exact comparison. The parser
// supplies Content-Length, and the body is read until that many bytes have come or a read times
// out.
HttpAnswer post(QTcpSocket &socket, const QByteArray &body, const QString &token = {})
{
    QByteArray request = "POST /qira HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/cbor\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n";
    if (!token.isEmpty())
        request += "X-Qira-Session: " + token.toLatin1() + "\r\n";
    socket.write(request + "\r\n" + body);
    QByteArray data;
    qsizetype headEnd = -1;
    while ((headEnd = data.indexOf("\r\n\r\n")) < 0 && socket.waitForReadyRead(10000))
        data += socket.readAll();
    HttpAnswer answer;
    answer.head = QString::fromLatin1(data.left(headEnd)).split(QStringLiteral("\r\n"));
    TZxHttpParser parser(TZxHttpParser::TMode::Response, 1 << 30);
    parser.ParseHead(data.left(headEnd));
    answer.body = data.mid(headEnd + 4);
    while (answer.body.size() < parser.ContentLength() && socket.waitForReadyRead(10000))
        answer.body += socket.readAll();
    return answer;
}

// A member table of chapter 13: name and type per row.
QList<std::pair<QString, QString>> memberTable(const QString &section)
{
    // Only rows whose first cell is a name in backticks and whose second is a lowercase type such
    // as date-time match, so the header and separator rows are skipped. "| `login` | string | ..."
    // yields login and string.
    static const QRegularExpression row(QStringLiteral("^\\| `(\\w+)` \\| ([a-z-]+) \\|"));
    QList<std::pair<QString, QString>> members;
    for (const QString &line : section.split(u'\n')) {
        const QRegularExpressionMatch m = row.match(line);
        if (m.hasMatch())
            members.append({m.captured(1), m.captured(2)});
    }
    return members;
}

// Finds the subsection whose heading is "### " followed by the title, and ends it at the next "###
// " heading or at the chapter's end.
QString recordSection(const QString &title)
{
    const QString text = chapter(13);
    const qsizetype start = text.indexOf(QStringLiteral("### ") + title);
    const qsizetype end = text.indexOf(QStringLiteral("\n### "), start + 1);
    if (start < 0)
        throw std::runtime_error("record section missing");
    return text.mid(start, end < 0 ? -1 : end - start);
}

// An integer is a JSON number without a fraction, so 3.0 passes and 2.5 fails; number takes any
// number. A date-time is a string with exactly three fractional second digits and either Z or a
// signed hh:mm offset. A type word not handled here fails the member.
bool hasType(const QJsonValue &value, const QString &type)
{
    static const QRegularExpression dateTime(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(Z|[+-]\\d\\d:\\d\\d)$"));
    if (type == QStringLiteral("string"))
        return value.isString();
    if (type == QStringLiteral("boolean"))
        return value.isBool();
    if (type == QStringLiteral("integer"))
        return value.isDouble() && value.toDouble() == double(value.toInteger());
    if (type == QStringLiteral("number"))
        return value.isDouble();
    if (type == QStringLiteral("date-time"))
        return value.isString() && dateTime.match(value.toString()).hasMatch();
    return false;
}

} // namespace

// QtTest runs initTestCase first, then the private slots in the order declared; records runs once
// for each row of records_data.
class TestProtocolDoc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void messagesAreOurBytes();
    void serverAnswersAsShown();
    void httpExampleAsServed();
    void records_data();
    void records();

private:
    // The store of the examples: "ivanov" with the password "secret" and role "2", and
    // the example file in the example branch.
    void fill(MethodsFixture &fx, const QByteArray &content);
};

void TestProtocolDoc::initTestCase()
{
    // The history record shows its dates in the writer's local time: Moscow's, +03:00.
    qputenv("TZ", "MSK-3");
    // tzset makes the C library read TZ again. POSIX counts the offset westward, so MSK-3 is three
    // hours ahead of UTC.
    tzset();
}

void TestProtocolDoc::fill(MethodsFixture &fx, const QByteArray &content)
{
    TQiraRowChange ivanov;
    ivanov.state = TQiraRowChange::State::Inserted;
    // The password is stored as its TextMD5 digest, the form in which sign-in sends it.
    ivanov.values = {{QStringLiteral("user_id"), ExampleUserId},
                     {QStringLiteral("login"), QStringLiteral("ivanov")},
                     {QStringLiteral("Roleid"), QStringLiteral("2")},
                     {QStringLiteral("active"), 1},
                     {QStringLiteral("password"), TextMD5(QStringLiteral("secret"))}};
    // The user, the branch and the file row come first, and the content is uploaded last under the
    // same file id.
    fx.store->applyUserChanges(fx.admin, {ivanov});
    fx.store->insertBranch(fx.admin, ExampleBranch, {}, QStringLiteral("Договоры"));
    fx.file(ExampleBranch, QStringLiteral("договор"), {{QStringLiteral("fileid"), ExampleFile}});
    fx.upload(fx.admin, ExampleFile, content);
}

// Each message reads as the document writes it, and our writer produces exactly its bytes.
void TestProtocolDoc::messagesAreOurBytes()
{
    const QList<Example> examples = messageExamples();
    // The counts tie the test to the document: adding or removing a message or a shown frame there
    // fails here until these numbers change with it.
    QCOMPARE(examples.size(), 11);
    int frames = 0;
    for (const Example &e : examples) {
        const QByteArray cbor = e.value.toCbor();
        // QCborValue encodes the notation, our reader decodes that into a message, and our writer
        // encodes it again. The two byte strings must be equal, so our writer must choose the same
        // encoding as QCborValue does for the document's notation.
        const QByteArray ours = TZxRemoteMessage::Decode(cbor).Encode();
        QVERIFY2(ours == cbor, qPrintable(e.value.toDiagnosticNotation()));
        if (e.frame.isEmpty())
            continue;
        ++frames;
        // A shown frame is the length prefix followed by exactly these bytes.
        QCOMPARE(e.frame, frameOf(cbor));
    }
    QCOMPARE(frames, 3);
}

// The session of chapter 11 with the real server, over TCP: what it answers is what
// the document shows, the random token aside.
void TestProtocolDoc::serverAnswersAsShown()
{
    MethodsFixture fx;
    fill(fx, QByteArrayLiteral("%PDF-1.7\n"));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, fx.host->TcpPort());
    QVERIFY(socket.waitForConnected(10000));

    // The connect frame is sent just as the document prints it, prefix included.
    QCborMap connected = exchange(socket, exampleOf(QStringLiteral("connect"), 1).frame).toMap();
    const QString token = connected.value(QStringLiteral("session")).toString();
    // The token changes on each run, so only its form, 32 lowercase hex digits, is checked. The
    // document's token is then put in its place, so the rest of the answer compares exactly.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(token).hasMatch(), qPrintable(token));
    connected.insert(QStringLiteral("session"), example(QStringLiteral("connected"), 1)[QStringLiteral("session")]);
    QCOMPARE(QCborValue(connected), example(QStringLiteral("connected"), 1));

    for (const qint64 id : {2, 3}) {
        const QByteArray call = example(QStringLiteral("call"), id).toCbor();
        // Calls 2 and 3 are sent re-encoded from their notation, which messagesAreOurBytes shows
        // to give the same bytes.
        QCOMPARE(exchange(socket, frameOf(call)), example(QStringLiteral("result"), id));
    }

    // Call 2 with its second parameter declared as the string "0" and with id 5; the server must
    // answer with the document's error 5. Each container is a value copy, so the changed map is
    // put back into the array and the array back into the message.
    QCborValue wrongType = example(QStringLiteral("call"), 2);
    QCborMap misdeclared = wrongType.toMap();
    QCborArray params = misdeclared.value(QStringLiteral("params")).toArray();
    QCborMap posFrom = params.at(1).toMap();
    posFrom.insert(QStringLiteral("type"), QStringLiteral("string"));
    posFrom.insert(QStringLiteral("value"), QStringLiteral("0"));
    params[1] = posFrom;
    misdeclared.insert(QStringLiteral("params"), params);
    misdeclared.insert(QStringLiteral("id"), 5);
    QCOMPARE(exchange(socket, frameOf(QCborValue(misdeclared).toCbor())), example(QStringLiteral("error"), 5));

    QCOMPARE(exchange(socket, exampleOf(QStringLiteral("disconnect"), 7).frame), example(QStringLiteral("disconnected"), 7));

    // A second connection sends only a length prefix of 17825792 and no payload. The expected
    // answer is the document's error without an id.
    QTcpSocket oversized;
    oversized.connectToHost(QHostAddress::LocalHost, fx.host->TcpPort());
    QVERIFY(oversized.waitForConnected(10000));
    QByteArray announce(4, '\0');
    qToBigEndian(quint32(17825792), announce.data());
    QCOMPARE(exchange(oversized, announce), example(QStringLiteral("error"), 0));
}

// The download over HTTP: the request's and the response's lengths and the response's
// head as the document shows them.
void TestProtocolDoc::httpExampleAsServed()
{
    MethodsFixture fx;
    // The content is 2097152 bytes of 'q'. The answer to call 2 must carry exactly its first
    // 1048577 bytes, so the file is long enough that its end cannot shorten the reply.
    QByteArray content(2 * 1048576, 'q');
    fill(fx, content);
    QString request;
    QString response;
    // The POST fence holds the request, a blank line, and the response from its status line on;
    // the last such fence in chapter 11 is used.
    for (const Fence &fence : fences(chapter(11)))
        if (fence.body.startsWith(QStringLiteral("POST "))) {
            const qsizetype split = fence.body.indexOf(QStringLiteral("\n\nHTTP/1.1"));
            request = fence.body.left(split);
            response = fence.body.mid(split + 2);
        }
    QVERIFY(!response.isEmpty());
    const QByteArray call = example(QStringLiteral("call"), 2).toCbor();
    // The document writes lines with single newlines, and its Content-Length must equal the size
    // of call 2's encoding.
    QVERIFY2(request.contains(QStringLiteral("\nContent-Length: %1\n").arg(call.size())), qPrintable(request));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, fx.host->HttpPort());
    QVERIFY(socket.waitForConnected(10000));
    // Over HTTP the body is the bare CBOR, so the connect frame is sent without its four-byte
    // length prefix.
    const HttpAnswer connected = post(socket, exampleOf(QStringLiteral("connect"), 1).frame.mid(4));
    const QString token = QCborValue::fromCbor(connected.body)[QStringLiteral("session")].toString();
    QVERIFY(!token.isEmpty());
    // The token from the connect answer goes in the X-Qira-Session header of the call.
    const HttpAnswer answer = post(socket, call, token);
    // Every head line, status line included, must equal the document's line in the same place, so
    // a header the server adds, drops or reorders fails here.
    QCOMPARE(answer.head, response.split(u'\n'));
    const QCborValue result = QCborValue::fromCbor(answer.body);
    QCOMPARE(result[QStringLiteral("params")][0][QStringLiteral("value")].toByteArray(), content.left(1048577));
}

void TestProtocolDoc::records_data()
{
    QTest::addColumn<QString>("title");
    // Each title must match the text after "### " in a heading of chapter 13.
    QTest::newRow("filter") << "13.1 Filter record";
    QTest::newRow("history") << "13.2 History record";
    QTest::newRow("session") << "13.3 Session record";
    QTest::newRow("rights") << "13.4 Rights record";
}

// Each record has exactly the members of its table, of their types, in their order;
// our writer produces the example from what our reader takes out of it; and the records
// the server writes are the ones shown.
void TestProtocolDoc::records()
{
    QFETCH(QString, title);
    const QString section = recordSection(title);
    const QList<std::pair<QString, QString>> members = memberTable(section);
    // With an empty table every check below would pass without testing anything, so at least one
    // row is required.
    QVERIFY(!members.isEmpty());
    const QList<Fence> examples = fences(section);
    QCOMPARE(examples.size(), 1);
    const QString text = examples.first().body;
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    // QJsonObject keeps its keys sorted and one per name, so only the count is checked here; the
    // order is checked below on the raw text.
    QCOMPARE(object.keys().size(), members.size());
    for (qsizetype i = 0; i < members.size(); ++i) {
        const auto &[name, type] = members.at(i);
        QVERIFY2(object.contains(name), qPrintable(name));
        QVERIFY2(hasType(object.value(name), type), qPrintable(name + u' ' + type));
        // Pins the layout: each member appears as a quoted name at four-space indentation,
        // followed by a colon and a space.
        QVERIFY2(text.contains(QStringLiteral("    \"%1\": ").arg(name)), qPrintable(name));
        // Compares where each quoted name first appears with where the name of the row before it
        // appears: with rows a then b, "a" must come earlier in the text than "b".
        if (i > 0)
            QVERIFY2(text.indexOf(u'"' + members.at(i - 1).first + u'"') < text.indexOf(u'"' + name + u'"'),
                     qPrintable(name));
    }

    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag == QStringLiteral("filter")) {
        // Reading the example and writing it back must give the document's text character for
        // character, spacing and order included.
        QCOMPARE(GetQiraFilterJson(DecodeQiraFilter(text)), text);
    } else if (tag == QStringLiteral("history")) {
        QCOMPARE(GetQiraHistoryJson(DecodeQiraHistoryInfo(text)), text);
    } else if (tag == QStringLiteral("session")) {
        QCOMPARE(GetZxSessionInfo(DecodeZxSessionInfo(text)), text);
        // The record the server completes in chapter 11's Hello.
        QCOMPARE(example(QStringLiteral("result"), 3)[QStringLiteral("params")][0][QStringLiteral("value")].toString(), text);
    } else {
        QCOMPARE(TQiraRights::json(DecodeZxTreeRights(text)), text);
        // The rights the server computes for ivanov on the example branch, asked for over a TCP
        // session, must be written exactly as the example shows.
        MethodsFixture fx;
        fill(fx, QByteArrayLiteral("%PDF-1.7\n"));
        auto c = fx.connect(QStringLiteral("ivanov"), QStringLiteral("tcp"), QStringLiteral("secret"));
        QCOMPARE(MethodsFixture::Call(*c, QStringLiteral("GetRights")).text(QStringLiteral("TreeID"), ExampleBranch).run().result(),
                 text);
    }
}

// Runs the tests without a GUI application; the .moc include supplies the meta-object code for the
// class defined in this file.
QTEST_GUILESS_MAIN(TestProtocolDoc)
#include "tst_protocoldoc.moc"
