// A whole branch against the local repository: fetching every file whose local copy is
// missing or stale, and listing the files that have no local copy.
#include "dmqiraclientdatas.h"

#include "qirabranchwalk.h"

#include <QCoreApplication>
#include <QFileInfo>

void TdmQiraClientDatas::GetFilesFromNode(bool IsRecursive)
{
    // The file progress panel stays up from file to file; the walk hides it at the end.
    const QString title = QCoreApplication::translate("QiraBranchFetch", "Получение файлов из ветви");
    WalkBranch(TQiraBranchWalk::InRepository(QStringLiteral("GetFilesFromNode"), title), IsRecursive,
               [this](const QString &fileId) { OpenFileQira(fileId, false, false); });
}

void TdmQiraClientDatas::CheckLocalFilesFromNode(bool IsRecursive)
{
    const QString title = QCoreApplication::translate("QiraBranchFetch", "Проверка наличия файлов");
    TQiraBranchWalk walk = TQiraBranchWalk::InRepository(QStringLiteral("CheckLocalFilesFromNode"), title);
    walk.ClearsErrors = true;
    WalkBranch(walk, IsRecursive, [this](const QString &fileId) {
        const QString localPath = GetLocalFileName(fileId);
        // An unknown name has been reported already.
        if (!localPath.isEmpty() && !QFileInfo::exists(localPath))
            AddError(QCoreApplication::translate("QiraBranchFetch", "Проверка файлов в ветви"),
                     QCoreApplication::translate("QiraBranchFetch", "Не найден файл: %1").arg(localPath));
    });
}
