// The self-update against the real server in update-centre mode: the version check and
// its question, the chunked download, the signature, the unpacking and the restart
// script, and the archives and downloads that must never reach the program's folder.
#include "dmqiraclientdatas.h"
#include "dmzxupdates.h"
#include "fmqiraclientmains.h"
#include "fmupdateforms.h"
#include "frmzxupdates.h"
#include "testtranslators.h"
#include "qiraserverhost.h"
#include "qirasqlstore.h"
#include "recordingresponder.h"
#include "testcertificate.h"
#include "tst_transferfixture.h"
#include "whenmodal.h"
#include "zxerror.h"
#include "zxinifile.h"
#include "zxreleasesignature.h"
#include "zxroot.h"
#include "zxtls.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zip.h>

#include <sys/stat.h>

namespace {

// The texts use "\r" as their line break. Version 2.3.17 is the installed version that
// initTestCase checks, and 2.3.18 is the release the tests publish.
const QString Question = QStringLiteral("Есть более новая версия программы: 2.3.18\rСейчас же установлена версия: "
                                        "2.3.17\r\rОбновить версию ?");
// Only the start of the unreachable message is fixed. The tests look for the detail after it with
// contains().
const QString Unreachable = QStringLiteral("Не удалось подключиться к центу обновлений! \rИз-за этого могут быть "
                                           "проблемы с получением обновления программного обеспечения.\r\r");

// An Ed25519 pair made for the test run: what a build's public key and the private key
// given to scripts/make-release.sh are in production.
struct TestKey
{
    // Each TestKey generates a fresh key pair. A signature therefore verifies only against the
    // public key of the same fixture, which catchEffects hands to the update module.
    TestKey()
    {
        EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        BIO *out = BIO_new(BIO_s_mem());
        // The public key is written as a SubjectPublicKeyInfo PEM block, the form the update
        // module's ReleaseKey receives.
        PEM_write_bio_PUBKEY(out, key);
        publicPem = pemOf(out);
        BIO_free(out);
        out = BIO_new(BIO_s_mem());
        // Written without a cipher or passphrase, so make-release.sh and sign() can read it back
        // directly.
        PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
        privatePem = pemOf(out);
        BIO_free(out);
        EVP_PKEY_free(key);
    }

    // BIO_get_mem_data yields a pointer into the BIO's own buffer. The QByteArray constructor
    // copies those bytes, so the result stays valid after the caller frees the BIO.
    static QByteArray pemOf(BIO *bio)
    {
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        return QByteArray(data, int(size));
    }

    // Reads the private key back from its PEM text on each call and signs message in one pass, as
    // Ed25519 requires.
    QByteArray sign(const QByteArray &message) const
    {
        BIO *in = BIO_new_mem_buf(privatePem.constData(), int(privatePem.size()));
        EVP_PKEY *key = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        // An Ed25519 signature is always 64 bytes, so the buffer is sized once. length goes in as
        // its capacity and comes back as the number of bytes written.
        QByteArray signature(64, '\0');
        size_t length = size_t(signature.size());
        // The digest is null because Ed25519 hashes internally and does not allow a separate
        // digest.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(context);
        EVP_PKEY_free(key);
        BIO_free(in);
        return signature;
    }

