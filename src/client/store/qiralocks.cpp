// Work locks: taking a file into work, checking the edited copy in as a new version,
// cancelling; for one file and, through the branch walk, for every file of a branch.
#include "dmqiraclientdatas.h"

#include "dmzxdataclient.h"
#include "qirabranchwalk.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxroot.h"

#include <QCoreApplication>

namespace {

const QString FileIdField = QStringLiteral("fileid");
const QString TreeIdField = QStringLiteral("treeid");
const QString HolderField = QStringLiteral("working_user");
const QString SinceField = QStringLiteral("date_working");

// The server's class for a lock write it refuses; its message names the holder.
const QString LockRefusal = QStringLiteral("EQiraLockError");

// Gives the named field of the current row as text, or an empty string when the dataset has no
// rows or lacks the field. Callers can therefore compare the result without checking either case.
QString currentText(TZxDataset &rows, const QString &name)
{
    if (rows.IsEmpty())
        return {};
    const TZxField *field = rows.FindField(name);
    return field ? field->AsString() : QString();
}

// The login of the current session, compared with the working_user field to tell the signed-in
// user's locks from those of others.
QString signedInLogin() { return Tzxroot::Instance()->Sess.Login; }

// The lock operations' walks start with a clean error table and end with the list read
// again.
TQiraBranchWalk lockWalk(const QString &name, const QString &title)
{
    TQiraBranchWalk walk;
    walk.Name = name;
    walk.ErrorTitle = title;
    walk.ClearsErrors = true;
    walk.RefreshAtEnd = true;
    return walk;
}

} // namespace

// Finds the file a lock operation acts on and checks the write right of its branch. It returns the
// trimmed file id, or an empty string once it has reported why not. On success the cursor of
// dmDCFileLists->iqData stands on the file's row, which the callers then read and write.
QString TdmQiraClientDatas::lockRow(const QString &Operation, const QString &Title, const QString &FileIDInp,
                                    bool IsGetData, const std::function<bool()> &BeforeLoad)
{
    TZxDataset &fileRows = *dmDCFileLists->iqData;
    QString fileId = ZxTrim(FileIDInp);
    QString branch;
    // With no id given, the selected row of iqFiles supplies both the file and its branch.
    if (fileId.isEmpty()) {
        if (iqFiles->IsEmpty()) {
            ErrorBox(QCoreApplication::translate("QiraLocks", "Не выбран файл! (%1)").arg(Operation));
            return {};
        }
        fileId = ZxTrim(currentText(*iqFiles, FileIdField));
        branch = currentText(*iqFiles, TreeIdField);
    } else if (currentText(fileRows, FileIdField) == fileId) {
        // Inside a walk: the walked file's own branch, not that of the list's cursor.
        branch = currentText(fileRows, TreeIdField);
    }
    // Checks WFile in the branch's rights and reports a refusal once: as a box for a single call
    // (IsGetData) and as a QiraError entry inside a walk.
    const auto mayWrite = [&](const QString &treeId) {
        if (GetTreeRight(treeId).WFile)
            return true;
        const QString refusal =
            QCoreApplication::translate("QiraLocks", "У Вас нет прав редактирования этого файла!");
        // A walk goes on with the next file; a box for every file would hold it up.
        if (IsGetData)
            ErrorBox(refusal);
        else
            QiraError(Title, refusal + QStringLiteral(" (") + fileId + u')');
        return false;
    };
    // When the branch is already known, the right is checked before anything is loaded, so a
    // refused file costs no server call.
    if (!branch.isEmpty() && !mayWrite(branch))
        return {};
    if (IsGetData) {
        // BeforeLoad runs only for a single call and may cancel without any message; a false
        // result from GetFileList also ends the operation with an empty result.
        if (BeforeLoad && !BeforeLoad())
            return {};
        if (!GetFileList(fileId, QString(), -1, 0, false))
            return {};
    }
    // The field check comes first because Locate needs the field to exist. A miss means the loaded
    // list does not hold this id.
    if (!fileRows.FindField(FileIdField) || !fileRows.Locate(FileIdField, fileId)) {
        QiraError(Title, QCoreApplication::translate("QiraLocks", "Файл %1 не найден на сервере! Операция отменена.")
                             .arg(fileId));
        return {};
    }
    // The branch was unknown before the load: a given id whose row was not the current one. It is
    // now read from the located row.
    if (branch.isEmpty() && !mayWrite(currentText(fileRows, TreeIdField)))
        return {};
    return fileId;
}

