/*
 * Exercises the sorted grid over a four-row in-memory dataset, rebuilt for each test by init and
 * released by cleanup. Searching is driven by Ctrl+F and F3, with a scripted prompt answerer
 * supplying the text. Multi-column sorting is driven through ClickTitle, check boxes by real mouse
 * clicks on a shown grid, and deletion by Ctrl+Delete, with a recording responder giving the
 * confirmation answer. The date test builds its own dataset and plain grid to check how a moment
 * is displayed under an English default locale.
 */
#include "recordingresponder.h"
#include "zxdataset.h"
#include "zxdatasetmodel.h"
#include "zxdbgrid.h"
#include "zxsortedgrid.h"
#include "zxtextprompt.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSortFilterProxyModel>
#include <QTest>

// The grid the table windows share, over a local table: finding text, sorting by
// several titles, check boxes, and the question before a row goes.
class TestGrids : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findNextWrapsAndTellsWhenNothing();
    void sortingKeepsEditsOnTheirRows();
    void checkBoxFlipsOnlyInEditMode();
    void deletingAsksFirst_data();
    void deletingAsksFirst();
    void datesShownAsWrittenHere();

private:
    // Joins the displayed text of one column, top to bottom in the grid's own model, with commas,
    // so a whole sorted order can be compared as one string.
    QString shownColumn(int column) const;

    // The model reads this dataset and the grid reads the model, so cleanup releases them in
    // reverse: grid, then model, then dataset.
    std::unique_ptr<TZxDataset> m_rows;
    std::unique_ptr<TZxDatasetModel> m_model;
    std::unique_ptr<TZxSortedGrid> m_grid;
};

void TestGrids::init()
{
    m_rows = std::make_unique<TZxDataset>(QStringLiteral("mtRows"));
    m_rows->SetFields({TZxFieldDef::Text(QStringLiteral("name"), 50), TZxFieldDef::Int32(QStringLiteral("kind")),
                       TZxFieldDef::Int32(QStringLiteral("active"))});
    // Fixed order that the tests rely on: rows 1 and 3 match the search word ignoring case, the
    // two kind-1 rows sort ahead of the kind-2 rows, and row 1 is the only one with active 0.
    const QList<std::tuple<QString, int, int>> rows{{QStringLiteral("Устав"), 2, 1},
                                                    {QStringLiteral("Договор аренды"), 1, 0},
                                                    {QStringLiteral("Акт"), 2, 1},
                                                    {QStringLiteral("Договор поставки"), 1, 1}};
    for (const auto &[name, kind, active] : rows) {
        m_rows->Append();
        m_rows->FieldByName(QStringLiteral("name")).SetValue(name);
        m_rows->FieldByName(QStringLiteral("kind")).SetValue(kind);
        m_rows->FieldByName(QStringLiteral("active")).SetValue(active);
        m_rows->Post();
    }
    m_rows->MergeChangeLog();
    m_model = std::make_unique<TZxDatasetModel>(m_rows.get());
    m_grid = std::make_unique<TZxSortedGrid>();
    // Each entry gives field, title and width; the trailing true is set only on the active column,
    // which the check-box test toggles.
    m_grid->SetSource(m_model.get(), {{QStringLiteral("name"), QStringLiteral("Документ|Название"), 120},
                                      {QStringLiteral("kind"), QStringLiteral("Вид"), 40},
                                      {QStringLiteral("active"), QStringLiteral("Действует"), 40, true}});
    // Parented to the grid, so it is destroyed with it; it checks the grid's model after every
    // change and fails the running test through QtTest if the model breaks a rule.
    new QAbstractItemModelTester(m_grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_grid.get());
    // Gives the view a definite size, so cells have real rectangles once it is shown.
    m_grid->resize(400, 200);
}

void TestGrids::cleanup()
{
    // Drops any answerer a test installed, so a lambda capturing that test's locals is never
    // called after the test ends.
    TZxTextPrompt::SetAnswerer({});
    m_grid.reset();
    m_model.reset();
    m_rows.reset();
}

QString TestGrids::shownColumn(int column) const
{
    QStringList values;
    for (int row = 0; row < m_grid->model()->rowCount(); ++row)
        values.append(m_grid->model()->index(row, column).data().toString());
    return values.join(u',');
}

void TestGrids::findNextWrapsAndTellsWhenNothing()
{
    RecordingResponder responder;
    QStringList asked;
    // Records the title of each prompt and always answers with a lowercase word that, ignoring
    // case, matches rows 1 and 3.
    TZxTextPrompt::SetAnswerer([&](const QString &title, const QString &) -> std::optional<QString> {
        asked.append(title);
        return QStringLiteral("договор");
    });
    // Starting on row 0 makes the first match found going forward row 1.
    m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    QTest::keyClick(m_grid.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(asked, QStringList{QStringLiteral("Поиск")});
    QCOMPARE(m_grid->currentIndex().row(), 1);
    // F3 goes on to the next one without asking, and round again
    QTest::keyClick(m_grid.get(), Qt::Key_F3);
    // From row 1 the next match is row 3; the next F3 goes past the end and wraps back to row 1.
    QCOMPARE(m_grid->currentIndex().row(), 3);
    QTest::keyClick(m_grid.get(), Qt::Key_F3);
    QCOMPARE(m_grid->currentIndex().row(), 1);
    QCOMPARE(asked.size(), 1);

    // A direct FindText call raises no message box: the only box counted below comes from the
    // keyboard search.
    QVERIFY(!m_grid->FindText(QStringLiteral("накладная")));
    TZxTextPrompt::SetAnswerer([](const QString &, const QString &) -> std::optional<QString> { return QStringLiteral("накладная"); });
    QTest::keyClick(m_grid.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].text, QStringLiteral("Текст не найден: накладная"));
    // A search that finds nothing leaves the current row where it was.
    QCOMPARE(m_grid->currentIndex().row(), 1);
}

