// The information windows of the current file and of the selected branch.
#include "dmqiraclientdatas.h"

#include "fmqirafileinfo.h"
#include "fmqiratreeinfo.h"
#include "itemrec.h"
#include "qiraclientview.h"
#include "zxdataset.h"
#include "zxmess.h"

#include <QApplication>

#include <memory>

void TdmQiraClientDatas::QiraFileInfo()
{
    if (iqFiles->IsEmpty()) {
        ErrorBox(tr("Не выбран файл! (QiraFileInfo)"));
        return;
    }
    // Freed here whether the window ran or failed.
    auto window = std::make_unique<TfmQiraFileInfos>(this, QApplication::activeWindow());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->Dialog();
}

void TdmQiraClientDatas::InfoDir()
{
    ItemRec branch;
    QString name;
    if (!m_view || !m_view->SelectedBranch(branch, name)) {
        ErrorBox(tr("Не выбрана ветвь! (InfoDir)"));
        return;
    }
    const TTreeRights rights = GetTreeRight(branch.Id);
    auto window = std::make_unique<TfmQiraTreeInfos>(QApplication::activeWindow());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->Dialog(branch, name, rights);
}
