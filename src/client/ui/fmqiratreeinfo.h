#pragma once

#include "qirainfo.h"
#include "zxform.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
struct ItemRec;

// "Информация о ветви": the selected branch's identifiers and child count as the tree
// loaded them, and the signed-in user's rights on it. Changes nothing.
class TfmQiraTreeInfos : public Tzxforms
{
    Q_OBJECT

public:
    explicit TfmQiraTreeInfos(QWidget *parent = nullptr);

    // Fills the fields from the branch and the rights, then shows the window modally.
    int Dialog(const ItemRec &branch, const QString &name, const TTreeRights &rights);

    QLineEdit *edTreeID = nullptr;
    QLineEdit *edTreeName = nullptr;
    QLineEdit *edParentID = nullptr;
    QLineEdit *edCCount = nullptr;
    QCheckBox *cbRTree = nullptr;
    QCheckBox *cbWTree = nullptr;
    QCheckBox *cbAdmTree = nullptr;
    QCheckBox *cbRFile = nullptr;
    QCheckBox *cbWFile = nullptr;
    QCheckBox *cbRMyFile = nullptr;
    QPushButton *btnClose = nullptr;
};
