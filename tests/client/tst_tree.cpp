/*
 * Qt Test suite that drives a TfrmZxTrees frame against a TreeFixture server holding a small
 * branch tree, with branches such as Alpha, Beta, A1 and A1a-x. Before each test, init builds a
 * fresh fixture, an admin connection, a frame bound to that connection and a RecordingResponder,
 * then loads the top level. Cleanup tears these down in the reverse order. Tests act through frame
 * methods, simulated keys, mouse presses and drag events sent to the view's viewport. They then
 * compare the view snapshot, the server's stored branches and the boxes the responder recorded.
 * Data-driven tests pair each slot with a _data slot whose rows QTest runs one at a time.
 */
#include "tst_treefixture.h"

#include "dmzxtrees.h"
#include "recordingresponder.h"
#include "zxapplication.h"
#include "zxdataset.h"
#include "zxerror.h"
#include "zxtreeimages.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <functional>

namespace {

// Runs the step; true when it raised one of the system's errors.
bool raises(const std::function<void()> &step)
{
    // Only EZxError counts as raised; any other exception leaves this helper and aborts the test
    // instead of yielding false.
    try {
        step();
    } catch (const EZxError &) {
        return true;
    }
    return false;
}

// Finds the in-place label editor as a visible QLineEdit among the viewport's children, so a
// hidden editor left from earlier editing is skipped. Returns null when no label is being edited.
QLineEdit *labelEditor(const TfrmZxTrees &frame)
{
    for (QLineEdit *editor : frame.TreeView->viewport()->findChildren<QLineEdit *>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Confirms or cancels the open label editor and lets the editor go.
void finishEditing(const TfrmZxTrees &frame, const QString *text)
{
    QLineEdit *editor = labelEditor(frame);
    // QVERIFY returns from this helper only, so on failure the calling test goes on with a
    // recorded failure.
    QVERIFY(editor);
    // A non-null text is typed and committed with Return, while a null text cancels with Escape,
    // leaving the label as it was.
    if (text) {
        editor->setText(*text);
        QTest::keyClick(editor, Qt::Key_Return);
    } else {
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    // Lets the commit or cancel, and anything it queued, run before the caller checks the view or
    // the server.
    QCoreApplication::processEvents();
    // processEvents does not run deleteLater requests, so they are delivered explicitly and the
    // closed editor is destroyed before the next step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Passes the address of the caller's text, which only has to live for this call.
void confirmLabel(const TfrmZxTrees &frame, const QString &text) { finishEditing(frame, &text); }
void cancelLabel(const TfrmZxTrees &frame) { finishEditing(frame, nullptr); }

// Centre of the node's rectangle in viewport coordinates, where the mouse and drag events are
// sent; the node must be shown for the point to land on it.
QPoint centreOf(const TfrmZxTrees &frame, const QModelIndex &node) { return frame.TreeView->visualRect(node).center(); }

// A press on the node, as the start of a drag, and its release; the node is not the
// selected one, so the release starts no label editing.
void pressOn(const TfrmZxTrees &frame, const QModelIndex &node)
{
    // Both events go to the viewport, which receives the view's mouse input; the test checks
    // afterwards that the press made this node the drag source.
    QTest::mousePress(frame.TreeView->viewport(), Qt::LeftButton, {}, centreOf(frame, node));
    QTest::mouseRelease(frame.TreeView->viewport(), Qt::LeftButton, {}, centreOf(frame, node));
}

// A drag entering the view and moving to the point, as the platform delivers it: the
// movement reaches only a widget that accepted the entry. True when the view would
// take the drop there. Every drag ends with dropAt or dragLeave.
bool dragOver(const TfrmZxTrees &frame, const QMimeData *data, const QPoint &at)
{
    // Constructed events start accepted, so each is ignored first; afterwards isAccepted reflects
    // only what the view decided.
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(frame.TreeView->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QApplication::sendEvent(frame.TreeView->viewport(), &move);
    // Only the move's acceptance is returned, because it says whether a drop at this point would
    // be taken.
    return move.isAccepted();
}

void dragLeave(const TfrmZxTrees &frame)
{
    // Sent so the view ends the drag, whether or not it took the entry.
    QDragLeaveEvent leave;
    QApplication::sendEvent(frame.TreeView->viewport(), &leave);
}

void dropAt(const TfrmZxTrees &frame, const QMimeData *data, const QPoint &at)
{
    // QDropEvent takes a QPointF position, so the integer point is converted.
    QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.TreeView->viewport(), &drop);
    dragLeave(frame); // the drop ends the drag also where nobody took the entry
}

QPoint emptySpace(const TfrmZxTrees &frame)
{
    // A point ten pixels in from the bottom-left corner of the viewport. It relies on the shown
    // rows not reaching that far down, so no node lies under it.
    const QRect area = frame.TreeView->viewport()->rect();
    return {area.left() + 10, area.bottom() - 10};
}

} // namespace

// Qt Test runs each private slot as a test, calling init before and cleanup after each; a slot
// with a _data twin runs once per data row.
class TestTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void topLevelAndLazyLoading();
    void imagesFromServer();
    void imagesOfRows_data();
    void imagesOfRows();
    void findTree_data();
    void findTree();
    void selectTreeOnlyFindsLoaded();
    void searchAndAddLeaveViewAlone();
    void createRootSiblingAndChild();
    void renameAndRefusedRename();
    void deleteAndRestore_data();
    void deleteAndRestore();
    void purge_data();
    void purge();
    void dragAndDrop_data();
    void dragAndDrop();
    void readOnlyMode_data();
    void readOnlyMode();
    void noSelection_data();
    void noSelection();
    void keysInEditMode_data();
    void keysInEditMode();
    void failedCallsLeaveViewUnchanged_data();
    void failedCallsLeaveViewUnchanged();

private:
    // Turns a fixture label into its server id through the fixture's name table; an unknown label
    // yields an empty string.
    QString id(const QString &name) const { return m_tree->ids.value(name); }
    QModelIndex node(const QString &label) const { return nodeNamed(*m_frame, label); }
    // Runs a command named in a data row.
    void runCommand(const QString &command);

    // Owned here and reset in cleanup in the reverse order of creation, so the frame never
    // outlives the connection it was given.
    std::unique_ptr<TreeFixture> m_tree;
    std::unique_ptr<TZxConnection> m_admin;
    std::unique_ptr<TfrmZxTrees> m_frame;
    std::unique_ptr<RecordingResponder> m_boxes;
};

void TestTree::init()
{
    m_tree = std::make_unique<TreeFixture>();
    // The frame gets this connection as a raw pointer, so the connection has to stay alive as long
    // as the frame.
    m_admin = m_tree->connect(QStringLiteral("admin"));
    m_frame = makeTreeFrame(m_admin.get());
    // Mouse and drag helpers need laid-out rows with real rectangles, which exist only once the
    // window is shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    m_boxes = std::make_unique<RecordingResponder>();
    // Loads the top level, which the tests then inspect or change.
    m_frame->InitTree();
}

void TestTree::cleanup()
{
    // Delivers events still queued by the test while the frame and connection they may touch still
    // exist.
    QCoreApplication::processEvents();
    // The frame goes first because it holds raw pointers to the connection; the fixture goes last
    // because the connection was made from it.
    m_frame.reset();
    m_boxes.reset();
    m_admin.reset();
    m_tree.reset();
}

void TestTree::topLevelAndLazyLoading()
{
    // The deleted branch Gamma stays hidden here, because the frame is not set to show deleted
    // branches.
    QCOMPARE(childLabels(*m_frame), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // Loading the top level selects its first node.
    QCOMPARE(selectedLabel(*m_frame), QStringLiteral("Alpha"));
    QCOMPARE(m_frame->SelectedRec()->Id, id(QStringLiteral("Alpha")));
    // Children are not read before the branch is opened; the count gives the button.
    const QModelIndex alpha = node(QStringLiteral("Alpha"));
    // Before the first opening the node has no rows, yet it reports children because its stored
    // child count is positive.
    QCOMPARE(m_frame->Model->rowCount(alpha), 0);
    QVERIFY(m_frame->Model->hasChildren(alpha));
    QVERIFY(!m_frame->Model->hasChildren(node(QStringLiteral("Beta"))));

    // Expanding the node is what reads its children from the server.
    m_frame->TreeView->expand(alpha);
    QCOMPARE(childLabels(*m_frame, alpha), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    const ItemRec *a1 = m_frame->Rec(node(QStringLiteral("A1")));
    QCOMPARE(a1->Parent, id(QStringLiteral("Alpha")));
    // A1 has one child on the server, A1a, which the last part of this test marks deleted.
    QCOMPARE(a1->CCount, qint64(1));
    QVERIFY(!a1->Del);

    // The second opening asks again and shows only the second answer.
    m_tree->server.store->renameBranch(m_tree->admin, id(QStringLiteral("A1")), QStringLiteral("A1 renamed"));
    m_tree->add(QStringLiteral("A3"), QStringLiteral("Alpha"));
    // Collapsing and expanding again asks the server anew, and the rows from the first answer are
    // replaced rather than kept alongside the new ones.
    m_frame->TreeView->collapse(alpha);
    m_frame->TreeView->expand(alpha);
    QCOMPARE(childLabels(*m_frame, alpha),
             (QStringList{QStringLiteral("A1 renamed"), QStringLiteral("A2"), QStringLiteral("A3")}));

    // A positive count whose children are gone meanwhile: the opening shows nothing
    // and the button goes.
    const QModelIndex a1Node = node(QStringLiteral("A1 renamed"));
    QVERIFY(m_frame->Model->hasChildren(a1Node));
    // Deleting A1a on the server leaves A1 with a stale child count of 1.
    m_tree->server.store->markBranchDeleted(m_tree->admin, id(QStringLiteral("A1a")), 1);
    m_frame->TreeView->expand(a1Node);
    QCOMPARE(m_frame->Model->rowCount(a1Node), 0);
    QVERIFY(!m_frame->Model->hasChildren(a1Node));
    // A stale count gives an empty branch, with no message box.
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestTree::imagesFromServer()
{
    // Deleted branches appear only after the flag is set and the tree is loaded again.
    m_frame->IsShowDel = true;
    m_frame->InitTree();
    QCOMPARE(childLabels(*m_frame),
             (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    // Collects the normal, selected and expanded image indexes of a node, in that order.
    const auto images = [this](const QString &label) {
        const QModelIndex index = node(label);
        return QList<int>{index.data(TZxTreeModel::ImageIndexRole).toInt(),
                          index.data(TZxTreeModel::SelectedIndexRole).toInt(),
                          index.data(TZxTreeModel::ExpandedIndexRole).toInt()};
    };
    // Each kind of branch uses three consecutive images, normal, then selected, then expanded: 1,
    // 2 and 3 for a plain branch.
    QCOMPARE(images(QStringLiteral("Alpha")), (QList<int>{1, 2, 3}));
    QCOMPARE(images(QStringLiteral("Beta")), (QList<int>{7, 8, 9}));   // a rights entry
    QCOMPARE(images(QStringLiteral("Gamma")), (QList<int>{4, 5, 6})); // deleted wins over rights
    QVERIFY(m_frame->Rec(node(QStringLiteral("Gamma")))->Del);
    QVERIFY(!m_frame->Rec(node(QStringLiteral("Beta")))->Del);
}

// Each row gives the rights text and delete mark of one server row, together with the expected
// normal image and Del flag. For example, " 0 " reads as zero and gives image 1, "n/a" counts as
// rights and gives 7, and mark 1 gives 4 whatever the rights. Marks 2 and null are not deleted.
void TestTree::imagesOfRows_data()
{
    QTest::addColumn<QString>("kolrights");
    QTest::addColumn<QVariant>("del");
    QTest::addColumn<int>("normal");
    QTest::addColumn<bool>("isDel");
    QTest::newRow("no rights") << "0" << QVariant(0) << 1 << false;
    QTest::newRow("zero with spaces") << " 0 " << QVariant(0) << 1 << false;
    QTest::newRow("empty rights") << "" << QVariant(0) << 1 << false;
    QTest::newRow("rights") << "3" << QVariant(0) << 7 << false;
    QTest::newRow("rights with spaces") << " 3 " << QVariant(0) << 7 << false;
    QTest::newRow("any other text") << "n/a" << QVariant(0) << 7 << false;
    QTest::newRow("deleted without rights") << "0" << QVariant(1) << 4 << true;
    QTest::newRow("deleted with rights") << "12" << QVariant(1) << 4 << true;
    QTest::newRow("delete mark 2") << "0" << QVariant(2) << 1 << false;
    QTest::newRow("delete mark null") << "0" << QVariant() << 1 << false;
}

void TestTree::imagesOfRows()
{
    QFETCH(QString, kolrights);
    QFETCH(QVariant, del);
    QFETCH(int, normal);
    QFETCH(bool, isDel);
    // A table as another server might send it: the rights count as text, the mark in a
    // column named differently.
    TZxTable table;
    table.Name = QStringLiteral("iqTree");
    table.Fields = {TZxFieldDef::Text(QStringLiteral("treeid"), 100),
                    TZxFieldDef::Text(QStringLiteral("parent_treeid"), 100),
                    TZxFieldDef::Text(QStringLiteral("treename"), 100), TZxFieldDef::Int32(QStringLiteral("ccount")),
                    TZxFieldDef::Text(QStringLiteral("kolrights"), 20), TZxFieldDef::Int32(QStringLiteral("mark"))};
    // The first row has a parent and no children. The second has a null parent and a child count
    // of 5, so it should get an expand button.
    table.Rows = {{QStringLiteral("t1"), QStringLiteral("p1"), QStringLiteral("Один"), 0, kolrights, del},
                  {QStringLiteral("t2"), QVariant(), QStringLiteral("Два"), 5, QStringLiteral("0"), 0}};
    // The frame's table is filled directly from this table, with no server call involved.
    m_frame->dmZxTrees->mtTree->LoadFromTable(table);
    // The frame reads the delete mark from the column named here.
    m_frame->SetDelField(QStringLiteral("mark"));
    // The model is emptied and the top level is rebuilt from the table. Both rows show at the top
    // level, whatever their parent column holds.
    m_frame->Model->Clear();
    m_frame->Expand(QModelIndex());

    const QModelIndex first = m_frame->Model->index(0, 0);
    QCOMPARE(first.data().toString(), QStringLiteral("Один"));
    QCOMPARE(first.data(TZxTreeModel::ImageIndexRole).toInt(), normal);
    // Selected and expanded images follow the normal one at +1 and +2; for a deleted row that is
    // 4, 5 and 6.
    QCOMPARE(first.data(TZxTreeModel::SelectedIndexRole).toInt(), normal + 1);
    QCOMPARE(first.data(TZxTreeModel::ExpandedIndexRole).toInt(), normal + 2);
    const ItemRec *rec = m_frame->Rec(first);
    QCOMPARE(rec->Id, QStringLiteral("t1"));
    QCOMPARE(rec->Parent, QStringLiteral("p1"));
    QCOMPARE(rec->Del, isDel);
    // A child count of 0 gives no expand button.
    QVERIFY(!m_frame->Model->hasChildren(first));
    const QModelIndex second = m_frame->Model->index(1, 0);
    // A null parent column reads as an empty string.
    QCOMPARE(m_frame->Rec(second)->Parent, QString());
    QCOMPARE(m_frame->Rec(second)->CCount, qint64(5));
    QVERIFY(m_frame->Model->hasChildren(second));
    // The top level was built with nothing selected: its first node is selected.
    QCOMPARE(m_frame->SelectedNode(), first);

    // A blank delete-field name reads as "Del".
    m_frame->SetDelField(QStringLiteral("  "));
    // The blank name is replaced by the default column name, not stored as given.
    QCOMPARE(m_frame->DelField(), QStringLiteral("Del"));
}

// Each snapshot line indents two spaces per level below the top. A plus marks an opened branch and
// a star marks the selected row, so every row's selected label matches its starred line.
void TestTree::findTree_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("deletedFirst"); // marked deleted on the server before
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("view");
    // A1a-x is reached through Alpha, A1 and A1a, each opened on the way; A2 and Beta stay closed.
    QTest::newRow("deep branch") << "A1a-x" << ""
                                 << "A1a-x"
                                 << QStringList{"Alpha+", "  A1+", "    A1a+", "      A1a-x+*", "        Leaf", "  A2",
                                                "Beta"};
    // With A1 deleted, the path cannot go below Alpha, so the search stops there: Alpha is opened
    // and stays selected.
    QTest::newRow("path breaks off") << "A1a" << "A1" << "Alpha"
                                     << QStringList{"Alpha+*", "  A2", "Beta"};
    // The empty target is replaced by a fresh id that no branch has, so nothing changes.
    QTest::newRow("unknown branch") << "" << "" << "Alpha" << QStringList{"Alpha*", "Beta"};
    QTest::newRow("top-level ancestor not in view") << "G1" << "" << "Alpha" << QStringList{"Alpha*", "Beta"};
}

void TestTree::findTree()
{
    QFETCH(QString, target);
    QFETCH(QString, deletedFirst);
    QFETCH(QString, selected);
    QFETCH(QStringList, view);
    if (!deletedFirst.isEmpty())
        m_tree->server.store->markBranchDeleted(m_tree->admin, id(deletedFirst), 1);
    int selections = 0;
    // Counts changes of the current node while FindTree opens the path.
    connect(m_frame->TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [&selections] { ++selections; });

    // NewID gives an id the server cannot know, which stands for the unknown-branch row.
    m_frame->FindTree(target.isEmpty() ? NewID() : id(target));
    QCOMPARE(viewSnapshot(*m_frame), view);
    QCOMPARE(selectedLabel(*m_frame), selected);
    // After the search the view still repaints.
    QVERIFY(m_frame->TreeView->updatesEnabled());
    if (target == QStringLiteral("A1a-x")) {
        // Arr holds the path from the target up to its top-level ancestor, target first: 4 ids
        // here.
        QCOMPARE(m_frame->Arr, (QStringList{id(QStringLiteral("A1a-x")), id(QStringLiteral("A1a")), id(QStringLiteral("A1")),
                                            id(QStringLiteral("Alpha"))}));
        // Every step is an ordinary selection change (Alpha was selected already).
        QCOMPARE(selections, 3);
    }
    // An unknown id leaves the path empty.
    if (target.isEmpty())
        QVERIFY(m_frame->Arr.isEmpty());
}

void TestTree::selectTreeOnlyFindsLoaded()
{
    // A1 is not loaded yet, so selecting it by id finds nothing and the selection stays on Alpha.
    m_frame->SelectTree(id(QStringLiteral("A1")));
    QCOMPARE(selectedLabel(*m_frame), QStringLiteral("Alpha"));
    m_frame->TreeView->expand(node(QStringLiteral("Alpha")));
    // Whitespace around the id is ignored once the branch is loaded.
    m_frame->SelectTree(QStringLiteral("  ") + id(QStringLiteral("A1")) + QStringLiteral(" "));
    QCOMPARE(selectedLabel(*m_frame), QStringLiteral("A1"));
    // Selecting a branch neither opens it nor reads its children.
    QVERIFY(!m_frame->TreeView->isExpanded(node(QStringLiteral("A1"))));
    QCOMPARE(m_frame->Model->rowCount(node(QStringLiteral("A1"))), 0);
}

void TestTree::searchAndAddLeaveViewAlone()
{
    const QStringList before = viewSnapshot(*m_frame);
    const QString newId = NewID();
    // AddTreeNode stores the branch on the server under the id given, but adds nothing to the
    // view.
    m_frame->AddTreeNode(QStringLiteral("Extra"), id(QStringLiteral("Alpha")), newId);
    QCOMPARE(viewSnapshot(*m_frame), before);
    QCOMPARE(m_tree->serverBranch(newId)->parent, id(QStringLiteral("Alpha")));
    // SearchNode trims both the parent id and the name, then returns the id of the matching child
    // on the server.
    QCOMPARE(m_frame->SearchNode(QStringLiteral(" ") + id(QStringLiteral("Alpha")) + QStringLiteral("\t"),
                                 QStringLiteral("  Extra ")),
             newId);
    // An empty parent searches the top level.
    QCOMPARE(m_frame->SearchNode(QString(), QStringLiteral("Beta")), id(QStringLiteral("Beta")));
    // No match gives an empty string.
    QCOMPARE(m_frame->SearchNode(id(QStringLiteral("Alpha")), QStringLiteral("Nothing")), QString());
}

void TestTree::createRootSiblingAndChild()
{
    m_frame->SetTreeReadOnly(false);
    // Every node made by the create commands starts with this name.
    const QString newName = TfrmZxTrees::NewNodeName();

    // A root with a deep branch selected goes to the end of the top level.
    m_frame->FindTree(id(QStringLiteral("A1a")));
    // Even with a deep branch selected, a root is appended after the last top-level node.
    m_frame->CreateRoot();
    QModelIndex created = m_frame->SelectedNode();
    QVERIFY(!created.parent().isValid());
    QCOMPARE(created.row(), m_frame->Model->rowCount() - 1);
    QCOMPARE(created.data().toString(), newName);
    // A new node gets images 0, 2 and 3, unlike the consecutive triples of loaded rows.
    QCOMPARE(created.data(TZxTreeModel::ImageIndexRole).toInt(), 0);
    QCOMPARE(created.data(TZxTreeModel::SelectedIndexRole).toInt(), 2);
    QCOMPARE(created.data(TZxTreeModel::ExpandedIndexRole).toInt(), 3);
    QVERIFY(m_frame->TreeView->IsEditing());
    QString rootId = m_frame->SelectedRec()->Id;
    // New ids are 32 characters long.
    QCOMPARE(rootId.size(), 32);
    // The branch exists on the server, with an empty parent, before its label is edited.
    QCOMPARE(m_tree->serverBranch(rootId)->parent, QString());
    cancelLabel(*m_frame);
    // A cancelled label leaves the default name, in the view and on the server.
    QCOMPARE(m_frame->SelectedNode().data().toString(), newName);
    QCOMPARE(m_tree->serverBranch(rootId)->name, newName);

    // A child of a collapsed branch comes after the children read first.
    m_frame->InitTree();
    QCOMPARE(selectedLabel(*m_frame), QStringLiteral("Alpha"));
    QVERIFY(!m_frame->TreeView->isExpanded(node(QStringLiteral("Alpha"))));
    // NewChild first opens Alpha, reading A1 and A2, and only then appends the new node, so it
    // ends up last.
    m_frame->NewChild();
    const QModelIndex alpha = node(QStringLiteral("Alpha"));
    QVERIFY(m_frame->TreeView->isExpanded(alpha));
    QCOMPARE(childLabels(*m_frame, alpha), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), newName}));
    QCOMPARE(m_frame->SelectedNode().parent(), alpha);
    const QString childId = m_frame->SelectedRec()->Id;
    QCOMPARE(m_frame->SelectedRec()->Parent, id(QStringLiteral("Alpha")));
    QCOMPARE(m_tree->serverBranch(childId)->parent, id(QStringLiteral("Alpha")));
    // Confirming the label writes the new name to the server.
    confirmLabel(*m_frame, QStringLiteral("Child"));
    QCOMPARE(m_tree->serverBranch(childId)->name, QStringLiteral("Child"));

    // A sibling of a branch made in this run gets the parent it was made under.
    m_frame->NewTree();
    const QString siblingId = m_frame->SelectedRec()->Id;
    QCOMPARE(m_tree->serverBranch(siblingId)->parent, id(QStringLiteral("Alpha")));
    QCOMPARE(m_frame->SelectedRec()->Parent, id(QStringLiteral("Alpha")));
    QCOMPARE(childLabels(*m_frame, alpha),
             (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("Child"), newName}));
    cancelLabel(*m_frame);

    // A sibling of a loaded branch gets the server's parent, and of a top-level one the
    // top level.
    m_frame->SelectTree(id(QStringLiteral("A1")));
    m_frame->NewTree();
    QCOMPARE(m_tree->serverBranch(m_frame->SelectedRec()->Id)->parent, id(QStringLiteral("Alpha")));
    cancelLabel(*m_frame);
    // Beta is top-level, so its sibling goes to the top level with an empty parent.
    m_frame->SelectTree(id(QStringLiteral("Beta")));
    m_frame->NewTree();
    QVERIFY(!m_frame->SelectedNode().parent().isValid());
    QCOMPARE(m_tree->serverBranch(m_frame->SelectedRec()->Id)->parent, QString());
    cancelLabel(*m_frame);
    QVERIFY(m_boxes->boxes.isEmpty());
}

void TestTree::renameAndRefusedRename()
{
    m_frame->SetTreeReadOnly(false);
    m_frame->SelectTree(id(QStringLiteral("Beta")));
    // Edit opens the label editor on the selected branch, here Beta.
    m_frame->Edit();
    QVERIFY(m_frame->TreeView->IsEditing());
    confirmLabel(*m_frame, QStringLiteral("Beta renamed"));
    QCOMPARE(node(QStringLiteral("Beta renamed")), m_frame->SelectedNode());
    QCOMPARE(m_tree->serverBranch(id(QStringLiteral("Beta")))->name, QStringLiteral("Beta renamed"));

    // The server refuses a blank name: the label stays and the failure reaches the
    // handler of uncaught failures.
    m_frame->Edit();
    confirmLabel(*m_frame, QStringLiteral("   "));
    // The refusal raised inside the view's own handling travels through the event loop to the
    // application's handler, which records it as an uncaught box.
    QCoreApplication::processEvents();
    QCOMPARE(m_frame->SelectedNode().data().toString(), QStringLiteral("Beta renamed"));
    QCOMPARE(m_tree->serverBranch(id(QStringLiteral("Beta")))->name, QStringLiteral("Beta renamed"));
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].kind, QStringLiteral("uncaught"));
    QVERIFY2(m_boxes->boxes[0].text.contains(QStringLiteral("пустое название")), qPrintable(m_boxes->boxes[0].text));
}

// isDel picks the operation: true deletes Beta, false restores Gamma. delOnServer is the expected
// mark afterwards, and removed says whether the node left the view. For example, a confirmed
// delete gives mark 1 and removes the node, while a refused one keeps mark 0 and the node.
void TestTree::deleteAndRestore_data()
{
    QTest::addColumn<bool>("isDel");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("delOnServer");
    QTest::addColumn<bool>("removed");
    const QString deleteQuestion = QStringLiteral("Вы уверены, что хотите УДАЛИТЬ ветвь с названием: Beta ?");
    const QString restoreQuestion = QStringLiteral("Вы уверены, что хотите ВОССТАНОВИТЬ ветвь с названием: Gamma ?");
    QTest::newRow("delete") << true << IdOk << deleteQuestion << 1 << true;
    QTest::newRow("delete refused") << true << IdCancel << deleteQuestion << 0 << false;
    QTest::newRow("restore") << false << IdOk << restoreQuestion << 0 << true;
    QTest::newRow("restore refused") << false << IdCancel << restoreQuestion << 1 << false;
}

void TestTree::deleteAndRestore()
{
    QFETCH(bool, isDel);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(int, delOnServer);
    QFETCH(bool, removed);
    m_frame->SetTreeReadOnly(false);
    const QString branch = isDel ? QStringLiteral("Beta") : QStringLiteral("Gamma");
    // Gamma is deleted, so it is shown only after loading again with deleted branches visible.
    if (!isDel) {
        m_frame->IsShowDel = true;
        m_frame->InitTree();
    }
    m_frame->SelectTree(id(branch));
    // One preset answer for the single question each operation asks.
    m_boxes->answers = {answer};
    if (isDel)
        m_frame->Delete(true);
    else
        m_frame->UndeleteNode();
    // The question is asked in every row, including the refused ones.
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].kind, QStringLiteral("okcancel"));
    QCOMPARE(m_boxes->boxes[0].caption, QStringLiteral("Удаление"));
    QCOMPARE(m_boxes->boxes[0].text, question);
    QCOMPARE(m_tree->serverBranch(id(branch))->del, delOnServer);
    QCOMPARE(node(branch).isValid(), !removed);
}

