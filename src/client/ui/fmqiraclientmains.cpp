/*
 * Builds and runs the client's main window: the data page (branch tree, paged file grid, preview,
 * message memo and error list), the connection settings page and the dictionary page, plus the
 * handlers behind every command of the action list. The constructor calls buildWindow, which
 * creates the widgets, menus and timers and wires the file list, and then startUp, which runs the
 * update check, restores settings, creates the data module and its grid models, signs in and
 * schedules the first tree load. The public accessors expose the page box, the rows per page and
 * the preview choice, and SetKolRowsResult takes back the row count and the size total. KolPages
 * caches the last page index, with -1 meaning not yet computed; branch changes, searches and
 * hiding the tree reset it to -1. m_ending, set by ProgramEnding, cuts start-up short and stops
 * both timers.
 */
#include "fmqiraclientmains.h"

#include "dmqiraclientdatas.h"
#include "dmzxdataclient.h"
#include "fmqirabranchpicker.h"
#include "fmqirafilter.h"
#include "fmqirasearch.h"
#include "fmqirausers.h"
#include "fmupdateforms.h"
#include "fmzxlogin.h"
#include "folderdialog.h"
#include "frmzxtrees.h"
#include "qiracommands.h"
#include "qirafilegrid.h"
#include "qirashellopen.h"
#include "settingskeeper.h"
#include "zxactions.h"
#include "zxapplication.h"
#include "zxbase.h"
#include "zxcolorswatch.h"
#include "zxdataset.h"
#include "zxdatasetmodel.h"
#include "zxdbgrid.h"
#include "zxsortedgrid.h"
#include "zxdmapp.h"
#include "zxinifile.h"
#include "zxkeyboardmenus.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxlanguage.h"
#include "zxroot.h"
#include "zxsel_design.h"
#include "zxtreeview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <optional>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Runs a window modally; it is freed here, also when its lists fail to load before it
// shows.
template <typename TWindow, typename TRun> void openModal(TWindow *window, TRun run)
{
    // The unique_ptr owns the window for the length of the call, so it is freed when openModal
    // returns, and also when run throws.
    const std::unique_ptr<TWindow> owned(window);
    // Closing must not delete the window through Qt, because the unique_ptr also deletes it when
    // the call ends.
    owned->setAttribute(Qt::WA_DeleteOnClose, false);
    run(*owned);
}

// Section and key of the settings entry that holds the connection settings and swatch colours as
// JSON; RestoreSettings and SaveSettings both use this pair.
const QString SettingsSection = QStringLiteral("ConnectionSettings");
const QString SettingsKey = QStringLiteral("TfmQiraClientMain");
// The file grid's layout as the person saved it.
const QString GridSection = QStringLiteral("GridSettings");
// Key under GridSection that SaveGridLayout writes and RestoreGridLayout reads.
const QString GridKey = QStringLiteral("grFiles");
// Name of the group inside the JSON entry that holds the individual values.
const QString SettingsGroup = QStringLiteral("CliSettings");
// Stored form of the three swatch colours used until RestoreSettings replaces them;
// ColorFromStored turns each one into a colour.
constexpr qint64 InitialColorDel = 12171775;
constexpr qint64 InitialColorWorking = 11195903;
constexpr qint64 InitialColorCurrent = 7960832;

QLabel *label(const QString &text, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    return result;
}

// Returns the same pointer it was given, so a widget can be created and named in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Without a menu, the button simply mirrors the action as its default action. With a menu, it
// becomes a split button: the main part triggers the action, the arrow opens the menu, and the
// text, icon, tooltip and enabled state are copied across by hand.
QToolButton *actionButton(QAction *action, QMenu *menu, QWidget *parent, const char *name)
{
    auto *button = named(new QToolButton(parent), name);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The row of buttons keeps one height; the pictures are drawn sharp at any size.
    const int side = button->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, button);
    button->setIconSize(QSize(side, side));
    if (!menu) {
        button->setDefaultAction(action);
        return button;
    }
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // Not the button's default action: that would disable the drop-down with it, and
    // the drop-down must open while any of its commands can run.
    const auto follow = [button, action, menu] {
        button->setText(action->text());
        button->setIcon(action->icon());
        button->setToolTip(action->toolTip());
        // The button is enabled while the action itself or any visible, enabled, non-separator
        // menu item can run. For example, with the action disabled and a single enabled item, the
        // button stays enabled so that its drop-down can open.
        bool any = action->isEnabled();
        for (const QAction *item : menu->actions())
            any = any || (!item->isSeparator() && item->isVisible() && item->isEnabled());
        button->setEnabled(any);
    };
    EnableKeyboardDropDown(button);
    // Clicking the main part stands in for the default action that the button does not have.
    QObject::connect(button, &QToolButton::clicked, action, &QAction::trigger);
    // follow runs again whenever the action or any menu item changes text, icon, visibility or
    // enabled state, so the button keeps up with them.
    QObject::connect(action, &QAction::changed, button, follow);
    for (const QAction *item : menu->actions())
        QObject::connect(item, &QAction::changed, button, follow);
    // First sync, before any changed signal has fired.
    follow();
    return button;
}

// A right-aligned, read-only, grey box that shows computed totals such as the row count and the
// size in kB.
QLineEdit *readOnlyNumberBox(QWidget *parent, const char *name)
{
    auto *box = named(new QLineEdit(parent), name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    QPalette grey = box->palette();
    grey.setColor(QPalette::Base, QColor(211, 211, 211));
    box->setPalette(grey);
    box->setMaximumWidth(130);
    return box;
}

} // namespace

TfmQiraClientMain::TfmQiraClientMain(QWidget *parent) : Tzxforms(QStringLiteral("TfmQiraClientMain"), parent)
{
    FormCreate();
    setWindowTitle(QStringLiteral("Qira Client Desktop"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    // Room for the tree beside a grid whose titles can be read, on a first start (the
    // stored bounds take over later), within the screen.
    QSize designed(1200, 760);
    // With no primary screen, the designed size stays at 1200×760. Otherwise each side is capped
    // by the available area: for example, a 1366×728 area gives 1200×728.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        designed = designed.boundedTo(screen->availableGeometry().size());
    SetDesignedSize(designed.width(), designed.height());
    // -1 means the page count is unknown; CalcKolPages computes it the next time it is needed.
    KolPages = -1;
    Tzxroot::Instance()->Ver->PoductCode = QStringLiteral("vazoded");
    Tzxroot::Instance()->Ver->ProductType = QStringLiteral("Client");
    // Created before buildWindow; buildCommands gives alEditMode a handler that calls it.
    zxdmApps = new TzxdmApps(this);
    buildWindow();
    startUp();
}

TfmQiraClientMain::~TfmQiraClientMain()
{
    // The data module goes first, while every grid showing its tables is still whole:
    // its tables' models then reset views that can take it.
    delete dmQiraClientDatas;
    // Later users such as alCommandsUpdate and TreeViewChange test this pointer for null, so it
    // must not be left dangling.
    dmQiraClientDatas = nullptr;
}

void TfmQiraClientMain::buildWindow()
{
    // The action list comes first, because the pages' menus and split buttons are built from its
    // actions.
    alCommands = new TZxActionList(this);
    AddQiraCommands(*alCommands);

    auto *paQiraInfo = named(new QWidget(this), "paQiraInfo");
    lbInfoQira = named(new QLabel(tr("Qira Документооборот. "), paQiraInfo), "lbInfoQira");
    lbInfoQira->setStyleSheet(QStringLiteral("font-weight: bold; color: green;"));
    auto *infoLayout = new QHBoxLayout(paQiraInfo);
    infoLayout->setContentsMargins(4, 0, 4, 0);
    infoLayout->addWidget(lbInfoQira);

    pcMain = named(new QTabWidget(this), "pcMain");
    tsData = named(buildDataPage(), "tsData");
    tsSettings = named(buildSettingsPage(), "tsSettings");
    tsDictionary = named(buildDictionaryPage(), "tsDictionary");
    pcMain->addTab(tsData, tr("Данные"));
    pcMain->addTab(tsSettings, tr("Настройки"));
    pcMain->addTab(tsDictionary, tr("Справочники"));
    // The exclusion dictionary is opened each time its tab becomes current, not at start-up.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int index) {
        if (pcMain->widget(index) == tsDictionary)
            dmQiraClientDatas->dmDCTabus->Open();
    });

    paTotalProgress = named(new QWidget(this), "paTotalProgress");
    lbTotalKol = named(label(tr("1 из 1"), paTotalProgress), "lbTotalKol");
    pbTotalProgress = named(new QProgressBar(paTotalProgress), "pbTotalProgress");
    auto *totalLayout = new QVBoxLayout(paTotalProgress);
    totalLayout->addWidget(lbTotalKol);
    totalLayout->addWidget(pbTotalProgress);

    paProgress = named(new QWidget(this), "paProgress");
    lbFileName = named(label(tr("Файл: "), paProgress), "lbFileName");
    lbTotalSize = named(label(tr("Общий размер:"), paProgress), "lbTotalSize");
    lbSended = named(label(tr("Передано:"), paProgress), "lbSended");
    pbProgress = named(new QProgressBar(paProgress), "pbProgress");
    auto *progressLayout = new QVBoxLayout(paProgress);
    progressLayout->addWidget(lbFileName);
    progressLayout->addWidget(lbTotalSize);
    progressLayout->addWidget(lbSended);
    progressLayout->addWidget(pbProgress);
    // The progress panels stay hidden until ShowTotalProgress and ShowFileProgress show them.
    paTotalProgress->hide();
    paProgress->hide();

    lbInfoClient = named(new QLabel(this), "lbInfoClient");
    QFont bold = lbInfoClient->font();
    bold.setBold(true);
    lbInfoClient->setFont(bold);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(paQiraInfo);
    layout->addWidget(pcMain, 1);
    layout->addWidget(paTotalProgress);
    layout->addWidget(paProgress);
    layout->addWidget(lbInfoClient);

    buildCommands();
    // Enter in a box of the main window must not press some button of it.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);

    // Single-shot, 300 ms: startUp connects and starts it to load the tree once, shortly after the
    // window is set up.
    tmRun = named(new QTimer(this), "tmRun");
    tmRun->setInterval(300);
    tmRun->setSingleShot(true);
    // Single-shot, 300 ms: lets StartGetTable gather the requests that arrive close together into
    // one fetch.
    tmGetTable = named(new QTimer(this), "tmGetTable");
    tmGetTable->setInterval(300);
    tmGetTable->setSingleShot(true);
    // Needs the swatches, grid and buttons made by the page builders, so it runs last.
    connectFileList();
}

