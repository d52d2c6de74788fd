/*
 * Serves the protocol. Handle decodes one request, routes Connect, Call and Disconnect to their
 * handlers, turns every exception into an Error reply, encodes it (behind a 4-byte big-endian
 * length when framed) and logs one entry. Over TCP a session lives in the origin object of that
 * connection; over other transports sessions sit in m_sessions under a random token, guarded by
 * m_sessionsLock. A call marks its session in use from lookup until it ends, and both expiry and
 * eviction skip sessions so marked. AddMethod checks each parameter list once at registration, so
 * call can rely on its shape.
 */
#include "zxdispatcher.h"

#include "qiraservertext.h"
#include "zxauthenticator.h"
#include "zxcallcontext.h"
#include "zxremoteerror.h"
#include "zxremotemessage.h"
#include "zxserversession.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

// Any transport other than this one takes the token path through m_sessions.
const QString tcpTransport = QStringLiteral("tcp");

// A session token is what an HTTP client proves its sign-in with: 128 random bits.
QString newToken()
{
    // Four 32-bit words from the system generator, hex-encoded into 32 characters.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

// Leaves the session's in-use mark when the call is over, however it ends.
class InUseScope
{
public:
    explicit InUseScope(TZxServerSession &session) : m_session(session) {}
    ~InUseScope()
    {
        // Touch runs before Leave, so the session is refreshed while it still counts as in use.
        m_session.Touch();
        m_session.Leave();
    }
    InUseScope(const InUseScope &) = delete;
    InUseScope &operator=(const InUseScope &) = delete;

private:
    TZxServerSession &m_session;
};

} // namespace

TZxDispatcher::TZxDispatcher() = default;
TZxDispatcher::~TZxDispatcher() = default;

void TZxDispatcher::AddMethod(const QString &className, const QString &methodName,
                              const QList<TZxParamDef> &params, TZxRemoteMethod::THandler handler)
{
    TZxRemoteMethod method{className, methodName, params, std::move(handler)};
    const QString fullName = method.FullName();
    // Every refusal raises ServerError naming the method; nothing is inserted unless all checks
    // pass.
    const auto refuse = [&](const QString &why) {
        throw EZxError(ZxRemoteClass::ServerError,
                       QStringLiteral("Метод %1 не регистрируется: %2").arg(fullName, why));
    };
    if (className.isEmpty() || methodName.isEmpty())
        refuse(QStringLiteral("пустое имя"));
    if (m_methods.contains(fullName))
        refuse(QStringLiteral("уже зарегистрирован"));
    if (!method.Handler)
        refuse(QStringLiteral("нет обработчика"));
    for (qsizetype i = 0; i < params.size(); ++i) {
        const TZxParamDef &def = params.at(i);
        if (def.Name.isEmpty())
            refuse(QStringLiteral("параметр без имени"));
        // Names are compared case-insensitively with every earlier parameter, so "Id" and "ID"
        // count as a repeat.
        for (qsizetype j = 0; j < i; ++j)
            if (params.at(j).Name.compare(def.Name, Qt::CaseInsensitive) == 0)
                refuse(QStringLiteral("параметр \"%1\" повторяется").arg(def.Name));
        // Direction Result and the name ZxReturnValueName must go together; with repeats already
        // refused, a method has at most one result.
        if ((def.Dir == TZxParamDir::Result) != (def.Name == ZxReturnValueName))
            refuse(QStringLiteral("результат называется \"%1\" и только он").arg(ZxReturnValueName));
    }
    m_methods.insert(fullName, std::move(method));
}

