/*
 * Tests the client's "Найти файл" and "Найти каталог" searches against a TransferServer.
 * initTestCase fills that server once for the whole run, so every test shares one branch tree and
 * its files. init gives each test a fresh Tzxroot. cleanup destroys the window before the root and
 * clears the proxy's recorded calls, so each test counts its own GetFileList requests.
 * findsFilesByName drives TQiraSearch directly on a signed-in data module and checks the filter
 * sent over the wire. The other tests open the main window with startWindow and work the modal
 * search window through runSearch and whenModal.
 */
#include "tst_transferfixture.h"

#include "fmqiraclientmains.h"
#include "fmqirasearch.h"
#include "frmzxtrees.h"
#include "qirafilegrid.h"
#include "qirasearch.h"
#include "recordingresponder.h"
#include "whenmodal.h"
#include "zxactions.h"
#include "zxapplication.h"
#include "zxinifile.h"
#include "zxroot.h"
#include "zxtreemodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// "Найти файл" and "Найти каталог" against the real server: what is found and what is
// not, and choosing a result, which opens its branch and makes the file current.
class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; the tree and files it creates are shared, and no test changes
    // them.
    void initTestCase();
    void init();
    void cleanup();
    void findsFilesByName_data();
    void findsFilesByName();
    void choosingByKeyboardOpensTheFile();
    void fileHiddenByTheFilterIsSaidSo();
    void branchSearchOpensTheBranch();
    void searchInTheSelectedBranch();
    void blankTermRefusedAndEscapeCloses();

private:
    // Writes the connection and saved-login entries, then builds the main window and waits until
    // the tree model has rows, which shows that sign-in and the tree load finished.
    TfmQiraClientMain *startWindow(const QString &login);
    // Runs the command; in its window types Term, presses Enter and runs Check.
    void runSearch(const char *command, const QString &term, const std::function<void(TfmQiraSearchs &)> &check);

    // Created once in initTestCase and kept for the whole run; tests reach its store, admin
    // session and recording proxy through it.
    std::unique_ptr<TransferServer> m_server;
    std::unique_ptr<Tzxroot> m_root;
    std::unique_ptr<TfmQiraClientMain> m_window;
    // Lives as long as the test object, so every test writes and reads the same client.ini inside
    // it.
    QTemporaryDir m_settings;
    QString m_building; // Проекты / Стройка
    QString m_deep;     // Проекты / Стройка / Сметы
    // The top branch "Разное", holding a .txt report, a file with no extension and a report marked
    // deleted.
    QString m_misc;
    QString m_summary;  // the file on the third page of m_deep
};

void TestSearch::initTestCase()
{
    SetTerminateHandler([] {});
    m_server = std::make_unique<TransferServer>();
    // addBranch returns the new branch's ID, which is passed as the parent of the next branch to
    // build the chain Проекты / Стройка / Сметы.
    const QString projects = m_server->addBranch(QStringLiteral("Проекты"));
    m_building = m_server->addBranch(QStringLiteral("Стройка"), projects);
    m_deep = m_server->addBranch(QStringLiteral("Сметы"), m_building);
    QList<TQiraRowChange> rows;
    // The numbers are padded to three digits, for example 7 gives "Смета 007", so the names sort
    // in numeric order. The 120 files fill rows 1–120 and the summary becomes row 121: pages of 50
    // give 1–50, 51–100 and 101–121.
    for (int i = 1; i <= 120; ++i)
        rows.append(TransferServer::fileRow(NewID(), m_deep, QStringLiteral("Смета %1").arg(i, 3, 10, QChar(u'0')),
                                            QStringLiteral("xlsx")));
    m_summary = NewID();
    // After every "Смета NNN" in the list's order: on the third page of 50.
    rows.append(TransferServer::fileRow(m_summary, m_deep, QStringLiteral("Сметный отчет итоговый"), QStringLiteral("xlsx")));
    // All 121 rows are written in one batch by the administrator.
    m_server->server.store->applyFileChanges(m_server->admin, rows);

    // Only the administrators' role may read it.
    const QString closed = m_server->addBranch(QStringLiteral("Закрытое"));
    TQiraRowChange grant;
    grant.state = TQiraRowChange::State::Inserted;
    // A rights row for the closed branch with no user name and role "1", with both rtree and rfile
    // set, so only that role's members see the branch and its files.
    grant.values = {{QStringLiteral("tree_rightid"), NewID()}, {QStringLiteral("TreeID"), closed},
                    {QStringLiteral("username"), QString()},   {QStringLiteral("roleid"), QStringLiteral("1")},
                    {QStringLiteral("rtree"), 1},              {QStringLiteral("rfile"), 1}};
    m_server->server.store->applyGrantChanges(m_server->admin, {grant});
    // Created after the grant, so the grant covers only the closed branch.
    m_misc = m_server->addBranch(QStringLiteral("Разное"));
    // The deleted report (del = 1) contains "отчет" but never appears in any expected list, and
    // the searches send IsShowDel false.
    m_server->server.store->applyFileChanges(
        m_server->admin,
        {TransferServer::fileRow(NewID(), closed, QStringLiteral("Сметный отчет закрытый"), QStringLiteral("txt")),
         TransferServer::fileRow(NewID(), m_misc, QStringLiteral("Прочий отчет"), QStringLiteral("txt")),
         TransferServer::fileRow(NewID(), m_misc, QStringLiteral("Щит"), QString()),
         TransferServer::fileRow(NewID(), m_misc, QStringLiteral("Удаленный отчет"), QStringLiteral("txt"),
                                 {{QStringLiteral("del"), 1}})});
}

