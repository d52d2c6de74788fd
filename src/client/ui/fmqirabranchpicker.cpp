/*
 * Lets the person pick, from the server's branch tree shown in its own modal dialog, the branch
 * that files are moved to. SetupQiraTree gives the tree its field names and connection. The
 * constructor lays out a caption, the tree and Move/Cancel buttons, then loads the tree. Choose
 * runs the dialog and returns the selected branch's id. A chooser installed with SetChooser
 * answers in place of the dialog, and then no window is created at all.
 */
#include "fmqirabranchpicker.h"

#include "frmzxtrees.h"
#include "itemrec.h"
#include "zxbase.h"
#include "zxtreeview.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Names the row fields the tree reads from the server and the connection it queries. InitTree has
// to come after this call, as it does in the constructor and in the main window's RefreshTree.
void SetupQiraTree(TfrmZxTrees &tree, TZxConnection *connection)
{
    tree.TreeID = QStringLiteral("treeid");
    tree.ParentID = QStringLiteral("parent_treeid");
    tree.NameTree = QStringLiteral("treename");
    tree.Count = QStringLiteral("ccount");
    tree.AddInfoField = QStringLiteral("kolrights");
    tree.IsShowAddInfo = true;
    tree.Connection = connection;
}

// Empty until SetChooser is called; while it is empty, Choose opens the real dialog.
TfmQiraBranchPicker::Chooser TfmQiraBranchPicker::s_chooser;

void TfmQiraBranchPicker::SetChooser(Chooser chooser) { s_chooser = std::move(chooser); }

TfmQiraBranchPicker::TfmQiraBranchPicker(TZxConnection *connection, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmQiraBranchPicker"));
    setWindowTitle(tr("Переместить в ветвь"));
    resize(420, 480);
    auto *label = new QLabel(tr("Ветвь, в которую переместить файлы:"), this);
    frmTree = new TfrmZxTrees(this);
    SetupQiraTree(*frmTree, connection);
    // Associates the caption with the tree view, so the caption names the tree rather than
    // nothing.
    label->setBuddy(frmTree->TreeView);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *move = buttons->addButton(tr("Переместить"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Отмена"), QDialogButtonBox::RejectRole);
    move->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts the dialog just as Move does; Choose then reads whatever branch is
    // selected at that moment.
    connect(frmTree->TreeView, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(frmTree, 1);
    layout->addWidget(buttons);
    // Loads the tree only after SetupQiraTree, so the load uses the configured fields and
    // connection.
    frmTree->InitTree();
    frmTree->TreeView->setFocus();
}

std::optional<QString> TfmQiraBranchPicker::Choose(TZxConnection *connection, QWidget *parent)
{
    // An installed chooser's answer is returned unchanged, including nullopt.
    if (s_chooser)
        return s_chooser();
    TfmQiraBranchPicker picker(connection, parent);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    // The picker still lives on the stack after exec returns, so its tree's selection can still be
    // read.
    const ItemRec *chosen = picker.frmTree->SelectedRec();
    // Accepting with no selected branch, or with an id that is blank after trimming, counts as no
    // choice.
    if (!chosen || ZxTrim(chosen->Id).isEmpty())
        return std::nullopt;
    return chosen->Id;
}