    QByteArray publicPem;
    QByteArray privatePem;
};

// With link set, data holds the symbolic link's target instead of file content.
struct ZipEntry
{
    QString name;
    QByteArray data;
    bool link = false;
    // Unix permission bits for the entry. makeZip combines them with the file type.
    quint32 mode = 0644;
};

ZipEntry entry(const QString &name, const QByteArray &data, quint32 mode = 0644)
{
    ZipEntry e;
    e.name = name;
    e.data = data;
    e.mode = mode;
    return e;
}

// The link's target is stored as the entry's data, which is how the zip format stores symbolic
// links.
ZipEntry link(const QString &name, const QByteArray &target)
{
    ZipEntry e = entry(name, target);
    e.link = true;
    return e;
}

// Any entry name as it stands, which no well-behaved archiver would write.
QByteArray makeZip(const QString &path, const QList<ZipEntry> &entries)
{
    // ZIP_TRUNCATE makes each call replace whatever archive already sits at path.
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const ZipEntry &e : entries) {
        // The last argument 0 tells libzip to use the data in place without freeing it. The
        // entries' buffers stay alive until zip_close below has written everything.
        zip_source_t *source = zip_source_buffer(archive, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        // The name is passed exactly as given, including ".." pieces or a leading slash, and
        // flagged as UTF-8.
        const zip_int64_t index = zip_file_add(archive, e.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        const quint32 type = e.link ? S_IFLNK : S_IFREG;
        // Zip stores the Unix mode in the upper 16 bits of the external attributes. For example,
        // 0755 becomes (S_IFREG | 0755) << 16, and S_IFLNK makes the unpacker see the entry as a
        // symbolic link.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (type | e.mode) << 16);
    }
    // The archive is only written out at zip_close. It is then read back so that callers get its
    // bytes, and the file stays at path.
    zip_close(archive);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeProgram(const QString &path, const QByteArray &bytes)
{
    writeFile(path, bytes);
    // Owner read, write and execute only, so the program and the release script can run it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Every file and folder under dir, relative, sorted.
QStringList tree(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(dir).relativeFilePath(it.next()));
    found.sort();
    return found;
}

// The document server with an update centre over a folder of releases, behind a wire
// proxy that records the calls, and a program folder of the client under root/app.
class UpdateFixture
{
public:
    UpdateFixture()
    {
        // Everything lives under dir: the SQLite store, the releases folder and root/app.
        // tree(root) therefore lists only "app" while nothing has been created.
        store = TQiraSqlStore::openSqlite(dir.filePath(QStringLiteral("data")), {});
        releases = dir.filePath(QStringLiteral("releases"));
        QDir().mkpath(releases);
        root = dir.filePath(QStringLiteral("root"));
        app = root + QStringLiteral("/app");
        QDir().mkpath(app);
        TZxServerOptions options;
        options.Address = QHostAddress::LocalHost;
        // Port 0 lets the host pick free ports. The tests read back TcpPort() and HttpPort() after
        // Start.
        options.TcpPort = 0;
        options.HttpPort = 0;
        host = std::make_unique<TQiraServerHost>(*store, options);
        // The update centre is attached before Start, over the releases folder that publish writes
        // into.
        host->ServeUpdateCentre(releases);
        host->Start();
        // The proxy forwards to the host's TCP port and records every call. Clients that go
        // through it can be checked for which methods they called, and with what arguments.
        proxy = std::make_unique<WireProxy>(host->TcpPort());
    }
    ~UpdateFixture()
    {
        // The proxy is torn down before the host stops, so it never forwards to a server that has
        // stopped.
        proxy.reset();
        host->Stop();
    }

    QString archivePath(const QString &version) const
    {
        // The path holds the product code, the OS and the product type that initTestCase sets, so
        // the update centre finds the archive for this client.
        return releases + QStringLiteral("/vazoded/linux64/Client-") + version + QStringLiteral(".zip");
    }

    // Publishes bytes as a release, signed as signedAs claims (no signature when empty).
    void publish(const QString &version, const QByteArray &bytes, const QString &signedAs)
    {
        writeFile(archivePath(version), bytes);
        if (signedAs.isEmpty())
            return;
        // The signed statement names the version given as signedAs. Signing a 2.3.18 archive as
        // 2.3.16 therefore yields a valid signature for a different statement.
        const TZxReleaseId id{QStringLiteral("Client"), QStringLiteral("vazoded"), QStringLiteral("linux64"), signedAs};
        // The signature file sits next to the archive, named after it with ".sig" appended.
        writeFile(archivePath(version) + QStringLiteral(".sig"), key.sign(ZxReleaseStatement(id, archivePath(version))));
    }

    // The update frame pointed at the proxy, its update module's outside effects caught.
    std::unique_ptr<TfrmZxUpdates> frame()
    {
        auto frame = std::make_unique<TfrmZxUpdates>();
        // The frame talks to the proxy over TCP, so every call it makes is recorded.
        frame->edServer->setText(QStringLiteral("127.0.0.1"));
        frame->edPortServer->setText(QString::number(proxy->port()));
        frame->cbProtocol->setCurrentText(QStringLiteral("TCP"));
        catchEffects(*frame->dmZxUpdates);
        return frame;
    }

    void catchEffects(TdmZxUpdates &dm)
    {
        // The program folder and program file point into the fixture, so unpacking and the restart
        // script land under root/app.
        dm.ProgramDir = app;
        dm.ProgramFile = app + QStringLiteral("/qira-client");
        // The update module checks signatures against this fixture's key.
        dm.ReleaseKey = key.publicPem;
        // Launching and ending the program are replaced by recorders, so no process starts and the
        // test keeps running.
        dm.Launch = [this](const QString &command) { launched.append(command); };
        dm.EndProgram = [this] { ++ended; };
    }

    QTemporaryDir dir;
    std::unique_ptr<TQiraSqlStore> store;
    std::unique_ptr<TQiraServerHost> host;
    std::unique_ptr<WireProxy> proxy;
    QString releases;
    QString root;
    QString app;
    TestKey key;
    QStringList launched;
    int ended = 0;
};

// Records each progress call, so a test can check how often the progress panel was shown and
// hidden, the maximum, the positions and every "sent" text.
class RecordingUpdateView : public TZxUpdateView
{
public:
    void ShowProgress(bool visible) override { shows.append(visible); }
    void SetProgressFileName(const QString &text) override { fileName = text; }
    void SetProgressTotalSize(const QString &text) override { totalSize = text; }
    void SetProgressSended(const QString &text) override { sended.append(text); }
    void SetProgressMax(qint32 value) override { max = value; }
    void SetProgressPosition(qint32 position) override { positions.append(position); }

    QList<bool> shows;
    QString fileName;
    QString totalSize;
    QStringList sended;
    qint32 max = 0;
    QList<qint32> positions;
};

// The kinds of the recorded boxes in the order they appeared, for example "okcancel" for the
// update question and "info" or "error" for the other boxes.
QStringList kinds(const RecordingResponder &responder)
{
    QStringList list;
    for (const RecordingResponder::Box &box : responder.boxes)
        list.append(box.kind);
    return list;
}

} // namespace

class TestUpdates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void versionNumbers_data();
    void versionNumbers();
    void questionOnlyForANewerVersion_data();
    void questionOnlyForANewerVersion();
    void failuresEndInOneMessage_data();
    void failuresEndInOneMessage();
    void downloadsInInclusiveRanges_data();
    void downloadsInInclusiveRanges();
    void refusedUpdatesTouchNothing_data();
    void refusedUpdatesTouchNothing();
    void acceptedUpdateEndToEnd();
    void startUpWindow_data();
    void startUpWindow();
    void mainWindowSignsInAfterTheCheck_data();
    void mainWindowSignsInAfterTheCheck();
    void windowsScriptAndProtocols();
    void httpsCentreWithItsOwnCertificate();
    void refusalsInTheLanguageInForce();

private:
    // One root for the whole run. initTestCase initialises it once and sets the product fields
    // that every update request uses.
    Tzxroot m_root;
    QTemporaryDir m_settings;
};

void TestUpdates::initTestCase()
{
    // The settings path is set before Init, so Init works on the temporary file rather than a real
    // one.
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root.Init();
    m_root.Ver->PoductCode = QStringLiteral("vazoded");
    m_root.Ver->ProductType = QStringLiteral("Client");
    // The expected question text and archivePath rely on this installed version and OS, so the
    // test stops early if they differ.
    QCOMPARE(m_root.Ver->Version, QStringLiteral("2.3.17"));
    QCOMPARE(Tzxroot::GetOSApp(), QStringLiteral("linux64"));
}

void TestUpdates::init()
{
    // Each test starts with no settings file, so entries written by an earlier test, such as
    // UpdateCentre or TrustedCert, are gone.
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    QFile::remove(m_settings.filePath(QStringLiteral("client.ini")));
}

void TestUpdates::versionNumbers_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("number");
    // The pieces weigh 10^8, 10^7, 10^4 and 1. For example, 2.3.17 gives 200000000 + 30000000 +
    // 170000 = 230170000.
    QTest::newRow("2.3.17") << "2.3.17" << qint64(2 * 100000000LL + 3 * 10000000LL + 17 * 10000LL);
    // A piece does not stay within its place: ten in the second piece adds 100000000, so 2.10.0
    // equals 3.0.0.
    QTest::newRow("2.10.0 reaches 3.0.0") << "2.10.0" << qint64(300000000);
    QTest::newRow("3.0.0") << "3.0.0" << qint64(300000000);
    QTest::newRow("fourth piece") << "1.2.3.4" << qint64(100000000 + 20000000 + 30000 + 4);
    // Only four pieces count. Spaces around the pieces are trimmed, and an empty string yields 0.
    QTest::newRow("fifth piece ignored") << "1.2.3.4.99" << qint64(100000000 + 20000000 + 30000 + 4);
    QTest::newRow("trimmed pieces") << " 2 . 3 " << qint64(230000000);
    QTest::newRow("empty") << "" << qint64(0);
}

