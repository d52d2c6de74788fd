#pragma once

#include "zxform.h"

class QPushButton;
class TZxGridFooter;
class TZxSortedGrid;
class TdmQiraClientDatas;

// "История": the versions of one document, read only; the titles sort the rows
// locally and the footer sums the sizes.
class TfmHistoryQiras : public Tzxforms
{
    Q_OBJECT

public:
    TfmHistoryQiras(TdmQiraClientDatas *data, QWidget *parent = nullptr);

    // Fills the grid with the document's versions and shows the window modally.
    int GetHistory(const QString &FileIDInp);
    // Only fills the grid. Failures of the load reach the caller.
    void GetSQLHistory(const QString &FileIDInp);

    TZxSortedGrid *grHistory = nullptr;
    TZxGridFooter *footer = nullptr;
    QWidget *paTools = nullptr;
    QPushButton *btnOk = nullptr;

private:
    TdmQiraClientDatas *m_data;
};
