// The main file list: paging, counting, refreshing, and edits sent back to the server.
#include "dmqiraclientdatas.h"

#include "dmzxdataclient.h"
#include "qiraclientview.h"
#include "qiraserverclass.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxdatasetroutines.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxstoredproc.h"
#include "zxstrutils.h"

#include <QCoreApplication>

namespace {

// The upper limit that RowsPerPage accepts for the typed rows per page.
constexpr qint64 MaxKolRows = 500000;
// The page size that LoadFileList uses when no page is given (CurPage -1).
constexpr qint64 FileListRows = 1000;

const QString FileIdField = QStringLiteral("fileid");

// A number box as typed: blank or not a number is a conversion failure.
qint64 boxValue(const QString &text, const QString &what)
{
    // A blank box fails here, with the text quoted in the message. Anything else is trimmed before
    // conversion, so " 12 " gives 12.
    if (ZxTrim(text).isEmpty())
        throw EConvertError(
            QCoreApplication::translate("QiraFileList", "'%1' не является целым числом (%2)").arg(text, what));
    return TextToInt64(ZxTrim(text));
}

QString currentFileId(TZxDataset &files)
{
    // Both an empty list and a list without a fileid column give an empty id.
    if (files.IsEmpty())
        return {};
    const TZxField *field = files.FindField(FileIdField);
    return field ? field->AsString() : QString();
}

// Back to the file that was current, when it is still in the list.
void locateFile(TZxDataset &files, const QString &fileId)
{
    const QString key = ZxTrim(fileId);
    // A blank key, or a list without the column, leaves the position where the load left it.
    // Whether Locate found the file is not checked.
    if (!key.isEmpty() && files.FindField(FileIdField))
        files.Locate(FileIdField, key);
}

// A page from the server into the list, back on the file that was current.
void showFilePage(TZxDataset &files, const QByteArray &image, bool withPreviews, const QString &current)
{
    // Replaces the list's whole contents with the page.
    LoadDatasetImage(image, files);
    // The picture column is shown as pictures only when the page was requested with previews.
    if (withPreviews)
        if (TZxField *picture = files.FindField(QStringLiteral("blob_pic")))
            picture->SetPicture(true);
    locateFile(files, current);
}

// Shows the message, then throws EAbort, so the insert, edit or delete that ran the handler goes
// no further.
void refuseWithoutWrite(const TTreeRights &rights, const QString &message)
{
    if (rights.WFile)
        return;
    ErrorBox(message);
    throw EAbort();
}

} // namespace

// Serialises a filter to the JSON text that GetFiles, CountRows and LoadFileList send as
// QiraFilter.
QString TdmQiraClientDatas::GetFilterQiraJson(const TQiraFilter &Filter)
{
    const TQiraFilter copy = Filter;
    return GetQiraFilterJson(copy);
}

QString TdmQiraClientDatas::CurrentFileID() { return currentFileId(*iqFiles); }

// Remembers the current file, reads the page number and rows per page from the view, stores them
// in FilterQira, asks the server for that page, and loads it back on the remembered file.
void TdmQiraClientDatas::GetFiles(bool IsRecursive)
{
    const QString remembered = currentFileId(*iqFiles);
    try {
        if (m_view)
            m_view->SetFilterOrders();
        // Without a view the page is 0.
        const qint64 page = boxValue(m_view ? m_view->CurrentPageText() : QStringLiteral("0"),
                                     QCoreApplication::translate("QiraFileList", "номер страницы"));
        // A page of -1 is refused here. Both boxes are checked before FilterQira is touched, so a
        // bad entry leaves the filter as it was.
        if (page < 0)
            throw EConvertError(QCoreApplication::translate("QiraFileList",
                                                            "Номер страницы не может быть отрицательным: %1")
                                    .arg(page));
        const qint64 rows = RowsPerPage();
        // The values stay in FilterQira, and later calls use them. RefreshFiles reuses IsPreview,
        // and the branch walk copies the filter.
        FilterQira.CurrentPage = page;
        FilterQira.KolRows = rows;
        FilterQira.IsPreview = m_view && m_view->IsPreview();
        FilterQira.IsRecursive = IsRecursive;

        const QString filter = GetFilterQiraJson(FilterQira);
        TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("GetFiles")));
        sp.AddParam(QStringLiteral("QiraFilter"), TZxParamType::String).SetString(filter);
        sp.ExecProc();
        // Recorded only after the call succeeded, so it holds the filter of the page actually
        // shown.
        m_lastListJson = filter;
        showFilePage(*iqFiles, sp.ParamByName(ZxReturnValueName).AsBytes(), FilterQira.IsPreview, remembered);
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraFileList", "Получение файлов"),
                  ZxErrorText(error, QStringLiteral("GetFiles"), ZxPhrase::RemoteCall));
    }
}