QWidget *TfmQiraClientMain::buildDataPage()
{
    auto *page = new QWidget;
    pmTree = named(new QMenu(page), "pmTree");
    pmGrid = named(new QMenu(page), "pmGrid");
    pmOpen = named(new QMenu(page), "pmOpen");
    pmTreeButton = named(new QMenu(page), "pmTreeButton");
    pmUser = named(new QMenu(page), "pmUser");
    // Each context menu is filled from the shared action list according to its QiraMenus layout,
    // so one action can appear in several menus and keeps one enabled state across them.
    BuildQiraMenu(pmTree, *alCommands, QiraMenus::pmTree());
    BuildQiraMenu(pmGrid, *alCommands, QiraMenus::pmGrid());
    BuildQiraMenu(pmOpen, *alCommands, QiraMenus::pmOpen());
    BuildQiraMenu(pmTreeButton, *alCommands, QiraMenus::pmTreeButton());
    BuildQiraMenu(pmUser, *alCommands, QiraMenus::pmUser());

    paTree = named(new QWidget, "paTree");
    auto *paTreeCommand = named(new QWidget(paTree), "paTreeCommand");
    paTreeCommand->setFixedHeight(57);
    edSearchField = named(new QLineEdit(paTreeCommand), "edSearchField");
    edSearchField->setAccessibleName(tr("Поиск в дереве"));
    btnOpenTree = named(new QToolButton(paTreeCommand), "btnOpenTree");
    btnOpenTree->setText(QStringLiteral("Open"));
    btnOpenTree->setMenu(pmTreeButton);
    btnOpenTree->setPopupMode(QToolButton::MenuButtonPopup);
    auto *commandLayout = new QVBoxLayout(paTreeCommand);
    commandLayout->setContentsMargins(2, 2, 2, 2);
    commandLayout->addWidget(edSearchField);
    commandLayout->addWidget(btnOpenTree, 0, Qt::AlignLeft);
    frmZxTrees = new TfrmZxTrees(paTree);
    QTreeView *treeView = frmZxTrees->TreeView;
    treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    EnableKeyboardContextMenu(treeView);
    // For an item view the requested position is in viewport coordinates, so it is mapped from the
    // viewport to the screen.
    connect(treeView, &QWidget::customContextMenuRequested, this,
            [this, treeView](const QPoint &at) { pmTree->popup(treeView->viewport()->mapToGlobal(at)); });
    // Each change of the current branch goes to TreeViewChange, which loads that branch's files.
    connect(treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfmQiraClientMain::TreeViewChange);
    auto *treeLayout = new QVBoxLayout(paTree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(paTreeCommand);
    treeLayout->addWidget(frmZxTrees, 1);

    paGrid = named(new QWidget, "paGrid");
    grFiles = named(new TQiraFileGrid(paGrid), "grFiles");
    grFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grFiles, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmGrid->popup(grFiles->viewport()->mapToGlobal(at)); });

    paPreview = named(new QWidget, "paPreview");
    dePreview = named(new QLabel(paPreview), "dePreview");
    dePreview->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    dePreview->setAutoFillBackground(true);
    dePreview->setBackgroundRole(QPalette::ToolTipBase);
    auto *previewLayout = new QVBoxLayout(paPreview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(dePreview);
    // The grid sits on the left and the preview on the right; with a stretch factor of 1, the grid
    // takes any extra width.
    spPreview = named(new QSplitter(Qt::Horizontal), "spPreview");
    spPreview->addWidget(grFiles);
    spPreview->addWidget(paPreview);
    spPreview->setStretchFactor(0, 1);
    // Stays hidden until ShowPreview finds the Превью box checked.
    paPreview->hide();

    meInfo = named(new QPlainTextEdit, "meInfo");
    meInfo->setReadOnly(true);
    meInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pmMemoProcess = named(new QMenu(meInfo), "pmMemoProcess");
    pmMemoProcess->addAction(tr("Скрыть поле сообщений"), this, [this] { ShowMemo(false); });
    pmMemoProcess->addAction(tr("Очистить"), meInfo, &QPlainTextEdit::clear);
    meInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    EnableKeyboardContextMenu(meInfo);
    connect(meInfo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmMemoProcess->popup(meInfo->mapToGlobal(at)); });

    paError = named(new QWidget, "paError");
    auto *lbErrors = named(new QLabel(tr("Ошибки"), paError), "lbErrors");
    lbErrors->setStyleSheet(QStringLiteral("font-weight: bold; color: red;"));
    grError = named(new TZxDBGrid(paError), "grError");
    grError->horizontalHeader()->setStretchLastSection(true);
    pmMess = named(new QMenu(grError), "pmMess");
    pmMess->addAction(tr("Скрыть поле сообщений"), this, [this] { ShowMess(false); });
    // Clears the data module's error table; the grid shows that table through errorModel, created
    // in startUp.
    pmMess->addAction(tr("Очистить"), this, [this] { dmQiraClientDatas->ClearErrorTable(); });
    grError->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grError, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmMess->popup(grError->viewport()->mapToGlobal(at)); });
    auto *errorLayout = new QVBoxLayout(paError);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->addWidget(lbErrors);
    errorLayout->addWidget(grError, 1);

    spBottom = named(new QSplitter(Qt::Vertical), "spBottom");
    spBottom->addWidget(spPreview);
    spBottom->addWidget(meInfo);
    spBottom->addWidget(paError);
    spBottom->setStretchFactor(0, 1);
    // A QSplitter does not show handle 0. Handle 1 lies between the preview splitter and the memo,
    // and handle 2 between the memo and the error panel.
    spBottom->handle(1)->setObjectName(QStringLiteral("spMemo"));
    spBottom->handle(2)->setObjectName(QStringLiteral("spMess"));
    // Starting heights for the grid area, the memo and the errors, in that order.
    spBottom->setSizes({400, 89, 146});
    // The memo and the error panel start hidden; ShowMemo and ShowMess toggle them.
    meInfo->hide();
    paError->hide();

    auto *gridLayout = new QVBoxLayout(paGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(buildGridButtons());
    gridLayout->addWidget(spBottom, 1);

    spClient = named(new QSplitter(Qt::Horizontal), "spClient");
    spClient->addWidget(paTree);
    spClient->addWidget(paGrid);
    spClient->setStretchFactor(1, 1);
    // The tree starts 232 wide; HideTree uses the same width as the minimum when it shows the tree
    // again.
    spClient->setSizes({232, 700});

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spClient);
    return page;
}

