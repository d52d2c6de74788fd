// The main window against qira-server run as a process, which the tests stop and start
// again on the same store and ports: the next action signs in again by itself and the
// window keeps what it showed; a call cut off is not sent twice.
#include "tst_transferfixture.h"

#include "dmzxdataclient.h"
#include "fmqiraclientmains.h"
#include "fmzxlogin.h"
#include "frmzxtrees.h"
#include "qiraserverclass.h"
#include "recordingresponder.h"
#include "serverprocess.h"
#include "whenmodal.h"
#include "zxapplication.h"
#include "zxauthenticator.h"
#include "zxcallcontext.h"
#include "zxdispatcher.h"
#include "zxinifile.h"
#include "zxremoteserver.h"
#include "zxroot.h"
#include "zxtreeview.h"
#include "zxactions.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

const QString Restored = QStringLiteral("Соединение с сервером восстановлено");

class FakeView : public TQiraClientView
{
public:
    void ShowMess(bool) override {}
};

// A server of another version on the given TCP port: it takes any sign-in. A fault only
// a fake can make.
class OtherVersionServer : public TZxAuthenticator
{
public:
    explicit OtherVersionServer(quint16 port)
    {
        dispatcher.SetAuthenticator(this);
        dispatcher.AddMethod(QiraServerClass, QStringLiteral("Hello"),
                             {{QStringLiteral("ConnectInfo"), TZxParamType::String, TZxParamDir::InputOutput},
                              {ZxReturnValueName, TZxParamType::Boolean, TZxParamDir::Result}},
                             [](TZxCallContext &c) { c.Param(ZxReturnValueName).SetBoolean(true); });
        dispatcher.AddMethod(QiraServerClass, QStringLiteral("getVersion"),
                             {{ZxReturnValueName, TZxParamType::String, TZxParamDir::Result}},
                             [](TZxCallContext &c) { c.Param(ZxReturnValueName).SetString(QStringLiteral("2.4.0")); });
        TZxServerOptions options;
        options.Address = QHostAddress::LocalHost;
        options.TcpPort = port;
        options.HttpPort = -1;
        server = std::make_unique<TZxRemoteServer>(dispatcher, options);
        server->Start();
    }
    ~OtherVersionServer() override { server->Stop(); }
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

class TestReconnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void actionAfterRestart_data();
    void actionAfterRestart();
    void expiredHttpSessionIsRenewed();
    void cutCallIsNotSentAgain();
    void otherVersionEndsProgram();
    void changedPasswordOpensLoginWindow();

private:
    // Starts the server on the store and ports of this run (any free ports the first time).
    void startServer(const QStringList &more = {});
    void stopServer();
    TfmQiraClientMain *startWindow(const QString &protocol, quint16 port,
                                   const QString &login = QStringLiteral("admin"));
    void openBranch(const QString &name);
    void refresh();
    int restoredLines() const;
    int logged(const QString &method);

    QTemporaryDir m_dir;
    quint16 m_tcpPort = 0;
    quint16 m_httpPort = 0;
    std::unique_ptr<ServerRun> m_run;
    std::unique_ptr<Tzxroot> m_root;
    std::unique_ptr<TfmQiraClientMain> m_window;
    bool m_terminated = false;
};

void TestReconnect::initTestCase()
{
    SetTerminateHandler([this] { m_terminated = true; });
    // The HTTP listener has no "any free port" of its own (0 switches it off).
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_httpPort = probe.serverPort();
    probe.close();
    startServer({QStringLiteral("--demo")});
    stopServer();
}

void TestReconnect::init()
{
    m_root = std::make_unique<Tzxroot>();
    SetSettingsFilePath(m_dir.filePath(QStringLiteral("client.ini")));
    m_root->Init();
    m_terminated = false;
}

void TestReconnect::cleanup()
{
    m_window.reset();
    QTest::qWait(0);
    m_root.reset();
    if (m_run)
        stopServer();
}

void TestReconnect::startServer(const QStringList &more)
{
    m_run = std::make_unique<ServerRun>(QStringList{QStringLiteral("--data"), m_dir.filePath(QStringLiteral("store")),
                                                    QStringLiteral("--port"), QString::number(m_tcpPort),
                                                    QStringLiteral("--http-port"), QString::number(m_httpPort)}
                                        + more);
    const quint16 port = m_run->waitForPort();
    QVERIFY2(port, qPrintable(m_run->output() + m_run->errors()));
    m_tcpPort = port;
    m_httpPort = m_run->httpPort();
}

void TestReconnect::stopServer()
{
    QCOMPARE(m_run->finish(SIGTERM), 0);
    m_run.reset();
}

