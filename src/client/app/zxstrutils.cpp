/*
 * Posts a dataset's pending changes and sends them through a stored procedure. SeveData wraps
 * SendChanges with error boxes and runs an optional completion after a successful send.
 */
#include "zxstrutils.h"

#include "zxdataset.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxstoredproc.h"

#include <QCoreApplication>

namespace {

void reportSaveFailure(const EZxError &error, const QString &phrase)
{
    ErrorBox(QCoreApplication::translate("ZxStrUtils", "Сохранение файлов %1")
                 .arg(ZxErrorText(error, QStringLiteral("SeveData"), phrase)));
}

} // namespace

void SeveData(TZxDataset &table, TZxStoredProc &saveCall, const std::function<void()> &completion)
{
    try {
        if (table.State() != TZxDatasetState::Browse)
            table.Post();
    } catch (const EAbort &) {
        // An abort cancels the save without any message.
        return;
    } catch (const EZxError &error) {
        // Each stage reports with its own phrase, so the box tells a failed post from a failed
        // send.
        reportSaveFailure(error, ZxPhrase::FileSave);
        return;
    }
    try {
        SendChanges(table, saveCall);
        if (completion)
            completion();
    } catch (const EZxError &error) {
        reportSaveFailure(error, ZxPhrase::SaveOrSend);
    }
}

void SendChanges(TZxDataset &table, TZxStoredProc &saveCall)
{
    if (!table.UpdatesPending())
        return;
    saveCall.Close();
    saveCall.AddParam(QStringLiteral("AStream"), TZxParamType::Blob).SetBytes(table.ChangeStream());
    saveCall.ExecProc();
    // This is reached only when ExecProc did not throw, so a failed send leaves the changes
    // pending.
    table.MergeChangeLog();
}
