#pragma once

#include "qirainfo.h"
#include "zxconnection.h"

#include <QDateTime>
#include <QObject>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <functional>

class QFileInfo;
class TQiraClientView;
class TdmZxTrees;
struct TQiraBranchWalk;
class TZxDataset;
class TZxStoredProc;
class TdmDCFileLists;
class TdmDCHistorys;
class TdmDCRoles;
class TdmDCTabus;
class TdmDCUsers;
class TdmTreeRights;

// The main data module: the one connection to the document server and the operations
// of the client. It is a facade; each group of operations lives in a file of its own.
class TdmQiraClientDatas : public QObject
{
    Q_OBJECT

public:
    explicit TdmQiraClientDatas(TQiraClientView *view, QObject *owner = nullptr);
    ~TdmQiraClientDatas() override;

    TZxConnection cnQiraCli;

    // The editable tables, all on cnQiraCli.
    TdmDCTabus *dmDCTabus = nullptr;
    TdmDCRoles *dmDCRoles = nullptr;
    TdmDCUsers *dmDCUsers = nullptr;
    TdmDCHistorys *dmDCHistorys = nullptr;
    TdmTreeRights *dmTreeRights = nullptr;
    TdmDCFileLists *dmDCFileLists = nullptr;

    // Sign-in.
    const TConnectDs &ConnectInfo() const { return FConnectInfo; }
    void SetConnectInfo(const TConnectDs &info) { FConnectInfo = info; }
    bool Auth(const TConnectDs &ConnectInp);
    bool Hello(const TConnectDs &ConnectInfo);
    QDateTime GetNow();
    QString GetServerVersion();
    // True when the server's version is the client's; otherwise the person is told and
    // the program ends.
    bool VersionAccepted(const QString &serverVersion);
    // Closes the connection; calls fail until the next sign-in.
    void Disconnect();
    // One line in the message memo: the connection lost earlier works again.
    void ReportRestored();
    TTreeRights GetTreeRight(const QString &TreeID);
    // The connection's parameter list for these settings; the password travels as its
    // digest only. "HTTPS" (in any case) is HTTP over TLS, checked against the system's
    // certificates and the file named under "ConnectionSettings", key "TrustedCert".
    static QStringList ConnectionParams(const TConnectDs &info);

    // The state of the main file list; the tree's selection sets its branch.
    TQiraFilter FilterQira;

    // --- the file list (store/qirafilelist.cpp) ---------------------------------------
    // One page of the list, as the server sent it; edits in it go back at once.
    TZxDataset *iqFiles = nullptr;
    QString GetFilterQiraJson(const TQiraFilter &Filter);
    // Fetches the current page into iqFiles, keeping the cursor on the same file.
    void GetFiles(bool IsRecursive);
    // Counts the whole list and fills the row-count and total-size boxes; 0 on failure.
    qint64 GetKolRows();
    // The rows-per-page box, 1 to 500,000; EConvertError otherwise.
    qint64 RowsPerPage() const;
    // The same count for any filter; failures reach the caller.
    qint64 CountRows(const TQiraFilter &Filter);
    // Fixes the list's scope from the tree side and asks for a deferred fetch.
    void RefreshFileTable();
    // Reads the last requested list again, keeping the current file. Failures reach
    // the caller.
    void RefreshFiles();
    void ShowDelFiles();
    void ClearFilter();
    // Loads a secondary list into dmDCFileLists: one file (CurPage -1) or one page.
    // False when the load failed (reported); the rows loaded before then stay.
    bool GetFileList(const QString &FileID, const QString &TreeID, qint64 CurPage, qint64 KolRowsInp,
                     bool IsRecursive);
    // The same load; failures reach the caller.
    void LoadFileList(const QString &FileID, const QString &TreeID, qint64 CurPage, qint64 KolRowsInp,
                      bool IsRecursive);
    // Sends the change log of iqFiles and reads the list again.
    void SaveFiles();
    // The fileid of the current row of iqFiles; empty when the list is empty.
    QString CurrentFileID();

    // --- chunked transfer (store/qiratransfer.cpp) -------------------------------------
    static constexpr qint64 DownloadChunk = 0x100000;
    static constexpr qint64 UploadChunk = 0xA00000;
    static constexpr int ProgressMax = 0x7FFFFFFE;
    // A bar position: Pos scaled from 0..Max to 0..ProgressMax.
    static qint32 ProgressScale(qint64 Pos, qint64 Max);
    // "1.5": megabytes to three decimals in the shortest form.
    static QString MegabyteText(qint64 bytes);
    // Fetches the file into FileNameInp. The file appears there only once it has
    // arrived whole; true then. Failures are reported to the error table. Version names
    // the stored version (its server name): with it, a download cut off keeps what has
    // arrived in a partial file beside the target, and the next fetch of that version
    // goes on from there.
    bool GetBigFile(const QString &FileNameInp, const QString &FileID, qint64 FileSize, bool IsHideProgress,
                    const QString &Version = {});
    // Sends the local file in chunks; true when the server holds all of it. Failures
    // are reported to the error table.
    bool PutBigFile(const QString &FilenameAtClient, const QString &FileID);
    // Uploads a new version between NewChange and EndChange; true once the server has
    // recorded it. A failed upload (reported) ends the bracket without EndChange, so
    // nothing is recorded. Failures of the bracket and of reading the local file reach
    // the caller.
    bool SendFileToServer(const QString &FileID, const QString &LocalFile, const QString &md5inp);

