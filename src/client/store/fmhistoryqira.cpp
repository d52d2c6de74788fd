#include "fmhistoryqira.h"

#include "dmqiraclientdatas.h"
#include "dmzxdataclient.h"
#include "zxdataset.h"
#include "zxdatasetmodel.h"
#include "zxgridfooter.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace {

struct TColumn
{
    const char *field;
    const char *title;
    int width;
};

const TColumn Columns[] = {
    {"histid", "id", 34},
    {"ordnum", "№ изменения", 77},
    {"usercreate", "Создание|Пользователь", 102},
    {"datecreate", "Создание|Дата", 96},
    {"size_file", "Размер файла, кБ", 98},
    {"md5_file", "MD5 файла", 64},
    {"file_datecreate", "Файл|Дата создания", 124},
    {"file_dateupdate", "Файл|Дата изменения", 98},
};

const QString SizeField = QStringLiteral("size_file");

// Sorts by several columns at once, each up or down, in the order they were marked.
class TMultiColumnSorter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    QList<QPair<int, TZxTitledGrid::TSortMarker>> keys;

    void apply()
    {
        invalidate();
        // One pass with every key; the row order of the source breaks ties.
        sort(keys.isEmpty() ? -1 : 0, Qt::AscendingOrder);
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        for (const auto &[column, marker] : keys) {
            const QVariant a = sourceModel()->index(left.row(), column).data(Qt::EditRole);
            const QVariant b = sourceModel()->index(right.row(), column).data(Qt::EditRole);
            const QPartialOrdering order = QVariant::compare(a, b);
            if (order == QPartialOrdering::Equivalent || order == QPartialOrdering::Unordered)
                continue;
            const bool less = order == QPartialOrdering::Less;
            return marker == TZxTitledGrid::TSortMarker::Descending ? !less : less;
        }
        return left.row() < right.row();
    }
};

} // namespace

TQiraHistoryGrid::TQiraHistoryGrid(QWidget *parent) : TZxDBGrid(parent), m_sorter(new TMultiColumnSorter(this))
{
    auto *header = new TZxGridHeader(this, this);
    setHorizontalHeader(header);
    verticalHeader()->setVisible(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int logical) {
        ClickTitle(logical, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
}

void TQiraHistoryGrid::setSourceModel(QAbstractItemModel *model)
{
    m_sorter->setSourceModel(model);
    setModel(m_sorter);
    QStringList fields;
    for (const TColumn &column : Columns)
        fields.append(QString::fromLatin1(column.field));
    setFieldLayout(fields);
    if (auto *datasets = qobject_cast<TZxDatasetModel *>(model))
        for (const TColumn &column : Columns)
            datasets->setFieldTitle(QString::fromLatin1(column.field), QString::fromUtf8(column.title));
    const auto widths = [this] {
        for (const TColumn &column : Columns)
            for (int section = 0; section < m_sorter->columnCount(); ++section)
                if (TitleOf(section) == QString::fromUtf8(column.title))
                    setColumnWidth(section, column.width);
    };
    widths();
    connect(model, &QAbstractItemModel::modelReset, this, widths);
    connect(model, &QAbstractItemModel::modelReset, this, &TQiraHistoryGrid::sortRows);
}

QString TQiraHistoryGrid::TitleOf(int column) const
{
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

TZxTitledGrid::TSortMarker TQiraHistoryGrid::MarkerOf(int column) const
{
    for (const auto &[marked, marker] : m_markers)
        if (marked == column)
            return marker;
    return TSortMarker::None;
}

int TQiraHistoryGrid::MarkerNumber(int column) const
{
    if (m_markers.size() < 2)
        return 0;
    for (qsizetype i = 0; i < m_markers.size(); ++i)
        if (m_markers.at(i).first == column)
            return int(i + 1);
    return 0;
}

void TQiraHistoryGrid::ClickTitle(int column, bool additive)
{
    const TSortMarker next = NextMarker(MarkerOf(column), additive);
    if (!additive)
        m_markers.clear();
    m_markers.removeIf([column](const QPair<int, TSortMarker> &marked) { return marked.first == column; });
    if (next != TSortMarker::None)
        m_markers.append({column, next});
    sortRows();
    horizontalHeader()->viewport()->update();
}

void TQiraHistoryGrid::sortRows()
{
    auto *sorter = static_cast<TMultiColumnSorter *>(m_sorter);
    sorter->keys = m_markers;
    sorter->apply();
}

double TQiraHistoryGrid::Sum(int column) const
{
    double sum = 0;
    if (QAbstractItemModel *source = m_sorter->sourceModel())
        for (int row = 0; row < source->rowCount(); ++row)
            sum += source->index(row, column).data(Qt::EditRole).toDouble();
    return sum;
}

TfmHistoryQiras::TfmHistoryQiras(TdmQiraClientDatas *data, QWidget *parent)
    : Tzxforms(QStringLiteral("TfmHistoryQiras"), parent), m_data(data)
{
    FormCreate();
    setWindowTitle(QStringLiteral("История"));
    grHistory = new TQiraHistoryGrid(this);
    grHistory->setObjectName(QStringLiteral("grHistory"));
    grHistory->setAccessibleName(QStringLiteral("Версии файла"));
    footer = new TZxGridFooter(grHistory, [this](int column) {
        if (grHistory->TitleOf(column) != QStringLiteral("Размер файла, кБ"))
            return QString();
        return QString::number(grHistory->Sum(column), 'f', 3);
    }, this);
    paTools = new QWidget(this);
    paTools->setObjectName(QStringLiteral("paTools"));
    btnOk = new QPushButton(QStringLiteral("Закрыть"), paTools);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::reject);
    auto *tools = new QHBoxLayout(paTools);
    tools->addStretch();
    tools->addWidget(btnOk);

    auto *menu = new QMenu(grHistory);
    menu->addAction(QStringLiteral("Просмотреть SQL"), this, [this] {
        grHistory->setFocus();
        m_data->ViewSQL();
    });
    grHistory->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grHistory, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &at) { menu->popup(grHistory->viewport()->mapToGlobal(at)); });

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(grHistory, 1);
    layout->addWidget(footer);
    layout->addWidget(paTools);
    grHistory->setSourceModel(m_data->dmDCHistorys->dsData);
    connect(m_data->dmDCHistorys->dsData, &QAbstractItemModel::modelReset, footer, qOverload<>(&QWidget::update));
    SetDesignedSize(760, 360);
}

void TfmHistoryQiras::GetSQLHistory(const QString &FileIDInp)
{
    m_data->dmDCHistorys->SetParam(FileIDInp);
    m_data->dmDCHistorys->Open();
    footer->update();
}

int TfmHistoryQiras::GetHistory(const QString &FileIDInp)
{
    GetSQLHistory(FileIDInp);
    return exec();
}
