/*
 * A table view that sorts a dataset model locally. SetSource places TMultiColumnSorter between the
 * model and the view. ClickTitle keeps an ordered list of column markers, and sortRows copies that
 * list into the proxy's keys before it sorts again. Widths and delegates are found by field name
 * through the dataset's field indexes, so every model reset runs applyColumns and then sortRows.
 * Sum and CurrentSourceRow read source rows, and TTZxCheckDelegate draws and flips the 0/1 cells.
 */
#include "zxsortedgrid.h"

#include "zxdataset.h"
#include "zxdatasetmodel.h"
#include "zxmess.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSortFilterProxyModel>

namespace {

// Sorts by several columns at once, each up or down, in the order they were marked.
class TMultiColumnSorter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Column and direction pairs, most significant first. lessThan reads them on every comparison,
    // so they must be set before apply.
    QList<QPair<int, TZxTitledGrid::TSortMarker>> keys;

    void apply()
    {
        // invalidate makes the proxy resort even though only keys changed. Sorting by column 0
        // just turns sorting on, since lessThan ignores the indexes' columns. With no keys, -1
        // puts the rows back in source order.
        invalidate();
        sort(keys.isEmpty() ? -1 : 0, Qt::AscendingOrder);
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        for (const auto &[column, marker] : keys) {
            const QVariant a = sourceModel()->index(left.row(), column).data(Qt::EditRole);
            const QVariant b = sourceModel()->index(right.row(), column).data(Qt::EditRole);
            // Values are compared as EditRole data. Unordered pairs, which QVariant cannot
            // compare, count as ties just like equal values and pass to the next key. With keys
            // (2, Ascending) and (0, Descending), rows that are equal in column 2 are ordered by
            // column 0 from highest to lowest.
            const QPartialOrdering order = QVariant::compare(a, b);
            if (order == QPartialOrdering::Equivalent || order == QPartialOrdering::Unordered)
                continue;
            const bool less = order == QPartialOrdering::Less;
            return marker == TZxTitledGrid::TSortMarker::Descending ? !less : less;
        }
        // The order the rows came in breaks ties.
        return left.row() < right.row();
    }
};

bool isChecked(const QModelIndex &index)
{
    const QVariant value = index.data(Qt::EditRole);
    // Only invalid, empty, "0" and "false" values read as unchecked. Any other text, "1" or "yes"
    // for example, shows as checked.
    return value.isValid() && value.toString() != QStringLiteral("0") && !value.toString().isEmpty()
           && value.toString() != QStringLiteral("false");
}

} // namespace

