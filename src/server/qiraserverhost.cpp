/*
 * Puts one TQiraStore on the network through two transports, TCP and HTTP. Each transport has its
 * own methods object, labelled "tcp/ip" or "http", and its own dispatcher, while both share one
 * authenticator. A transport gets a server only when its port option is 0 or more. That server's
 * options have the other port set to -1, so each server listens on a single port. Start and Stop
 * act on whichever servers exist, and the destructor calls Stop.
 */
#include "qiraserverhost.h"


TQiraServerHost::TQiraServerHost(TQiraStore &store, TZxServerOptions options, TLog log)
    : m_authenticator(store), m_options(std::move(options)), m_tcp(store, QStringLiteral("tcp/ip")),
      m_http(store, QStringLiteral("http"))
{
    for (Transport *transport : {&m_tcp, &m_http}) {
        transport->methods.Register(transport->dispatcher);
        transport->dispatcher.SetAuthenticator(&m_authenticator);
        // The call log is attached only when a callable was given.
        if (log)
            transport->dispatcher.SetCallLog(log);
    }
    if (m_options.TcpPort >= 0) {
        // For example, with TcpPort 0 and HttpPort 8080, this server gets TcpPort 0 and HttpPort
        // -1.
        TZxServerOptions tcp = m_options;
        tcp.HttpPort = -1;
        m_tcp.server = std::make_unique<TZxRemoteServer>(m_tcp.dispatcher, tcp);
    }
    if (m_options.HttpPort >= 0) {
        TZxServerOptions http = m_options;
        http.TcpPort = -1;
        m_http.server = std::make_unique<TZxRemoteServer>(m_http.dispatcher, http);
    }
}

TQiraServerHost::~TQiraServerHost() { Stop(); }

void TQiraServerHost::ServeUpdateCentre(const QString &dir)
{
    m_updateCentre = std::make_unique<TQiraUpdateCentre>(dir);
    // The same update centre is registered with both dispatchers, so it answers on either port.
    for (Transport *transport : {&m_tcp, &m_http})
        m_updateCentre->Register(transport->dispatcher);
}

void TQiraServerHost::Start()
{
    try {
        for (Transport *transport : {&m_tcp, &m_http})
            if (transport->server)
                transport->server->Start();
    } catch (...) {
        // If a later server fails to start, the ones already running are stopped before the error
        // propagates.
        Stop();
        throw;
    }
}

void TQiraServerHost::Stop()
{
    // The IsRunning check means a repeated Stop, such as the destructor's after an explicit Stop,
    // leaves stopped servers alone.
    for (Transport *transport : {&m_tcp, &m_http})
        if (transport->server && transport->server->IsRunning())
            transport->server->Stop();
}

// A listener that was never created reports 0.
quint16 TQiraServerHost::TcpPort() const { return m_tcp.server ? m_tcp.server->TcpPort() : 0; }

quint16 TQiraServerHost::HttpPort() const { return m_http.server ? m_http.server->HttpPort() : 0; }
