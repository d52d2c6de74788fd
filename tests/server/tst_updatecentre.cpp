// The update centre beside the document server: releases chosen from its folder, served
// in ranges without sign-in, and a connection without sign-in that reaches nothing else.
#include "qiraserverclass.h"
#include "qiraserverhost.h"
#include "serverfixture.h"
#include "zxconnection.h"
#include "zxremoteerror.h"
#include "zxstoredproc.h"

#include <QDir>
#include <QFile>

namespace {

const QString UpdateClass = QStringLiteral("TdmZxUpdateServerClasses");

// Creates any missing parent folders first, so callers can pass nested paths like
// product/system/archive. A failed QVERIFY or QCOMPARE here returns only from this helper, but the
// running test is still marked failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The document server with (or without) an update centre over a folder of releases.
class UpdateCentreFixture : public ServerFixture
{
public:
    // Port 0 lets the system pick free ports, which open() reads back through TcpPort() and
    // HttpPort(). The releases folder is created even when the update centre is left off.
    // ServeUpdateCentre is called before Start, and only when the flag is set, which is what
    // absentWithoutTheOption relies on.
    explicit UpdateCentreFixture(bool updateCentre = true)
    {
        releases = dir.path() + QStringLiteral("/releases");
        QDir().mkpath(releases);
        TZxServerOptions options;
        options.Address = QHostAddress::LocalHost;
        options.TcpPort = 0;
        options.HttpPort = 0;
        host = std::make_unique<TQiraServerHost>(*store, options);
        if (updateCentre)
            host->ServeUpdateCentre(releases);
        host->Start();
    }
    // Stops the host when the fixture goes out of scope, so every test slot ends its own server.
    ~UpdateCentreFixture() { host->Stop(); }

    // A connection as the update frame makes it: no user name, no password.
    std::unique_ptr<TZxConnection> open(const QString &transport, const QString &login = {})
    {
        // The parameter list is replaced as a whole and then extended. "tcp" selects the TCP port
        // and tcp/ip protocol; any other transport value selects the HTTP port and protocol.
        auto connection = std::make_unique<TZxConnection>();
        connection->Params() = {QStringLiteral("DriverID=DS"),
                                QStringLiteral("Port=%1").arg(transport == QStringLiteral("tcp") ? host->TcpPort()
                                                                                                 : host->HttpPort()),
                                QStringLiteral("Server=127.0.0.1"),
                                transport == QStringLiteral("tcp") ? QStringLiteral("Protocol=tcp/ip")
                                                                   : QStringLiteral("Protocol=http")};
        // With an empty login no credentials are sent at all, which is how the update frame
        // connects. Otherwise the password sent is TextMD5 of the login itself.
        if (!login.isEmpty())
            connection->Params() << QStringLiteral("User_Name=") + login
                                 << QStringLiteral("Password=") + TextMD5(login);
        // Refusals come out of Open as exceptions, which failure() turns into their class names.
        connection->Open();
        return connection;
    }

    QString releases;
    std::unique_ptr<TQiraServerHost> host;
};

// Wraps one remote stored-procedure call so that parameters, execution and reading the return
// value chain in a single expression. The return value is read as text for versions, names and
// sizes, and as bytes for signatures and archive ranges.
struct Call
{
    Call(TZxConnection &connection, const QString &method) : proc(&connection, method) {}
    Call &text(const char *name, const QString &value)
    {
        proc.AddParam(QString::fromLatin1(name), TZxParamType::String).SetString(value);
        return *this;
    }
    Call &int64(const char *name, qint64 value)
    {
        proc.AddParam(QString::fromLatin1(name), TZxParamType::Int64).SetLargeInt(value);
        return *this;
    }
    Call &run()
    {
        proc.ExecProc();
        return *this;
    }
    QString result() { return proc.ParamByName(ZxReturnValueName).AsString(); }
    QByteArray bytes() { return proc.ParamByName(ZxReturnValueName).AsBytes(); }
    TZxStoredProc proc;
};

// For example, update("GetVersion") gives "TdmZxUpdateServerClasses.GetVersion".
QString update(const char *name) { return UpdateClass + u'.' + QString::fromLatin1(name); }

// Chooses an archive for this connection only. The size, signature and range calls that follow
// name no file and act on the last choice made over the same connection.
Call chooseFile(TZxConnection &c, const QString &type, const QString &code, const QString &system,
                const QString &version)
{
    Call call(c, update("GetFileUpdate"));
    call.text("ProductType", type).text("PoductCode", code).text("OSCode", system).text("Version", version).run();
    return call;
}

// Only EZxError and its subclasses are caught; any other exception still propagates to the test.
// The literal "(no exception)" can never match an expected error class, so a step that
// unexpectedly succeeds fails the comparison with a readable value.
QString failure(const std::function<void()> &step, QString *message = nullptr)
{
    try {
        step();
    } catch (const EZxError &error) {
        if (message)
            *message = error.message();
        return error.className();
    }
    return QStringLiteral("(no exception)");
}

} // namespace

