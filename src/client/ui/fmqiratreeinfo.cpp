/*
 * Shows a tree branch's id, name, parent id and child count in read-only fields, and the current
 * user's rights on it as checkboxes. The constructor builds the two group boxes once. Dialog
 * writes every field and every checkbox before each modal run, so a reused window always shows the
 * branch it was last given. Nothing entered here is read back.
 */
#include "fmqiratreeinfo.h"

#include "itemrec.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QGroupBox>
#include <QVBoxLayout>

TfmQiraTreeInfos::TfmQiraTreeInfos(QWidget *parent) : Tzxforms(QStringLiteral("TfmQiraTreeInfos"), parent)
{
    FormCreate();
    setWindowTitle(tr("Информация о ветви"));
    auto *info = new QGroupBox(tr("Информация о ветви"), this);
    auto *form = new QFormLayout(info);
    const QColor silver(192, 192, 192);
    edTreeID = AddReadOnlyField(form, "edTreeID", tr("ID ветви"), silver);
    edTreeName = AddReadOnlyField(form, "edTreeName", tr("Название ветви"), silver);
    edParentID = AddReadOnlyField(form, "edParentID", tr("ID предка"), silver);
    edCCount = AddReadOnlyField(form, "edCCount", tr("Количество подветвей"), silver);

    auto *rights = new QGroupBox(tr("Информация о правах"), this);
    auto *boxes = new QVBoxLayout(rights);
    // Each call appends one checkbox to the rights box in call order, names it, and returns it for
    // the member assignment.
    const auto right = [&](const char *name, const QString &caption) {
        auto *box = new QCheckBox(caption, rights);
        box->setObjectName(QString::fromLatin1(name));
        boxes->addWidget(box);
        return box;
    };
    cbRTree = right("cbRTree", tr("Читать ветви"));
    cbWTree = right("cbWTree", tr("Записывать ветви"));
    cbAdmTree = right("cbAdmTree", tr("Администрировать ветви"));
    cbRFile = right("cbRFile", tr("Читать файлы"));
    cbWFile = right("cbWFile", tr("Записывать файлы"));
    cbRMyFile = right("cbRMyFile", tr("Работать только со своими файлами"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addWidget(rights);
    layout->addStretch();
    btnClose = AddCloseRow(layout);
    SetDesignedSize(480, 380);
}

int TfmQiraTreeInfos::Dialog(const ItemRec &branch, const QString &name, const TTreeRights &rights)
{
    // Id and parent come straight from the tree's item record. The displayed name is passed
    // separately by the caller.
    edTreeID->setText(branch.Id);
    edTreeName->setText(name);
    edParentID->setText(branch.Parent);
    edCCount->setText(QString::number(branch.CCount));
    // Pairs each checkbox with its right, so that every box is set on every call, unchecked as
    // well as checked.
    const QList<QPair<QCheckBox *, bool>> shown{{cbRTree, rights.RTree}, {cbWTree, rights.WTree},
                                                 {cbAdmTree, rights.AdmTree}, {cbRFile, rights.RFile},
                                                 {cbWFile, rights.WFile}, {cbRMyFile, rights.RMyFile}};
    for (const auto &[box, on] : shown)
        box->setChecked(on);
    // Gives 1 when the dialog was accepted and 2 for any other way of closing.
    return exec() == QDialog::Accepted ? 1 : 2;
}
