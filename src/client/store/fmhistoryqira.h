#pragma once

#include "zxform.h"

class QPushButton;
class TZxGridFooter;
class TZxSortedGrid;
class TdmQiraClientDatas;

// "История": the versions of one document, read only; the titles sort the rows
// locally and the footer sums the sizes. The chosen version can be saved to a file or
// made the document's current content again.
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
    QPushButton *btnSaveVersion = nullptr;
    QPushButton *btnRestoreVersion = nullptr;
    QPushButton *btnOk = nullptr;

private:
    // The histid of the grid's current row; empty when there is none.
    QString currentHistID() const;
    void updateButtons();

    TdmQiraClientDatas *m_data;
    QString m_fileId;
};
