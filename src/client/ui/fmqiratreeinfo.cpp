#include "fmqiratreeinfo.h"

#include "itemrec.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmQiraTreeInfos::TfmQiraTreeInfos(QWidget *parent) : Tzxforms(QStringLiteral("TfmQiraTreeInfos"), parent)
{
    FormCreate();
    setWindowTitle(QStringLiteral("Информация о ветви"));
    auto *info = new QGroupBox(QStringLiteral("Информация о ветви"), this);
    auto *form = new QFormLayout(info);
    QPalette silver = palette();
    silver.setColor(QPalette::Base, QColor(192, 192, 192));
    const auto field = [&](const char *name, const QString &caption) {
        auto *edit = new QLineEdit(info);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setPalette(silver);
        edit->setAccessibleName(caption);
        form->addRow(caption, edit);
        return edit;
    };
    edTreeID = field("edTreeID", QStringLiteral("ID ветви"));
    edTreeName = field("edTreeName", QStringLiteral("Название ветви"));
    edParentID = field("edParentID", QStringLiteral("ID предка"));
    edCCount = field("edCCount", QStringLiteral("Количество подветвей"));

    auto *rights = new QGroupBox(QStringLiteral("Информация о правах"), this);
    auto *boxes = new QVBoxLayout(rights);
    const auto right = [&](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, rights);
        box->setObjectName(QString::fromLatin1(name));
        boxes->addWidget(box);
        return box;
    };
    cbRTree = right("cbRTree", QStringLiteral("Читать ветви"));
    cbWTree = right("cbWTree", QStringLiteral("Записывать ветви"));
    cbAdmTree = right("cbAdmTree", QStringLiteral("Администрировать ветви"));
    cbRFile = right("cbRFile", QStringLiteral("Читать файлы"));
    cbWFile = right("cbWFile", QStringLiteral("Записывать файлы"));
    cbRMyFile = right("cbRMyFile", QStringLiteral("Работать только со своими файлами"));

    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(rights);
    layout->addStretch();
    layout->addLayout(buttons);
    SetDesignedSize(480, 380);
}

int TfmQiraTreeInfos::Dialog(const ItemRec &branch, const QString &name, const TTreeRights &rights)
{
    edTreeID->setText(branch.Id);
    edTreeName->setText(name);
    edParentID->setText(branch.Parent);
    edCCount->setText(QString::number(branch.CCount));
    const QList<QPair<QCheckBox *, bool>> shown{{cbRTree, rights.RTree}, {cbWTree, rights.WTree},
                                                 {cbAdmTree, rights.AdmTree}, {cbRFile, rights.RFile},
                                                 {cbWFile, rights.WFile}, {cbRMyFile, rights.RMyFile}};
    for (const auto &[box, on] : shown)
        box->setChecked(on);
    return exec() == QDialog::Accepted ? 1 : 2;
}