QWidget *TfmQiraClientMain::buildGridButtons()
{
    auto *paGridButtons = named(new QWidget, "paGridButtons");
    paGridButtons->setFixedHeight(56);

    // The swatches start from the initial colours. connectFileList copies them into the grid and
    // then follows later changes through colorChanged.
    sbDelFile = named(new TZxColorSwatch(ColorFromStored(InitialColorDel), paGridButtons), "sbDelFile");
    shWorking = named(new TZxColorSwatch(ColorFromStored(InitialColorWorking), paGridButtons), "shWorking");
    shCurrentPos = named(new TZxColorSwatch(ColorFromStored(InitialColorCurrent), paGridButtons), "shCurrentPos");
    // A split button: its main part gets the alGetWordk action, and its arrow opens the pmOpen
    // menu.
    btnSave = actionButton(alCommands->action(QStringLiteral("alGetWordk")), pmOpen, paGridButtons, "btnSave");
    btnSaveSettingColor = named(new QPushButton(tr("Сохранить настройки"), paGridButtons),
                                "btnSaveSettingColor");
    connect(btnSaveSettingColor, &QPushButton::clicked, this, &TfmQiraClientMain::SaveSettings);
    btnFilter = actionButton(alCommands->action(QStringLiteral("alFilter")), nullptr, paGridButtons, "btnFilter");
    btnAboutUser = actionButton(alCommands->action(QStringLiteral("alUserInfo")), pmUser, paGridButtons,
                                "btnAboutUser");
    btnAboutUser->setText(QStringLiteral("?"));
    cbShowPreview = named(new QCheckBox(tr("Превью"), paGridButtons), "cbShowPreview");
    cbShowPreview->setToolTip(tr("Показывать превью"));

    auto *row1 = new QHBoxLayout;
    row1->addWidget(sbDelFile);
    row1->addWidget(label(tr("Удален"), paGridButtons));
    row1->addWidget(shWorking);
    row1->addWidget(label(tr("В работе"), paGridButtons));
    row1->addWidget(shCurrentPos);
    row1->addWidget(label(tr("Курсор"), paGridButtons));
    row1->addWidget(btnSave);
    row1->addWidget(btnSaveSettingColor);
    row1->addWidget(btnFilter);
    row1->addWidget(btnAboutUser);
    row1->addWidget(cbShowPreview);
    row1->addStretch();

    // Rows per page; kolRowsValue and CalcKolPages read this box.
    edKolRows = named(new QLineEdit(QStringLiteral("50"), paGridButtons), "edKolRows");
    // 0 rows per page would make the last page a division by zero.
    edKolRows->setValidator(new QIntValidator(1, 500000, edKolRows));
    edKolRows->setMaximumWidth(70);
    btnRefresh = named(new QPushButton(tr("Обновить"), paGridButtons), "btnRefresh");
    btnRefresh->setToolTip(tr("Обновить информацию о файлах"));
    btnFirst = named(new QPushButton(QStringLiteral("<<"), paGridButtons), "btnFirst");
    btnFirst->setToolTip(tr("Перейти на первую страницу"));
    btnPrior = named(new QPushButton(QStringLiteral("<"), paGridButtons), "btnPrior");
    btnPrior->setToolTip(tr("Перейти на предыдущую страницу"));
    edCurrentPage = named(new QLineEdit(QStringLiteral("0"), paGridButtons), "edCurrentPage");
    // Page numbers start at 0, which is the first page.
    edCurrentPage->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), edCurrentPage));
    edCurrentPage->setMaximumWidth(70);
    btnNext = named(new QPushButton(QStringLiteral(">"), paGridButtons), "btnNext");
    btnNext->setToolTip(tr("Перейти на следующую страницу"));
    btnEnd = named(new QPushButton(QStringLiteral(">>"), paGridButtons), "btnEnd");
    btnEnd->setToolTip(tr("Перейти на последнюю страницу"));
    btnStat = named(new QPushButton(tr("Статистика"), paGridButtons), "btnStat");
    btnStat->setToolTip(tr("Обновить информацию о файлах"));
    // The four navigation buttons are capped at 36 pixels so they stay narrow.
    for (QPushButton *narrow : {btnFirst, btnPrior, btnNext, btnEnd})
        narrow->setMaximumWidth(36);
    edKol = readOnlyNumberBox(paGridButtons, "edKol");
    edTotalSizeSum = readOnlyNumberBox(paGridButtons, "edTotalSizeSum");

    // Each box is announced by its label; the page box, which has none on screen, by
    // what it holds.
    const auto labelled = [paGridButtons](const QString &caption, QWidget *box) {
        QLabel *shown = label(caption, paGridButtons);
        shown->setBuddy(box);
        box->setAccessibleName(caption);
        return shown;
    };
    // The page box has no caption on screen, so it gets its accessible name directly.
    edCurrentPage->setAccessibleName(tr("Номер страницы"));
    auto *row2 = new QHBoxLayout;
    row2->addWidget(labelled(tr("Кол. строк"), edKolRows));
    row2->addWidget(edKolRows);
    row2->addWidget(btnRefresh);
    row2->addWidget(btnFirst);
    row2->addWidget(btnPrior);
    row2->addWidget(edCurrentPage);
    row2->addWidget(btnNext);
    row2->addWidget(btnEnd);
    row2->addWidget(btnStat);
    row2->addWidget(labelled(tr("Строк"), edKol));
    row2->addWidget(edKol);
    row2->addWidget(labelled(tr("Объем, кБ"), edTotalSizeSum));
    row2->addWidget(edTotalSizeSum);
    row2->addStretch();

    auto *layout = new QVBoxLayout(paGridButtons);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(1);
    layout->addLayout(row1);
    layout->addLayout(row2);
    return paGridButtons;
}

QWidget *TfmQiraClientMain::buildSettingsPage()
{
    auto *page = new QWidget;
    auto *paSettings = named(new QWidget(page), "paSettings");
    // Start-up defaults; RestoreSettings overwrites them with whatever values are stored.
    edHost = named(new QLineEdit(QStringLiteral("localhost"), paSettings), "edHost");
    edPort = named(new QLineEdit(QStringLiteral("211"), paSettings), "edPort");
    cbProtocol = named(new QComboBox(paSettings), "cbProtocol");
    cbProtocol->addItems({QStringLiteral("TCP"), QStringLiteral("HTTP"), QStringLiteral("HTTPS")});
    cbProtocol->setCurrentIndex(0);
    edDirProj = named(new QLineEdit(paSettings), "edDirProj");
    btnSelDir = named(new QPushButton(tr("Выбрать"), paSettings), "btnSelDir");
    connect(btnSelDir, &QPushButton::clicked, this, &TfmQiraClientMain::selectDirectory);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(edDirProj, 1);
    pathRow->addWidget(btnSelDir);
    auto *form = new QFormLayout(paSettings);
    form->addRow(tr("Сервер"), edHost);
    form->addRow(tr("Порт"), edPort);
    form->addRow(tr("Протокол"), cbProtocol);
    form->addRow(tr("Путь"), pathRow);
    // The label stands before a row of two widgets, so it names neither by itself.
    edDirProj->setAccessibleName(tr("Путь"));
    // Each language is named in itself, so that a person can find their own.
    cbLanguage = named(new QComboBox(paSettings), "cbLanguage");
    // Each item carries the TZxLanguage value as data, which chooseLanguage reads back.
    cbLanguage->addItem(QStringLiteral("Русский"), int(TZxLanguage::Russian));
    cbLanguage->addItem(QStringLiteral("English"), int(TZxLanguage::English));
    // Selects the item for the stored setting; if no item matches, findData returns -1 and nothing
    // is selected.
    cbLanguage->setCurrentIndex(cbLanguage->findData(int(LanguageFromSetting(Tzxroot::Instance()->CurrentLang))));
    // Connected to activated rather than currentIndexChanged, so the selection made in code just
    // above does not trigger chooseLanguage.
    connect(cbLanguage, &QComboBox::activated, this, &TfmQiraClientMain::chooseLanguage);
    form->addRow(tr("Язык интерфейса"), cbLanguage);

    btnConnect = named(new QPushButton(tr("Подключиться"), page), "btnConnect");
    btnSaveSetting = named(new QPushButton(tr("Сохранить"), page), "btnSaveSetting");
    btnSelDesign = named(new QPushButton(tr("Выбор дизайна"), page), "btnSelDesign");
    // A full sign-in that may use remembered credentials, exactly as at start-up.
    connect(btnConnect, &QPushButton::clicked, this, [this] { InitData(false, true); });
    connect(btnSaveSetting, &QPushButton::clicked, this, &TfmQiraClientMain::SaveSettings);
    connect(btnSelDesign, &QPushButton::clicked, this, &TfmQiraClientMain::selectDesign);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnConnect);
    buttons->addWidget(btnSaveSetting);
    buttons->addWidget(btnSelDesign);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(paSettings);
    layout->addLayout(buttons);
    layout->addStretch();
    return page;
}

void TfmQiraClientMain::chooseLanguage()
{
    // Reads the enum back from the chosen item's data, then compares it with the stored setting.
    const auto language = TZxLanguage(cbLanguage->currentData().toInt());
    Tzxroot &root = *Tzxroot::Instance();
    // Picking the language that is already set saves nothing and shows no message.
    if (LanguageFromSetting(root.CurrentLang) == language)
        return;
    // Saved at once, through the shared root rather than through SaveSettings.
    root.CurrentLang = LanguageSetting(language);
    root.SaveSettings();
    ShowMessage(tr("Язык интерфейса сменится при следующем запуске программы."));
}

