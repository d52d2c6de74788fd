// The qira-server program as an operator runs it: a demo store, the first
// administrator, the default rights, refused arguments, and a clean stop on signals.
#include "qirainfo.h"
#include "qiraserverclass.h"
#include "serverprocess.h"
#include "storebackend.h"
#include "zxbase.h"
#include "zxconnection.h"
#include "zxerror.h"
#include "zxstoredproc.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// Opens a client connection to the local server on this port, with the password sent as its
// TextMD5 digest. Open() throws an EZxError when the server refuses, which firstAdministrator
// relies on.
std::unique_ptr<TZxConnection> signIn(quint16 port, const QString &login, const QString &password)
{
    auto connection = std::make_unique<TZxConnection>();
    connection->Params() = {QStringLiteral("DriverID=DS"), QStringLiteral("Port=") + QString::number(port),
                            QStringLiteral("Server=127.0.0.1"), QStringLiteral("Protocol=tcp/ip"),
                            QStringLiteral("User_Name=") + login, QStringLiteral("Password=") + TextMD5(password)};
    connection->Open();
    return connection;
}

// Calls Hello with a session record holding the login and the digest. The parameter is in-out, so
// when record is given it receives the record as the server completed it. Returns the call's
// boolean return value.
bool hello(TZxConnection &c, const QString &login, const QString &password, TZxSessionInfo *record = nullptr)
{
    TZxSessionInfo info;
    info.Login = login;
    info.PasswdMd5 = TextMD5(password);
    TZxStoredProc sp(&c, QiraMethod(QStringLiteral("Hello")));
    sp.AddParam(QStringLiteral("ConnectInfo"), TZxParamType::String, TZxParamDir::InputOutput).SetString(GetZxSessionInfo(info));
    sp.ExecProc();
    if (record)
        *record = DecodeZxSessionInfo(sp.ParamByName(QStringLiteral("ConnectInfo")).AsString());
    return sp.ParamByName(ZxReturnValueName).AsBoolean();
}

// An empty TreeID asks for the rights at the top of the tree, decoded from the returned record
// text.
TTreeRights rootRights(TZxConnection &c)
{
    TZxStoredProc sp(&c, QiraMethod(QStringLiteral("GetRights")));
    sp.AddParam(QStringLiteral("TreeID"), TZxParamType::String).SetString(QString());
    sp.ExecProc();
    return DecodeZxTreeRights(sp.ParamByName(ZxReturnValueName).AsString());
}

// The store's own arguments for this data folder, then --port 0 and --http-port 0, then the test's
// extras. The TCP port the run listens on is read back through waitForPort.
QStringList serve(TestStore &backend, const QString &dir, const QStringList &more = {})
{
    return backend.programArguments(dir)
           + QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--http-port"), QStringLiteral("0")}
           + more;
}

} // namespace

class TestServerProgram : public QObject
{
    Q_OBJECT

private slots:
    void demoServesAndStops_data();
    void demoServesAndStops();
    void firstAdministrator();
    void defaultRights_data();
    void defaultRights();
    void refusedArguments_data();
    void refusedArguments();
    void portInUse();
};