void TestTree::purge_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("purged");
    QTest::newRow("administrator") << "admin" << true;
    QTest::newRow("ordinary user") << "user" << false;
}

void TestTree::purge()
{
    QFETCH(QString, login);
    QFETCH(bool, purged);
    // Branches are purged only for the administrator; an ordinary user's connection is expected to
    // fail the call.
    std::unique_ptr<TZxConnection> connection = m_tree->connect(login);
    // The frame takes the connection as a raw pointer, so it is pointed back at the admin
    // connection before this one is destroyed at the end of the test.
    m_frame->Connection = connection.get();
    m_frame->InitTree();
    m_frame->SetTreeReadOnly(false);
    m_frame->FindTree(id(QStringLiteral("A1")));
    const QStringList before = viewSnapshot(*m_frame);
    // The question comes before the server call, so it is recorded for both logins.
    const bool failed = raises([this] { m_frame->DeleteFull(); });
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].caption, QStringLiteral("Удаление"));
    QCOMPARE(m_boxes->boxes[0].text, QStringLiteral("Вы уверены, что хотите удалить ветвь ПОЛНОСТЬЮ с названием: A1 ?"));
    QCOMPARE(failed, !purged);
    QCOMPARE(m_tree->serverBranch(id(QStringLiteral("A1"))).has_value(), !purged);
    // Purging removes A1 together with its descendant A1a-x on the server.
    QCOMPARE(m_tree->serverBranch(id(QStringLiteral("A1a-x"))).has_value(), !purged);
    if (purged) {
        QVERIFY(!node(QStringLiteral("A1")).isValid());
        // With A1 gone, only A2 remains under Alpha.
        QCOMPARE(childLabels(*m_frame, node(QStringLiteral("Alpha"))), QStringList{QStringLiteral("A2")});
    } else {
        QCOMPARE(viewSnapshot(*m_frame), before);
    }
    m_frame->Connection = m_admin.get();
}

