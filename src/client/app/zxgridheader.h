#pragma once

#include <QHeaderView>

class QTableView;

// What a grid tells its title row about each column: the title ("Группа|Заголовок"
// for two levels), the hint, and the sort marker with its number among several.
class TZxTitledGrid
{
public:
    enum class TSortMarker { None, Ascending, Descending };

    virtual ~TZxTitledGrid() = default;
    virtual QString TitleOf(int column) const = 0;
    virtual QString HintOf(int column) const = 0;
    virtual TSortMarker MarkerOf(int column) const = 0;
    // The column's place among the marked columns (from 1) when more than one column is
    // marked; 0 otherwise.
    virtual int MarkerNumber(int column) const = 0;

    // A click on a title: alone, the column becomes the only sorted one, ascending first
    // and flipping after; added (Ctrl held), its marker steps none, ascending,
    // descending, none, and the others stay. The column's new marker.
    static TSortMarker NextMarker(TSortMarker old, bool additive);
};

// A grid's titles: a title with a "|" is drawn on two levels, its group above spanning
// the neighbouring columns of the same group; every marked column shows its sort
// marker, numbered when several columns carry one. Titles have hints.
class TZxGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    TZxGridHeader(QTableView *view, const TZxTitledGrid *titles);

    // The group of a column's title; empty for a one-level title.
    static QString GroupOf(const QString &title);
    static QString CaptionOf(const QString &title);
    // The narrowest width that shows a column's own title whole, with room for its
    // sort marker.
    int TitleWidth(int logicalIndex) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;

private:
    bool twoLevels() const;
    int markerSize() const;
    void drawCell(QPainter *painter, const QRect &rect, int logicalIndex, const QString &text) const;
    QRect groupRect(int logical, const QString &group, const QRect &rect) const;

    const TZxTitledGrid *m_titles;
};
