/*
 * Sends one encoded message as the body of an HTTP POST and returns the body of the answer, over a
 * blocking socket that Open connects and Exchange reuses while the server keeps it alive. Exchange
 * writes the request head and body, reads the answer head up to its blank line, and hands that
 * head to TZxHttpParser in response mode. It then reads exactly Content-Length bytes of body. Any
 * failure inside Exchange closes the socket and marks the channel closed, so the caller must Open
 * again. A non-200 answer is returned only when its body decodes as an error message.
 */
#include "zxhttpchannel.h"

#include "zxhttpparser.h"
#include "zxremoteerror.h"
#include "zxremotemessage.h"
#include "zxremoteprotocol.h"

void TZxHttpChannel::Open(const QString &host, quint16 port, const TZxChannelLimits &limits)
{
    m_limits = limits;
    m_host = host;
    m_port = port;
    // A new connection starts without a session token until SetSession gives one, and Close clears
    // it too.
    m_session.clear();
    m_socket.Connect(host, port, limits.ConnectTimeoutMs);
    m_open = true;
}

void TZxHttpChannel::Close()
{
    m_socket.Close();
    m_open = false;
    m_session.clear();
}

QByteArray TZxHttpChannel::Exchange(const QByteArray &request)
{
    if (!m_open)
        throw ERemoteConnectionError(tr("Нет соединения с сервером %1:%2").arg(m_host).arg(m_port));
    try {
        // A kept-alive connection the server has dropped while we were idle is replaced
        // before anything is sent, so no request is ever sent twice.
        if (m_socket.IsStale())
            m_socket.Connect(m_host, m_port, m_limits.ConnectTimeoutMs);

        QByteArray head = "POST " + ZxHttpPath + " HTTP/1.1\r\nHost: " + m_host.toUtf8() + ':'
                          + QByteArray::number(m_port) + "\r\nContent-Type: " + ZxHttpContentType
                          + "\r\nContent-Length: " + QByteArray::number(request.size())
                          + "\r\nConnection: keep-alive\r\n";
        // The session header is only sent once a token is set, so requests before that go without
        // it.
        if (!m_session.isEmpty())
            head += ZxHttpSessionHeader + ": " + m_session.toLatin1() + "\r\n";
        head += "\r\n";
        // Small requests go out in one write so head and body leave together; larger ones are
        // written separately so the body is not copied into a new concatenated buffer.
        if (request.size() < 65536) {
            m_socket.Write(head + request, m_limits.CallTimeoutMs);
        } else {
            m_socket.Write(head, m_limits.CallTimeoutMs);
            m_socket.Write(request, m_limits.CallTimeoutMs);
        }

        // The head is read here, the body straight into one buffer of its announced size.
        TZxHttpParser parser(TZxHttpParser::TMode::Response, m_limits.MaxReplySize);
        QByteArray data;
        qsizetype headEnd = -1;
        while ((headEnd = data.indexOf("\r\n\r\n")) < 0) {
            // Checked before each read, so the buffer may pass ZxHttpMaxHead by up to one
            // 65536-byte read before the answer is refused.
            if (data.size() > ZxHttpMaxHead)
                throw ERemoteProtocolError(tr("Неверный ответ HTTP от сервера %1: слишком длинный заголовок")
                                               .arg(m_socket.PeerText()));
            m_socket.ReadInto(data, 65536, m_limits.CallTimeoutMs);
        }
        // The head is passed without its terminating blank line, as ParseHead expects.
        const TZxHttpParser::TStep step = parser.ParseHead(data.left(headEnd));
        if (step == TZxHttpParser::TStep::Malformed)
            throw ERemoteProtocolError(tr("Неверный ответ HTTP от сервера %1: %2")
                                           .arg(m_socket.PeerText(), QString::fromLatin1(parser.ErrorText())));
        if (step == TZxHttpParser::TStep::BodyTooLarge)
            throw ERemoteProtocolError(tr("Ответ сервера (%1 байт) превышает предел %2 байт")
                                           .arg(parser.ContentLength())
                                           .arg(m_limits.MaxReplySize));
        const qint64 length = parser.ContentLength();
        QByteArray body;
        body.reserve(qsizetype(length));
        // Bytes read past the head already belong to the body: with headEnd 120 and 300 bytes
        // read, the 176 bytes from offset 124 are taken over.
        body.append(data.constData() + headEnd + 4, data.size() - headEnd - 4);
        data.clear();
        while (body.size() < length)
            m_socket.ReadInto(body, length - body.size(), m_limits.CallTimeoutMs);
        // Only one request is outstanding, so bytes beyond the announced body cannot be a later
        // answer and are treated as a protocol error.
        if (body.size() > length)
            throw ERemoteProtocolError(tr("Сервер %1 прислал больше, чем объявил в Content-Length")
                                           .arg(m_socket.PeerText()));
        // The parser decides persistence from the version and the Connection header; a
        // non-persistent answer closes the socket now.
        if (!parser.KeepAlive())
            m_socket.Close();
        if (parser.Status() == 200)
            return body;
        // Refusals outside a call (too large, wrong path) still carry an error message
        // when the server is one of ours.
        if (parser.Header("Content-Type") == ZxHttpContentType) {
            try {
                // A body that fails to decode is not taken for an error reply; the HTTP status is
                // reported instead.
                if (TZxRemoteMessage::Decode(body).Kind == TZxMessageKind::Error)
                    return body;
            } catch (const ERemoteProtocolError &) {
            }
        }
        throw ERemoteProtocolError(tr("Сервер %1 ответил HTTP %2 %3")
                                       .arg(m_socket.PeerText())
                                       .arg(parser.Status())
                                       .arg(QString::fromLatin1(parser.Reason())));
    } catch (...) {
        // Whatever failed, the socket is closed and the channel marked closed, so IsBroken reports
        // it and no half-read answer stays on the connection.
        m_socket.Close();
        m_open = false;
        throw;
    }
}