// Source and target are labels. An empty target means empty space below the rows, and origin picks
// the drag payload. moved says whether the branch should change parent.
void TestTree::dragAndDrop_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target"); // empty: empty space
    QTest::addColumn<QString>("origin"); // "own", "other tree", "other control"
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("moved");
    QTest::newRow("onto another branch") << "A2" << "Beta" << "own" << false << true;
    QTest::newRow("onto a branch of another level") << "A1a" << "A2" << "own" << false << true;
    QTest::newRow("onto itself") << "A2" << "A2" << "own" << false << false;
    QTest::newRow("onto empty space") << "A2" << "" << "own" << false << false;
    // Dropping a branch into its own sub-branch would make a cycle, so it is refused.
    QTest::newRow("onto its own sub-branch") << "A1" << "A1a" << "own" << false << false;
    QTest::newRow("from another tree") << "A2" << "Beta" << "other tree" << false << false;
    QTest::newRow("from another control") << "A2" << "Beta" << "other control" << false << false;
    QTest::newRow("in read-only mode") << "A2" << "Beta" << "own" << true << false;
}

void TestTree::dragAndDrop()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, origin);
    QFETCH(bool, readOnly);
    QFETCH(bool, moved);
    // The mode is set before the press, so a read-only view still records its drag source.
    m_frame->SetTreeReadOnly(readOnly);
    // Opening Alpha and A1 makes A1, A1a and A2 visible, so they can be pressed and dropped on.
    m_frame->TreeView->expand(node(QStringLiteral("Alpha")));
    m_frame->TreeView->expand(node(QStringLiteral("A1")));
    const QString oldParent = m_tree->serverBranch(id(source))->parent;

    // A separate tree view whose payload differs from the frame's own.
    TZxTreeView otherTree;
    std::unique_ptr<QMimeData> data;
    if (origin == QStringLiteral("own")) {
        // The returned payload is owned here and released at the end of the test.
        data.reset(m_frame->TreeView->DragMimeData());
    } else if (origin == QStringLiteral("other tree")) {
        data.reset(otherTree.DragMimeData());
    } else {
        // The payload from another control is plain text holding the source label.
        data = std::make_unique<QMimeData>();
        data->setText(source);
    }
    pressOn(*m_frame, node(source));
    QCOMPARE(m_frame->DragSource(), node(source));
    const QStringList before = viewSnapshot(*m_frame);
    const QPoint at = target.isEmpty() ? emptySpace(*m_frame) : centreOf(*m_frame, node(target));
    // The view refuses while hovering in every case that is not moved, not only at the drop.
    QCOMPARE(dragOver(*m_frame, data.get(), at), moved);
    // The drop is sent even after a refusal, to check that it changes nothing either.
    dropAt(*m_frame, data.get(), at);
    // Refused drags end silently, with no message box.
    QCOMPARE(m_boxes->boxes.size(), 0);

    const QString parentNow = m_tree->serverBranch(id(source))->parent;
    if (moved) {
        QCOMPARE(parentNow, id(target));
        const QModelIndex targetNode = node(target);
        // The target is opened, and the moved branch is shown under it.
        QVERIFY(m_frame->TreeView->isExpanded(targetNode));
        QVERIFY(childLabels(*m_frame, targetNode).contains(source));
        QCOMPARE(node(source).parent(), targetNode);
        QCOMPARE(m_frame->Rec(node(source))->Parent, id(target));
        // The view's order of the target's children matches the server's.
        QCOMPARE(m_tree->serverChildren(target), childLabels(*m_frame, targetNode));
        // The first node found by that label is the moved one, so no copy stays under the old
        // parent.
        QCOMPARE(nodeNamed(*m_frame, source), node(source)); // shown once, under the target
    } else {
        QCOMPARE(parentNow, oldParent);
        QCOMPARE(viewSnapshot(*m_frame), before);
    }
}

