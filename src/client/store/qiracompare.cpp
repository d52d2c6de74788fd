// A local copy against the version the server stores: the same, changed here, missing,
// or an earlier version of the file. For the current file, and for a whole branch
// through the branch walk.
#include "dmqiraclientdatas.h"

#include "dmzxdataclient.h"
#include "qirabranchwalk.h"
#include "qiraclientview.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxerror.h"
#include "zxmess.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Reads a field of the dataset's current row by name. A field the dataset lacks gives an empty
// string instead of an error, so a caller sees a blank value or a mismatch.
QString rowText(TZxDataset &rows, const char *field)
{
    const TZxField *found = rows.FindField(QString::fromLatin1(field));
    return found ? found->AsString() : QString();
}

QString versionText(const TdmQiraClientDatas::TLocalComparison &comparison)
{
    return QCoreApplication::translate("QiraCompare", "версия %1 от %2")
        .arg(comparison.Version)
        .arg(comparison.VersionDate.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
}

} // namespace

// Gets its verdict in three stages. A path that is not a regular file is Missing. A digest equal
// to the server's, with the server size blank or equal, is Same. Otherwise the file's history is
// scanned for an entry with the local digest: a match makes it Older, and no match leaves it
// ChangedLocally. A matching digest with a differing size falls through to that scan.
TdmQiraClientDatas::TLocalComparison TdmQiraClientDatas::CompareLocalCopy(const QString &FileID,
                                                                          const QString &LocalPath,
                                                                          const QString &ServerMD5)
{
    TLocalComparison result;
    const QFileInfo local(LocalPath);
    // isFile is false for a directory as well as for a path that does not exist, so a folder at
    // the file's path also counts as Missing.
    if (!local.isFile()) {
        result.State = TLocalCopy::Missing;
        return result;
    }
    // The digest decides; the exact size, where the server tells it, confirms.
    const QString localMD5 = FileMD5(LocalPath);
    // The server digest is trimmed and case is ignored, so an upper-case digest with trailing
    // spaces still matches the local one.
    if (localMD5.compare(ZxTrim(ServerMD5), Qt::CaseInsensitive) == 0) {
        const QString serverSize = ZxTrim(GetSizeFileServer(FileID));
        // The size is compared as decimal text. A local file of 1024 bytes matches only the server
        // text "1024".
        if (serverSize.isEmpty() || serverSize == QString::number(local.size())) {
            result.State = TLocalCopy::Same;
            return result;
        }
    }
    // An earlier version fetched before the last check-in is older, not changed here.
    dmDCHistorys->SetParam(FileID);
    dmDCHistorys->Open();
    TZxDataset &versions = *dmDCHistorys->iqData;
    // This is the result when no history entry carries the local digest.
    result.State = TLocalCopy::ChangedLocally;
    for (int row = 0; row < versions.RecordCount(); ++row) {
        versions.MoveTo(row);
        if (rowText(versions, "md5_file").compare(localMD5, Qt::CaseInsensitive) != 0)
            continue;
        const qint64 version = rowText(versions, "ordnum").toLongLong();
        // Among several matching entries the highest ordnum wins. Matches at 5 and then 2 keep 5,
        // because 2 <= 5 is skipped. Matches at 2 and then 5 replace 2 with 5.
        if (result.State == TLocalCopy::Older && version <= result.Version)
            continue;
        result.State = TLocalCopy::Older;
        result.Version = version;
        // The date comes from the same row as the chosen version.
        result.VersionDate = versions.FieldByName(QStringLiteral("datecreate")).Value().toDateTime();
    }
    return result;
}

