/*
 * Exercises the desktop client's sign-in path against local servers: building connection
 * parameters, Auth over TCP, HTTP and HTTPS, the session and clock taken from the server, the main
 * window signing in while it is created, version and port checks, the login dialog, saved
 * settings, the error table and ViewSQL. One QiraServerFixture is made in initTestCase and shared
 * by every test, while init gives each test a new Tzxroot and an emptied settings file. Dialogs
 * are answered from timers or whenModal callbacks, and each test reads the messages raised during
 * its calls from a RecordingResponder's boxes. Termination requests only set m_terminated, so
 * tests can assert that a path would end the program.
 */
#include "dmqiraclientdatas.h"
#include "dmzxdataclient.h"
#include "fmqiraclientmains.h"
#include "fmzxlogin.h"
#include "qiraclientview.h"
#include "qiraserverclass.h"
#include "qiraserverfixture.h"
#include "recordingresponder.h"
#include "testcertificate.h"
#include "whenmodal.h"
#include "zxapplication.h"
#include "zxauthenticator.h"
#include "zxcallcontext.h"
#include "zxdataset.h"
#include "zxdatasetmodel.h"
#include "zxdbgrid.h"
#include "zxdispatcher.h"
#include "zxeditor.h"
#include "zxinifile.h"
#include "zxremoteserver.h"
#include "zxtls.h"
#include "zxactions.h"
#include "zxbase.h"
#include "zxroot.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Overrides only ShowMess and keeps the last value asked for, so tests can see whether the client
// wanted the message panel shown; every other view call keeps the base behaviour.
class FakeView : public TQiraClientView
{
public:
    void ShowMess(bool visible) override { messVisible = visible; }
    // Stays false until the client calls ShowMess(true); errorTable reads it after QiraError and
    // after ClearErrorTable.
    bool messVisible = false;
};

// A server whose Hello says no but still fills the session: faults only a fake can make.
class RefusingHelloServer : public TZxAuthenticator
{
public:
    // Registers a Hello method that writes a fixed ConnectInfo JSON back through its in-out
    // parameter and then returns false, and starts listening on localhost with ports 0 so the
    // system picks free ones; tests take the chosen TCP port from server->TcpPort().
    RefusingHelloServer()
    {
        // Set before the server starts, so calls reaching this dispatcher are checked through
        // Authenticate below.
        dispatcher.SetAuthenticator(this);
        dispatcher.AddMethod(QiraServerClass, QStringLiteral("Hello"),
                             {{QStringLiteral("ConnectInfo"), TZxParamType::String, TZxParamDir::InputOutput},
                              {ZxReturnValueName, TZxParamType::Boolean, TZxParamDir::Result}},
                             [](TZxCallContext &c) {
                                 // RoleID 7 written here is what helloFalseIsSilent later finds in
                                 // the client's session, showing the client keeps what the server
                                 // wrote even though Hello says no.
                                 c.Param(QStringLiteral("ConnectInfo"))
                                     .SetString(QStringLiteral("{\"Login\":\"x\",\"RoleID\":\"7\"}"));
                                 c.Param(ZxReturnValueName).SetBoolean(false);
                             });
        TZxServerOptions options;
        options.Address = QHostAddress::LocalHost;
        options.TcpPort = 0;
        options.HttpPort = 0;
        // The dispatcher is passed by reference and declared before server, so it is built first
        // and destroyed last; the destructor stops the server before either member goes.
        server = std::make_unique<TZxRemoteServer>(dispatcher, options);
        server->Start();
    }
    ~RefusingHelloServer() override { server->Stop(); }
    // Accepts any password and returns a session holding only the login, so a failed sign-in can
    // only come from Hello's false result.
    TZxSessionInfo Authenticate(const QString &userName, const QString &) override
    {
        TZxSessionInfo info;
        info.Login = userName;
        return info;
    }
    TZxDispatcher dispatcher;
    std::unique_ptr<TZxRemoteServer> server;
};

} // namespace