// Writes or clears the lock on the current row of dmDCFileLists->iqData. Taking sets date_working
// to now and working_user to FConnectInfo.User; releasing sets both to null. Edit is called only
// from Browse, so a row already in edit stays in it. PostNow sends the change to the server.
void TdmQiraClientDatas::setHolder(bool take)
{
    TZxDataset &row = *dmDCFileLists->iqData;
    const QVariant since = take ? QVariant(GetNow()) : QVariant();
    if (row.State() == TZxDatasetState::Browse)
        row.Edit();
    row.FieldByName(SinceField).SetValue(since);
    row.FieldByName(HolderField).SetValue(take ? QVariant(FConnectInfo.User) : QVariant());
    dmDCFileLists->PostNow();
}

void TdmQiraClientDatas::GetWork(const QString &FileIDInp, bool IsOpen, bool IsGetData)
{
    const QString title = QCoreApplication::translate("QiraLocks", "Взять в работу файл");
    const QString fileId = lockRow(QStringLiteral("GetWork"), title, FileIDInp, IsGetData);
    if (fileId.isEmpty())
        return;
    TZxDataset &row = *dmDCFileLists->iqData;
    const QString holder = currentText(row, HolderField);
    // A lock held by anyone else stops the operation; an empty holder or the signed-in login goes
    // on.
    if (!holder.isEmpty() && holder != signedInLogin()) {
        QiraError(title, QCoreApplication::translate("QiraLocks", "Внимание! Файл уже взят на работу пользователем %1!")
                             .arg(ZxTrim(holder)));
        return;
    }
    // When the signed-in user already holds the file, take is false, no lock is written again, and
    // the file is only opened. For example, holder equal to the login gives take false.
    const bool take = holder != signedInLogin();
    try {
        // The lock comes first: a file the server gives to someone else in the meantime
        // is never opened as if it were taken.
        if (take)
            setHolder(true);
        OpenFileQira(fileId, IsOpen, true);
    } catch (const EZxError &error) {
        // The server's lock refusal already names the holder, so its message is shown as it is.
        // Any other error is wrapped by ZxErrorText.
        QiraError(title, error.className() == LockRefusal
                             ? error.message()
                             : ZxErrorText(error, QStringLiteral("GetWork"), ZxPhrase::RemoteCall));
    }
    // The list is read again only for a single call that tried to take a new lock, even if that
    // attempt failed. A walk reads the list at its end instead.
    if (take && IsGetData)
        GetFiles(FilterQira.IsRecursive);
}

void TdmQiraClientDatas::CheckInFile(const QString &FileIDInp, bool /*IsOpen*/, bool IsGetData)
{
    const QString title = QCoreApplication::translate("QiraLocks", "Сохранение файла");
    const QString fileId = lockRow(QStringLiteral("CheckInFile"), title, FileIDInp, IsGetData);
    if (fileId.isEmpty())
        return;
    const QString holder = ZxTrim(currentText(*dmDCFileLists->iqData, HolderField));
    // Checking in needs a lock, and the holder must be the signed-in login; both checks use the
    // trimmed holder.
    if (holder.isEmpty()) {
        QiraError(title,
                  QCoreApplication::translate("QiraLocks", "Выбранный файл не был взят в работу! Операция отменена."));
        return;
    }
    if (holder != signedInLogin()) {
        QiraError(title,
                  QCoreApplication::translate("QiraLocks", "Данный файл взят работу другим пользователем (%1)! "
                                                           "Операция отменена.")
                      .arg(holder));
        return;
    }
    // A local copy that is missing or cannot be read is this file's problem: it is
    // reported and nothing is recorded. Failures of the server reach the caller.
    bool sent = false;
    try {
        sent = SendFileToServer(fileId, QString(), QString());
    } catch (const EInOutError &error) {
        QiraError(title, ZxErrorText(error, QStringLiteral("CheckInFile"), ZxPhrase::FileSend));
    }
    // The list is refreshed only after a successful send, and only for a single call.
    if (sent && IsGetData)
        GetFiles(FilterQira.IsRecursive);
}

