#pragma once

#include <QString>

#include <optional>

// What the login window remembers between runs.
struct TZxRememberedAuth
{
    bool SaveAuth = false;
    QString Login;
    QString Password;
};

// Keeps the login window's remembered credentials. The choice and the login live in the
// settings file (section "ConnectionSettings", key "TfmZxLogins", group "Auth"); the
// password lives in the OS keychain where one answers, and in the settings file, as
// typed, where none does. A password found in the settings file is moved into the
// keychain when it is read. Keychain calls wait at most timeoutMs each, so a keychain
// that never answers delays sign-in but cannot stop it.
class TZxPasswordStore
{
public:
    static constexpr int DefaultTimeoutMs = 10000;

    explicit TZxPasswordStore(int timeoutMs = DefaultTimeoutMs);

    TZxRememberedAuth Restore();
    // Throws EInOutError when the settings file cannot be written.
    void Save(const TZxRememberedAuth &auth);

    // The keychain entry that holds the password of the current settings file.
    static QString KeychainService();
    static QString KeychainKey();

private:
    bool writeKeychain(const QString &password);
    std::optional<QString> readKeychain();
    void removeFromKeychain();

    int m_timeoutMs;
};
