// HTTP over TLS: the server's certificate must check out before anything is sent, and
// the TLS port takes nothing in the clear.
#include "methodsfixture.h"
#include "testcertificate.h"
#include "zxtls.h"

#include <QFile>

using Call = MethodsFixture::Call;

namespace {

// Stops the whole run with qFatal when the file cannot be opened or fewer bytes than given were
// written, so no test runs against a partial PEM file; returns the full path inside dir.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class TestWireTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signInUploadListDownload();
    void certificateRefused_data();
    void certificateRefused();
    void plainHttpRefusedOnTlsPort();
    void tlsClientRefusedByPlainPort();
    void unreadableFilesRefused_data();
    void unreadableFilesRefused();

private:
    // Holds the four PEM files for every test function; QTemporaryDir removes the folder when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    // Signed for localhost and 127.0.0.1, and for another name.
    QString m_localCert, m_localKey, m_otherCert, m_otherKey;
};

void TestWireTls::initTestCase()
{
    // Made once and shared by every test. "local" names both localhost and 127.0.0.1. "other"
    // names neither, so a client that trusts it still finds the host name does not match.
    const TestCertificate local = TestCertificate::make("localhost", "DNS:localhost,IP:127.0.0.1");
    const TestCertificate other = TestCertificate::make("other.example", "DNS:other.example");
    m_localCert = writeFile(m_dir, QStringLiteral("local.pem"), local.certPem);
    m_localKey = writeFile(m_dir, QStringLiteral("local.key"), local.keyPem);
    m_otherCert = writeFile(m_dir, QStringLiteral("other.pem"), other.certPem);
    m_otherKey = writeFile(m_dir, QStringLiteral("other.key"), other.keyPem);
}

void TestWireTls::signInUploadListDownload()
{
    // The server's HTTP port speaks only TLS with the local certificate, and each client below is
    // handed that same certificate to trust.
    MethodsFixture fx({}, ZxServerTls(m_localCert, m_localKey));
    const QString tree = fx.branch(QStringLiteral("Договоры"));
    const QString fileId = fx.file(tree, QStringLiteral("план"));
    // 3 * 1048576 + 17 = 3145745 bytes, so the upload is not a whole number of mebibytes. The lone
    // 'y' at offset 1048576, the first byte of the second mebibyte, makes a shifted or repeated
    // block differ from the original.
    QByteArray content(3 * 1048576 + 17, 'x');
    content[1048576] = 'y';
    auto admin = fx.connect(QStringLiteral("admin"), QStringLiteral("https"), {}, m_localCert);
    QCOMPARE(MethodsFixture::upload(*admin, fileId, content), qint64(content.size()));

    auto c = fx.connect(QStringLiteral("user"), QStringLiteral("https"), {}, m_localCert);
    TQiraFilter filter;
    filter.TreeID = tree;
    filter.KolRows = 50;
    auto files = MethodsFixture::load(MethodsFixture::getFiles(*c, filter), QStringLiteral("iqFiles"));
    QCOMPARE(MethodsFixture::column(*files, QStringLiteral("fileid")), QStringList{fileId});
    QCOMPARE(MethodsFixture::download(*c, fileId), content);
    c->Close();
    // " https user " shows the user's sign-in arrived over TLS; the absent secure-connection text
    // shows no failed handshake was logged.
    const QString log = fx.logLines().join(u'\n');
    QVERIFY2(log.contains(QStringLiteral(" https user ")), qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("Защищенное соединение")), qPrintable(log));
}

void TestWireTls::certificateRefused_data()
{
    // serverOther picks the certificate the server presents. An empty trusted means the client
    // trusts nothing extra, so the self-signed local certificate fails. In the last row the client
    // trusts exactly what the server presents, but that certificate names other.example and not
    // the loopback address.
    QTest::addColumn<bool>("serverOther");
    QTest::addColumn<QString>("trusted");
    QTest::newRow("self-signed, nothing named") << false << QString();
    QTest::newRow("another certificate named") << false << "other";
    QTest::newRow("named, but for another host") << true << "other";
}

