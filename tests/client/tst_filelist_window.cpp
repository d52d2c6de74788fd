/*
 * Drives the main client window against a TransferServer reached through a recording proxy, then
 * checks what the window sent and what it shows. What it sent is read as the decoded filter of
 * each GetFiles or GetFileList call, or as the sequence of methods called. What it shows covers
 * rows, colours, captions, accessibility, menus and pictures. initTestCase seeds branches and
 * files once for the whole run. init gives each test a fresh root object over the same settings
 * file, startWindow writes connection and login entries before building the window, and cleanup
 * destroys the window before the root and clears the proxy's record. Most tests create a
 * RecordingResponder, whose boxes list records the message boxes raised, and end by asserting it
 * stayed empty.
 */
#include "tst_transferfixture.h"

#include "dmzxdataclient.h"
#include "fmqirabranchpicker.h"
#include "fmqiraclientmains.h"
#include "frmzxtrees.h"
#include "qiracommands.h"
#include "qirafilegrid.h"
#include "qirashellopen.h"
#include "recordingresponder.h"
#include "zxactions.h"
#include "zxapplication.h"
#include "zxcolorswatch.h"
#include "zxdatasetmodel.h"
#include "zxgridaccessible.h"
#include "zxgridheader.h"
#include "zxinifile.h"
#include "zxroot.h"
#include "zxtreemodel.h"
#include "zxtreeview.h"

#include <QAccessible>
#include <QCheckBox>
#include <QScreen>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QMenu>
#include <QMimeData>

namespace {

// Pads the number to three digits with zeros, so fileName(7) gives "Файл 007" and fileName(11)
// gives "Файл 011". With the padding, ascending name order equals numeric order for every count
// seeded here. That is why tests can expect fileName(1) first under an ascending sort and find
// "Файл 011" at row 10.
QString fileName(int i) { return QStringLiteral("Файл %1").arg(i, 3, 10, QChar(u'0')); }

} // namespace

// The main window's file list against the real server: what each fetch asks for, the
// paging arithmetic, the deferred fetch, the cursor, the scope of the list, the row
// colours, and edits sent back under the rights checks.
class TestFileListWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstRequestFilterJson();
    void orderFollowsMarkersInDisplayOrder();
    void paging_data();
    void paging();
    void refreshRequestsCoalesce();
    void cursorStaysOnTheFile();
    void hiddenTreeListsAllBranches();
    void deletedFilesShownAndPainted();
    void editWithoutWriteRightIsRefused();
    void editAndInsertAreSent();
    void previewSwitch();
    void badBoxesAreReported();
    void secondaryListOfOneFile();
    void doubleClickTakesIntoWorkAndCheckInSavesBack();
    void administrationIsForAdministrators_data();
    void administrationIsForAdministrators();
    void splitButtonsOpenWhileAnyItemCan();
    void inputFieldsHaveNames();
    void widthsStayOverReloads();
    void editModeCaptionFollowsTheFocusedGrid();
    void gridAnnouncesShownTitles();
    void firstStartSize();
    void gridFitsTitles_data();
    void gridFitsTitles();
    void choosingThroughAccessibilityMakesCurrent();
    void everyCommand_data();
    void everyCommand();
    void everyMenu_data();
    void everyMenu();
    void commandPictures();
    void gridLayoutSavedRestoredReset();
    void filesMoveByDragAndByCommand();
    void menusOpenFromTheKeyboard_data();
    void menusOpenFromTheKeyboard();

private:
    // Connects through the proxy, logs in as login, which also serves as the password, and points
    // DirProj at repository. The empty default leaves DirProj empty. Any earlier window is
    // destroyed when m_window is reset inside.
    TfmQiraClientMain *startWindow(const QString &login, const QString &repository = {});
    void selectBranch(const QString &id);
    void waitForDeferredFetch();
    // Decodes the QiraFilter argument of the latest recorded call of method. With no such call
    // since the proxy was last cleared, it gives a default-constructed filter.
    TQiraFilter lastFilter(const QString &method = QStringLiteral("GetFiles")) const;
    QString rowFileName(int row) const;

    // Created once in initTestCase and kept for every test. Branches and files added by one test
    // are therefore still on the server for the slots that run after it.
    std::unique_ptr<TransferServer> m_server;
    std::unique_ptr<Tzxroot> m_root;
    // Destroyed in cleanup before m_root, and replaced on each startWindow call.
    std::unique_ptr<TfmQiraClientMain> m_window;
    // Lives for the whole run. init points the settings at the same client.ini each time, so
    // entries written by one test persist unless a later one overwrites them.
    QTemporaryDir m_settings;
    QHash<int, QString> m_counted; // rows -> branch
    // Branch holding four files, one for each combination of deleted and in work, so its list
    // without deleted files has two rows.
    QString m_misc;
    QHash<QString, QString> m_miscFiles; // name -> id
};

void TestFileListWindow::initTestCase()
{
    SetTerminateHandler([] {});
    // Counts around the 50-row page: none, exactly one page, one row over, two full pages, and one
    // row over two pages. paging_data's lastPage column is derived from these same counts.
    m_server = std::make_unique<TransferServer>();
    for (int count : {0, 50, 51, 100, 101}) {
        const QString branch = m_server->addBranch(QStringLiteral("Ветвь на %1").arg(count));
        m_counted.insert(count, branch);
        QList<TQiraRowChange> rows;
        // Each file's sumdoc is i % 7, so the values cycle 1 to 6 and then 0. Under a descending
        // sumdoc sort the first row is fileName(6), the lowest-numbered file holding 6.
        for (int i = 1; i <= count; ++i)
            rows.append(TransferServer::fileRow(NewID(), branch, fileName(i), QStringLiteral("txt"),
                                                {{QStringLiteral("sumdoc"), double(i % 7)}}));
        // The empty branch is added without sending any file change.
        if (!rows.isEmpty())
            m_server->server.store->applyFileChanges(m_server->admin, rows);
    }
    m_misc = m_server->addBranch(QStringLiteral("Разное"));
    // Adds one file to m_misc with the given del mark, and remembers its id by name for the
    // take-into-work changes and later lookups.
    const auto add = [this](const QString &name, int del) {
        const QString id = NewID();
        m_server->server.store->applyFileChanges(
            m_server->admin, {TransferServer::fileRow(id, m_misc, name, QStringLiteral("txt"), {{QStringLiteral("del"), del}})});
        m_miscFiles.insert(name, id);
    };
    add(QStringLiteral("а обычный"), 0);
    add(QStringLiteral("б в работе"), 0);
    add(QStringLiteral("в удален"), 1);
    add(QStringLiteral("г удален в работе"), 1);
    // Takes two of the files into work as admin, through a Modified change keyed on fileid that
    // only sets working_user. One of them is also deleted, which gives the row that must be
    // painted as deleted rather than as in work.
    for (const QString &name : {QStringLiteral("б в работе"), QStringLiteral("г удален в работе")}) {
        TQiraRowChange take;
        take.state = TQiraRowChange::State::Modified;
        take.original = {{QStringLiteral("fileid"), m_miscFiles.value(name)}};
        take.values = {{QStringLiteral("working_user"), QStringLiteral("admin")}};
        m_server->server.store->applyFileChanges(m_server->admin, {take});
    }
}

void TestFileListWindow::init()
{
    m_root = std::make_unique<Tzxroot>();
    // Set before Init, so Init already works with this file.
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root->Init();
    // Clears any grid layout saved under grFiles, such as the one alSaveGrid stores in
    // gridLayoutSavedRestoredReset, so each window starts from the designed columns.
    WriteSettingsEntry(QStringLiteral("GridSettings"), QStringLiteral("grFiles"), QString());
}

void TestFileListWindow::cleanup()
{
    // The window goes first. qWait(0) then lets queued events and deferred deletions run before
    // the root the window was built on is destroyed.
    m_window.reset();
    QTest::qWait(0);
    m_root.reset();
    // Empties the proxy's record so each test sees only its own calls.
    m_server->proxy->clear();
}

TfmQiraClientMain *TestFileListWindow::startWindow(const QString &login, const QString &repository)
{
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain"),
                       QStringLiteral("{\"CliSettings\":{\"Server\":\"127.0.0.1\",\"Port\":\"%1\",\"Protocol\":\"TCP\","
                                      "\"DirProj\":\"%2\"}}")
                           .arg(m_server->proxy->port())
                           .arg(repository));
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       QStringLiteral("{\"Auth\":{\"SaveAuth\":\"1\",\"Login\":\"%1\",\"Password\":\"%1\"}}").arg(login));
    // Constructing the window starts it. The tree wait that follows is wrapped in an immediately
    // called lambda because QTRY_VERIFY returns from the enclosing function on failure, and this
    // function has to return a pointer.
    m_window.reset(new TfmQiraClientMain);
    // the tree is built 300 ms after the start
    [this] { QTRY_VERIFY(m_window->frmZxTrees->Model->rowCount() > 0); }();
    return m_window.get();
}

void TestFileListWindow::selectBranch(const QString &id)
{
    // Makes the branch the selected one in the tree. The compare confirms the window's own notion
    // of the selected branch followed.
    m_window->frmZxTrees->FindTree(id);
    QCOMPARE(m_window->SelectedTreeID(), id);
}

void TestFileListWindow::waitForDeferredFetch()
{
    // A pending fetch is held by the tmGetTable timer, so once the timer is inactive the fetch has
    // run. QTRY_VERIFY polls until then or until its timeout.
    QTRY_VERIFY(!m_window->tmGetTable->isActive());
}

TQiraFilter TestFileListWindow::lastFilter(const QString &method) const
{
    // Only calls recorded since the last proxy clear are seen, which is why tests clear the proxy
    // right before the step whose request they check.
    const QList<WireProxy::Call> calls = m_server->proxy->calls(method);
    return calls.isEmpty() ? TQiraFilter() : DecodeQiraFilter(calls.last().text(QStringLiteral("QiraFilter")));
}

QString TestFileListWindow::rowFileName(int row) const
{
    TZxDataset &files = *m_window->dmQiraClientDatas->iqFiles;
    // Reads the dataset row by the filename field's index rather than through the grid, so hidden
    // or moved columns do not change the result.
    return files.RowValue(row, files.FieldByName(QStringLiteral("filename")).Index()).toString();
}

