/*
 * Turns the "Key=Value" parameter list into a target, builds the matching channel and signs in,
 * then sends calls as encoded messages and checks each reply's kind and id against its request.
 * m_connected, m_session and the channel's open state are cleared together by dropConnection
 * whenever the transport or the wire format fails. m_nextId gives every request a fresh id,
 * including retries and goodbyes. Execute renews a lost connection through the owner's callback;
 * m_renewing makes calls made from inside that callback fail instead of renewing again.
 */
#include "zxconnection.h"

#include "zxhttpchannel.h"
#include "zxremoteerror.h"
#include "zxservermessagetranslator.h"
#include "zxtcpchannel.h"
#include "zxtls.h"
#include "zxwaitcursor.h"

#include <QRegularExpression>

namespace {

// Turns the busy indicator on for its lifetime.
class BusyScope
{
public:
    BusyScope() : m_cursor(WaitCursor())
    {
        // When WaitCursor gives no cursor, the scope does nothing at either end.
        if (m_cursor)
            m_cursor->BusyOn();
    }
    ~BusyScope()
    {
        if (m_cursor)
            m_cursor->BusyOff();
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    TZxWaitCursor *m_cursor;
};

bool isDigest(const QString &text)
{
    // Only exactly 32 lowercase hexadecimal digits match; uppercase digits are refused.
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{32}$"));
    return digest.match(text).hasMatch();
}

// The longest a closing goodbye may hold up Close.
constexpr int GoodbyeTimeoutMs = 2000;

} // namespace

struct TZxConnection::TTarget
{
    QString host;
    quint16 port = ZxDefaultPort;
    bool http = false;
    bool tls = false;
    QString trustedCert;
    QString user;
    QString password;
};

TZxConnection::TZxConnection() = default;

TZxConnection::~TZxConnection() { Close(); }

QString TZxConnection::ParamValue(const QString &key) const
{
    // Keys are trimmed before comparing, values are returned untrimmed, and the first matching
    // item wins; an item without "=" matches on its whole text and yields an empty value.
    for (const QString &item : m_params) {
        const qsizetype eq = item.indexOf(u'=');
        const QString name = (eq < 0 ? item : item.left(eq)).trimmed();
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : item.mid(eq + 1);
    }
    return {};
}

TZxConnection::TTarget TZxConnection::target() const
{
    TTarget t;
    t.host = ParamValue(QStringLiteral("Server")).trimmed();
    // A missing or blank Server means localhost.
    if (t.host.isEmpty())
        t.host = QStringLiteral("localhost");
    const QString portText = ParamValue(QStringLiteral("Port")).trimmed();
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // Zero and anything above 65535 are refused, so "70000" raises instead of wrapping into
        // quint16.
        if (!ok || port == 0 || port > 65535)
            throw ERemoteConnectionError(tr("Неверный порт сервера: \"%1\"").arg(portText));
        t.port = quint16(port);
    }
    const QString protocol = ParamValue(QStringLiteral("Protocol")).trimmed();
    // https sets both flags; an empty protocol or "tcp/ip" leaves both false, which selects the
    // TCP channel in Open.
    if (protocol.compare(QStringLiteral("http"), Qt::CaseInsensitive) == 0)
        t.http = true;
    else if (protocol.compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0)
        t.http = t.tls = true;
    else if (!protocol.isEmpty() && protocol.compare(QStringLiteral("tcp/ip"), Qt::CaseInsensitive) != 0)
        throw ERemoteConnectionError(
            tr("Неизвестный протокол подключения: \"%1\" (ожидается tcp/ip, http или https)").arg(protocol));
    t.trustedCert = ParamValue(QStringLiteral("TrustedCert")).trimmed();
    // User and password are taken untrimmed.
    t.user = ParamValue(QStringLiteral("User_Name"));
    t.password = ParamValue(QStringLiteral("Password"));
    // The connect message must never carry a password as typed.
    if (!t.password.isEmpty() && !isDigest(t.password))
        throw ERemoteConnectionError(
            tr("Пароль передается только как MD5-дайджест (32 строчные шестнадцатеричные цифры)"));
    return t;
}

