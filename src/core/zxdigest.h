#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A running MD5 or SHA-256 over data of any size, computed by libcrypto: several times
// faster than QCryptographicHash where the processor has hashing instructions. For short
// texts either will do; large contents go through this one.
class TZxDigest
{
public:
    enum class Kind { Md5, Sha256 };

    explicit TZxDigest(Kind kind);
    ~TZxDigest();
    TZxDigest(TZxDigest &&) noexcept;
    TZxDigest &operator=(TZxDigest &&) noexcept;

    void add(const char *data, qsizetype size);
    void add(const QByteArray &data) { add(data.constData(), data.size()); }
    // Lowercase hexadecimal; the digest is finished and cannot be added to afterwards.
    QString hex();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
