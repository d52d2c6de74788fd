// A document's versions, saved or restored, and its preview: the server makes the
// picture on request, for one file or for every file of a branch, and it arrives with
// the file list.
#include "dmqiraclientdatas.h"

#include "fmhistoryqira.h"

#include "dmzxdataclient.h"
#include "qirabranchwalk.h"
#include "qiraserverclass.h"
#include "savefiledialog.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxroot.h"
#include "zxstoredproc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

void TdmQiraClientDatas::ShowHostory(const QString &FileIDInp)
{
    try {
        // The window is held by the pointer while its history loads. If loading throws, the window
        // is destroyed before the error box.
        auto window = std::make_unique<TfmHistoryQiras>(this, QApplication::activeWindow());
        window->GetSQLHistory(FileIDInp);
        // The window frees itself once its modal run has returned.
        window.release()->exec();
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraHistory", "Показать историю"),
                  ZxErrorText(error, QStringLiteral("ShowHostory"), ZxPhrase::LocalStep));
    }
}

// Works in two calls: it first asks the server for the size of the history entry, then fetchRanges
// downloads that many bytes into FileNameInp. A failed size query is reported here and gives
// false.
bool TdmQiraClientDatas::GetHistoryFile(const QString &FileNameInp, const QString &HistID, bool IsHideProgress)
{
    TRangeSource source;
    source.Method = QStringLiteral("GetHistoryFilePart");
    source.AddParams = [HistID](TZxStoredProc &sp) {
        sp.AddParam(QStringLiteral("HistID"), TZxParamType::String).SetString(HistID);
    };
    // An entry's content never changes: its identifier names the version for good.
    source.Version = HistID;
    qint64 size = 0;
    try {
        TZxStoredProc sp(&cnQiraCli, QiraMethod(source.Method));
        source.AddParams(sp);
        // An empty range asks for the entry's size alone.
        sp.AddParam(QStringLiteral("PosFrom"), TZxParamType::Int64).SetLargeInt(1);
        sp.AddParam(QStringLiteral("PosTo"), TZxParamType::Int64).SetLargeInt(0);
        sp.AddParam(QStringLiteral("FileSize"), TZxParamType::String, TZxParamDir::Output);
        sp.ExecProc();
        // The size arrives as text and is trimmed before conversion.
        size = TextToInt64(ZxTrim(sp.ParamByName(QStringLiteral("FileSize")).AsString()));
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraHistory", "Копирование файла"),
                  ZxErrorText(error, QStringLiteral("GetHistoryFile"), ZxPhrase::RemoteRun));
        return false;
    }
    // The transfer itself, with its progress and its errors, is left to fetchRanges under the same
    // method and parameters.
    return fetchRanges(FileNameInp, source, size, IsHideProgress, QStringLiteral("GetHistoryFile"));
}

bool TdmQiraClientDatas::SaveVersionAs(const QString &FileID, const QString &HistID)
{
    if (ZxTrim(HistID).isEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraHistory", "Не выбрана версия файла! (SaveVersionAs)"));
        return false;
    }
    // The file's own name is the one offered; the server's name may hold branch folders.
    const QString clientName = GetClientName(FileID);
    // Keeps the text after the last backslash and then after the last slash, so "a\b/c.dwg" offers
    // "c.dwg".
    const QString suggested = clientName.section(u'\\', -1).section(u'/', -1);
    const QString path =
        TSaveFileDialog::Execute(QCoreApplication::translate("QiraHistory", "Сохранить версию как"), suggested);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return false;
    return GetHistoryFile(path, HistID, true);
}