void TestServerProgram::demoServesAndStops_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestServerProgram::demoServesAndStops()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    TestStore backend;
    // The data folder is two levels below the temporary one and does not exist yet.
    const QString data = dir.path() + QStringLiteral("/new/store");
    {
        // The first run lives in its own block, so it is stopped before the second run starts on
        // the same store.
        ServerRun run(serve(backend, data, {QStringLiteral("--demo")}));
        const quint16 port = run.waitForPort();
        // A zero port means the run never started listening; its output and errors are shown to
        // explain why.
        QVERIFY2(port, qPrintable(run.output() + run.errors()));
        const QString out = run.output();
        QVERIFY(out.contains(QStringLiteral("DEMO ONLY")));
        QVERIFY(out.contains(QStringLiteral("login admin  password admin")));
        QVERIFY(out.contains(QStringLiteral("login user  password user")));
        auto c = signIn(port, QStringLiteral("admin"), QStringLiteral("admin"));
        QVERIFY(hello(*c, QStringLiteral("admin"), QStringLiteral("admin")));
        c.reset();
        // The signal is sent only after the client connection is closed. Exit code 0, the stop
        // message and the log line for Hello, with its time in milliseconds, must all be there.
        QCOMPARE(run.finish(signal), 0);
        QVERIFY(run.output().contains(QStringLiteral("Stopped.")));
        QVERIFY2(run.output().contains(QRegularExpression(QStringLiteral(" tcp admin TQiraServerClass.Hello [0-9.]+ ms ok"))),
                 qPrintable(run.output()));
    }
    // Started again on the same store, the demo is not filled twice.
    ServerRun again(serve(backend, data, {QStringLiteral("--demo")}));
    const quint16 port = again.waitForPort();
    QVERIFY2(port, qPrintable(again.errors()));
    // The users from the first run remain, so the second run finds them and fills nothing. The
    // user account still signs in with the password the first run printed.
    QVERIFY(again.output().contains(QStringLiteral("already has users")));
    QVERIFY(!again.output().contains(QStringLiteral("DEMO ONLY")));
    auto c = signIn(port, QStringLiteral("user"), QStringLiteral("user"));
    QVERIFY(hello(*c, QStringLiteral("user"), QStringLiteral("user")));
    c.reset();
    QCOMPARE(again.finish(SIGTERM), 0);
}

void TestServerProgram::firstAdministrator()
{
    QTemporaryDir dir;
    TestStore backend;
    const QString data = dir.path();
    {
        // An empty store still serves, and its output points to --init-admin.
        ServerRun empty(serve(backend, data));
        QVERIFY(empty.waitForPort());
        QVERIFY(empty.output().contains(QStringLiteral("--init-admin")));
        QCOMPARE(empty.finish(SIGTERM), 0);
    }
    {
        // The password comes on standard input with blanks around it. The blanks are dropped, as
        // the later sign-in with the bare word shows.
        ServerRun init(backend.programArguments(data) + QStringList{QStringLiteral("--init-admin"), QStringLiteral("boss")},
                       QByteArray("  тайна \n"));
        QCOMPARE(init.finish(), 0);
        QVERIFY(init.output().contains(QStringLiteral("created")));
    }
    {
        ServerRun twice(backend.programArguments(data) + QStringList{QStringLiteral("--init-admin"), QStringLiteral("boss")},
                        QByteArray("другой\n"));
        // Creating the same login a second time exits with 1 and reports that it exists.
        QCOMPARE(twice.finish(), 1);
        QVERIFY(twice.errors().contains(QStringLiteral("exists")));
    }
    {
        ServerRun blank(backend.programArguments(data) + QStringList{QStringLiteral("--init-admin"), QStringLiteral("chief")},
                        QByteArray(" \n"));
        // A password of only blanks is refused, so chief is never created; the sign-in attempt
        // below checks that.
        QCOMPARE(blank.finish(), 1);
    }
    ServerRun run(serve(backend, data));
    const quint16 port = run.waitForPort();
    QVERIFY(port);
    // The password is taken like the client's: surrounding blanks do not count.
    auto c = signIn(port, QStringLiteral("boss"), QStringLiteral("тайна"));
    TZxSessionInfo record;
    QVERIFY(hello(*c, QStringLiteral("boss"), QStringLiteral("тайна"), &record));
    // The administrator made by --init-admin has role 1.
    QCOMPARE(record.RoleID, QStringLiteral("1"));
    QString refused;
    // If signIn does not throw, refused stays empty and the comparison below fails.
    try {
        signIn(port, QStringLiteral("chief"), QStringLiteral(" "));
    } catch (const EZxError &error) {
        refused = error.className();
    }
    QCOMPARE(refused, QStringLiteral("EQiraAuthError"));
    c.reset();
    QCOMPARE(run.finish(SIGTERM), 0);
}

void TestServerProgram::defaultRights_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("expected");
    // A null QString marks the row without any --default-rights argument, which isNull tells apart
    // from a given value.
    QTest::newRow("the default") << QString() << "rtree,rfile";
    QTest::newRow("none") << "none" << "";
    // Blanks and capitals in the argument are accepted. The expected list follows the fixed order
    // of the checks in defaultRights, not the argument's order.
    QTest::newRow("writers") << "rtree, RFILE,wfile" << "rtree,rfile,wfile";
}

