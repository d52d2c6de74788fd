/*
 * Holds the client's session with the server: the connection cnQiraCli, two local datasets, and
 * the data-client and tree modules bound to that connection. Auth builds the connection
 * parameters, opens the connection and signs in with Hello, which also stores the session the
 * server returns in the root. m_signIn tracks the sign-in state. renewSession, given to the
 * connection as its renewal callback, uses that state to decide whether to sign in again with the
 * parameters kept in the connection, check the server version and repeat the last file list
 * request.
 */
#include "dmqiraclientdatas.h"

#include "dmzxdataclient.h"
#include "dmzxtrees.h"
#include "qiraclientview.h"
#include "qiraserverclass.h"
#include "zxapplication.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxerror.h"
#include "zxinifile.h"
#include "zxmess.h"
#include "zxremoteerror.h"
#include "zxroot.h"
#include "zxstoredproc.h"

#include <QTime>

namespace {

// A failure of Open that is the server's answer, not the network's: the credentials
// were refused.
bool credentialsRefused(const EZxError &error)
{
    // Every other EZxError counts as the server refusing the credentials.
    return !dynamic_cast<const ERemoteConnectionError *>(&error) && !dynamic_cast<const ERemoteTimeout *>(&error)
           && !dynamic_cast<const ERemoteProtocolError *>(&error);
}

} // namespace

TdmQiraClientDatas::TdmQiraClientDatas(TQiraClientView *view, QObject *owner)
    : QObject(owner), m_view(view)
{
    setObjectName(QStringLiteral("dmQiraClientDatas"));
    mtErrors = new TZxDataset(QStringLiteral("mtErrors"), this);
    ClearErrorTable();
    iqFiles = new TZxDataset(QStringLiteral("iqFiles"), this);
    setupFileList();
    ClearFilter();
    // Each module gets the connection before its Init runs.
    const auto bind = [this](TdmzxDataClients *module) {
        module->Connection = &cnQiraCli;
        module->Init();
    };
    dmDCTabus = new TdmDCTabus(this);
    bind(dmDCTabus);
    // The root's clock now asks the server for the time through GetNow.
    Tzxroot::Instance()->GetNowFunc = [this] { return GetNow(); };
    dmDCRoles = new TdmDCRoles(this);
    dmDCUsers = new TdmDCUsers(this);
    dmDCHistorys = new TdmDCHistorys(this);
    dmTreeRights = new TdmTreeRights(this);
    dmDCFileLists = new TdmDCFileLists(this);
    for (TdmzxDataClients *module : std::initializer_list<TdmzxDataClients *>{
             dmDCRoles, dmDCUsers, dmDCHistorys, dmTreeRights, dmDCFileLists})
        bind(module);
    m_trees = new TdmZxTrees(this);
    m_trees->SetConnection(&cnQiraCli);
    // renewSession is handed to the connection as its renewal callback.
    cnQiraCli.SetRenewal([this] { renewSession(); });
}

TdmQiraClientDatas::~TdmQiraClientDatas()
{
    // The root outlives this module: its clock must not call into a dead connection.
    Tzxroot::Instance()->GetNowFunc = nullptr;
    cnQiraCli.Close();
}

QStringList TdmQiraClientDatas::ConnectionParams(const TConnectDs &info)
{
    // A hand-typed "https" must not quietly fall back to sending in the clear.
    const bool tls = info.Protocol.compare(QStringLiteral("HTTPS"), Qt::CaseInsensitive) == 0;
    // Only the exact text "TCP" selects tcp/ip. "https" in any case selects https, and anything
    // else, "tcp" included, falls to http. The password is sent as its TextMD5 digest.
    QStringList params{QStringLiteral("DriverID=DS"),
                       QStringLiteral("Port=") + QString::number(info.Port),
                       QStringLiteral("Server=") + ZxTrim(info.Server),
                       info.Protocol == QStringLiteral("TCP") ? QStringLiteral("Protocol=tcp/ip")
                       : tls                                  ? QStringLiteral("Protocol=https")
                                                              : QStringLiteral("Protocol=http"),
                       QStringLiteral("User_Name=") + ZxTrim(info.User),
                       QStringLiteral("Password=") + TextMD5(info.Password)};
    // A trusted certificate parameter is added only to TLS connections, and only when
    // TrustedCertParam gives one.
    if (const QString trusted = TrustedCertParam(); tls && !trusted.isEmpty())
        params.append(trusted);
    return params;
}

bool TdmQiraClientDatas::Auth(const TConnectDs &ConnectInp)
{
    try {
        // Any open connection is closed first. FConnectInfo is kept even when the sign-in then
        // fails.
        cnQiraCli.Close();
        cnQiraCli.Params() = ConnectionParams(ConnectInp);
        FConnectInfo = ConnectInp;
        cnQiraCli.Open();
        // A refused Hello returns false without a message and leaves m_signIn as it was.
        const bool signedIn = cnQiraCli.Connected() && Hello(ConnectInp);
        if (signedIn)
            m_signIn = TSignIn::SignedIn;
        return signedIn;
    } catch (const EZxError &error) {
        ShowErrorWin(tr("%1. Функция Auth.Ошибка авторизации!").arg(error.className()), error.message());
        return false;
    }
}

bool TdmQiraClientDatas::Hello(const TConnectDs &ConnectInfo)
{
    return hello(ConnectInfo.User, TextMD5(ConnectInfo.Password));
}