// Because m_server lives across all tests, a test that changes its data, such as
// inactiveUserIsRefused, has to put it back; m_root and the settings file are replaced before
// every test.
class TestSignIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void connectionParams_data();
    void connectionParams();
    void httpsChecksTheCertificate_data();
    void httpsChecksTheCertificate();
    void auth_data();
    void auth();
    void inactiveUserIsRefused();
    void helloFalseIsSilent();
    void serverClockBecomesRootClock();
    void startUpSignsIn();
    void versionMismatchEndsProgram();
    void portWithLetter_data();
    void portWithLetter();
    void reconnectReusesCredentials();
    void loginWindowChecks_data();
    void loginWindowChecks();
    void loginRemembersAsTypedAndSendsTrimmed();
    void loginCancelEndsProgram_data();
    void loginCancelEndsProgram();
    void settingsPageRoundTrip();
    void errorTable();
    void viewSql();

private:
    void writeMainSettings(const QString &port, bool remember, const QString &login = QStringLiteral("admin"),
                           const QString &password = QStringLiteral("admin"));
    TfmQiraClientMain *startMainWindow();

    std::unique_ptr<QiraServerFixture> m_server;
    std::unique_ptr<Tzxroot> m_root;
    QTemporaryDir m_settingsDir;
    // Reset in init so each test sees only the termination requests made during its own run.
    bool m_terminated = false;
};

void TestSignIn::initTestCase()
{
    m_server = std::make_unique<QiraServerFixture>();
    // From here on, termination requests only set m_terminated, which versionMismatchEndsProgram
    // and loginCancelEndsProgram assert on.
    SetTerminateHandler([this] { m_terminated = true; });
}

void TestSignIn::init()
{
    m_root = std::make_unique<Tzxroot>();
    // The path is set and the old file removed before Init, so the new root starts from empty
    // settings and not from what an earlier test wrote.
    SetSettingsFilePath(m_settingsDir.filePath(QStringLiteral("client.ini")));
    QFile::remove(m_settingsDir.filePath(QStringLiteral("client.ini")));
    m_root->Init();
    m_terminated = false;
}

void TestSignIn::cleanup()
{
    // A zero wait processes events still queued by the test before the root they may use is
    // destroyed.
    QTest::qWait(0);
    m_root.reset();
}

void TestSignIn::writeMainSettings(const QString &port, bool remember, const QString &login, const QString &password)
{
    // The port is inserted as text through arg, so an empty, blank or lettered port reaches the
    // client unchanged, which portWithLetter relies on.
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain"),
                       QStringLiteral("{\"CliSettings\":{\"Server\":\"127.0.0.1\",\"Port\":\"%1\",\"Protocol\":\"TCP\"}}").arg(port));
    // SaveAuth is stored as the string "1" or "0", the same form
    // loginRemembersAsTypedAndSendsTrimmed reads back.
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       QStringLiteral("{\"Auth\":{\"SaveAuth\":\"%1\",\"Login\":\"%2\",\"Password\":\"%3\"}}")
                           .arg(remember ? QStringLiteral("1") : QStringLiteral("0"), login, password));
}

TfmQiraClientMain *TestSignIn::startMainWindow()
{
    // The caller owns the window and deletes it; since the constructor already tried to connect,
    // results can be checked right after this returns.
    return new TfmQiraClientMain; // signs in during its creation
}

// Each row pairs a protocol spelling and a TrustedCert setting with the Protocol parameter
// expected, followed by any extra parameters that must come at the end.
void TestSignIn::connectionParams_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("trustedCert");
    QTest::addColumn<QStringList>("expected");
    // TrustedCert is set here but no TrustedCert parameter is expected: the setting only matters
    // for HTTPS.
    QTest::newRow("TCP") << "TCP" << "/site.pem" << QStringList{"Protocol=tcp/ip"};
    QTest::newRow("HTTP") << "HTTP" << "/site.pem" << QStringList{"Protocol=http"};
    QTest::newRow("HTTPS") << "HTTPS" << "" << QStringList{"Protocol=https"};
    // Blanks around the certificate path are trimmed before it becomes a parameter.
    QTest::newRow("HTTPS with a site certificate")
        << "HTTPS" << " /etc/qira/site.pem " << QStringList{"Protocol=https", "TrustedCert=/etc/qira/site.pem"};
    QTest::newRow("lower case https") << "https" << "" << QStringList{"Protocol=https"};
    // Only upper-case TCP maps to tcp/ip; lower-case tcp and an empty protocol both fall to http,
    // while https matches in either case.
    QTest::newRow("lower case tcp") << "tcp" << "" << QStringList{"Protocol=http"};
    QTest::newRow("empty") << "" << "" << QStringList{"Protocol=http"};
}

