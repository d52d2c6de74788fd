#pragma once

#include <QAccessible>
#include <QStyledItemDelegate>
#include <QTableView>

class TZxDatasetModel;

// The data grid: a table view with a search mode (read only, typing searches the
// current column) and an edit mode (editable, no incremental search).
class TZxDBGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TZxDBGrid(QWidget *parent = nullptr);

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    bool incrementalSearch() const { return m_incrementalSearch; }
    void setIncrementalSearch(bool on) { m_incrementalSearch = on; }

    void keyboardSearch(const QString &search) override;
    // The next cell after the current one, row by row and wrapping round, whose shown
    // text contains the text in any letter case; false when there is none.
    bool FindText(const QString &text);

    // Shows only these columns of a dataset model, in this order, and keeps it so after
    // every load.
    void setFieldLayout(const QStringList &fieldNames);
    void applyFieldLayout();

    void setModel(QAbstractItemModel *model) override;
    // The dataset model behind the grid, through any sorting or filtering proxies; its
    // columns are the grid's. nullptr when the rows come from elsewhere.
    TZxDatasetModel *datasetModel() const;

protected:
    // Ctrl+F asks what to find, F3 finds it again.
    void keyPressEvent(QKeyEvent *event) override;
    // A row chosen without a click (through the accessibility interface, say) becomes
    // the current one, as a click makes it.
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void findAsked(bool again);
    void announce(QAccessible::Event kind, const QModelIndex &index);

    bool m_readOnly = true;
    QString m_lastFind;
    bool m_incrementalSearch = true;
    QStringList m_fieldLayout;
};

// The cells of every grid: dates and times as people here write them ("31.12.2025
// 14:05:00"), whatever the system's own language.
class TZxGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override;
};

// A cell with a small button at its right edge (the error grid's time cell): pressing
// the button emits buttonClicked; hovering it shows the hint.
class TZxCellButtonDelegate : public TZxGridDelegate
{
    Q_OBJECT

public:
    TZxCellButtonDelegate(const QString &hint, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    void buttonClicked(const QModelIndex &index);

private:
    static QRect buttonRect(const QRect &cell);
    QString m_hint;
};