void TestFileListWindow::firstRequestFilterJson()
{
    RecordingResponder responder;
    startWindow(QStringLiteral("admin"));
    // Starting may already have fetched a list on its own. A branch is selected only when no
    // GetFiles call was made, so there is always a first call to check.
    if (m_server->proxy->calls(QStringLiteral("GetFiles")).isEmpty())
        selectBranch(m_counted.value(51));
    // The expected text needs whatever branch id the client filter holds, however the list was
    // reached.
    const QString treeId = m_window->dmQiraClientDatas->FilterQira.TreeID;
    QVERIFY(!treeId.isEmpty());
    // Compared as exact text. This fixes the key order, the four-space indentation, the 50-row
    // page and the default "f.filename" order, as well as the values.
    QCOMPARE(m_server->proxy->calls(QStringLiteral("GetFiles")).first().text(QStringLiteral("QiraFilter")),
             QStringLiteral("{\n"
                            "    \"IsShowDel\": false,\n"
                            "    \"IsShowAll\": false,\n"
                            "    \"CurrentPage\": 0,\n"
                            "    \"KolRows\": 50,\n"
                            "    \"IsPreview\": false,\n"
                            "    \"TreeID\": \"%1\",\n"
                            "    \"FileID\": \"\",\n"
                            "    \"order\": \"f.filename\",\n"
                            "    \"filter\": \"\",\n"
                            "    \"IsRecursive\": false\n"
                            "}")
                 .arg(treeId));
    // the recursive listing asks for the sub-branches too, and the flag stays
    m_window->alCommands->action(QStringLiteral("alShowFilesRecursive"))->trigger();
    // The flag is checked both in the request sent and in the client filter kept for later
    // fetches.
    QVERIFY(lastFilter().IsRecursive);
    QVERIFY(m_window->dmQiraClientDatas->FilterQira.IsRecursive);
    QVERIFY(responder.boxes.isEmpty());
}

void TestFileListWindow::orderFollowsMarkersInDisplayOrder()
{
    RecordingResponder responder;
    startWindow(QStringLiteral("admin"));
    selectBranch(m_counted.value(51));
    TQiraFileGrid &grid = *m_window->grFiles;
    const int sumdoc = grid.ColumnOf(QStringLiteral("sumdoc"));
    const int filename = grid.ColumnOf(QStringLiteral("filename"));
    QVERIFY(sumdoc >= 0 && filename >= 0);

    // sumdoc marked first, descending; then filename added
    grid.ClickTitle(sumdoc, false);
    // A plain first click sorts the column ascending, and the next plain click on it turns it
    // descending.
    QCOMPARE(grid.SortClause(), QStringLiteral("f.sumdoc"));
    grid.ClickTitle(sumdoc, false);
    QCOMPARE(grid.SortClause(), QStringLiteral("f.sumdoc desc"));
    // Cleared here so the count below covers only the ctrl-click.
    m_server->proxy->clear();
    grid.ClickTitle(filename, true);
    // every change of the markers fetches at once, without the timer
    QCOMPARE(m_server->proxy->calls(QStringLiteral("GetFiles")).size(), 1);
    // filename leads although sumdoc was marked first. The clause lists sorted columns in the
    // grid's display order, where filename stands left of sumdoc, and keeps each column's own
    // direction.
    QCOMPARE(lastFilter().order, QStringLiteral("f.filename, f.sumdoc desc"));
    // Marker numbers follow the same display order as the clause.
    QCOMPARE(grid.MarkerNumber(filename), 1);
    QCOMPARE(grid.MarkerNumber(sumdoc), 2);
    // the rows arrived in that order: names ascending
    QCOMPARE(rowFileName(0), fileName(1));

    // moved to the left, sumdoc leads, whatever the order of marking
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(sumdoc), 0);
    // Unlike a title click, the refresh button goes through the deferred fetch, hence the wait
    // before reading the request.
    m_window->btnRefresh->click();
    waitForDeferredFetch();
    // With sumdoc now at display position 0, the same two markers put sumdoc first.
    QCOMPARE(lastFilter().order, QStringLiteral("f.sumdoc desc, f.filename"));
    // the display order and the markers outlive the reload
    QCOMPARE(grid.horizontalHeader()->visualIndex(grid.ColumnOf(QStringLiteral("sumdoc"))), 0);
    QCOMPARE(grid.Marker(QStringLiteral("sumdoc")), TQiraFileGrid::TSortMarker::Descending);
    QCOMPARE(rowFileName(0), fileName(6)); // the first name with sumdoc 6

    // ctrl-click steps a marker off; a plain click leaves one column sorted
    grid.ClickTitle(grid.ColumnOf(QStringLiteral("filename")), true);
    grid.ClickTitle(grid.ColumnOf(QStringLiteral("filename")), true);
    // After the two ctrl-clicks on filename, only sumdoc stays marked.
    QCOMPARE(grid.SortClause(), QStringLiteral("f.sumdoc desc"));
    grid.ClickTitle(grid.ColumnOf(QStringLiteral("fileext")), false);
    // A plain click drops every other marker and sorts by the clicked column alone.
    QCOMPARE(grid.SortClause(), QStringLiteral("f.fileext"));
    // pictures are not sorted
    grid.ClickTitle(grid.ColumnOf(TQiraFileGrid::PreviewField), false);
    QCOMPARE(grid.SortClause(), QStringLiteral("f.fileext"));
    QVERIFY(responder.boxes.isEmpty());
    // errorRows lists the rows the data module logged as errors. None of the sorts above may have
    // produced one.
    QVERIFY(errorRows(*m_window->dmQiraClientDatas).isEmpty());
}

void TestFileListWindow::paging_data()
{
    QTest::addColumn<int>("count");
    // lastPage is the zero-based index of the last 50-row page. 101 rows use pages 0, 1 and 2, so
    // it is 2; 50 rows fit in page 0; an empty branch still reports page 0.
    QTest::addColumn<int>("lastPage");
    QTest::newRow("0 rows") << 0 << 0;
    QTest::newRow("50 rows") << 50 << 0;
    QTest::newRow("51 rows") << 51 << 1;
    QTest::newRow("100 rows") << 100 << 1;
    QTest::newRow("101 rows") << 101 << 2;
}

void TestFileListWindow::paging()
{
    QFETCH(int, count);
    QFETCH(int, lastPage);
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    selectBranch(m_counted.value(count));
    // -1 means the page count is not known yet; it is filled in only by a count.
    QCOMPARE(window.KolPages, qint64(-1));
    const auto page = [&window] { return window.edCurrentPage->text(); };

    // Going to the end needs the total, so this click also fills edKol with the count and KolPages
    // with the last page index.
    window.btnEnd->click();
    QCOMPARE(page(), QString::number(lastPage));
    QCOMPARE(window.KolPages, qint64(lastPage));
    QCOMPARE(window.edKol->text(), QString::number(count));
    waitForDeferredFetch();
    QCOMPARE(lastFilter().CurrentPage, qint64(lastPage));
    // Rows on the last page: for 101 that is 101 - 2 * 50 = 1, for 50 it is 50 - 0 = 50, and for 0
    // it is 0.
    QCOMPARE(window.dmQiraClientDatas->iqFiles->RecordCount(), count - lastPage * 50);

    window.btnNext->click(); // at the end it stays
    QCOMPARE(page(), QString::number(lastPage));
    window.btnFirst->click();
    QCOMPARE(page(), QStringLiteral("0"));
    window.btnPrior->click(); // at the start it stays
    QCOMPARE(page(), QStringLiteral("0"));
    window.btnNext->click();
    // With a single page, Next cannot leave page 0, hence qMin(1, lastPage): 0 for counts 0 and
    // 50, and 1 otherwise.
    QCOMPARE(page(), QString::number(qMin(1, lastPage)));
    waitForDeferredFetch();
    // Page 1 holds at most 50 rows: 51 - 50 = 1 for 51 files, and 50 for 100 or 101. With one page
    // it is page 0 again, holding 0 or 50 rows.
    QCOMPARE(window.dmQiraClientDatas->iqFiles->RecordCount(), qMin(50, count - qMin(1, lastPage) * 50));

    // "Статистика" alone counts and leaves the page
    window.edKol->clear();
    // edKol was cleared just before, so the compare proves the statistics click wrote the count
    // again without moving the page.
    window.btnStat->click();
    QCOMPARE(window.edKol->text(), QString::number(count));
    QCOMPARE(page(), QString::number(qMin(1, lastPage)));
    QVERIFY(responder.boxes.isEmpty());
    QVERIFY(errorRows(*window.dmQiraClientDatas).isEmpty());
}

void TestFileListWindow::refreshRequestsCoalesce()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    selectBranch(m_counted.value(101));
    // Cleared after the first list arrived, so only the fetch caused by the clicks below is
    // counted.
    m_server->proxy->clear();
    window.btnRefresh->click();
    window.btnRefresh->click();
    window.btnFirst->click();
    window.btnNext->click();
    // All four clicks fall within the timer's interval: the timer is running and nothing has been
    // asked of the server yet.
    QVERIFY(window.tmGetTable->isActive());
    QVERIFY(m_server->proxy->calls(QStringLiteral("GetFiles")).isEmpty());
    waitForDeferredFetch();
    // The four requests come out as one GetFiles call.
    QCOMPARE(m_server->proxy->calls(QStringLiteral("GetFiles")).size(), 1);
    // the one fetch shows the page the last request asked for
    QCOMPARE(lastFilter().CurrentPage, qint64(1));
    // a request after the fetch makes another
    window.btnRefresh->click();
    // A click after the fetch starts the timer anew and leads to a second call.
    waitForDeferredFetch();
    QCOMPARE(m_server->proxy->calls(QStringLiteral("GetFiles")).size(), 2);
}

