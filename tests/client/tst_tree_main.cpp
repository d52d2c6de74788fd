/*
 * Runs the client's main window against the tree fixture's server and checks the branch tree
 * frame, its menus, its commands and its modes, signed in as an administrator or as an ordinary
 * user. init gives each test a fresh root and an empty settings file. Each test then calls
 * startAs, which writes the connection and saved-login entries, creates the window and waits until
 * the tree shows its two top branches. m_boxes records every message box, so tests check box texts
 * and queue the answers. cleanup deletes the window first and then releases the responder, the
 * fixture and the root, the reverse of the order init made them.
 */
#include "tst_treefixture.h"

#include "fmqiraclientmains.h"
#include "fmzxlogin.h"
#include "recordingresponder.h"
#include "zxactions.h"
#include "zxapplication.h"
#include "zxinifile.h"
#include "zxroot.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// What a menu shows: one line per item, "-" for a separator, "(hidden)" after an
// invisible item, submenus indented below their caption.
QStringList menuLines(const QMenu *menu, const QString &indent = {})
{
    // Lines follow the order of menu->actions(), and each submenu's items come right after its
    // caption line.
    QStringList lines;
    for (const QAction *item : menu->actions()) {
        // A separator prints as "-" whatever text it carries, so the expected lists need not know
        // separator captions.
        QString line = indent + (item->isSeparator() ? QStringLiteral("-") : item->text());
        // The suffix also applies to separators, which gives the "- (hidden)" lines expected for
        // an ordinary user's file menu.
        if (!item->isVisible())
            line += QStringLiteral(" (hidden)");
        lines.append(line);
        // Each level of nesting adds two spaces, so the items under "Операции с деревом" are
        // expected as "  Информация о ветви" and so on.
        if (item->menu())
            lines += menuLines(item->menu(), indent + QStringLiteral("  "));
    }
    return lines;
}

// Ends inline label editing by pressing Escape in every visible line editor under the tree view's
// viewport. The commands that create or rename a branch leave such an editor open. A failing
// QVERIFY here returns only from this helper, not from the calling test.
void cancelLabel(const TfrmZxTrees &frame)
{
    for (QLineEdit *editor : frame.TreeView->viewport()->findChildren<QLineEdit *>())
        if (editor->isVisible())
            QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!frame.TreeView->IsEditing());
}

// Matches the action's text exactly and returns the first submenu that matches, or nullptr when no
// submenu has that caption.
QMenu *submenu(const QMenu *menu, const QString &caption)
{
    for (const QAction *item : menu->actions())
        if (item->menu() && item->text() == caption)
            return item->menu();
    return nullptr;
}

} // namespace

// Each slot builds its own window through startAs, so no state carries over between slots except
// the settings folder.
class TestTreeMain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpBuildsTreeAndFollowsSelection();
    void treeSideControls();
    void menus_data();
    void menus();
    void purgeIsForAdministrators_data();
    void purgeIsForAdministrators();
    void commandsReachTheFrame();
    void modesAndCaptions();
    void refreshReopensSelectedBranch();
    void changeUserSelectsBranchAgain();

private:
    // Signs in as login, using the same string as the password, and returns once the tree is
    // built.
    void startAs(const QString &login);
    // Looks a command up in the window's action list by its object name.
    TZxAction *action(const char *name) const { return m_window->alCommands->action(QString::fromLatin1(name)); }
    TfrmZxTrees &frame() const { return *m_window->frmZxTrees; }
    // Turns a branch label from the fixture into the branch id the server gave it.
    QString id(const QString &name) const { return m_tree->ids.value(name); }

    // Created anew in each init and released last in cleanup, after everything that may use the
    // session.
    std::unique_ptr<Tzxroot> m_root;
    // One folder for the whole run. init points the settings file into it and deletes that file
    // before each test.
    QTemporaryDir m_settingsDir;
    std::unique_ptr<TreeFixture> m_tree;
    std::unique_ptr<RecordingResponder> m_boxes;
    // A QPointer, so it becomes null if the window is destroyed elsewhere. The delete in cleanup
    // is then harmless, as it also is in a test that never called startAs.
    QPointer<TfmQiraClientMain> m_window;
};