// ConnectionParams fixes the order DriverID, Port, Server, Protocol, User_Name, Password, then any
// extras, and sends the password only as TextMD5 of its trimmed text.
void TestSignIn::connectionParams()
{
    QFETCH(QString, protocol);
    QFETCH(QString, trustedCert);
    QFETCH(QStringList, expected);
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TrustedCert"), trustedCert);
    TConnectDs info;
    // Blanks around server, user and password are all dropped in the wanted list below.
    info.Server = QStringLiteral("  host ");
    info.Port = 211;
    info.Protocol = protocol;
    info.User = QStringLiteral(" ivanov ");
    info.Password = QStringLiteral("  Секрет1 ");
    const QStringList params = TdmQiraClientDatas::ConnectionParams(info);
    QStringList wanted{QStringLiteral("DriverID=DS"), QStringLiteral("Port=211"), QStringLiteral("Server=host"),
                       expected.first(), QStringLiteral("User_Name=ivanov"),
                       QStringLiteral("Password=") + TextMD5(QStringLiteral("Секрет1"))};
    // expected.mid(1) is empty in every row but the HTTPS one with a certificate, whose
    // TrustedCert therefore comes last.
    wanted += expected.mid(1);
    QCOMPARE(params, wanted);
    // No parameter may carry the plain password, trimmed or untrimmed.
    for (const QString &param : params)
        QVERIFY(!param.contains(QStringLiteral("Секрет")));
}

void TestSignIn::httpsChecksTheCertificate_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("site certificate named in the settings") << true;
    QTest::newRow("site certificate not named") << false;
}

void TestSignIn::httpsChecksTheCertificate()
{
    QFETCH(bool, named);
    const TestCertificate site = TestCertificate::make("localhost", "DNS:localhost,IP:127.0.0.1");
    QTemporaryDir dir;
    const QString certFile = dir.filePath(QStringLiteral("site.pem"));
    const QString keyFile = dir.filePath(QStringLiteral("site.key"));
    // Each QFile closes at the end of its loop pass, so both PEM files are complete before the
    // server below is built from them.
    for (const auto &[path, bytes] : {std::pair{certFile, site.certPem}, std::pair{keyFile, site.keyPem}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // This fixture, not the shared m_server, serves HTTPS; addAdminAndUser provides the user
    // account signed in with below.
    QiraServerFixture server(false, {}, ZxServerTls(certFile, keyFile));
    server.addAdminAndUser();
    // Written before Auth, which reads TrustedCert from the settings while building its connection
    // parameters.
    if (named)
        WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TrustedCert"), certFile);
    RecordingResponder responder;
    FakeView view;
    TdmQiraClientDatas data(&view);
    QCOMPARE(data.Auth(server.connectDs(QStringLiteral("user"), QStringLiteral("user"), QStringLiteral("HTTPS"))),
             named);
    if (named) {
        QVERIFY(responder.boxes.isEmpty());
        QCOMPARE(data.GetServerVersion(), QStringLiteral("2.3.17"));
    } else {
        QCOMPARE(responder.boxes.size(), 1);
        // The single message text names the server certificate; it is printed on failure to show
        // what was raised instead.
        QVERIFY2(responder.boxes[0].text.contains(QStringLiteral("Сертификат сервера")),
                 qPrintable(responder.boxes[0].text));
    }
}

// The row with blanks around the password still signs in because the password is trimmed before
// hashing; wrong password and unknown user both fail and leave no admin rights.
void TestSignIn::auth_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrator over TCP") << "admin" << "admin" << "TCP" << true << true;
    QTest::newRow("administrator over HTTP") << "admin" << "admin" << "HTTP" << true << true;
    QTest::newRow("password with blanks around") << "admin" << " admin\t" << "TCP" << true << true;
    QTest::newRow("ordinary user") << "user" << "user" << "TCP" << true << false;
    QTest::newRow("wrong password") << "admin" << "nimda" << "TCP" << false << false;
    QTest::newRow("unknown user") << "nobody" << "admin" << "HTTP" << false << false;
}

// On failure the client raises exactly one window-kind message whose caption ends with the Auth
// function and its authorization error, and leaves the connection closed; on success no message is
// raised and the session holds the login, a user id and the server version.
void TestSignIn::auth()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, protocol);
    QFETCH(bool, signedIn);
    QFETCH(bool, admin);
    RecordingResponder responder;
    FakeView view;
    TdmQiraClientDatas data(&view);
    QCOMPARE(data.Auth(m_server->connectDs(login, password, protocol)), signedIn);
    // Checked in both branches: a failed sign-in must not leave admin rights behind in the root.
    QCOMPARE(m_root->IsAdmin(), admin);
    if (signedIn) {
        QVERIFY(responder.boxes.isEmpty());
        QCOMPARE(m_root->Sess.Login, login);
        QVERIFY(!m_root->Sess.UserID.isEmpty());
        QCOMPARE(data.GetServerVersion(), QStringLiteral("2.3.17"));
    } else {
        QCOMPARE(responder.boxes.size(), 1);
        QCOMPARE(responder.boxes[0].kind, QStringLiteral("window"));
        QVERIFY2(responder.boxes[0].caption.endsWith(QStringLiteral(". Функция Auth.Ошибка авторизации!")),
                 qPrintable(responder.boxes[0].caption));
        QVERIFY(!responder.boxes[0].text.isEmpty());
        QVERIFY(!data.cnQiraCli.Connected());
    }
}

