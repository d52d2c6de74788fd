// A whole branch against the local repository: fetching every file whose local copy is
// missing or stale, and listing the files that have no local copy.
#include "dmqiraclientdatas.h"

#include "qirabranchwalk.h"

#include <QFileInfo>

void TdmQiraClientDatas::GetFilesFromNode(bool IsRecursive)
{
    // The file progress panel stays up from file to file; the walk hides it at the end.
    WalkBranch(TQiraBranchWalk::InRepository(QStringLiteral("GetFilesFromNode"),
                                             QStringLiteral("Получение файлов из ветви")),
               IsRecursive,
               [this](const QString &fileId) { OpenFileQira(fileId, false, false); });
}

void TdmQiraClientDatas::CheckLocalFilesFromNode(bool IsRecursive)
{
    TQiraBranchWalk walk = TQiraBranchWalk::InRepository(QStringLiteral("CheckLocalFilesFromNode"),
                                                         QStringLiteral("Проверка наличия файлов"));
    walk.ClearsErrors = true;
    WalkBranch(walk, IsRecursive, [this](const QString &fileId) {
        const QString localPath = GetLocalFileName(fileId);
        // An unknown name has been reported already.
        if (!localPath.isEmpty() && !QFileInfo::exists(localPath))
            AddError(QStringLiteral("Проверка файлов в ветви"), QStringLiteral("Не найден файл: ") + localPath);
    });
}
