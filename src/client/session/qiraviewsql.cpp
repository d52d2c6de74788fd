// The query viewer: the server's query behind the focused grid.
#include "dmqiraclientdatas.h"

#include "qiraserverclass.h"
#include "zxdataset.h"
#include "zxdatasetmodel.h"
#include "zxdbgrid.h"
#include "zxdmapp.h"
#include "zxeditor.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxstoredproc.h"

#include <QApplication>

// The grid that holds keyboard focus decides which table is asked about; without one, an error box
// appears and nothing is sent to the server.
void TdmQiraClientDatas::ViewSQL()
{
    TZxDBGrid *grid = TzxdmApps::FocusedGrid();
    if (!grid) {
        ErrorBox(tr("Не выбран элемент управления! (ViewSQL)"));
        return;
    }
    try {
        const TZxDatasetModel *model = grid->datasetModel();
        // Only a dataset loaded from a dataset image carries a table name for GetSQL; any other
        // grid is refused with an EInvalidCast error, which the same handler as server failures
        // shows.
        if (!model || !model->dataset() || !model->dataset()->FromImage())
            throw EZxError(QStringLiteral("EInvalidCast"), tr("Таблица не загружена из образа набора данных"));
        TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("GetSQL")));
        sp.AddParam(QStringLiteral("ObjName"), TZxParamType::String).SetString(model->dataset()->TableName());
        sp.ExecProc();
        // The query text arrives as the procedure's return value and opens in a new editor window
        // parented to the active window.
        const QString text = sp.ParamByName(ZxReturnValueName).AsString();
        (new Tfmzxeditor(QApplication::activeWindow()))->ShowSQL(text);
    } catch (const EZxError &error) {
        ShowErrorWin(ZxErrorText(error, QStringLiteral("ViewSQL"), ZxPhrase::LocalStep, false), error.message());
    }
}