// Switches the user account off through the admin's users dataset, checks that a fresh client
// cannot sign in as that user, then switches it back on; the restore belongs to the test because
// m_server is shared, and the last Auth proves later tests find the user active.
void TestSignIn::inactiveUserIsRefused()
{
    RecordingResponder responder;
    FakeView view;
    {
        TdmQiraClientDatas data(&view);
        QVERIFY(data.Auth(m_server->connectDs(QStringLiteral("admin"), QStringLiteral("admin"))));
        TdmDCUsers &users = *data.dmDCUsers;
        users.Open();
        QVERIFY(users.iqData->Locate(QStringLiteral("login"), QStringLiteral("user")));
        users.iqData->Edit();
        users.iqData->FieldByName(QStringLiteral("active")).SetValue(0);
        users.iqData->Post(); // saves at once
        QVERIFY(responder.boxes.isEmpty());
        // No pending updates after Post shows the change reached the server with no separate apply
        // step.
        QVERIFY(!users.iqData->UpdatesPending());
    }
    TdmQiraClientDatas data(&view);
    QVERIFY(!data.Auth(m_server->connectDs(QStringLiteral("user"), QStringLiteral("user"))));
    // The refusal is reported by exactly one message with a non-empty text.
    QCOMPARE(responder.boxes.size(), 1);
    QVERIFY(!responder.boxes[0].text.isEmpty());

    // switch the user on again for the other tests
    TdmQiraClientDatas admin(&view);
    QVERIFY(admin.Auth(m_server->connectDs(QStringLiteral("admin"), QStringLiteral("admin"))));
    admin.dmDCUsers->Open();
    QVERIFY(admin.dmDCUsers->iqData->Locate(QStringLiteral("login"), QStringLiteral("user")));
    admin.dmDCUsers->iqData->Edit();
    admin.dmDCUsers->iqData->FieldByName(QStringLiteral("active")).SetValue(1);
    admin.dmDCUsers->iqData->Post();
    QVERIFY(admin.Auth(m_server->connectDs(QStringLiteral("user"), QStringLiteral("user"))));
}

// Takes m_server's connection info for its other fields and swaps in the refusing server's port;
// Auth returns false without any message, yet the session keeps the RoleID 7 that server's Hello
// wrote.
void TestSignIn::helloFalseIsSilent()
{
    RecordingResponder responder;
    RefusingHelloServer server;
    FakeView view;
    TdmQiraClientDatas data(&view);
    TConnectDs info = m_server->connectDs(QStringLiteral("x"), QStringLiteral("y"));
    info.Port = server.server->TcpPort();
    QVERIFY(!data.Auth(info));
    QVERIFY(responder.boxes.isEmpty());
    QCOMPARE(m_root->Sess.RoleID, QStringLiteral("7")); // whatever the server put there
}