void TestTree::runCommand(const QString &command)
{
    // Maps each data-row name to a frame call or a key press on the view; the targets used by some
    // calls (Alpha, A2) come from the fixture.
    const QHash<QString, std::function<void()>> commands{
        {QStringLiteral("CreateRoot"), [this] { m_frame->CreateRoot(); }},
        {QStringLiteral("NewTree"), [this] { m_frame->NewTree(); }},
        {QStringLiteral("NewChild"), [this] { m_frame->NewChild(); }},
        {QStringLiteral("Edit"), [this] { m_frame->Edit(); }},
        {QStringLiteral("Delete"), [this] { m_frame->Delete(true); }},
        {QStringLiteral("UndeleteNode"), [this] { m_frame->UndeleteNode(); }},
        {QStringLiteral("DeleteFull"), [this] { m_frame->DeleteFull(); }},
        {QStringLiteral("NewChildNode"), [this] { m_frame->NewChildNode(id(QStringLiteral("Alpha")), true); }},
        {QStringLiteral("MoveNode"), [this] { m_frame->MoveNode(); }},
        {QStringLiteral("SetNodeText"), [this] { m_frame->SetNodeText(node(QStringLiteral("A2")), QStringLiteral("X")); }},
        {QStringLiteral("Insert"), [this] { QTest::keyClick(m_frame->TreeView, Qt::Key_Insert); }},
        {QStringLiteral("Alt+Insert"), [this] { QTest::keyClick(m_frame->TreeView, Qt::Key_Insert, Qt::AltModifier); }},
        {QStringLiteral("Delete key"), [this] { QTest::keyClick(m_frame->TreeView, Qt::Key_Delete); }},
        {QStringLiteral("F2"), [this] { QTest::keyClick(m_frame->TreeView, Qt::Key_F2); }},
    };
    // An unknown name fails the test and returns before anything runs.
    QVERIFY2(commands.contains(command), qPrintable(command));
    commands.value(command)();
}