void TestSearch::init()
{
    m_root = std::make_unique<Tzxroot>();
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root->Init();
}

void TestSearch::cleanup()
{
    // The window goes before the root. qWait(0) processes pending events before the root is
    // destroyed. Clearing the proxy starts the next test with no recorded calls.
    m_window.reset();
    QTest::qWait(0);
    m_root.reset();
    m_server->proxy->clear();
}

TfmQiraClientMain *TestSearch::startWindow(const QString &login)
{
    // The client connects to the proxy's port, so every request it sends is recorded and can be
    // counted with proxy->calls.
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain"),
                       QStringLiteral("{\"CliSettings\":{\"Server\":\"127.0.0.1\",\"Port\":\"%1\",\"Protocol\":\"TCP\"}}")
                           .arg(m_server->proxy->port()));
    // The login is also used as the password.
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       QStringLiteral("{\"Auth\":{\"SaveAuth\":\"1\",\"Login\":\"%1\",\"Password\":\"%1\"}}").arg(login));
    m_window.reset(new TfmQiraClientMain);
    // QTRY_VERIFY returns from the enclosing function on failure, so it sits in a void lambda
    // because startWindow returns a pointer.
    [this] { QTRY_VERIFY(m_window->frmZxTrees->Model->rowCount() > 0); }();
    return m_window.get();
}

// whenModal's handler runs while the search window triggered on the last line is shown. If any
// check in it fails, the handler returns early, so checked stays false and the final QVERIFY also
// fails.
void TestSearch::runSearch(const char *command, const QString &term, const std::function<void(TfmQiraSearchs &)> &check)
{
    bool checked = false;
    whenModal([&](QWidget *modal) {
        auto *window = qobject_cast<TfmQiraSearchs *>(modal);
        QVERIFY(window);
        // Waits for the search field to take focus, so the typed text and the Enter key go to it.
        QTRY_VERIFY(window->edSearchText->hasFocus());
        window->edSearchText->setText(term);
        QTest::keyClick(window->edSearchText, Qt::Key_Return);
        check(*window);
        checked = true;
        // Closes the window if the check left it open, so the action's trigger can return.
        if (window->isVisible())
            window->reject();
    });
    m_window->alCommands->action(QString::fromLatin1(command))->trigger();
    QVERIFY(checked);
}

