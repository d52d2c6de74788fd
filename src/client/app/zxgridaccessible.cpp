/*
 * Provides accessibility for the data grid. A factory, installed once, gives each TZxDBGrid a
 * table interface whose columns are the header's shown sections in visual order. Its children are
 * the column titles (row -1) followed by the cells row by row, so a child's index is (row + 1) *
 * shown columns + shown position. Cell interfaces are made on demand, registered with QAccessible
 * and cached by row and model column; the cache is emptied on any model change and when the table
 * interface is destroyed. GridAccessibleChild gives callers the same child index for a model
 * index.
 */
#include "zxgridaccessible.h"

#include "zxdbgrid.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <mutex>

namespace {

class TGridAccessible;

// QAccessible hands back the same interface object for the same widget, so the table and its cells
// share one table interface per grid.
QAccessibleInterface *gridInterface(TZxDBGrid *grid) { return QAccessible::queryAccessibleInterface(grid); }
TGridAccessible *gridTable(TZxDBGrid *grid);

// One cell, or one column title when the row is -1. Identified by row and model
// column, so that it stays right when the person moves or hides other columns.
class TGridCell : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    TGridCell(TZxDBGrid *grid, int row, int column) : m_grid(grid), m_row(row), m_column(column) {}

    bool isValid() const override
    {
        // A title row (-1) always passes the row test; a cell whose row is gone after a reload, or
        // whose column is hidden or dropped, stays alive but becomes invalid and reports empty
        // text and rect.
        return m_grid && m_grid->model() && m_column < m_grid->model()->columnCount()
               && m_row < m_grid->model()->rowCount() && !m_grid->isColumnHidden(m_column);
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? gridInterface(m_grid)->window() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_grid ? gridInterface(m_grid) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (isHeader())
            return kind == QAccessible::Name
                       ? m_grid->model()->headerData(m_column, Qt::Horizontal, Qt::DisplayRole).toString()
                       : QString();
        const QModelIndex index = modelIndex();
        switch (kind) {
        case QAccessible::Name: {
            // A text the model gives for speech takes priority over the shown text.
            const QVariant spoken = index.data(Qt::AccessibleTextRole);
            return spoken.isValid() ? spoken.toString() : index.data(Qt::DisplayRole).toString();
        }
        case QAccessible::Description:
            return index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        if (isHeader()) {
            const QHeaderView *header = m_grid->horizontalHeader();
            // sectionViewportPosition is already relative to the header's viewport, so horizontal
            // scrolling is accounted for.
            const QRect section(header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column),
                                header->height());
            return QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size());
        }
        // visualRect is in viewport coordinates, hence the mapping goes through the viewport, not
        // the grid.
        const QRect cell = m_grid->visualRect(modelIndex());
        return QRect(m_grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }

    QAccessible::Role role() const override { return isHeader() ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid() || isHeader())
            return state;
        const QRect shown = m_grid->viewport()->rect();
        // A cell scrolled out of the viewport is reported as invisible.
        state.invisible = !shown.intersects(m_grid->visualRect(modelIndex()));
        state.selectable = true;
        state.selected = isSelected();
        state.focusable = true;
        state.focused = m_grid->hasFocus() && m_grid->currentIndex() == modelIndex();
        // Editable only in edit mode and only where the model allows editing the cell.
        state.editable = !m_grid->readOnly() && (modelIndex().flags() & Qt::ItemIsEditable);
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && !isHeader() && m_grid->selectionModel() && m_grid->selectionModel()->isSelected(modelIndex());
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override;
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    bool isHeader() const { return m_row < 0; }
    QModelIndex modelIndex() const { return m_grid->model()->index(m_row, m_column); }

    // QPointer becomes null when the grid is destroyed, so cells a client still holds then answer
    // as invalid.
    QPointer<TZxDBGrid> m_grid;
    int m_row;
    int m_column;
};