void TestTree::readOnlyMode_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message"); // empty: nothing at all
    // The first group reports the read-only message in an error box; the second group changes
    // nothing and shows nothing.
    const QString readOnly = TfrmZxTrees::ReadOnlyMessage();
    for (const char *command : {"CreateRoot", "NewTree", "NewChild", "Edit", "Delete", "UndeleteNode", "DeleteFull"})
        QTest::newRow(command) << command << readOnly;
    for (const char *command : {"NewChildNode", "MoveNode", "SetNodeText", "Insert", "Alt+Insert", "Delete key", "F2"})
        QTest::newRow(command) << command << QString();
}

void TestTree::readOnlyMode()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    // The line break in the message is a carriage return.
    QCOMPARE(TfrmZxTrees::ReadOnlyMessage(),
             QStringLiteral("Дерево в режиме только для чтения.\rНеобходимо перейти в режим редактирования."));
    m_frame->TreeView->expand(node(QStringLiteral("Alpha")));
    // A drag source and a drop target, so that only the mode stops the move.
    m_frame->SetTreeReadOnly(false);
    std::unique_ptr<QMimeData> data(m_frame->TreeView->DragMimeData());
    pressOn(*m_frame, node(QStringLiteral("A2")));
    QVERIFY(dragOver(*m_frame, data.get(), centreOf(*m_frame, node(QStringLiteral("Beta")))));
    dragLeave(*m_frame);
    m_frame->SetTreeReadOnly(true);
    // The drop target outlives both the drag's end and the switch to read-only.
    QVERIFY(m_frame->DropTarget().isValid());
    const QStringList view = viewSnapshot(*m_frame);
    // The number of server branches, used to check that no branch was added or removed.
    const int branches = int(m_tree->serverTree().size());

    runCommand(command);
    // Lets effects queued by key presses run before anything is checked.
    QCoreApplication::processEvents();
    if (message.isEmpty()) {
        QCOMPARE(m_boxes->boxes.size(), 0);
    } else {
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes[0].kind, QStringLiteral("error"));
        QCOMPARE(m_boxes->boxes[0].text, message);
    }
    // In read-only mode no command opens the label editor.
    QVERIFY(!m_frame->TreeView->IsEditing());
    QCOMPARE(viewSnapshot(*m_frame), view);
    QCOMPARE(int(m_tree->serverTree().size()), branches);
    // A2 keeps its parent and its name, so neither MoveNode nor SetNodeText reached the server.
    QCOMPARE(m_tree->serverBranch(id(QStringLiteral("A2")))->parent, id(QStringLiteral("Alpha")));
    QCOMPARE(m_tree->serverBranch(id(QStringLiteral("A2")))->name, QStringLiteral("A2"));
}