// Expected results are listed in file-name order as "name.ext @ branch path". With "и", the
// matches are Прочий, итоговый and Щит; Щит has no extension, so no dot is shown. The user never
// sees the closed branch's file.
void TestSearch::findsFilesByName_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("inProjects");
    QTest::addColumn<QStringList>("expected");
    const QString deep = QStringLiteral("Сметный отчет итоговый.xlsx @ Проекты / Стройка / Сметы");
    const QString misc = QStringLiteral("Прочий отчет.txt @ Разное");
    QTest::newRow("not in the branch the user may not read") << "user" << "отчет" << false << QStringList{misc, deep};
    QTest::newRow("administrator reads it") << "admin" << "отчет" << false
                                            << QStringList{misc, QStringLiteral("Сметный отчет закрытый.txt @ Закрытое"), deep};
    QTest::newRow("two letters") << "user" << "от" << false << QStringList{misc, deep};
    QTest::newRow("one letter") << "user" << "и" << false << QStringList{misc, deep, QStringLiteral("Щит @ Разное")};
    QTest::newRow("in one branch and below") << "user" << "отчет" << true << QStringList{deep};
    QTest::newRow("nothing") << "user" << "нет такого" << false << QStringList();
}

void TestSearch::findsFilesByName()
{
    QFETCH(QString, login);
    QFETCH(QString, term);
    QFETCH(bool, inProjects);
    QFETCH(QStringList, expected);
    RecordingResponder responder;
    const std::unique_ptr<TdmQiraClientDatas> data = m_server->signIn(nullptr, login);
    const QString scope = inProjects ? m_building : QString();
    TQiraSearch search(*data, TQiraSearch::TKind::Files, scope, QStringLiteral("Проекты / Стройка"));
    QVERIFY(search.Search(term));
    QStringList found;
    for (const TQiraFound &file : search.Found())
        found.append(file.Name + QStringLiteral(" @ ") + file.BranchPath);
    QCOMPARE(found, expected);
    // The result count stays under any limit, so the result is not marked as cut short.
    QVERIFY(!search.Truncated());
    QVERIFY(responder.boxes.isEmpty());
    // The file list's own request: the server's "contains" term, over its rights.
    const QList<WireProxy::Call> lists = m_server->proxy->calls(QStringLiteral("GetFileList"));
    QCOMPARE(lists.size(), 1);
    const TQiraFilter sent = DecodeQiraFilter(lists.first().text(QStringLiteral("QiraFilter")));
    // The term is wrapped in % for a contains match; for example "от" is sent as (f.filename Like
    // '%от%').
    QCOMPARE(sent.filter, QStringLiteral("(f.filename Like '%") + term + QStringLiteral("%')"));
    QCOMPARE(sent.IsShowAll, !inProjects);
    QCOMPARE(sent.IsRecursive, inProjects);
    QCOMPARE(sent.IsShowDel, false);
}

void TestSearch::choosingByKeyboardOpensTheFile()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("user"));
    // The list shows another page before; the tree has nothing below the top opened.
    window.edCurrentPage->setText(QStringLiteral("1"));
    // "итогов" matches only the summary file.
    runSearch("alSearchFileGrid", QStringLiteral("итогов"), [](TfmQiraSearchs &search) {
        QCOMPARE(search.windowTitle(), QStringLiteral("Найти файл"));
        QCOMPARE(search.grResults->horizontalHeaderItem(0)->text(), QStringLiteral("Файл"));
        QCOMPARE(search.grResults->horizontalHeaderItem(1)->text(), QStringLiteral("Ветвь"));
        QCOMPARE(search.grResults->rowCount(), 1);
        QVERIFY(search.grResults->hasFocus());
        QCOMPARE(search.grResults->item(0, 1)->text(), QStringLiteral("Проекты / Стройка / Сметы"));
        QCOMPARE(search.lbFound->text(), QStringLiteral("Найдено: 1"));
        // Enter on the results grid chooses the row and closes the window.
        QTest::keyClick(search.grResults, Qt::Key_Return);
        QVERIFY(!search.isVisible());
    });
    // Choosing selects the file's branch, makes the file current and moves to the page that shows
    // it. The page field counts from zero, so the third page reads "2". The grid row must match
    // the dataset's current row.
    QCOMPARE(window.SelectedTreeID(), m_deep);
    QCOMPARE(window.dmQiraClientDatas->CurrentFileID(), m_summary);
    QCOMPARE(window.edCurrentPage->text(), QStringLiteral("2"));
    QCOMPARE(window.grFiles->currentIndex().row(), window.dmQiraClientDatas->iqFiles->CurrentRow());
    // On failure, prints the first unexpected message box.
    QVERIFY2(responder.boxes.isEmpty(), qPrintable(responder.boxes.value(0).text));
}