void TZxConnection::dropConnection()
{
    if (m_channel)
        m_channel->Close();
    // m_session is cleared so SessionToken is empty while closed; the channel object itself is
    // kept until Open or Close replaces it.
    m_connected = false;
    m_session.clear();
}

void TZxConnection::renew()
{
    // While a renewal runs, the callback's own calls end here and fail instead of recursing.
    if (!m_renewal || m_renewing)
        throw ERemoteConnectionError(tr("Нет соединения с сервером"));
    m_renewing = true;
    try {
        m_renewal();
    } catch (...) {
        m_renewing = false;
        // Opened, then the sign-in failed: nothing is left half signed in.
        dropConnection();
        throw;
    }
    m_renewing = false;
    // A renewal that returns without having opened still fails the call that needed it.
    if (!m_connected)
        throw ERemoteConnectionError(tr("Нет соединения с сервером"));
}

TZxRemoteMessage TZxConnection::exchange(const TZxRemoteMessage &request, TZxMessageKind expected)
{
    const QByteArray bytes = request.Encode();
    // Checked before anything is sent, so an oversized request leaves the connection open.
    if (bytes.size() > m_limits.MaxRequestSize)
        throw ERemoteProtocolError(tr("Запрос (%1 байт) превышает предел %2 байт")
                                       .arg(bytes.size())
                                       .arg(m_limits.MaxRequestSize));
    TZxRemoteMessage reply;
    try {
        reply = TZxRemoteMessage::Decode(m_channel->Exchange(bytes));
        // An Error reply is accepted whatever kind was expected; any other mismatch means the
        // stream is out of step, and the catch below drops the connection.
        if (reply.Kind != TZxMessageKind::Error && reply.Kind != expected)
            throw ERemoteProtocolError(tr("Сервер прислал \"%1\" вместо \"%2\"")
                                           .arg(TZxRemoteMessage::KindName(reply.Kind),
                                                TZxRemoteMessage::KindName(expected)));
        // An error with id 0 is let through, since the server answers so when it could not read
        // the request's id.
        if (reply.Id != request.Id && !(reply.Kind == TZxMessageKind::Error && reply.Id == 0))
            throw ERemoteProtocolError(tr("Ответ сервера относится к другому запросу (%1 вместо %2)")
                                           .arg(reply.Id)
                                           .arg(request.Id));
    } catch (...) {
        dropConnection();
        throw;
    }
    // Server errors come as a normal reply and leave the connection open, except a NotConnected
    // refusal.
    if (reply.Kind == TZxMessageKind::Error) {
        // The server no longer knows this session: only a new Open can help.
        if (reply.ErrorClass == ZxRemoteClass::NotConnected)
            dropConnection();
        throw EZxError(reply.ErrorClass, TranslateServerMessage(reply.ErrorMessage));
    }
    return reply;
}