// Installs a terminate handler that does nothing, once for all tests.
void TestTreeMain::initTestCase() { SetTerminateHandler([] {}); }

void TestTreeMain::init()
{
    m_root = std::make_unique<Tzxroot>();
    // The settings path is set and the old file removed before Init, so entries written by an
    // earlier test's startAs are gone when Init runs.
    SetSettingsFilePath(m_settingsDir.filePath(QStringLiteral("client.ini")));
    QFile::remove(m_settingsDir.filePath(QStringLiteral("client.ini")));
    m_root->Init();
    // The fixture's server and its ids are what startAs connects to and what id() looks up.
    m_tree = std::make_unique<TreeFixture>();
    m_boxes = std::make_unique<RecordingResponder>();
}

void TestTreeMain::cleanup()
{
    // The window goes first, while the responder, the fixture's server and the root it may still
    // use all exist.
    delete m_window;
    // Lets posted events, such as deferred deletions from the window, run before the objects below
    // are released.
    QCoreApplication::processEvents();
    m_boxes.reset();
    m_tree.reset();
    m_root.reset();
}

void TestTreeMain::startAs(const QString &login)
{
    // Points the main window's saved connection at the fixture server's TCP port, which changes
    // from run to run.
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain"),
                       QStringLiteral("{\"CliSettings\":{\"Server\":\"127.0.0.1\",\"Port\":\"%1\",\"Protocol\":\"TCP\"}}")
                           .arg(m_tree->server.host->TcpPort()));
    // Saved credentials with SaveAuth set, so the window signs in from them without showing the
    // login dialog.
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       QStringLiteral("{\"Auth\":{\"SaveAuth\":\"1\",\"Login\":\"%1\",\"Password\":\"%1\"}}").arg(login));
    m_window = new TfmQiraClientMain; // signs in during its creation
    m_window->resize(1000, 700);
    m_window->show();
    // The tree is only built once the window is shown, so the wait below needs an exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The tree is built once, 300 milliseconds after the start.
    QTRY_COMPARE(frame().Model->rowCount(), 2);
    // Signing in and building the tree must not have produced any message box.
    QCOMPARE(m_boxes->boxes.size(), 0);
}