QWidget *TfmQiraClientMain::buildDictionaryPage()
{
    auto *page = new QWidget;
    pcDictionary = named(new QTabWidget(page), "pcDictionary");
    auto *tsExcludeFiles = named(new QWidget, "tsExcludeFiles");
    gdeTabuFiles = named(new TZxSortedGrid(tsExcludeFiles), "gdeTabuFiles");
    auto *excludeLayout = new QVBoxLayout(tsExcludeFiles);
    excludeLayout->setContentsMargins(0, 0, 0, 0);
    excludeLayout->addWidget(gdeTabuFiles);
    pcDictionary->addTab(tsExcludeFiles, tr("Исключения"));
    // These four tabs are added with empty pages.
    for (const QString &caption : {tr("Типы документов"), tr("Категории типов файлов"),
                                   tr("Тип файлов"), tr("Расширения")})
        pcDictionary->addTab(new QWidget, caption);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcDictionary);
    return page;
}

void TfmQiraClientMain::buildCommands()
{
    // Handlers are attached by action name, so each name used here must exist in the list that
    // AddQiraCommands fills.
    alCommands->action(QStringLiteral("alEditMode"))->setHandler([this] { zxdmApps->SetEditMode(); });
    alCommands->action(QStringLiteral("alViewSQLTable"))->setHandler([this] { dmQiraClientDatas->ViewSQL(); });
    alCommands->action(QStringLiteral("alCheckFile"))->setHandler([this] {
        dmQiraClientDatas->CheckFile(dmQiraClientDatas->CurrentFileID());
    });
    alCommands->action(QStringLiteral("alSaveGrid"))->setHandler([this] { SaveGridLayout(); });
    alCommands->action(QStringLiteral("alRestoreGrid"))->setHandler([this] { RestoreGridLayout(true); });
    alCommands->action(QStringLiteral("alResetGrid"))->setHandler([this] { grFiles->ResetLayout(); });
    // Moves the grid's selected files. With no selection it shows an error and does not open the
    // picker.
    alCommands->action(QStringLiteral("alMoveFile"))->setHandler([this] {
        const QStringList files = grFiles->SelectedFileIDs();
        if (files.isEmpty()) {
            ErrorBox(tr("Не выбран файл! (MoveFiles)"));
            return;
        }
        // Choose returns nullopt for Cancel or for no selected branch, and then no move happens.
        if (const auto target = TfmQiraBranchPicker::Choose(&dmQiraClientDatas->cnQiraCli, this))
            dmQiraClientDatas->MoveFiles(files, *target);
    });
    // Opens the sign-in window without auto-login, then reloads the tree whatever the outcome.
    alCommands->action(QStringLiteral("alChangeUser"))->setHandler([this] {
        InitData(true, false);
        RefreshTree();
    });
    alCommands->action(QStringLiteral("alHideTree"))->setHandler([this] { HideTree(); });

    alCommands->action(QStringLiteral("alInsTree"))->setHandler([this] { frmZxTrees->NewTree(); });
    alCommands->action(QStringLiteral("alCreateChildTree"))->setHandler([this] { frmZxTrees->NewChild(); });
    alCommands->action(QStringLiteral("alCreateMaineNode"))->setHandler([this] { frmZxTrees->CreateRoot(); });
    alCommands->action(QStringLiteral("alTree_Edit"))->setHandler([this] { frmZxTrees->Edit(); });
    alCommands->action(QStringLiteral("alTreeDel"))->setHandler([this] { frmZxTrees->Delete(true); });
    // UpdateAdminItems already hides this action from non-admins; the handler checks again and
    // refuses if it is triggered anyway.
    alCommands->action(QStringLiteral("alTreeDelFull"))->setHandler([this] {
        if (Tzxroot::Instance()->IsAdmin())
            frmZxTrees->DeleteFull();
        else
            ErrorBox(tr("Эта операция разрешена только администратору!"));
    });
    alCommands->action(QStringLiteral("alUndeleteTree"))->setHandler([this] {
        frmZxTrees->UndeleteNode();
        RefreshTree();
    });
    // Toggles the flag and rebuilds the tree, so deleted branches appear or disappear immediately.
    alCommands->action(QStringLiteral("alShowDelNodes"))->setHandler([this] {
        frmZxTrees->IsShowDel = !frmZxTrees->IsShowDel;
        RefreshTree();
    });
    alCommands->action(QStringLiteral("alRefresh"))->setHandler([this] { RefreshTree(); });
    alCommands->action(QStringLiteral("alEditTree"))->setHandler([this] { EditTree(); });
    // alCommandsUpdate is the list's update hook; it refreshes the captions that name a toggle's
    // next state.
    alCommands->setUpdateHandler([this] { alCommandsUpdate(); });
}

void TfmQiraClientMain::alCommandsUpdate()
{
    // isHidden, not isVisible: the caption must follow the panel also while the window
    // itself is not shown.
    alCommands->action(QStringLiteral("alHideTree"))
        ->setText(!paTree->isHidden() ? tr("Скрыть дерево") : tr("Показать дерево"));
    // The caption names the mode the focused grid would switch to.
    if (const TZxDBGrid *focused = TzxdmApps::FocusedGrid())
        alCommands->action(QStringLiteral("alEditMode"))
            ->setText(focused->readOnly() ? tr("Режим редактирования") : tr("Режим поиска"));
    // The data module is null before startUp creates it and after the destructor removes it, so
    // this caption is skipped then.
    if (dmQiraClientDatas)
        alCommands->action(QStringLiteral("alShowDelFiles"))
            ->setText(dmQiraClientDatas->FilterQira.IsShowDel ? tr("Скрыть удаленные файлы")
                                                              : tr("Показать удаленные файлы"));
    // Like the other toggles, the caption names the mode the tree would switch to.
    alCommands->action(QStringLiteral("alEditTree"))
        ->setText(frmZxTrees->TreeReadOnly() ? tr("Режим редактирования")
                                             : tr("Режим только для чтения"));
    alCommands->action(QStringLiteral("alShowDelNodes"))
        ->setText(frmZxTrees->IsShowDel ? tr("Скрыть удаленные ветви")
                                        : tr("Показать удаленные ветви"));
}

void TfmQiraClientMain::startUp()
{
    // The update check runs before anything else, because it may end the program.
    RunUpdateCheck();
    // When an update has ended the program, nothing more is built, and dmQiraClientDatas stays
    // null.
    if (m_ending)
        return;
    // The boxes have to hold the stored host, port and path before InitData reads them in Connect.
    RestoreSettings();
    // The data module is created only here, after the settings have been restored.
    dmQiraClientDatas = new TdmQiraClientDatas(this, this);
    filesModel = new TZxDatasetModel(dmQiraClientDatas->iqFiles, this);
    // The saved grid layout is applied only after the model is set, so the columns it names
    // already exist.
    grFiles->setModel(filesModel);
    RestoreGridLayout(false);
    // The preview follows both a move of the current row and a full model reset.
    connect(filesModel, &TZxDatasetModel::currentRowChanged, this, &TfmQiraClientMain::showCurrentPreview);
    connect(filesModel, &QAbstractItemModel::modelReset, this, &TfmQiraClientMain::showCurrentPreview);
    errorModel = new TZxDatasetModel(dmQiraClientDatas->mtErrors, this);
    errorModel->setFieldTitle(QStringLiteral("TimeErr"), tr("Время"));
    errorModel->setFieldTitle(QStringLiteral("Title"), tr("Заголовок"));
    errorModel->setFieldTitle(QStringLiteral("MessErr"), tr("Сообщение"));
    grError->setModel(errorModel);
    grError->setFieldLayout({QStringLiteral("TimeErr"), QStringLiteral("Title"), QStringLiteral("MessErr")});
    // The delegate draws a button in the TimeErr column. Its click makes that row current in the
    // error table, then calls ShowError.
    auto *viewError = new TZxCellButtonDelegate(tr("Просмотреть ошибку"), grError);
    grError->setItemDelegateForColumn(dmQiraClientDatas->mtErrors->FieldByName(QStringLiteral("TimeErr")).Index(),
                                      viewError);
    connect(viewError, &TZxCellButtonDelegate::buttonClicked, this, [this](const QModelIndex &index) {
        dmQiraClientDatas->mtErrors->MoveTo(index.row());
        dmQiraClientDatas->ShowError();
    });
    ShowClientVersion();
    // First sign-in, with remembered credentials allowed.
    InitData(true, true);
    // Each entry gives the field, the column caption and the width in pixels.
    gdeTabuFiles->SetSource(dmQiraClientDatas->dmDCTabus->dsData,
                            {{QStringLiteral("tabuid"), QStringLiteral("id"), 64},
                             {QStringLiteral("tabuname"), tr("Исключить файл"), 320},
                             {QStringLiteral("del"), tr("Удален"), 64, true}});
    connect(tmRun, &QTimer::timeout, this, [this] {
        // After a failed sign-in the user has been told already; the tree stays empty
        // until "Обновить" instead of adding a box about the missing connection.
        if (dmQiraClientDatas->cnQiraCli.Connected())
            RefreshTree();
    });
    // When the sign-in flow has ended the program, the first tree load is not scheduled.
    if (!m_ending)
        tmRun->start();
}

// TfmUpdateForms::RunAtStart returns false when the program has to end; ProgramEnding then sets
// m_ending, which startUp checks right after this call.
void TfmQiraClientMain::RunUpdateCheck()
{
    // An accepted update has asked the program to end inside the modal window, where that
    // request stops nothing: start-up ends here instead.
    if (!TfmUpdateForms::RunAtStart(this))
        ProgramEnding();
}

