#pragma once

#include "zxdbgrid.h"
#include "zxform.h"
#include "zxgridheader.h"

#include <QList>
#include <QPair>

class QPushButton;
class QSortFilterProxyModel;
class TZxGridFooter;
class TdmQiraClientDatas;

// The version list of a document: titles on two levels that sort the rows locally (a
// click sorts by that column alone, Ctrl and a click adds it), and the sum of the sizes
// in the footer.
class TQiraHistoryGrid : public TZxDBGrid, public TZxTitledGrid
{
    Q_OBJECT

public:
    explicit TQiraHistoryGrid(QWidget *parent = nullptr);

    // The rows as they come (a dataset model); the grid shows them through its sorter.
    void setSourceModel(QAbstractItemModel *model);
    QSortFilterProxyModel *sorter() const { return m_sorter; }

    QString TitleOf(int column) const override;
    QString HintOf(int column) const override { return TitleOf(column).replace(u'|', u' '); }
    TSortMarker MarkerOf(int column) const override;
    int MarkerNumber(int column) const override;
    void ClickTitle(int column, bool additive);
    // The sum of a column's values over all rows.
    double Sum(int column) const;

private:
    void sortRows();

    QSortFilterProxyModel *m_sorter;
    QList<QPair<int, TSortMarker>> m_markers; // in the order they were set
};

// "История": the versions of one document, read only.
class TfmHistoryQiras : public Tzxforms
{
    Q_OBJECT

public:
    TfmHistoryQiras(TdmQiraClientDatas *data, QWidget *parent = nullptr);

    // Fills the grid with the document's versions and shows the window modally.
    int GetHistory(const QString &FileIDInp);
    // Only fills the grid. Failures of the load reach the caller.
    void GetSQLHistory(const QString &FileIDInp);

    TQiraHistoryGrid *grHistory = nullptr;
    TZxGridFooter *footer = nullptr;
    QWidget *paTools = nullptr;
    QPushButton *btnOk = nullptr;

private:
    TdmQiraClientDatas *m_data;
};
