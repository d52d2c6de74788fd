#include "zxpasswordstore.h"

#include "settingskeeper.h"
#include "zxerror.h"
#include "zxinifile.h"

#include <QDBusConnection>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <functional>

#include <qt6keychain/keychain.h>

namespace {
const QString AuthSection = QStringLiteral("ConnectionSettings");
const QString AuthKey = QStringLiteral("TfmZxLogins");
const QString AuthGroup = QStringLiteral("Auth");

TZxRememberedAuth readFileAuth()
{
    TZxRememberedAuth auth;
    const TSettingsKeeper keeper = TSettingsKeeper::fromJson(ReadSettingsEntry(AuthSection, AuthKey));
    const TSettingsKeeper *group = keeper.TryGetSubsettingsValue(AuthGroup);
    if (!group)
        return auth;
    if (const auto save = group->TryGetStringValue(QStringLiteral("SaveAuth")))
        auth.SaveAuth = *save == QStringLiteral("1");
    if (const auto login = group->TryGetStringValue(QStringLiteral("Login")))
        auth.Login = *login;
    if (const auto password = group->TryGetStringValue(QStringLiteral("Password")))
        auth.Password = *password;
    return auth;
}

void writeFileAuth(const TZxRememberedAuth &auth)
{
    TSettingsKeeper group;
    group.addText(QStringLiteral("SaveAuth"), auth.SaveAuth ? QStringLiteral("1") : QStringLiteral("0"));
    group.addText(QStringLiteral("Login"), auth.Login);
    group.addText(QStringLiteral("Password"), auth.Password);
    TSettingsKeeper keeper;
    keeper.addGroup(AuthGroup, std::move(group));
    WriteSettingsEntry(AuthSection, AuthKey, keeper.toJson());
}

// A Secret Service is reached over the session bus; without one there is nothing to ask,
// and not asking spares the login window a local event loop while it is being made.
bool keychainReachable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return QDBusConnection::sessionBus().isConnected();
#else
    return true;
#endif
}

// Runs one keychain job until it finishes or the time is up. A job still running then is
// left to finish and delete itself; nothing of this call is touched after it returns.
bool runJob(QKeychain::Job *job, int timeoutMs, const std::function<void(QKeychain::Job *)> &onDone = {})
{
    if (!keychainReachable()) {
        delete job;
        return false;
    }
    QEventLoop loop;
    bool finished = false;
    bool succeeded = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *) {
        finished = true;
        succeeded = job->error() == QKeychain::NoError;
        if (succeeded && onDone)
            onDone(job);
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->setKey(TZxPasswordStore::KeychainKey());
    job->start();
    // Some backends finish inside start(); a loop started after that would wait for nothing.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return succeeded;
}
} // namespace

TZxPasswordStore::TZxPasswordStore(int timeoutMs) : m_timeoutMs(timeoutMs) {}

QString TZxPasswordStore::KeychainService() { return QStringLiteral("Qira Client"); }

// One entry per settings file, as the file itself keeps one remembered password.
QString TZxPasswordStore::KeychainKey() { return QFileInfo(SettingsFilePath()).absoluteFilePath(); }

TZxRememberedAuth TZxPasswordStore::Restore()
{
    TZxRememberedAuth auth = readFileAuth();
    if (!auth.SaveAuth)
        return auth;
    if (auth.Password.isEmpty()) {
        if (const auto password = readKeychain())
            auth.Password = *password;
        return auth;
    }
    if (writeKeychain(auth.Password)) {
        TZxRememberedAuth withoutPassword = auth;
        withoutPassword.Password.clear();
        try {
            writeFileAuth(withoutPassword);
        } catch (const EZxError &) {
            // A settings file that cannot be written keeps its copy; the next run tries again.
        }
    }
    return auth;
}

void TZxPasswordStore::Save(const TZxRememberedAuth &auth)
{
    if (!auth.SaveAuth) {
        const bool wasRemembered = readFileAuth().SaveAuth;
        writeFileAuth(TZxRememberedAuth{});
        // Only a remembered password can be in the keychain; this spares every other
        // sign-in a wait on a keychain that does not answer.
        if (wasRemembered)
            removeFromKeychain();
        return;
    }
    TZxRememberedAuth inFile = auth;
    if (writeKeychain(auth.Password))
        inFile.Password.clear();
    writeFileAuth(inFile);
}

bool TZxPasswordStore::writeKeychain(const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(KeychainService());
    job->setTextData(password);
    return runJob(job, m_timeoutMs);
}

std::optional<QString> TZxPasswordStore::readKeychain()
{
    auto *job = new QKeychain::ReadPasswordJob(KeychainService());
    QString password;
    if (!runJob(job, m_timeoutMs, [&password](QKeychain::Job *done) {
            password = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        }))
        return std::nullopt;
    return password;
}

void TZxPasswordStore::removeFromKeychain()
{
    runJob(new QKeychain::DeletePasswordJob(KeychainService()), m_timeoutMs);
}