void TfmQiraClientMain::keyPressEvent(QKeyEvent *event)
{
    // The main window is no dialog: Escape does not close it.
    if (event->key() == Qt::Key_Escape) {
        // An ignored event passes up to the parent, and Tzxforms::keyPressEvent never sees Escape.
        event->ignore();
        return;
    }
    Tzxforms::keyPressEvent(event);
}

void TfmQiraClientMain::ShowClientVersion()
{
    lbInfoClient->setText(QStringLiteral("Client Version: ") + Tzxroot::Instance()->Ver->Version);
}

void TfmQiraClientMain::UpdateCaption() { setWindowTitle(QStringLiteral("QiraClient Desktop - ")); }

bool TfmQiraClientMain::InitData(bool IsAuth, bool AutoLogin)
{
    // The label is reset to the client version first, so a failed connection leaves no old server
    // version shown.
    ShowClientVersion();
    if (!Connect(IsAuth, AutoLogin))
        return false;
    const QString serverVersion = dmQiraClientDatas->GetServerVersion();
    // The server version is added before the acceptance check, so the label shows even a version
    // that is then refused.
    lbInfoClient->setText(lbInfoClient->text() + QStringLiteral(" ; Server Version: ") + serverVersion);
    // A refused server version fails InitData, and the caption is not updated.
    if (!dmQiraClientDatas->VersionAccepted(serverVersion))
        return false;
    UpdateCaption();
    return true;
}

void TfmQiraClientMain::ProgramEnding()
{
    // Later steps of startUp and RequestSignIn test this flag and stop.
    m_ending = true;
    tmRun->stop();
    tmGetTable->stop();
}

void TfmQiraClientMain::RequestSignIn()
{
    // Repeated requests, and requests made after the end of the program, are dropped until the
    // queued sign-in has run.
    if (m_signInRequested || m_ending)
        return;
    // Cleared once the queued sign-in has finished, whatever its result.
    m_signInRequested = true;
    // After the action that found the credentials refused has ended, not inside its call.
    QTimer::singleShot(0, this, [this] {
        // The login before the sign-in; a different one afterwards means a different person.
        const QString before = Tzxroot::Instance()->Sess.Login;
        // Remembered credentials may be the refused ones: the window waits for the person.
        const bool signedIn = InitData(true, false);
        // Cleared before the success check, so a failed sign-in can be requested again.
        m_signInRequested = false;
        if (!signedIn)
            return;
        // Runs only after a successful sign-in.
        dmQiraClientDatas->ReportRestored();
        // Another person's branches, as after "Сменить пользователя".
        if (Tzxroot::Instance()->Sess.Login != before)
            RefreshTree();
    });
}

bool TfmQiraClientMain::Connect(bool IsAuth, bool AutoLogin)
{
    try {
        // Starts from the data module's current connection info, so fields that are not edited
        // here keep their values.
        TConnectDs info = dmQiraClientDatas->ConnectInfo();
        info.Server = ZxTrim(edHost->text());
        // An empty box is no port, not port 0.
        const QString portText = ZxTrim(edPort->text());
        // A blank box becomes the largest qint64, which is outside the qint32 range and so fails
        // the check below, just as "3000000000" does. "211" passes and becomes the port.
        const qint64 port = portText.isEmpty() ? std::numeric_limits<qint64>::max() : TextToInt64(portText);
        // The error names the box's text exactly as typed, before trimming.
        if (port < std::numeric_limits<qint32>::min() || port > std::numeric_limits<qint32>::max())
            throw EConvertError(tr("'%1' не является целым числом").arg(edPort->text()));
        info.Port = qint32(port);
        info.DirProj = ZxTrim(edDirProj->text());
        info.Protocol = cbProtocol->currentText();
        dmQiraClientDatas->SetConnectInfo(info);
        // Without IsAuth there is no login window: the stored connection info is authenticated
        // directly.
        if (!IsAuth)
            return dmQiraClientDatas->Auth(dmQiraClientDatas->ConnectInfo());
        // Created only now: its automatic confirmation must not run for a window that
        // is never shown.
        auto *login = new TfmZxLogins(this);
        // AutoLogin is handed on to the login window, which decides whether remembered credentials
        // are used.
        const bool signedIn = login->Auth(dmQiraClientDatas, AutoLogin);
        // Runs after every attempt, successful or not, so the admin-only commands follow the
        // session's rights.
        UpdateControlRight();
        return signedIn;
    } catch (const EZxError &error) {
        ShowErrorWin(ZxErrorText(error, QStringLiteral("Connect"), ZxPhrase::Connect, false), error.message());
        return false;
    }
}

void TfmQiraClientMain::Disconnect() { dmQiraClientDatas->Disconnect(); }

void TfmQiraClientMain::UpdateControlRight()
{
    // alRights is hidden for non-admins, while the other three stay visible but are not allowed.
    const bool admin = Tzxroot::Instance()->IsAdmin();
    alCommands->action(QStringLiteral("alRights"))->setVisible(admin);
    for (const char *name : {"alSetRights", "alRoles", "alUsers"})
        alCommands->action(QString::fromLatin1(name))->setAllowed(admin);
    // pmTreeButton's items, searched for the separator that follows alUsers.
    const QList<QAction *> buttonItems = pmTreeButton->actions();
    const qsizetype users = buttonItems.indexOf(alCommands->action(QStringLiteral("alUsers")));
    // Only a separator directly after alUsers follows the admin state. For example, with the items
    // […, alUsers, separator, …], only that separator changes.
    if (users >= 0 && users + 1 < buttonItems.size() && buttonItems.at(users + 1)->isSeparator())
        buttonItems.at(users + 1)->setEnabled(admin);
}

void TfmQiraClientMain::SetupTree() { SetupQiraTree(*frmZxTrees, &dmQiraClientDatas->cnQiraCli); }

void TfmQiraClientMain::RefreshTree()
{
    // The selected id is taken before InitTree rebuilds the nodes, since the old selection does
    // not survive the rebuild.
    const ItemRec *selected = frmZxTrees->SelectedRec();
    const QString selectedId = selected ? selected->Id : QString();
    // The connection may have changed since the last load, so the fields and connection are set
    // again before InitTree.
    SetupTree();
    frmZxTrees->InitTree();
    UpdateAdminItems();
    // With nothing selected before, or a blank id, no branch is searched for.
    if (!ZxTrim(selectedId).isEmpty())
        frmZxTrees->FindTree(selectedId);
}

void TfmQiraClientMain::UpdateAdminItems()
{
    // The whole-tree purge and both file purges are shown only to admins.
    const bool admin = Tzxroot::Instance()->IsAdmin();
    alCommands->action(QStringLiteral("alTreeDelFull"))->setVisible(admin);
    QAction *fullDelFile = alCommands->action(QStringLiteral("alFullDelFile"));
    fullDelFile->setVisible(admin);
    alCommands->action(QStringLiteral("alFullDelFileAll"))->setVisible(admin);
    // The separator before the two purge items of the file menu goes with them.
    for (QMenu *menu : pmGrid->findChildren<QMenu *>()) {
        // Each QMenu child of pmGrid is searched for the purge item.
        const QList<QAction *> items = menu->actions();
        const qsizetype at = items.indexOf(fullDelFile);
        // at > 0 requires an item before the purge item, and only a separator there is hidden or
        // shown with it.
        if (at > 0 && items.at(at - 1)->isSeparator())
            items.at(at - 1)->setVisible(admin);
    }
}

void TfmQiraClientMain::TreeViewChange()
{
    // Nothing is selected for a moment while the tree is rebuilt.
    const ItemRec *selected = frmZxTrees->SelectedRec();
    if (!selected || !dmQiraClientDatas)
        return;
    // Another branch has another row count, so the cached last page is dropped.
    KolPages = -1;
    // The file query is pointed at the new branch before the fetch.
    dmQiraClientDatas->FilterQira.TreeID = selected->Id;
    dmQiraClientDatas->GetFiles(false);
}

void TfmQiraClientMain::OpenSearch(TQiraSearch::TKind kind, bool InSelectedBranch)
{
    QString scope;
    QStringList names;
    // A search within a branch needs a selected branch; otherwise it shows an error and opens
    // nothing.
    if (InSelectedBranch) {
        const ItemRec *selected = frmZxTrees->SelectedRec();
        if (!selected) {
            ErrorBox(TfrmZxTrees::NoSelectionMessage());
            return;
        }
        scope = selected->Id;
        // Walks up from the selected node, putting each parent's text in front. For example, root
        // "A", child "B" and node "C" give "A", "B", "C", joined below as "A / B / C".
        for (QModelIndex node = frmZxTrees->SelectedNode(); node.isValid(); node = node.parent())
            names.prepend(node.data().toString());
    }
    // Without InSelectedBranch, both the scope and the shown path stay empty.
    TQiraSearch search(*dmQiraClientDatas, kind, scope, names.join(QStringLiteral(" / ")));
    std::optional<TQiraFound> chosen;
    // The choice is copied out inside run, while the window still exists, because openModal frees
    // it on return.
    openModal(new TfmQiraSearchs(search, this), [&chosen](TfmQiraSearchs &window) {
        if (window.Dialog())
            chosen = window.Chosen();
    });
    // Only a result chosen in an accepted search window is shown.
    if (chosen)
        ShowFound(*chosen);
}