class TestUpdateCentre : public QObject
{
    Q_OBJECT

private slots:
    void newestVersion_data();
    void newestVersion();
    void servesTheChosenArchiveInRanges_data();
    void servesTheChosenArchiveInRanges();
    void refusesHostileOrMissingChoices_data();
    void refusesHostileOrMissingChoices();
    void withoutSignInReachesNothingElse_data();
    void withoutSignInReachesNothingElse();
    void absentWithoutTheOption();
};

// An empty string means nothing was published. Versions compare number by number, so 2.10.0 beats
// 2.3.17 and 2.3.9 even though "2.3.9" sorts last as text. The last row shows which files count:
// only .zip archives of the named product inside a system subfolder whose version is purely
// numeric. A .sig, a .txt, "9.x" and an archive lying directly in the product folder are all
// skipped.
void TestUpdateCentre::newestVersion_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("newest");
    QTest::newRow("none published") << QStringList() << "";
    QTest::newRow("numbers, not letters, order versions")
        << QStringList{"vazoded/linux64/Client-2.3.9.zip", "vazoded/linux64/Client-2.3.17.zip",
                       "vazoded/linux64/Client-2.10.0.zip"}
        << "2.10.0";
    QTest::newRow("over every system")
        << QStringList{"vazoded/linux64/Client-2.3.18.zip", "vazoded/win64/Client-2.3.19.zip"} << "2.3.19";
    QTest::newRow("other products, other files and odd names do not count")
        << QStringList{"vazoded/linux64/Client-2.3.18.zip", "other/linux64/Client-9.0.zip",
                       "vazoded/linux64/Client-9.1.zip.sig", "vazoded/linux64/Client-9.2.txt",
                       "vazoded/linux64/Client-9.x.zip", "vazoded/Client-9.3.zip"}
        << "2.3.18";
}

// Archive content is irrelevant here, so every file holds the same three bytes.
void TestUpdateCentre::newestVersion()
{
    QFETCH(QStringList, files);
    QFETCH(QString, newest);
    UpdateCentreFixture fx;
    for (const QString &file : files)
        writeFile(fx.releases + u'/' + file, "zip");
    // Both transports ask the same server, so the newest version must not depend on the transport.
    for (const QString &transport : {QStringLiteral("tcp"), QStringLiteral("http")}) {
        auto c = fx.open(transport);
        QCOMPARE(Call(*c, update("GetVersion")).text("ProdIdent", QStringLiteral("vazoded")).run().result(), newest);
    }
}

// With 1 MiB per call, 1048577 bytes take two calls, 1048576 bytes take one, and an empty archive
// takes none, so nothing is received.
void TestUpdateCentre::servesTheChosenArchiveInRanges_data()
{
    QTest::addColumn<QString>("transport");
    QTest::addColumn<qint64>("size");
    QTest::newRow("tcp, 1048577 bytes") << "tcp" << qint64(1048577);
    QTest::newRow("http, 1048576 bytes") << "http" << qint64(1048576);
    QTest::newRow("tcp, empty") << "tcp" << qint64(0);
}