void TestUpdates::versionNumbers()
{
    QFETCH(QString, version);
    QFETCH(qint64, number);
    QCOMPARE(TdmZxUpdates::CalcVerInt64(version), number);
    // A letter inside a piece throws EConvertError rather than yielding a number.
    QVERIFY_THROWS_EXCEPTION(EConvertError, TdmZxUpdates::CalcVerInt64(QStringLiteral("2.3.1a")));
}

void TestUpdates::questionOnlyForANewerVersion_data()
{
    QTest::addColumn<QStringList>("published");
    QTest::addColumn<bool>("asked");
    QTest::newRow("nothing published") << QStringList() << false;
    QTest::newRow("the same version") << QStringList{"2.3.17"} << false;
    QTest::newRow("an older one") << QStringList{"2.3.9", "2.2.40"} << false;
    // The question comes only when a newer version is published. Answering Cancel declines it.
    QTest::newRow("a newer one, declined") << QStringList{"2.3.16", "2.3.18"} << true;
}

void TestUpdates::questionOnlyForANewerVersion()
{
    QFETCH(QStringList, published);
    QFETCH(bool, asked);
    UpdateFixture fx;
    for (const QString &version : published)
        fx.publish(version, "archive", version);
    RecordingResponder responder;
    // Cancel declines the question in the one row that asks it.
    responder.answers = {IdCancel};
    fx.frame()->ConnectUpdateServer();
    if (asked) {
        QCOMPARE(kinds(responder), QStringList{QStringLiteral("okcancel")});
        QCOMPARE(responder.boxes.first().caption, QStringLiteral("Есть новая версия!"));
        QCOMPARE(responder.boxes.first().text, Question);
    } else {
        QCOMPARE(kinds(responder), QStringList());
    }
    // Whether or not a question came, nothing was downloaded, nothing was written under root and
    // nothing was launched or ended.
    QCOMPARE(fx.proxy->calls(QStringLiteral("GetFileUpdate")).size(), 0);
    QCOMPARE(tree(fx.root), QStringList{QStringLiteral("app")});
    QCOMPARE(fx.launched.size() + fx.ended, 0);
}

void TestUpdates::failuresEndInOneMessage_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    QTest::newRow("update centre unreachable") << "unreachable" << "127.0.0.1";
    QTest::newRow("a letter in the newest version") << "letter" << "'1a'";
    QTest::newRow("an unreadable settings entry") << "settings" << "UpdateCentre";
}

void TestUpdates::failuresEndInOneMessage()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    UpdateFixture fx;
    // A JSON entry that never closes, which cannot be parsed as the update centre's settings.
    if (fault == QStringLiteral("settings"))
        WriteSettingsEntry(QStringLiteral("App"), QStringLiteral("UpdateCentre"), QStringLiteral("{\"Server\": 5"));
    auto frame = fx.frame();
    if (fault == QStringLiteral("unreachable")) {
        // Listens on a free local port and closes it again. The frame then points at a port with
        // no listener.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        frame->edPortServer->setText(QString::number(closed.serverPort()));
        closed.close();
    }
    if (fault == QStringLiteral("letter"))
        fx.proxy->setReplyHook([](const WireProxy::Call &call, TZxRemoteMessage &reply) {
            if (call.method == QStringLiteral("GetVersion"))
                for (TZxParam &param : reply.Params)
                    if (param.Name() == ZxReturnValueName)
                        param.SetString(QStringLiteral("2.3.1a"));
            return true;
        });
    RecordingResponder responder;
    frame->ConnectUpdateServer();
    // Every row ends in exactly one info box, which starts with the unreachable text and names the
    // cause.
    QCOMPARE(kinds(responder), QStringList{QStringLiteral("info")});
    QVERIFY2(responder.boxes.first().text.startsWith(Unreachable), qPrintable(responder.boxes.first().text));
    QVERIFY2(responder.boxes.first().text.contains(said), qPrintable(responder.boxes.first().text));
    // After the failure the connection to the update centre is closed and nothing exists besides
    // the app folder.
    QVERIFY(!frame->dmZxUpdates->cnUpdateCli.Connected());
    QCOMPARE(tree(fx.root), QStringList{QStringLiteral("app")});
}

