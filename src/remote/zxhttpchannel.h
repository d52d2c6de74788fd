#pragma once

#include "zxblockingsocket.h"
#include "zxchannel.h"

#include <QCoreApplication>

// The HTTP transport: each message is the body of one POST and its reply the body of
// the answer, over a kept-alive connection that is opened again when the server has
// closed it between calls. The session token travels in the "X-Qira-Session" header.
// Given a TLS configuration, every connection is encrypted and the server's
// certificate checked before the first byte of a request leaves.
class TZxHttpChannel final : public TZxChannel
{
    Q_DECLARE_TR_FUNCTIONS(TZxHttpChannel)

public:
    explicit TZxHttpChannel(std::optional<QSslConfiguration> tls = std::nullopt) { m_socket.SetTls(std::move(tls)); }
    void Open(const QString &host, quint16 port, const TZxChannelLimits &limits) override;
    void SetLimits(const TZxChannelLimits &limits) override { m_limits = limits; }
    void Close() override;
    bool IsOpen() const override { return m_open; }
    // A kept-alive socket the server has closed is replaced within Exchange; the session
    // lives on in the token.
    bool IsBroken() override { return !m_open; }
    void SetSession(const QString &token) override { m_session = token; }
    QByteArray Exchange(const QByteArray &request) override;

private:
    TZxBlockingSocket m_socket;
    TZxChannelLimits m_limits;
    QString m_host;
    quint16 m_port = 0;
    QString m_session;
    bool m_open = false;
};
