#pragma once

#include "zxform.h"

class QLineEdit;
class QPushButton;
class TdmQiraClientDatas;

// "Информация о файле": where the current file's local copy lives, what the server
// calls it and how large it is. Changes nothing.
class TfmQiraFileInfos : public Tzxforms
{
    Q_OBJECT

public:
    TfmQiraFileInfos(TdmQiraClientDatas *data, QWidget *parent = nullptr);

    // Fills the fields, then shows the window modally.
    int Dialog();
    void FillForm();

    QLineEdit *edID = nullptr;
    QLineEdit *edLocalFileName = nullptr;
    QLineEdit *edServerFileName = nullptr;
    QLineEdit *edFileSize = nullptr;
    QLineEdit *edTreeID = nullptr;
    QPushButton *btnClose = nullptr;

private:
    TdmQiraClientDatas *m_data;
};