// Without a view, 50 rows are used. The accepted range is 1 to MaxKolRows: "0" or "600000" throw
// EConvertError, which callers handle as a conversion failure.
qint64 TdmQiraClientDatas::RowsPerPage() const
{
    const qint64 rows = boxValue(m_view ? m_view->KolRowsText() : QStringLiteral("50"),
                                 QCoreApplication::translate("QiraFileList", "строк на странице"));
    // 0 rows per page would leave the last page undefined.
    if (rows < 1 || rows > MaxKolRows)
        throw EConvertError(QCoreApplication::translate("QiraFileList",
                                                        "Строк на странице должно быть от 1 до %1, а не %2")
                                .arg(MaxKolRows)
                                .arg(rows));
    return rows;
}

// Errors are reported and give 0, so a result of 0 can mean either no rows or a failed count.
qint64 TdmQiraClientDatas::GetKolRows()
{
    try {
        return CountRows(FilterQira);
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraFileList", "Получение количества строк"),
                  ZxErrorText(error, QStringLiteral("GetKolRows"), ZxPhrase::RemoteCall));
        return 0;
    }
}

// Asks the server to count the rows matching the filter and passes the count and the TotalSize
// output to the view. Errors propagate to the caller.
qint64 TdmQiraClientDatas::CountRows(const TQiraFilter &Filter)
{
    TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("GetKolRows")));
    sp.AddParam(QStringLiteral("QiraFilter"), TZxParamType::String).SetString(GetFilterQiraJson(Filter));
    sp.AddParam(QStringLiteral("TotalSize"), TZxParamType::String, TZxParamDir::Output);
    sp.ExecProc();
    const QString count = sp.ParamByName(ZxReturnValueName).AsString();
    // A blank count is read as 0 rows.
    const qint64 rows = ZxTrim(count).isEmpty() ? 0 : TextToInt64(ZxTrim(count));
    const double totalKb = TextToCurr(sp.ParamByName(QStringLiteral("TotalSize")).AsString());
    if (m_view)
        m_view->SetKolRowsResult(rows, totalKb);
    return rows;
}

// With the tree shown, the list is limited to the selected branch; with it hidden, every file is
// shown. The load itself is left to the view's StartGetTable. Without a view, the branch scope is
// used with an empty TreeID.
void TdmQiraClientDatas::RefreshFileTable()
{
    try {
        if (!m_view || m_view->IsTreeVisible()) {
            FilterQira.IsShowAll = false;
            FilterQira.TreeID = m_view ? m_view->SelectedTreeID() : QString();
        } else {
            FilterQira.IsShowAll = true;
            FilterQira.TreeID.clear();
        }
        if (m_view)
            m_view->StartGetTable();
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraFileList", "Обновление таблицы файлов"),
                  ZxErrorText(error, QStringLiteral("RefreshFileTable"), ZxPhrase::LocalStep));
    }
}

// Reloads the list with the server's RefreshFiles, which takes no filter, and returns to the
// current file. Errors are not caught here; SaveFiles runs it as its after-save step.
void TdmQiraClientDatas::RefreshFiles()
{
    const QString remembered = currentFileId(*iqFiles);
    TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("RefreshFiles")));
    sp.ExecProc();
    showFilePage(*iqFiles, sp.ParamByName(ZxReturnValueName).AsBytes(), FilterQira.IsPreview, remembered);
}

// Toggles the display of deleted files and reloads from the first page. When no branch is
// selected, the previous TreeID is kept. The reload is always non-recursive.
void TdmQiraClientDatas::ShowDelFiles()
{
    if (m_view)
        m_view->ResetKolPages();
    FilterQira.IsShowDel = !FilterQira.IsShowDel;
    const QString branch = m_view ? m_view->SelectedTreeID() : QString();
    if (!branch.isEmpty())
        FilterQira.TreeID = branch;
    GetFiles(false);
}

