#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class TZxConnection;
class TfrmZxTrees;

// The columns and connection of a branch tree over the document server's tree.
void SetupQiraTree(TfrmZxTrees &tree, TZxConnection *connection);

// "Переместить в ветвь": the server's tree in a window of its own, to choose the branch
// that files go to. Tests answer it in advance with SetChooser.
class TfmQiraBranchPicker : public QDialog
{
    Q_OBJECT

public:
    using Chooser = std::function<std::optional<QString>()>;

    TfmQiraBranchPicker(TZxConnection *connection, QWidget *parent = nullptr);

    // The chosen branch's id; nothing for Cancel or when no branch was chosen.
    static std::optional<QString> Choose(TZxConnection *connection, QWidget *parent);
    static void SetChooser(Chooser chooser);

    TfrmZxTrees *frmTree = nullptr;

private:
    static Chooser s_chooser;
};
