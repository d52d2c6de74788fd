/*
 * Draws and edits the file grid's cells on top of the plain grid delegate, asking the grid for
 * each cell's field name, background colour and editability. initStyleOption puts in the grid's
 * colour with readable text and blanks the text of the check and picture columns; paint then draws
 * a check box or a scaled picture over the base painting. Pictures are decoded once per row into a
 * cache that the grid empties through ClearPictures on each reload. Clicks on the check box and
 * requests for an editor go back to the grid, which decides whether a value may change.
 */
#include "qirafiledelegate.h"

#include "qirafilegrid.h"
#include "zxdataset.h"
#include "zxdatasetmodel.h"

#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Columns are matched by the field name the grid read for the logical column, not by position, so
// moving columns about leaves the check box on the right one.
bool isCheckColumn(const TQiraFileGrid *grid, const QModelIndex &index)
{
    return grid->FieldOf(index.column()) == QStringLiteral("del");
}

bool isPictureColumn(const TQiraFileGrid *grid, const QModelIndex &index)
{
    return grid->FieldOf(index.column()) == TQiraFileGrid::PreviewField;
}

// Black or white, whichever reads better on the background.
QColor textOn(const QColor &background)
{
    // qGray weights green most and blue least, so pure blue (0, 0, 255) gives 39, below 128, and
    // gets white text, while pure yellow gets black.
    return qGray(background.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace

TQiraFileDelegate::TQiraFileDelegate(TQiraFileGrid *grid) : TZxGridDelegate(grid), m_grid(grid) {}

void TQiraFileDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    TZxGridDelegate::initStyleOption(option, index);
    // An invalid colour from the grid means the style's own colours apply; that is how the focused
    // cell and the other selected rows keep the normal highlight.
    const QColor background = m_grid->CellBackground(index);
    if (background.isValid()) {
        option->backgroundBrush = background;
        // Without clearing the selected state the style would paint its highlight over the grid's
        // colour, for instance over the current-row colour.
        option->state &= ~QStyle::State_Selected;
        option->palette.setColor(QPalette::Text, textOn(background));
    }
    // The base paint then draws only the background, so the raw value ("1", or picture bytes)
    // never shows under the check box or picture drawn afterwards.
    if (isCheckColumn(m_grid, index) || isPictureColumn(m_grid, index))
        option->text.clear();
}

QPixmap TQiraFileDelegate::picture(const QModelIndex &index) const
{
    // Keyed by row alone; a row without bytes, or with bytes that do not decode, caches a null
    // pixmap, so decoding is not tried again until ClearPictures.
    const auto found = m_pictures.constFind(index.row());
    if (found != m_pictures.constEnd())
        return found.value();
    QPixmap pixmap;
    // The picture role comes first; the raw edit value is the fallback.
    QByteArray bytes = index.data(TZxDatasetModel::PictureRole).toByteArray();
    if (bytes.isEmpty())
        bytes = index.data(Qt::EditRole).toByteArray();
    if (!bytes.isEmpty())
        pixmap.loadFromData(bytes);
    m_pictures.insert(index.row(), pixmap);
    return pixmap;
}

QRect TQiraFileDelegate::checkRect(const QStyleOptionViewItem &option) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton box;
    // The indicator size comes from the same style and widget that draw it, so the area
    // editorEvent tests is exactly the box paint shows.
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &box, widget),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, &box, widget));
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
}

void TQiraFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base paint draws the background and, for these two columns, no text, since
    // initStyleOption cleared it.
    TZxGridDelegate::paint(painter, option, index);
    if (isCheckColumn(m_grid, index)) {
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        QStyleOptionButton box;
        box.rect = checkRect(option);
        box.state = QStyle::State_Enabled
                    | (index.data(Qt::EditRole).toString() == QStringLiteral("1") ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
        return;
    }
    if (isPictureColumn(m_grid, index)) {
        const QPixmap pixmap = picture(index);
        if (pixmap.isNull())
            return;
        // A 2-pixel margin on each side: a 110×60 cell leaves 106×56, and a 200×100 picture scales
        // to 106×53 and is centred in it.
        const QRect area = option.rect.adjusted(2, 2, -2, -2);
        const QPixmap scaled = pixmap.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(QStyle::alignedRect(option.direction, Qt::AlignCenter, scaled.size(), area), scaled);
    }
}

QWidget *TQiraFileDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    // The check column gets no text editor; its value changes only through ToggleCheck, on a click
    // or Space.
    if (!m_grid->IsColumnEditable(index.column()) || isCheckColumn(m_grid, index))
        return nullptr;
    return TZxGridDelegate::createEditor(parent, option, index);
}

bool TQiraFileDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (isCheckColumn(m_grid, index) && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release inside the drawn box toggles; returning true keeps the base
        // delegate from handling the same click, while a release elsewhere in the cell goes on to
        // it.
        if (mouse->button() == Qt::LeftButton && checkRect(option).contains(mouse->position().toPoint())) {
            m_grid->ToggleCheck(index);
            return true;
        }
    }
    return TZxGridDelegate::editorEvent(event, model, option, index);
}
