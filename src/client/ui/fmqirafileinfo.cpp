#include "fmqirafileinfo.h"

#include "dmqiraclientdatas.h"
#include "zxdataset.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmQiraFileInfos::TfmQiraFileInfos(TdmQiraClientDatas *data, QWidget *parent)
    : Tzxforms(QStringLiteral("TfmQiraFileInfos"), parent), m_data(data)
{
    FormCreate();
    setWindowTitle(QStringLiteral("Информация о файле"));
    auto *form = new QFormLayout;
    QPalette grey = palette();
    grey.setColor(QPalette::Base, QColor(223, 223, 223));
    const auto field = [&](const char *name, const QString &caption) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setPalette(grey);
        edit->setAccessibleName(caption);
        form->addRow(caption, edit);
        return edit;
    };
    edID = field("edID", QStringLiteral("ID"));
    edLocalFileName = field("edLocalFileName", QStringLiteral("Локальное название файла"));
    edServerFileName = field("edServerFileName", QStringLiteral("Название на сервере"));
    edFileSize = field("edFileSize", QStringLiteral("Размер файла, кБайт"));
    edTreeID = field("edTreeID", QStringLiteral("ID ветви"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);
    SetDesignedSize(695, 200);
    setFixedSize(695, 200);
}

int TfmQiraFileInfos::Dialog()
{
    FillForm();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void TfmQiraFileInfos::FillForm()
{
    TZxDataset &files = *m_data->iqFiles;
    const QString fileId = files.FieldByName(QStringLiteral("fileid")).AsString();
    edID->setText(fileId);
    edLocalFileName->setText(m_data->GetLocalFileName(fileId));
    edServerFileName->setText(m_data->GetServerName(fileId, true));
    edFileSize->setText(m_data->GetSizeFileServer(fileId));
    edTreeID->setText(files.FieldByName(QStringLiteral("treeid")).AsString());
}