void TestUpdateCentre::servesTheChosenArchiveInRanges()
{
    QFETCH(QString, transport);
    QFETCH(qint64, size);
    UpdateCentreFixture fx;
    // Each position gets a deterministic byte, so a range that is shifted, repeated or skipped
    // shows up in the final comparison.
    QByteArray archive(qsizetype(size), Qt::Uninitialized);
    for (qsizetype i = 0; i < archive.size(); ++i)
        archive[i] = char(i * 7 + i / 4096);
    writeFile(fx.releases + QStringLiteral("/vazoded/linux64/Client-2.3.18.zip"), archive);
    // The signature file sits beside the archive under the same name plus ".sig", and it is
    // returned as raw bytes.
    writeFile(fx.releases + QStringLiteral("/vazoded/linux64/Client-2.3.18.zip.sig"), QByteArray(64, 's'));
    // The older archive holds 5 bytes, which is why the other connection's size check expects "5".
    writeFile(fx.releases + QStringLiteral("/vazoded/linux64/Client-2.3.17.zip"), "older");
    auto c = fx.open(transport);
    // Another connection's choice is its own.
    auto other = fx.open(transport);
    chooseFile(*other, QStringLiteral("Client"), QStringLiteral("vazoded"), QStringLiteral("linux64"),
               QStringLiteral("2.3.17"));

    // The padded " 2.3.18 " is still matched, so the version is trimmed. The reply carries only
    // the archive's file name, not its folder.
    QCOMPARE(chooseFile(*c, QStringLiteral("Client"), QStringLiteral("vazoded"), QStringLiteral("linux64"),
                        QStringLiteral(" 2.3.18 "))
                 .result(),
             QStringLiteral("Client-2.3.18.zip"));
    QCOMPARE(Call(*c, update("GetFileSizeUpdate")).run().result(), QString::number(size));
    // The other connection still sizes its own 2.3.17 choice, even after this connection chose a
    // different archive.
    QCOMPARE(Call(*other, update("GetFileSizeUpdate")).run().result(), QStringLiteral("5"));
    QCOMPARE(Call(*c, update("GetFileSignatureUpdate")).run().bytes(), QByteArray(64, 's'));
    QByteArray received;
    constexpr qint64 chunk = 1048576;
    // Ranges are inclusive and clamped to the end. For 1048577 bytes, call 0 asks for 0..1048576
    // and receives all 1048577 bytes, then call 1 asks for 1048577..1048577, which lies past the
    // end and adds nothing. For 1048576 bytes, the single call asks 0..1048576 and receives
    // exactly 1048576.
    for (qint64 i = 0; i < (size + chunk - 1) / chunk; ++i) {
        const qint64 from = i * chunk + (i > 0 ? 1 : 0);
        received += Call(*c, update("GetFileFromServer"))
                        .int64("PosFrom", from)
                        .int64("PosTo", qMin((i + 1) * chunk, size))
                        .run()
                        .bytes();
    }
    QCOMPARE(received, archive);
    // Asking 0..64 MiB is refused even though the archive is at most 1 MiB plus one byte, so the
    // limit applies to the range asked, not to what exists.
    QCOMPARE(failure([&] { Call(*c, update("GetFileFromServer")).int64("PosFrom", 0).int64("PosTo", 64 * chunk).run(); }),
             QStringLiteral("EQiraRequestError"));
}

// The "said" column is text the refusal message must contain. It is the name of the offending
// parameter when a part is rejected on its form, or "нет" when a well-formed choice matches no
// archive.
void TestUpdateCentre::refusesHostileOrMissingChoices_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("said");
    QTest::newRow("missing version") << "Client" << "vazoded" << "linux64" << "2.3.19" << "нет";
    QTest::newRow("missing system") << "Client" << "vazoded" << "win64" << "2.3.18" << "нет";
    QTest::newRow("code climbing out") << "Client" << ".." << "linux64" << "2.3.18" << "PoductCode";
    QTest::newRow("system with a separator") << "Client" << "vazoded" << "../../secret" << "2.3.18" << "OSCode";
    QTest::newRow("type with a separator") << "../Client" << "vazoded" << "linux64" << "2.3.18" << "ProductType";
    QTest::newRow("version with a separator") << "Client" << "vazoded" << "linux64" << "2.3.18/../../x" << "Version";
    QTest::newRow("version with letters") << "Client" << "vazoded" << "linux64" << "2.3.x" << "Version";
}