void TestFileListWindow::cursorStaysOnTheFile()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    selectBranch(m_counted.value(51));
    TQiraFileGrid &grid = *window.grFiles;
    TdmQiraClientDatas &data = *window.dmQiraClientDatas;
    // Row 10 of the ascending page holds "Файл 011", as the compare below confirms.
    grid.setCurrentIndex(grid.model()->index(10, grid.ColumnOf(QStringLiteral("filename"))));
    QCOMPARE(data.iqFiles->CurrentRow(), 10);
    const QString chosen = data.CurrentFileID();
    QCOMPARE(rowFileName(10), fileName(11));

    // names descending: "Файл 011" moves down the page, the cursor with it
    grid.ClickTitle(grid.ColumnOf(QStringLiteral("filename")), false);
    // After the descending sort, page 0 holds "Файл 051" down to "Файл 002", so "Файл 011" sits at
    // index 51 - 11 = 40. The dataset cursor and the grid's current row both follow the file id
    // there.
    QCOMPARE(data.CurrentFileID(), chosen);
    QCOMPARE(data.iqFiles->CurrentRow(), 40);
    QCOMPARE(grid.currentIndex().row(), 40);

    // Reloading the same page keeps the cursor on the same file and row.
    window.btnRefresh->click();
    waitForDeferredFetch();
    QCOMPARE(data.CurrentFileID(), chosen);
    QCOMPARE(grid.currentIndex().row(), 40);

    // a file no longer on the page leaves the cursor where the load put it
    window.edCurrentPage->setText(QStringLiteral("1"));
    // Page 1 of the descending list holds only "Файл 001". The chosen file is gone, so the cursor
    // stays on row 0 where the load put it.
    window.btnRefresh->click();
    waitForDeferredFetch();
    QCOMPARE(data.iqFiles->RecordCount(), 1);
    QCOMPARE(data.iqFiles->CurrentRow(), 0);
}

void TestFileListWindow::hiddenTreeListsAllBranches()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    selectBranch(m_counted.value(50));
    // Given a value other than -1, so the compare below shows that hiding the tree resets it.
    window.KolPages = 3;
    window.alCommands->action(QStringLiteral("alHideTree"))->trigger();
    QVERIFY(window.paTree->isHidden());
    QCOMPARE(window.KolPages, qint64(-1));
    waitForDeferredFetch();
    // With the tree hidden, the filter asks for all files and names no branch.
    const TQiraFilter all = lastFilter();
    QVERIFY(all.IsShowAll);
    QCOMPARE(all.TreeID, QString());
    // The count is 50 + 51 + 100 + 101 + 2 = 304: the empty branch adds nothing, and the two
    // deleted files of m_misc are left out. It holds because this slot runs, in declaration order,
    // before the slots that add files to the shared server.
    window.btnStat->click();
    // every live file of every branch
    QCOMPARE(window.edKol->text(), QString::number(50 + 51 + 100 + 101 + 2));
    // Captions are read only after UpdateActions, and the toggle's caption now offers to show the
    // tree.
    window.alCommands->UpdateActions();
    QCOMPARE(window.alCommands->action(QStringLiteral("alHideTree"))->text(), QStringLiteral("Показать дерево"));

    // Showing the tree again returns to the branch selected before, with its 50 rows and no
    // show-all flag.
    window.alCommands->action(QStringLiteral("alHideTree"))->trigger();
    waitForDeferredFetch();
    QVERIFY(!lastFilter().IsShowAll);
    QCOMPARE(lastFilter().TreeID, m_counted.value(50));
    QCOMPARE(window.dmQiraClientDatas->iqFiles->RecordCount(), 50);
}

void TestFileListWindow::deletedFilesShownAndPainted()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    selectBranch(m_misc);
    TdmQiraClientDatas &data = *window.dmQiraClientDatas;
    // Deleted files are left out by default: two of m_misc's four.
    QCOMPARE(data.iqFiles->RecordCount(), 2);
    // Any value other than -1, so the reset caused by the toggle can be seen.
    window.KolPages = 5;
    window.alCommands->action(QStringLiteral("alShowDelFiles"))->trigger();
    QVERIFY(lastFilter().IsShowDel);
    QCOMPARE(window.KolPages, qint64(-1));
    // The toggle fetches at once, so the four rows are counted without waiting for the timer.
    QCOMPARE(data.iqFiles->RecordCount(), 4);
    window.alCommands->UpdateActions();
    QCOMPARE(window.alCommands->action(QStringLiteral("alShowDelFiles"))->text(), QStringLiteral("Скрыть удаленные файлы"));

    TQiraFileGrid &grid = *window.grFiles;
    // Ascending names put "а обычный" on row 0, then "б в работе", "в удален" and "г удален в
    // работе" on rows 1 to 3.
    QCOMPARE(rowFileName(0), QStringLiteral("а обычный"));
    grid.setCurrentIndex(grid.model()->index(0, grid.ColumnOf(QStringLiteral("filename"))));
    const auto cell = [&grid](int row, const char *field) {
        return grid.CellBackground(grid.model()->index(row, grid.ColumnOf(QString::fromLatin1(field))));
    };
    // The colours the grid is expected to use by default for deleted, in-work and current rows.
    const QColor deleted(0xFF, 0xB9, 0xB9);
    const QColor working(0xFF, 0xD5, 0xAA);
    const QColor current(0x00, 0x79, 0x79);
    QCOMPARE(cell(1, "filename"), working);
    QCOMPARE(cell(2, "filename"), deleted);
    QCOMPARE(cell(3, "comment_file"), deleted); // in work and deleted: deleted wins
    // the row under the cursor, every cell of it while the grid has no focus
    QCOMPARE(cell(0, "filename"), current);
    QCOMPARE(cell(0, "fileext"), current);
    // a new swatch colour is used at once
    window.sbDelFile->setColor(QColor(1, 2, 3));
    QCOMPARE(cell(2, "filename"), QColor(1, 2, 3));

    // with the focus, the focused cell keeps the normal highlight
    window.show();
    // The window must be shown and active for the grid to take the focus; QTRY_VERIFY waits until
    // it has.
    window.activateWindow();
    grid.setFocus();
    QTRY_VERIFY(grid.hasFocus());
    // An invalid colour means the grid sets no background of its own for the focused cell, leaving
    // the normal highlight. The row's other cells keep the current-row colour.
    QVERIFY(!cell(0, "filename").isValid());
    QCOMPARE(cell(0, "fileext"), current);

    // Turning the toggle off again brings the list back to the two live files.
    window.alCommands->action(QStringLiteral("alShowDelFiles"))->trigger();
    QCOMPARE(data.iqFiles->RecordCount(), 2);
}

void TestFileListWindow::editWithoutWriteRightIsRefused()
{
    RecordingResponder responder;
    // Logged in as user, for whom both the edit and the insert below are refused.
    TfmQiraClientMain &window = *startWindow(QStringLiteral("user"));
    selectBranch(m_counted.value(50));
    TQiraFileGrid &grid = *window.grFiles;
    // Made editable first, so the outcome below is decided by the rights.
    grid.setReadOnly(false);
    const QString fileId = window.dmQiraClientDatas->CurrentFileID();
    // Cleared so the method list below holds only what the two attempts sent.
    m_server->proxy->clear();

    QVERIFY(!grid.model()->setData(grid.model()->index(0, grid.ColumnOf(QStringLiteral("comment_file"))),
                                   QStringLiteral("чужая правка")));
    QVERIFY(!grid.model()->insertRows(0, 1));

    // One error box per refused operation, the edit's first and the insert's second.
    QCOMPARE(responder.boxes.size(), 2);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("error"));
    QCOMPARE(responder.boxes[0].text, QStringLiteral("У Вас нет прав редактирования этого файла!"));
    QCOMPARE(responder.boxes[1].text, QStringLiteral("У Вас нет прав вставки в этот раздел!"));
    // Each attempt asks GetRights once and stops there, with no post following.
    QCOMPARE(m_server->proxy->methods(), (QStringList{QStringLiteral("GetRights"), QStringLiteral("GetRights")}));
    QVERIFY(!window.dmQiraClientDatas->iqFiles->UpdatesPending());
    QCOMPARE(window.dmQiraClientDatas->iqFiles->RecordCount(), 50);
    TQiraFilter one;
    one.FileID = fileId;
    // The file is read straight from the store by id, apart from the client, to show its comment
    // stayed empty.
    const TQiraRowSet row = m_server->server.store->files(m_server->admin, one, QStringLiteral("iqFiles"));
    QVERIFY(row.value(0, QStringLiteral("comment_file")).toString().isEmpty());
}

void TestFileListWindow::editAndInsertAreSent()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    selectBranch(m_misc);
    TQiraFileGrid &grid = *window.grFiles;
    TdmQiraClientDatas &data = *window.dmQiraClientDatas;
    grid.setReadOnly(false);
    // The cursor is put on row 0 so CurrentFileID names the file about to be edited.
    grid.setCurrentIndex(grid.model()->index(0, grid.ColumnOf(QStringLiteral("comment_file"))));
    const QString fileId = data.CurrentFileID();
    m_server->proxy->clear();

    QVERIFY(grid.model()->setData(grid.model()->index(0, grid.ColumnOf(QStringLiteral("comment_file"))),
                                  QStringLiteral("проверено")));
    // Setting one cell posts at once. The rights check, GetNow, the post and a refresh follow in
    // this order, and nothing is left pending afterwards.
    QCOMPARE(m_server->proxy->methods(), (QStringList{QStringLiteral("GetRights"), QStringLiteral("GetNow"),
                                                      QStringLiteral("StreamPostFiles"), QStringLiteral("RefreshFiles")}));
    QCOMPARE(data.CurrentFileID(), fileId);
    QVERIFY(!data.iqFiles->UpdatesPending());
    TQiraFilter one;
    one.FileID = fileId;
    TQiraRowSet row = m_server->server.store->files(m_server->admin, one, QStringLiteral("iqFiles"));
    QCOMPARE(row.value(0, QStringLiteral("comment_file")).toString(), QStringLiteral("проверено"));
    // The store records admin as the user who made the update.
    QCOMPARE(row.value(0, QStringLiteral("userupdate")).toString(), QStringLiteral("admin"));

    // a new row gets its key, branch and stamps and goes to the server once posted
    QVERIFY(grid.model()->insertRows(0, 1));
    // Read right after the insert, while the cursor is on the new row.
    const QString newId = data.CurrentFileID();
    // The new row already has a 32-character id, treeid set to the selected branch and admin as
    // its creator, before anything is posted.
    QCOMPARE(newId.size(), 32);
    QCOMPARE(data.iqFiles->FieldByName(QStringLiteral("treeid")).AsString(), m_misc);
    QCOMPARE(data.iqFiles->FieldByName(QStringLiteral("usercreate")).AsString(), QStringLiteral("admin"));
    // Setting the name posts the new row. The store then finds exactly one file with that id, in
    // m_misc, and the cursor stays on it.
    QVERIFY(grid.model()->setData(grid.model()->index(0, grid.ColumnOf(QStringLiteral("filename"))), QStringLiteral("а новый")));
    one.FileID = newId;
    row = m_server->server.store->files(m_server->admin, one, QStringLiteral("iqFiles"));
    QCOMPARE(row.rows.size(), 1);
    QCOMPARE(row.value(0, QStringLiteral("filename")).toString(), QStringLiteral("а новый"));
    QCOMPARE(row.value(0, QStringLiteral("treeid")).toString(), m_misc);
    QCOMPARE(data.CurrentFileID(), newId);
    QVERIFY(responder.boxes.isEmpty());

    // the deleted mark is a check box: a click in edit mode flips it and saves
    const int del = grid.ColumnOf(QStringLiteral("del"));
    // ToggleCheck flips the del mark in edit mode and saves it. The file is then found in the
    // store only when IsShowDel is set.
    grid.ToggleCheck(grid.model()->index(data.iqFiles->CurrentRow(), del));
    one.IsShowDel = true;
    row = m_server->server.store->files(m_server->admin, one, QStringLiteral("iqFiles"));
    QCOMPARE(row.value(0, QStringLiteral("del")).toInt(), 1);
    grid.setReadOnly(true);
}