    // --- the local repository (store/qirarepository.cpp) -------------------------------
    QString GetClientName(const QString &FileID);
    QString GetServerName(const QString &FileID, bool IsExcept);
    QString GetSizeFileServer(const QString &FileID);
    // The file's path in the repository; empty when no repository is configured or the
    // server's name for it is unknown or refused (reported).
    QString GetLocalFileName(const QString &FileID);
    void RequestRootDir();
    void OpenFileQira(const QString &FileID, bool IsOpen, bool IsHideProgress);
    void OpenLocalFile(const QString &FileID);
    void RunFile(const QString &FileName);

    // --- local copies against the server (store/qiracompare.cpp) ------------------------
    enum class TLocalCopy { Same, ChangedLocally, Missing, Older };
    struct TLocalComparison
    {
        TLocalCopy State = TLocalCopy::Missing;
        // For an older copy: the version it equals, and when that was stored.
        qint64 Version = 0;
        QDateTime VersionDate;
    };
    // The copy at LocalPath against the stored version with digest ServerMD5; a copy
    // that equals an earlier version is older, one that equals none is changed here.
    // Failures of the remote calls reach the caller.
    TLocalComparison CompareLocalCopy(const QString &FileID, const QString &LocalPath, const QString &ServerMD5);
    static QString LocalCopyText(const TLocalComparison &Comparison);
    // The current file's copy, said in one box.
    void CheckFile(const QString &FileID);
    // Every file of the selected branch whose copy differs, one error row each.
    void CompareFilesFromNode(bool IsRecursive);

    // --- moving files between branches (store/qiramove.cpp) ----------------------------
    // Moves each file to the branch; a refusal for one is an error row and the others
    // go on. The list is read again when any has moved; how many moved.
    int MoveFiles(const QStringList &FileIDs, const QString &TargetTreeID);

    // --- work locks (store/qiralocks.cpp) ----------------------------------------------
    // Take into work, check in, cancel. The file is FileIDInp, or the current row of the
    // list when it is blank. IsGetData: load the file's row first, ask where a question
    // is due, and read the list again afterwards; a branch walk passes false, with the
    // walked file's row current in dmDCFileLists. Refusals go to the error table (a
    // missing file or right to an error box when IsGetData); failed remote calls that
    // the step does not report reach the caller.
    void GetWork(const QString &FileIDInp, bool IsOpen, bool IsGetData);
    void CheckInFile(const QString &FileIDInp, bool IsOpen, bool IsGetData);
    void CancelGetWork(const QString &FileIDInp, bool IsOpen, bool IsGetData);
    // The same for every file of the selected branch, and of its sub-branches when
    // IsRecursive.
    void GetWorkTree(bool IsRecursive);
    void CheckinTree(bool IsRecursive);
    void CancelTree(bool IsRecursive);

    // --- branch-wide fetch and checks (store/qirabranchfetch.cpp) ----------------------
    // Fetches every file of the branch whose local copy is missing or stale.
    void GetFilesFromNode(bool IsRecursive);
    // One error row for every file of the branch without a local copy.
    void CheckLocalFilesFromNode(bool IsRecursive);

    // --- adding files and folders (store/qiraadding.cpp) --------------------------------
    // Files picked in the open-file dialog, into the branch selected in the tree.
    void SaveFileToServer();
    // One file into DataSet's list and the branch ParentID: a new row, then its content
    // as the first version. Nothing happens when DataSet already names a file so, the
    // name without its extension compared exactly; Names, when given, are the names
    // DataSet holds and are kept current. A file that cannot be read or whose content
    // does not arrive is reported and leaves no live row; false then. A row the server
    // refuses ends with EAbort (the save routine has said why), a lost connection with
    // its failure.
    bool AddFile(TZxDataset &DataSet, const QString &FileName, const QString &ParentID, QSet<QString> *Names = nullptr);
    // A folder picked in the folder dialog, into the selected branch; the process log
    // shows what is done.
    void SaveDirToServer();
    // One folder level and, through its sub-folders, all below: a blank ParentID is the
    // selected branch, a blank Path the folder BaseDir.
    void SaveDir(const QString &BaseDir, const QString &ParentID, const QString &Path);
    // The exclusion list: masks or plain names.
    QStringList FExcludes;
    void FillExlude();
    bool IsExlude(const QString &FileName);
    // Whether a folder entry takes part in the upload.
    bool FilterSearchFiles(const QString &Path, const QFileInfo &SearchRec);

