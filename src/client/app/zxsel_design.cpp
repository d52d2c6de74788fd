/*
 * Lets the user pick the interface design from the style names, listed in a one-column grid over a
 * string-list model. The row whose name matches the active style, ignoring case, starts as the
 * current one. Preview applies the current name at once. Choose previews, stores the name as the
 * root's CurrentDesign and accepts. Cancel rejects, and a double click on a row acts as Choose.
 */
#include "zxsel_design.h"

#include "zxdbgrid.h"
#include "zxroot.h"
#include "zxstyles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

Tfmzxsel_designs::Tfmzxsel_designs(QWidget *parent) : Tzxforms(QStringLiteral("Tfmzxsel_designs"), parent)
{
    // This window's creation replaces the base step: no style or tray set-up.
    setWindowTitle(tr("Выбор дизайна"));
    SetDesignedSize(642, 372);

    mdDesign = new QStringListModel(TZxStyles::StyleNames(), this);
    mdDesign->setObjectName(QStringLiteral("mdDesign"));
    gdeProg = new TZxDBGrid(this);
    gdeProg->setObjectName(QStringLiteral("gdeProg"));
    gdeProg->setModel(mdDesign);
    // The title is set on the model, which is where the grid's header reads it.
    mdDesign->setHeaderData(0, Qt::Horizontal, tr("Название дизайна"));
    gdeProg->horizontalHeader()->setStretchLastSection(true);
    gdeProg->setSelectionMode(QAbstractItemView::SingleSelection);

    const QStringList names = mdDesign->stringList();
    const QString active = TZxStyles::ActiveStyleName();
    // The loop does not stop at the first match, so of two names equal but for case, the later one
    // ends up current.
    for (int row = 0; row < names.size(); ++row) {
        if (names[row].compare(active, Qt::CaseInsensitive) == 0)
            gdeProg->setCurrentIndex(mdDesign->index(row));
    }

    auto *paButtons = new QWidget(this);
    paButtons->setObjectName(QStringLiteral("paButtons"));
    paButtons->setFixedHeight(35);
    btnOk = new QPushButton(tr("Выбрать"), paButtons);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(tr("Отменить"), paButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnRedraw = new QPushButton(tr("Просмотреть"), paButtons);
    btnRedraw->setObjectName(QStringLiteral("btnRedraw"));
    // Click focus keeps Preview out of the Tab order.
    btnRedraw->setFocusPolicy(Qt::ClickFocus);
    auto *buttons = new QHBoxLayout(paButtons);
    buttons->addWidget(btnRedraw);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    connect(btnRedraw, &QPushButton::clicked, this, &Tfmzxsel_designs::btnRedrawClick);
    connect(btnOk, &QPushButton::clicked, this, &Tfmzxsel_designs::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes through the Choose button, so both take the same path.
    connect(gdeProg, &QAbstractItemView::doubleClicked, btnOk, &QPushButton::click);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gdeProg, 1);
    layout->addWidget(paButtons);
}

QString Tfmzxsel_designs::currentName() const
{
    // Column 0 is the only column; with no current row the name is empty.
    return gdeProg->currentIndex().data().toString();
}

void Tfmzxsel_designs::btnRedrawClick()
{
    TZxStyles::ActivateOrReport(currentName());
    update();
}

void Tfmzxsel_designs::btnOkClick()
{
    // The style is applied before its name is stored, so a name that fails is reported by
    // ActivateOrReport first.
    btnRedrawClick();
    Tzxroot::Instance()->CurrentDesign = currentName();
    accept();
}