void TestFileListWindow::previewSwitch()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    selectBranch(m_counted.value(50));
    TQiraFileGrid &grid = *window.grFiles;
    // Height of a single-line row, kept for comparison once the preview is switched off.
    const int singleLine = grid.verticalHeader()->defaultSectionSize();
    QVERIFY(window.paPreview->isHidden());

    // Checking the box leads to a deferred fetch, which asks for previews.
    window.cbShowPreview->setChecked(true);
    waitForDeferredFetch();
    QVERIFY(lastFilter().IsPreview);
    QVERIFY(!window.paPreview->isHidden());
    QVERIFY(grid.IsPreviewShown());
    const int picture = grid.ColumnOf(TQiraFileGrid::PreviewField);
    QVERIFY(picture >= 0);
    QVERIFY(!grid.isColumnHidden(picture));
    QVERIFY(window.dmQiraClientDatas->iqFiles->FieldByName(TQiraFileGrid::PreviewField).IsPicture());
    // Rows grow to four lines plus 6 pixels to hold the picture; with a line spacing of 16, for
    // instance, 4 * 16 + 6 = 70.
    QCOMPARE(grid.verticalHeader()->defaultSectionSize(), 4 * grid.fontMetrics().lineSpacing() + 6);

    window.cbShowPreview->setChecked(false);
    waitForDeferredFetch();
    QVERIFY(!lastFilter().IsPreview);
    QVERIFY(window.paPreview->isHidden());
    QCOMPARE(grid.verticalHeader()->defaultSectionSize(), singleLine);
    // Either the picture column is gone from the model or it stays hidden.
    QVERIFY(grid.ColumnOf(TQiraFileGrid::PreviewField) < 0 || grid.isColumnHidden(grid.ColumnOf(TQiraFileGrid::PreviewField)));
    QVERIFY(responder.boxes.isEmpty());
}

void TestFileListWindow::badBoxesAreReported()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    selectBranch(m_counted.value(50));
    TdmQiraClientDatas &data = *window.dmQiraClientDatas;
    m_server->proxy->clear();
    // Sets the page and rows boxes, then calls GetFiles directly rather than through the timer, so
    // each bad input is tried at once.
    const auto fetchWith = [&](const QString &page, const QString &rows) {
        window.edCurrentPage->setText(page);
        window.edKolRows->setText(rows);
        data.GetFiles(false);
    };
    // Three bad inputs in turn: an empty page, a zero row count and an empty row count.
    fetchWith(QString(), QStringLiteral("50"));
    fetchWith(QStringLiteral("0"), QStringLiteral("0"));
    fetchWith(QStringLiteral("0"), QString());
    // Each bad input adds exactly one error row, and each row starts with the same conversion
    // error text of the GetFiles call.
    const QStringList rows = errorRows(data);
    QCOMPARE(rows.size(), 3);
    for (const QString &row : rows)
        QVERIFY2(row.startsWith(QStringLiteral("Получение файлов\nEConvertError. Функция GetFiles. Ошибка вызова удаленной процедуры.\r")),
                 qPrintable(row));
    // nothing was asked and the grid keeps its rows
    QVERIFY(m_server->proxy->calls(QStringLiteral("GetFiles")).isEmpty());
    // The 50 rows loaded before stay, and the error panel is shown.
    QCOMPARE(data.iqFiles->RecordCount(), 50);
    QVERIFY(!window.paError->isHidden());
}

void TestFileListWindow::secondaryListOfOneFile()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    selectBranch(m_counted.value(101));
    // Page 2 of the 101-file branch holds only "Файл 101", which becomes the current file.
    window.edCurrentPage->setText(QStringLiteral("2"));
    window.btnRefresh->click();
    waitForDeferredFetch();
    TdmQiraClientDatas &data = *window.dmQiraClientDatas;
    const QString fileId = data.CurrentFileID();

    // The id is padded with spaces, the page is -1 and the row count 5. The request shows the
    // spaces trimmed, 1000 rows, and the main list's page in place of -1.
    data.GetFileList(QStringLiteral(" ") + fileId + QStringLiteral(" "), QString(), -1, 5, false);
    TQiraFilter sent = lastFilter(QStringLiteral("GetFileList"));
    QCOMPARE(sent.FileID, fileId);
    QCOMPARE(sent.KolRows, qint64(1000));
    QCOMPARE(sent.CurrentPage, qint64(2)); // the main list's page
    // The result goes to the file-list module's own dataset: one row.
    QCOMPARE(data.dmDCFileLists->iqData->RecordCount(), 1);

    // one page of a branch
    data.GetFileList(QString(), m_counted.value(100), 1, 30, true);
    // Page 1 of 30 rows from a branch of 100 files is full, so 30 rows arrive. The last argument
    // turns up as IsRecursive.
    sent = lastFilter(QStringLiteral("GetFileList"));
    QCOMPARE(sent.TreeID, m_counted.value(100));
    QCOMPARE(sent.CurrentPage, qint64(1));
    QCOMPARE(sent.KolRows, qint64(30));
    QVERIFY(sent.IsRecursive);
    QCOMPARE(data.dmDCFileLists->iqData->RecordCount(), 30);
    // the main list's own state is left alone
    QCOMPARE(data.FilterQira.TreeID, m_counted.value(101));
    QVERIFY(errorRows(data).isEmpty());
}

void TestFileListWindow::doubleClickTakesIntoWorkAndCheckInSavesBack()
{
    RecordingResponder responder;
    QTemporaryDir repository;
    QStringList opened;
    // The shell opener is replaced by one that records local paths, so nothing is launched. It is
    // put back at the end of the test.
    SetShellOpener([&opened](const QUrl &url) { opened.append(url.toLocalFile()); });
    // A branch of this test's own, so the contents and history checked below belong to it alone.
    const QString branch = m_server->addBranch(QStringLiteral("Договоры в работе"));
    const QString other = m_server->addFile(branch, QStringLiteral("а другой"), QStringLiteral("txt"), QByteArrayLiteral("не трогать"));
    const QString fileId = m_server->addFile(branch, QStringLiteral("б договор"), QStringLiteral("txt"), QByteArrayLiteral("редакция 1"));
    // DirProj points at a temporary directory, where the taken file is written.
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"), repository.path());
    selectBranch(branch);
    waitForDeferredFetch();
    TQiraFileGrid &grid = *window.grFiles;
    // Names sort "а другой" to row 0 and "б договор" to row 1.
    QCOMPARE(rowFileName(1), QStringLiteral("б договор"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QModelIndex cell = grid.model()->index(1, grid.ColumnOf(QStringLiteral("filename")));
    grid.scrollTo(cell);
    const QPoint at = grid.visualRect(cell).center();
    // A click first makes the row current, then the double click acts on it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);

    // fetched, opened, and the row painted as in work once the cursor leaves it
    const QString path = repository.filePath(QStringLiteral("Договоры в работе/б договор.txt"));
    // The path is the repository joined with the branch name and the file name with its extension,
    // and it was handed to the opener exactly once.
    QCOMPARE(opened, QStringList{path});
    QCOMPARE(readAll(path), QByteArrayLiteral("редакция 1"));
    // Moving the cursor to row 0 lets row 1 show the in-work colour rather than the current-row
    // colour.
    grid.setCurrentIndex(grid.model()->index(0, grid.ColumnOf(QStringLiteral("filename"))));
    QCOMPARE(grid.CellBackground(cell), window.shWorking->color());
    QCOMPARE(grid.CellBackground(grid.model()->index(0, grid.ColumnOf(QStringLiteral("fileext")))),
             window.shCurrentPos->color());

    // edited in its own program, then saved back and released
    writeFile(path, QByteArrayLiteral("редакция 2, подписано"));
    // The file edited on disk is made current again before the check-in command.
    grid.setCurrentIndex(cell);
    window.alCommands->action(QStringLiteral("alCheckIn"))->trigger();
    // The server now holds the new content, and the store's history of the file has two rows.
    QCOMPARE(m_server->content(fileId), QByteArrayLiteral("редакция 2, подписано"));
    const TQiraRowSet history = m_server->server.store->history(m_server->admin, fileId);
    QCOMPARE(history.rows.size(), 2);
    grid.setCurrentIndex(grid.model()->index(0, grid.ColumnOf(QStringLiteral("filename"))));
    // After check-in the row loses its in-work colour once the cursor leaves it.
    QVERIFY(!grid.CellBackground(cell).isValid());
    // The other file in the branch keeps its content.
    QCOMPARE(m_server->content(other), QByteArrayLiteral("не трогать"));
    QVERIFY2(window.dmQiraClientDatas->mtErrors->IsEmpty(), "no error rows");
    QVERIFY(responder.boxes.isEmpty());
    // The progress panels are hidden again after the transfer.
    QVERIFY(window.paTotalProgress->isHidden());
    QVERIFY(window.paProgress->isHidden());
    SetShellOpener({});
}

void TestFileListWindow::administrationIsForAdministrators_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrator") << QStringLiteral("admin") << true;
    QTest::newRow("ordinary user") << QStringLiteral("user") << false;
}

void TestFileListWindow::administrationIsForAdministrators()
{
    QFETCH(QString, login);
    QFETCH(bool, admin);
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(login);
    const auto action = [&window](const char *name) { return window.alCommands->action(QString::fromLatin1(name)); };
    // alRights is visible only to the administrator, and alUsers and alRoles are enabled only for
    // them.
    QCOMPARE(action("alRights")->isVisible(), admin);
    QCOMPARE(action("alUsers")->isEnabled(), admin);
    QCOMPARE(action("alRoles")->isEnabled(), admin);
    // what everybody may use has its handler now
    for (const char *name : {"alFilter", "alFileInfo", "alDirInfo", "alUserInfo", "alGetWordk", "alCheckIn", "alCancelChanges",
                             "alUploadFile", "alUploadDir", "alDelFile", "alUndoDelFile", "alShowHistory", "alCreatePreview",
                             "alAllCreatePreview", "acWorkAll", "alGetAllFiles", "acCheckLocalFiles"})
        QVERIFY2(action(name)->isEnabled(), name);
}

void TestFileListWindow::splitButtonsOpenWhileAnyItemCan()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    TZxAction *take = window.alCommands->action(QStringLiteral("alGetWordk"));
    // btnSave shows alGetWordk's caption as its own command.
    QVERIFY(window.btnSave->isEnabled());
    QCOMPARE(window.btnSave->text(), QStringLiteral("Взять в работу"));
    // its own command off: the drop-down still opens for the others
    take->setAllowed(false);
    // Disallowing its own command leaves the button enabled while its menu still offers other
    // commands such as alDownloadFile.
    QVERIFY(window.btnSave->isEnabled());
    QVERIFY(window.btnSave->menu()->actions().contains(window.alCommands->action(QStringLiteral("alDownloadFile"))));
    // nothing in it can run: the whole button is off
    const QList<QAction *> items = window.btnSave->menu()->actions();
    // Every TZxAction in the drop-down is disallowed; only then is the whole button disabled, and
    // allowing them again enables it.
    for (QAction *item : items)
        if (auto *command = qobject_cast<TZxAction *>(item))
            command->setAllowed(false);
    QVERIFY(!window.btnSave->isEnabled());
    for (QAction *item : items)
        if (auto *command = qobject_cast<TZxAction *>(item))
            command->setAllowed(true);
    QVERIFY(window.btnSave->isEnabled());
    // "Сменить пользователя" is reachable under "?"
    QVERIFY(window.btnAboutUser->isEnabled());
    QVERIFY(window.btnAboutUser->menu()->actions().contains(window.alCommands->action(QStringLiteral("alChangeUser"))));
}