// The store clock is pinned to a fixed date and time, so the root clock equalling it after sign-in
// shows GetNow follows the server's time and not the local machine's.
void TestSignIn::serverClockBecomesRootClock()
{
    const QDateTime serverTime(QDate(2031, 5, 6), QTime(7, 8, 9));
    TQiraStoreOptions options;
    options.clock = [serverTime] { return serverTime; };
    QiraServerFixture server(true, options);
    FakeView view;
    TdmQiraClientDatas data(&view);
    QVERIFY(data.Auth(server.connectDs(QStringLiteral("admin"), QStringLiteral("admin"))));
    QCOMPARE(m_root->GetNow(), serverTime);
}

// With credentials remembered, creating the main window signs in with no message; the title gains
// its signed-in form, the label shows client and server version 2.3.17 and the alRights action is
// visible.
void TestSignIn::startUpSignsIn()
{
    RecordingResponder responder;
    writeMainSettings(QString::number(m_server->host->TcpPort()), true);
    QPointer<TfmQiraClientMain> window = startMainWindow();
    QCOMPARE(window->windowTitle(), QStringLiteral("QiraClient Desktop - "));
    QCOMPARE(window->lbInfoClient->text(), QStringLiteral("Client Version: 2.3.17 ; Server Version: 2.3.17"));
    QVERIFY(responder.boxes.isEmpty());
    QVERIFY(window->alCommands->action(QStringLiteral("alRights"))->isVisible());
    // Start-up also fills the root's Ver with the product code checked here.
    QCOMPARE(Tzxroot::Instance()->Ver->PoductCode, QStringLiteral("vazoded"));

    // the error grid: time first, with the button that opens the error window
    QHeaderView *header = window->grError->horizontalHeader();
    // Columns are read in visual order with hidden ones skipped, so the list matches what a person
    // sees: time first, then title and message.
    QStringList titles;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            titles << window->errorModel->headerData(logical, Qt::Horizontal).toString();
    }
    QCOMPARE(titles, (QStringList{QStringLiteral("Время"), QStringLiteral("Заголовок"), QStringLiteral("Сообщение")}));
    // Adding an error shows the error panel; the delegate on column 2 is the button that opens
    // that error.
    window->dmQiraClientDatas->AddError(QStringLiteral("Заголовок ошибки"), QStringLiteral("текст"));
    QVERIFY(window->paError->isVisibleTo(window));
    auto *button = qobject_cast<TZxCellButtonDelegate *>(window->grError->itemDelegateForColumn(2));
    QVERIFY(button);
    // Emitting the delegate's signal for row 0, column 2 acts as the button press; the message it
    // raises takes the error's title as its caption.
    emit button->buttonClicked(window->errorModel->index(0, 2));
    QCOMPARE(responder.boxes.last().caption, QStringLiteral("Заголовок ошибки"));
    delete window;
}

void TestSignIn::versionMismatchEndsProgram()
{
    RecordingResponder responder;
    m_root->Ver->Version = QStringLiteral("2.3.17.1");
    writeMainSettings(QString::number(m_server->host->TcpPort()), true);
    TfmQiraClientMain *window = startMainWindow();
    QVERIFY(m_terminated);
    QCOMPARE(window->windowTitle(), QStringLiteral("Qira Client Desktop"));
    QVERIFY(!window->tmRun->isActive());
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("error"));
    QCOMPARE(responder.boxes[0].text,
             QStringLiteral("Версии клиентской и серверной части отличаются!\rЗапрещается запуск приложений разных версий\r"
                            "Работа программы будет завершена...\rВерсия клиентской части: 2.3.17.1\r"
                            "Версия серверной части: 2.3.17\r"));
    delete window;
}

void TestSignIn::portWithLetter_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("a letter") << QStringLiteral("21a");
    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << QStringLiteral("   ");
}

// Lettered, empty and blank ports all fail the same way: one window-kind message reporting a
// conversion error in Connect, the default title, and a version label with no server version.
void TestSignIn::portWithLetter()
{
    QFETCH(QString, port);
    RecordingResponder responder;
    writeMainSettings(port, true);
    TfmQiraClientMain *window = startMainWindow();
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("window"));
    QCOMPARE(responder.boxes[0].caption, QStringLiteral("EConvertError. Функция Connect. Ошибка подключения."));
    QCOMPARE(window->windowTitle(), QStringLiteral("Qira Client Desktop"));
    QCOMPARE(window->lbInfoClient->text(), QStringLiteral("Client Version: 2.3.17"));
    delete window;
}