QByteArray TZxDispatcher::Handle(const QByteArray &request, TZxRequestOrigin &origin, bool framed)
{
    QElapsedTimer clock;
    clock.start();
    TZxCallLog log;
    log.Peer = origin.Peer;
    log.Transport = origin.Transport;
    TZxRemoteMessage reply;
    // id stays 0 until decoding succeeds, so a request that fails to decode gets an error reply
    // with id 0 at first.
    quint64 id = 0;
    try {
        const TZxRemoteMessage message = TZxRemoteMessage::Decode(request);
        id = message.Id;
        switch (message.Kind) {
        case TZxMessageKind::Connect:
            log.Method = QStringLiteral("connect");
            log.User = message.UserName;
            reply = connect(message, origin);
            break;
        case TZxMessageKind::Call:
            log.Method = message.Method;
            reply = call(message, origin, log);
            break;
        case TZxMessageKind::Disconnect:
            log.Method = QStringLiteral("disconnect");
            reply = disconnect(message, origin);
            break;
        default:
            throw ERemoteProtocolError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Сообщение \"%1\" не является запросом"))
                                           .arg(TZxRemoteMessage::KindName(message.Kind)));
        }
    } catch (const EZxError &error) {
        // An EZxError keeps its class and message; other standard exceptions become ServerError
        // with their what() text.
        reply = TZxRemoteMessage::MakeError(id, error.className(), error.message());
    } catch (const std::exception &error) {
        reply = TZxRemoteMessage::MakeError(id, ZxRemoteClass::ServerError, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reply = TZxRemoteMessage::MakeError(id, ZxRemoteClass::ServerError,
                                            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Неизвестная ошибка сервера")));
    }
    // A request refused while it was decoded still gets its id back when it has one.
    if (reply.Kind == TZxMessageKind::Error && reply.Id == 0)
        reply.Id = TZxRemoteMessage::ReadableId(request);
    QByteArray out = encode(reply, framed, origin.MaxReplySize);
    log.DurationUs = clock.nsecsElapsed() / 1000;
    log.Ok = reply.Kind != TZxMessageKind::Error;
    log.ErrorClass = reply.ErrorClass;
    log.ErrorMessage = reply.ErrorMessage;
    // Logged after encoding, so a reply replaced by an encoding or size error is logged as that
    // error.
    writeLog(log);
    return out;
}

QByteArray TZxDispatcher::encode(TZxRemoteMessage &reply, bool framed, qint64 maxReplySize)
{
    // Framed replies reserve four zero bytes in front, filled with the body length at the end.
    const int headroom = framed ? 4 : 0;
    QByteArray out(headroom, '\0');
    try {
        reply.EncodeTo(out);
    } catch (const EZxError &error) {
        // The buffer is reset to the bare headroom so no partial bytes of the failed encoding
        // remain.
        reply = TZxRemoteMessage::MakeError(reply.Id, ZxRemoteClass::ServerError,
                                            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ответ не кодируется: %1")).arg(error.message()));
        out = QByteArray(headroom, '\0');
        reply.EncodeTo(out);
    }
    const qint64 size = out.size() - headroom;
    // The header is not counted; an oversized reply becomes a ProtocolError that keeps the
    // request's id, e.g. 3000000 bytes against a limit of 2000000.
    if (size > maxReplySize) {
        reply = TZxRemoteMessage::MakeError(reply.Id, ZxRemoteClass::ProtocolError,
                                            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ответ (%1 байт) превышает предел %2 байт"))
                                                .arg(size)
                                                .arg(maxReplySize));
        out = QByteArray(headroom, '\0');
        reply.EncodeTo(out);
    }
    // A 300-byte body gives the prefix 00 00 01 2C.
    if (framed)
        qToBigEndian(quint32(out.size() - headroom), out.data());
    return out;
}

void TZxDispatcher::writeLog(const TZxCallLog &log)
{
    if (!m_log)
        return;
    // A failing log callback is swallowed, so logging can never change the reply.
    try {
        m_log(log);
    } catch (...) {
    }
}

void TZxDispatcher::LogRefusal(const TZxRequestOrigin &origin, const QString &className,
                               const QString &message)
{
    // Only peer, transport, the user when a session is known, and the error are filled in.
    TZxCallLog log;
    log.Peer = origin.Peer;
    log.Transport = origin.Transport;
    if (origin.Session)
        log.User = origin.Session->UserName();
    log.ErrorClass = className;
    log.ErrorMessage = message;
    writeLog(log);
}

TZxRemoteMessage TZxDispatcher::connect(const TZxRemoteMessage &request, TZxRequestOrigin &origin)
{
    const bool tcp = origin.Transport == tcpTransport;
    // One TCP connection carries one session; a second Connect on it is refused, not swapped in.
    if (tcp && origin.Session)
        throw ERemoteProtocolError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Соединение уже подключено")));
    // A Connect with a user name always signs in; one without opens an unsigned session only when
    // some classes are open, otherwise it still goes to the authenticator.
    const bool signIn = !request.UserName.isEmpty() || m_openClasses.isEmpty();
    if (signIn && !m_authenticator)
        throw EZxError(ZxRemoteClass::AuthError, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Сервер не принимает подключений")));
    TZxSessionInfo info = signIn ? m_authenticator->Authenticate(request.UserName, request.Password) : TZxSessionInfo();
    if (!info.SessionStart.isValid())
        info.SessionStart = QDateTime::currentDateTime();
    // A token is made for TCP sessions too and returned in the reply, though TCP calls find their
    // session through the origin.
    auto session = std::make_shared<TZxServerSession>(newToken(), request.UserName, std::move(info),
                                                      origin.Transport, signIn);
    if (tcp) {
        origin.Session = session;
    } else {
        std::lock_guard lock(m_sessionsLock);
        // Only sessions without sign-in are capped; signed-in ones are always added.
        if (!signIn)
            makeRoomForOpenSession();
        m_sessions.insert(session->Token(), session);
    }
    TZxRemoteMessage reply;
    reply.Kind = TZxMessageKind::Connected;
    reply.Id = request.Id;
    // The lower of the two versions wins: client 3 against server 2 gives 2.
    reply.Version = qMin(request.Version, ZxProtocolVersion);
    reply.Session = session->Token();
    return reply;
}

void TZxDispatcher::makeRoomForOpenSession()
{
    int open = 0;
    // Runs under the caller's lock on m_sessions.
    for (const auto &session : std::as_const(m_sessions))
        open += session->SignedIn() ? 0 : 1;
    // Evicts the longest-idle unsigned session not in use until a slot is free: with limit 100 and
    // 100 open, one is removed; when none can be removed, the Connect is refused.
    while (open >= m_maxOpenSessions) {
        auto oldest = m_sessions.end();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (!it.value()->SignedIn() && !it.value()->InUse()
                && (oldest == m_sessions.end() || it.value()->IdleMs() > oldest.value()->IdleMs()))
                oldest = it;
        if (oldest == m_sessions.end())
            throw EZxError(ZxRemoteClass::ServerError,
                           QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Слишком много подключений без входа в систему, повторите позже")));
        m_sessions.erase(oldest);
        --open;
    }
}

TZxRemoteMessage TZxDispatcher::disconnect(const TZxRemoteMessage &request, TZxRequestOrigin &origin)
{
    if (origin.Transport == tcpTransport) {
        // Later calls on this connection get NotConnected until a new Connect.
        origin.Session.reset();
    } else if (!origin.Token.isEmpty()) {
        std::lock_guard lock(m_sessionsLock);
        m_sessions.remove(origin.Token);
    }
    TZxRemoteMessage reply;
    reply.Kind = TZxMessageKind::Disconnected;
    reply.Id = request.Id;
    return reply;
}

std::shared_ptr<TZxServerSession> TZxDispatcher::enterSession(const TZxRequestOrigin &origin)
{
    std::shared_ptr<TZxServerSession> session;
    if (origin.Transport == tcpTransport) {
        session = origin.Session;
        if (!session)
            throw EZxError(ZxRemoteClass::NotConnected,
                           QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Вызов до подключения: сначала нужно подключиться")));
    } else {
        if (origin.Token.isEmpty())
            throw EZxError(ZxRemoteClass::NotConnected,
                           QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Вызов до подключения: запрос не несет ключа сеанса")));
        // Lookup and Enter share one hold of the lock, so expiry cannot remove the session between
        // them.
        std::lock_guard lock(m_sessionsLock);
        session = m_sessions.value(origin.Token);
        if (!session)
            throw EZxError(ZxRemoteClass::NotConnected,
                           QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Сеанс не найден или истек, нужно подключиться заново")));
    }
    // Marked under the table's lock, so that expiry never takes a session in use.
    session->Enter();
    return session;
}

TZxRemoteMessage TZxDispatcher::call(const TZxRemoteMessage &request, TZxRequestOrigin &origin,
                                     TZxCallLog &log)
{
    const std::shared_ptr<TZxServerSession> session = enterSession(origin);
    // Made right after Enter, so every exit from here, thrown or not, releases the mark.
    InUseScope inUse(*session);
    log.User = session->UserName();

    // Checked before the method is looked up, so that a connection without sign-in
    // learns nothing of the other classes, not even which methods exist.
    if (!session->SignedIn() && !m_openClasses.contains(request.Method.section(u'.', 0, -2)))
        throw EZxError(ZxRemoteClass::AuthError,
                       QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Метод \"%1\" доступен только после входа в систему")).arg(request.Method));
    const auto found = m_methods.constFind(request.Method);
    if (found == m_methods.constEnd())
        throw EZxError(ZxRemoteClass::UnknownMethod,
                       QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Неизвестный метод \"%1\"")).arg(request.Method));
    const TZxRemoteMethod &method = found.value();

    // Every declared parameter is present for the handler; ones the client did not send keep their
    // default values.
    TZxParams params;
    for (const TZxParamDef &def : method.Params)
        params.Add(def.Name, def.Type, def.Dir);
    // Each sent parameter must be declared, be an input both as declared and as sent, and have
    // exactly the declared type; no conversion is tried.
    for (const TZxParam &sent : request.Params) {
        TZxParam *param = params.FindParam(sent.Name());
        if (!param)
            throw EZxError(ZxRemoteClass::ParamError, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "У метода %1 нет параметра \"%2\""))
                                                          .arg(request.Method, sent.Name()));
        if (!ZxDirSends(param->Direction()))
            throw EZxError(ZxRemoteClass::ParamError,
                           QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Параметр \"%2\" метода %1 не является входным"))
                               .arg(request.Method, sent.Name()));
        if (!ZxDirSends(sent.Direction()))
            throw EZxError(ZxRemoteClass::ParamError,
                           QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Параметр \"%1\" с направлением %2 не передается в вызове"))
                               .arg(sent.Name(), ZxParamDirName(sent.Direction())));
        if (sent.DataType() != param->DataType())
            throw EZxError(ZxRemoteClass::ParamError,
                           QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Параметр \"%2\" метода %1 имеет тип %3, а передан %4"))
                               .arg(request.Method, sent.Name(), ZxParamTypeName(param->DataType()),
                                    ZxParamTypeName(sent.DataType())));
        param->SetTypedValue(sent.DataType(), sent.Value());
    }

    {
        // The session's call lock keeps two calls on one session from running their handlers at
        // once.
        std::lock_guard lock(session->CallLock());
        TZxCallContext context(request.Method, params, *session, origin.Peer);
        method.Handler(context);
    }

    TZxRemoteMessage reply;
    reply.Kind = TZxMessageKind::Result;
    reply.Id = request.Id;
    // Only returning directions go back, in declared order; a declared parameter FindParam no
    // longer finds is sent back empty with its declared type.
    for (const TZxParamDef &def : method.Params) {
        if (!ZxDirReturns(def.Dir))
            continue;
        const TZxParam *param = params.FindParam(def.Name);
        if (!param) {
            reply.Params.append(TZxParam(def.Name, def.Type, def.Dir));
            continue;
        }
        // A handler that changed a parameter's type fails the whole call as ServerError.
        if (param->DataType() != def.Type)
            throw EZxError(ZxRemoteClass::ServerError,
                           QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Метод %1 вернул параметр \"%2\" типа %3 вместо %4"))
                               .arg(request.Method, def.Name, ZxParamTypeName(param->DataType()),
                                    ZxParamTypeName(def.Type)));
        TZxParam out(def.Name, def.Type, def.Dir);
        out.SetTypedValue(def.Type, param->Value());
        reply.Params.append(std::move(out));
    }
    return reply;
}

int TZxDispatcher::ExpireIdleSessions(qint64 idleMs)
{
    std::lock_guard lock(m_sessionsLock);
    int expired = 0;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        // Sessions in use stay whatever their idle time; with >=, an idleMs of 0 expires every
        // free session.
        if (!it.value()->InUse() && it.value()->IdleMs() >= idleMs) {
            it = m_sessions.erase(it);
            ++expired;
        } else {
            ++it;
        }
    }
    return expired;
}

int TZxDispatcher::HttpSessionCount() const
{
    // Counts only the token table; TCP sessions live in their connections and are not included.
    std::lock_guard lock(m_sessionsLock);
    return int(m_sessions.size());
}