bool TdmQiraClientDatas::hello(const QString &login, const QString &passwordDigest)
{
    TZxSessionInfo session;
    session.Login = login;
    session.PasswdMd5 = passwordDigest;
    TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("Hello")));
    // ConnectInfo goes both ways: the encoded login and digest go in, and the server's session
    // comes back in it.
    sp.AddParam(QStringLiteral("ConnectInfo"), TZxParamType::String, TZxParamDir::InputOutput)
        .SetString(GetZxSessionInfo(session));
    sp.ExecProc();
    const bool accepted = sp.ParamByName(ZxReturnValueName).AsBoolean();
    // The server completes the session in the same parameter, whatever its answer.
    Tzxroot::Instance()->Sess = DecodeZxSessionInfo(sp.ParamByName(QStringLiteral("ConnectInfo")).AsString());
    return accepted;
}

QDateTime TdmQiraClientDatas::GetNow()
{
    TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("GetNow")));
    sp.Close();
    sp.ExecProc();
    return sp.ParamByName(ZxReturnValueName).AsDateTime();
}

QString TdmQiraClientDatas::GetServerVersion()
{
    TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("getVersion")));
    sp.ExecProc();
    return sp.ParamByName(ZxReturnValueName).AsString();
}

bool TdmQiraClientDatas::VersionAccepted(const QString &serverVersion)
{
    const QString clientVersion = Tzxroot::Instance()->Ver->Version;
    // Versions must match exactly as strings.
    if (clientVersion == serverVersion)
        return true;
    // m_signIn is reset first, so a renewal during shutdown stops at its first check instead of
    // signing in again.
    m_signIn = TSignIn::None;
    if (m_view)
        m_view->ProgramEnding();
    ErrorBox(tr("Версии клиентской и серверной части отличаются!\rЗапрещается запуск приложений разных версий\r"
                "Работа программы будет завершена...\rВерсия клиентской части: %1\rВерсия серверной части: %2\r")
                 .arg(clientVersion, serverVersion));
    TerminateApplication();
    return false;
}

void TdmQiraClientDatas::Disconnect()
{
    m_signIn = TSignIn::None;
    cnQiraCli.Close();
}

void TdmQiraClientDatas::ReportRestored()
{
    if (!m_view)
        return;
    m_view->ShowMemo(true);
    m_view->AddMemoLine(QTime::currentTime().toString(QStringLiteral("HH:mm:ss "))
                        + tr("Соединение с сервером восстановлено"));
}

void TdmQiraClientDatas::renewSession()
{
    // With no sign-in there is nothing to renew. A refused sign-in waits for the user to sign in
    // again rather than retrying the same credentials.
    if (m_signIn == TSignIn::None)
        throw ERemoteConnectionError(tr("Нет соединения с сервером"));
    if (m_signIn == TSignIn::Refused) {
        if (m_view)
            m_view->RequestSignIn();
        throw ERemoteConnectionError(tr("Нет соединения с сервером: нужно войти заново"));
    }
    // The connection still holds the login and the password digest of the last
    // sign-in; the password as typed is not needed.
    try {
        cnQiraCli.Open();
    } catch (const EZxError &error) {
        // A network failure leaves m_signIn unchanged, so the next renewal tries again. A refusal
        // marks it, so later renewals stop contacting the server. The exception is rethrown with
        // its own type either way.
        if (credentialsRefused(error)) {
            m_signIn = TSignIn::Refused;
            if (m_view)
                m_view->RequestSignIn();
        }
        throw;
    }
    // The Password parameter already holds the digest from ConnectionParams, so it goes to hello
    // unchanged.
    if (!hello(cnQiraCli.ParamValue(QStringLiteral("User_Name")), cnQiraCli.ParamValue(QStringLiteral("Password"))))
        throw ERemoteConnectionError(tr("Сервер не зарегистрировал пользователя %1 при повторном входе")
                                         .arg(cnQiraCli.ParamValue(QStringLiteral("User_Name"))));
    // A version mismatch ends the program through VersionAccepted. The connection is then closed
    // and the renewal fails.
    if (!VersionAccepted(GetServerVersion())) {
        cnQiraCli.Close();
        throw ERemoteConnectionError(tr("Версии клиентской и серверной части отличаются"));
    }
    // RefreshFiles reads the session's last list again; a new session has none yet.
    if (!m_lastListJson.isEmpty()) {
        try {
            TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("GetFiles")));
            // The session's last list filter is sent again, so the new session has a list for
            // RefreshFiles to read.
            sp.AddParam(QStringLiteral("QiraFilter"), TZxParamType::String).SetString(m_lastListJson);
            sp.ExecProc();
        } catch (const EZxError &) {
            // A refusal (the branch is gone, a right withdrawn) is RefreshFiles' to report.
            if (!cnQiraCli.Connected())
                throw;
        }
    }
    // Reached only once the connection is open, signed in and on a matching version.
    ReportRestored();
}

TTreeRights TdmQiraClientDatas::GetTreeRight(const QString &TreeID)
{
    TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("GetRights")));
    sp.AddParam(QStringLiteral("TreeID"), TZxParamType::String).SetString(TreeID);
    sp.ExecProc();
    // The rights come back as an encoded string in the return value and are decoded here.
    return DecodeZxTreeRights(sp.ParamByName(ZxReturnValueName).AsString());
}