// After a first sign-in as user, the saved credentials are replaced by admin with SaveAuth 0 and
// the connection is closed; pressing btnConnect must sign in again as user with no login window,
// so reconnection uses the credentials the client already holds and not the settings.
void TestSignIn::reconnectReusesCredentials()
{
    RecordingResponder responder;
    writeMainSettings(QString::number(m_server->host->TcpPort()), true, QStringLiteral("user"), QStringLiteral("user"));
    TfmQiraClientMain *window = startMainWindow();
    QCOMPARE(m_root->Sess.Login, QStringLiteral("user"));
    // forget the remembered credentials: a login window now would wait for a person
    writeMainSettings(QString::number(m_server->host->TcpPort()), false);
    window->dmQiraClientDatas->cnQiraCli.Close();
    window->btnConnect->click();
    QVERIFY(window->dmQiraClientDatas->cnQiraCli.Connected());
    QCOMPARE(m_root->Sess.Login, QStringLiteral("user"));
    // No modal widget: a login window would block here waiting for input.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(window->lbInfoClient->text().endsWith(QStringLiteral(" ; Server Version: 2.3.17")));
    QVERIFY(responder.boxes.isEmpty());
    delete window;
}

void TestSignIn::loginWindowChecks_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty login") << "  " << "x" << "Логин не может быть пустым!";
    QTest::newRow("empty password") << "admin" << " " << "Пароль не может быть пустым!";
}

// Remembered credentials make TfmZxLogins confirm itself when it opens; a blank login or password
// is refused with one message and the window stays open, so the 700 ms timer finds it modal,
// records that and rejects it, making Auth return false.
void TestSignIn::loginWindowChecks()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, message);
    RecordingResponder responder;
    FakeView view;
    TdmQiraClientDatas data(&view);
    data.SetConnectInfo(m_server->connectDs(QString(), QString()));
    // remembered, so the automatic confirmation runs the checks by itself
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       QStringLiteral("{\"Auth\":{\"SaveAuth\":\"1\",\"Login\":\"%1\",\"Password\":\"%2\"}}").arg(login, password));
    auto *window = new TfmZxLogins;
    bool stillOpen = false;
    // Started before Auth, whose modal loop is what lets this timer fire; stillOpen is captured by
    // reference and read only after Auth returns.
    QTimer::singleShot(700, [&stillOpen] {
        auto *login = qobject_cast<TfmZxLogins *>(QApplication::activeModalWidget());
        stillOpen = login != nullptr;
        if (login)
            login->reject();
    });
    // true asks for automatic confirmation of remembered credentials; the next test passes false
    // to make the window wait.
    QVERIFY(!window->Auth(&data, true));
    QVERIFY(stillOpen);
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].text, message);
}

// With automatic confirmation off the window waits even with remembered credentials; values typed
// with blanks are stored in the settings exactly as typed but sent trimmed in the connection info,
// and a second pass with SaveAuth unticked writes SaveAuth 0 and empties both saved fields.
void TestSignIn::loginRemembersAsTypedAndSendsTrimmed()
{
    RecordingResponder responder;
    FakeView view;
    TdmQiraClientDatas data(&view);
    data.SetConnectInfo(m_server->connectDs(QString(), QString()));

    // AutoLogin false: remembered credentials do not confirm by themselves
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       QStringLiteral("{\"Auth\":{\"SaveAuth\":\"1\",\"Login\":\"admin\",\"Password\":\"admin\"}}"));
    auto *waiting = new TfmZxLogins;
    bool waited = false;
    QTimer::singleShot(700, [&waited] {
        auto *login = qobject_cast<TfmZxLogins *>(QApplication::activeModalWidget());
        waited = login != nullptr;
        if (login) {
            login->edLogin->setText(QStringLiteral("  admin "));
            login->edPassword->setText(QStringLiteral(" admin  "));
            login->btnOk->click();
        }
    });
    QVERIFY(waiting->Auth(&data, false));
    QVERIFY(waited);
    QCOMPARE(data.ConnectInfo().User, QStringLiteral("admin"));
    QCOMPARE(ReadSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins")),
             QStringLiteral("{\"Auth\":{\"SaveAuth\":\"1\",\"Login\":\"  admin \",\"Password\":\" admin  \"}}"));

    // unticking erases the remembered login and password
    auto *unticked = new TfmZxLogins;
    // The callback receives the modal login window that Auth opens below and confirms it with
    // saving switched off.
    whenModal([](QWidget *modal) {
        auto *login = qobject_cast<TfmZxLogins *>(modal);
        login->cbSaveAuth->setChecked(false);
        login->btnOk->click();
    });
    QVERIFY(unticked->Auth(&data, false));
    QCOMPARE(ReadSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins")),
             QStringLiteral("{\"Auth\":{\"SaveAuth\":\"0\",\"Login\":\"\",\"Password\":\"\"}}"));
    QVERIFY(responder.boxes.isEmpty());
}