void TestTree::noSelection_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    // Commands in the first group report that no branch is selected; the second group does nothing
    // without a selection.
    for (const char *command : {"NewTree", "NewChild", "Delete", "UndeleteNode", "DeleteFull"})
        QTest::newRow(command) << command << QStringLiteral("Не выбрана ветвь!");
    for (const char *command : {"Edit", "Delete key", "F2"})
        QTest::newRow(command) << command << QString();
}

void TestTree::noSelection()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    m_frame->SetTreeReadOnly(false);
    // Clears the current index, so the frame has neither a selected node nor a selected record.
    m_frame->TreeView->selectionModel()->clearCurrentIndex();
    QVERIFY(!m_frame->SelectedNode().isValid());
    QVERIFY(!m_frame->SelectedRec());
    const QStringList view = viewSnapshot(*m_frame);
    runCommand(command);
    if (message.isEmpty()) {
        QCOMPARE(m_boxes->boxes.size(), 0);
    } else {
        QCOMPARE(m_boxes->boxes.size(), 1);
        QCOMPARE(m_boxes->boxes[0].kind, QStringLiteral("error"));
        QCOMPARE(m_boxes->boxes[0].text, message);
    }
    QVERIFY(!m_frame->TreeView->IsEditing());
    QCOMPARE(viewSnapshot(*m_frame), view);
}

