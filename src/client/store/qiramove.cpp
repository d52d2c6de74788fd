// Files moved to another branch, one at a time through the secondary list, so that a
// file the server refuses to move leaves the others moving.
#include "dmqiraclientdatas.h"

#include "dmzxdataclient.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxerror.h"
#include "zxmess.h"

#include <QCoreApplication>

namespace {

const QString FileIdField = QStringLiteral("fileid");
const QString TreeIdField = QStringLiteral("treeid");

// The server's classes for a refusal whose message is meant for the person.
bool isRefusal(const EZxError &error)
{
    return error.className() == QStringLiteral("EQiraRightsError")
           || error.className() == QStringLiteral("EQiraRequestError");
}

} // namespace

// Moves each listed file into TargetTreeID and returns how many were actually moved. The list, the
// target and the WFile right on the target are checked once, each failure giving a box and 0. Each
// file then has its row loaded on its own, and its treeid is written and posted. A failure for one
// file is added to the error table with AddError, and the loop goes on with the next.
int TdmQiraClientDatas::MoveFiles(const QStringList &FileIDs, const QString &TargetTreeID)
{
    const QString title = QCoreApplication::translate("QiraMove", "Перемещение файла");
    const QString target = ZxTrim(TargetTreeID);
    if (FileIDs.isEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraMove", "Не выбран файл! (MoveFiles)"));
        return 0;
    }
    if (target.isEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraMove", "Не выбрана ветвь! (MoveFiles)"));
        return 0;
    }
    if (!GetTreeRight(target).WFile) {
        ErrorBox(QCoreApplication::translate("QiraMove", "У Вас нет прав добавления файлов в эту ветвь!"));
        return 0;
    }
    TZxDataset &row = *dmDCFileLists->iqData;
    int moved = 0;
    for (const QString &fileId : FileIDs) {
        // Until the row is loaded, the id itself names the file in an error.
        QString name = fileId;
        try {
            LoadFileList(fileId, QString(), -1, 0, false);
            // The loaded row must be the one asked for; otherwise the file counts as not found.
            if (row.IsEmpty() || row.FieldByName(FileIdField).AsString() != fileId) {
                AddError(title, QCoreApplication::translate("QiraMove", "Файл не найден: %1").arg(fileId));
                continue;
            }
            name = row.FieldByName(QStringLiteral("filename")).AsString();
            // A file already in the target branch is neither written nor counted: three files of
            // which one is already there give 2.
            if (ZxTrim(row.FieldByName(TreeIdField).AsString()) == target)
                continue;
            row.Edit();
            row.FieldByName(TreeIdField).SetValue(target);
            dmDCFileLists->PostNow();
            ++moved;
        } catch (const EZxError &error) {
            // The server's rights and request refusals carry a message meant for the person and
            // are shown as they are. Other errors are wrapped by ZxErrorText.
            AddError(title, name + QStringLiteral(": ")
                                + (isRefusal(error) ? error.message()
                                                    : ZxErrorText(error, QStringLiteral("MoveFiles"), ZxPhrase::RemoteCall)));
        }
    }
    // One refresh for the whole batch, and only when something moved.
    if (moved > 0)
        GetFiles(FilterQira.IsRecursive);
    return moved;
}