void TdmQiraClientDatas::CancelGetWork(const QString &FileIDInp, bool /*IsOpen*/, bool IsGetData)
{
    const QString fileId =
        lockRow(QStringLiteral("CancelGetWork"), QCoreApplication::translate("QiraLocks", "Отмена сохранения"),
                FileIDInp, IsGetData, [] {
                    return OkCancelBox(QCoreApplication::translate("QiraLocks", "Отмена изменений"),
                                       QCoreApplication::translate("QiraLocks",
                                                                   "Вы уверены, что хотите отменить изменения файла ?"))
                           == IdOk;
                });
    if (fileId.isEmpty())
        return;
    TZxDataset &row = *dmDCFileLists->iqData;
    const QString holder = ZxTrim(currentText(row, HolderField));
    // Any holder other than the signed-in login, an empty one included, goes this way. Only an
    // administrator may go on, and only after a second confirmation.
    if (holder != signedInLogin()) {
        if (!Tzxroot::Instance()->IsAdmin()) {
            QiraError(QCoreApplication::translate("QiraLocks", "Отмена сохранения"),
                      QCoreApplication::translate("QiraLocks", "Данный файл взят в работу другим пользователем (%1)! "
                                                               "Операция отменена.")
                          .arg(holder));
            return;
        }
        const QString question =
            QCoreApplication::translate("QiraLocks",
                                        "Данный файл взят в работу другим пользователем (%1).\r\r"
                                        "Как администратор системы, Вы можете отменить занятость файла.\r\r"
                                        "Вы уверены, что хотите отменить изменения ?")
                .arg(holder);
        if (OkCancelBox(QCoreApplication::translate("QiraLocks", "Файл занят другим пользователем"), question) != IdOk)
            return;
    }
    try {
        // Clears holder and date on the located row; a server error is reported and the list is
        // still read again below for a single call.
        setHolder(false);
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraLocks", "Отмена изменений"),
                  ZxErrorText(error, QStringLiteral("CancelGetWork"), ZxPhrase::RemoteCall));
    }
    if (IsGetData)
        GetFiles(FilterQira.IsRecursive);
}

void TdmQiraClientDatas::GetWorkTree(bool IsRecursive)
{
    const QString title = QCoreApplication::translate("QiraLocks", "Взять в работу файлы ветви");
    // Each file of the branch goes through GetWork with IsGetData false, so refusals go to the
    // error table and there is no refresh per file. The walk itself refreshes at its end.
    WalkBranch(lockWalk(QStringLiteral("GetWorkTree"), title), IsRecursive,
               [this](const QString &fileId) { GetWork(fileId, false, false); });
}

void TdmQiraClientDatas::CheckinTree(bool IsRecursive)
{
    const QString title = QCoreApplication::translate("QiraLocks", "Сохранение изменений ветви");
    WalkBranch(lockWalk(QStringLiteral("CheckinTree"), title), IsRecursive,
               [this](const QString &fileId) { CheckInFile(fileId, false, false); });
}

void TdmQiraClientDatas::CancelTree(bool IsRecursive)
{
    TQiraBranchWalk walk =
        lockWalk(QStringLiteral("CancelTree"), QCoreApplication::translate("QiraLocks", "Отмена изменений в ветви"));
    // CancelGetWork asks its question only when IsGetData is true, and the walk calls it with
    // false. The walk is therefore given the same question here instead.
    walk.ConfirmCaption = QCoreApplication::translate("QiraLocks", "Отмена изменений");
    walk.ConfirmText = QCoreApplication::translate("QiraLocks", "Вы уверены, что хотите отменить изменения файла ?");
    WalkBranch(walk, IsRecursive, [this](const QString &fileId) { CancelGetWork(fileId, false, false); });
}