// Plain or keypad Insert makes a sibling and Alt+Insert a child, while any other modifier does
// nothing. Delete, with or without Shift, asks a question, but not while a label is being edited.
// F2 opens the editor, with or without Ctrl.
void TestTree::keysInEditMode_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("whileEditing");
    QTest::addColumn<QString>("effect");
    QTest::newRow("Insert") << int(Qt::Key_Insert) << int(Qt::NoModifier) << false << "sibling";
    QTest::newRow("keypad Insert") << int(Qt::Key_Insert) << int(Qt::KeypadModifier) << false << "sibling";
    QTest::newRow("Alt+Insert") << int(Qt::Key_Insert) << int(Qt::AltModifier) << false << "child";
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier) << false << "nothing";
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << false << "nothing";
    QTest::newRow("Alt+Shift+Insert") << int(Qt::Key_Insert) << int(Qt::AltModifier | Qt::ShiftModifier) << false
                                      << "nothing";
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << false << "question";
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << false << "question";
    QTest::newRow("Delete while editing") << int(Qt::Key_Delete) << int(Qt::NoModifier) << true << "nothing";
    QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier) << false << "editor";
    QTest::newRow("Ctrl+F2") << int(Qt::Key_F2) << int(Qt::ControlModifier) << false << "editor";
}