// The grid: its columns are the shown ones in their shown order; its children are the
// titles first, then the cells row by row.
class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TGridAccessible(TZxDBGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}

    ~TGridAccessible() override { forgetCells(); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Titles count as one extra row: 3 data rows with 4 shown columns give (3 + 1) * 4 = 16
    // children.
    int childCount() const override { return grid()->model() ? (rowCount() + 1) * columnCount() : 0; }

    QAccessibleInterface *child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount())
            return nullptr;
        // With shown columns [2, 0, 5], index 4 gives row 4 / 3 - 1 = 0 and shown position 4 % 3 =
        // 1, so the cell at row 0, model column 0; indexes 0 to 2 are the titles.
        return cell(index / columns - 1, shownColumns().at(index % columns));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only this grid's own cells are asked about; the interface calls are not const.
        auto *ours = dynamic_cast<const TGridCell *>(child);
        // A cell of another grid has a different parent and is refused.
        if (!ours || ours->parent() != this)
            return -1;
        const QAccessibleTableCellInterface *cell = ours;
        const int column = cell->columnIndex();
        // The reverse of child: row 0 at shown position 1 with 3 shown columns gives (0 + 1) * 3 +
        // 1 = 4; a cell in a hidden column has position -1 and is not found.
        return column < 0 ? -1 : (cell->rowIndex() + 1) * columnCount() + column;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Coordinates arrive in screen space; a point over a cell gives that cell, otherwise the
        // header is tried for a title.
        const QPoint inView = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = grid()->indexAt(inView);
        if (index.isValid())
            return cell(index.row(), index.column());
        const QHeaderView *header = grid()->horizontalHeader();
        const QPoint inHeader = header->viewport()->mapFromGlobal(QPoint(x, y));
        if (header->viewport()->rect().contains(inHeader)) {
            // logicalIndexAt gives the model column, which is the column the cache keys use.
            const int column = header->logicalIndexAt(inHeader);
            if (column >= 0)
                return cell(-1, column);
        }
        return nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        const QList<int> shown = shownColumns();
        // Here column is a shown position; it is turned into the model column before the cell is
        // made.
        if (row < 0 || row >= rowCount() || column < 0 || column >= shown.size())
            return nullptr;
        return cell(row, shown.at(column));
    }
    int columnCount() const override { return int(shownColumns().size()); }
    int rowCount() const override { return grid()->model() ? grid()->model()->rowCount() : 0; }
    QString columnDescription(int column) const override
    {
        const QList<int> shown = shownColumns();
        return column >= 0 && column < shown.size()
                   ? grid()->model()->headerData(shown.at(column), Qt::Horizontal, Qt::DisplayRole).toString()
                   : QString();
    }
    QString rowDescription(int) const override { return {}; }

    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        if (!grid()->selectionModel())
            return cells;
        const QList<int> shown = shownColumns();
        // The selection model also reports cells in hidden columns; these are left out because
        // they are not children.
        for (const QModelIndex &index : grid()->selectionModel()->selectedIndexes())
            if (shown.contains(index.column()))
                cells.append(cell(index.row(), index.column()));
        return cells;
    }
    int selectedColumnCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        if (grid()->selectionModel())
            for (const QModelIndex &index : grid()->selectionModel()->selectedRows())
                rows.append(index.row());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        return grid()->selectionModel() && grid()->selectionModel()->isRowSelected(row, QModelIndex());
    }
    // A row chosen here becomes the only selected one and the current one, as a click
    // makes it; columns are not selected on their own.
    bool selectRow(int row) override
    {
        if (!grid()->selectionModel() || row < 0 || row >= rowCount() || columnCount() == 0)
            return false;
        // The first shown column makes the current cell one the person can see; ClearAndSelect
        // with Rows drops every other selection and selects the whole row.
        const QModelIndex index = grid()->model()->index(row, shownColumns().constFirst());
        grid()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        if (!grid()->selectionModel() || row < 0 || row >= rowCount())
            return false;
        // Any column identifies the row, since Rows widens the deselection to the whole row.
        const QModelIndex first = grid()->model()->index(row, 0);
        grid()->selectionModel()->select(first, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // A model change may shift rows and columns, so every cached cell is deleted and later
    // requests build fresh ones.
    void modelChange(QAccessibleTableModelChangeEvent *) override { forgetCells(); }

    QList<int> shownColumns() const
    {
        QList<int> shown;
        const QHeaderView *header = grid()->horizontalHeader();
        if (!grid()->model())
            return shown;
        // Walking visual positions gives the order on screen, and logicalIndex turns each one into
        // its model column, so a moved column is reported where it is shown.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                shown.append(logical);
        }
        return shown;
    }

private:
    TZxDBGrid *grid() const { return static_cast<TZxDBGrid *>(widget()); }

    QAccessibleInterface *cell(int row, int column) const
    {
        const QPair<int, int> key(row, column);
        // A cached id may point to an interface QAccessible has already deleted;
        // accessibleInterface then gives null and a new cell takes the same key.
        if (const auto known = m_cells.constFind(key); known != m_cells.cend())
            if (QAccessibleInterface *existing = QAccessible::accessibleInterface(*known))
                return existing;
        auto *made = new TGridCell(grid(), row, column);
        // Once registered, the cell is owned by QAccessible; the cache keeps only its id.
        m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    void forgetCells()
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    // Mutable because const queries such as child and cellAt create and cache cells.
    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface *> TGridCell::columnHeaderCells() const
{
    if (!isValid() || isHeader())
        return {};
    TGridAccessible *grid = gridTable(m_grid);
    const int column = columnIndex();
    // Titles come first among the children, so a column's title is the child whose index equals
    // the column's shown position.
    return grid && column >= 0 ? QList<QAccessibleInterface *>{grid->child(column)} : QList<QAccessibleInterface *>{};
}

int TGridCell::columnIndex() const
{
    TGridAccessible *grid = m_grid ? gridTable(m_grid) : nullptr;
    // -1 when the column is hidden or the grid is gone.
    return grid ? int(grid->shownColumns().indexOf(m_column)) : -1;
}

// nullptr when the grid's interface is not this table interface, for instance before
// InstallGridAccessibility has run.
TGridAccessible *gridTable(TZxDBGrid *grid) { return dynamic_cast<TGridAccessible *>(gridInterface(grid)); }

QAccessibleInterface *gridFactory(const QString &, QObject *object)
{
    // Returning nullptr for other objects leaves them to Qt's other factories and built-in
    // interfaces.
    if (auto *grid = qobject_cast<TZxDBGrid *>(object))
        return new TGridAccessible(grid);
    return nullptr;
}

} // namespace

void InstallGridAccessibility()
{
    // call_once installs the factory a single time, however often this is called.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(gridFactory); });
}

int GridAccessibleChild(TZxDBGrid *grid, const QModelIndex &index)
{
    TGridAccessible *table = gridTable(grid);
    const QList<int> shown = table ? table->shownColumns() : QList<int>();
    const int column = int(shown.indexOf(index.column()));
    // The same formula as indexOfChild; it gives -1 for a column that is not shown or when the
    // grid has no table interface of this kind.
    return column < 0 ? -1 : (index.row() + 1) * int(shown.size()) + column;
}
