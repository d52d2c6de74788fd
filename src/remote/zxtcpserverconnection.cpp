/*
 * Server side of the TCP transport. Pump feeds the bytes that arrive to a frame reader capped at
 * MaxRequestSize and acts on each step. WriteReply writes the reply bytes to the socket unchanged.
 */
#include "zxtcpserverconnection.h"

#include "qiraservertext.h"
#include "zxdispatcher.h"
#include "zxremoteerror.h"
#include "zxremotemessage.h"
#include "zxserverio.h"

#include <QTcpSocket>

TZxTcpServerConnection::TZxTcpServerConnection(QTcpSocket *socket, TZxServerIo &io)
    : TZxServerConnection(socket, io, QStringLiteral("tcp")), m_reader(io.Options().MaxRequestSize)
{
}

void TZxTcpServerConnection::Pump()
{
    while (CanRead()) {
        // A reply still being written stops the loop, so the next request is not parsed until the
        // previous reply has gone out.
        if (m_socket->bytesToWrite() > 0)
            return;
        if (m_socket->bytesAvailable() > 0)
            m_reader.Append(m_socket->readAll());
        QByteArray payload;
        quint32 announced = 0;
        switch (m_reader.Next(payload, announced)) {
        case TZxFrameReader::TStep::NeedMore:
            // The timers are told whether a frame is part-read or the reader sits between frames.
            ArmTimers(!m_reader.Idle());
            return;
        case TZxFrameReader::TStep::Oversized: {
            // The frame's bytes are skipped as they come, so the connection stays usable.
            const QString text = QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Запрос (%1 байт) превышает предел %2 байт"))
                                     .arg(announced)
                                     .arg(m_io.Options().MaxRequestSize);
            m_io.Dispatcher().LogRefusal(m_origin, ZxRemoteClass::ProtocolError, text);
            m_socket->write(TZxRemoteMessage::MakeError(0, ZxRemoteClass::ProtocolError, text).EncodeFrame());
            // Break, not return: after the error reply the loop goes on with the bytes that follow
            // the skipped frame.
            break;
        }
        case TZxFrameReader::TStep::Frame:
            // One request at a time: Pump stops once a frame has been submitted.
            Submit(payload);
            return;
        }
    }
}

void TZxTcpServerConnection::WriteReply(const QByteArray &reply)
{
    m_socket->write(reply);
}