void TestUpdates::downloadsInInclusiveRanges_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<qint64>>("ranges");
    // Each request asks for an inclusive range of PosFrom to PosTo, and the next one starts one
    // past the previous end. For 2621440 bytes the ranges are 0–1048576, 1048577–2097152 and
    // 2097153–2621440. A size of 0 sends no request.
    QTest::newRow("0 bytes: no request") << qint64(0) << QList<qint64>();
    QTest::newRow("1048576 bytes: one request") << qint64(1048576) << QList<qint64>{0, 1048576};
    QTest::newRow("1048577 bytes: two") << qint64(1048577) << QList<qint64>{0, 1048576, 1048577, 1048577};
    QTest::newRow("2.5 MiB") << qint64(2621440) << QList<qint64>{0, 1048576, 1048577, 2097152, 2097153, 2621440};
}

void TestUpdates::downloadsInInclusiveRanges()
{
    QFETCH(qint64, size);
    QFETCH(QList<qint64>, ranges);
    UpdateFixture fx;
    // A repeatable byte pattern, so the downloaded copy can be compared byte for byte.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31) ^ (i >> 12));
    fx.publish(QStringLiteral("2.3.18"), bytes, QStringLiteral("2.3.18"));
    RecordingUpdateView view;
    TdmZxUpdates dm(&view);
    fx.catchEffects(dm);
    // The connection parameters are set directly on the module, without the frame, and still go
    // through the proxy.
    dm.cnUpdateCli.Params() = {QStringLiteral("DriverID=DS"), QStringLiteral("Port=%1").arg(fx.proxy->port()),
                               QStringLiteral("Server=127.0.0.1"), QStringLiteral("Protocol=tcp/ip")};
    dm.cnUpdateCli.Open();
    // GetFileUpdate selects the release. The size that GetSizeFileServer reports afterwards is the
    // published archive's size as a decimal string.
    dm.GetFileUpdate(QStringLiteral("Client"), QStringLiteral("vazoded"), QStringLiteral("linux64"),
                     QStringLiteral("2.3.18"));
    QCOMPARE(dm.GetSizeFileServer(), QString::number(size));
    const QString target = fx.app + QStringLiteral("/tmp/Client-2.3.18.zip");
    QDir().mkpath(fx.app + QStringLiteral("/tmp"));
    RecordingResponder responder;
    // The download succeeds without a message box for every size, including zero.
    QVERIFY(dm.GetBigFile(target, size));
    QCOMPARE(kinds(responder), QStringList());
    QList<qint64> asked;
    for (const WireProxy::Call &call : fx.proxy->calls(QStringLiteral("GetFileFromServer")))
        asked << call.integer(QStringLiteral("PosFrom")) << call.integer(QStringLiteral("PosTo"));
    QCOMPARE(asked, ranges);
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(readAll(target), bytes);
    // The progress panel is shown once and hidden once.
    QCOMPARE(view.shows, (QList<bool>{true, false}));
    QCOMPARE(view.max, TdmQiraClientDatas::ProgressMax);
    QCOMPARE(view.fileName, target);
    // The position reaches ProgressMax only when there was something to download.
    QCOMPARE(view.positions.contains(TdmQiraClientDatas::ProgressMax), size > 0);
    // The sent label counts the whole file so far, never one chunk alone.
    double before = 0;
    for (const QString &text : view.sended) {
        // The number is the second word of the text, such as "1,5" in "Передано: 1,5 Мб". It is
        // read in the system locale, and it must never go down from one text to the next.
        const double megabytes = QLocale::system().toDouble(text.section(u' ', 1, 1));
        QVERIFY2(text.startsWith(QStringLiteral("Передано: ")) && text.endsWith(QStringLiteral(" Мб")) && megabytes >= before,
                 qPrintable(view.sended.join(u'|')));
        before = megabytes;
    }
    // The last sent text states the whole size, in the same format that MegabyteText produces.
    if (size > 0)
        QCOMPARE(view.sended.last(), QStringLiteral("Передано: ") + TdmQiraClientDatas::MegabyteText(size) + QStringLiteral(" Мб"));
}

