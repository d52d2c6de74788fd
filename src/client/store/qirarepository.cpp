// The local repository: where each stored file lives on this computer, fetching it
// there when the copy is missing or stale, and opening it.
#include "dmqiraclientdatas.h"

#include "qiraclientview.h"
#include "qiralocalpath.h"
#include "qiraserverclass.h"
#include "qirashellopen.h"
#include "zxbase.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxstoredproc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString noFileMessage() { return QCoreApplication::translate("QiraRepository", "Не выбран файл! (OpenFileQira)"); }

} // namespace

// The trimmed project folder from the connection settings; an empty value means no repository is
// set.
QString TdmQiraClientDatas::repository() const { return ZxTrim(FConnectInfo.DirProj); }

// Runs a server method with FileID and any extra inputs, and returns its return value as text. Any
// EZxError is reported under title and routine, and an empty string is returned, so callers treat
// an empty result as already reported.
QString TdmQiraClientDatas::fileQueryText(const QString &method, const QString &FileID, const QString &title,
                                          const QString &routine,
                                          const std::function<void(TZxStoredProc &)> &moreInputs)
{
    try {
        TZxStoredProc sp(&cnQiraCli, QiraMethod(method));
        sp.Close();
        sp.AddParam(QStringLiteral("FileID"), TZxParamType::String).SetString(FileID);
        if (moreInputs)
            moreInputs(sp);
        sp.ExecProc();
        return sp.ParamByName(ZxReturnValueName).AsString();
    } catch (const EZxError &error) {
        QiraError(title, ZxErrorText(error, routine, ZxPhrase::RemoteCall));
        return {};
    }
}

QString TdmQiraClientDatas::GetClientName(const QString &FileID)
{
    return fileQueryText(QStringLiteral("GetClientFileName"), FileID,
                         QCoreApplication::translate("QiraRepository", "Получение пользовательского названия файла"),
                         QStringLiteral("GetClientName"));
}

// OpenFileQira passes IsExcept as true and uses the answer as the version that names a partial
// download.
QString TdmQiraClientDatas::GetServerName(const QString &FileID, bool IsExcept)
{
    return fileQueryText(QStringLiteral("GetServerFileName"), FileID,
                         QCoreApplication::translate("QiraRepository", "Получение названия файла на сервере"),
                         QStringLiteral("GetServerName"), [IsExcept](TZxStoredProc &sp) {
                             sp.AddParam(QStringLiteral("IsExcept"), TZxParamType::Boolean).SetBoolean(IsExcept);
                         });
}

QString TdmQiraClientDatas::GetSizeFileServer(const QString &FileID)
{
    return fileQueryText(QStringLiteral("GetFileSizeServer"), FileID,
                         QCoreApplication::translate("QiraRepository", "Получение размера файла на сервере"),
                         QStringLiteral("GetSizeFileServer"));
}

// A failure of GetClientName has been reported already; only a refusal from QiraLocalPath is
// reported here.
QString TdmQiraClientDatas::GetLocalFileName(const QString &FileID)
{
    // Without a repository the path would start at the root of the disk.
    if (repository().isEmpty())
        return {};
    const QString clientName = GetClientName(FileID);
    if (clientName.isEmpty())
        return {};
    try {
        return QiraLocalPath(repository(), clientName);
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraRepository", "Получение локального имени файла"),
                  ZxErrorText(error, QStringLiteral("GetLocalFileName"), ZxPhrase::FileOpen));
        return {};
    }
}

// Tells the user the repository is missing and, when a view is attached, opens its repository
// settings.
void TdmQiraClientDatas::RequestRootDir()
{
    ErrorBox(QCoreApplication::translate("QiraRepository", "Не указан каталог для локального хранилища файлов!"));
    if (m_view)
        m_view->ShowRepositorySettings();
}

// Shared precondition of the open operations: a file must be chosen and a repository set. Each
// failing case is reported here.
bool TdmQiraClientDatas::readyForLocalFile(const QString &FileID)
{
    if (ZxTrim(FileID).isEmpty()) {
        ErrorBox(noFileMessage());
        return false;
    }
    if (repository().isEmpty()) {
        RequestRootDir();
        return false;
    }
    return true;
}

// Fetches the file into the repository when needed and opens it if IsOpen. The steps run in order:
// version, local path, server size, folder, size comparison, fetch. Each query that fails has
// reported itself and ends the operation quietly. Other errors are reported under the open title.
void TdmQiraClientDatas::OpenFileQira(const QString &FileID, bool IsOpen, bool IsHideProgress)
{
    if (!readyForLocalFile(FileID))
        return;
    try {
        // The server's name of the content is the version: a cut-off fetch of it goes on.
        const QString version = GetServerName(FileID, true);
        const QString localPath = GetLocalFileName(FileID);
        // An unknown or refused name has been reported; there is nothing to fetch into.
        if (localPath.isEmpty())
            return;
        const QString sizeText = ZxTrim(GetSizeFileServer(FileID));
        // A failed size query has been reported: an empty file must not pass for the copy.
        if (sizeText.isEmpty())
            return;
        const qint64 serverSize = TextToInt64(sizeText);
        const QString folder = QFileInfo(localPath).absolutePath();
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder))
            throw EInOutError(
                QCoreApplication::translate("QiraRepository", "Не удается создать папку \"%1\"").arg(folder));
        // A local copy is taken as current only by size: a local file of 5000 bytes against a
        // server size of "5000" is opened without being fetched.
        const bool current = FileSizeOf(localPath) == serverSize;
        // A failed fetch has been reported; what is at the path is not the server's file.
        if (!current && !GetBigFile(localPath, FileID, serverSize, IsHideProgress, version))
            return;
        if (IsOpen)
            RunFile(localPath);
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraRepository", "Открыть файл"),
                  ZxErrorText(error, QStringLiteral("OpenFileQira"), ZxPhrase::FileOpen));
    }
}

// Opens the copy already on disk without asking the server about it; only when there is no file at
// the local path is it fetched and opened.
void TdmQiraClientDatas::OpenLocalFile(const QString &FileID)
{
    if (!readyForLocalFile(FileID))
        return;
    const QString localPath = GetLocalFileName(FileID);
    if (localPath.isEmpty())
        return;
    if (QFileInfo(localPath).isFile())
        RunFile(localPath);
    else
        OpenFileQira(FileID, true, true);
}

// Opens a file with the system's handler, asking first for programs. The extension is taken from
// the last dot of the file name, not of the folder, and is trimmed and lowercased, so "SETUP.EXE"
// asks. A name with no dot has no extension and opens without asking.
void TdmQiraClientDatas::RunFile(const QString &FileName)
{
    const QString name = QFileInfo(FileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : ZxTrim(name.mid(dot)).toLower();
    if (ext == QStringLiteral(".com") || ext == QStringLiteral(".exe")) {
        const int answer = OkCancelBox(
            QCoreApplication::translate("QiraRepository", "Запуск программы"),
            QCoreApplication::translate("QiraRepository",
                                        "Данный файл является программой.\rПрограмма может нанести вред Вашему компьютеру.\r"
                                        "Не запускайте, которые не уверены, что безопасны для запуска.\rЗапустить программу ?"));
        if (answer != IdOk)
            return;
    }
    ShellOpen(FileName);
}