// Uploads an older version's content as a new version of the file. It locks the list row and
// refuses when another user holds the file. After confirmation it downloads the version to a
// temporary folder, holds the file if nobody did, and sends the copy. A hold taken here is given
// back if the send fails.
bool TdmQiraClientDatas::RestoreVersion(const QString &FileID, const QString &HistID)
{
    const QString title = QCoreApplication::translate("QiraHistory", "Восстановление версии");
    if (ZxTrim(HistID).isEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraHistory", "Не выбрана версия файла! (RestoreVersion)"));
        return false;
    }
    // An empty id means lockRow stopped the restore. The holder is then read from the current row
    // of dmDCFileLists.
    const QString fileId = lockRow(QStringLiteral("RestoreVersion"), title, FileID, true);
    if (fileId.isEmpty())
        return false;
    const QString holder = ZxTrim(dmDCFileLists->iqData->FieldByName(QStringLiteral("working_user")).AsString());
    const QString login = Tzxroot::Instance()->Sess.Login;
    // The restore goes ahead only when nobody or the current user holds the file.
    if (!holder.isEmpty() && holder != login) {
        ErrorBox(QCoreApplication::translate("QiraHistory", "Данный файл взят в работу другим пользователем (%1)! "
                                                            "Версию можно восстановить, когда файл будет освобожден.")
                     .arg(holder));
        return false;
    }
    QString question = QCoreApplication::translate(
        "QiraHistory", "Содержимое выбранной версии будет сохранено на сервере как новая версия файла.");
    // The extra warning appears only when the current user holds the file.
    if (holder == login)
        question += u'\r'
                    + QCoreApplication::translate("QiraHistory",
                                                  "Файл взят Вами в работу: после восстановления он будет освобожден, "
                                                  "а несохраненные изменения останутся только в локальной копии.");
    question += u'\r' + QCoreApplication::translate("QiraHistory", "Восстановить эту версию ?");
    if (OkCancelBox(QCoreApplication::translate("QiraHistory", "Восстановить эту версию"), question) != IdOk)
        return false;
    // The folder and the downloaded copy are removed when the method returns, whichever way it
    // ends.
    const QTemporaryDir scratch;
    if (!scratch.isValid()) {
        QiraError(title, QCoreApplication::translate("QiraHistory", "Не удается создать временную папку: %1")
                             .arg(scratch.errorString()));
        return false;
    }
    const QString copy = scratch.filePath(QStringLiteral("version"));
    if (!GetHistoryFile(copy, HistID, true))
        return false;
    // The file is held only while the old content travels; EndChange releases it, as at
    // every check-in, and a failed upload gives back a lock taken here.
    bool taken = false;
    bool sent = false;
    try {
        // The file is held here only when nobody held it. A hold the user already had is left for
        // the check-in to release.
        if (holder.isEmpty()) {
            setHolder(true);
            taken = true;
        }
        sent = SendFileToServer(fileId, copy, QString());
    } catch (const EZxError &error) {
        QiraError(title, ZxErrorText(error, QStringLiteral("RestoreVersion"), ZxPhrase::FileSend));
    }
    // A hold is given back only if it was taken here and the send failed.
    if (taken && !sent) {
        try {
            setHolder(false);
        } catch (const EZxError &error) {
            QiraError(title, ZxErrorText(error, QStringLiteral("RestoreVersion"), ZxPhrase::RemoteCall));
        }
    }
    // The list is reloaded whenever the holder or the content may have changed, so the grid shows
    // the current holder.
    if (taken || sent)
        GetFiles(FilterQira.IsRecursive);
    return sent;
}

// Asks the server to make one file's preview. Errors are reported here and not thrown, so a branch
// walk goes on after a failure.
void TdmQiraClientDatas::CreatePreview(const QString &FileID)
{
    if (ZxTrim(FileID).isEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraHistory", "Не выбран файл! (CreatePreview)"));
        return;
    }
    try {
        TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("CreatePreview")));
        sp.AddParam(QStringLiteral("FileID"), TZxParamType::String).SetString(FileID);
        sp.ExecProc();
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraHistory", "Создание миниатюры"),
                  ZxErrorText(error, QStringLiteral("CreatePreview"), ZxPhrase::Thumbnail));
    }
}

void TdmQiraClientDatas::CreatePreviewAll(bool IsRecursive)
{
    // The walk needs neither a loaded file list nor a local repository, since the previews are
    // made on the server. The list is read again at the end, so the new previews appear in it.
    TQiraBranchWalk walk;
    walk.Name = QStringLiteral("CreatePreviewAll");
    walk.ErrorTitle = QCoreApplication::translate("QiraHistory", "Создание миниатюр ветви");
    walk.ClearsErrors = true;
    walk.RefreshAtEnd = true;
    WalkBranch(walk, IsRecursive, [this](const QString &fileId) { CreatePreview(fileId); });
}
