/*
 * Shows the file at the data module's current file row in five read-only fields. The constructor
 * builds the fields and a close row once. Dialog runs FillForm before each modal run, so every
 * call shows whichever row is current then. Only the id and branch id come from the row itself;
 * the other three values are looked up by that id.
 */
#include "fmqirafileinfo.h"

#include "dmqiraclientdatas.h"
#include "zxdataset.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TfmQiraFileInfos::TfmQiraFileInfos(TdmQiraClientDatas *data, QWidget *parent)
    : Tzxforms(QStringLiteral("TfmQiraFileInfos"), parent), m_data(data)
{
    FormCreate();
    setWindowTitle(tr("Информация о файле"));
    auto *form = new QFormLayout;
    const QColor grey(223, 223, 223);
    edID = AddReadOnlyField(form, "edID", QStringLiteral("ID"), grey);
    edLocalFileName = AddReadOnlyField(form, "edLocalFileName", tr("Локальное название файла"), grey);
    edServerFileName = AddReadOnlyField(form, "edServerFileName", tr("Название на сервере"), grey);
    edFileSize = AddReadOnlyField(form, "edFileSize", tr("Размер файла, кБайт"), grey);
    edTreeID = AddReadOnlyField(form, "edTreeID", tr("ID ветви"), grey);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    btnClose = AddCloseRow(layout);
    SetDesignedSize(695, 200);
    setFixedSize(695, 200);
}

int TfmQiraFileInfos::Dialog()
{
    FillForm();
    // Gives 1 when the dialog was accepted and 2 for any other way of closing.
    return exec() == QDialog::Accepted ? 1 : 2;
}

void TfmQiraFileInfos::FillForm()
{
    // Reads the dataset's current record, so the caller must position iqFiles on the wanted file
    // before calling.
    TZxDataset &files = *m_data->iqFiles;
    const QString fileId = files.FieldByName(QStringLiteral("fileid")).AsString();
    edID->setText(fileId);
    // The local name, server name and size are asked of the data module by the id read above, so
    // they describe the same row as edID.
    edLocalFileName->setText(m_data->GetLocalFileName(fileId));
    edServerFileName->setText(m_data->GetServerName(fileId, true));
    edFileSize->setText(m_data->GetSizeFileServer(fileId));
    edTreeID->setText(files.FieldByName(QStringLiteral("treeid")).AsString());
}
