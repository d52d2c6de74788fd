/*
 * Builds the modal history window over the data module's dmDCHistorys. A locally sortable grid
 * shows the versions of one file, a footer sums their sizes, and buttons save or restore the
 * current version. GetHistory loads the versions through GetSQLHistory and then runs the dialog.
 * GetSQLHistory records the file id that both buttons use and moves the cursor to the last row.
 * The buttons are enabled only while the history holds rows; this is checked after each load and
 * each model reset.
 */
#include "fmhistoryqira.h"

#include "dmqiraclientdatas.h"
#include "dmzxdataclient.h"
#include "zxdataset.h"
#include "zxdatasetmodel.h"
#include "zxgridfooter.h"
#include "zxsortedgrid.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Made with each window, so that the titles follow the translator installed after start-up.
QList<TZxGridColumn> columns()
{
    return {
        {QStringLiteral("histid"), QStringLiteral("id"), 34},
        {QStringLiteral("ordnum"), TfmHistoryQiras::tr("№ изменения"), 77},
        {QStringLiteral("usercreate"), TfmHistoryQiras::tr("Создание|Пользователь"), 102},
        {QStringLiteral("datecreate"), TfmHistoryQiras::tr("Создание|Дата"), 96},
        {QStringLiteral("size_file"), TfmHistoryQiras::tr("Размер файла, кБ"), 98},
        {QStringLiteral("md5_file"), TfmHistoryQiras::tr("MD5 файла"), 64},
        {QStringLiteral("file_datecreate"), TfmHistoryQiras::tr("Файл|Дата создания"), 124},
        {QStringLiteral("file_dateupdate"), TfmHistoryQiras::tr("Файл|Дата изменения"), 98},
    };
}

} // namespace

TfmHistoryQiras::TfmHistoryQiras(TdmQiraClientDatas *data, QWidget *parent)
    : Tzxforms(QStringLiteral("TfmHistoryQiras"), parent), m_data(data)
{
    FormCreate();
    setWindowTitle(tr("История"));
    grHistory = new TZxSortedGrid(this);
    grHistory->setObjectName(QStringLiteral("grHistory"));
    grHistory->setAccessibleName(tr("Версии файла"));
    // The footer shows text only under size_file, as that column's sum to three decimals: versions
    // of 10.5 and 2.25 give 12.750. Every other column stays blank.
    footer = new TZxGridFooter(grHistory, [this](int column) {
        if (column != grHistory->ColumnOf(QStringLiteral("size_file")))
            return QString();
        return QString::number(grHistory->Sum(column), 'f', 3);
    }, this);
    paTools = new QWidget(this);
    paTools->setObjectName(QStringLiteral("paTools"));
    btnSaveVersion = new QPushButton(tr("Сохранить версию как…"), paTools);
    btnSaveVersion->setObjectName(QStringLiteral("btnSaveVersion"));
    // Not auto-default, so pressing Enter in the dialog does not trigger a save.
    btnSaveVersion->setAutoDefault(false);
    // Both version buttons act on m_fileId, which only GetSQLHistory sets, and on the current
    // histid, which is empty when no row is current.
    connect(btnSaveVersion, &QPushButton::clicked, this, [this] { m_data->SaveVersionAs(m_fileId, currentHistID()); });
    btnRestoreVersion = new QPushButton(tr("Восстановить эту версию"), paTools);
    btnRestoreVersion->setObjectName(QStringLiteral("btnRestoreVersion"));
    btnRestoreVersion->setAutoDefault(false);
    connect(btnRestoreVersion, &QPushButton::clicked, this, [this] {
        // The restored version is a new row of the history.
        if (m_data->RestoreVersion(m_fileId, currentHistID()))
            GetSQLHistory(m_fileId);
    });
    btnOk = new QPushButton(tr("Закрыть"), paTools);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Closing rejects the dialog, so GetHistory returns QDialog::Rejected for this button.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::reject);
    auto *tools = new QHBoxLayout(paTools);
    tools->addWidget(btnSaveVersion);
    tools->addWidget(btnRestoreVersion);
    tools->addStretch();
    tools->addWidget(btnOk);

    auto *menu = new QMenu(grHistory);
    menu->addAction(tr("Просмотреть SQL"), this, [this] {
        // ViewSQL asks about the focused grid, so focus moves to the history grid first; otherwise
        // the query of whichever grid last held focus would be shown.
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
    grHistory->SetSource(m_data->dmDCHistorys->dsData, columns());
    // Each reload of the history resets the model: the footer repaints its sum and the buttons
    // follow the new row count.
    connect(m_data->dmDCHistorys->dsData, &QAbstractItemModel::modelReset, footer, qOverload<>(&QWidget::update));
    connect(m_data->dmDCHistorys->dsData, &QAbstractItemModel::modelReset, this, &TfmHistoryQiras::updateButtons);
    SetDesignedSize(760, 360);
    updateButtons();
}

void TfmHistoryQiras::GetSQLHistory(const QString &FileIDInp)
{
    // The id is stored before the load, so a load that throws to the caller still leaves the
    // buttons aimed at this file.
    m_fileId = FileIDInp;
    m_data->dmDCHistorys->SetParam(FileIDInp);
    m_data->dmDCHistorys->Open();
    footer->update();
    // The newest version is the one most often asked for.
    const int rows = grHistory->model() ? grHistory->model()->rowCount() : 0;
    if (rows > 0)
        grHistory->setCurrentIndex(grHistory->model()->index(rows - 1, 0));
    updateButtons();
}

QString TfmHistoryQiras::currentHistID() const
{
    const int row = grHistory->CurrentSourceRow();
    TZxDataset &rows = *m_data->dmDCHistorys->iqData;
    // The grid's row is checked against the dataset's record count before its histid is read, so
    // -1 or a stale index gives an empty id.
    if (row < 0 || row >= rows.RecordCount())
        return {};
    return rows.RowValue(row, rows.FieldByName(QStringLiteral("histid")).Index()).toString();
}

void TfmHistoryQiras::updateButtons()
{
    const bool any = m_data->dmDCHistorys->iqData->RecordCount() > 0;
    btnSaveVersion->setEnabled(any);
    btnRestoreVersion->setEnabled(any);
}

int TfmHistoryQiras::GetHistory(const QString &FileIDInp)
{
    GetSQLHistory(FileIDInp);
    // Returns the dialog's result code; a failed load throws before the window is shown.
    return exec();
}