// The person's filter may hide the file in its branch: every page is read, and then
// the person is told instead of left on some other file.
void TestSearch::fileHiddenByTheFilterIsSaidSo()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("user"));
    // Only pdf files pass this filter, so the xlsx summary is on no page of its branch.
    window.dmQiraClientDatas->FilterQira.filter = QStringLiteral("(f.fileext = 'pdf')");
    const TQiraFound found{m_summary, QStringLiteral("Сметный отчет итоговый.xlsx"), m_deep,
                           QStringLiteral("Проекты / Стройка / Сметы")};
    // ShowFound returns false but still selects the branch and shows exactly one message box.
    QVERIFY(!window.ShowFound(found));
    QCOMPARE(window.SelectedTreeID(), m_deep);
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes.first().text,
             QStringLiteral("Файл «Сметный отчет итоговый.xlsx» не показан в списке ветви: его скрывает фильтр, или файл уже удален или перемещен."));
}

void TestSearch::branchSearchOpensTheBranch()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("user"));
    // Upper-case "СТРОЙ" finds "Стройка", so branch search ignores case.
    runSearch("alSearch", QStringLiteral("СТРОЙ"), [](TfmQiraSearchs &search) {
        QCOMPARE(search.windowTitle(), QStringLiteral("Найти каталог"));
        QCOMPARE(search.grResults->rowCount(), 1);
        QCOMPARE(search.grResults->item(0, 0)->text(), QStringLiteral("Стройка"));
        QCOMPARE(search.grResults->item(0, 1)->text(), QStringLiteral("Проекты / Стройка"));
        search.btnChoose->click();
    });
    QCOMPARE(window.SelectedTreeID(), m_building);
    QVERIFY(responder.boxes.isEmpty());
}

void TestSearch::searchInTheSelectedBranch()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("user"));
    // Selecting "Разное" first makes alSearchFile search only that branch and below, as lbScope
    // states.
    window.frmZxTrees->FindTree(m_misc);
    runSearch("alSearchFile", QStringLiteral("отчет"), [](TfmQiraSearchs &search) {
        QCOMPARE(search.lbScope->text(), QStringLiteral("Искать в ветви «Разное» и ее подветвях"));
        QCOMPARE(search.grResults->rowCount(), 1);
        QCOMPARE(search.grResults->item(0, 0)->text(), QStringLiteral("Прочий отчет.txt"));
    });
    // Exactly one file-list request reaches the server during this test.
    QCOMPARE(m_server->proxy->calls(QStringLiteral("GetFileList")).size(), 1);
    QVERIFY(responder.boxes.isEmpty());
}

void TestSearch::blankTermRefusedAndEscapeCloses()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("user"));
    const QString before = window.SelectedTreeID();
    // A term of only spaces is refused with a message box, leaves Choose disabled and sends no
    // GetFileList request.
    runSearch("alSearchFileGrid", QStringLiteral("  "), [&responder](TfmQiraSearchs &search) {
        QCOMPARE(responder.boxes.size(), 1);
        QCOMPARE(responder.boxes.first().text, QStringLiteral("Введите часть названия для поиска."));
        QVERIFY(!search.btnChoose->isEnabled());
        // Each box is announced by its label.
        QCOMPARE(search.edSearchText->accessibleName(), QStringLiteral("Название файла содержит:"));
        // Every label that has a buddy must give that buddy an accessible name; on failure, the
        // label's text is printed.
        for (QLabel *label : search.findChildren<QLabel *>())
            if (label->buddy())
                QVERIFY2(!label->buddy()->accessibleName().isEmpty(), qPrintable(label->text()));
        // Escape closes the window without a choice, so the selected branch stays as it was.
        QTest::keyClick(&search, Qt::Key_Escape);
        QVERIFY(!search.isVisible());
    });
    QCOMPARE(window.SelectedTreeID(), before);
    QVERIFY(m_server->proxy->calls(QStringLiteral("GetFileList")).isEmpty());
}

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