void TestFileListWindow::inputFieldsHaveNames()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    // every input box of the main window is announced by a name, its own or its label's
    QStringList nameless;
    // Boxes without an object name are skipped. For the rest, an accessible name must be found,
    // coming from the box itself or from its label.
    for (QLineEdit *box : window.findChildren<QLineEdit *>()) {
        QAccessibleInterface *announced = QAccessible::queryAccessibleInterface(box);
        if (!box->objectName().isEmpty() && (!announced || announced->text(QAccessible::Name).isEmpty()))
            nameless.append(box->objectName());
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u',')));

    // the page tabs announced are the ones shown; the developer's page is not among them
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(window.pcMain->tabBar());
    QVERIFY(tabs);
    QStringList announcedTabs;
    // Only page tabs not marked invisible are collected, so a hidden tab does not appear in the
    // list.
    for (int i = 0; i < tabs->childCount(); ++i)
        if (QAccessibleInterface *tab = tabs->child(i); tab && tab->role() == QAccessible::PageTab && !tab->state().invisible)
            announcedTabs.append(tab->text(QAccessible::Name));
    QCOMPARE(announcedTabs, (QStringList{QStringLiteral("Данные"), QStringLiteral("Настройки"), QStringLiteral("Справочники")}));
}

void TestFileListWindow::widthsStayOverReloads()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    // A fixed size shown on screen, so the columns are laid out against a real viewport.
    window.resize(1100, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    selectBranch(m_counted.value(51));
    waitForDeferredFetch();
    TQiraFileGrid &grid = *window.grFiles;
    // Hidden columns enter as -1, so a column shown or hidden by a reload also changes the list.
    const auto widths = [&grid] {
        QList<int> all;
        for (int column = 0; column < grid.model()->columnCount(); ++column)
            all.append(grid.isColumnHidden(column) ? -1 : grid.columnWidth(column));
        return all;
    };
    // once the scroll bar has come with the rows, the viewport keeps its width
    QTest::qWait(50);
    const QList<int> first = widths();
    // Twenty reloads through RefreshFileTable, each waited out, must leave every width as it was.
    for (int reload = 0; reload < 20; ++reload) {
        window.dmQiraClientDatas->RefreshFileTable();
        waitForDeferredFetch();
        QTest::qWait(10);
    }
    QCOMPARE(widths(), first);
}

void TestFileListWindow::editModeCaptionFollowsTheFocusedGrid()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TZxAction *editMode = window.alCommands->action(QStringLiteral("alEditMode"));
    // grError is made editable while grFiles stays read-only. The caption of alEditMode then
    // depends on which grid has the focus: "Режим поиска" for grError and "Режим редактирования"
    // for grFiles.
    window.grError->setReadOnly(false);
    // The data page and ShowMess(true) come before focusing grError, and the wait below confirms
    // the focus arrived.
    window.pcMain->setCurrentWidget(window.tsData);
    window.ShowMess(true);
    window.grError->setFocus();
    QTRY_VERIFY(window.grError->hasFocus());
    window.alCommands->UpdateActions();
    QCOMPARE(editMode->text(), QStringLiteral("Режим поиска"));
    window.grFiles->setFocus();
    QTRY_VERIFY(window.grFiles->hasFocus());
    window.alCommands->UpdateActions();
    QCOMPARE(editMode->text(), QStringLiteral("Режим редактирования"));
}

// The grid speaks as it looks: the shown columns in their shown order under their
// titles, no hidden one, and a focus event names the cell that became current.
void TestFileListWindow::gridAnnouncesShownTitles()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    selectBranch(m_misc);
    waitForDeferredFetch();
    TQiraFileGrid &grid = *window.grFiles;
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&grid);
    QVERIFY(table && table->tableInterface());
    // Collects the header names of each accessible column through row 0's cells. A column without
    // a table cell yields a one-item marker list, so the compare fails naming that column.
    const auto announced = [&] {
        QStringList headers;
        for (int column = 0; column < table->tableInterface()->columnCount(); ++column) {
            QAccessibleInterface *cell = table->tableInterface()->cellAt(0, column);
            if (!cell || !cell->tableCellInterface())
                return QStringList{QStringLiteral("no cell %1").arg(column)};
            for (QAccessibleInterface *header : cell->tableCellInterface()->columnHeaderCells())
                headers.append(header->text(QAccessible::Name));
        }
        return headers;
    };
    // The titles of the non-hidden columns in visual order, as the header shows them.
    const auto shown = [&] {
        QStringList titles;
        for (int visual = 0; visual < grid.horizontalHeader()->count(); ++visual) {
            const int logical = grid.horizontalHeader()->logicalIndex(visual);
            if (!grid.isColumnHidden(logical))
                titles.append(grid.model()->headerData(logical, Qt::Horizontal).toString());
        }
        return titles;
    };
    // The announced title is the displayed one, "Занят Пользователь", while the grid stores
    // "Занят|Пользователь". The field name working_user is never spoken.
    QVERIFY(announced().contains(QStringLiteral("Занят Пользователь")));
    QVERIFY(!announced().contains(QStringLiteral("working_user")));
    QVERIFY(grid.isColumnHidden(grid.ColumnOf(QStringLiteral("fileid"))));
    QVERIFY(!announced().contains(QStringLiteral("ID")));
    // fileid is hidden and its title "ID" is not spoken; with that, what is announced equals the
    // shown titles.
    QCOMPARE(announced(), shown());
    QCOMPARE(table->tableInterface()->columnDescription(0), shown().constFirst());

    // a column moved by the person moves in what is announced
    grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(grid.ColumnOf(QStringLiteral("fileext"))), 1);
    QCOMPARE(announced(), shown());
    // fileext was moved to visual position 1 yet is announced first, so the column at visual
    // position 0 is hidden.
    QCOMPARE(announced().constFirst(), QStringLiteral("Расширение"));

    // a cell's text is the one on screen, and the focus event's child is that cell
    const int name = grid.ColumnOf(QStringLiteral("filename"));
    const QModelIndex current = grid.model()->index(1, name);
    grid.setCurrentIndex(current);
    // GridAccessibleChild maps a model index to the table's accessible child index. The cell found
    // there reports the on-screen text and row 1, and indexOfChild maps it back to the same index.
    QAccessibleInterface *cell = table->child(GridAccessibleChild(&grid, current));
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), current.data().toString());
    QCOMPARE(cell->tableCellInterface()->rowIndex(), 1);
    QCOMPARE(table->indexOfChild(cell), GridAccessibleChild(&grid, current));
    // A hidden column has no accessible child, given as -1.
    QCOMPARE(GridAccessibleChild(&grid, grid.model()->index(1, grid.ColumnOf(QStringLiteral("fileid")))), -1);

    // the grid itself still knows its columns by field
    QCOMPARE(grid.TitleOf(grid.ColumnOf(QStringLiteral("working_user"))), QStringLiteral("Занят|Пользователь"));
}

void TestFileListWindow::firstStartSize()
{
    RecordingResponder responder;
    // no bounds stored by an earlier window
    WriteSettingsEntry(QStringLiteral("FormSettings"), QStringLiteral("TfmQiraClientMain"), QString());
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // With no stored bounds the window opens at 1200 by 760, shrunk in each dimension to the
    // screen's available area where that is smaller.
    QCOMPARE(window.size(), QSize(1200, 760).boundedTo(screen));
}

void TestFileListWindow::gridFitsTitles_data()
{
    // fillsTheView says whether the shown columns' widths must add up to the viewport width
    // exactly. At 560 they must not, since the titles alone take more room than the view has.
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<bool>("fillsTheView");
    QTest::newRow("designed size") << 1200 << true;
    QTest::newRow("too narrow for every title") << 560 << false;
}