TZxSortedGrid::TZxSortedGrid(QWidget *parent) : TZxDBGrid(parent), m_sorter(new TMultiColumnSorter(this))
{
    auto *header = new TZxGridHeader(this, this);
    setHorizontalHeader(header);
    verticalHeader()->setVisible(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        ClickTitle(logical, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
}

void TZxSortedGrid::SetSource(QAbstractItemModel *model, const QList<TZxGridColumn> &columns)
{
    m_columns = columns;
    m_sorter->setSourceModel(model);
    // Titles are handed over only when the model is a dataset model. Other models keep their own
    // header texts.
    if (auto *datasets = qobject_cast<TZxDatasetModel *>(model))
        for (const TZxGridColumn &column : columns)
            datasets->setFieldTitle(column.Field, column.Title);
    setModel(m_sorter);
    QStringList fields;
    for (const TZxGridColumn &column : columns)
        fields.append(column.Field);
    setFieldLayout(fields);
    applyColumns();
    // After a reload, widths and delegates are placed again by field index, and then the markers
    // are applied to the new rows, in that order.
    connect(model, &QAbstractItemModel::modelReset, this, &TZxSortedGrid::applyColumns);
    connect(model, &QAbstractItemModel::modelReset, this, &TZxSortedGrid::sortRows);
}

void TZxSortedGrid::applyColumns()
{
    // One check delegate is kept as a child of the grid and reused on each call, so a reload does
    // not create another.
    auto *check = findChild<TZxCheckDelegate *>();
    if (!check)
        check = new TZxCheckDelegate(this);
    for (const TZxGridColumn &column : std::as_const(m_columns)) {
        const int section = ColumnOf(column.Field);
        if (section < 0)
            continue;
        setColumnWidth(section, column.Width);
        if (column.Check)
            setItemDelegateForColumn(section, check);
    }
    // Field delegates are set after the check boxes, so a field delegate given for a check column
    // replaces the check box.
    for (auto it = m_fieldDelegates.cbegin(); it != m_fieldDelegates.cend(); ++it)
        if (const int section = ColumnOf(it.key()); section >= 0)
            setItemDelegateForColumn(section, it.value());
}

void TZxSortedGrid::SetFieldDelegate(const QString &field, QAbstractItemDelegate *delegate)
{
    m_fieldDelegates.insert(field, delegate);
    applyColumns();
}

int TZxSortedGrid::ColumnOf(const QString &field) const
{
    // Columns are the dataset's field indexes, and the proxy keeps the source's columns. Any model
    // that is not a dataset model, or one with no dataset yet, gives -1.
    const TZxDatasetModel *datasets = datasetModel();
    if (!datasets || !datasets->dataset())
        return -1;
    const TZxField *found = datasets->dataset()->FindField(field);
    return found ? found->Index() : -1;
}

int TZxSortedGrid::CurrentSourceRow() const
{
    const QModelIndex current = currentIndex();
    // The view's index is a proxy row, so it is mapped back to the dataset row whatever the sort
    // order.
    return current.isValid() ? m_sorter->mapToSource(current).row() : -1;
}

QString TZxSortedGrid::TitleOf(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

TZxTitledGrid::TSortMarker TZxSortedGrid::MarkerOf(int column) const
{
    for (const auto &[marked, marker] : m_markers)
        if (marked == column)
            return marker;
    return TSortMarker::None;
}

int TZxSortedGrid::MarkerNumber(int column) const
{
    // Numbers appear only when more than one column sorts. With markers set on columns 3 and then
    // 1, column 3 gets 1 and column 1 gets 2. A single marker gives 0.
    if (m_markers.size() < 2)
        return 0;
    for (qsizetype i = 0; i < m_markers.size(); ++i)
        if (m_markers.at(i).first == column)
            return int(i + 1);
    return 0;
}

void TZxSortedGrid::ClickTitle(int column, bool additive)
{
    // The next marker comes from the column's current one before the list is cleared, so a plain
    // click on a sorted column steps on from its present direction.
    const TSortMarker next = NextMarker(MarkerOf(column), additive);
    if (!additive)
        m_markers.clear();
    // In additive mode, removing the column and appending it again moves a re-clicked column to
    // the end of the order. A next marker of None simply drops the column.
    m_markers.removeIf([column](const QPair<int, TSortMarker> &marked) { return marked.first == column; });
    if (next != TSortMarker::None)
        m_markers.append({column, next});
    sortRows();
    horizontalHeader()->viewport()->update();
}

void TZxSortedGrid::sortRows()
{
    auto *sorter = static_cast<TMultiColumnSorter *>(m_sorter);
    sorter->keys = m_markers;
    sorter->apply();
}

double TZxSortedGrid::Sum(int column) const
{
    double sum = 0;
    // The sum runs over source rows, so the sort order plays no part. Values that do not convert
    // to a number add 0.
    if (QAbstractItemModel *source = m_sorter->sourceModel())
        for (int row = 0; row < source->rowCount(); ++row)
            sum += source->index(row, column).data(Qt::EditRole).toDouble();
    return sum;
}

void TZxSortedGrid::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Delete is handled here only on an editable grid with a current row. The key is consumed
    // whether or not the user confirms.
    if (event->key() == Qt::Key_Delete && event->modifiers().testFlag(Qt::ControlModifier) && !readOnly()
        && currentIndex().isValid()) {
        if (OkCancelBox(tr("Удаление записи"), tr("Удалить запись?")) == IdOk)
            m_sorter->removeRow(currentIndex().row());
        return;
    }
    TZxDBGrid::keyPressEvent(event);
}

void TZxCheckDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The item is drawn without text, so only its background and selection show under the box,
    // which is centred in the cell.
    cell.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    QStyleOptionButton box;
    box.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    box.rect.moveCenter(option.rect.center());
    box.state = (isChecked(index) ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool TZxCheckDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &,
                                   const QModelIndex &index)
{
    const auto *grid = qobject_cast<const TZxDBGrid *>(parent());
    // Nothing is flipped on a read-only grid or in a cell the model does not mark editable.
    if (!grid || grid->readOnly() || !(model->flags(index) & Qt::ItemIsEditable))
        return false;
    const bool click = event->type() == QEvent::MouseButtonRelease
                       && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    if (!click && !space)
        return event->type() == QEvent::MouseButtonDblClick;
    // The new value is the opposite of what isChecked reads: a checked cell gets 0, and any other
    // cell gets 1.
    return model->setData(index, isChecked(index) ? 0 : 1, Qt::EditRole);
}
