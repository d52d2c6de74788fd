#pragma once

#include "zxform.h"

class QLineEdit;
class QPushButton;
class TZxDateEdit;
class TZxNumberEdit;
struct TQiraFilter;

// "Фильтрация": conditions on the file list's columns, turned into the list filter's
// clause when "Выбрать" is pressed. Created once and kept, so the fields keep their
// values between uses.
class TfmQiraFilters : public Tzxforms
{
    Q_OBJECT

public:
    TfmQiraFilters(TQiraFilter *filter, QWidget *parent = nullptr);

    // Shows the window modally; on OK the clause goes into the filter first.
    int Dialog();
    void FillFilter();
    // The clause the fields make now.
    QString FilterClause() const;
    void ClearFilter();

    QLineEdit *edID = nullptr;
    QLineEdit *edTreeID = nullptr;
    QLineEdit *edNameFile = nullptr;
    QLineEdit *edFileExt = nullptr;
    QLineEdit *edComment = nullptr;
    QLineEdit *edFileMD5 = nullptr;
    TZxNumberEdit *edOrderFrom = nullptr;
    TZxNumberEdit *edOrderTo = nullptr;
    QLineEdit *edDocNFrom = nullptr;
    QLineEdit *edDocTo = nullptr;
    TZxDateEdit *edDateFrom = nullptr;
    TZxDateEdit *edDateTo = nullptr;
    TZxNumberEdit *edSumFrom = nullptr;
    TZxNumberEdit *edSumTo = nullptr;
    QLineEdit *edWordkUser = nullptr;
    TZxDateEdit *edWordkDateFrom = nullptr;
    TZxDateEdit *edWordkDateTo = nullptr;
    QLineEdit *edUserCreate = nullptr;
    TZxDateEdit *edDateCreateFrom = nullptr;
    TZxDateEdit *edDateCreateTo = nullptr;
    QLineEdit *edUserUpdate = nullptr;
    TZxDateEdit *edDateUpdateFrom = nullptr;
    TZxDateEdit *edDateUpdateTo = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnClear = nullptr;

protected:
    void FormShow() override;

private:
    TQiraFilter *m_filter;
};