bool TfmQiraClientMain::ShowFound(const TQiraFound &found)
{
    // HideTree toggles, so calling it while the tree is hidden shows the tree again and refreshes
    // the file table.
    if (paTree->isHidden())
        HideTree();
    try {
        // FindTree can throw a remote-call error; it is reported here and nothing more is shown.
        frmZxTrees->FindTree(found.TreeID);
    } catch (const EZxError &error) {
        ErrorBox(ZxErrorText(error, QStringLiteral("ShowFound"), ZxPhrase::RemoteCall));
        return false;
    }
    // FindTree may finish without reaching the branch, so the selection is checked afterwards.
    if (SelectedTreeID() != found.TreeID) {
        ErrorBox(tr("Ветвь «%1» не удалось открыть в дереве.").arg(found.BranchPath));
        return false;
    }
    // A result without a file is a branch, and it is shown by focusing the tree.
    if (found.FileID.isEmpty()) {
        frmZxTrees->TreeView->setFocus();
        return true;
    }
    // The file's place in the list depends on the person's sort and filter, which the
    // search does not know: its pages are read from the first until it turns up.
    dmQiraClientDatas->FilterQira.IsShowAll = false;
    // The file query is set to the found branch.
    dmQiraClientDatas->FilterQira.TreeID = found.TreeID;
    KolPages = -1;
    // Pages are read from 0 onward. Page 0 is always fetched, even when the branch has only one
    // page.
    for (qint64 page = 0;; ++page) {
        edCurrentPage->setText(QString::number(page));
        dmQiraClientDatas->GetFiles(false);
        if (dmQiraClientDatas->iqFiles->Locate(QStringLiteral("fileid"), found.FileID)) {
            grFiles->setFocus();
            return true;
        }
        // Runs once per search, because KolPages was reset above and CalcKolPages computes it only
        // while it is -1. For example, 120 rows at 50 per page give a last page of 2, so pages 0,
        // 1 and 2 are tried before giving up.
        CalcKolPages();
        if (page >= KolPages)
            break;
    }
    // Reached only after the last page has been read without the file.
    ErrorBox(tr("Файл «%1» не показан в списке ветви: его скрывает фильтр, или файл уже удален или перемещен.").arg(found.Name));
    return false;
}

void TfmQiraClientMain::HideTree()
{
    // Hiding or showing the tree changes which files are listed, so the cached page count is
    // dropped.
    KolPages = -1;
    if (paTree->isHidden()) {
        paTree->show();
        // The splitter returns to the right edge of the panel.
        const QList<int> sizes = spClient->sizes();
        // A hidden widget takes no width in the splitter, so the two sizes add up to the whole
        // width.
        const int total = sizes.value(0) + sizes.value(1);
        // The tree comes back at least 232 wide, and the grid gets the rest, never less than 0.
        // For example, with a total of 932 and a 232-wide panel, the sizes become 232 and 700.
        const int width = std::max(paTree->width(), 232);
        spClient->setSizes({width, std::max(total - width, 0)});
    } else {
        // Hidden, the panel frees its width for the grid.
        paTree->hide();
    }
    // Hidden, the list shows the files of all branches.
    dmQiraClientDatas->RefreshFileTable();
}

void TfmQiraClientMain::EditTree()
{
    // Toggles between read-only and editable; alCommandsUpdate names the next state in the
    // caption.
    frmZxTrees->SetTreeReadOnly(!frmZxTrees->TreeReadOnly());
}

void TfmQiraClientMain::ShowMemo(bool IsVisible) { meInfo->setVisible(IsVisible); }

void TfmQiraClientMain::ShowMess(bool IsVisible) { paError->setVisible(IsVisible); }

void TfmQiraClientMain::RestoreSettings()
{
    try {
        // Missing or unparsable JSON is handled inside TSettingsKeeper or thrown as EZxError and
        // caught below.
        const TSettingsKeeper keeper = TSettingsKeeper::fromJson(ReadSettingsEntry(SettingsSection, SettingsKey));
        const TSettingsKeeper *settings = keeper.TryGetSubsettingsValue(SettingsGroup);
        // With no stored group, every box keeps its default value.
        if (!settings)
            return;
        if (const auto server = settings->TryGetStringValue(QStringLiteral("Server")))
            edHost->setText(*server);
        if (const auto port = settings->TryGetStringValue(QStringLiteral("Port")))
            edPort->setText(*port);
        // Each value is optional. A protocol name that is not in the list gives index -1 and no
        // selection, and SaveSettings then refuses to save.
        if (const auto protocol = settings->TryGetStringValue(QStringLiteral("Protocol")))
            cbProtocol->setCurrentIndex(cbProtocol->findText(*protocol, Qt::MatchExactly));
        if (const auto dir = settings->TryGetStringValue(QStringLiteral("DirProj")))
            edDirProj->setText(ZxTrim(*dir));
        if (const auto color = settings->TryGetIntegerValue(QStringLiteral("ColorDel")))
            sbDelFile->setColor(ColorFromStored(*color));
        if (const auto color = settings->TryGetIntegerValue(QStringLiteral("ColorWorkin")))
            shWorking->setColor(ColorFromStored(*color));
        if (const auto color = settings->TryGetIntegerValue(QStringLiteral("ColorCurrentPos")))
            shCurrentPos->setColor(ColorFromStored(*color));
    } catch (const EZxError &error) {
        // The failure is shown in a window, and start-up goes on with the defaults.
        ShowErrorWin(ZxErrorText(error, QStringLiteral("RestoreSettings"), ZxPhrase::SettingsRestore, false),
                     error.message());
    }
}

void TfmQiraClientMain::SaveGridLayout()
{
    // Stored under the same section and key that RestoreGridLayout reads.
    WriteSettingsEntry(GridSection, GridKey, grFiles->LayoutJson());
    AddMemoLine(tr("Состояние таблицы сохранено"));
}

// At start a missing layout is the designed one; asked for, it is said so.
void TfmQiraClientMain::RestoreGridLayout(bool asked)
{
    // An empty or whitespace-only entry counts as no saved layout.
    const QString saved = ReadSettingsEntry(GridSection, GridKey);
    if (saved.trimmed().isEmpty()) {
        if (asked)
            ShowMessage(tr("Сохраненного состояния таблицы нет"));
        return;
    }
    try {
        // A layout that fails to apply is reported in a window rather than thrown on.
        grFiles->ApplyLayoutJson(saved);
    } catch (const EZxError &error) {
        ShowErrorWin(ZxErrorText(error, QStringLiteral("RestoreGridLayout"), QString(), false), error.message());
    }
}

void TfmQiraClientMain::SaveSettings()
{
    try {
        // With no protocol selected, which happens after restoring an unknown name, nothing is
        // written.
        if (cbProtocol->currentIndex() < 0)
            throw EZxError(QStringLiteral("EStringListError"), tr("Индекс списка вне границ (-1)"));
        TSettingsKeeper settings;
        settings.addText(QStringLiteral("Server"), edHost->text());
        // The port is stored exactly as typed; Connect trims it when it is used.
        settings.addText(QStringLiteral("Port"), edPort->text());
        settings.addText(QStringLiteral("Protocol"), cbProtocol->currentText());
        settings.addText(QStringLiteral("DirProj"), ZxTrim(edDirProj->text()));
        // Colours are written with ColorToStored, the reverse of the ColorFromStored that
        // RestoreSettings uses.
        settings.addInteger(QStringLiteral("ColorDel"), ColorToStored(sbDelFile->color()));
        settings.addInteger(QStringLiteral("ColorWorkin"), ColorToStored(shWorking->color()));
        settings.addInteger(QStringLiteral("ColorCurrentPos"), ColorToStored(shCurrentPos->color()));
        TSettingsKeeper keeper;
        // The whole group is written each time, replacing the stored entry as a whole.
        keeper.addGroup(SettingsGroup, std::move(settings));
        WriteSettingsEntry(SettingsSection, SettingsKey, keeper.toJson());
    } catch (const EZxError &error) {
        ShowErrorWin(ZxErrorText(error, QStringLiteral("SaveSettings"), ZxPhrase::SettingsSave, false),
                     error.message());
    }
}

void TfmQiraClientMain::selectDirectory()
{
    TFolderDialog dialog(this);
    // The dialog opens at the trimmed current path; after Cancel, the box keeps its text.
    dialog.Directory = ZxTrim(edDirProj->text());
    if (dialog.Execute())
        edDirProj->setText(dialog.Directory);
}

void TfmQiraClientMain::selectDesign() { (new Tfmzxsel_designs(this))->exec(); }

// --- the file list ---------------------------------------------------------------------

