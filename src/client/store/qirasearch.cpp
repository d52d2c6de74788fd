/*
 * Runs a name search over either files or branches of the store and keeps the last successful
 * result list with a flag for overflow. Search picks FindFiles or FindBranches by the kind,
 * catches the remote failures both let through, and only then replaces m_found, so a failed search
 * leaves the earlier results. FindFiles asks the file list for one row more than MaxFound. It then
 * makes a second call, FindBranches with the distinct branch ids, to attach each file's branch
 * path, and drops the files whose branch that answer does not name.
 */
#include "qirasearch.h"

#include "dmqiraclientdatas.h"
#include "qirainfo.h"
#include "qiraserverclass.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxdatasetroutines.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxstoredproc.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Looks the column up by name on each call; a missing name is left to FieldByName.
QString fieldText(TZxDataset &table, int row, const QString &name)
{
    return table.RowValue(row, table.FieldByName(name).Index()).toString();
}

} // namespace

// Only the tree id is trimmed, so a blank scope id counts as no scope; the path is kept as given.
TQiraSearch::TQiraSearch(TdmQiraClientDatas &data, TKind kind, const QString &scopeTreeID, const QString &scopePath)
    : m_data(data), m_kind(kind), m_scopeTreeID(ZxTrim(scopeTreeID)), m_scopePath(scopePath)
{
}

bool TQiraSearch::Search(const QString &Text)
{
    if (ZxTrim(Text).isEmpty()) {
        ErrorBox(QCoreApplication::translate("QiraSearch", "Введите часть названия для поиска."));
        return false;
    }
    const bool files = m_kind == TKind::Files;
    try {
        bool truncated = false;
        // Branches are searched with no id list, so FindBranches caps them at MaxFound.
        QList<TQiraFound> found = files ? FindFiles(Text, truncated) : FindBranches(Text, {}, truncated);
        m_found = std::move(found);
        m_truncated = truncated;
        return true;
    } catch (const EZxError &error) {
        ErrorBox(ZxErrorText(error, files ? QStringLiteral("FindFiles") : QStringLiteral("FindBranches"),
                             ZxPhrase::RemoteCall));
        return false;
    }
}

QString TQiraSearch::Summary() const
{
    if (m_truncated)
        return QCoreApplication::translate("QiraSearch", "Показаны первые %1 найденных. Уточните название, чтобы "
                                                         "увидеть остальные.")
            .arg(MaxFound);
    return QCoreApplication::translate("QiraSearch", "Найдено: %1").arg(m_found.size());
}

QList<TQiraFound> TQiraSearch::FindFiles(const QString &Text, bool &truncated)
{
    TQiraFilter filter;
    // With no scope the whole store is listed; with one, the branch and everything below it.
    filter.IsShowAll = m_scopeTreeID.isEmpty();
    filter.TreeID = m_scopeTreeID;
    filter.IsRecursive = !m_scopeTreeID.isEmpty();
    // One row past the limit tells that there are more.
    filter.KolRows = MaxFound + 1;
    filter.order = QStringLiteral("f.filename");
    AddWhereLike(QStringLiteral("f.filename"), Text, filter.filter);
    TZxStoredProc sp(&m_data.cnQiraCli, QiraMethod(QStringLiteral("GetFileList")));
    sp.AddParam(QStringLiteral("QiraFilter"), TZxParamType::String).SetString(m_data.GetFilterQiraJson(filter));
    sp.ExecProc();
    TZxDataset rows(QStringLiteral("iqFileList"));
    LoadDatasetImage(sp.ParamByName(ZxReturnValueName).AsBytes(), rows);
    const int count = int(rows.RecordCount());
    // For example, 201 rows give truncated true and only the first 200 become results.
    truncated = count > MaxFound;
    QList<TQiraFound> found;
    QStringList branches;
    for (int row = 0; row < count && row < MaxFound; ++row) {
        TQiraFound file;
        file.FileID = fieldText(rows, row, QStringLiteral("fileid"));
        const QString ext = ZxTrim(fieldText(rows, row, QStringLiteral("fileext")));
        file.Name = fieldText(rows, row, QStringLiteral("filename")) + (ext.isEmpty() ? QString() : u'.' + ext);
        file.TreeID = fieldText(rows, row, QStringLiteral("treeid"));
        // Each branch id is collected once, in the order its first file came, for the single
        // SearchTree call below.
        if (!branches.contains(file.TreeID))
            branches.append(file.TreeID);
        found.append(file);
    }
    if (found.isEmpty())
        return found;
    bool unused = false;
    QHash<QString, QString> paths;
    // The branch list is already bounded by the file count, so this call's truncation flag is
    // ignored.
    for (const TQiraFound &branch : FindBranches(QString(), branches, unused))
        paths.insert(branch.TreeID, branch.BranchPath);
    // A file whose branch the tree cannot open is not offered: choosing it would lead
    // nowhere.
    QList<TQiraFound> reachable;
    // Files keep their name order; after this filtering a truncated answer may hold fewer than
    // MaxFound results.
    for (TQiraFound &file : found) {
        const auto path = paths.constFind(file.TreeID);
        if (path == paths.cend())
            continue;
        file.BranchPath = *path;
        reachable.append(file);
    }
    return reachable;
}

QList<TQiraFound> TQiraSearch::FindBranches(const QString &Text, const QStringList &TreeIDs, bool &truncated)
{
    TZxStoredProc sp(&m_data.cnQiraCli, QiraMethod(QStringLiteral("SearchTree")));
    sp.AddParam(QStringLiteral("NodeName"), TZxParamType::String).SetString(ZxTrim(Text));
    sp.AddParam(QStringLiteral("TreeIDs"), TZxParamType::String).SetString(TreeIDs.join(u','));
    sp.ExecProc();
    TZxDataset rows(QStringLiteral("iqTreeFound"));
    LoadDatasetImage(sp.ParamByName(ZxReturnValueName).AsBytes(), rows);
    const int count = int(rows.RecordCount());
    truncated = count > MaxFound;
    QList<TQiraFound> found;
    // With an id list every row is kept, since the ids come from at most MaxFound files; only a
    // text search stops at MaxFound.
    for (int row = 0; row < count && (row < MaxFound || !TreeIDs.isEmpty()); ++row) {
        TQiraFound branch;
        branch.TreeID = fieldText(rows, row, QStringLiteral("treeid"));
        branch.Name = fieldText(rows, row, QStringLiteral("treename"));
        branch.BranchPath = fieldText(rows, row, QStringLiteral("pathname"));
        found.append(branch);
    }
    return found;
}