void TestUpdates::refusedUpdatesTouchNothing_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("signedAs");
    QTest::addColumn<QString>("said");
    // Each row names the archive to publish, the version its signature claims, and a piece of text
    // the final error box must contain.
    QTest::newRow("entry climbing out") << "climbing" << "2.3.18" << "выход за пределы папки распаковки";
    QTest::newRow("absolute entry") << "absolute" << "2.3.18" << "абсолютный путь";
    QTest::newRow("link") << "link" << "2.3.18" << "ссылка";
    QTest::newRow("zip bomb") << "bomb" << "2.3.18" << "ZIP-бомбу";
    QTest::newRow("not a zip") << "garbage" << "2.3.18" << "не является архивом ZIP";
    QTest::newRow("wrong signature") << "good" << "tampered" << "Подпись архива обновления неверна";
    QTest::newRow("signed for an older version") << "good" << "2.3.16" << "Подпись архива обновления неверна";
    QTest::newRow("missing signature") << "good" << "" << "не дал подписи";
    QTest::newRow("download one byte short")
        << "short" << "2.3.18" << "Копирование файла\rФайл не совпадает по длине с первичным файлом!\rРазмер файла-источника: ";
    QTest::newRow("download cut off") << "cut" << "2.3.18" << "Копирование файлаERemote";
    QTest::newRow("a chunk longer than asked for") << "long" << "2.3.18" << "Копирование файлаERemoteProtocolError";
    QTest::newRow("a size past any archive") << "huge" << "2.3.18" << "больше допустимого";
}

void TestUpdates::refusedUpdatesTouchNothing()
{
    QFETCH(QString, archive);
    QFETCH(QString, signedAs);
    QFETCH(QString, said);
    UpdateFixture fx;
    const QString outside = fx.dir.filePath(QStringLiteral("evil.txt"));
    const QString made = fx.dir.filePath(QStringLiteral("made.zip"));
    QByteArray bytes;
    // About 1.5 MB of seeded random bytes, marked executable. Unless a row changes the archive, it
    // is the one valid file in it.
    const ZipEntry good = entry(QStringLiteral("qira-client"), randomBytes(1500000, 16), 0755);
    if (archive == QStringLiteral("climbing"))
        bytes = makeZip(made, {good, entry(QStringLiteral("lib/../../../../evil.txt"), "pwned")});
    else if (archive == QStringLiteral("absolute"))
        bytes = makeZip(made, {good, entry(outside, "pwned")});
    else if (archive == QStringLiteral("link"))
        bytes = makeZip(made, {link(QStringLiteral("lib"), fx.dir.path().toUtf8()), entry(QStringLiteral("lib/evil.txt"), "pwned")});
    else if (archive == QStringLiteral("bomb"))
        bytes = makeZip(made, {entry(QStringLiteral("zeros"), QByteArray(64 * 1048576, '\0'))});
    else if (archive == QStringLiteral("garbage"))
        bytes = "this is not an archive";
    else
        bytes = makeZip(made, {good});
    // The scratch archive lives in the fixture folder, outside root, and is not needed after its
    // bytes are read.
    QFile::remove(made);
    // The tampered row is signed as 2.3.18 like a good archive. Flipping one bit in the middle
    // afterwards means the signature no longer matches the bytes on disk.
    fx.publish(QStringLiteral("2.3.18"), bytes, signedAs == QStringLiteral("tampered") ? QStringLiteral("2.3.18") : signedAs);
    if (signedAs == QStringLiteral("tampered")) {
        QByteArray changed = bytes;
        changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 1);
        writeFile(fx.archivePath(QStringLiteral("2.3.18")), changed);
    }
    const QStringList faults{QStringLiteral("short"), QStringLiteral("cut"), QStringLiteral("long"), QStringLiteral("huge")};
    // These rows publish the good archive and break only the transfer, through the proxy.
    if (faults.contains(archive)) {
        fx.proxy->setCutMidReply(archive == QStringLiteral("cut"));
        fx.proxy->setReplyHook([&archive](const WireProxy::Call &call, TZxRemoteMessage &reply) {
            for (TZxParam &param : reply.Params) {
                if (param.Name() != ZxReturnValueName)
                    continue;
                if (archive == QStringLiteral("huge") && call.method == QStringLiteral("GetFileSizeUpdate"))
                    param.SetString(QStringLiteral("999999999999"));
                // The reply for the first chunk, at PosFrom 0, passes unchanged. The archive is
                // larger than one 1048576-byte chunk, so the changes below hit the second chunk.
                if (call.method != QStringLiteral("GetFileFromServer") || call.integer(QStringLiteral("PosFrom")) == 0)
                    continue;
                // For the cut row the hook returns false, and together with setCutMidReply this
                // breaks off the second chunk's reply.
                if (archive == QStringLiteral("cut"))
                    return false;
                // The short row drops one byte from the chunk, and the long row adds 4096 bytes
                // beyond the range asked for.
                param.SetBytes(archive == QStringLiteral("short") ? param.AsBytes().chopped(1)
                                                                   : param.AsBytes() + QByteArray(4096, 'x'));
            }
            return true;
        });
    }
    RecordingResponder responder;
    fx.frame()->ConnectUpdateServer();
    // Every row asks the question and then ends in a single error box, after the update has been
    // accepted.
    QCOMPARE(kinds(responder), (QStringList{QStringLiteral("okcancel"), QStringLiteral("error")}));
    QVERIFY2(responder.boxes.last().text.contains(said), qPrintable(responder.boxes.last().text));
    QCOMPARE(fx.launched, QStringList());
    QCOMPARE(fx.ended, 0);
    QVERIFY(!QFileInfo::exists(outside));
    // No row launches anything, writes outside the fixture, or leaves a restart script.
    QVERIFY(!QFileInfo::exists(fx.app + QStringLiteral("/update.sh")));
    // Nothing beside the downloaded archive, which only an unpackable one leaves behind.
    const QStringList left = tree(fx.root);
    QVERIFY2(left == QStringList{QStringLiteral("app")} || left == (QStringList{QStringLiteral("app"), QStringLiteral("app/tmp")})
                 || left == (QStringList{QStringLiteral("app"), QStringLiteral("app/tmp"),
                                         QStringLiteral("app/tmp/Client-2.3.18.zip")}),
             qPrintable(left.join(u' ')));
}

