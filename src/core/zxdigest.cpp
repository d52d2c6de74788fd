/*
 * Backs TZxDigest with an OpenSSL EVP context behind a private struct, so the header needs no
 * OpenSSL include; the constructor creates and initialises it, add feeds it and hex finishes it.
 */
#include "zxdigest.h"

#include <openssl/evp.h>

#include <new>

struct TZxDigest::Context
{
    EVP_MD_CTX *ctx = nullptr;
    ~Context() { EVP_MD_CTX_free(ctx); }
};

TZxDigest::TZxDigest(Kind kind) : m_context(std::make_unique<Context>())
{
    m_context->ctx = EVP_MD_CTX_new();
    // Failure to create or initialise the context is reported as bad_alloc.
    if (!m_context->ctx
        || EVP_DigestInit_ex(m_context->ctx, kind == Kind::Md5 ? EVP_md5() : EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

TZxDigest::~TZxDigest() = default;
TZxDigest::TZxDigest(TZxDigest &&) noexcept = default;
TZxDigest &TZxDigest::operator=(TZxDigest &&) noexcept = default;

void TZxDigest::add(const char *data, qsizetype size)
{
    // Empty or negative sizes are ignored.
    if (size > 0)
        EVP_DigestUpdate(m_context->ctx, data, size_t(size));
}

QString TZxDigest::hex()
{
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // length comes back 16 for MD5 and 32 for SHA-256.
    EVP_DigestFinal_ex(m_context->ctx, value, &length);
    return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char *>(value), int(length)).toHex());
}
