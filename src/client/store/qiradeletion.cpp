// Deleting and restoring files: a mark on the file's row, sent like any other edit of
// the list. Purging is announced only: this client never removes a file.
#include "dmqiraclientdatas.h"

#include "zxdataset.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxroot.h"

#include <QCoreApplication>

// IsDel sets the mark to 1 and clears it otherwise. Clearing asks no question and does not check
// whether the row was marked. Posting goes through the list's handlers: BeforeEdit checks write
// rights on the row's branch, and AfterPost sends the edit with SaveFiles, which reloads the list.
void TdmQiraClientDatas::DelFile(bool IsDel)
{
    if (iqFiles->IsEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraDeletion", "Не выбран файл! (DelFile)"));
        return;
    }
    TZxField &mark = iqFiles->FieldByName(QStringLiteral("del"));
    // Only a mark of exactly 1 counts as already deleted.
    if (IsDel && mark.AsInteger() == 1) {
        QiraError(QCoreApplication::translate("QiraDeletion", "Удвление файла"),
                  QCoreApplication::translate("QiraDeletion", "Файл уже удален!"));
        return;
    }
    if (IsDel
        && OkCancelBox(QCoreApplication::translate("QiraDeletion", "Удаление файла"),
                       QCoreApplication::translate("QiraDeletion", "Вы уверены, что хотите удалить файл ?"))
               != IdOk)
        return;
    try {
        // Edit is entered only from Browse. A row already being edited or inserted keeps its state
        // and is posted with the mark.
        if (iqFiles->State() == TZxDatasetState::Browse)
            iqFiles->Edit();
        mark.SetValue(IsDel ? 1 : 0);
        iqFiles->Post();
    } catch (const EZxError &error) {
        // Cancelling drops the unsent mark, so the grid does not go on showing a value the save
        // refused.
        if (iqFiles->State() == TZxDatasetState::Edit)
            iqFiles->Cancel();
        QiraError(QCoreApplication::translate("QiraDeletion", "Удаление файлов"),
                  ZxErrorText(error, QStringLiteral("DelFile"), ZxPhrase::Save));
    }
}

void TdmQiraClientDatas::FizDelFile()
{
    announcePurge(QStringLiteral("FizDelFile"),
                  QCoreApplication::translate("QiraDeletion", "Функция будет разработана в будущем..."));
}

void TdmQiraClientDatas::FizDelAllFile()
{
    announcePurge(QStringLiteral("FizDelAllFile"),
                  QCoreApplication::translate("QiraDeletion", "Будет удаление файлов..."));
}

// Checks admin rights first, then that a file is current, and then only shows the announcement.
// Nothing on the server or on disk changes.
void TdmQiraClientDatas::announcePurge(const QString &Operation, const QString &Announcement)
{
    if (!Tzxroot::Instance()->IsAdmin()) {
        ErrorBox(QCoreApplication::translate("QiraDeletion", "Эта операция разрешена только администратору!"));
        return;
    }
    if (iqFiles->IsEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraDeletion", "Не выбран файл! (%1)").arg(Operation));
        return;
    }
    ShowMessage(Announcement);
}