// Every shown title is read whole; where they fit, the columns fill the view exactly.
void TestFileListWindow::gridFitsTitles()
{
    QFETCH(int, windowWidth);
    QFETCH(bool, fillsTheView);
    RecordingResponder responder;
    // Bounds stored by an earlier test are cleared first.
    WriteSettingsEntry(QStringLiteral("FormSettings"), QStringLiteral("TfmQiraClientMain"), QString());
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    window.resize(windowWidth, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    selectBranch(m_counted.value(51));
    waitForDeferredFetch();
    // A short wait lets the layout settle after the rows arrive.
    QTest::qWait(50);
    TQiraFileGrid &grid = *window.grFiles;
    auto *header = qobject_cast<TZxGridHeader *>(grid.horizontalHeader());
    QVERIFY(header);
    int total = 0;
    for (int column = 0; column < grid.model()->columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        // Each shown column is at least as wide as its header title needs; on failure the message
        // names the field.
        QVERIFY2(grid.columnWidth(column) >= header->TitleWidth(column), qPrintable(grid.FieldOf(column)));
        total += grid.columnWidth(column);
    }
    QCOMPARE(total == grid.viewport()->width(), fillsTheView);
}

void TestFileListWindow::choosingThroughAccessibilityMakesCurrent()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    // a branch chosen the way a screen reader chooses it lists its files
    QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(window.frmZxTrees->TreeView);
    QVERIFY(tree && tree->tableInterface());
    int row = -1;
    // Searches the tree's accessible rows for the cell named "Разное", the m_misc branch.
    for (int r = 0; r < tree->tableInterface()->rowCount(); ++r)
        if (QAccessibleInterface *cell = tree->tableInterface()->cellAt(r, 0); cell && cell->text(QAccessible::Name) == QStringLiteral("Разное"))
            row = r;
    QVERIFY(row >= 0);
    // what the pictures show is spoken: a top-level branch lies on the first level
    QCOMPARE(tree->tableInterface()->cellAt(row, 0)->text(QAccessible::Description), QStringLiteral("Уровень 1"));
    // Selecting the row through the table interface, as assistive tools do, makes the branch the
    // selected tree and lists its two live files.
    QVERIFY(tree->tableInterface()->selectRow(row));
    QCOMPARE(window.SelectedTreeID(), m_misc);
    waitForDeferredFetch();
    QCOMPARE(window.dmQiraClientDatas->iqFiles->RecordCount(), 2);

    // and a row of the grid becomes the current file
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(window.grFiles);
    QVERIFY(grid && grid->tableInterface());
    // Row 1 of m_misc's live list is "б в работе", whose id was kept in m_miscFiles.
    QVERIFY(grid->tableInterface()->selectRow(1));
    QCOMPARE(window.dmQiraClientDatas->iqFiles->CurrentRow(), 1);
    QCOMPARE(window.dmQiraClientDatas->CurrentFileID(), m_miscFiles.value(QStringLiteral("б в работе")));
}

void TestFileListWindow::everyCommand_data()
{
    QTest::addColumn<QString>("login");
    QTest::newRow("administrator") << QStringLiteral("admin");
    QTest::newRow("ordinary user") << QStringLiteral("user");
}

void TestFileListWindow::everyCommand()
{
    QFETCH(QString, login);
    struct Command
    {
        const char *name;
        const char *category;
        const char *caption;
        // Index of the command's picture, -1 for none.
        int image;
        bool handled;
    };
    // The commands as the window's users know them: name, category, caption, picture,
    // and whether anything runs.
    const Command commands[] = {
        {"alOpenFile", "Файловые операции", "Открыть файл", -1, true},
        {"alDownloadFile", "Файловые операции", "Закачать файл на ПК", -1, true},
        {"alGetWordk", "Файловые операции", "Взять в работу", 3, true},
        {"alCancelChanges", "Файловые операции", "Отменить изменения", 6, true},
        {"alOpenAs", "Файловые операции", "Открыть как", -1, false},
        {"alCreateFile", "Файловые операции", "Создать файл", -1, false},
        {"alUploadFile", "Файловые операции", "Загрузить файлы на сервер", -1, true},
        {"alSearchFileGrid", "Файловые операции", "Найти файл", -1, true},
        {"alCheckFile", "Файловые операции", "Сравнить файл с серверной версией", 13, true},
        {"alFileInfo", "Файловые операции", "Информация о файле", 9, true},
        {"alShowHistory", "Файловые операции", "История файла", 10, true},
        {"alMoveFile", "Файловые операции", "Переместить файл", -1, true},
        {"alDelFile", "Файловые операции", "Удалить файл", -1, true},
        {"alUndoDelFile", "Файловые операции", "Восстановить удаленный файл", -1, true},
        {"alSaveGrid", "Файловые операции", "Сохранить состояние таблицы", 12, true},
        {"alRestoreGrid", "Файловые операции", "Восстановить таблицу", -1, true},
        {"alResetGrid", "Файловые операции", "Сбросить настройки таблицы", -1, true},
        {"alSettingsTable", "Файловые операции", "Настройки таблицы", -1, false},
        {"alViewSQLTable", "Файловые операции", "Просмотреть SQL", -1, true},
        {"alEditMode", "Файловые операции", "Режим редактирования", -1, true},
        {"alShowDelFiles", "Файловые операции", "Показать удаленные файлы", -1, true},
        {"alHideTree", "Файловые операции", "Скрыть дерево", -1, true},
        {"alInsTree", "Дерево", "Вставить ветвь", -1, true},
        {"acCheckinFullNode", "Дерево", "Сохранить на сервер и освободить всю ветвь (рекурсивно)", 2, true},
        {"alCreateChildTree", "Дерево", "Создать подветвь", -1, true},
        {"alCreateMaineNode", "Дерево", "Создать корневую ветвь", -1, true},
        {"alSearch", "Дерево", "Найти каталог", -1, true},
        {"alSearchFile", "Дерево", "Найти файл в каталоге", -1, true},
        {"alDirInfo", "Дерево", "Информация о ветви", -1, true},
        {"alMoveNode", "Дерево", "Переместить каталог", -1, false},
        {"alGetAllFiles", "Дерево", "Получить все файлы в том числе во вложенных ветввях", -1, true},
        {"alGetNode", "Дерево", "Получить все из каталога", -1, true},
        {"alSaveNode", "Дерево", "Сохранить каталог", -1, false},
        {"alSyncNode", "Дерево", "Синхронизировать каталог", -1, false},
        {"alCheckData", "Дерево", "Сверить все данные", -1, false},
        {"alViewSQL", "Дерево", "Просмотреть SQL", -1, false},
        {"alUploadDir", "Дерево", "Загрузить каталог на сервер", -1, true},
        {"alRights", "Дерево", "Права", 7, true},
        {"alRefresh", "Дерево", "Обновить", -1, true},
        {"alEditTree", "Дерево", "Режим редактирования", -1, true},
        {"alDel", "Дерево", "Удалить ветвь", -1, false},
        {"alShowDelNodes", "Дерево", "Показать удаленные ветви", -1, true},
        {"alCheckIn", "Файловые операции", "Сохранить на сервер и освободить", 0, true},
        {"alFilter", "Файловые операции", "Фильтр", -1, true},
        {"alOpenDIr", "Файловые операции", "Открыть каталог", -1, true},
        {"alUserInfo", "Файловые операции", "О пользователе", -1, true},
        {"alSetRights", "Дерево", "Права", -1, false},
        {"alRoles", "Администрирование", "Виды прав", -1, true},
        {"alUsers", "Администрирование", "Пользователи", -1, true},
        {"acDownloadAndOpen", "Файловые операции", "Закачать и открыть файл", -1, true},
        {"acWorkAll", "Дерево", "Взять в работу всю ветвь файлов (рекурсивно)", 5, true},
        {"alCancelFullTree", "Дерево", "Отменить изменения всех файлов ветви (рекурсивно)", -1, true},
        {"acCheckLocalFiles", "Дерево", "Проверить на присутствие всех файлов на ПК для данной ветви", -1, true},
        {"acCompareTree", "Дерево", "Сравнить файлы ветви с серверными версиями", 13, true},
        {"acCheckAllRecursive", "Дерево", "Проверить наличие файлов в ветви рекурсивно", -1, true},
        {"alShowFilesRecursive", "Дерево", "Показать файлы ветви рекурсивно", -1, true},
        {"alWorkTree", "Дерево", "Взять в работу все файлы ветви", 4, true},
        {"alSaveTree", "Дерево", "Сохранить на сервер и освободить файлы ветви", 1, true},
        {"alCancelTree", "Дерево", "Отменить изменения файлов ветви", -1, true},
        {"alTree_Edit", "Дерево", "Редактировать ветвь", -1, true},
        {"alTreeDel", "Дерево", "Удалить ветвь", -1, true},
        {"alTreeDelFull", "Дерево", "Удалить ветвь физически (только для админа)", -1, true},
        {"alRefreshTable", "Дерево", "Обновить таблицу", -1, true},
        {"alFullDelFile", "Файловые операции", "Физическое удаление файла (только админ)", -1, true},
        {"alFullDelFileAll", "Файловые операции", "Физическое удаление всех файлов (только админ)", -1, true},
        {"alUndeleteTree", "Дерево", "Восстановить удаленную ветвь", -1, true},
        {"alChangeUser", "Разное", "Сменить пользователя", -1, true},
        {"alCreatePreview", "Сервисные", "Создать превью", -1, true},
        {"alAllCreatePreview", "Сервисные", "Создать превью для всех (рекурсивно)", -1, true},
    };
    // "Права" and the purges are hidden from other users, and a hidden command cannot
    // run either.
    const QStringList administrative{QStringLiteral("alRoles"),       QStringLiteral("alUsers"),
                                     QStringLiteral("alSetRights"),   QStringLiteral("alRights"),
                                     QStringLiteral("alTreeDelFull"), QStringLiteral("alFullDelFile"),
                                     QStringLiteral("alFullDelFileAll")};
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(login);
    const bool admin = login == QStringLiteral("admin");
    // The table must match both the action list and QiraCommandDefs in length, so a command added
    // or removed without a row here fails at once.
    QCOMPARE(window.alCommands->actions().size(), int(std::size(commands)));
    QCOMPARE(QiraCommandDefs().size(), qsizetype(std::size(commands)));
    for (const Command &command : commands) {
        const QString name = QString::fromLatin1(command.name);
        TZxAction *action = window.alCommands->action(name);
        QVERIFY2(action, command.name);
        QCOMPARE(action->category(), QString::fromUtf8(command.category));
        QCOMPARE(action->hasHandler(), command.handled);
        // An action is enabled only when it has a handler, and, for a non-administrator, only when
        // it is not one of the administrative commands.
        QVERIFY2(action->isEnabled() == (command.handled && (admin || !administrative.contains(name))), command.name);
        // The definition is found by name, so the table's order need not follow the definitions'.
        const auto def = std::find_if(QiraCommandDefs().cbegin(), QiraCommandDefs().cend(),
                                      [&](const TQiraCommandDef &d) { return name == QString::fromLatin1(d.name); });
        QVERIFY(def != QiraCommandDefs().cend());
        QCOMPARE(QString::fromUtf8(def->caption), QString::fromUtf8(command.caption));
        QCOMPARE(def->image, command.image);
        // An icon exists exactly when the definition gives a picture index of 0 or more.
        QVERIFY2(action->icon().isNull() == (command.image < 0), command.name);
    }
    QCOMPARE(window.alCommands->action(QStringLiteral("alRights"))->isVisible(), admin);
}

