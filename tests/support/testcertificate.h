/*
 * Builds a throwaway self-signed EC certificate with OpenSSL and returns it and its private key as
 * PEM bytes. make generates a P-256 key and fills an X.509 v3 certificate whose issuer is its own
 * subject. It then adds the subjectAltName list, signs with the same key and serializes both
 * objects through one memory-BIO helper. unique_ptr with the OpenSSL free functions releases the
 * key and certificate on return.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

// A self-signed certificate and its key, both PEM, made at run time so that no fixture
// can expire or lie in the future of the machine's clock. altNames is an OpenSSL
// subjectAltName list such as "DNS:localhost,IP:127.0.0.1".
struct TestCertificate
{
    QByteArray certPem;
    QByteArray keyPem;

    static TestCertificate make(const char *commonName, const char *altNames)
    {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
        // The version field is zero-based, so 2 means X.509 v3, which subjectAltName needs.
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        // Valid from 86400 s (one day) before now to thirty days after, so clock skew in either
        // direction still accepts it.
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 86400);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME *name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1,
                                   -1, 0);
        // Issuer equal to subject makes the certificate self-signed.
        X509_set_issuer_name(cert.get(), name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
        // altNames is parsed as an OpenSSL config string; X509_add_ext stores a copy, which is why
        // the extension is freed right after.
        X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, altNames);
        X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
        // Signing comes last, because a field changed afterwards would not be covered by the
        // signature.
        X509_sign(cert.get(), key.get(), EVP_sha256());

        const auto pem = [](const auto &write) {
            std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
            write(bio.get());
            char *data = nullptr;
            const long size = BIO_get_mem_data(bio.get(), &data);
            // The bytes are copied out before the BIO is freed at the end of the lambda.
            return QByteArray(data, qsizetype(size));
        };
        TestCertificate result;
        result.certPem = pem([&](BIO *bio) { PEM_write_bio_X509(bio, cert.get()); });
        result.keyPem = pem([&](BIO *bio) {
            // No cipher is given, so the key is written unencrypted and loads without a
            // passphrase.
            PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        });
        return result;
    }
};