void TestTree::keysInEditMode()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, whileEditing);
    QFETCH(QString, effect);
    m_frame->SetTreeReadOnly(false);
    m_frame->SelectTree(id(QStringLiteral("Beta")));
    if (whileEditing)
        m_frame->Edit();
    const int branches = int(m_tree->serverTree().size());
    // Any question is refused, so Beta survives a Delete.
    m_boxes->answers = {IdCancel};

    QTest::keyClick(m_frame->TreeView, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents();

    // New branches are counted on the server.
    const int added = int(m_tree->serverTree().size()) - branches;
    if (effect == QStringLiteral("sibling") || effect == QStringLiteral("child")) {
        QCOMPARE(added, 1);
        QCOMPARE(m_frame->SelectedNode().data().toString(), TfrmZxTrees::NewNodeName());
        // Beta is top-level, so its sibling's parent is empty, while its child's parent is Beta.
        const QString expectedParent = effect == QStringLiteral("child") ? id(QStringLiteral("Beta")) : QString();
        QCOMPARE(m_tree->serverBranch(m_frame->SelectedRec()->Id)->parent, expectedParent);
        QVERIFY(m_frame->TreeView->IsEditing());
        cancelLabel(*m_frame);
    } else {
        QCOMPARE(added, 0);
    }
    QCOMPARE(m_boxes->boxes.size(), effect == QStringLiteral("question") ? 1 : 0);
    // The editor is open after F2, and stays open when editing began before the key.
    QCOMPARE(m_frame->TreeView->IsEditing(), effect == QStringLiteral("editor") || whileEditing);
    QVERIFY(node(QStringLiteral("Beta")).isValid());
}

void TestTree::failedCallsLeaveViewUnchanged_data()
{
    QTest::addColumn<QString>("operation");
    // Rows run either straight from the test, where the failure reaches the caller, or through the
    // view's event handling.
    QTest::addColumn<bool>("raisesAtOnce"); // otherwise from the event loop
    for (const char *operation : {"InitTree", "FindTree", "CreateRoot", "NewTree", "NewChild", "Delete", "DeleteFull"})
        QTest::newRow(operation) << operation << true;
    // Inside the view's own handling the failure is passed on to the event loop.
    for (const char *operation : {"opening by the user", "rename", "drop"})
        QTest::newRow(operation) << operation << false;
}

void TestTree::failedCallsLeaveViewUnchanged()
{
    QFETCH(QString, operation);
    QFETCH(bool, raisesAtOnce);
    m_frame->SetTreeReadOnly(false);
    // Opening Alpha shows A1 and A2, which the opening and drop steps use.
    m_frame->TreeView->expand(node(QStringLiteral("Alpha")));
    std::unique_ptr<QMimeData> data(m_frame->TreeView->DragMimeData());
    // The drag over Beta is prepared while the connection still works, so that only the drop meets
    // the closed connection.
    if (operation == QStringLiteral("drop")) {
        pressOn(*m_frame, node(QStringLiteral("A2")));
        QVERIFY(dragOver(*m_frame, data.get(), centreOf(*m_frame, node(QStringLiteral("Beta")))));
    } else {
        m_frame->SelectTree(id(QStringLiteral("A2")));
    }
    const QStringList view = viewSnapshot(*m_frame);
    const int branches = int(m_tree->serverTree().size());
    // Closing the admin connection makes every later server call fail.
    m_admin->Close();

    const QHash<QString, std::function<void()>> steps{
        {QStringLiteral("InitTree"), [this] { m_frame->InitTree(); }},
        {QStringLiteral("FindTree"), [this] { m_frame->FindTree(id(QStringLiteral("A1a"))); }},
        {QStringLiteral("CreateRoot"), [this] { m_frame->CreateRoot(); }},
        {QStringLiteral("NewTree"), [this] { m_frame->NewTree(); }},
        {QStringLiteral("NewChild"), [this] { m_frame->NewChild(); }},
        {QStringLiteral("Delete"), [this] { m_frame->Delete(true); }},
        {QStringLiteral("DeleteFull"), [this] { m_frame->DeleteFull(); }},
        {QStringLiteral("opening by the user"), [this] { m_frame->TreeView->expand(node(QStringLiteral("A1"))); }},
        {QStringLiteral("rename"),
         [this] {
             m_frame->Edit();
             confirmLabel(*m_frame, QStringLiteral("Другое"));
         }},
        {QStringLiteral("drop"), [this, &data] { dropAt(*m_frame, data.get(), centreOf(*m_frame, node(QStringLiteral("Beta")))); }},
    };
    // Failures raised straight from the call are caught here; failures from the view's handling
    // are not, and reach the application's handler instead.
    const bool raised = raises(steps.value(operation));
    // Lets failures passed on through the event loop reach the handler before the boxes are
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(raised, raisesAtOnce);
    // Only the boxes of kind uncaught are kept; other boxes do not count here.
    const QList<RecordingResponder::Box> uncaught = [this] {
        QList<RecordingResponder::Box> found;
        for (const RecordingResponder::Box &box : m_boxes->boxes)
            if (box.kind == QStringLiteral("uncaught"))
                found.append(box);
        return found;
    }();
    QCOMPARE(uncaught.size(), raisesAtOnce ? 0 : 1);
    if (!raisesAtOnce)
        QVERIFY2(uncaught[0].text.contains(QStringLiteral("Нет соединения")), qPrintable(uncaught[0].text));
    // After any failure no editor is left open, the view looks as before and the server holds as
    // many branches as before.
    QVERIFY(!m_frame->TreeView->IsEditing());
    QCOMPARE(viewSnapshot(*m_frame), view);
    QCOMPARE(int(m_tree->serverTree().size()), branches);
}

// Failures that leave the event loop uncaught reach the application's handler, as in
// the program.
int main(int argc, char **argv)
{
    // TZxApplication is used instead of a plain QApplication, so its failure handler is the one in
    // effect.
    TZxApplication app(argc, argv);
    TestTree test;
    // Records where this source lives, for QFINDTESTDATA lookups.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tree.moc"