namespace {

// A menu's shown items: an action by its name, "-" a separator, "> Title" … "<" a
// submenu, a quoted text an item without a command; "*" marks the default item.
QStringList shownItems(const QMenu *menu)
{
    QStringList items;
    // Invisible items, separators included, are left out. Submenus are flattened between their ">
    // Title" and "<" markers.
    for (QAction *item : menu->actions()) {
        if (!item->isVisible())
            continue;
        if (item->isSeparator())
            items.append(QStringLiteral("-"));
        else if (item->menu())
            items << QStringLiteral("> ") + item->text() << shownItems(item->menu()) << QStringLiteral("<");
        else if (item->objectName().isEmpty())
            items.append(u'"' + item->text() + u'"');
        else
            items.append((menu->defaultAction() == item ? QStringLiteral("*") : QString()) + item->objectName());
    }
    return items;
}

// Splits on spaces and drops empty parts, so words("a - b") gives "a", "-", "b".
QStringList words(const char *text) { return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts); }

} // namespace

void TestFileListWindow::everyMenu_data()
{
    QTest::addColumn<QString>("login");
    QTest::newRow("administrator") << QStringLiteral("admin");
    QTest::newRow("ordinary user") << QStringLiteral("user");
}

void TestFileListWindow::everyMenu()
{
    QFETCH(QString, login);
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(login);
    const bool admin = login == QStringLiteral("admin");
    // The leading "*" says acWorkAll is the menu's default action.
    QStringList tree = words("*acWorkAll acCheckinFullNode alCancelFullTree - alShowFilesRecursive -");
    tree << QStringLiteral("> Операции с деревом")
         << words("alDirInfo - alInsTree alCreateChildTree alCreateMaineNode - alTree_Edit - alTreeDel alTreeDelFull - "
                  "alShowDelNodes alUndeleteTree <")
         << QStringLiteral("> Групповые операции")
         << words("alWorkTree alSaveTree alCancelTree - alGetAllFiles acCheckAllRecursive - alGetNode acCheckLocalFiles acCompareTree <")
         << QStringLiteral("> Сервисные")
         << words("alAllCreatePreview < - alUploadDir - alSearch alSearchFile alMoveNode - alSaveNode alSyncNode alCheckData - "
                  "alRights alRefresh alEditTree");
    // The "Создать превью" entry inside the file submenu has no object name, so it appears quoted.
    QStringList grid = words("*alGetWordk alCheckIn alCancelChanges -");
    grid << QStringLiteral("> Операции с файлами")
         << words("acDownloadAndOpen - alUploadFile alCreateFile alSearchFileGrid - alDownloadFile alOpenDIr alOpenFile "
                  "alOpenAs - alMoveFile alDelFile alUndoDelFile - alFullDelFile alFullDelFileAll -")
         << QStringLiteral("\"Создать превью\"") << QStringLiteral("<") << QStringLiteral("> Сервисные")
         << words("alCreatePreview < - alCheckFile alFileInfo alShowHistory - alSaveGrid alRestoreGrid alResetGrid "
                  "alSettingsTable alViewSQLTable - alFilter alEditMode alShowDelFiles alHideTree alRefreshTable");
    QStringList treeButton = words("alInsTree alCreateChildTree - alRights alRoles alUsers - alRefresh");
    // For the ordinary user, the hidden commands come out of the expected lists.
    if (!admin) {
        // hidden from other users: the physical deletions and "Права"
        tree.removeOne(QStringLiteral("alTreeDelFull"));
        tree.removeOne(QStringLiteral("alRights"));
        grid.removeOne(QStringLiteral("alFullDelFile"));
        grid.removeOne(QStringLiteral("alFullDelFileAll"));
        // Also drops the separator after alUndoDelFile. With both purges gone, the separators
        // around them would otherwise stand next to each other, and the menu shows only one.
        grid.removeAt(grid.indexOf(QStringLiteral("alUndoDelFile")) + 1);
        treeButton.removeOne(QStringLiteral("alRights"));
    }
    QCOMPARE(shownItems(window.pmTree), tree);
    QCOMPARE(shownItems(window.pmGrid), grid);
    QCOMPARE(shownItems(window.pmOpen), words("alGetWordk alCheckIn alCancelChanges - alOpenFile alDownloadFile alOpenDIr"));
    QCOMPARE(shownItems(window.pmTreeButton), treeButton);
    QCOMPARE(shownItems(window.pmUser), words("alUserInfo alChangeUser"));
    const QStringList panel{QStringLiteral("\"Скрыть поле сообщений\""), QStringLiteral("\"Очистить\"")};
    QCOMPARE(shownItems(window.pmMess), panel);
    QCOMPARE(shownItems(window.pmMemoProcess), panel);
    // the separator after "Пользователи" is live only for administrators
    const QList<QAction *> buttonItems = window.pmTreeButton->actions();
    const qsizetype users = buttonItems.indexOf(window.alCommands->action(QStringLiteral("alUsers")));
    // The item after alUsers in the tree button's menu is enabled only for the administrator.
    QCOMPARE(buttonItems.at(users + 1)->isEnabled(), admin);
}

// The macro generates the program's main for the class, so its place before the remaining member
// definitions does not matter.
QTEST_MAIN(TestFileListWindow)
void TestFileListWindow::menusOpenFromTheKeyboard_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Each row gives the widget by object name, the menu expected to open, and the key with its
    // modifiers.
    QTest::newRow("grid, Shift+F10") << "grFiles" << "pmGrid" << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("grid, menu key") << "grFiles" << "pmGrid" << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("tree, Shift+F10") << "TreeView" << "pmTree" << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("work button, Alt+Down") << "btnSave" << "pmOpen" << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("user button, F4") << "btnAboutUser" << "pmUser" << int(Qt::Key_F4) << int(Qt::NoModifier);
}

// Every command is within reach of the keyboard: the context menus and the drop-downs
// open from the keys people use for them, the grid's under its current row.
void TestFileListWindow::menusOpenFromTheKeyboard()
{
    QFETCH(QString, widget);
    QFETCH(QString, menu);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    selectBranch(m_counted.value(51));
    waitForDeferredFetch();
    window.grFiles->setCurrentIndex(window.grFiles->model()->index(3, window.grFiles->ColumnOf(QStringLiteral("filename"))));
    // Both the widget and the menu are looked up among the window's children by object name.
    auto *target = window.findChild<QWidget *>(widget);
    auto *opened = window.findChild<QMenu *>(menu);
    QVERIFY(target && opened);
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    // a drop-down's menu runs its own loop until it is closed
    QTimer::singleShot(0, opened, [opened] { QTRY_VERIFY(opened->isVisible()); opened->close(); });
    // The timer set just before is queued ahead of the key click. If the menu runs its own loop,
    // the timer fires inside it, waits until the menu is visible and closes it, which ends that
    // loop.
    bool seen = false;
    // aboutToShow records the opening even if the menu has closed again by the time the click
    // returns.
    connect(opened, &QMenu::aboutToShow, this, [&] { seen = true; });
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(seen);
    if (widget == QStringLiteral("grFiles")) {
        const QRect row = window.grFiles->visualRect(window.grFiles->currentIndex());
        // For the grid, the menu's position must lie inside the current row's rectangle in screen
        // coordinates, row 3 here.
        QVERIFY(QRect(window.grFiles->viewport()->mapToGlobal(row.topLeft()), row.size()).contains(opened->pos()));
    }
    // The menu must end up closed, whichever way it was opened.
    QTRY_VERIFY(!opened->isVisible());
}

