#pragma once

#include <QByteArray>
#include <QString>

// Release archives are signed with Ed25519 over a short statement: what the release
// claims to be (type, product, system, version) and the SHA-512 of the archive. Binding
// the version keeps an update centre from passing an older signed archive off as a
// newer one. scripts/make-release.sh writes the same statement.
struct TZxReleaseId
{
    QString ProductType;
    QString ProductCode;
    QString OSCode;
    QString Version;
};

// Raises EInOutError when the archive cannot be read.
QByteArray ZxReleaseStatement(const TZxReleaseId &release, const QString &archivePath);
// Whether signature is a valid Ed25519 signature of message under the PEM public key.
// Raises EZxError when the key itself is unusable.
bool ZxVerifyEd25519(const QByteArray &publicKeyPem, const QByteArray &message, const QByteArray &signature);
// The public key this build checks releases against.
QByteArray ZxBuiltInReleaseKey();
