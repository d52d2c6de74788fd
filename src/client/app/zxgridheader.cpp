/*
 * Draws a table's horizontal titles from what a TZxTitledGrid reports, and steps sort markers
 * through NextMarker. A title is split at its first "|" into a group and a caption. When any shown
 * column has a group, every section is two lines tall. Each grouped section then paints the
 * group's cell in its upper half, spanning the neighbouring columns of that group, and its caption
 * below. Sort triangles, their numbers and tooltips come from the same interface, looked up by
 * logical index.
 */
#include "zxgridheader.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QToolTip>

TZxTitledGrid::TSortMarker TZxTitledGrid::NextMarker(TSortMarker old, bool additive)
{
    if (additive)
        return old == TSortMarker::None        ? TSortMarker::Ascending
               : old == TSortMarker::Ascending ? TSortMarker::Descending
                                               : TSortMarker::None;
    // Alone, a click never clears the marker: None and Descending both give Ascending, and
    // Ascending gives Descending.
    return old == TSortMarker::Ascending ? TSortMarker::Descending : TSortMarker::Ascending;
}

TZxGridHeader::TZxGridHeader(QTableView *view, const TZxTitledGrid *titles)
    : QHeaderView(Qt::Horizontal, view), m_titles(titles)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QString TZxGridHeader::GroupOf(const QString &title)
{
    // Only the first bar splits: "A|B|C" has group "A" and caption "B|C".
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? QString() : title.left(bar);
}

QString TZxGridHeader::CaptionOf(const QString &title)
{
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? title : title.mid(bar + 1);
}

bool TZxGridHeader::twoLevels() const
{
    // Hidden columns are skipped, so a group found only on hidden columns leaves the header at one
    // line.
    for (int logical = 0; logical < count(); ++logical)
        if (!isSectionHidden(logical) && !GroupOf(m_titles->TitleOf(logical)).isEmpty())
            return true;
    return false;
}

QSize TZxGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    const int line = fontMetrics().height() + 8;
    // Example: a font 16 high gives a 24-pixel line, 48 on two levels; every section gets the same
    // height.
    size.setHeight(twoLevels() ? 2 * line : line);
    return size;
}

// The span of the neighbouring shown columns whose titles share the group.
QRect TZxGridHeader::groupRect(int logical, const QString &group, const QRect &rect) const
{
    const auto sameGroup = [this, &group](int visual) {
        return GroupOf(m_titles->TitleOf(this->logicalIndex(visual))) == group;
    };
    // The walk starts at this column's visual place and widens both ways. It steps over hidden
    // sections and stops at the first shown one of another group. In A, B, A order each A gets a
    // cell of its own.
    int first = visualIndex(logical);
    int last = first;
    for (int visual = first - 1; visual >= 0; --visual) {
        if (isSectionHidden(logicalIndex(visual)))
            continue;
        if (!sameGroup(visual))
            break;
        first = visual;
    }
    for (int visual = last + 1; visual < count(); ++visual) {
        if (isSectionHidden(logicalIndex(visual)))
            continue;
        if (!sameGroup(visual))
            break;
        last = visual;
    }
    const int left = sectionViewportPosition(logicalIndex(first));
    const int lastLogical = logicalIndex(last);
    const int right = sectionViewportPosition(lastLogical) + sectionSize(lastLogical);
    return QRect(left, rect.top(), right - left, rect.height() / 2);
}

int TZxGridHeader::TitleWidth(int logicalIndex) const
{
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    // The title is centred and the marker drawn at the right: room for it on both sides.
    const int marker = markerSize() + 4;
    // Example: caption 50 wide, margin 4, marker 8 plus 4 gives 50 + 2 × (4 + 12) = 82.
    return fontMetrics().horizontalAdvance(CaptionOf(m_titles->TitleOf(logicalIndex))) + 2 * (margin + marker);
}

// Half a line high, but never under 6 pixels.
int TZxGridHeader::markerSize() const { return qMax(6, fontMetrics().height() / 2); }

void TZxGridHeader::drawCell(QPainter *painter, const QRect &rect, int logicalIndex, const QString &text) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.text = text;
    option.textAlignment = Qt::AlignCenter;
    option.position = QStyleOptionHeader::Middle;
    // The style's own indicator is turned off because paintSection draws the marker itself.
    option.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
}

void TZxGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const QString title = m_titles->TitleOf(logicalIndex);
    const QString group = GroupOf(title);
    // Saved state is restored at the end, so the clip, font, pen and antialiasing set here do not
    // reach the next section.
    painter->save();
    // The group cell is wider than this section; each section of the group draws the same cell,
    // clipped to its own slice, and the slices join into one.
    painter->setClipRect(rect, Qt::IntersectClip);
    QRect lower = rect;
    if (twoLevels()) {
        const int half = rect.height() / 2;
        if (!group.isEmpty()) {
            drawCell(painter, groupRect(logicalIndex, group, rect), logicalIndex, group);
            // Only a grouped caption moves to the lower half; in a two-level header an ungrouped
            // caption fills the whole height.
            lower.setTop(rect.top() + half);
        }
    }
    drawCell(painter, lower, logicalIndex, CaptionOf(title));

    const TZxTitledGrid::TSortMarker marker = m_titles->MarkerOf(logicalIndex);
    if (marker != TZxTitledGrid::TSortMarker::None) {
        const int size = markerSize();
        // The arrow is a square of markerSize, 4 pixels in from the right edge of the caption area
        // and centred in its height.
        const QRect arrow(lower.right() - size - 4, lower.center().y() - size / 2, size, size);
        QPainterPath path;
        if (marker == TZxTitledGrid::TSortMarker::Ascending) {
            path.moveTo(arrow.left(), arrow.bottom());
            path.lineTo(arrow.right(), arrow.bottom());
            path.lineTo(arrow.center().x(), arrow.top());
        } else {
            path.moveTo(arrow.left(), arrow.top());
            path.lineTo(arrow.right(), arrow.top());
            path.lineTo(arrow.center().x(), arrow.bottom());
        }
        path.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(path, palette().color(QPalette::ButtonText));
        // A number is drawn only when MarkerNumber is not 0. It uses three-quarter size and sits
        // right-aligned just left of the arrow.
        if (const int number = m_titles->MarkerNumber(logicalIndex)) {
            QFont small = font();
            small.setPointSizeF(small.pointSizeF() * 0.75);
            painter->setFont(small);
            painter->setPen(palette().color(QPalette::ButtonText));
            painter->drawText(QRect(arrow.left() - size - 2, lower.top(), size + 2, lower.height()),
                              Qt::AlignRight | Qt::AlignVCenter, QString::number(number));
        }
    }
    painter->restore();
}

bool TZxGridHeader::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int logical = logicalIndexAt(help->pos());
        // Past the last section there is no column, so any tip is hidden and the event is still
        // taken.
        if (logical < 0) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(help->globalPos(), m_titles->HintOf(logical), this);
        return true;
    }
    return QHeaderView::viewportEvent(event);
}