void TZxConnection::Open()
{
    if (m_connected)
        return;
    // Parameters are checked before the busy indicator starts and before the old channel is
    // touched, so a bad parameter leaves things as they were.
    const TTarget t = target();
    BusyScope busy;
    if (m_channel)
        m_channel->Close();
    // Each Open builds a fresh channel, because the protocol in the parameters may have changed.
    m_channel.reset();
    m_http = t.http;
    try {
        if (t.tls)
            m_channel = std::make_unique<TZxHttpChannel>(ZxClientTls(t.trustedCert));
        else if (t.http)
            m_channel = std::make_unique<TZxHttpChannel>();
        else
            m_channel = std::make_unique<TZxTcpChannel>();
        m_channel->Open(t.host, t.port, m_limits);
    } catch (...) {
        dropConnection();
        throw;
    }

    TZxRemoteMessage request;
    request.Kind = TZxMessageKind::Connect;
    request.Id = m_nextId++;
    request.Version = ZxProtocolVersion;
    request.UserName = t.user;
    request.Password = t.password;
    TZxRemoteMessage reply;
    try {
        reply = exchange(request, TZxMessageKind::Connected);
        // The server picks the version; anything below 1 or above what this client speaks is
        // refused and the connection dropped.
        if (reply.Version < 1 || reply.Version > ZxProtocolVersion)
            throw ERemoteProtocolError(tr("Сервер выбрал версию протокола %1, поддерживается %2")
                                           .arg(reply.Version)
                                           .arg(ZxProtocolVersion));
    } catch (...) {
        // A refused sign-in leaves nothing open behind it.
        dropConnection();
        throw;
    }
    // The session is stored, handed to the channel and counted only after a fully checked reply.
    m_session = reply.Session;
    m_channel->SetSession(m_session);
    m_connected = true;
    ++m_openCount;
}

void TZxConnection::Close()
{
    if (!m_channel)
        return;
    // Over HTTP the server keeps the session until told; over TCP closing the socket
    // ends it. The goodbye is a courtesy: its failure changes nothing.
    if (m_connected && m_http) {
        TZxRemoteMessage goodbye;
        goodbye.Kind = TZxMessageKind::Disconnect;
        goodbye.Id = m_nextId++;
        TZxChannelLimits quick = m_limits;
        // The goodbye waits at most 2000 ms, less when the call timeout is shorter: a
        // CallTimeoutMs of 120000 gives 2000.
        quick.CallTimeoutMs = qMin(m_limits.CallTimeoutMs, GoodbyeTimeoutMs);
        try {
            m_channel->SetLimits(quick);
            exchange(goodbye, TZxMessageKind::Disconnected);
        } catch (...) {
        }
    }
    // Runs whether the goodbye worked or not, and the channel object is released.
    dropConnection();
    m_channel.reset();
}

void TZxConnection::Execute(const QString &method, TZxParams &params)
{
    BusyScope busy;
    // Outputs are cleared first so a failed call leaves no results from an earlier one.
    params.ClearOutputs();
    // A connection the server closed while we were idle is known lost before anything
    // is sent.
    if (m_connected && m_channel->IsBroken())
        dropConnection();
    bool renewed = false;
    if (!m_connected) {
        renew();
        renewed = true;
    }

    TZxRemoteMessage request;
    request.Kind = TZxMessageKind::Call;
    request.Method = method;
    for (int i = 0; i < params.Count(); ++i)
        if (ZxDirSends(params.At(i).Direction()))
            request.Params.append(params.At(i));
    TZxRemoteMessage reply;
    try {
        // Each attempt gets a fresh id, so a late reply to an earlier attempt cannot pass the id
        // check.
        request.Id = m_nextId++;
        // Limits are set on every call, so SetCallTimeout and the like take effect without
        // reopening, and a goodbye's shortened timeout never carries over.
        m_channel->SetLimits(m_limits);
        reply = exchange(request, TZxMessageKind::Result);
    } catch (const EZxError &error) {
        // Refused for a session the server does not know: the method did not run, so
        // the call may go once more on a renewed session.
        if (renewed || error.className() != ZxRemoteClass::NotConnected || !m_renewal || m_renewing)
            throw;
        renew();
        request.Id = m_nextId++;
        m_channel->SetLimits(m_limits);
        reply = exchange(request, TZxMessageKind::Result);
    }
    // Returned values are matched by name; a name the list lacks is added with the returned type
    // and direction.
    for (const TZxParam &returned : reply.Params) {
        TZxParam *param = params.FindParam(returned.Name());
        if (!param)
            param = &params.Add(returned.Name(), returned.DataType(), returned.Direction());
        param->SetTypedValue(returned.DataType(), returned.Value());
    }
}