// Rights on the top of the tree, where no branch has grants, are the default.
void TestServerProgram::defaultRights()
{
    QFETCH(QString, rights);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    TestStore backend;
    QStringList arguments = serve(backend, dir.path(), {QStringLiteral("--demo")});
    if (!rights.isNull())
        arguments << QStringLiteral("--default-rights") << rights;
    ServerRun run(arguments);
    const quint16 port = run.waitForPort();
    QVERIFY2(port, qPrintable(run.errors()));
    auto c = signIn(port, QStringLiteral("user"), QStringLiteral("user"));
    const TTreeRights got = rootRights(*c);
    // Flags are collected in one fixed order: rtree, wtree, rfile, wfile, rmyfile. AdmTree is not
    // looked at.
    QStringList flags;
    if (got.RTree)
        flags << QStringLiteral("rtree");
    if (got.WTree)
        flags << QStringLiteral("wtree");
    if (got.RFile)
        flags << QStringLiteral("rfile");
    if (got.WFile)
        flags << QStringLiteral("wfile");
    if (got.RMyFile)
        flags << QStringLiteral("rmyfile");
    QCOMPARE(flags.join(u','), expected);
    c.reset();
    QCOMPARE(run.finish(SIGTERM), 0);
}

void TestServerProgram::refusedArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    // Each @ stands for the test's temporary folder and is replaced before the run; says is a text
    // the errors must contain.
    QTest::newRow("no data folder") << QStringList{} << "--data";
    QTest::newRow("port out of range") << QStringList{"--data", "@", "--port", "70000"} << "--port";
    QTest::newRow("port not a number") << QStringList{"--data", "@", "--http-port", "eighty"} << "--http-port";
    QTest::newRow("address") << QStringList{"--data", "@", "--listen", "localhost:211"} << "--listen";
    QTest::newRow("session timeout zero") << QStringList{"--data", "@", "--session-timeout", "0"} << "--session-timeout";
    QTest::newRow("session timeout in words") << QStringList{"--data", "@", "--session-timeout", "30m"}
                                              << "--session-timeout";
    QTest::newRow("unknown right") << QStringList{"--data", "@", "--default-rights", "rtree,fly"} << "fly";
    QTest::newRow("demo and administrator") << QStringList{"--data", "@", "--demo", "--init-admin", "x"} << "--demo";
    QTest::newRow("stray argument") << QStringList{"--data", "@", "extra"} << "extra";
    QTest::newRow("certificate without key") << QStringList{"--data", "@", "--tls-cert", "@/c.pem"} << "--tls-key";
    QTest::newRow("TLS with HTTP off")
        << QStringList{"--data", "@", "--tls-cert", "@/c.pem", "--tls-key", "@/k.pem", "--http-port", "0"} << "--http-port";
    QTest::newRow("missing certificate file")
        << QStringList{"--data", "@", "--tls-cert", "@/c.pem", "--tls-key", "@/k.pem"} << "c.pem";
}

void TestServerProgram::refusedArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    QTemporaryDir dir;
    arguments.replaceInStrings(QStringLiteral("@"), dir.path());
    ServerRun run(arguments, QByteArray());
    // Every row must exit with 1 before serving: the errors name the refused argument, and the
    // output never says serving.
    QCOMPARE(run.finish(), 1);
    QVERIFY2(run.errors().contains(says), qPrintable(run.errors()));
    QVERIFY(!run.output().contains(QStringLiteral("serving")));
}

void TestServerProgram::portInUse()
{
    QTemporaryDir dir;
    TestStore firstStore;
    TestStore secondStore;
    // Two stores in separate folders, so the only thing the runs share is the port given to the
    // second.
    ServerRun first(serve(firstStore, dir.path() + QStringLiteral("/a")));
    const quint16 port = first.waitForPort();
    QVERIFY(port);
    ServerRun second(secondStore.programArguments(dir.path() + QStringLiteral("/b"))
                     + QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--http-port"),
                                   QStringLiteral("0")});
    // The second run exits with 1 and reports an error, and the first keeps serving until its own
    // SIGTERM.
    QCOMPARE(second.finish(), 1);
    QVERIFY(!second.errors().isEmpty());
    QCOMPARE(first.finish(SIGTERM), 0);
}

QTEST_GUILESS_MAIN(TestServerProgram)
#include "tst_serverprogram.moc"
