/*
 * A table view over a dataset model with whole-row selection that is read only by default. It
 * searches the current column as the user types, and searches every visible cell with the Find
 * shortcut and F3. It announces selection and focus to accessibility clients and can show only
 * named fields, in a given order. setModel hooks the model's reset, so that layout is applied
 * again after every reset. The delegates show dates as dd.MM.yyyy and can draw a small "…" button
 * at a cell's right edge that emits buttonClicked and shows a hint.
 */
#include "zxdbgrid.h"

#include "zxdataset.h"
#include "zxdatasetmodel.h"
#include "zxgridaccessible.h"
#include "zxkeyboardmenus.h"
#include "zxmess.h"
#include "zxtextprompt.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

TZxDBGrid::TZxDBGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(false);
    horizontalHeader()->setSectionsMovable(true);
    // The row height is the font's line height plus 6 px.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setReadOnly(true);
    setItemDelegate(new TZxGridDelegate(this));
    InstallGridAccessibility();
    EnableKeyboardContextMenu(this);
}

void TZxDBGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // When editable, a double click, the edit key or any typed key starts editing a cell.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

void TZxDBGrid::keyboardSearch(const QString &search)
{
    // With incremental search off, typing does nothing, not even the base view's search.
    if (!m_incrementalSearch)
        return;
    // Search the current column, not the first one as the base view does.
    const QModelIndex current = currentIndex();
    // Without a model or a current cell, it falls back to the base view's search.
    if (!model() || !current.isValid()) {
        QTableView::keyboardSearch(search);
        return;
    }
    // The match starts at the current cell, wraps past the end and takes the first display text
    // that begins with the typed text; the current cell counts too, so a cell that already matches
    // stays current.
    const QModelIndexList found = model()->match(model()->index(current.row(), current.column()),
                                                 Qt::DisplayRole, search, 1,
                                                 Qt::MatchStartsWith | Qt::MatchWrap);
    if (!found.isEmpty())
        setCurrentIndex(found.first());
}

bool TZxDBGrid::FindText(const QString &text)
{
    if (!model() || text.isEmpty())
        return false;
    const int rows = model()->rowCount();
    const int columns = model()->columnCount();
    const QModelIndex current = currentIndex();
    // Cells are numbered row by row, and with no current cell the start is -1, so the first step
    // checks cell 0. With 3 rows by 4 columns and current cell (1,2), the start is 6 and the steps
    // visit 7 to 11, then 0 to 6, so the current cell is checked last.
    const int start = current.isValid() ? current.row() * columns + current.column() : -1;
    // With no rows or no columns the loop never runs and the result is false.
    for (int step = 1; step <= rows * columns; ++step) {
        const int cell = (start + step) % (rows * columns);
        const int row = cell / columns;
        const int column = cell % columns;
        if (isColumnHidden(column))
            continue;
        const QModelIndex index = model()->index(row, column);
        // Unlike keyboardSearch, this matches any part of the text, ignoring case.
        if (index.data(Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) {
            setCurrentIndex(index);
            scrollTo(index);
            return true;
        }
    }
    return false;
}

void TZxDBGrid::findAsked(bool again)
{
    // F3 with a remembered text repeats it without asking; otherwise the prompt opens with the
    // last text, and cancel or an empty answer keeps the old text and searches nothing.
    if (!again || m_lastFind.isEmpty()) {
        const std::optional<QString> asked = TZxTextPrompt::Ask(this, tr("Поиск"), tr("Найти:"), m_lastFind);
        if (!asked || asked->isEmpty())
            return;
        m_lastFind = *asked;
    }
    if (!FindText(m_lastFind))
        InfoBox(tr("Текст не найден: %1").arg(m_lastFind));
}

void TZxDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)) {
        findAsked(false);
        return;
    }
    if (event->key() == Qt::Key_F3) {
        findAsked(true);
        return;
    }
    QTableView::keyPressEvent(event);
}

void TZxDBGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Not the table view's own: it would announce cells by a numbering that counts the
    // hidden columns, which the grid's interface leaves out.
    QAbstractItemView::selectionChanged(selected, deselected);
    // value(0) yields an invalid index for an empty selection, which announce ignores; only the
    // first cell of each change is announced.
    announce(QAccessible::SelectionAdd, selected.indexes().value(0));
    announce(QAccessible::SelectionRemove, deselected.indexes().value(0));
    // The view's own input moves the current index first, into what it selects.
    const QModelIndexList chosen = selected.indexes();
    // If the current cell lies outside the new selection, it moves to the first selected cell
    // without changing the selection.
    if (!chosen.isEmpty() && !selected.contains(currentIndex()))
        selectionModel()->setCurrentIndex(chosen.first(), QItemSelectionModel::NoUpdate);
}

void TZxDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    announce(QAccessible::Focus, current);
}

void TZxDBGrid::announce(QAccessible::Event kind, const QModelIndex &index)
{
    if (!QAccessible::isActive() || !index.isValid())
        return;
    // A negative number means the cell has no accessible child, so nothing is announced.
    const int child = GridAccessibleChild(this, index);
    if (child < 0)
        return;
    QAccessibleEvent event(this, kind);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void TZxDBGrid::setModel(QAbstractItemModel *model)
{
    // Disconnecting the old model keeps its later resets from rearranging this grid.
    if (QAbstractItemModel *old = this->model())
        disconnect(old, &QAbstractItemModel::modelReset, this, &TZxDBGrid::applyFieldLayout);
    QTableView::setModel(model);
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &TZxDBGrid::applyFieldLayout);
    // The layout is applied at once as well as on each later reset.
    applyFieldLayout();
}

void TZxDBGrid::setFieldLayout(const QStringList &fieldNames)
{
    m_fieldLayout = fieldNames;
    applyFieldLayout();
}

TZxDatasetModel *TZxDBGrid::datasetModel() const
{
    QAbstractItemModel *shown = model();
    // Unwraps any chain of proxy models; the result is null when the innermost model is not a
    // dataset model.
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(shown))
        shown = proxy->sourceModel();
    return qobject_cast<TZxDatasetModel *>(shown);
}

void TZxDBGrid::applyFieldLayout()
{
    const TZxDatasetModel *datasets = datasetModel();
    // An empty layout, or a model with no dataset, leaves the columns as they are.
    if (m_fieldLayout.isEmpty() || !datasets || !datasets->dataset())
        return;
    TZxDataset &dataset = *datasets->dataset();
    QHeaderView *header = horizontalHeader();
    // All columns are hidden first, using each field's index as its column number.
    for (int column = 0; column < dataset.FieldCount(); ++column)
        setColumnHidden(column, true);
    int place = 0;
    for (const QString &name : m_fieldLayout) {
        const TZxField *field = dataset.FindField(name);
        // Unknown names are skipped without taking a place: the layout {"b","zz","a"} puts b
        // first, a second, and hides the rest.
        if (!field)
            continue;
        setColumnHidden(field->Index(), false);
        // Moves the field's column to the next visual place, so the shown order follows the list.
        header->moveSection(header->visualIndex(field->Index()), place++);
    }
}

QString TZxGridDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // An invalid date or moment shows as empty text instead of the base formatting.
        return moment.isValid() ? moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
    }
    case QMetaType::QDate: {
        const QDate day = value.toDate();
        return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    default:
        return QStyledItemDelegate::displayText(value, locale);
    }
}

TZxCellButtonDelegate::TZxCellButtonDelegate(const QString &hint, QObject *parent)
    : TZxGridDelegate(parent), m_hint(hint)
{
}

QRect TZxCellButtonDelegate::buttonRect(const QRect &cell)
{
    // The square is the cell height minus 4, but at least 12 px, set 1 px from the right edge and
    // centred vertically; a 22 px cell gets an 18 px button 2 px below its top.
    const int side = qMax(12, cell.height() - 4);
    return {cell.right() - side - 1, cell.top() + (cell.height() - side) / 2, side, side};
}

void TZxCellButtonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QStyleOptionViewItem textOption = option;
    // The text ends 2 px left of the button, so it is not painted under it.
    textOption.rect.setRight(buttonRect(option.rect).left() - 2);
    TZxGridDelegate::paint(painter, textOption, index);
    QStyleOptionButton button;
    button.rect = buttonRect(option.rect);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget *widget = option.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

bool TZxCellButtonDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                        const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release inside the button emits; returning true consumes the event so
        // it starts no edit, and every other event goes to the base delegate.
        if (mouse->button() == Qt::LeftButton && buttonRect(option.rect).contains(mouse->position().toPoint())) {
            emit buttonClicked(index);
            return true;
        }
    }
    return TZxGridDelegate::editorEvent(event, model, option, index);
}

bool TZxCellButtonDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The hint shows only over the button; elsewhere the cell's usual tooltip applies.
    if (event->type() == QEvent::ToolTip && buttonRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), m_hint, view);
        return true;
    }
    return TZxGridDelegate::helpEvent(event, view, option, index);
}
