// The branch walk: every file of the branch selected in the tree, page by page, with
// the batch progress panel counting them. The lock, fetch and check operations of a
// whole branch run their per-file step through it.
#include "qirabranchwalk.h"

#include "dmqiraclientdatas.h"
#include "dmzxdataclient.h"
#include "qiraclientview.h"
#include "qiraeventpump.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxremoteerror.h"

#include <QCoreApplication>

namespace {

const QString FileIdField = QStringLiteral("fileid");

QString rowFileId(TZxDataset &rows, int row)
{
    const TZxField *field = rows.FindField(FileIdField);
    return field ? rows.RowValue(row, field->Index()).toString() : QString();
}

// Hides both progress panels however the walk ends.
struct PanelsHidden
{
    TQiraClientView *view;
    ~PanelsHidden()
    {
        if (view) {
            view->ShowTotalProgress(false);
            view->ShowFileProgress(false);
        }
    }
};

} // namespace

void TdmQiraClientDatas::WalkBranch(const TQiraBranchWalk &walk, bool IsRecursive,
                                    const std::function<void(const QString &FileID)> &Step)
{
    if (walk.NeedsFileTable && iqFiles->FieldCount() == 0) {
        ErrorBox(QCoreApplication::translate("QiraBranchWalk", "Не открыта таблица со списком файлов!"));
        return;
    }
    const QString branch = m_view ? ZxTrim(m_view->SelectedTreeID()) : QString();
    if (branch.isEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraBranchWalk", "Не выбрана ветвь! (%1)").arg(walk.Name));
        return;
    }
    if (!walk.ConfirmCaption.isEmpty() && OkCancelBox(walk.ConfirmCaption, walk.ConfirmText) != IdOk)
        return;
    // One message for the whole walk rather than one for every file.
    if (walk.NeedsRepository && repository().isEmpty()) {
        RequestRootDir();
        return;
    }

    bool completed = false;
    {
        const PanelsHidden hidden{m_view};
        try {
            const qint64 pageSize = RowsPerPage();
            // The list keeps the walk's recursion afterwards, and its end refresh shows
            // what the walk went through.
            FilterQira.IsRecursive = IsRecursive;
            // The branch itself, whether the list shows it or everything.
            TQiraFilter scope = FilterQira;
            scope.TreeID = branch;
            scope.IsShowAll = false;
            const qint64 total = CountRows(scope);
            const qint64 pages = (total + pageSize - 1) / pageSize;
            if (m_view) {
                m_view->SetTotalProgressMax(ProgressMax);
                m_view->SetTotalProgressPosition(0);
                m_view->ShowTotalProgress(true);
            }
            if (walk.ClearsErrors) {
                ClearErrorTable();
                if (m_view)
                    m_view->ShowMess(true);
            }
            TQiraEventPump pump;
            TZxDataset &rows = *dmDCFileLists->iqData;
            qint64 counter = 0;
            for (qint64 page = 0; page < pages; ++page) {
                LoadFileList(QString(), branch, page, pageSize, IsRecursive);
                pump.Now();
                QStringList files;
                for (int row = 0; row < rows.RecordCount(); ++row)
                    files.append(rowFileId(rows, row));
                for (int row = 0; row < files.size(); ++row) {
                    ++counter;
                    if (m_view) {
                        m_view->SetTotalProgressText(
                            QCoreApplication::translate("QiraBranchWalk", "%1 из %2").arg(counter).arg(total));
                        m_view->SetTotalProgressPosition(ProgressScale(counter, total));
                    }
                    // Another operation started meanwhile may have loaded other rows:
                    // the page is read again so that the step sees its own file.
                    if (row >= rows.RecordCount() || rowFileId(rows, row) != files[row]) {
                        LoadFileList(QString(), branch, page, pageSize, IsRecursive);
                        if (!rows.Locate(FileIdField, files[row]))
                            continue;
                    } else {
                        rows.MoveTo(row);
                    }
                    Step(files[row]);
                    // Steps report their own failures and go on; a connection that
                    // broke meanwhile ends the walk instead of failing every file.
                    if (!cnQiraCli.Connected())
                        throw ERemoteConnectionError(
                            QCoreApplication::translate("QiraBranchWalk", "Соединение с сервером прервано"));
                    pump.Pump();
                }
            }
            completed = true;
        } catch (const EAbort &) {
        } catch (const EZxError &error) {
            QiraError(walk.ErrorTitle, ZxErrorText(error, walk.Name, ZxPhrase::RemoteCall));
        }
    }
    if (completed && walk.RefreshAtEnd)
        GetFiles(FilterQira.IsRecursive);
}
