/*
 * Wraps a QTcpSocket or QSslSocket in calls that block inside the socket's own wait functions,
 * with no event loop. Connect builds a fresh socket, TLS when SetTls gave a configuration, then
 * waits for the connection and then for the handshake. Write, ReadInto and ReadExactly then work
 * on that socket. Every failed wait goes through Close before it throws, so after any exception
 * the object holds no socket, IsOpen is false and the next Connect starts clean. PeerText names
 * the host and port in every message.
 */
#include "zxblockingsocket.h"

#include "zxremoteerror.h"

#include <QSslSocket>

TZxBlockingSocket::TZxBlockingSocket() = default;

TZxBlockingSocket::~TZxBlockingSocket() { Close(); }

QString TZxBlockingSocket::PeerText() const
{
    return m_host + u':' + QString::number(m_port);
}

void TZxBlockingSocket::Connect(const QString &host, quint16 port, int timeoutMs)
{
    // Any earlier socket is aborted first, so a reconnect never leaves two connections, and later
    // messages name the new host and port.
    Close();
    m_host = host;
    m_port = port;
    if (m_tls) {
        auto tls = std::make_unique<QSslSocket>();
        tls->setSslConfiguration(*m_tls);
        // The certificate is checked against the name the caller connected with.
        tls->setPeerVerifyName(host);
        m_socket = std::move(tls);
    } else {
        m_socket = std::make_unique<QTcpSocket>();
    }
    m_socket->connectToHost(host, port);
    if (!m_socket->waitForConnected(timeoutMs)) {
        // Read before Close, because Close destroys the socket and its error state with it.
        const bool timedOut = m_socket->error() == QAbstractSocket::SocketTimeoutError;
        const QString reason = m_socket->errorString();
        Close();
        if (timedOut)
            throw ERemoteTimeout(tr("Сервер %1 не ответил на подключение за %2 мс")
                                     .arg(PeerText())
                                     .arg(timeoutMs));
        throw ERemoteConnectionError(
            tr("Не удалось подключиться к серверу %1: %2").arg(PeerText(), reason));
    }
    // Requests and replies are written whole; waiting to merge them only adds latency.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The handshake gets its own timeoutMs, so Connect over TLS can take up to twice the given
    // time.
    if (m_tls)
        encrypt(timeoutMs);
}

void TZxBlockingSocket::encrypt(int timeoutMs)
{
    // The cast holds because Connect creates a QSslSocket whenever m_tls is set, and only then
    // calls here.
    auto *tls = static_cast<QSslSocket *>(m_socket.get());
    tls->startClientEncryption();
    if (tls->waitForEncrypted(timeoutMs))
        return;
    QStringList reasons;
    for (const QSslError &error : tls->sslHandshakeErrors())
        reasons.append(error.errorString());
    // Certificate errors win over a timeout: the failure counts as a timeout only when no
    // handshake error was collected.
    const bool timedOut = reasons.isEmpty() && tls->error() == QAbstractSocket::SocketTimeoutError;
    const QString reason = reasons.isEmpty() ? tls->errorString() : reasons.join(QStringLiteral("; "));
    Close();
    if (!reasons.isEmpty())
        throw ERemoteConnectionError(
            tr("Сертификат сервера %1 не прошел проверку, соединение закрыто, ничего не отправлено: %2")
                .arg(PeerText(), reason));
    if (timedOut)
        throw ERemoteTimeout(tr("Сервер %1 не завершил установку защищенного соединения за %2 мс")
                                 .arg(PeerText())
                                 .arg(timeoutMs));
    throw ERemoteConnectionError(
        tr("Не удалось установить защищенное соединение с сервером %1: %2").arg(PeerText(), reason));
}

void TZxBlockingSocket::Close()
{
    if (m_socket) {
        // abort drops the connection at once and discards unsent data, without waiting for a
        // graceful close.
        m_socket->abort();
        m_socket.reset();
    }
}

bool TZxBlockingSocket::IsOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TZxBlockingSocket::IsStale()
{
    if (!IsOpen())
        return true;
    // waitForReadyRead(0) lets the socket notice data or a close that has already arrived, without
    // blocking; any unread byte means the stream is out of step with the requests.
    if (m_socket->bytesAvailable() > 0 || m_socket->waitForReadyRead(0))
        return true;
    return m_socket->state() != QAbstractSocket::ConnectedState;
}

void TZxBlockingSocket::failWait(int timeoutMs, const QString &step)
{
    // A timeout is reported as ERemoteTimeout only while the connection is still up; if the peer
    // went away during the wait, it is a connection error.
    const bool timedOut = m_socket && m_socket->error() == QAbstractSocket::SocketTimeoutError
                          && m_socket->state() == QAbstractSocket::ConnectedState;
    const QString reason = m_socket ? m_socket->errorString() : QString();
    Close();
    if (timedOut)
        throw ERemoteTimeout(tr("Сервер %1 не ответил за %2 мс (%3)")
                                 .arg(PeerText())
                                 .arg(timeoutMs)
                                 .arg(step));
    throw ERemoteConnectionError(
        tr("Соединение с сервером %1 прервано (%2): %3").arg(PeerText(), step, reason));
}

void TZxBlockingSocket::Write(const QByteArray &data, int timeoutMs)
{
    if (!IsOpen())
        throw ERemoteConnectionError(tr("Нет соединения с сервером %1").arg(PeerText()));
    // A short write is treated like a failed wait.
    if (m_socket->write(data) != data.size())
        failWait(timeoutMs, tr("отправка запроса"));
    // Waits repeat until the write buffer is empty, so timeoutMs bounds each wait without
    // progress, not the whole send.
    while (m_socket->bytesToWrite() > 0)
        if (!m_socket->waitForBytesWritten(timeoutMs))
            failWait(timeoutMs, tr("отправка запроса"));
}

void TZxBlockingSocket::ReadInto(QByteArray &data, qint64 maxBytes, int timeoutMs)
{
    if (!m_socket)
        throw ERemoteConnectionError(tr("Нет соединения с сервером %1").arg(PeerText()));
    // Blocks only when nothing is buffered; bytes already received are taken at once.
    if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(timeoutMs))
        failWait(timeoutMs, tr("ожидание ответа"));
    // Straight into the caller's buffer: a big reply is copied once, not piece by piece.
    const qsizetype old = data.size();
    const qint64 count = qMin(maxBytes, m_socket->bytesAvailable());
    // The buffer grows by count, is read into directly, then shrinks to what was actually read:
    // old 10, count 50, read 30 leaves size 40; a failed read leaves size 10.
    data.resize(old + qsizetype(count));
    const qint64 read = m_socket->read(data.data() + old, count);
    data.resize(old + qsizetype(qMax<qint64>(read, 0)));
    if (read <= 0)
        failWait(timeoutMs, tr("чтение ответа"));
}

QByteArray TZxBlockingSocket::ReadExactly(qint64 count, int timeoutMs)
{
    QByteArray out;
    // A count of zero or less returns empty without touching the socket, so it works even when
    // closed.
    if (count <= 0)
        return out;
    out.reserve(qsizetype(count));
    // Each ReadInto adds at least one byte or throws, and asks only for what is still missing, so
    // the loop ends with exactly count bytes.
    while (out.size() < count)
        ReadInto(out, count - out.size(), timeoutMs);
    return out;
}
