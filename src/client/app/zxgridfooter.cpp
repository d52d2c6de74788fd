/*
 * Shows a row of totals under a table view, one header-styled cell per shown column, with each
 * cell's text taken from the function given at construction. The constructor ties refresh to every
 * header and scroll-bar signal that moves, resizes or re-counts columns. refresh rebuilds the
 * accessible description from the model's columns and asks for a repaint. paintEvent then lays the
 * cells over the grid's sections in visual order.
 */
#include "zxgridfooter.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>

TZxGridFooter::TZxGridFooter(QTableView *grid, TCellText text, QWidget *parent)
    : QWidget(parent), m_grid(grid), m_text(std::move(text))
{
    setObjectName(QStringLiteral("footer"));
    QHeaderView *header = grid->horizontalHeader();
    // Any of these signals can shift a column under the footer; without them the cells would stay
    // where they were last drawn.
    connect(header, &QHeaderView::sectionResized, this, &TZxGridFooter::refresh);
    connect(header, &QHeaderView::sectionMoved, this, &TZxGridFooter::refresh);
    connect(header, &QHeaderView::geometriesChanged, this, &TZxGridFooter::refresh);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TZxGridFooter::refresh);
    connect(header, &QHeaderView::sectionCountChanged, this, &TZxGridFooter::refresh);
    // The first refresh gives the footer its text for the model the grid already has.
    refresh();
}

void TZxGridFooter::refresh()
{
    QStringList spoken;
    if (QAbstractItemModel *model = m_grid->model())
        for (int column = 0; column < model->columnCount(); ++column)
            if (const QString text = CellText(column); !text.isEmpty())
                spoken.append(model->headerData(column, Qt::Horizontal).toString().section(u'|', -1) + QStringLiteral(": ") + text);
    setAccessibleName(tr("Итоги"));
    setAccessibleDescription(spoken.join(QStringLiteral("; ")));
    update();
}

QSize TZxGridFooter::sizeHint() const { return {100, fontMetrics().height() + 8}; }

void TZxGridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QHeaderView *header = m_grid->horizontalHeader();
    // The cells start where the grid's columns start, past the row numbers.
    const int left = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
    // The row-number header and the frame come before the first column, so both are added to each
    // section's position.
    const int offset = left + m_grid->frameWidth();
    // When the grid is scrolled, a section's viewport position goes below zero; the clip keeps
    // such cells off the strip under the row numbers.
    painter.setClipRect(QRect(offset, 0, width() - offset, height()));
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        QStyleOptionHeader cell;
        cell.initFrom(this);
        // Example: row numbers 30 wide and frame 1 give offset 31; a section at viewport position
        // -20 and 80 wide spans 11 to 91, and from 31 on is visible.
        cell.rect = QRect(offset + header->sectionViewportPosition(logical), 0, header->sectionSize(logical), height());
        // The logical index is passed, so a moved column keeps its own text.
        cell.text = CellText(logical);
        cell.textAlignment = Qt::AlignRight | Qt::AlignVCenter;
        cell.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &cell, &painter, this);
    }
}
