#include "zxinifile.h"
#include "zxpasswordstore.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qt6keychain/keychain.h>

namespace {
// Takes every call to the Secret Service and never answers, as a hung keychain does.
class SilentSecretService : public QDBusVirtualObject
{
public:
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
    QString introspect(const QString &) const override { return {}; }
};
} // namespace

// Runs in three worlds: with QIRA_TEST_KEYCHAIN=1 inside a private Secret Service (see
// with-secret-service.sh); with QIRA_TEST_KEYCHAIN=hung in a session bus where this test
// itself holds the Secret Service's name and never answers; otherwise without any
// session bus. Each case states what the settings file and the keychain hold.
class TestPasswordStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rememberedPasswordComesBack_data();
    void rememberedPasswordComesBack();
    void passwordInFileIsMovedToKeychain();
    void forgettingRemovesThePassword();
    void hungKeychainDelaysButLosesNothing();

private:
    static bool keychain() { return qEnvironmentVariable("QIRA_TEST_KEYCHAIN") == QStringLiteral("1"); }
    static bool hung() { return qEnvironmentVariable("QIRA_TEST_KEYCHAIN") == QStringLiteral("hung"); }
    static QString authEntry(bool save, const QString &login, const QString &password);
    static QString fileEntry();
    // Read straight from the keychain, not through the class under test.
    static std::optional<QString> keychainPassword();

    std::optional<QTemporaryDir> m_dir;
    SilentSecretService m_silent;
};

void TestPasswordStore::initTestCase()
{
    if (!hung())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), &m_silent, QDBusConnection::SubPath));
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));
}

void TestPasswordStore::init()
{
    if (hung() != (QString::fromLatin1(QTest::currentTestFunction()) == QStringLiteral("hungKeychainDelaysButLosesNothing")))
        QSKIP("another world's case");
    m_dir.emplace();
    SetSettingsFilePath(m_dir->filePath(QStringLiteral("client.ini")));
}

void TestPasswordStore::cleanup()
{
    SetSettingsFilePath(QString());
    m_dir.reset();
}

QString TestPasswordStore::authEntry(bool save, const QString &login, const QString &password)
{
    return QStringLiteral("{\"Auth\":{\"SaveAuth\":\"%1\",\"Login\":\"%2\",\"Password\":\"%3\"}}")
        .arg(save ? QStringLiteral("1") : QStringLiteral("0"), login, password);
}

QString TestPasswordStore::fileEntry()
{
    return ReadSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"));
}

std::optional<QString> TestPasswordStore::keychainPassword()
{
    QKeychain::ReadPasswordJob job(TZxPasswordStore::KeychainService());
    job.setAutoDelete(false);
    job.setKey(TZxPasswordStore::KeychainKey());
    QSignalSpy finished(&job, &QKeychain::Job::finished);
    job.start();
    if (!finished.wait(10000) || job.error() != QKeychain::NoError)
        return std::nullopt;
    return job.textData();
}

void TestPasswordStore::rememberedPasswordComesBack_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::newRow("as typed, spaces kept") << " admin " << "  s3cret ";
    QTest::newRow("Cyrillic") << "пользователь" << "пароль №1";
}

void TestPasswordStore::rememberedPasswordComesBack()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    TZxPasswordStore().Save({true, login, password});

    QCOMPARE(fileEntry(), authEntry(true, login, keychain() ? QString() : password));
    QCOMPARE(keychainPassword(), keychain() ? std::optional<QString>(password) : std::nullopt);
    const TZxRememberedAuth restored = TZxPasswordStore().Restore();
    QVERIFY(restored.SaveAuth);
    QCOMPARE(restored.Login, login);
    QCOMPARE(restored.Password, password);
}

void TestPasswordStore::passwordInFileIsMovedToKeychain()
{
    const QString before = authEntry(true, QStringLiteral("admin"), QStringLiteral("admin pw"));
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"), before);

    const TZxRememberedAuth first = TZxPasswordStore().Restore();
    QCOMPARE(first.Password, QStringLiteral("admin pw"));
    QCOMPARE(fileEntry(), keychain() ? authEntry(true, QStringLiteral("admin"), QString()) : before);
    QCOMPARE(keychainPassword(), keychain() ? std::optional<QString>(QStringLiteral("admin pw")) : std::nullopt);

    // the next run finds it where it was moved
    const TZxRememberedAuth second = TZxPasswordStore().Restore();
    QVERIFY(second.SaveAuth);
    QCOMPARE(second.Login, QStringLiteral("admin"));
    QCOMPARE(second.Password, QStringLiteral("admin pw"));
}

void TestPasswordStore::forgettingRemovesThePassword()
{
    TZxPasswordStore().Save({true, QStringLiteral("admin"), QStringLiteral("admin pw")});
    TZxPasswordStore().Save({false, QString(), QString()});

    QCOMPARE(fileEntry(), authEntry(false, QString(), QString()));
    QVERIFY(!keychainPassword());
    const TZxRememberedAuth restored = TZxPasswordStore().Restore();
    QVERIFY(!restored.SaveAuth);
    QVERIFY(restored.Password.isEmpty());
}

void TestPasswordStore::hungKeychainDelaysButLosesNothing()
{
    constexpr int timeoutMs = 500;
    QElapsedTimer clock;
    clock.start();
    TZxPasswordStore(timeoutMs).Save({true, QStringLiteral("admin"), QStringLiteral("admin pw")});
    QCOMPARE(fileEntry(), authEntry(true, QStringLiteral("admin"), QStringLiteral("admin pw")));
    QCOMPARE(TZxPasswordStore(timeoutMs).Restore().Password, QStringLiteral("admin pw"));

    // a password that only the keychain holds: sign-in goes on without it
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       authEntry(true, QStringLiteral("admin"), QString()));
    const TZxRememberedAuth restored = TZxPasswordStore(timeoutMs).Restore();
    QCOMPARE(restored.Login, QStringLiteral("admin"));
    QVERIFY(restored.Password.isEmpty());
    QVERIFY2(clock.elapsed() < 10 * timeoutMs, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestPasswordStore)
#include "tst_password_store.moc"