void TestUpdates::acceptedUpdateEndToEnd()
{
    UpdateFixture fx;
    // The installed program: it notes which version ran.
    const QByteArray oldProgram = "#!/bin/sh\necho old > \"$(dirname \"$0\")/ran\"\n";
    const QByteArray newProgram = "#!/bin/sh\necho new > \"$(dirname \"$0\")/ran\"\n";
    writeProgram(fx.app + QStringLiteral("/qira-client"), oldProgram);
    // A file in the installed program's lib folder that the release does not contain. It must
    // survive the update.
    writeFile(fx.app + QStringLiteral("/lib/kept.txt"), "kept");
    // About 1.5 MB of seeded random bytes, so the archive needs the two chunks that are counted
    // below.
    QByteArray library(1500000, Qt::Uninitialized);
    QRandomGenerator random(16);
    for (char &c : library)
        c = char(random.generate());
    const QString stage = fx.dir.filePath(QStringLiteral("stage"));
    writeProgram(stage + QStringLiteral("/qira-client"), newProgram);
    writeFile(stage + QStringLiteral("/lib/libqira-new.so"), library);
    const QString privateKey = fx.dir.filePath(QStringLiteral("release-private.pem"));
    writeFile(privateKey, fx.key.privatePem);
    QProcess release;
    // Output and errors are merged, so a failing script's whole output becomes the failure
    // message.
    release.setProcessChannelMode(QProcess::MergedChannels);
    release.start(QStringLiteral(QIRA_SOURCE_DIR "/scripts/make-release.sh"),
                  {QStringLiteral("--key"), privateKey, QStringLiteral("--out"), fx.releases, QStringLiteral("--from"),
                   stage, QStringLiteral("--version"), QStringLiteral("2.3.18")});
    QVERIFY(release.waitForFinished(60000));
    QVERIFY2(release.exitCode() == 0, release.readAll().constData());

    // The form takes its server from this settings entry, here the proxy, so the download is
    // recorded.
    WriteSettingsEntry(QStringLiteral("App"), QStringLiteral("UpdateCentre"),
                       QStringLiteral("{\"Server\": \"127.0.0.1\", \"Port\": \"%1\", \"Protocol\": \"TCP\"}")
                           .arg(fx.proxy->port()));
    RecordingResponder responder;
    auto *form = new TfmUpdateForms;
    fx.catchEffects(*form->frmZxUpdates->dmZxUpdates);
    QString caption;
    bool fieldsLocked = false;
    // Runs when the form's window becomes modal. It notes the title and whether the fields are
    // filled from settings, locked, and shown without progress before any work.
    whenModal([&](QWidget *window) {
        caption = window->windowTitle();
        auto *frame = window->findChild<TfrmZxUpdates *>();
        fieldsLocked = frame->edServer->text() == QStringLiteral("127.0.0.1") && !frame->edServer->isEnabled()
                       && !frame->edPortServer->isEnabled() && !frame->cbProtocol->isEnabled()
                       && frame->paProgress->isHidden();
    });
    form->exec();
    QCOMPARE(caption, QStringLiteral("Обновление программы"));
    QVERIFY(fieldsLocked);
    // The question is the only box in a successful update.
    QVERIFY2(kinds(responder) == QStringList{QStringLiteral("okcancel")}, qPrintable(responder.boxes.last().text));
    QCOMPARE(responder.boxes.first().text, Question);
    // Two GetFileFromServer calls, one for each chunk of the archive.
    QCOMPARE(fx.proxy->calls(QStringLiteral("GetFileFromServer")).size(), 2);

    const QString tmp = fx.app + QStringLiteral("/tmp");
    // The download folder keeps the archive and the unpacked files under "new", with the same
    // layout as the staged release.
    QCOMPARE(tree(tmp), (QStringList{QStringLiteral("Client-2.3.18.zip"), QStringLiteral("new"), QStringLiteral("new/lib"),
                                     QStringLiteral("new/lib/libqira-new.so"), QStringLiteral("new/qira-client")}));
    QCOMPARE(readAll(tmp + QStringLiteral("/new/lib/libqira-new.so")), library);
    // The execute bit from the archive survives unpacking.
    QVERIFY(QFileInfo(tmp + QStringLiteral("/new/qira-client")).isExecutable());
    const QString script = fx.app + QStringLiteral("/update.sh");
    const QString app = QDir(fx.app).absolutePath();
    // The script waits 6 seconds, copies the contents of tmp/new into the program folder, and then
    // replaces itself with the new program. The empty last element comes from the final newline.
    QCOMPARE(QString::fromUtf8(readAll(script)).split(u'\n'),
             (QStringList{QStringLiteral("#!/bin/sh"), QStringLiteral("set -x"),
                          QStringLiteral("echo 'After 6 seconds, the program will be updated'"), QStringLiteral("sleep 6"),
                          QStringLiteral("cp -R -f '%1/tmp/new/.' '%1/'").arg(app),
                          QStringLiteral("exec '%1/qira-client'").arg(app), QString()}));
    // The script path is launched in single quotes, and the program is told to end exactly once.
    QCOMPARE(fx.launched, QStringList{u'\'' + script + u'\''});
    QCOMPARE(fx.ended, 1);

    // Run by hand, the script puts the new files in place and starts the new program.
    QProcess run;
    // Includes the script's 6-second wait, which is well within the 30-second limit.
    run.start(QStringLiteral("/bin/sh"), {script});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(readAll(fx.app + QStringLiteral("/qira-client")), newProgram);
    QCOMPARE(readAll(fx.app + QStringLiteral("/lib/libqira-new.so")), library);
    // cp -R merges into the folder, so files that the release does not contain stay.
    QCOMPARE(readAll(fx.app + QStringLiteral("/lib/kept.txt")), QByteArray("kept"));
    // "ran" holds "new", so the exec at the end of the script started the program that was just
    // copied in.
    QCOMPARE(readAll(fx.app + QStringLiteral("/ran")), QByteArray("new\n"));
}