// Only the two display flags are reset. TreeID, paging and recursion stay as they were.
void TdmQiraClientDatas::ClearFilter()
{
    FilterQira.IsShowDel = false;
    FilterQira.IsShowAll = false;
}

// Reports errors itself and returns false, for callers that only need to know whether the list
// loaded.
bool TdmQiraClientDatas::GetFileList(const QString &FileID, const QString &TreeID, qint64 CurPage,
                                     qint64 KolRowsInp, bool IsRecursive)
{
    try {
        LoadFileList(FileID, TreeID, CurPage, KolRowsInp, IsRecursive);
        return true;
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraFileList", "Получение списка файлов"),
                  ZxErrorText(error, QStringLiteral("GetFileList"), ZxPhrase::RemoteCall));
        return false;
    }
}

// Fills dmDCFileLists, the list the branch walk reads, not the main grid. It starts from
// FilterQira, and FileID and TreeID override it only when not blank. With CurPage -1 it asks for
// FileListRows rows of FilterQira's current page and ignores KolRowsInp. Otherwise it asks for
// page CurPage with KolRowsInp rows.
void TdmQiraClientDatas::LoadFileList(const QString &FileID, const QString &TreeID, qint64 CurPage,
                                      qint64 KolRowsInp, bool IsRecursive)
{
    if (m_view)
        m_view->SetFilterOrders();
    TQiraFilter filter = FilterQira;
    if (!ZxTrim(FileID).isEmpty())
        filter.FileID = ZxTrim(FileID);
    if (!ZxTrim(TreeID).isEmpty())
        filter.TreeID = ZxTrim(TreeID);
    filter.IsRecursive = IsRecursive;
    filter.KolRows = FileListRows;
    if (CurPage != -1) {
        filter.CurrentPage = CurPage;
        filter.KolRows = KolRowsInp;
    }
    dmDCFileLists->SetParam(GetFilterQiraJson(filter));
    dmDCFileLists->Open();
}

// Sends the main list's pending edits through StreamPostFiles and then reloads the list with
// RefreshFiles.
void TdmQiraClientDatas::SaveFiles()
{
    TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("StreamPostFiles")));
    SeveData(*iqFiles, sp, [this] { RefreshFiles(); });
}

// The rights checks and stamps of edits made in the file grid.
void TdmQiraClientDatas::setupFileList()
{
    // Runs before a row is inserted in the grid. Insertion needs a selected branch and write
    // rights on it.
    iqFiles->BeforeInsert = [this](TZxDataset &) {
        const QString branch = m_view ? m_view->SelectedTreeID() : QString();
        // A new file belongs to a branch; with none selected there is nowhere to put it.
        if (ZxTrim(branch).isEmpty()) {
            ErrorBox(QCoreApplication::translate("QiraFileList", "Не выбрана ветвь для нового файла!"));
            throw EAbort();
        }
        refuseWithoutWrite(GetTreeRight(branch),
                           QCoreApplication::translate("QiraFileList", "У Вас нет прав вставки в этот раздел!"));
    };
    iqFiles->OnNewRecord = [this](TZxDataset &files) {
        // A new row gets a fresh id and the selected branch; creation stamps are set on it.
        files.FieldByName(FileIdField).SetValue(NewID());
        files.FieldByName(QStringLiteral("treeid")).SetValue(m_view ? m_view->SelectedTreeID() : QString());
        StampOnCreate(files);
    };
    iqFiles->BeforeEdit = [this](TZxDataset &files) {
        // Rights come from the row's own branch, not from the branch selected in the tree.
        refuseWithoutWrite(GetTreeRight(files.FieldByName(QStringLiteral("treeid")).AsString()),
                           QCoreApplication::translate("QiraFileList", "У Вас нет прав редактирования этого файла!"));
    };
    iqFiles->BeforeDelete = [this](TZxDataset &files) {
        refuseWithoutWrite(GetTreeRight(files.FieldByName(QStringLiteral("treeid")).AsString()),
                           QCoreApplication::translate("QiraFileList", "У Вас нет прав удаления этого файла!"));
    };
    // Update stamps are set on every post, inserts included.
    iqFiles->BeforePost = [](TZxDataset &files) { StampOnUpdate(files); };
    // Every post is sent at once, so grid edits are saved row by row.
    iqFiles->AfterPost = [this](TZxDataset &) { SaveFiles(); };
}
