/*
 * Holds the application-wide action list with one action that switches the focused grid between
 * search mode and edit mode, and keeps that action's caption in step with whichever grid has
 * focus. The action's handler and the list's update handler both find the grid by walking up the
 * parents of the focused widget.
 */
#include "zxdmapp.h"

#include "zxactions.h"
#include "zxdbgrid.h"

#include <QApplication>

TzxdmApps::TzxdmApps(QObject *owner) : QObject(owner), alZxApp(new TZxActionList(this))
{
    setObjectName(QStringLiteral("zxdmApps"));
    // The category groups actions in code only and is never shown.
    alEditMode = alZxApp->add(QStringLiteral("alEditMode"), QStringLiteral("Таблица"), tr("Режим редактирования"));
    alEditMode->setHandler([this] { SetEditMode(); });
    alZxApp->setUpdateHandler([this] { alZxAppUpdate(); });
}

TZxDBGrid *TzxdmApps::FocusedGrid()
{
    QWidget *focused = QApplication::focusWidget();
    while (focused) {
        if (auto *grid = qobject_cast<TZxDBGrid *>(focused))
            return grid;
        // the cell editor and the viewport belong to the grid
        focused = focused->parentWidget();
    }
    return nullptr;
}

void TzxdmApps::SetEditMode()
{
    TZxDBGrid *grid = FocusedGrid();
    if (!grid)
        return;
    // toEdit is true while the grid is in search mode; read-only and incremental search then turn
    // off together, and both turn back on when edit mode is left.
    const bool toEdit = grid->readOnly();
    grid->setReadOnly(!toEdit);
    grid->setIncrementalSearch(!toEdit);
}

void TzxdmApps::alZxAppUpdate()
{
    if (const TZxDBGrid *grid = FocusedGrid())
        alEditMode->setText(grid->readOnly() ? tr("Режим редактирования") : tr("Режим поиска"));
}
