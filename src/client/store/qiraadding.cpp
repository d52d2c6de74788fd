// Adding documents: files picked one by one into the selected branch, or a whole local
// folder whose sub-folders become branches, each file a new row and its first version.
// Names on the exclusion list are skipped.
#include "dmqiraclientdatas.h"

#include "dmzxdataclient.h"
#include "dmzxtrees.h"
#include "folderdialog.h"
#include "openfilesdialog.h"
#include "qiraclientview.h"
#include "qiraeventpump.h"
#include "qirapartialfile.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxdatasetroutines.h"
#include "zxerror.h"
#include "zxmess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

QString addTitle() { return QCoreApplication::translate("QiraAdding", "Добавление файла"); }
// The receiving branch's names are read once per folder, up to this many.
constexpr qint64 FolderNamesRows = 100000;

void setIfWritable(TZxDataset &rows, const QString &name, const QVariant &value)
{
    if (TZxField *field = rows.FindField(name); field && !field->ReadOnly())
        field->SetValue(value);
}

bool holdsName(TZxDataset &rows, const QString &name)
{
    const TZxField *field = rows.FindField(QStringLiteral("filename"));
    if (!field)
        return false;
    for (int row = 0; row < rows.RecordCount(); ++row)
        if (rows.RowValue(row, field->Index()).toString() == name)
            return true;
    return false;
}

// The text after the last separator, as the exclusion list compares it.
QString lastComponent(const QString &path) { return ZxTrim(QDir::fromNativeSeparators(path).section(u'/', -1)); }

} // namespace

QString TdmQiraClientDatas::selectedBranch() const { return m_view ? ZxTrim(m_view->SelectedTreeID()) : QString(); }

void TdmQiraClientDatas::SaveFileToServer()
{
    const QString branch = selectedBranch();
    if (branch.isEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraAdding", "Не выбрана ветвь! (SaveFileToServer)"));
        return;
    }
    // The files go to the selected branch, so that is where the right is needed.
    if (!GetTreeRight(branch).WFile) {
        ErrorBox(QCoreApplication::translate("QiraAdding", "У Вас нет прав редактирования этого файла!"));
        return;
    }
    const QStringList chosen =
        TOpenFilesDialog::Execute(QCoreApplication::translate("QiraAdding", "Загрузить файлы на сервер"));
    try {
        for (const QString &path : chosen)
            AddFile(*iqFiles, path, branch);
    } catch (const EAbort &) {
    }
}

bool TdmQiraClientDatas::AddFile(TZxDataset &DataSet, const QString &FileName, const QString &ParentID,
                                 QSet<QString> *Names)
{
    const QString name = FileNameNoExt(FileName);
    if (Names ? Names->contains(name) : holdsName(DataSet, name))
        return false;
    QString md5;
    try {
        md5 = FileMD5(FileName);
    } catch (const EInOutError &error) {
        QiraError(addTitle(), ZxErrorText(error, QStringLiteral("AddFile"), ZxPhrase::FileSend));
        return false;
    }
    const QString fileId = NewID();
    DataSet.Append();
    DataSet.FieldByName(QStringLiteral("fileid")).SetValue(fileId);
    DataSet.FieldByName(QStringLiteral("treeid")).SetValue(ZxTrim(ParentID));
    DataSet.FieldByName(QStringLiteral("filename")).SetValue(name);
    DataSet.FieldByName(QStringLiteral("fileext")).SetValue(FileExtNoDot(FileName));
    setIfWritable(DataSet, QStringLiteral("md5_file"), md5);
    setIfWritable(DataSet, QStringLiteral("del"), 0);
    DataSet.Post();
    // The save routine has said why the server did not take the row; the content has
    // nowhere to go.
    if (DataSet.UpdatesPending())
        throw EAbort();
    if (Names)
        Names->insert(name);
    bool stored = false;
    try {
        stored = SendFileToServer(fileId, FileName, md5);
    } catch (const EZxError &error) {
        // Without the connection nothing further can be added; a refusal of this one
        // file's content leaves the others to go.
        if (!cnQiraCli.Connected())
            throw;
        QiraError(addTitle(), ZxErrorText(error, QStringLiteral("AddFile"), ZxPhrase::FileSend));
    }
    if (!stored)
        withdrawFile(fileId, &DataSet == iqFiles);
    return stored;
}

void TdmQiraClientDatas::withdrawFile(const QString &FileID, bool RefreshList)
{
    // The row came without its content: it is marked deleted rather than left to look
    // like a document.
    try {
        LoadFileList(FileID, QString(), -1, 0, false);
        TZxDataset &rows = *dmDCFileLists->iqData;
        if (rows.Locate(QStringLiteral("fileid"), FileID))
            rows.Delete();
        if (RefreshList)
            RefreshFiles();
    } catch (const EZxError &error) {
        QiraError(addTitle(), ZxErrorText(error, QStringLiteral("AddFile"), ZxPhrase::Save));
    }
}