void TestTreeMain::startUpBuildsTreeAndFollowsSelection()
{
    startAs(QStringLiteral("admin"));
    QCOMPARE(childLabels(frame()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    QCOMPARE(selectedLabel(frame()), QStringLiteral("Alpha"));
    // The frame works over the data module's own connection rather than one of its own.
    QCOMPARE(frame().Connection, &m_window->dmQiraClientDatas->cnQiraCli);
    QCOMPARE(frame().AddInfoField, QStringLiteral("kolrights"));
    QVERIFY(frame().IsShowAddInfo);
    // After the build the first branch is selected, and the file list's filter already follows it.
    QCOMPARE(m_window->dmQiraClientDatas->FilterQira.TreeID, id(QStringLiteral("Alpha")));

    // Selecting a branch sets the list's branch and asks for its page count anew.
    m_window->KolPages = 5;
    frame().SelectTree(id(QStringLiteral("Beta")));
    QCOMPARE(m_window->KolPages, qint64(-1));
    QCOMPARE(m_window->dmQiraClientDatas->FilterQira.TreeID, id(QStringLiteral("Beta")));
    // An empty selection (as while the tree is rebuilt) changes nothing.
    m_window->KolPages = 5;
    // Clearing the current index reports a change to an invalid index. The checks below show that
    // the handler leaves both the page count and the branch untouched in that case.
    frame().TreeView->selectionModel()->clearCurrentIndex();
    QCOMPARE(m_window->KolPages, qint64(5));
    QCOMPARE(m_window->dmQiraClientDatas->FilterQira.TreeID, id(QStringLiteral("Beta")));
}

void TestTreeMain::treeSideControls()
{
    startAs(QStringLiteral("admin"));
    // These checks pin the layout: the frame sits in paTree, the search field two levels below it,
    // and paTree is the splitter's first pane.
    QCOMPARE(m_window->frmZxTrees->parentWidget(), m_window->paTree);
    QCOMPARE(m_window->findChild<TfrmZxTrees *>(QStringLiteral("frmZxTrees")), m_window->frmZxTrees);
    QCOMPARE(m_window->edSearchField->parentWidget()->parentWidget(), m_window->paTree);
    QCOMPARE(m_window->btnOpenTree->text(), QStringLiteral("Open"));
    QCOMPARE(m_window->btnOpenTree->menu(), m_window->pmTreeButton);
    QCOMPARE(m_window->btnOpenTree->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(m_window->spClient->widget(0), m_window->paTree);
    QCOMPARE(frame().TreeView->contextMenuPolicy(), Qt::CustomContextMenu);
    // The tree's indentation is expected to be 27 pixels.
    QCOMPARE(frame().TreeView->indentation(), 27);
    // The context menu opens on the tree view.
    QTimer::singleShot(0, [this] {
        QTRY_VERIFY(m_window->pmTree->isVisible());
        m_window->pmTree->close();
    });
    emit frame().TreeView->customContextMenuRequested(QPoint(5, 5));
    // Holds whether or not the menu blocked: the menu must end up closed again.
    QTRY_VERIFY(!m_window->pmTree->isVisible());
}

void TestTreeMain::menus_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("treeButton");
    QTest::addColumn<QStringList>("gridFileItems");
    const QStringList treeStart{
        "Взять в работу всю ветвь файлов (рекурсивно)",
        "Сохранить на сервер и освободить всю ветвь (рекурсивно)",
        "Отменить изменения всех файлов ветви (рекурсивно)",
        "-",
        "Показать файлы ветви рекурсивно",
        "-",
        "Операции с деревом",
        "  Информация о ветви",
        "  -",
        "  Вставить ветвь",
        "  Создать подветвь",
        "  Создать корневую ветвь",
        "  -",
        "  Редактировать ветвь",
        "  -",
        "  Удалить ветвь",
    };
    // The part of the tree menu that follows the purge item, the same for both logins.
    const QStringList treeEnd{
        "  -",
        "  Показать удаленные ветви",
        "  Восстановить удаленную ветвь",
        "Групповые операции",
        "  Взять в работу все файлы ветви",
        "  Сохранить на сервер и освободить файлы ветви",
        "  Отменить изменения файлов ветви",
        "  -",
        "  Получить все файлы в том числе во вложенных ветввях",
        "  Проверить наличие файлов в ветви рекурсивно",
        "  -",
        "  Получить все из каталога",
        "  Проверить на присутствие всех файлов на ПК для данной ветви",
        "  Сравнить файлы ветви с серверными версиями",
        "Сервисные",
        "  Создать превью для всех (рекурсивно)",
        "-",
        "Загрузить каталог на сервер",
        "-",
        "Найти каталог",
        "Найти файл в каталоге",
        "Переместить каталог",
        "-",
        "Сохранить каталог",
        "Синхронизировать каталог",
        "Сверить все данные",
        "-",
    };
    const QStringList treeTailAdmin{"Права", "Обновить", "Режим редактирования"};
    const QStringList treeTailUser{"Права (hidden)", "Обновить", "Режим редактирования"};
    // The purge item sits inside the tree-operations submenu, hence the two leading spaces. Only
    // its visibility differs between the rows.
    const QString purge = QStringLiteral("  Удалить ветвь физически (только для админа)");
    const QStringList gridAdmin{"-", "Физическое удаление файла (только админ)",
                                "Физическое удаление всех файлов (только админ)"};
    const QStringList gridUser{"- (hidden)", "Физическое удаление файла (только админ) (hidden)",
                               "Физическое удаление всех файлов (только админ) (hidden)"};
    // The administrator sees every item. The ordinary user sees the same lines, with the rights
    // and purge items marked hidden.
    QTest::newRow("administrator") << "admin" << (treeStart + QStringList{purge} + treeEnd + treeTailAdmin)
                                   << QStringList{"Вставить ветвь", "Создать подветвь", "-", "Права",
                                                  "Виды прав", "Пользователи", "-", "Обновить"}
                                   << gridAdmin;
    QTest::newRow("ordinary user") << "user" << (treeStart + QStringList{purge + " (hidden)"} + treeEnd + treeTailUser)
                                   << QStringList{"Вставить ветвь", "Создать подветвь", "-", "Права (hidden)",
                                                  "Виды прав", "Пользователи", "-", "Обновить"}
                                   << gridUser;
}

void TestTreeMain::menus()
{
    QFETCH(QString, login);
    QFETCH(QStringList, tree);
    QFETCH(QStringList, treeButton);
    QFETCH(QStringList, gridFileItems);
    startAs(login);
    // Brings visibility and enabled states up to date for the signed-in session before the menus
    // are read.
    m_window->alCommands->UpdateActions();
    QCOMPARE(menuLines(m_window->pmTree), tree);
    // The tree's commands work; commands that never have a handler stay greyed out.
    for (const char *name : {"alInsTree", "alCreateChildTree", "alCreateMaineNode", "alTree_Edit", "alTreeDel",
                             "alUndeleteTree", "alShowDelNodes", "alRefresh", "alEditTree", "alSearch", "alSearchFile"})
        QVERIFY2(action(name)->isEnabled(), name);
    // A hidden command cannot run either.
    QCOMPARE(action("alTreeDelFull")->isEnabled(), login == QStringLiteral("admin"));
    for (const char *name : {"alMoveNode", "alSaveNode", "alSyncNode", "alCheckData"})
        QVERIFY2(!action(name)->isEnabled(), name);
    // The tree menu's default action is the command that takes the whole branch into work.
    QCOMPARE(m_window->pmTree->defaultAction(), action("acWorkAll"));
    QCOMPARE(menuLines(m_window->pmTreeButton), treeButton);
    // The purge items of the file menu and the separator before them.
    const QStringList fileItems = menuLines(submenu(m_window->pmGrid, QStringLiteral("Операции с файлами")));
    // Finds the delete-file item so the purge items can be located relative to it. at > 0 also
    // fails when the item is missing, since indexOf then gives -1.
    const qsizetype at = fileItems.indexOf(QStringLiteral("Удалить файл"));
    QVERIFY(at > 0);
    QCOMPARE(fileItems.mid(at + 2, 3), gridFileItems);
}

void TestTreeMain::purgeIsForAdministrators_data()
{
    QTest::addColumn<QString>("login");
    // demoted changes the role after sign-in, so the action stays enabled while the session no
    // longer belongs to an administrator.
    QTest::addColumn<bool>("demoted"); // the session stops being an administrator's before the command
    QTest::addColumn<QString>("box");  // empty: none
    QTest::addColumn<bool>("purged");
    QTest::newRow("administrator") << "admin" << false
                                   << "Вы уверены, что хотите удалить ветвь ПОЛНОСТЬЮ с названием: Beta ?" << true;
    // For an ordinary user the command is disabled, QAction::trigger does nothing, and so no box
    // appears and nothing is purged.
    QTest::newRow("ordinary user") << "user" << false << "" << false;
    QTest::newRow("no longer an administrator") << "admin" << true << "Эта операция разрешена только администратору!"
                                                << false;
}

void TestTreeMain::purgeIsForAdministrators()
{
    QFETCH(QString, login);
    QFETCH(bool, demoted);
    QFETCH(QString, box);
    QFETCH(bool, purged);
    startAs(login);
    // Editing mode comes first, because in read-only mode the purge would be refused with the
    // read-only message instead.
    action("alEditTree")->trigger();
    frame().SelectTree(id(QStringLiteral("Beta")));
    if (demoted)
        m_root->Sess.RoleID = QStringLiteral("2");
    action("alTreeDelFull")->trigger();
    // The administrator's row shows the confirmation and the demoted row shows the refusal, one
    // box each.
    QCOMPARE(m_boxes->boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QCOMPARE(m_boxes->boxes[0].text, box);
    // A purged branch is gone from the server and from the view alike. A refused purge keeps it in
    // both places.
    QCOMPARE(m_tree->serverBranch(id(QStringLiteral("Beta"))).has_value(), !purged);
    QCOMPARE(nodeNamed(frame(), QStringLiteral("Beta")).isValid(), !purged);
}

void TestTreeMain::commandsReachTheFrame()
{
    startAs(QStringLiteral("admin"));
    // Read-only at first: every editing command says so.
    for (const char *name : {"alInsTree", "alCreateChildTree", "alCreateMaineNode", "alTree_Edit", "alTreeDel",
                             "alUndeleteTree", "alTreeDelFull"}) {
        // Cleared for each command, so that each check sees only the box that command raised.
        m_boxes->boxes.clear();
        action(name)->trigger();
        QVERIFY2(!m_boxes->boxes.isEmpty(), name);
        QCOMPARE(m_boxes->boxes[0].text, TfrmZxTrees::ReadOnlyMessage());
    }
    m_boxes->boxes.clear();
    // Toggles editing on. Every later command in this test runs on an editable tree.
    action("alEditTree")->trigger();
    QVERIFY(!frame().TreeReadOnly());

    // A root branch is added after the existing ones under the default name, and its label opens
    // for editing.
    action("alCreateMaineNode")->trigger();
    QCOMPARE(m_tree->serverChildren(QString()),
             (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), TfrmZxTrees::NewNodeName()}));
    QVERIFY(frame().TreeView->IsEditing());
    // Escape keeps the default name and ends editing, so the next command does not start while an
    // editor is still open.
    cancelLabel(frame());

    frame().SelectTree(id(QStringLiteral("Alpha")));
    action("alCreateChildTree")->trigger();
    QCOMPARE(m_tree->serverChildren(QStringLiteral("Alpha")),
             (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), TfrmZxTrees::NewNodeName()}));
    // The new branch is selected: so is the list's branch.
    QCOMPARE(m_window->dmQiraClientDatas->FilterQira.TreeID, frame().SelectedRec()->Id);

    frame().SelectTree(id(QStringLiteral("A2")));
    // Insert adds a sibling of the selected A2 under Alpha. Alpha then holds two children with the
    // default name, one of them made by the child command above.
    action("alInsTree")->trigger();
    QCOMPARE(m_tree->serverChildren(QStringLiteral("Alpha")).count(TfrmZxTrees::NewNodeName()), 2);

    // Selected again, because creating a branch moves the selection away from A2.
    frame().SelectTree(id(QStringLiteral("A2")));
    action("alTree_Edit")->trigger();
    QVERIFY(frame().TreeView->IsEditing());

    // The queued answer confirms the question that alTreeDel asks.
    m_boxes->answers = {IdOk};
    action("alTreeDel")->trigger();
    QCOMPARE(m_boxes->boxes.last().text, QStringLiteral("Вы уверены, что хотите УДАЛИТЬ ветвь с названием: A2 ?"));
    // Deletion only marks the branch on the server with del = 1. The branch stays there, but the
    // view drops it.
    QCOMPARE(m_tree->serverBranch(id(QStringLiteral("A2")))->del, 1);
    QVERIFY(!nodeNamed(frame(), QStringLiteral("A2")).isValid());

    // Restoring shows the deleted branches, restores and rebuilds the tree.
    action("alShowDelNodes")->trigger();
    QVERIFY(frame().IsShowDel);
    // Gamma is a branch marked deleted in the fixture, so it only shows now that deleted branches
    // are shown.
    QVERIFY(nodeNamed(frame(), QStringLiteral("Gamma")).isValid());
    frame().SelectTree(id(QStringLiteral("Gamma")));
    action("alUndeleteTree")->trigger();
    QCOMPARE(m_boxes->boxes.last().text, QStringLiteral("Вы уверены, что хотите ВОССТАНОВИТЬ ветвь с названием: Gamma ?"));
    QCOMPARE(m_tree->serverBranch(id(QStringLiteral("Gamma")))->del, 0);
    const QModelIndex gamma = nodeNamed(frame(), QStringLiteral("Gamma"));
    QVERIFY(gamma.isValid());
    QCOMPARE(gamma.data(TZxTreeModel::ImageIndexRole).toInt(), 7); // rights, no longer deleted
}

