/*
 * Builds TLS configurations from PEM files. Both ends start from Qt's default configuration and
 * require TLS 1.2 or later. The client verifies the server and can add extra trusted certificates.
 * The server loads its certificate chain and private key and does not check client certificates.
 */
#include "zxtls.h"

#include "zxremoteerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace {

// The failure text takes the path as %1 and the reason as %2.
QByteArray readFile(const QString &path, const QString &failure)
{
    QFile file(path);
    // The failure text gets the path and Qt's reason for the failure; on success the whole file is
    // read into memory.
    if (!file.open(QIODevice::ReadOnly))
        throw ERemoteConnectionError(failure.arg(path, file.errorString()));
    return file.readAll();
}

QList<QSslCertificate> readCertificates(const QString &path)
{
    const QByteArray bytes =
        readFile(path, QCoreApplication::translate("ZxTls", "Не удается прочитать файл сертификата \"%1\": %2"));
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    // fromData returns an empty list when the text holds no PEM certificate; the first entry is
    // also checked for being null.
    if (certificates.isEmpty() || certificates.first().isNull())
        throw ERemoteConnectionError(
            QCoreApplication::translate("ZxTls", "В файле \"%1\" нет сертификата в формате PEM").arg(path));
    return certificates;
}

} // namespace

QSslConfiguration ZxClientTls(const QString &trustedCertFile)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!trustedCertFile.isEmpty())
        config.addCaCertificates(readCertificates(trustedCertFile));
    return config;
}

QSslConfiguration ZxServerTls(const QString &certFile, const QString &keyFile)
{
    const QList<QSslCertificate> chain = readCertificates(certFile);
    // The key is the server's alone: these failures go to its log and stay untranslated.
    const QByteArray keyBytes = readFile(keyFile, QStringLiteral("Не удается прочитать файл ключа \"%1\": %2"));
    QSslKey key;
    // The key file does not name its algorithm, so each algorithm is tried in turn and the first
    // that parses is kept; no passphrase is supplied, so an encrypted key fails every attempt.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(keyBytes, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            break;
    }
    if (key.isNull())
        throw ERemoteConnectionError(
            QStringLiteral("В файле \"%1\" нет закрытого ключа RSA, EC или DSA в формате PEM без пароля").arg(keyFile));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    // VerifyNone means the server neither asks for nor checks client certificates.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    return config;
}
