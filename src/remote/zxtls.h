#pragma once

#include <QSslConfiguration>
#include <QString>

// What each end of an encrypted connection trusts and shows. Both raise
// ERemoteConnectionError with the file's name when a file cannot be used.

// The client's view: the system's trusted certificates, plus the certificates in
// trustedCertFile when it is not empty (a site that signs its own).
QSslConfiguration ZxClientTls(const QString &trustedCertFile);

// The server's certificate (followed by its chain, if the file holds one) and the
// matching private key, both PEM.
QSslConfiguration ZxServerTls(const QString &certFile, const QString &keyFile);