void TestTreeMain::modesAndCaptions()
{
    startAs(QStringLiteral("admin"));
    TZxActionList &actions = *m_window->alCommands;
    // Captions are read after UpdateActions, which sets them from the current modes.
    actions.UpdateActions();
    QCOMPARE(action("alEditTree")->text(), QStringLiteral("Режим редактирования"));
    QCOMPARE(action("alShowDelNodes")->text(), QStringLiteral("Показать удаленные ветви"));
    QCOMPARE(action("alHideTree")->text(), QStringLiteral("Скрыть дерево"));

    action("alEditTree")->trigger();
    QVERIFY(!frame().TreeReadOnly());
    // Dragging is possible only while the tree can be edited.
    QVERIFY(frame().TreeView->dragEnabled());
    actions.UpdateActions();
    QCOMPARE(action("alEditTree")->text(), QStringLiteral("Режим только для чтения"));
    action("alEditTree")->trigger();
    QVERIFY(frame().TreeReadOnly());
    QVERIFY(!frame().TreeView->dragEnabled());

    action("alShowDelNodes")->trigger();
    actions.UpdateActions();
    QCOMPARE(action("alShowDelNodes")->text(), QStringLiteral("Скрыть удаленные ветви"));
    // Showing deleted branches adds Gamma among the top branches, and hiding them rebuilds the
    // tree without it.
    QCOMPARE(childLabels(frame()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    action("alShowDelNodes")->trigger();
    QCOMPARE(childLabels(frame()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));

    // Any value other than -1 shows whether hiding the tree resets the page count.
    m_window->KolPages = 3;
    action("alHideTree")->trigger();
    QVERIFY(m_window->paTree->isHidden());
    QCOMPARE(m_window->KolPages, qint64(-1));
    actions.UpdateActions();
    QCOMPARE(action("alHideTree")->text(), QStringLiteral("Показать дерево"));
    action("alHideTree")->trigger();
    QVERIFY(!m_window->paTree->isHidden());
    // Showing the tree again gives its pane at least 232 pixels. value(0) yields 0 if the splitter
    // had no panes.
    QVERIFY(m_window->spClient->sizes().value(0) >= 232);
    actions.UpdateActions();
    QCOMPARE(action("alHideTree")->text(), QStringLiteral("Скрыть дерево"));
}

void TestTreeMain::refreshReopensSelectedBranch()
{
    startAs(QStringLiteral("admin"));
    // Opens the tree down to the nested branch A1a and selects it.
    frame().FindTree(id(QStringLiteral("A1a")));
    QCOMPARE(selectedLabel(frame()), QStringLiteral("A1a"));
    m_tree->add(QStringLiteral("A0"), QStringLiteral("Alpha")); // someone else adds a branch meanwhile
    action("alRefresh")->trigger();
    // The expected snapshot includes A0, so the refresh fetched the server's new branch, and the
    // branch list under Alpha is rebuilt in the server's order.
    QCOMPARE(viewSnapshot(frame()),
             (QStringList{"Alpha+", "  A0", "  A1+", "    A1a+*", "      A1a-x", "  A2", "Beta"}));
    // The refresh leaves the file list on the branch that was selected before it.
    QCOMPARE(m_window->dmQiraClientDatas->FilterQira.TreeID, id(QStringLiteral("A1a")));

    // A branch gone meanwhile: the rebuilt tree stays at its top.
    m_tree->server.store->purgeBranch(m_tree->admin, id(QStringLiteral("A1a")));
    action("alRefresh")->trigger();
    QCOMPARE(viewSnapshot(frame()), (QStringList{"Alpha*", "Beta"}));
    // Losing the selected branch raises no message box.
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestTreeMain::changeUserSelectsBranchAgain()
{
    startAs(QStringLiteral("admin"));
    frame().FindTree(id(QStringLiteral("A1")));
    // Queued before the trigger, because alChangeUser blocks inside the login dialog. The lambda
    // waits until that dialog is the active modal widget and presses OK, which keeps the saved
    // credentials.
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(qobject_cast<TfmZxLogins *>(QApplication::activeModalWidget()));
        qobject_cast<TfmZxLogins *>(QApplication::activeModalWidget())->btnOk->click();
    });
    action("alChangeUser")->trigger();
    // After signing in again the tree is rebuilt and A1 is selected and opened again.
    QCOMPARE(selectedLabel(frame()), QStringLiteral("A1"));
    QCOMPARE(viewSnapshot(frame()), (QStringList{"Alpha+", "  A1+*", "    A1a", "  A2", "Beta"}));
}

int main(int argc, char **argv)
{
    // The application object must exist before any widget, so it is made before the test object.
    TZxApplication app(argc, argv);
    TestTreeMain test;
    // QTEST_SET_MAIN_SOURCE_PATH records this file's folder before qExec, which lets QFINDTESTDATA
    // find test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tree_main.moc"