void TestUpdates::startUpWindow_data()
{
    QTest::addColumn<QString>("centre");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("no update centre set") << "none" << QStringList();
    QTest::newRow("no newer version") << "current" << QStringList();
    QTest::newRow("update centre unreachable") << "unreachable" << QStringList{"info"};
}

void TestUpdates::startUpWindow()
{
    QFETCH(QString, centre);
    QFETCH(QStringList, boxes);
    UpdateFixture fx;
    // Only the installed version is published, so a reachable centre offers nothing newer.
    fx.publish(QStringLiteral("2.3.17"), "archive", QStringLiteral("2.3.17"));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // The entry has no Protocol, and is paired with the host's HTTP port. The unreachable row uses
    // a port that was just freed.
    const quint16 port = centre == QStringLiteral("unreachable") ? closed.serverPort() : fx.host->HttpPort();
    closed.close();
    if (centre != QStringLiteral("none"))
        WriteSettingsEntry(QStringLiteral("App"), QStringLiteral("UpdateCentre"),
                           QStringLiteral("{\"Server\": \"127.0.0.1\", \"Port\": \"%1\"}").arg(port));
    RecordingResponder responder;
    QElapsedTimer clock;
    clock.start();
    // RunAtStart returns true in all three rows: without a centre, with nothing newer, and after
    // the unreachable box.
    QVERIFY(TfmUpdateForms::RunAtStart(nullptr));
    QVERIFY2(kinds(responder) == boxes, qPrintable(responder.boxes.isEmpty() ? QString() : responder.boxes.last().text));
    // The window waits its 300 ms (a coarse timer) before checking; without an update
    // centre there is no window.
    QCOMPARE(clock.elapsed() >= 250, centre != QStringLiteral("none"));
    // No restart is pending and no modal window is left open.
    QVERIFY(!TdmZxUpdates::Restarting());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestUpdates::mainWindowSignsInAfterTheCheck_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("no newer version") << true << QStringList();
    QTest::newRow("update centre unreachable") << false << QStringList{"info"};
}

void TestUpdates::mainWindowSignsInAfterTheCheck()
{
    QFETCH(bool, reachable);
    QFETCH(QStringList, boxes);
    UpdateFixture fx;
    // The store keeps the administrator's password as the MD5 of "admin", the password that the
    // saved login below sends.
    fx.store->bootstrapAdministrator(QStringLiteral("admin"), TextMD5(QStringLiteral("admin")));
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    // Reachable points at the host's HTTP port. Otherwise the port was just freed and has no
    // listener.
    const quint16 port = reachable ? fx.host->HttpPort() : closed.serverPort();
    closed.close();
    WriteSettingsEntry(QStringLiteral("App"), QStringLiteral("UpdateCentre"),
                       QStringLiteral("{\"Server\": \"127.0.0.1\", \"Port\": \"%1\"}").arg(port));
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain"),
                       QStringLiteral("{\"CliSettings\":{\"Server\":\"127.0.0.1\",\"Port\":\"%1\",\"Protocol\":\"TCP\"}}")
                           .arg(fx.host->TcpPort()));
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       QStringLiteral("{\"Auth\":{\"SaveAuth\":\"1\",\"Login\":\"admin\",\"Password\":\"admin\"}}"));
    RecordingResponder responder;
    QPointer<TfmQiraClientMain> window = new TfmQiraClientMain;
    // The boxes are checked right after the constructor, so the update check ran inside window
    // creation.
    QCOMPARE(kinds(responder), boxes);
    QVERIFY(window->dmQiraClientDatas);
    // Even after the unreachable box the window signs in to the document server.
    QVERIFY(window->dmQiraClientDatas->cnQiraCli.Connected());
    delete window;
}

void TestUpdates::windowsScriptAndProtocols()
{
    // With true, the Windows script name and lines are used.
    QCOMPARE(TdmZxUpdates::ScriptName(true), QStringLiteral("update.bat"));
    // Windows paths are turned to backslashes and quoted. The target's trailing slash is dropped,
    // and the new program is started by its quoted path.
    QCOMPARE(TdmZxUpdates::ScriptLines(QStringLiteral("C:/Program Files/Qira/tmp/new"), QStringLiteral("C:/Program Files/Qira/"),
                                       QStringLiteral("C:/Program Files/Qira/qira-client.exe"), true),
             (QStringList{QStringLiteral("echo on"), QStringLiteral("echo 'After 6 seconds, the program will be updated'"),
                          QStringLiteral("timeout 6"),
                          QStringLiteral("xcopy /E /y \"C:\\Program Files\\Qira\\tmp\\new\\*.*\" \"C:\\Program Files\\Qira\""),
                          QStringLiteral("\"C:\\Program Files\\Qira\\qira-client.exe\"")}));

    // Each protocol name from the combo box becomes the driver parameter it stands for.
    QCOMPARE(TfrmZxUpdates::ProtocolParam(QStringLiteral("TCP")), QStringLiteral("Protocol=tcp/ip"));
    QCOMPARE(TfrmZxUpdates::ProtocolParam(QStringLiteral("HTTP")), QStringLiteral("Protocol=http"));
    QCOMPARE(TfrmZxUpdates::ProtocolParam(QStringLiteral("HTTPS")), QStringLiteral("Protocol=https"));
    // The key built into this client is one releases can be checked against.
    QVERIFY(!ZxVerifyEd25519(ZxBuiltInReleaseKey(), "statement", QByteArray(64, '\0')));
}