void TestSignIn::loginCancelEndsProgram_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Отмена") << false;
    QTest::newRow("Escape") << true;
}

// The Cancel button and the Escape key are treated the same: Auth returns false and termination is
// requested.
void TestSignIn::loginCancelEndsProgram()
{
    QFETCH(bool, escape);
    FakeView view;
    TdmQiraClientDatas data(&view);
    auto *window = new TfmZxLogins;
    whenModal([escape](QWidget *modal) {
        auto *login = qobject_cast<TfmZxLogins *>(modal);
        if (escape)
            QTest::keyClick(login, Qt::Key_Escape);
        else
            login->btnCancel->click();
    });
    QVERIFY(!window->Auth(&data, true));
    QVERIFY(m_terminated);
}

// Port 1 and no remembered credentials make start-up open the login window, which the zero-delay
// timer rejects once it is modal; after that the window is used only for its settings fields.
void TestSignIn::settingsPageRoundTrip()
{
    RecordingResponder responder;
    writeMainSettings(QStringLiteral("1"), false);
    QTimer::singleShot(0, [] {
        // QTRY_VERIFY spins the event loop until the login dialog is modal, because the zero timer
        // can fire before the dialog opens.
        QTRY_VERIFY(QApplication::activeModalWidget());
        qobject_cast<QDialog *>(QApplication::activeModalWidget())->reject(); // the login window
    });
    TfmQiraClientMain *window = startMainWindow();
    window->edHost->setText(QStringLiteral(" server.local "));
    window->edPort->setText(QStringLiteral(" 2110"));
    window->cbProtocol->setCurrentIndex(window->cbProtocol->findText(QStringLiteral("HTTP")));
    window->edDirProj->setText(QStringLiteral("  /home/пользователь/Документы  "));
    window->SaveSettings();
    // Host and port are saved untrimmed while DirProj is trimmed; the three colour values are
    // written as well although this test never set them.
    QCOMPARE(ReadSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain")),
             QStringLiteral("{\"CliSettings\":{\"Server\":\" server.local \",\"Port\":\" 2110\",\"Protocol\":\"HTTP\","
                            "\"DirProj\":\"/home/пользователь/Документы\",\"ColorDel\":\"12171775\","
                            "\"ColorWorkin\":\"11195903\",\"ColorCurrentPos\":\"7960832\"}}"));
    // Clearing the fields first makes the values checked after RestoreSettings come from the
    // settings entry and not from the widgets.
    window->edHost->clear();
    window->cbProtocol->setCurrentIndex(0);
    window->RestoreSettings();
    QCOMPARE(window->edHost->text(), QStringLiteral(" server.local "));
    QCOMPARE(window->cbProtocol->currentText(), QStringLiteral("HTTP"));

    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain"),
                       QStringLiteral("{\"CliSettings\":{\"Protocol\":\"FTP\"}}"));
    window->RestoreSettings();
    // A protocol not in the list restores as no selection, index -1.
    QCOMPARE(window->cbProtocol->currentIndex(), -1);
    window->SaveSettings(); // no protocol chosen: the failure is reported, nothing written
    QCOMPARE(responder.boxes.last().caption, QStringLiteral("EStringListError. Функция SaveSettings. Ошибка сохранения настроек."));
    // The entry still reads exactly as written, FTP included, so this failed save left it as it
    // was.
    QCOMPARE(ReadSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain")),
             QStringLiteral("{\"CliSettings\":{\"Protocol\":\"FTP\"}}"));
    delete window;
}