// Turns a verdict into one phrase per state; only Older embeds the version and its date.
QString TdmQiraClientDatas::LocalCopyText(const TLocalComparison &Comparison)
{
    switch (Comparison.State) {
    case TLocalCopy::Same:
        return QCoreApplication::translate("QiraCompare", "совпадает с версией на сервере");
    case TLocalCopy::ChangedLocally:
        return QCoreApplication::translate("QiraCompare",
                                           "изменен на этом компьютере: не совпадает ни с одной версией на сервере");
    case TLocalCopy::Missing:
        return QCoreApplication::translate("QiraCompare", "нет на этом компьютере");
    case TLocalCopy::Older:
        return QCoreApplication::translate("QiraCompare", "старее версии на сервере: совпадает с прежней версией (%1)")
            .arg(versionText(Comparison));
    }
    // Reached only with a State value outside the four cases, and then the text is empty.
    return {};
}

// Shows one file's verdict in a box. The server digest is taken from the current row of the main
// file list, not looked up by FileID, so that file must be current there.
void TdmQiraClientDatas::CheckFile(const QString &FileID)
{
    if (ZxTrim(FileID).isEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraCompare", "Не выбран файл! (CheckFile)"));
        return;
    }
    // Without a local repository there is no local copy to compare, so the user is asked for the
    // root folder instead.
    if (repository().isEmpty()) {
        RequestRootDir();
        return;
    }
    try {
        const QString path = GetLocalFileName(FileID);
        // An unknown name has been reported already.
        if (path.isEmpty())
            return;
        // Comparison errors, such as a failing history load, land in the catch below rather than
        // in the box.
        const TLocalComparison comparison = CompareLocalCopy(FileID, path, rowText(*iqFiles, "md5_file"));
        // The carriage return puts the path and the verdict on separate lines of the message.
        InfoBox(QCoreApplication::translate("QiraCompare", "Файл %1\r%2.").arg(path, LocalCopyText(comparison)));
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraCompare", "Сравнение с серверной версией"),
                  ZxErrorText(error, QStringLiteral("CheckFile"), ZxPhrase::RemoteCall));
    }
}

// Lists every file of the branch whose local copy is not Same in the error table, then adds one
// summary line. The counters are captured by reference: WalkBranch calls the step before it
// returns, so they are complete by the summary.
void TdmQiraClientDatas::CompareFilesFromNode(bool IsRecursive)
{
    TQiraBranchWalk walk = TQiraBranchWalk::InRepository(
        QStringLiteral("CompareFilesFromNode"), QCoreApplication::translate("QiraCompare", "Сравнение файлов ветви"));
    walk.ClearsErrors = true;
    qint64 files = 0;
    qint64 differ = 0;
    // The walk positions this dataset on the step's file before each call, so the digest and name
    // read in the step belong to fileId.
    TZxDataset &rows = *dmDCFileLists->iqData;
    WalkBranch(walk, IsRecursive, [&](const QString &fileId) {
        // Counts every file the walk reaches, including those with no local name.
        ++files;
        const QString md5 = rowText(rows, "md5_file");
        const QString name = rowText(rows, "filename");
        try {
            const QString path = GetLocalFileName(fileId);
            // A file with no local name is counted but neither compared nor counted as differing.
            if (path.isEmpty())
                return;
            const TLocalComparison comparison = CompareLocalCopy(fileId, path, md5);
            if (comparison.State == TLocalCopy::Same)
                return;
            ++differ;
            // Each difference becomes an error row such as "name: verdict (path)".
            AddError(walk.ErrorTitle, name + QStringLiteral(": ") + LocalCopyText(comparison) + QStringLiteral(" (")
                                          + path + u')');
        } catch (const EZxError &error) {
            // A failure on one file becomes its own row, and the walk goes on to the next file.
            AddError(walk.ErrorTitle, name + QStringLiteral(": ")
                                          + ZxErrorText(error, QStringLiteral("CompareFilesFromNode"), ZxPhrase::RemoteCall));
        }
    });
    // No summary is written when the walk reached no file, for instance when no branch was
    // selected or the repository was missing.
    if (m_view && files > 0)
        m_view->AddMemoLine(QCoreApplication::translate("QiraCompare", "Сравнение файлов ветви: файлов %1, отличаются %2")
                                .arg(files)
                                .arg(differ));
}