TfmQiraClientMain *TestReconnect::startWindow(const QString &protocol, quint16 port, const QString &login)
{
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain"),
                       QStringLiteral("{\"CliSettings\":{\"Server\":\"127.0.0.1\",\"Port\":\"%1\",\"Protocol\":\"%2\"}}")
                           .arg(port)
                           .arg(protocol));
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       QStringLiteral("{\"Auth\":{\"SaveAuth\":\"1\",\"Login\":\"%1\",\"Password\":\"%1\"}}").arg(login));
    m_window.reset(new TfmQiraClientMain);
    // the tree is built 300 ms after the start
    [this] { QTRY_VERIFY(m_window->frmZxTrees->TreeView->model()->rowCount() > 0); }();
    return m_window.get();
}

void TestReconnect::openBranch(const QString &name)
{
    QAbstractItemModel *tree = m_window->frmZxTrees->TreeView->model();
    for (int row = 0; row < tree->rowCount(); ++row) {
        const QModelIndex index = tree->index(row, 0);
        if (index.data().toString().startsWith(name)) {
            m_window->frmZxTrees->TreeView->setCurrentIndex(index);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no branch ") + name));
}

// "Обновить" and the deferred fetch it starts.
void TestReconnect::refresh()
{
    m_window->btnRefresh->click();
    QTRY_VERIFY(!m_window->tmGetTable->isActive());
}

int TestReconnect::restoredLines() const { return int(m_window->meInfo->toPlainText().count(Restored)); }

// How many lines of the server's log name the method (a pattern of what follows the
// class name).
int TestReconnect::logged(const QString &method)
{
    return int(m_run->output().count(QRegularExpression(QStringLiteral(" TQiraServerClass\\.%1\\b").arg(method))));
}

void TestReconnect::actionAfterRestart_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::newRow("TCP") << "TCP";
    QTest::newRow("HTTP") << "HTTP";
}

// What a person does: the server stops, "Обновить" gives one error row; the server
// starts again, "Обновить" shows the list, with one line saying so and no window.
void TestReconnect::actionAfterRestart()
{
    QFETCH(QString, protocol);
    RecordingResponder responder;
    startServer();
    TfmQiraClientMain *window = startWindow(protocol, protocol == QStringLiteral("TCP") ? m_tcpPort : m_httpPort);
    TdmQiraClientDatas &data = *window->dmQiraClientDatas;
    openBranch(QStringLiteral("Общие документы"));
    const int rows = data.iqFiles->RecordCount();
    QVERIFY(rows > 0);
    data.iqFiles->MoveTo(1);
    const QString current = data.CurrentFileID();
    const QString branch = window->SelectedTreeID();
    const QString filter = GetQiraFilterJson(data.FilterQira);
    const int branches = window->frmZxTrees->TreeView->model()->rowCount();
    const QString session = m_root->Sess.UserID;

    stopServer();
    refresh();
    QCOMPARE(errorRows(data).size(), 1);
    QVERIFY2(errorRows(data).first().contains(QStringLiteral("Функция GetFiles")), qPrintable(errorRows(data).first()));
    QCOMPARE(restoredLines(), 0);
    QCOMPARE(data.iqFiles->RecordCount(), rows); // what was shown stays

    startServer();
    refresh();
    QCOMPARE(errorRows(data).size(), 1);
    QCOMPARE(restoredLines(), 1);
    QVERIFY(window->meInfo->isVisibleTo(window));
    QCOMPARE(data.iqFiles->RecordCount(), rows);
    QCOMPARE(data.CurrentFileID(), current);
    QCOMPARE(window->SelectedTreeID(), branch);
    QCOMPARE(GetQiraFilterJson(data.FilterQira), filter);
    QCOMPARE(window->frmZxTrees->TreeView->model()->rowCount(), branches);
    QCOMPARE(m_root->Sess.UserID, session);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(responder.boxes.isEmpty());

    // The new session knows the list: reading it again works, and so does the next action.
    window->alCommands->action(QStringLiteral("alRefreshTable"))->trigger();
    QVERIFY(responder.boxes.isEmpty());
    QCOMPARE(data.iqFiles->RecordCount(), rows);
    refresh();
    QCOMPARE(errorRows(data).size(), 1);
    QCOMPARE(restoredLines(), 1);
}

void TestReconnect::expiredHttpSessionIsRenewed()
{
    RecordingResponder responder;
    startServer({QStringLiteral("--session-timeout"), QStringLiteral("1")});
    TfmQiraClientMain *window = startWindow(QStringLiteral("HTTP"), m_httpPort);
    TdmQiraClientDatas &data = *window->dmQiraClientDatas;
    openBranch(QStringLiteral("Общие документы"));
    const int rows = data.iqFiles->RecordCount();
    QVERIFY(rows > 0);
    QTest::qWait(2000); // the idle session ends meanwhile

    refresh();
    QVERIFY2(errorRows(data).isEmpty(), qPrintable(errorRows(data).join(u'\n')));
    QCOMPARE(data.iqFiles->RecordCount(), rows);
    QCOMPARE(restoredLines(), 1);
    QVERIFY(responder.boxes.isEmpty());
    // refused for the unknown session once, then signed in again and run
    QTRY_COMPARE(logged(QStringLiteral("GetFiles [0-9.]+ ms ERemoteNotConnected")), 1);
    QTRY_COMPARE(logged(QStringLiteral("Hello [0-9.]+ ms ok")), 2);
}

// A reply cut off halfway: the call may have run, so it fails and is not sent again;
// the next action works on a new connection.
void TestReconnect::cutCallIsNotSentAgain()
{
    RecordingResponder responder;
    startServer();
    WireProxy proxy(m_tcpPort);
    TfmQiraClientMain *window = startWindow(QStringLiteral("TCP"), proxy.port());
    TdmQiraClientDatas &data = *window->dmQiraClientDatas;
    openBranch(QStringLiteral("Общие документы"));
    const int rows = data.iqFiles->RecordCount();
    QTRY_COMPARE(logged(QStringLiteral("GetKolRows")), 0);

    proxy.setCutMidReply(true);
    proxy.setReplyHook(
        [](const WireProxy::Call &call, TZxRemoteMessage &) { return call.method != QStringLiteral("GetKolRows"); });
    window->btnStat->click();
    QCOMPARE(errorRows(data).size(), 1);
    QVERIFY2(errorRows(data).first().contains(QStringLiteral("ERemoteConnectionError. Функция GetKolRows.")),
             qPrintable(errorRows(data).first()));
    proxy.setReplyHook({});

    refresh();
    QCOMPARE(errorRows(data).size(), 1);
    QCOMPARE(data.iqFiles->RecordCount(), rows);
    QCOMPARE(restoredLines(), 1);
    QCOMPARE(proxy.calls(QStringLiteral("GetKolRows")).size(), 1);
    QTRY_COMPARE(logged(QStringLiteral("GetKolRows")), 1);
    QVERIFY(responder.boxes.isEmpty());
}

void TestReconnect::otherVersionEndsProgram()
{
    RecordingResponder responder;
    startServer();
    TfmQiraClientMain *window = startWindow(QStringLiteral("TCP"), m_tcpPort);
    stopServer();
    OtherVersionServer other(m_tcpPort);

    refresh();
    QVERIFY(m_terminated);
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("error"));
    QCOMPARE(responder.boxes[0].text,
             QStringLiteral("Версии клиентской и серверной части отличаются!\rЗапрещается запуск приложений разных версий\r"
                            "Работа программы будет завершена...\rВерсия клиентской части: 2.3.17\r"
                            "Версия серверной части: 2.4.0\r"));
    QVERIFY(!window->tmGetTable->isActive());
    QVERIFY(!window->dmQiraClientDatas->cnQiraCli.Connected());
    // nothing more goes to that server while the program ends
    window->btnStat->click();
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(restoredLines(), 0);
}

