#include "zxtls.h"

#include "zxremoteerror.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace {

QByteArray readFile(const QString &path, const QString &what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ERemoteConnectionError(
            QStringLiteral("Не удается прочитать %1 \"%2\": %3").arg(what, path, file.errorString()));
    return file.readAll();
}

QList<QSslCertificate> readCertificates(const QString &path)
{
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(readFile(path, QStringLiteral("файл сертификата")), QSsl::Pem);
    if (certificates.isEmpty() || certificates.first().isNull())
        throw ERemoteConnectionError(QStringLiteral("В файле \"%1\" нет сертификата в формате PEM").arg(path));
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
    const QByteArray keyBytes = readFile(keyFile, QStringLiteral("файл ключа"));
    QSslKey key;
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
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    return config;
}
