#pragma once

#include "zxform.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TQiraSearch;
struct TQiraFound;

// "Найти файл" and "Найти каталог": a name to look for, the results with their
// branches, and the one chosen (Enter, double-click or "Перейти"), which the caller
// then opens. The search itself is TQiraSearch's.
class TfmQiraSearchs : public Tzxforms
{
    Q_OBJECT

public:
    TfmQiraSearchs(TQiraSearch &search, QWidget *parent = nullptr);

    // Shows the window modally; true when a result was chosen.
    bool Dialog();
    // The chosen result; valid after Dialog returned true.
    const TQiraFound &Chosen() const;

    QLineEdit *edSearchText = nullptr;
    QPushButton *btnFind = nullptr;
    QLabel *lbScope = nullptr;
    QTableWidget *grResults = nullptr;
    QLabel *lbFound = nullptr;
    QPushButton *btnChoose = nullptr;
    QPushButton *btnClose = nullptr;

    void Find();
    void Choose();

protected:
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showResults();

    TQiraSearch &m_search;
    int m_chosen = -1;
};
