// Previews: the server makes a document's picture on request, for one file or for
// every file of a branch; they arrive with the file list.
#include "dmqiraclientdatas.h"

#include "qirabranchwalk.h"
#include "qiraserverclass.h"
#include "zxbase.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxstoredproc.h"

void TdmQiraClientDatas::CreatePreview(const QString &FileID)
{
    if (ZxTrim(FileID).isEmpty()) {
        ErrorBox(QStringLiteral("Не выбран файл! (CreatePreview)"));
        return;
    }
    try {
        TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("CreatePreview")));
        sp.AddParam(QStringLiteral("FileID"), TZxParamType::String).SetString(FileID);
        sp.ExecProc();
    } catch (const EZxError &error) {
        QiraError(QStringLiteral("Создание миниатюры"), ZxErrorText(error, QStringLiteral("CreatePreview"), ZxPhrase::Thumbnail));
    }
}

void TdmQiraClientDatas::CreatePreviewAll(bool IsRecursive)
{
    TQiraBranchWalk walk;
    walk.Name = QStringLiteral("CreatePreviewAll");
    walk.ErrorTitle = QStringLiteral("Создание миниатюр ветви");
    walk.ClearsErrors = true;
    walk.RefreshAtEnd = true;
    WalkBranch(walk, IsRecursive, [this](const QString &fileId) { CreatePreview(fileId); });
}