// The password changed while the server was down: the action fails with the sign-in's
// refusal and the login window opens, waiting for the new password.
void TestReconnect::changedPasswordOpensLoginWindow()
{
    RecordingResponder responder;
    startServer();
    TfmQiraClientMain *window = startWindow(QStringLiteral("TCP"), m_tcpPort, QStringLiteral("user"));
    TdmQiraClientDatas &data = *window->dmQiraClientDatas;
    {
        FakeView view;
        TdmQiraClientDatas admin(&view);
        TConnectDs info = data.ConnectInfo();
        info.User = QStringLiteral("admin");
        info.Password = QStringLiteral("admin");
        QVERIFY(admin.Auth(info));
        admin.dmDCUsers->Open();
        QVERIFY(admin.dmDCUsers->iqData->Locate(QStringLiteral("login"), QStringLiteral("user")));
        admin.dmDCUsers->iqData->Edit();
        admin.dmDCUsers->iqData->FieldByName(QStringLiteral("password")).SetValue(TextMD5(QStringLiteral("новый")));
        admin.dmDCUsers->iqData->Post();
    }
    stopServer();
    startServer();

    window->btnStat->click();
    QCOMPARE(errorRows(data).size(), 1);
    QVERIFY2(errorRows(data).first().contains(QStringLiteral("Неверное имя пользователя или пароль")),
             qPrintable(errorRows(data).first()));
    // opened after the action, waiting for the person although the old password is remembered
    bool asked = false;
    QString login;
    whenModal([&asked, &login](QWidget *modal) {
        QPointer<TfmZxLogins> window = qobject_cast<TfmZxLogins *>(modal);
        QTest::qWait(600); // longer than the automatic confirmation would take
        asked = window && QApplication::activeModalWidget() == window;
        if (!asked)
            return;
        login = window->edLogin->text();
        window->edPassword->setText(QStringLiteral("новый"));
        window->btnOk->click();
    });
    QTRY_VERIFY(asked);
    QCOMPARE(login, QStringLiteral("user"));
    QTRY_COMPARE(restoredLines(), 1);
    QVERIFY(responder.boxes.isEmpty());
    QCOMPARE(m_root->Sess.Login, QStringLiteral("user"));

    window->btnStat->click();
    QCOMPARE(errorRows(data).size(), 1);
    QTRY_COMPARE(logged(QStringLiteral("GetKolRows")), 1);
}

QTEST_MAIN(TestReconnect)
#include "tst_reconnect.moc"
