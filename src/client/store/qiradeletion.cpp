// Deleting and restoring files: a mark on the file's row, sent like any other edit of
// the list. Purging is announced only: this client never removes a file.
#include "dmqiraclientdatas.h"

#include "zxdataset.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxroot.h"

void TdmQiraClientDatas::DelFile(bool IsDel)
{
    if (iqFiles->IsEmpty()) {
        ErrorBox(QStringLiteral("Не выбран файл! (DelFile)"));
        return;
    }
    TZxField &mark = iqFiles->FieldByName(QStringLiteral("del"));
    if (IsDel && mark.AsInteger() == 1) {
        QiraError(QStringLiteral("Удвление файла"), QStringLiteral("Файл уже удален!"));
        return;
    }
    if (IsDel && OkCancelBox(QStringLiteral("Удаление файла"), QStringLiteral("Вы уверены, что хотите удалить файл ?")) != IdOk)
        return;
    try {
        if (iqFiles->State() == TZxDatasetState::Browse)
            iqFiles->Edit();
        mark.SetValue(IsDel ? 1 : 0);
        iqFiles->Post();
    } catch (const EZxError &error) {
        if (iqFiles->State() == TZxDatasetState::Edit)
            iqFiles->Cancel();
        QiraError(QStringLiteral("Удаление файлов"), ZxErrorText(error, QStringLiteral("DelFile"), ZxPhrase::Save));
    }
}

void TdmQiraClientDatas::FizDelFile() { announcePurge(QStringLiteral("FizDelFile"), QStringLiteral("Функция будет разработана в будущем...")); }

void TdmQiraClientDatas::FizDelAllFile() { announcePurge(QStringLiteral("FizDelAllFile"), QStringLiteral("Будет удаление файлов...")); }

void TdmQiraClientDatas::announcePurge(const QString &Operation, const QString &Announcement)
{
    if (!Tzxroot::Instance()->IsAdmin()) {
        ErrorBox(QStringLiteral("Эта операция разрешена только администратору!"));
        return;
    }
    if (iqFiles->IsEmpty()) {
        ErrorBox(QStringLiteral("Не выбран файл! (") + Operation + u')');
        return;
    }
    ShowMessage(Announcement);
}