namespace {

// "### ### ### ### ### ###.##": digits in threes, up to two decimals.
QString groupedNumber(double value)
{
    // The number is formatted with two fixed decimals, then trailing zeros and a bare point are
    // cut off. For example, 1000.00 gives "1000" and 1234567.50 gives "1234567.5".
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // The fraction keeps the locale's decimal point, so "1234567.5" splits into "1234567" and a
    // fraction such as ",5".
    const qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : QLocale::system().decimalPoint() + text.mid(point + 1);
    // The sign is taken off before grouping, since otherwise "-123" would get a space right after
    // the minus.
    const bool negative = whole.startsWith(u'-');
    if (negative)
        whole.remove(0, 1);
    // Spaces are inserted from the right every three digits. For "1234567", the loop inserts at 4
    // and then at 1, giving "1 234 567".
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u' ');
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction;
}

} // namespace

void TfmQiraClientMain::connectFileList()
{
    // The grid starts with the swatches' current colours; the connections below carry over every
    // later change.
    grFiles->SetDeletedColor(sbDelFile->color());
    grFiles->SetWorkingColor(shWorking->color());
    grFiles->SetCurrentColor(shCurrentPos->color());
    connect(sbDelFile, &TZxColorSwatch::colorChanged, grFiles, &TQiraFileGrid::SetDeletedColor);
    connect(shWorking, &TZxColorSwatch::colorChanged, grFiles, &TQiraFileGrid::SetWorkingColor);
    connect(shCurrentPos, &TZxColorSwatch::colorChanged, grFiles, &TQiraFileGrid::SetCurrentColor);
    // Clicking a sort marker fetches the list again, in the new order.
    connect(grFiles, &TQiraFileGrid::sortMarkersChanged, this, [this] { dmQiraClientDatas->GetFiles(false); });
    // After the drag has ended: the move reads the list again, which the drag started from.
    connect(frmZxTrees, &TfrmZxTrees::FilesDropped, this,
            [this](const QStringList &files, const QString &treeId) { dmQiraClientDatas->MoveFiles(files, treeId); },
            Qt::QueuedConnection);
    // A double-click takes a file into work only while the grid is read-only.
    connect(grFiles, &QAbstractItemView::doubleClicked, this, [this] {
        if (grFiles->readOnly())
            alCommands->action(QStringLiteral("alGetWordk"))->trigger();
    });

    connect(btnRefresh, &QPushButton::clicked, this, [this] { dmQiraClientDatas->RefreshFileTable(); });
    connect(btnFirst, &QPushButton::clicked, this, &TfmQiraClientMain::btnFirstClick);
    connect(btnPrior, &QPushButton::clicked, this, &TfmQiraClientMain::btnPriorClick);
    connect(btnNext, &QPushButton::clicked, this, &TfmQiraClientMain::btnNextClick);
    connect(btnEnd, &QPushButton::clicked, this, &TfmQiraClientMain::btnEndClick);
    connect(btnStat, &QPushButton::clicked, this, &TfmQiraClientMain::btnStatClick);
    // Switching the preview box on or off refreshes the file table.
    connect(cbShowPreview, &QCheckBox::toggled, this, [this] { dmQiraClientDatas->RefreshFileTable(); });
    // The fetch is followed by ShowPreview, which brings the panel and the grid's preview state
    // into line with the box.
    connect(tmGetTable, &QTimer::timeout, this, [this] {
        tmGetTable->stop();
        dmQiraClientDatas->GetFiles(false);
        ShowPreview();
    });

    // Attaches a handler to the named action; as in buildCommands, the name must exist in the
    // list.
    const auto handle = [this](const char *name, std::function<void()> handler) {
        alCommands->action(QString::fromLatin1(name))->setHandler(std::move(handler));
    };
    // File commands act on the data module's current file or selection.
    handle("alOpenFile", [this] { dmQiraClientDatas->OpenLocalFile(dmQiraClientDatas->CurrentFileID()); });
    handle("alDownloadFile",
           [this] { dmQiraClientDatas->OpenFileQira(dmQiraClientDatas->CurrentFileID(), false, true); });
    handle("acDownloadAndOpen",
           [this] { dmQiraClientDatas->OpenFileQira(dmQiraClientDatas->CurrentFileID(), true, true); });
    handle("alOpenDIr", [this] { OpenFileDir(); });
    handle("alGetWordk", [this] { dmQiraClientDatas->GetWork(QString(), true, true); });
    handle("alCheckIn", [this] { dmQiraClientDatas->CheckInFile(QString(), true, true); });
    handle("alCancelChanges", [this] { dmQiraClientDatas->CancelGetWork(QString(), true, true); });
    handle("alWorkTree", [this] { dmQiraClientDatas->GetWorkTree(false); });
    handle("acWorkAll", [this] { dmQiraClientDatas->GetWorkTree(true); });
    handle("alSaveTree", [this] { dmQiraClientDatas->CheckinTree(false); });
    handle("acCheckinFullNode", [this] { dmQiraClientDatas->CheckinTree(true); });
    handle("alCancelTree", [this] { dmQiraClientDatas->CancelTree(false); });
    handle("alCancelFullTree", [this] { dmQiraClientDatas->CancelTree(true); });
    handle("alGetNode", [this] { dmQiraClientDatas->GetFilesFromNode(false); });
    handle("alGetAllFiles", [this] { dmQiraClientDatas->GetFilesFromNode(true); });
    handle("acCheckLocalFiles", [this] { dmQiraClientDatas->CheckLocalFilesFromNode(false); });
    handle("acCheckAllRecursive", [this] { dmQiraClientDatas->CheckLocalFilesFromNode(true); });
    handle("acCompareTree", [this] { dmQiraClientDatas->CompareFilesFromNode(false); });
    handle("alUploadFile", [this] { dmQiraClientDatas->SaveFileToServer(); });
    handle("alUploadDir", [this] {
        dmQiraClientDatas->SaveDirToServer();
        RefreshTree();
    });
    handle("alDelFile", [this] { dmQiraClientDatas->DelFile(true); });
    handle("alUndoDelFile", [this] { dmQiraClientDatas->DelFile(false); });
    handle("alFullDelFile", [this] { dmQiraClientDatas->FizDelFile(); });
    handle("alFullDelFileAll", [this] { dmQiraClientDatas->FizDelAllFile(); });
    // The filter window is made on first use and kept for later calls, so the filter being edited
    // is always the live FilterQira.
    handle("alFilter", [this] {
        if (!fmQiraFilters)
            fmQiraFilters = new TfmQiraFilters(&dmQiraClientDatas->FilterQira, this);
        // Only a Dialog result of 1 applies the filter; any other result leaves the list as it is.
        if (fmQiraFilters->Dialog() != 1)
            return;
        // After a new filter, the list starts again at the first page.
        edCurrentPage->setText(QStringLiteral("0"));
        dmQiraClientDatas->RefreshFileTable();
    });
    // Each of these windows is created for one run and freed by openModal.
    handle("alUsers", [this] { openModal(new TfmQiraUsers(dmQiraClientDatas, this), [](TfmQiraUsers &w) { w.Dialog(); }); });
    handle("alRoles", [this] { openModal(new TfdQiraRoles(dmQiraClientDatas, this), [](TfdQiraRoles &w) { w.Dialog(); }); });
    handle("alRights", [this] {
        // The rights window needs a branch; with none selected, it shows an error instead.
        const QString branch = SelectedTreeID();
        if (branch.isEmpty()) {
            ErrorBox(tr("Не выбрана ветвь! (Rights)"));
            return;
        }
        // branch is captured by reference, which works because openModal runs the lambda before it
        // returns.
        openModal(new TfmQiraRights(dmQiraClientDatas, this), [&branch](TfmQiraRights &w) { w.Dialog(branch); });
    });
    handle("alUserInfo", [this] { openModal(new TfmQiraUserInfos(this), [](TfmQiraUserInfos &w) { w.Dialog(); }); });
    handle("alSearchFileGrid", [this] { OpenSearch(TQiraSearch::TKind::Files, false); });
    handle("alSearchFile", [this] { OpenSearch(TQiraSearch::TKind::Files, true); });
    handle("alSearch", [this] { OpenSearch(TQiraSearch::TKind::Branches, false); });
    handle("alFileInfo", [this] { dmQiraClientDatas->QiraFileInfo(); });
    handle("alDirInfo", [this] { dmQiraClientDatas->InfoDir(); });
    handle("alShowHistory", [this] { dmQiraClientDatas->ShowHostory(dmQiraClientDatas->CurrentFileID()); });
    handle("alCreatePreview", [this] { dmQiraClientDatas->CreatePreview(dmQiraClientDatas->CurrentFileID()); });
    handle("alAllCreatePreview", [this] { dmQiraClientDatas->CreatePreviewAll(true); });
    handle("alShowDelFiles", [this] { dmQiraClientDatas->ShowDelFiles(); });
    handle("alShowFilesRecursive", [this] { dmQiraClientDatas->GetFiles(true); });
    handle("alRefreshTable", [this] {
        // No handling of its own: what fails is shown as any uncaught failure is.
        try {
            dmQiraClientDatas->RefreshFiles();
        } catch (const EZxError &error) {
            ShowUncaughtFailure(error.message());
        }
    });
}

