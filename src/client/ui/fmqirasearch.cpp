/*
 * Runs a name search through the given TQiraSearch and lets the user pick one result. The search's
 * kind, files or branches, decides the title, labels and column headers once, in the constructor.
 * Find asks the search object to run and, if it reports success, showResults copies its Found list
 * into the table. Choose records the current row and accepts. Dialog resets that record before
 * every run, and Chosen indexes the search's Found list with it. Enter is routed by hand: in the
 * text box it searches, and on the table the event filter turns it into Choose.
 */
#include "fmqirasearch.h"

#include "qirasearch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TfmQiraSearchs::TfmQiraSearchs(TQiraSearch &search, QWidget *parent)
    : Tzxforms(QStringLiteral("TfmQiraSearchs"), parent), m_search(search)
{
    FormCreate();
    // Read once here; the window does not adapt if the search object's kind changes later.
    const bool files = search.Kind() == TQiraSearch::TKind::Files;
    setWindowTitle(files ? tr("Найти файл") : tr("Найти каталог"));

    edSearchText = named(new QLineEdit(this), "edSearchText");
    auto *lbSearchText = new QLabel(files ? tr("&Название файла содержит:")
                                          : tr("&Название ветви содержит:"),
                                    this);
    lbSearchText->setBuddy(edSearchText);
    // The label's mnemonic marker is stripped so that the spoken name has no stray '&'.
    edSearchText->setAccessibleName(lbSearchText->text().remove(u'&'));
    btnFind = named(new QPushButton(tr("На&йти"), this), "btnFind");
    lbScope = named(new QLabel(this), "lbScope");
    // An empty scope branch id means the search covers every branch. Otherwise the label names the
    // scope path.
    lbScope->setText(search.ScopeTreeID().isEmpty()
                         ? tr("Искать во всех ветвях")
                         : tr("Искать в ветви «%1» и ее подветвях").arg(search.ScopePath()));

    grResults = named(new QTableWidget(0, 2, this), "grResults");
    grResults->setHorizontalHeaderLabels(files ? QStringList{tr("Файл"), tr("Ветвь")}
                                               : QStringList{tr("Ветвь"), tr("Путь")});
    grResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    grResults->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the next control instead of walking its cells.
    grResults->setTabKeyNavigation(false);
    grResults->verticalHeader()->hide();
    // One line of text per result, so that a screenful shows many of them.
    grResults->verticalHeader()->setDefaultSectionSize(grResults->fontMetrics().height() + 8);
    grResults->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter see the table's key presses, so Enter chooses a row before the table
    // handles it.
    grResults->installEventFilter(this);
    auto *lbResults = new QLabel(tr("&Результаты:"), this);
    lbResults->setBuddy(grResults);
    grResults->setAccessibleName(tr("Результаты поиска"));
    lbFound = named(new QLabel(this), "lbFound");

    btnChoose = named(new QPushButton(files ? tr("&Перейти к файлу") : tr("&Перейти к ветви"),
                                      this),
                      "btnChoose");
    btnChoose->setEnabled(false);
    btnClose = named(new QPushButton(tr("Закрыть"), this), "btnClose");
    // Enter belongs to the box (search) and to the results (choose), not to a button.
    for (QPushButton *button : {btnFind, btnChoose, btnClose})
        button->setAutoDefault(false);

    connect(edSearchText, &QLineEdit::returnPressed, this, &TfmQiraSearchs::Find);
    connect(btnFind, &QPushButton::clicked, this, &TfmQiraSearchs::Find);
    connect(grResults, &QTableWidget::cellDoubleClicked, this, &TfmQiraSearchs::Choose);
    connect(btnChoose, &QPushButton::clicked, this, &TfmQiraSearchs::Choose);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(lbSearchText);
    searchRow->addWidget(edSearchText, 1);
    searchRow->addWidget(btnFind);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lbFound, 1);
    buttons->addWidget(btnChoose);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(lbScope);
    layout->addWidget(lbResults);
    layout->addWidget(grResults, 1);
    layout->addLayout(buttons);
    SetDesignedSize(640, 420);
}

void TfmQiraSearchs::FormShow()
{
    Tzxforms::FormShow();
    edSearchText->setFocus();
}

bool TfmQiraSearchs::Dialog()
{
    // Reset on each run so that a choice from an earlier run is never reported again.
    m_chosen = -1;
    // True only if Choose accepted. Close and Escape reject, and accept is reached only through
    // Choose with a valid row.
    return exec() == QDialog::Accepted && m_chosen >= 0;
}

// m_chosen indexes the search's Found list, so that list must not have changed since the choice.
const TQiraFound &TfmQiraSearchs::Chosen() const { return m_search.Found().at(m_chosen); }

void TfmQiraSearchs::Find()
{
    // When the search reports failure, the table and the found label keep showing the previous
    // results.
    if (!m_search.Search(edSearchText->text()))
        return;
    showResults();
    // Selecting the first row and focusing the table means a following Enter chooses that row at
    // once.
    if (grResults->rowCount() > 0) {
        grResults->setCurrentCell(0, 0);
        grResults->setFocus();
    }
}

void TfmQiraSearchs::showResults()
{
    const QList<TQiraFound> &found = m_search.Found();
    const bool files = m_search.Kind() == TQiraSearch::TKind::Files;
    // Setting the row count drops rows left from a longer earlier result. The table takes
    // ownership of each new item set below.
    grResults->setRowCount(int(found.size()));
    for (int row = 0; row < found.size(); ++row) {
        const TQiraFound &item = found.at(row);
        grResults->setItem(row, 0, new QTableWidgetItem(item.Name));
        grResults->setItem(row, 1, new QTableWidgetItem(item.BranchPath));
    }
    grResults->resizeColumnToContents(0);
    // The first column fits its text but takes at most half the visible width. For example, 450 px
    // of names in a 600 px viewport become 300 px, and the stretched last column gets the rest.
    grResults->setColumnWidth(0, qMin(grResults->columnWidth(0), grResults->viewport()->width() / 2));
    // Choosing is possible only while there is at least one result.
    btnChoose->setEnabled(!found.isEmpty());
    lbFound->setText(found.isEmpty() ? (files ? tr("Файлы не найдены") : tr("Ветви не найдены"))
                                     : m_search.Summary());
    // Updated along with the text so a screen reader announces the current count or the not-found
    // message.
    lbFound->setAccessibleName(lbFound->text());
}

void TfmQiraSearchs::Choose()
{
    const int row = grResults->currentRow();
    // currentRow is -1 when nothing is current. The upper bound guards a table that is out of step
    // with Found.
    if (row < 0 || row >= m_search.Found().size())
        return;
    m_chosen = row;
    accept();
}

bool TfmQiraSearchs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grResults && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Return key and the keypad Enter choose. Returning true keeps the table
        // from also handling the key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Choose();
            return true;
        }
    }
    return Tzxforms::eventFilter(watched, event);
}
