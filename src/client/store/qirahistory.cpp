// A document's versions, and its preview: the server makes the picture on request, for
// one file or for every file of a branch, and it arrives with the file list.
#include "dmqiraclientdatas.h"

#include "fmhistoryqira.h"

#include "qirabranchwalk.h"
#include "qiraserverclass.h"
#include "zxbase.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxstoredproc.h"

#include <QApplication>

#include <memory>

void TdmQiraClientDatas::ShowHostory(const QString &FileIDInp)
{
    try {
        auto window = std::make_unique<TfmHistoryQiras>(this, QApplication::activeWindow());
        window->GetSQLHistory(FileIDInp);
        // The window frees itself once its modal run has returned.
        window.release()->exec();
    } catch (const EZxError &error) {
        QiraError(QStringLiteral("Показать историю"), ZxErrorText(error, QStringLiteral("ShowHostory"), ZxPhrase::LocalStep));
    }
}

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