QString TfmQiraClientMain::CurrentPageText() const { return edCurrentPage->text(); }

QString TfmQiraClientMain::KolRowsText() const { return edKolRows->text(); }

bool TfmQiraClientMain::IsPreview() const { return cbShowPreview->isChecked(); }

// Copies the grid's sort markers into the filter as its order.
void TfmQiraClientMain::SetFilterOrders() { dmQiraClientDatas->FilterQira.order = grFiles->SortClause(); }

void TfmQiraClientMain::SetKolRowsResult(qint64 rows, double totalKb)
{
    // m_kol is the row count that CalcKolPages divides into pages.
    m_kol = rows;
    edKol->setText(groupedNumber(double(rows)));
    edTotalSizeSum->setText(groupedNumber(totalKb));
}

// Each request while the timer runs adds nothing, so three calls within 300 ms lead to one fetch.
void TfmQiraClientMain::StartGetTable()
{
    // Requests while the timer runs join the fetch it will make.
    if (!tmGetTable->isActive())
        tmGetTable->start();
}

bool TfmQiraClientMain::IsTreeVisible() const { return !paTree->isHidden(); }

QString TfmQiraClientMain::SelectedTreeID() const
{
    const ItemRec *selected = frmZxTrees->SelectedRec();
    return selected ? selected->Id : QString();
}

// Returns false and leaves rec and name untouched when nothing is selected; the name is the
// current node's display text.
bool TfmQiraClientMain::SelectedBranch(ItemRec &rec, QString &name) const
{
    const ItemRec *selected = frmZxTrees->SelectedRec();
    if (!selected)
        return false;
    rec = *selected;
    // The name comes from the current index, not the selected record.
    name = frmZxTrees->TreeView->currentIndex().data().toString();
    return true;
}

void TfmQiraClientMain::ShowRepositorySettings()
{
    pcMain->setCurrentWidget(tsSettings);
    edDirProj->setFocus();
}

void TfmQiraClientMain::ShowFileProgress(bool visible) { paProgress->setVisible(visible); }

void TfmQiraClientMain::SetProgressFileName(const QString &text) { lbFileName->setText(text); }

void TfmQiraClientMain::SetProgressTotalSize(const QString &text) { lbTotalSize->setText(text); }

void TfmQiraClientMain::SetProgressSended(const QString &text) { lbSended->setText(text); }

// The range starts at 0; the position is set separately through SetProgressPosition.
void TfmQiraClientMain::SetProgressMax(int max) { pbProgress->setRange(0, max); }

void TfmQiraClientMain::SetProgressPosition(int position) { pbProgress->setValue(position); }

void TfmQiraClientMain::ShowTotalProgress(bool visible) { paTotalProgress->setVisible(visible); }

void TfmQiraClientMain::SetTotalProgressText(const QString &text) { lbTotalKol->setText(text); }

void TfmQiraClientMain::SetTotalProgressMax(int max) { pbTotalProgress->setRange(0, max); }

void TfmQiraClientMain::SetTotalProgressPosition(int position) { pbTotalProgress->setValue(position); }

void TfmQiraClientMain::AddMemoLine(const QString &line) { meInfo->appendPlainText(line); }

void TfmQiraClientMain::ClearMemo() { meInfo->clear(); }

// Trims the page box and reads it as a page number.
qint64 TfmQiraClientMain::pageValue() const
{
    bool ok = false;
    const qint64 page = ZxTrim(edCurrentPage->text()).toLongLong(&ok);
    // Empty, unparsable or negative text counts as page 0. For example, " 3 " gives 3 and "abc"
    // gives 0.
    return ok && page > 0 ? page : 0;
}

// Trims the rows box and reads it as a count.
qint64 TfmQiraClientMain::kolRowsValue() const
{
    bool ok = false;
    const qint64 rows = ZxTrim(edKolRows->text()).toLongLong(&ok);
    // Unparsable text gives 0, which CalcKolPages treats as no valid page size.
    return ok ? rows : 0;
}

// Computes the last page index, at most once until KolPages is reset to -1.
void TfmQiraClientMain::CalcKolPages()
{
    // A cached value is kept; only -1 leads to a new count.
    if (KolPages != -1)
        return;
    // Asks for the row count before dividing; m_kol, set through SetKolRowsResult, is the count
    // used below.
    dmQiraClientDatas->GetKolRows();
    const qint64 rows = kolRowsValue();
    // With no valid rows per page the last page is not known; the first one is.
    if (rows < 1) {
        // Only page 0 is then reachable through btnNext and btnEnd.
        KolPages = 0;
        return;
    }
    // The smallest integer not less than count / rows - 1, and not below 0.
    KolPages = m_kol > 0 ? (m_kol - 1) / rows : 0;
}

// Goes back to page 0 and refreshes the table.
void TfmQiraClientMain::btnFirstClick()
{
    edCurrentPage->setText(QStringLiteral("0"));
    dmQiraClientDatas->RefreshFileTable();
}

void TfmQiraClientMain::btnPriorClick()
{
    // Never goes below page 0, and bad text in the box counts as page 0.
    edCurrentPage->setText(QString::number(qMax<qint64>(pageValue() - 1, 0)));
    dmQiraClientDatas->RefreshFileTable();
}

void TfmQiraClientMain::btnNextClick()
{
    CalcKolPages();
    // Never goes past the last page. For example, 100 rows at 50 per page give KolPages 1, so Next
    // on page 1 stays on page 1.
    edCurrentPage->setText(QString::number(qMin<qint64>(pageValue() + 1, KolPages)));
    dmQiraClientDatas->RefreshFileTable();
}

void TfmQiraClientMain::btnEndClick()
{
    // Asks for the row count before the last page is taken; CalcKolPages still keeps a cached
    // KolPages.
    btnStatClick();
    CalcKolPages();
    edCurrentPage->setText(QString::number(KolPages));
    dmQiraClientDatas->RefreshFileTable();
}

void TfmQiraClientMain::btnStatClick() { dmQiraClientDatas->GetKolRows(); }

// Applies the Превью box to the panel, to the grid's preview state and to the shown picture.
void TfmQiraClientMain::ShowPreview()
{
    const bool shown = cbShowPreview->isChecked();
    paPreview->setVisible(shown);
    if (shown) {
        // The panel keeps a usable width right of the grid.
        const QList<int> sizes = spPreview->sizes();
        // The two widths add up to the splitter's usable width.
        const int total = sizes.value(0) + sizes.value(1);
        // The panel takes at least 185 pixels. For example, with a total of 900 and a 100-wide
        // panel, the sizes become 715 and 185.
        const int width = qMax(paPreview->width(), 185);
        // When there is no more room than that, the splitter sizes are left alone.
        if (total > width)
            spPreview->setSizes({total - width, width});
    }
    // The grid is told as well, so its preview column matches the panel.
    grFiles->SetPreview(shown);
    showCurrentPreview();
}

// Shows the current row's preview picture in the side panel.
void TfmQiraClientMain::showCurrentPreview()
{
    // A hidden panel is cleared, so it keeps no old picture to show when it opens again.
    if (paPreview->isHidden()) {
        dePreview->clear();
        return;
    }
    // The preview field's column in the grid, or -1 when the grid has no such column.
    const int column = grFiles->ColumnOf(TQiraFileGrid::PreviewField);
    TZxDataset *files = dmQiraClientDatas->iqFiles;
    QPixmap picture;
    // Reads the picture bytes only when the column exists and the table has a current row;
    // otherwise the pixmap stays null.
    if (column >= 0 && !files->IsEmpty() && files->CurrentRow() >= 0)
        picture.loadFromData(files->RowValue(files->CurrentRow(), column).toByteArray());
    // No picture, or bytes that do not load as one, clears the panel.
    if (picture.isNull()) {
        dePreview->clear();
        return;
    }
    // The room is the label's width, with the height capped at four widths; only the width is used
    // for scaling. For example, an 800-pixel picture in a 200-wide label is scaled to 200, while a
    // 150-pixel one is shown as it is.
    const QSize room = dePreview->size().boundedTo(QSize(dePreview->width(), 4 * dePreview->width()));
    dePreview->setPixmap(picture.width() > room.width() ? picture.scaledToWidth(room.width(), Qt::SmoothTransformation)
                                                        : picture);
}

// Opens the folder that holds the current file's local copy.
void TfmQiraClientMain::OpenFileDir()
{
    // With no project folder set, the data module asks for one, and nothing is opened.
    if (ZxTrim(dmQiraClientDatas->ConnectInfo().DirProj).isEmpty()) {
        dmQiraClientDatas->RequestRootDir();
        return;
    }
    const QString local = dmQiraClientDatas->GetLocalFileName(dmQiraClientDatas->CurrentFileID());
    // An empty local name opens nothing; otherwise the folder of the local file is opened.
    if (!local.isEmpty())
        ShellOpen(QFileInfo(local).absolutePath());
}