// ShowError on an empty table still shows one box with empty caption and text. Errors are listed
// newest first: the one added by QiraError is the first record and its time is not earlier than
// the other's, and QiraError also asks the view to show the panel. Overlong texts are stored, and
// ClearErrorTable empties both the dataset and the model built on it.
void TestSignIn::errorTable()
{
    RecordingResponder responder;
    FakeView view;
    TdmQiraClientDatas data(&view);
    TZxDatasetModel model(data.mtErrors);
    data.ShowError();
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].caption, QString());
    QCOMPARE(responder.boxes[0].text, QString());

    data.AddError(QStringLiteral("Получение файлов"), QStringLiteral("первая"));
    // The short wait usually gives the second error a later time; the check below still accepts
    // equal times.
    QTest::qWait(2);
    data.QiraError(QStringLiteral("Отправка файла"), QStringLiteral("вторая\rстрока"));
    QVERIFY(view.messVisible);
    QCOMPARE(data.mtErrors->RecordCount(), 2);
    data.mtErrors->First();
    QCOMPARE(data.mtErrors->FieldByName(QStringLiteral("Title")).AsString(), QStringLiteral("Отправка файла"));
    const QDateTime newest = data.mtErrors->FieldByName(QStringLiteral("TimeErr")).AsDateTime();
    data.mtErrors->Next();
    QCOMPARE(data.mtErrors->FieldByName(QStringLiteral("MessErr")).AsString(), QStringLiteral("первая"));
    QVERIFY(data.mtErrors->FieldByName(QStringLiteral("TimeErr")).AsDateTime() <= newest);

    data.AddError(QString(20000, u'x'), QString(20000, u'y')); // cut, never refused
    QCOMPARE(data.mtErrors->RecordCount(), 3);

    data.ClearErrorTable();
    QCOMPARE(data.mtErrors->RecordCount(), 0);
    QCOMPARE(model.rowCount(), 0);
    // ClearErrorTable leaves the panel flag as QiraError set it.
    QVERIFY(view.messVisible);
}

// ViewSQL takes no widget argument and acts on whichever widget has focus: a grid over a locally
// made table fails as an invalid cast, a focused button gives a no-control-selected message, and
// once the table is reloaded from its own image the editor opens read-only with text containing
// select.
void TestSignIn::viewSql()
{
    RecordingResponder responder;
    FakeView view;
    TdmQiraClientDatas data(&view);
    QVERIFY(data.Auth(m_server->connectDs(QStringLiteral("admin"), QStringLiteral("admin"))));

    QWidget window;
    auto *grid = new TZxDBGrid(&window);
    auto *button = new QPushButton(QStringLiteral("x"), &window);
    // a table made here, as the error table is: no query behind it
    TZxDataset files(QStringLiteral("iqFiles"));
    files.SetFields({TZxFieldDef::Text(QStringLiteral("fileid"), 100)});
    TZxDatasetModel model(&files);
    grid->setModel(&model);
    window.show();
    grid->setFocus();
    // Focus is handed over by the window system, so the test waits for it before ViewSQL reads it.
    QTRY_VERIFY(grid->hasFocus());
    data.ViewSQL();
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("window"));
    QCOMPARE(responder.boxes[0].caption, QStringLiteral("EInvalidCast. Функция ViewSQL. Ошибка выполнения процедуры."));
    responder.boxes.clear();
    // the same table as the server sends it
    files.LoadFromImage(files.SaveToImage());

    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    data.ViewSQL();
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].text, QStringLiteral("Не выбран элемент управления! (ViewSQL)"));

    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    QString shown;
    bool readOnly = false;
    whenModal([&shown, &readOnly](QWidget *modal) {
        auto *editor = qobject_cast<Tfmzxeditor *>(modal);
        shown = editor->edEditor->text();
        readOnly = editor->edEditor->isReadOnly();
        editor->btnOk->click();
    });
    data.ViewSQL();
    QVERIFY2(shown.contains(QStringLiteral("select"), Qt::CaseInsensitive), qPrintable(shown));
    QVERIFY(readOnly);
    // Still only the box from the button step: the editor opened and closed without raising a new
    // message.
    QCOMPARE(responder.boxes.size(), 1);
}

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
