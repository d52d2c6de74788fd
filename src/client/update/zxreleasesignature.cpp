/*
 * Builds the text that a release signature covers, and checks Ed25519 signatures with OpenSSL.
 * ZxReleaseStatement hashes the archive with SHA-512 in 1 MiB reads. It writes the hex digest into
 * a fixed line-based statement together with the release's type, product, system and version.
 * ZxVerifyEd25519 then checks a signature over that statement against a PEM public key. OpenSSL
 * objects are held in unique_ptrs with their matching free functions, so they are released when a
 * failure throws.
 */
#include "zxreleasesignature.h"

#include "zxerror.h"
#include "zxreleasekey.h"

#include <QCoreApplication>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

// The texts of the failures, in the language the user chose.
class ZxReleaseSignature
{
    Q_DECLARE_TR_FUNCTIONS(ZxReleaseSignature)
};

// Adapts an OpenSSL free function into a unique_ptr deleter.
template <class T, void (*Free)(T *)>
struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;

} // namespace

QByteArray ZxReleaseStatement(const TZxReleaseId &release, const QString &archivePath)
{
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(
            ZxReleaseSignature::tr("Не удается открыть файл \"%1\": %2").arg(archivePath, file.errorString()));
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha512(), nullptr) != 1)
        throw EZxError(QStringLiteral("ECryptoError"), ZxReleaseSignature::tr("SHA-512 недоступен"));
    // Read in 1 MiB pieces so the archive never has to fit in memory at once.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            throw EInOutError(
                ZxReleaseSignature::tr("Ошибка чтения файла \"%1\": %2").arg(archivePath, file.errorString()));
        // A read of zero bytes marks the end of the file.
        if (got == 0)
            break;
        EVP_DigestUpdate(context.get(), buffer.constData(), size_t(got));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    // The digest enters the statement as lowercase hex; SHA-512 gives 64 bytes, so 128 characters.
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
    // Field order, labels and newlines must match the signed statement byte for byte, or no
    // signature verifies.
    return QStringLiteral("Qira release\nType: %1\nProduct: %2\nSystem: %3\nVersion: %4\nSHA-512: %5\n")
        .arg(release.ProductType, release.ProductCode, release.OSCode, release.Version, QString::fromLatin1(hex))
        .toUtf8();
}

bool ZxVerifyEd25519(const QByteArray &publicKeyPem, const QByteArray &message, const QByteArray &signature)
{
    Bio bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    Key key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // A key that does not parse, or is not Ed25519, is a fault of the key, so it is raised rather
    // than returned as a failed check.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        throw EZxError(QStringLiteral("ECryptoError"),
                       ZxReleaseSignature::tr("Ключ проверки обновлений не является ключом Ed25519"));
    // An Ed25519 signature is 64 bytes; any other length is simply a mismatch, not an error.
    if (signature.size() != 64)
        return false;
    DigestContext context(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, so the init gets a null one and the message is checked in
    // the single EVP_DigestVerify call.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        throw EZxError(QStringLiteral("ECryptoError"), ZxReleaseSignature::tr("Проверка подписи Ed25519 недоступна"));
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size()))
           == 1;
}

QByteArray ZxBuiltInReleaseKey() { return QByteArray(QiraReleasePublicKeyPem); }