void TestWireTls::certificateRefused()
{
    QFETCH(bool, serverOther);
    QFETCH(QString, trusted);
    MethodsFixture fx({}, serverOther ? ZxServerTls(m_otherCert, m_otherKey) : ZxServerTls(m_localCert, m_localKey));
    QString message;
    QCOMPARE(MethodsFixture::failure(
                 [&] {
                     // trusted is only tested for being empty; any non-empty value selects
                     // other.pem.
                     fx.connect(QStringLiteral("user"), QStringLiteral("https"), {},
                                trusted.isEmpty() ? QString() : m_otherCert);
                 },
                 &message),
             QStringLiteral("ERemoteConnectionError"));
    // The message has to say both that the server's certificate was refused and that nothing was
    // sent.
    QVERIFY2(message.contains(QStringLiteral("Сертификат сервера")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("ничего не отправлено")), qPrintable(message));
    // The sign-in never reached the server.
    for (const QString &line : fx.logLines())
        QVERIFY2(!line.contains(QStringLiteral(" user ")), qPrintable(line));
}

void TestWireTls::plainHttpRefusedOnTlsPort()
{
    MethodsFixture fx({}, ZxServerTls(m_localCert, m_localKey));
    // The client speaks plain HTTP to the TLS-only port.
    QCOMPARE(MethodsFixture::failure([&] { fx.connect(QStringLiteral("user"), QStringLiteral("http")); }),
             QStringLiteral("ERemoteConnectionError"));
    // QTRY_VERIFY2 polls because the server may log the failed handshake after the client has
    // already given up.
    QTRY_VERIFY2(fx.logLines().join(u'\n').contains(QStringLiteral("Защищенное соединение не установлено")),
                 qPrintable(fx.logLines().join(u'\n')));
    // As above, the sign-in must never appear in the server log.
    for (const QString &line : fx.logLines())
        QVERIFY2(!line.contains(QStringLiteral(" user ")), qPrintable(line));
}

void TestWireTls::tlsClientRefusedByPlainPort()
{
    // A default fixture has no server TLS, so the client's TLS handshake meets a plain port.
    MethodsFixture fx;
    QString message;
    QCOMPARE(MethodsFixture::failure(
                 [&] { fx.connect(QStringLiteral("user"), QStringLiteral("https"), {}, m_localCert); }, &message),
             QStringLiteral("ERemoteConnectionError"));
    QVERIFY2(message.contains(QStringLiteral("защищенное соединение")), qPrintable(message));
}

void TestWireTls::unreadableFilesRefused_data()
{
    // names is the file name the error message must mention. The rows cover a missing file, a key
    // where a certificate is expected, and a certificate where a key is expected.
    QTest::addColumn<QString>("cert");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("names");
    QTest::newRow("missing certificate") << "missing.pem" << "local.key" << "missing.pem";
    QTest::newRow("key given as certificate") << "local.key" << "local.key" << "local.key";
    QTest::newRow("certificate given as key") << "local.pem" << "local.pem" << "local.pem";
}

void TestWireTls::unreadableFilesRefused()
{
    QFETCH(QString, cert);
    QFETCH(QString, key);
    QFETCH(QString, names);
    QString message;
    // Building the server's TLS settings alone, with no server started, has to fail.
    QCOMPARE(MethodsFixture::failure([&] { ZxServerTls(m_dir.filePath(cert), m_dir.filePath(key)); }, &message),
             QStringLiteral("ERemoteConnectionError"));
    QVERIFY2(message.contains(names), qPrintable(message));
    // The client side has to refuse a trusted-certificate path that does not exist in the same
    // way.
    QCOMPARE(MethodsFixture::failure([&] { ZxClientTls(m_dir.filePath(QStringLiteral("missing.pem"))); }, &message),
             QStringLiteral("ERemoteConnectionError"));
}

// Runs under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestWireTls)
#include "tst_wiretls.moc"
