#pragma once

#include "zxdbgrid.h"
#include "zxgridheader.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStyledItemDelegate>

class QSortFilterProxyModel;

// One shown column of a grid: its field, its title ("Upper|Lower" for two levels), its
// width in pixels, and whether a 0/1 value shows as a check box.
struct TZxGridColumn
{
    QString Field;
    QString Title;
    int Width = 64;
    bool Check = false;
};

// The grid of the windows that show a table: the columns it is given, in their order,
// with titles on two levels that sort the rows locally (a click sorts by that column
// alone, Ctrl and a click adds it), row numbers, incremental search, 0/1 columns as
// check boxes, and Ctrl+Delete asking before a row goes. Edits go through to the
// dataset whatever the order shown.
class TZxSortedGrid : public TZxDBGrid, public TZxTitledGrid
{
    Q_OBJECT

public:
    explicit TZxSortedGrid(QWidget *parent = nullptr);

    // The rows as they come (a dataset model) and the columns to show of them.
    void SetSource(QAbstractItemModel *model, const QList<TZxGridColumn> &columns);
    QSortFilterProxyModel *sorter() const { return m_sorter; }
    // The delegate of a field's cells, kept across reloads of the rows.
    void SetFieldDelegate(const QString &field, QAbstractItemDelegate *delegate);
    // The model column of a field; -1 when not shown.
    int ColumnOf(const QString &field) const;
    // The dataset row under the grid's current index; -1 when none.
    int CurrentSourceRow() const;

    QString TitleOf(int column) const override;
    QString HintOf(int column) const override { return TitleOf(column).replace(u'|', u' '); }
    TSortMarker MarkerOf(int column) const override;
    int MarkerNumber(int column) const override;
    void ClickTitle(int column, bool additive);
    // The sum of a column's values over all rows.
    double Sum(int column) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void sortRows();
    void applyColumns();

    QSortFilterProxyModel *m_sorter;
    QList<TZxGridColumn> m_columns;
    QHash<QString, QAbstractItemDelegate *> m_fieldDelegates;
    QList<QPair<int, TSortMarker>> m_markers; // in the order they were set
};

// A 0/1 cell drawn as a check box; a click or Space flips it where the grid may edit.
class TZxCheckDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