// The update's title line was a text made before any translator could be installed: a
// refusal must come whole in the language in force when it is told, reason and all.
void TestUpdates::refusalsInTheLanguageInForce()
{
    QTemporaryDir dir;
    const QString garbage = dir.filePath(QStringLiteral("garbage.zip"));
    writeFile(garbage, "this is not an archive");
    const QString absolute = dir.filePath(QStringLiteral("absolute.zip"));
    // The archive holds only an absolute entry. The refusal below names that entry and its reason.
    makeZip(absolute, {entry(QStringLiteral("/etc/evil.txt"), "pwned")});
    // No view is given, so only the message boxes are observed.
    TdmZxUpdates dm(nullptr);
    dm.ProgramDir = dir.path();
    // Neither a launch nor an ending may happen. Each lambda fails the test if it is called.
    dm.Launch = [](const QString &) { QFAIL("nothing may be launched"); };
    dm.EndProgram = [] { QFAIL("the program may not end"); };
    RecordingResponder responder;
    {
        TMarkingTranslator translator;
        dm.Unpack(garbage);
        dm.Unpack(absolute);
    }
    dm.Unpack(garbage);
    QCOMPARE(kinds(responder), (QStringList{QStringLiteral("error"), QStringLiteral("error"), QStringLiteral("error")}));
    const QString notZip = QStringLiteral("Обновление программы\rФайл обновления не является архивом ZIP и не распакован.\r"
                                          "Имя файла: %1");
    // The whole not-an-archive text, title line included, comes back marked, with the file name
    // filled in after translation.
    QCOMPARE(responder.boxes[0].text, TMarkingTranslator::Marked(notZip).arg(garbage));
    const QString &refusal = responder.boxes[1].text;
    // The refusal begins with the title line and ends inside one set of marks, so it was
    // translated as a whole.
    QVERIFY2(refusal.startsWith(QStringLiteral("‹Обновление программы\r")) && refusal.endsWith(u'›'), qPrintable(refusal));
    // The reason is marked too, and so is the kind of entry inside it. Both are translated when
    // the refusal is told.
    const QString reason = TMarkingTranslator::Marked(QStringLiteral("Архив содержит недопустимый элемент \"%1\": %2"))
                               .arg(QStringLiteral("/etc/evil.txt"), TMarkingTranslator::Marked(QStringLiteral("абсолютный путь")));
    QVERIFY2(refusal.contains(reason), qPrintable(refusal));
    // Once the translator is gone, the same refusal comes back unmarked.
    QCOMPARE(responder.boxes[2].text, notZip.arg(garbage));
    // None of the refused archives created an unpacking folder.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("new"))));
}

// The test's main. The slot defined below is still registered, because it is declared in the class
// that moc reads.
QTEST_MAIN(TestUpdates)
// An update centre over HTTPS with a certificate it signs itself is reached once the
// settings name that certificate, as the document server is; without it the client
// refuses the connection and says so.
void TestUpdates::httpsCentreWithItsOwnCertificate()
{
    const TestCertificate certificate = TestCertificate::make("localhost", "DNS:localhost,IP:127.0.0.1");
    QTemporaryDir keys;
    const QString certFile = keys.filePath(QStringLiteral("centre.pem"));
    const QString keyFile = keys.filePath(QStringLiteral("centre.key"));
    writeFile(certFile, certificate.certPem);
    writeFile(keyFile, certificate.keyPem);
    UpdateFixture fx;
    TZxServerOptions options;
    options.Address = QHostAddress::LocalHost;
    options.TcpPort = -1;
    options.HttpPort = 0;
    // A second host on the same store, serving the same releases over HTTPS with the certificate
    // above.
    options.HttpTls = ZxServerTls(certFile, keyFile);
    TQiraServerHost https(*fx.store, options);
    https.ServeUpdateCentre(fx.releases);
    https.Start();
    // A newer release, so a connection that succeeds ends in the update question.
    fx.publish(QStringLiteral("2.3.18"), "archive", QStringLiteral("2.3.18"));

    // The first pass runs without a trusted certificate and the second names the centre's own
    // certificate. The entry is written before each pass's frame is made.
    for (const bool trusted : {false, true}) {
        WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TrustedCert"), trusted ? certFile : QString());
        RecordingResponder responder;
        // Cancel declines the question in the trusted pass, so nothing is downloaded.
        responder.answers = {IdCancel};
        auto frame = fx.frame();
        frame->edServer->setText(QStringLiteral("127.0.0.1"));
        frame->edPortServer->setText(QString::number(https.HttpPort()));
        frame->cbProtocol->setCurrentText(QStringLiteral("HTTPS"));
        frame->ConnectUpdateServer();
        // Without the certificate the connection is refused with the unreachable box. With it the
        // question comes.
        QCOMPARE(kinds(responder), trusted ? QStringList{QStringLiteral("okcancel")} : QStringList{QStringLiteral("info")});
        if (!trusted)
            QVERIFY(responder.boxes.first().text.startsWith(QStringLiteral("Не удалось подключиться к центу обновлений!")));
    }
    // The TrustedCert entry is cleared and the HTTPS host is stopped before the test returns.
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TrustedCert"), QString());
    https.Stop();
}

#include "tst_updates.moc"