// The person's layout of the file grid: saved, changed, restored (also by the next
// start), reset to the designed one; a damaged saved layout is reported and changes
// nothing.
void TestFileListWindow::gridLayoutSavedRestoredReset()
{
    RecordingResponder responder;
    TfmQiraClientMain *window = startWindow(QStringLiteral("admin"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    selectBranch(m_counted.value(51));
    waitForDeferredFetch();
    TQiraFileGrid *grid = window->grFiles;
    // A snapshot of the layout: field order, shown fields with their widths, and the sort clause.
    // The defaulted == compares all four.
    struct Layout
    {
        QStringList order;
        QStringList shown;
        QList<int> widths;
        QString sort;
        bool operator==(const Layout &) const = default;
    };
    const auto layout = [&grid] {
        Layout now;
        now.order = grid->DisplayFields();
        for (const QString &field : now.order) {
            const int column = grid->ColumnOf(field);
            if (!grid->isColumnHidden(column)) {
                now.shown.append(field);
                now.widths.append(grid->columnWidth(column));
            }
        }
        now.sort = grid->SortClause();
        return now;
    };
    // Triggers a command by its action name.
    const auto command = [&window](const char *name) { window->alCommands->action(QString::fromLatin1(name))->trigger(); };

    // changed from the designed layout, then saved
    grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(grid->ColumnOf(QStringLiteral("sumdoc"))), 1);
    // Four kinds of change are made before saving: a moved column, an extra shown column, a sort
    // and a width.
    grid->SetColumnShown(QStringLiteral("usercreate"), true);
    grid->ClickTitle(grid->ColumnOf(QStringLiteral("docdate")), false);
    waitForDeferredFetch();
    grid->setColumnWidth(grid->ColumnOf(QStringLiteral("filename")), 333);
    command("alSaveGrid");
    // The snapshot is taken after alSaveGrid, so it is what was saved.
    const Layout saved = layout();
    QCOMPARE(saved.sort, QStringLiteral("f.docdate"));
    QVERIFY(saved.shown.contains(QStringLiteral("usercreate")));

    // changed again, and restored
    grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(grid->ColumnOf(QStringLiteral("fileext"))), 1);
    grid->setColumnWidth(grid->ColumnOf(QStringLiteral("filename")), 150);
    grid->SetColumnShown(QStringLiteral("comment_file"), false);
    grid->ClickTitle(grid->ColumnOf(QStringLiteral("ordnum")), false);
    waitForDeferredFetch();
    // The second round changes the same kinds of things, so the layout differs before restoring.
    QVERIFY(!(layout() == saved));
    command("alRestoreGrid");
    waitForDeferredFetch();
    // Compared part by part, so a failure names the part.
    QCOMPARE(layout().order, saved.order);
    QCOMPARE(layout().shown, saved.shown);
    QCOMPARE(layout().widths, saved.widths);
    QCOMPARE(layout().sort, saved.sort);
    // Restoring the sort also fetches with it.
    QCOMPARE(lastFilter().order, QStringLiteral("f.docdate"));

    // the next start opens with the saved layout
    window = startWindow(QStringLiteral("admin"));
    // startWindow destroyed the old window, so the grid pointer is taken anew. The new window
    // reads the layout from the settings file, which init does not clear between these two starts.
    grid = window->grFiles;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    selectBranch(m_counted.value(51));
    waitForDeferredFetch();
    QCOMPARE(layout().order, saved.order);
    QCOMPARE(layout().shown, saved.shown);
    QCOMPARE(layout().sort, saved.sort);
    // the widths keep their shares of a view that may be a little wider or narrower
    int savedTotal = 0;
    int nowTotal = 0;
    // The totals of the saved and present widths give the scale for the share check.
    for (qsizetype i = 0; i < saved.widths.size(); ++i) {
        savedTotal += saved.widths.at(i);
        nowTotal += layout().widths.at(i);
    }
    // Each width must be within 2 pixels of its saved share of the new total. A column saved at
    // 333 of 1000 pixels, with 1100 now, must be 333 * 1100 / 1000 = 366, give or take 2.
    for (qsizetype i = 0; i < saved.widths.size(); ++i)
        QVERIFY2(qAbs(layout().widths.at(i) - qint64(saved.widths.at(i)) * nowTotal / savedTotal) <= 2,
                 qPrintable(saved.shown.at(i)));

    // reset: the designed columns in the designed order, sorted by name, filling a view
    // wide enough for their titles
    window->resize(1500, 760);
    // At 1500 pixels the view is wide enough for every designed title, so the reset can fill it
    // exactly.
    QTest::qWait(50);
    command("alResetGrid");
    waitForDeferredFetch();
    QStringList designed;
    // The designed fields are the visible column definitions present in the model, in definition
    // order.
    for (const TQiraFileGrid::TColumnDef &def : TQiraFileGrid::ColumnDefs())
        if (def.visible && grid->ColumnOf(def.field) >= 0)
            designed.append(def.field);
    QCOMPARE(layout().shown, designed);
    QCOMPARE(layout().sort, QStringLiteral("f.filename"));
    QCOMPARE(lastFilter().order, QStringLiteral("f.filename"));
    int total = 0;
    for (int width : layout().widths)
        total += width;
    // The reset widths add up exactly to the viewport width.
    QCOMPARE(total, grid->viewport()->width());

    // a damaged saved layout: said so, and the grid stays as it is
    const Layout before = layout();
    // Three damaged forms: truncated JSON, an array instead of an object, and a column entry that
    // is a number.
    for (const QString &damaged : {QStringLiteral("{\"Columns\": [{\"Field\""), QStringLiteral("[1, 2]"),
                                   QStringLiteral("{\"Columns\": [7]}")}) {
        responder.boxes.clear();
        WriteSettingsEntry(QStringLiteral("GridSettings"), QStringLiteral("grFiles"), damaged);
        command("alRestoreGrid");
        // Each form gives exactly one box of kind "window" and leaves the layout exactly as
        // before.
        QCOMPARE(responder.boxes.size(), 1);
        QCOMPARE(responder.boxes.first().kind, QStringLiteral("window"));
        QVERIFY2(responder.boxes.first().text.startsWith(QStringLiteral("Сохраненное состояние таблицы повреждено")),
                 qPrintable(responder.boxes.first().text));
        QVERIFY(layout() == before);
    }
    // nothing saved: said so
    responder.boxes.clear();
    // An empty entry counts as nothing saved and is answered with its own message.
    WriteSettingsEntry(QStringLiteral("GridSettings"), QStringLiteral("grFiles"), QString());
    command("alRestoreGrid");
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes.first().text, QStringLiteral("Сохраненного состояния таблицы нет"));
}

// Rows of the list dropped onto a branch of the tree move there, and so does the file
// sent by "Переместить файл" to the branch chosen for it.
void TestFileListWindow::filesMoveByDragAndByCommand()
{
    // Fresh branches and files on the shared server, so the moves do not touch the seeded lists.
    const QString from = m_server->addBranch(QStringLiteral("Папка до переноса"));
    const QString to = m_server->addBranch(QStringLiteral("Папка после переноса"));
    const QString first = m_server->addFile(from, QStringLiteral("первый"), QStringLiteral("txt"), QByteArrayLiteral("1"));
    const QString second = m_server->addFile(from, QStringLiteral("второй"), QStringLiteral("txt"), QByteArrayLiteral("2"));
    const QString third = m_server->addFile(from, QStringLiteral("третий"), QStringLiteral("txt"), QByteArrayLiteral("3"));
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("admin"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    selectBranch(from);
    waitForDeferredFetch();
    TQiraFileGrid &grid = *window.grFiles;
    // Finds a file's row through the fileid column's edit data, or gives -1 when the file is not
    // listed.
    const auto rowOf = [&](const QString &fileId) {
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            if (grid.model()->index(row, grid.ColumnOf(QStringLiteral("fileid"))).data(Qt::EditRole).toString() == fileId)
                return row;
        return -1;
    };
    // Reads the file's branch straight from the store with a one-row filter, apart from the
    // client's view.
    const auto branchOf = [this](const QString &fileId) {
        TQiraFilter filter;
        filter.FileID = fileId;
        filter.KolRows = 1;
        return m_server->server.store->files(m_server->admin, filter, QStringLiteral("iqFileList")).value(0, QStringLiteral("treeid")).toString();
    };

    // two rows selected and dropped onto the other branch
    grid.selectionModel()->select(grid.model()->index(rowOf(first), 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Adds the third file's row to the selection of the first, leaving the second unselected.
    grid.selectionModel()->select(grid.model()->index(rowOf(third), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The drag data comes from the grid's selection and is owned here.
    std::unique_ptr<QMimeData> dragged(grid.FileDragMimeData());
    QTreeView *tree = window.frmZxTrees->TreeView;
    QModelIndex target;
    // Looks for the target among the tree's top-level rows by displayed name.
    for (int row = 0; row < tree->model()->rowCount(); ++row)
        if (tree->model()->index(row, 0).data().toString() == QStringLiteral("Папка после переноса"))
            target = tree->model()->index(row, 0);
    QVERIFY(target.isValid());
    const QPoint at = tree->visualRect(target).center();
    // Enter, move and drop are sent in turn to the tree's viewport, as a real drag would send
    // them, and the first two must be accepted.
    QDragEnterEvent enter(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &drop);
    // Polled, as the move may be complete only after the drop returns; the unselected second file
    // stays where it was.
    QTRY_COMPARE(branchOf(first), to);
    QCOMPARE(branchOf(third), to);
    QCOMPARE(branchOf(second), from);
    // Only the second file is left in the listed branch.
    QTRY_COMPARE(grid.model()->rowCount(), 1);

    // the command: the current file to the branch chosen for it
    TfmQiraBranchPicker::SetChooser([&to]() -> std::optional<QString> { return to; });
    // The chooser installed just before answers the branch picker with to, and it is removed right
    // after the command.
    grid.setCurrentIndex(grid.model()->index(0, grid.ColumnOf(QStringLiteral("filename"))));
    window.alCommands->action(QStringLiteral("alMoveFile"))->trigger();
    TfmQiraBranchPicker::SetChooser({});
    QCOMPARE(branchOf(second), to);
    // With its last file moved, the list is empty.
    QCOMPARE(grid.model()->rowCount(), 0);
    QVERIFY(responder.boxes.isEmpty());
}

// Every image index has a picture that fills its square at any size, and its disabled
// form is grey and fainter, whatever the style.
void TestFileListWindow::commandPictures()
{
    // Indexes outside 0 to QiraCommandImageCount - 1 give a null icon.
    QVERIFY(QiraCommandIcon(-1).isNull());
    QVERIFY(QiraCommandIcon(QiraCommandImageCount).isNull());
    for (int image = 0; image < QiraCommandImageCount; ++image) {
        const QIcon icon = QiraCommandIcon(image);
        // Two sizes, so a picture must fill its square at either one.
        for (int side : {24, 48}) {
            const QImage normal = icon.pixmap(QSize(side, side)).toImage();
            const QImage disabled = icon.pixmap(QSize(side, side), QIcon::Disabled).toImage();
            QCOMPARE(normal.size(), QSize(side, side));
            qint64 normalInk = 0;
            qint64 disabledInk = 0;
            bool coloured = false;
            bool disabledGrey = true;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const QRgb n = normal.pixel(x, y);
                    const QRgb d = disabled.pixel(x, y);
                    normalInk += qAlpha(n);
                    disabledInk += qAlpha(d);
                    // A pixel counts as coloured when its channels differ; the disabled form must
                    // have no such pixel.
                    coloured = coloured || qRed(n) != qGreen(n) || qGreen(n) != qBlue(n);
                    disabledGrey = disabledGrey && qRed(d) == qGreen(d) && qGreen(d) == qBlue(d);
                }
            }
            // Total alpha must exceed a fifth of a fully opaque square: for a side of 24 that is
            // 255 * 576 / 5 = 29376.
            QVERIFY2(normalInk > 255LL * side * side / 5, qPrintable(QString::number(image)));
            QVERIFY2(coloured, qPrintable(QString::number(image)));
            QVERIFY2(disabledGrey, qPrintable(QString::number(image)));
            // The disabled form carries less total alpha than the normal one, so it is fainter.
            QVERIFY2(disabledInk < normalInk, qPrintable(QString::number(image)));
        }
    }
}

#include "tst_filelist_window.moc"
