#pragma once

#include <QWidget>

#include <functional>

class QTableView;

// The footer row under a grid: one cell under each shown column, kept in line with the
// columns as they are resized, moved or scrolled. A column's text comes from the
// function (a sum, a count); empty cells stay blank. Screen readers read the footer as
// one text, each filled cell as "title: text".
class TZxGridFooter : public QWidget
{
    Q_OBJECT

public:
    using TCellText = std::function<QString(int column)>;

    TZxGridFooter(QTableView *grid, TCellText text, QWidget *parent = nullptr);

    QString CellText(int column) const { return m_text ? m_text(column) : QString(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QTableView *m_grid;
    TCellText m_text;
};