void TestUpdateCentre::refusesHostileOrMissingChoices()
{
    QFETCH(QString, type);
    QFETCH(QString, code);
    QFETCH(QString, system);
    QFETCH(QString, version);
    QFETCH(QString, said);
    // Only 2.3.18 for linux64 exists, so the first two rows are well formed yet find nothing.
    UpdateCentreFixture fx;
    writeFile(fx.releases + QStringLiteral("/vazoded/linux64/Client-2.3.18.zip"), "zip");
    auto c = fx.open(QStringLiteral("tcp"));
    QString message;
    QCOMPARE(failure([&] { chooseFile(*c, type, code, system, version); }, &message), QStringLiteral("EQiraRequestError"));
    // On failure the whole message is printed, so a wrong parameter name is visible at once.
    QVERIFY2(message.contains(said), qPrintable(message));
    // Nothing chosen: nothing to size or to read.
    QCOMPARE(failure([&] { Call(*c, update("GetFileSizeUpdate")).run(); }), QStringLiteral("EQiraRequestError"));
    QCOMPARE(failure([&] { Call(*c, update("GetFileFromServer")).int64("PosFrom", 0).int64("PosTo", 10).run(); }),
             QStringLiteral("EQiraRequestError"));
}

void TestUpdateCentre::withoutSignInReachesNothingElse_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("tcp") << "tcp";
    QTest::newRow("http") << "http";
}

// The document server's own methods in either case, an unknown method and an unknown class all get
// AuthError on a connection without sign-in. The message must name the method asked.
void TestUpdateCentre::withoutSignInReachesNothingElse()
{
    QFETCH(QString, transport);
    UpdateCentreFixture fx;
    auto c = fx.open(transport);
    for (const QString &method : {QiraMethod(QStringLiteral("getVersion")), QiraMethod(QStringLiteral("GetRoles")),
                                  QiraMethod(QStringLiteral("NoSuchMethod")), QStringLiteral("NoSuchClass.GetVersion")}) {
        QString message;
        QCOMPARE(failure([&] { Call(*c, method).run(); }, &message), ZxRemoteClass::AuthError);
        QVERIFY2(message.contains(method), qPrintable(message));
    }
    // The refusals leave the connection serving its own class.
    QCOMPARE(Call(*c, update("GetVersion")).text("ProdIdent", QStringLiteral("vazoded")).run().result(), QString());
    // A sign-in is still checked when a user name is given, and then reaches both classes.
    QCOMPARE(failure([&] {
                 TZxConnection wrong;
                 // fx.open here opens a connection without a login only to copy its parameters;
                 // that temporary connection is dropped at the end of the statement.
                 wrong.Params() = fx.open(transport)->Params();
                 // A user name with a wrong password must still be refused, so the absence of a
                 // sign-in check applies only when no user name is given.
                 wrong.Params() << QStringLiteral("User_Name=user") << QStringLiteral("Password=") + TextMD5(QStringLiteral("bad"));
                 wrong.Open();
             }),
             QStringLiteral("EQiraAuthError"));
    auto signedIn = fx.open(transport, QStringLiteral("user"));
    // The signed-in connection reaches the document server's class, and its version must equal the
    // server's own.
    QCOMPARE(Call(*signedIn, QiraMethod(QStringLiteral("getVersion"))).run().result(), TQiraServerMethods::Version());
}

void TestUpdateCentre::absentWithoutTheOption()
{
    // Without the update centre a connection with no user name is refused at once, and even a
    // signed-in user finds no update class at all.
    UpdateCentreFixture fx(false);
    QCOMPARE(failure([&] { fx.open(QStringLiteral("tcp")); }), QStringLiteral("EQiraAuthError"));
    auto signedIn = fx.open(QStringLiteral("tcp"), QStringLiteral("user"));
    QCOMPARE(failure([&] { Call(*signedIn, update("GetVersion")).text("ProdIdent", QStringLiteral("vazoded")).run(); }),
             ZxRemoteClass::UnknownMethod);
}

QTEST_GUILESS_MAIN(TestUpdateCentre)
#include "tst_updatecentre.moc"