void TestGrids::sortingKeepsEditsOnTheirRows()
{
    const int name = m_grid->ColumnOf(QStringLiteral("name"));
    const int kind = m_grid->ColumnOf(QStringLiteral("kind"));
    // A plain click makes kind the first sort key and a Ctrl-click adds name as the second, so the
    // kind-1 rows come first, each group in name order.
    m_grid->ClickTitle(kind, false);
    m_grid->ClickTitle(name, true);
    QCOMPARE(shownColumn(name), QStringLiteral("Договор аренды,Договор поставки,Акт,Устав"));
    QCOMPARE(m_grid->MarkerNumber(kind), 1);
    QCOMPARE(m_grid->MarkerNumber(name), 2);
    // an edit through the sorted view lands on its own row of the table
    m_grid->setReadOnly(false);
    // Sorted row 2 shows the Акт row; editing needs read-only off, and the new text must appear in
    // the dataset's row 2.
    QVERIFY(m_grid->model()->setData(m_grid->model()->index(2, name), QStringLiteral("Акт сверки")));
    QCOMPARE(m_rows->RowValue(2, name).toString(), QStringLiteral("Акт сверки"));
    QCOMPARE(m_grid->TitleOf(name), QStringLiteral("Документ|Название"));
}

void TestGrids::checkBoxFlipsOnlyInEditMode()
{
    // The grid must be shown and exposed before visualRect gives a clickable point.
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    const int active = m_grid->ColumnOf(QStringLiteral("active"));
    // Row 1 holds the only inactive row, so a successful flip is visible as 0 becoming 1.
    const QModelIndex cell = m_grid->model()->index(1, active);
    const QPoint at = m_grid->visualRect(cell).center();
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, at);
    // In read-only mode the click leaves the stored value unchanged.
    QCOMPARE(m_rows->RowValue(1, active).toInt(), 0);
    m_grid->setReadOnly(false);
    // In edit mode each click flips the value: 0 to 1, then back to 0.
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_rows->RowValue(1, active).toInt(), 1);
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_rows->RowValue(1, active).toInt(), 0);
}

// OK deletes one of the four rows, leaving 3; Cancel keeps all 4.
void TestGrids::deletingAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("OK") << int(IdOk) << 3;
    QTest::newRow("Cancel") << int(IdCancel) << 4;
}

void TestGrids::deletingAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, left);
    RecordingResponder responder;
    // The responder returns this answer to the next question it is asked.
    responder.answers = {answer};
    m_grid->setCurrentIndex(m_grid->model()->index(0, 0));
    // read only: nothing is asked and nothing goes
    QTest::keyClick(m_grid.get(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(responder.boxes.isEmpty());
    m_grid->setReadOnly(false);
    QTest::keyClick(m_grid.get(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("okcancel"));
    QCOMPARE(m_rows->RecordCount(), left);
}

QTEST_MAIN(TestGrids)
// Whatever the system's language, every grid shows dates the one way the program's
// people write them.
void TestGrids::datesShownAsWrittenHere()
{
    const QLocale before;
    // Under a month-first English locale, the expected day-first text shows that the grid does not
    // follow the default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TZxDataset rows(QStringLiteral("mtDates"));
    rows.SetFields({TZxFieldDef::DateTime(QStringLiteral("moment"))});
    rows.Append();
    rows.FieldByName(QStringLiteral("moment")).SetValue(QDateTime(QDate(2025, 12, 31), QTime(14, 5)));
    rows.Post();
    rows.Append();
    rows.Post();
    TZxDatasetModel model(&rows);
    TZxDBGrid grid;
    grid.setModel(&model);
    // Returns a marker string when the index has no styled delegate, so that case fails the
    // comparison instead of dereferencing null.
    const auto shown = [&](int row) {
        const QModelIndex index = model.index(row, 0);
        auto *delegate = qobject_cast<QStyledItemDelegate *>(grid.itemDelegateForIndex(index));
        return delegate ? delegate->displayText(index.data(), grid.locale()) : QStringLiteral("no delegate");
    };
    QCOMPARE(shown(0), QStringLiteral("31.12.2025 14:05:00"));
    // The second row was posted without a moment and is shown as an empty string.
    QCOMPARE(shown(1), QString());
    QLocale::setDefault(before);
}

#include "tst_grids.moc"
