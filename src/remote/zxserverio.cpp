/*
 * Accepts TCP and HTTP connections, with the HTTP side optionally behind TLS, and wraps each
 * socket in a connection object tracked in m_connections. Each request runs on the thread pool
 * through the dispatcher, and the reply is posted back to the connection's thread. A sweep timer
 * periodically asks the dispatcher to expire idle sessions. Listen opens the listeners and starts
 * the timer. Shutdown stops accepting and asks each connection to shut down, and DeleteRemaining,
 * also run by the destructor, deletes whatever connections remain.
 */
#include "zxserverio.h"

#include "zxdispatcher.h"
#include "zxhttpserverconnection.h"
#include "zxremoteerror.h"
#include "zxtcpserverconnection.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace {

// Hands a connection on only once its TLS handshake has completed. A client that speaks
// anything else, or does not finish in time, is dropped with the reason, before a single
// byte of it is read as a request.
class TlsListener final : public QTcpServer
{
public:
    using Accepted = std::function<void(QSslSocket *)>;
    using Refused = std::function<void(QSslSocket *, const QString &)>;

    TlsListener(QSslConfiguration config, int handshakeTimeoutMs, Accepted accepted, Refused refused, QObject *parent)
        : QTcpServer(parent), m_config(std::move(config)), m_timeoutMs(handshakeTimeoutMs),
          m_accepted(std::move(accepted)), m_refused(std::move(refused))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The socket is a child of the listener until it is handed on or dropped.
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(m_config);
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        // When the deadline fires first, the client is refused with the timeout in the reason.
        connect(deadline, &QTimer::timeout, this, [this, socket] {
            drop(socket, QStringLiteral("клиент не завершил согласование TLS за %1 мс").arg(m_timeoutMs));
        });
        // Disconnecting from this first stops a later error from reaching drop, and deleting the
        // deadline keeps it from firing after the hand-over.
        connect(socket, &QSslSocket::encrypted, this, [this, socket, deadline] {
            socket->disconnect(this);
            delete deadline;
            m_accepted(socket);
        });
        connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { drop(socket, socket->errorString()); });
        deadline->start(m_timeoutMs);
        socket->startServerEncryption();
    }

private:
    // Signals are cut before the abort, so the abort's own error cannot re-enter drop. The refusal
    // callback runs before the abort while the peer address can still be read.
    void drop(QSslSocket *socket, const QString &reason)
    {
        socket->disconnect(this);
        m_refused(socket, reason);
        socket->abort();
        socket->deleteLater();
    }

    const QSslConfiguration m_config;
    const int m_timeoutMs;
    const Accepted m_accepted;
    const Refused m_refused;
};

} // namespace

TZxServerIo::TZxServerIo(TZxDispatcher &dispatcher, const TZxServerOptions &options, QThreadPool &pool)
    : m_dispatcher(dispatcher), m_options(options), m_pool(pool)
{
}

TZxServerIo::~TZxServerIo() { DeleteRemaining(); }

QString TZxServerIo::Listen()
{
    // A negative port leaves that listener closed and counts as success. bound receives the actual
    // port, which differs from the requested one when port 0 lets the system pick.
    const auto open = [this](int port, bool http, QTcpServer *&server, quint16 &bound) -> QString {
        if (port < 0)
            return {};
        if (http && !m_options.HttpTls.isNull())
            server = new TlsListener(
                m_options.HttpTls, m_options.StallTimeoutMs, [this](QSslSocket *socket) { adopt(socket, true); },
                [this](QSslSocket *socket, const QString &reason) {
                    TZxRequestOrigin origin;
                    origin.Transport = QStringLiteral("https");
                    origin.Peer = socket->peerAddress().toString() + u':' + QString::number(socket->peerPort());
                    m_dispatcher.LogRefusal(origin, ZxRemoteClass::ProtocolError,
                                            QStringLiteral("Защищенное соединение не установлено: ") + reason);
                },
                this);
        else
            server = new QTcpServer(this);
        if (!server->listen(m_options.Address, quint16(port)))
            return QStringLiteral("Не удается принимать подключения %1 на %2:%3: %4")
                .arg(http ? QStringLiteral("HTTP") : QStringLiteral("TCP"), m_options.Address.toString())
                .arg(port)
                .arg(server->errorString());
        bound = server->serverPort();
        // Drains every pending connection, since one newConnection signal may stand for several.
        connect(server, &QTcpServer::newConnection, this, [this, server, http] {
            while (QTcpSocket *socket = server->nextPendingConnection())
                adopt(socket, http);
        });
        return {};
    };
    // HTTP is opened only after TCP succeeded. On failure the error text is returned and the sweep
    // timer is not started.
    QString error = open(m_options.TcpPort, false, m_tcp, m_tcpPort);
    if (error.isEmpty())
        error = open(m_options.HttpPort, true, m_http, m_httpPort);
    if (!error.isEmpty())
        return error;
    m_sweep = new QTimer(this);
    // The interval is a quarter of the idle timeout, kept between 10 ms and 60 s: an idle timeout
    // of 120000 gives 30000, 20 gives 10, and 600000 gives 60000.
    m_sweep->setInterval(int(qBound(qint64(10), m_options.SessionIdleTimeoutMs / 4, qint64(60000))));
    connect(m_sweep, &QTimer::timeout, this,
            [this] { m_dispatcher.ExpireIdleSessions(m_options.SessionIdleTimeoutMs); });
    m_sweep->start();
    return {};
}

void TZxServerIo::adopt(QTcpSocket *socket, bool http)
{
    // A connection that arrives after Shutdown is aborted instead of being wrapped.
    if (m_shuttingDown) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    TZxServerConnection *connection;
    if (http)
        connection = new TZxHttpServerConnection(socket, *this);
    else
        connection = new TZxTcpServerConnection(socket, *this);
    m_connections.insert(connection);
    connection->Start();
}

void TZxServerIo::Run(TZxServerConnection *connection, const QByteArray &request,
                      const TZxRequestOrigin &origin, bool framed)
{
    // Everything is captured by value because the task runs on a pool thread. The dispatcher may
    // update the origin, and the updated copy is what Deliver receives on the connection's thread.
    m_pool.start([this, connection, request, origin, framed] {
        TZxRequestOrigin updated = origin;
        const QByteArray reply = m_dispatcher.Handle(request, updated, framed);
        // The connection waits for this delivery before it may be deleted.
        QMetaObject::invokeMethod(
            connection, [connection, reply, updated] { connection->Deliver(reply, updated); },
            Qt::QueuedConnection);
    });
}

void TZxServerIo::Shutdown()
{
    m_shuttingDown = true;
    delete m_tcp;
    m_tcp = nullptr;
    delete m_http;
    m_http = nullptr;
    delete m_sweep;
    m_sweep = nullptr;
    // Iterating over a copy keeps the loop valid even if a connection's Shutdown changes
    // m_connections.
    const QSet<TZxServerConnection *> connections = m_connections;
    for (TZxServerConnection *connection : connections)
        connection->Shutdown();
}

void TZxServerIo::DeleteRemaining()
{
    const QSet<TZxServerConnection *> connections = m_connections;
    qDeleteAll(connections);
    m_connections.clear();
}