    // --- deleting and restoring (store/qiradeletion.cpp) -------------------------------
    // Marks the current file deleted (IsDel) or restores it.
    void DelFile(bool IsDel);
    // Administrators only; announced, not done.
    void FizDelFile();
    void FizDelAllFile();

    // --- history and previews (store/qirahistory.cpp) ----------------------------------
    // The document's versions in the history window, shown modally.
    void ShowHostory(const QString &FileIDInp);
    // Failures go to the error table; a walk goes on.
    void CreatePreview(const QString &FileID);
    void CreatePreviewAll(bool IsRecursive);
    // The bytes of one history entry into FileNameInp, fetched as GetBigFile fetches a
    // file, resumable too. Failures are reported to the error table.
    bool GetHistoryFile(const QString &FileNameInp, const QString &HistID, bool IsHideProgress);
    // Asks where to save the entry of FileID (the save-file dialog) and fetches it there.
    bool SaveVersionAs(const QString &FileID, const QString &HistID);
    // Makes the entry's content a new version of the file through the check-in, so
    // nothing is overwritten. A free file is taken into work for it and released by the
    // server as at every check-in; a file another user holds is refused.
    bool RestoreVersion(const QString &FileID, const QString &HistID);

    // --- the branch walk (store/qirabranchwalk.cpp) ------------------------------------
    // Runs Step for every file of the selected branch, page by page, each file's row
    // current in dmDCFileLists, counting them on the batch progress panel. Failures that
    // reach the walk end it and are reported under the walk's title.
    void WalkBranch(const TQiraBranchWalk &walk, bool IsRecursive, const std::function<void(const QString &FileID)> &Step);

    // --- grants (admin/qiragrants.cpp) --------------------------------------------------
    // The user, or the role, of the current grant of dmTreeRights, picked in the users
    // or roles window; "Пусто" clears it.
    void SelectUser();
    void SelectRight();

    // --- information windows (ui/qirainfodialogs.cpp) ----------------------------------
    // The current file's local and server names and size.
    void QiraFileInfo();
    // The selected branch as the tree loaded it, and the user's rights on it.
    void InfoDir();

    // The server's query behind the focused grid.
    void ViewSQL();

    // The error table shown in the main window's error panel.
    TZxDataset *mtErrors = nullptr;
    void AddError(const QString &Title, const QString &MessageErr);
    void QiraError(const QString &Title, const QString &MessageErr) { AddError(Title, MessageErr); }
    void ClearErrorTable();
    void ShowError();

private:
    // What a call on a closed connection does: nothing until a sign-in succeeds, then a
    // new sign-in with the login and password digest the connection holds; after the
    // server has refused those, the login window.
    enum class TSignIn { None, SignedIn, Refused };
    // The connection's renewal: open, register, check the version, bring the new
    // session to the state the client relies on.
    void renewSession();
    bool hello(const QString &login, const QString &passwordDigest);
    void setupFileList();
    QString selectedBranch() const;
    void log(const QString &line);
    void withdrawFile(const QString &FileID, bool RefreshList);
    void saveFolder(const QString &Base, const QString &BaseDir, const QString &ParentID, const QString &Path,
                    QStringList &Chain);
    void announcePurge(const QString &Operation, const QString &Announcement);
    // The file a lock operation acts on, its row current in dmDCFileLists, once the
    // user may write it; empty when not (the user has been told). BeforeLoad runs
    // before the row is loaded and may stop the operation.
    QString lockRow(const QString &Operation, const QString &Title, const QString &FileIDInp, bool IsGetData,
                    const std::function<bool()> &BeforeLoad = {});
    // Where a chunked download asks for its bytes: the method, its inputs before
    // PosFrom and PosTo, and the version the bytes belong to (empty: not resumable).
    struct TRangeSource
    {
        QString Method;
        std::function<void(TZxStoredProc &)> AddParams;
        QString Version;
    };
    // The one chunked download to a local file: a stored file or a history entry.
    bool fetchRanges(const QString &target, const TRangeSource &source, qint64 size, bool hideProgress,
                     const QString &routine);
    // Writes the signed-in user (take) or nobody into the lock of the current row of
    // dmDCFileLists and posts it; the server's refusal reaches the caller.
    void setHolder(bool take);
    QString repository() const;
    // A file is chosen and the repository configured; otherwise the user is told which.
    bool readyForLocalFile(const QString &FileID);
    // A text answer of a file query (client name, server name, size): on failure a row
    // in the error table under the title, and an empty text.
    QString fileQueryText(const QString &method, const QString &FileID, const QString &title,
                          const QString &routine, const std::function<void(TZxStoredProc &)> &moreInputs = {});

    TQiraClientView *m_view;
    TConnectDs FConnectInfo;
    // The remote tree calls of the folder upload.
    TdmZxTrees *m_trees = nullptr;
    // FExcludes as compiled masks, and the list they were compiled from.
    QList<QRegularExpression> m_masks;
    QStringList m_maskSource;
    TSignIn m_signIn = TSignIn::None;
    // The filter of the last list the server sent, which RefreshFiles reads again.
    QString m_lastListJson;
};