void TdmQiraClientDatas::SaveDirToServer()
{
    if (selectedBranch().isEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraAdding", "Не выбрана ветвь! (SaveDirToServer)"));
        return;
    }
    TFolderDialog dialog;
    dialog.Title = QCoreApplication::translate("QiraAdding", "Загрузить каталог на сервер");
    if (!dialog.Execute())
        return;
    FillExlude();
    if (m_view) {
        m_view->ClearMemo();
        m_view->ShowMemo(true);
    }
    try {
        SaveDir(dialog.Directory, QString(), QString());
    } catch (const EAbort &) {
    }
}

void TdmQiraClientDatas::SaveDir(const QString &BaseDir, const QString &ParentID, const QString &Path)
{
    QStringList chain;
    saveFolder(QFileInfo(BaseDir).canonicalFilePath(), BaseDir, ParentID, Path, chain);
}

void TdmQiraClientDatas::saveFolder(const QString &Base, const QString &BaseDir, const QString &ParentID,
                                    const QString &Path, QStringList &Chain)
{
    const QString path = Path.isEmpty() ? BaseDir : Path;
    const QString parent = ZxTrim(ParentID).isEmpty() ? selectedBranch() : ZxTrim(ParentID);
    if (IsExlude(path))
        return;
    Chain.append(QFileInfo(path).canonicalFilePath());
    TQiraEventPump pump;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    // A link is followed only to a place inside the chosen folder that is not a folder
    // on the way down: out of it, or round in a loop, it would never end.
    const auto followable = [&](const QFileInfo &entry) {
        if (!entry.isSymLink())
            return true;
        const QString target = entry.canonicalFilePath();
        const bool inside = !target.isEmpty() && (target == Base || target.startsWith(Base + u'/'));
        if (inside && !(entry.isDir() && Chain.contains(target)))
            return true;
        log(QCoreApplication::translate("QiraAdding", "Пропускаю ссылку: %1").arg(entry.filePath()));
        return false;
    };

    for (const QFileInfo &entry : entries) {
        if (!entry.isDir() || !FilterSearchFiles(path, entry) || !followable(entry))
            continue;
        const QString name = ZxTrim(entry.fileName());
        QString node = m_trees->SearchNode(parent, name);
        if (node.isEmpty()) {
            node = NewID();
            log(QCoreApplication::translate("QiraAdding", "Добавляю ватвь: %1").arg(name));
            m_trees->InsNode(name, parent, node);
        }
        if (ZxTrim(entry.filePath()) != ZxTrim(path))
            saveFolder(Base, BaseDir, node, entry.filePath(), Chain);
        pump.Pump();
    }

    QFileInfoList files;
    for (const QFileInfo &entry : entries)
        if (!entry.isDir() && FilterSearchFiles(path, entry) && followable(entry))
            files.append(entry);
    if (!files.isEmpty()) {
        // The branch's names once for the folder, kept current as files are added.
        TQiraFilter fresh;
        fresh.TreeID = parent;
        fresh.KolRows = FolderNamesRows;
        dmDCFileLists->SetParam(GetFilterQiraJson(fresh));
        dmDCFileLists->Open();
        TZxDataset &rows = *dmDCFileLists->iqData;
        QSet<QString> names;
        if (const TZxField *field = rows.FindField(QStringLiteral("filename")))
            for (int row = 0; row < rows.RecordCount(); ++row)
                names.insert(rows.RowValue(row, field->Index()).toString());
        for (const QFileInfo &file : files) {
            log(QCoreApplication::translate("QiraAdding", "Добавление файла: %1").arg(file.filePath()));
            AddFile(rows, file.filePath(), parent, &names);
            pump.Pump();
        }
    }
    Chain.removeLast();
}

void TdmQiraClientDatas::log(const QString &line)
{
    if (m_view)
        m_view->AddMemoLine(line);
}

void TdmQiraClientDatas::FillExlude()
{
    FExcludes.clear();
    dmDCTabus->Open();
    TZxDataset &rows = *dmDCTabus->iqData;
    if (const TZxField *field = rows.FindField(QStringLiteral("tabuname")))
        for (int row = 0; row < rows.RecordCount(); ++row)
            FExcludes.append(rows.RowValue(row, field->Index()).toString());
}

bool TdmQiraClientDatas::IsExlude(const QString &FileName)
{
    if (m_maskSource != FExcludes) {
        m_masks.clear();
        for (const QString &entry : FExcludes)
            m_masks.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(ZxTrim(entry)),
                                              QRegularExpression::CaseInsensitiveOption));
        m_maskSource = FExcludes;
    }
    const QString last = lastComponent(FileName);
    for (qsizetype i = 0; i < FExcludes.size(); ++i) {
        const QString entry = ZxTrim(FExcludes.at(i));
        if (m_masks.at(i).match(FileName).hasMatch() || last == entry)
            return true;
    }
    return false;
}

bool TdmQiraClientDatas::FilterSearchFiles(const QString &Path, const QFileInfo &SearchRec)
{
    return !IsExlude(SearchRec.fileName()) && !IsExlude(Path) && !QiraPartialFile::IsPartial(SearchRec.fileName());
}
