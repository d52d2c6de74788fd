/*
 * Implements tables held on the server: each object owns an in-memory dataset, a model over it and
 * two remote calls, one that loads the whole table as an image and one that sends changes back.
 * Init must run after Connection and the optional overrides are set and before Open; it picks each
 * call's method from the override or the descendant's definition. Dataset hooks give a new row its
 * key, stamps and defaults, stamp updates, and send changes after each post or delete. Descendants
 * differ in table and method names, load parameters and new-row defaults.
 */
#include "dmzxdataclient.h"

#include "qiraserverclass.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxdatasetmodel.h"
#include "zxdatasetroutines.h"
#include "zxstrutils.h"

#include <QScopedValueRollback>

namespace {

void setIfPresent(TZxDataset &dataset, const QString &name, const QVariant &value)
{
    // Skips fields the table lacks or that are read-only, so one set of defaults fits tables
    // loaded with different columns.
    if (TZxField *field = dataset.FindField(name); field && !field->ReadOnly())
        field->SetValue(value);
}

} // namespace

TdmzxDataClients::TdmzxDataClients(QObject *owner) : QObject(owner)
{
    iqData = new TZxDataset(this);
    dsData = new TZxDatasetModel(iqData, this);
    iqData->OnNewRecord = [this](TZxDataset &dataset) { newRecord(dataset); };
    iqData->BeforePost = [](TZxDataset &dataset) { StampOnUpdate(dataset); };
    // m_saveOnPost lets PostNow post without this automatic save and send the changes itself.
    iqData->AfterPost = [this](TZxDataset &) {
        if (m_saveOnPost)
            SaveData();
    };
    iqData->AfterDelete = [this](TZxDataset &) { SaveData(); };
}

TdmzxDataClients::Definition TdmzxDataClients::definition() const
{
    return {QStringLiteral("iqTabuFiles"), QStringLiteral("GetExludeFiles"), QStringLiteral("StreamTabuFiles")};
}

void TdmzxDataClients::Init()
{
    const Definition defined = definition();
    // QiraMethod is applied to the definition's names only; a non-blank override is used exactly
    // as given.
    const QString getMethod = ZxTrim(GetSP).isEmpty() ? QiraMethod(defined.getMethod) : GetSP;
    QString saveMethod;
    // With no override and an empty definition name, saveMethod stays empty and SaveData later
    // does nothing.
    if (!ZxTrim(SaveSP).isEmpty())
        saveMethod = SaveSP;
    else if (!defined.saveMethod.isEmpty())
        saveMethod = QiraMethod(defined.saveMethod);
    spGetData.SetConnection(Connection);
    spGetData.SetStoredProcName(getMethod);
    spSaveData.SetConnection(Connection);
    spSaveData.SetStoredProcName(saveMethod);
    iqData->SetTableName(ZxTrim(TableName).isEmpty() ? defined.table : TableName);
}

void TdmzxDataClients::Open()
{
    spGetData.Close();
    spGetData.ExecProc();
    // The load call returns the table as bytes in its return-value parameter, and those bytes
    // replace the dataset's contents.
    LoadDatasetImage(spGetData.ParamByName(ZxReturnValueName).AsBytes(), *iqData);
}

void TdmzxDataClients::SaveData()
{
    // A table without a save method (the history) keeps its rows to itself.
    if (spSaveData.StoredProcName().isEmpty())
        return;
    SeveData(*iqData, spSaveData);
}

void TdmzxDataClients::PostNow()
{
    try {
        // The rollback puts m_saveOnPost back when the block ends, also when Post throws, so only
        // this one post skips the AfterPost save.
        const QScopedValueRollback quiet(m_saveOnPost, false);
        iqData->Post();
    } catch (...) {
        // Left in edit, the row would be posted and sent by whatever touches it next.
        iqData->Cancel();
        throw;
    }
    try {
        // Sent outside the quiet block so a refusal propagates; RevertRecord undoes the local
        // change before the error is rethrown.
        SendChanges(*iqData, spSaveData);
    } catch (...) {
        iqData->RevertRecord();
        throw;
    }
}

QString TdmzxDataClients::PrimaryFieldName() const
{
    // The first defined field is taken as the key; a dataset with no fields gives an empty name,
    // which setIfPresent then skips.
    return iqData->FieldCount() > 0 ? iqData->FieldDefs().first().Name : QString();
}

void TdmzxDataClients::setLoadParam(const QString &name, const QString &value, bool closeFirst)
{
    if (closeFirst)
        spGetData.Close();
    spGetData.AddParam(name, TZxParamType::String).SetString(value);
}

void TdmzxDataClients::newRecord(TZxDataset &dataset)
{
    // Key first, then the create stamps, then the descendant's defaults, which run last and may
    // overwrite either.
    setIfPresent(dataset, PrimaryFieldName(), NewID());
    StampOnCreate(dataset);
    NewRowDefaults(dataset);
}

TdmzxDataClients::Definition TdmDCRoles::definition() const
{
    return {QStringLiteral("iqRoles"), QStringLiteral("GetRoles"), QStringLiteral("StreamPostRole")};
}

void TdmDCRoles::NewRowDefaults(TZxDataset &dataset)
{
    setIfPresent(dataset, QStringLiteral("roleid"), NewID());
    setIfPresent(dataset, QStringLiteral("pubrole"), 0);
}

TdmzxDataClients::Definition TdmDCUsers::definition() const
{
    return {QStringLiteral("iqUsers"), QStringLiteral("GetUsers"), QStringLiteral("StreamPostUsers")};
}

void TdmDCUsers::NewRowDefaults(TZxDataset &dataset) { setIfPresent(dataset, QStringLiteral("user_id"), NewID()); }

TdmzxDataClients::Definition TdmDCHistorys::definition() const
{
    return {QStringLiteral("iqHistory"), QStringLiteral("GetHistory"), QString()};
}

// Cut to 75 characters; closing the call first makes the next Open load with the new file.
void TdmDCHistorys::SetParam(const QString &FileID) { setLoadParam(QStringLiteral("FileID"), FileID.left(75), true); }

TdmzxDataClients::Definition TdmTreeRights::definition() const
{
    return {QStringLiteral("iqTreeright"), QStringLiteral("GetTreeRight"), QStringLiteral("StreamPostTreeright")};
}

void TdmTreeRights::SetParam(const QString &TreeID)
{
    // Kept so that new grant rows get the branch they were loaded for.
    m_treeId = TreeID.left(75);
    setLoadParam(QStringLiteral("treeid"), m_treeId, true);
}

void TdmTreeRights::NewRowDefaults(TZxDataset &dataset)
{
    setIfPresent(dataset, QStringLiteral("tree_rightid"), NewID());
    setIfPresent(dataset, QStringLiteral("TreeID"), m_treeId);
    // A new grant starts with only file read and file write set.
    for (const char *flag : {"rtree", "wtree", "admtree", "rmyfile"})
        setIfPresent(dataset, QString::fromLatin1(flag), 0);
    setIfPresent(dataset, QStringLiteral("rfile"), 1);
    setIfPresent(dataset, QStringLiteral("wfile"), 1);
}

TdmzxDataClients::Definition TdmDCFileLists::definition() const
{
    return {QStringLiteral("iqFileList"), QStringLiteral("GetFileList"), QStringLiteral("StreamPostFileList")};
}

// Not closed first; Open closes the call itself, so the next Open still reloads with the filter.
void TdmDCFileLists::SetParam(const QString &Filter) { setLoadParam(QStringLiteral("QiraFilter"), Filter, false); }
