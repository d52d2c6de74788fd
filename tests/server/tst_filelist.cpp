/*
 * Exercises the server's file listing against one shared ServerFixture built in initTestCase. That
 * fixture holds a branch of five files with varied fields for client filter clauses, and a branch
 * of 120 numbered rows with a five-file sub-branch for paging, counts, deletion marks and
 * recursion. Each test builds a TQiraFilter with ServerFixture::listOf, sets its flags, and checks
 * the store's files and countFiles against expected names and against each other. Bad requests
 * must throw EQiraRequestError and leave the data unchanged. Tests that need their own rights,
 * random data or schema state create a separate fixture, and two of them read query plans or
 * rebuild the trigram index on SQLite.
 */
#include "qirafilecatalog.h"
#include "qiraschema.h"
#include "serverfixture.h"

#include <QRandomGenerator>
#include <QSqlError>

#include <limits>

// Qt Test runs the private slots in declaration order, with initTestCase first and cleanupTestCase
// last; each name_data slot supplies the rows that its namesake then runs once per row.
class TestFileList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void clientFilters_data();
    void clientFilters();
    void injectionRefusedAndHarmless_data();
    void injectionRefusedAndHarmless();
    void paging_data();
    void paging();
    void countsAndSizes();
    void deletedAndRecursive();
    void recursionHonoursRights();
    void oneFileWhateverThePage();
    void previews();
    void requestBounds_data();
    void requestBounds();
    void indexServesEveryList_data();
    void indexServesEveryList();
    void containsAsThePlainQuery_data();
    void containsAsThePlainQuery();
    void earlierTrigramIndexIsRebuilt();

private:
    // Shared by every test that does not build its own fixture; after initTestCase only previews
    // writes to it, adding a preview for p001.
    std::unique_ptr<ServerFixture> m_fx;
    // Branch with the five files that the client filter rows pick from.
    QString m_filterBranch;
    // Branch with the 120 numbered rows used for paging, counts and plans.
    QString m_pageBranch;
    // Child of the page branch with five live files, reached by recursion or by its own id.
    QString m_subBranch;
};

void TestFileList::initTestCase()
{
    m_fx = std::make_unique<ServerFixture>();
    ServerFixture &fx = *m_fx;
    // The five names let each filter row single out a known subset: two names share Счет, one
    // holds a literal %, and plan_a differs from planXa only by the underscore.
    m_filterBranch = fx.branch(QStringLiteral("Фильтры"));
    const auto add = [&](const QString &name, const QVariantMap &values) { fx.file(m_filterBranch, name, values); };
    // The apostrophe in the comment tests quoting, and the time 14:30 on 5 March lets a date-to
    // filter on that day prove it covers the whole day.
    add(QStringLiteral("Акт приемки"), {{QStringLiteral("fileext"), QStringLiteral("pdf")},
                                        {QStringLiteral("docn"), QStringLiteral("15")},
                                        {QStringLiteral("docdate"), QDateTime(QDate(2024, 3, 5), QTime(14, 30))},
                                        {QStringLiteral("sumdoc"), 12.5},
                                        {QStringLiteral("comment_file"), QStringLiteral("от O'Brien")}});
    add(QStringLiteral("Счет 50%"), {{QStringLiteral("fileext"), QStringLiteral("txt")},
                                     {QStringLiteral("docn"), QStringLiteral("30")},
                                     {QStringLiteral("docdate"), QDateTime(QDate(2024, 3, 6), QTime(0, 0))},
                                     {QStringLiteral("sumdoc"), 100.0}});
    // Dated in the last minute of 2023 and the only file with a sum of one million or more.
    add(QStringLiteral("Счет 500"), {{QStringLiteral("fileext"), QStringLiteral("txt")},
                                     {QStringLiteral("docn"), QStringLiteral("9")},
                                     {QStringLiteral("docdate"), QDateTime(QDate(2023, 12, 31), QTime(23, 59))},
                                     {QStringLiteral("sumdoc"), 1000000.0}});
    // plan_a and planXa exist so that an underscore acting as a wildcard would match both.
    add(QStringLiteral("plan_a"), {{QStringLiteral("comment_file"), QStringLiteral("draft")}});
    add(QStringLiteral("planXa"), {});

    m_pageBranch = fx.branch(QStringLiteral("Страницы"));
    // Nested under the page branch, so recursive listings of the page branch take in its files.
    m_subBranch = fx.branch(QStringLiteral("Вложенная"), m_pageBranch);
    QList<TQiraRowChange> rows;
    // Builds 120 rows p000…p119 named f000…f119 in one batch. sumdoc cycles 0…6, and every twelfth
    // row (0, 12, …, 108) is marked deleted, which leaves the 110 live rows the paging tests count
    // on.
    for (int i = 0; i < 120; ++i)
        rows.append(ServerFixture::insertRow({{QStringLiteral("fileid"), QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'))},
                                              {QStringLiteral("treeid"), m_pageBranch},
                                              {QStringLiteral("filename"), QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'))},
                                              {QStringLiteral("sumdoc"), double(i % 7)},
                                              {QStringLiteral("del"), i % 12 == 0 ? 1 : 0}}));
    for (int i = 0; i < 5; ++i)
        rows.append(ServerFixture::insertRow({{QStringLiteral("fileid"), QStringLiteral("s%1").arg(i)},
                                              {QStringLiteral("treeid"), m_subBranch},
                                              {QStringLiteral("filename"), QStringLiteral("sub%1").arg(i)}}));
    // One call applies all 125 inserts as admin.
    fx.store->applyFileChanges(fx.admin, rows);
    // Only p001 and p002 get content: 2048 + 512 = 2560 bytes, which is the 2.5 KB that
    // countsAndSizes expects.
    fx.upload(fx.admin, QStringLiteral("p001"), QByteArray(2048, 'x'));
    fx.upload(fx.admin, QStringLiteral("p002"), QByteArray(512, 'y'));
}

void TestFileList::cleanupTestCase() { m_fx.reset(); }

void TestFileList::clientFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // Runs a client-side clause builder on an empty string and returns what it appended, so each
    // row carries exactly the text the client would send.
    const auto build = [](auto fill) {
        QString clause;
        fill(clause);
        return clause;
    };
    // With no filter every file in the branch is listed, in the order given here.
    QTest::newRow("none") << QString()
                          << QStringList{"planXa", "plan_a", "Акт приемки", "Счет 50%", "Счет 500"};
    QTest::newRow("contains") << build([](QString &c) { AddWhereLike(QStringLiteral("f.filename"), QStringLiteral("Счет"), c); })
                              << QStringList{"Счет 50%", "Счет 500"};
    // 50% must not act as a wildcard, or Счет 500 would match as well.
    QTest::newRow("percent is literal") << build([](QString &c) { AddWhereLike(QStringLiteral("f.filename"), QStringLiteral("50%"), c); })
                                        << QStringList{"Счет 50%"};
    // plan_ must match plan_a only; as a wildcard the underscore would also let planXa in.
    QTest::newRow("underscore is literal") << build([](QString &c) { AddWhereLike(QStringLiteral("f.filename"), QStringLiteral("plan_"), c); })
                                           << QStringList{"plan_a"};
    QTest::newRow("equal") << build([](QString &c) { AddWhere(QStringLiteral("f.fileext"), QStringLiteral("pdf"), c, QStringLiteral("=")); })
                           << QStringList{"Акт приемки"};
    QTest::newRow("quote in value") << build([](QString &c) { AddWhereLike(QStringLiteral("f.comment_file"), QStringLiteral("O'Brien"), c); })
                                    << QStringList{"Акт приемки"};
    // Both bounds are inclusive: docn 15 and 30 are in, and 9 is out.
    QTest::newRow("text range") << build([](QString &c) { AddWhereRange(QStringLiteral("f.docn"), QStringLiteral("15"), QStringLiteral("30"), c); })
                                << QStringList{"Акт приемки", "Счет 50%"};
    // The sums 12.5 and 100 sit on the bounds and are kept, while 1000000 is left out.
    QTest::newRow("number range") << build([](QString &c) { AddWhereValueRange(QStringLiteral("f.sumdoc"), 12.5, 100, c); })
                                  << QStringList{"Акт приемки", "Счет 50%"};
    // A raw clause with a decimal comma: 12,6 must be read as 12.6, so 12.5 drops out and 100 and
    // 1000000 remain.
    QTest::newRow("number with comma") << QStringLiteral("(f.sumdoc>=12,6)") << QStringList{"Счет 50%", "Счет 500"};
    QTest::newRow("number in exponent form")
        << build([](QString &c) { AddWhereValue(QStringLiteral("f.sumdoc"), 1000000.0, c, QStringLiteral(">=")); })
        << QStringList{"Счет 500"};
    // The 2023 file lies before the bound; Акт at 14:30 on 5 March and Счет 50% on 6 March are on
    // or after it.
    QTest::newRow("date from") << build([](QString &c) { AddWhereDate(QStringLiteral("f.docdate"), QDate(2024, 3, 5), c, QStringLiteral(">=")); })
                               << QStringList{"Акт приемки", "Счет 50%"};
    // With <= the bound covers all of 5 March, so Акт at 14:30 is kept along with the 2023 file,
    // and Счет 50% at midnight on 6 March is not.
    QTest::newRow("date to takes in the whole day")
        << build([](QString &c) { AddWhereDate(QStringLiteral("f.docdate"), QDate(2024, 3, 5), c, QStringLiteral("<=")); })
        << QStringList{"Акт приемки", "Счет 500"};
    QTest::newRow("date range")
        << build([](QString &c) { AddWhereDateRange(QStringLiteral("f.docdate"), QDate(2024, 1, 1), QDate(2024, 12, 31), c); })
        << QStringList{"Акт приемки", "Счет 50%"};
    // The terms must all hold. The creator and date terms pass for the whole branch, so the single
    // result comes from the name term.
    QTest::newRow("created by")
        << build([](QString &c) {
               AddWhereLike(QStringLiteral("f.usercreate"), QStringLiteral("admin"), c);
               AddWhereDate(QStringLiteral("f.datecreate"), QDate::currentDate(), c, QStringLiteral("<="));
               AddWhereDate(QStringLiteral("f.dateupdate"), QDate(2000, 1, 1), c, QStringLiteral(">="));
               AddWhereLike(QStringLiteral("f.filename"), QStringLiteral("Акт"), c);
           })
        << QStringList{"Акт приемки"};
    // No file has a working user containing x, so both the list and the count are empty.
    QTest::newRow("nothing matches") << build([](QString &c) { AddWhereLike(QStringLiteral("f.working_user"), QStringLiteral("x"), c); })
                                     << QStringList{};
}

void TestFileList::clientFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    TQiraFilter f = ServerFixture::listOf(m_filterBranch);
    f.filter = filter;
    // The list and the count use the same filter, so the count must equal the number of names
    // returned.
    QCOMPARE(ServerFixture::names(m_fx->store->files(m_fx->admin, f, QStringLiteral("iqFiles"))), expected);
    QCOMPARE(m_fx->store->countFiles(m_fx->admin, f).rows, qint64(expected.size()));
}

void TestFileList::injectionRefusedAndHarmless_data()
{
    // Each row is a filter or order the server must refuse rather than run: extra statements,
    // quotes that break out of a term, comments, sub-queries, columns outside the allowed set, and
    // expressions as the order.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("order");
    QTest::newRow("drop after a term") << QStringLiteral("(f.filename='x');DROP TABLE files") << QStringLiteral("f.filename");
    QTest::newRow("quote breaking out") << QStringLiteral("(f.filename='x' OR '1'='1')") << QString();
    QTest::newRow("comment") << QStringLiteral("(f.filename='x')--") << QString();
    QTest::newRow("sub-query") << QStringLiteral("(f.fileid=(SELECT user_id FROM users))") << QString();
    QTest::newRow("unknown column") << QStringLiteral("(f.pw_hash='x')") << QString();
    QTest::newRow("order with a statement") << QString() << QStringLiteral("f.filename; DELETE FROM files");
    QTest::newRow("order by expression") << QString() << QStringLiteral("(SELECT 1)");
}

void TestFileList::injectionRefusedAndHarmless()
{
    QFETCH(QString, filter);
    QFETCH(QString, order);
    // Snapshot of the stored data, compared after both calls to show that nothing was executed.
    const QString before = m_fx->snapshot();
    TQiraFilter f = ServerFixture::listOf(m_filterBranch, 50, order);
    f.filter = filter;
    // Both the list and the count must throw; a request that ran and merely returned nothing would
    // fail here.
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError, m_fx->store->files(m_fx->admin, f, QStringLiteral("iqFiles")));
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError, m_fx->store->countFiles(m_fx->admin, f));
    QCOMPARE(m_fx->snapshot(), before);
}

void TestFileList::paging_data()
{
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("count");
    // 110 live files f001…f119 (every twelfth is deleted).
    QTest::newRow("first page") << qint64(0) << qint64(50) << "f.filename" << "f001" << 50;
    // Page 2 of 50 starts at offset 100. f000…f107 hold 99 live rows and f108 is deleted, so the
    // 101st live row is f110, and 110 − 100 = 10 rows remain.
    QTest::newRow("last page") << qint64(2) << qint64(50) << "f.filename" << "f110" << 10;
    // Offset 150 lies past the 110 live rows, which gives an empty page rather than an error.
    QTest::newRow("beyond the end") << qint64(3) << qint64(50) << "f.filename" << "" << 0;
    QTest::newRow("descending") << qint64(0) << qint64(3) << "f.filename desc" << "f119" << 3;
    // With no order, f011 opens page 1. It is the eleventh live row, the same one that name order
    // gives for these rows.
    QTest::newRow("server order") << qint64(1) << qint64(10) << "" << "f011" << 10;
    // sumdoc is i % 7, so the highest value 6 first falls on f006, which is live.
    QTest::newRow("two keys") << qint64(0) << qint64(5) << "f.sumdoc desc, f.filename" << "f006" << 5;
    // With one row per page, page 109 is offset 109, the last of the 110 live rows.
    QTest::newRow("one row per page") << qint64(109) << qint64(1) << "f.filename" << "f119" << 1;
}

void TestFileList::paging()
{
    QFETCH(qint64, page);
    QFETCH(qint64, rows);
    QFETCH(QString, order);
    QFETCH(QString, first);
    QFETCH(int, count);
    TQiraFilter f = ServerFixture::listOf(m_pageBranch, rows, order);
    f.CurrentPage = page;
    const QStringList names = ServerFixture::names(m_fx->store->files(m_fx->admin, f, QStringLiteral("iqFiles")));
    QCOMPARE(names.size(), count);
    // The first name is only checked when the page is not empty.
    if (count)
        QCOMPARE(names.first(), first);
}

void TestFileList::countsAndSizes()
{
    // The default listing hides deleted rows and stays in the one branch, which gives 110.
    const TQiraFileCount count = m_fx->store->countFiles(m_fx->admin, ServerFixture::listOf(m_pageBranch));
    QCOMPARE(count.rows, qint64(110));
    // totalKb sums the stored content of the counted files: 2560 / 1024 = 2.5.
    QCOMPARE(count.totalKb, 2.5); // 2048 + 512 bytes
    // 1000 rows per page, so one page holds all 110 rows.
    TQiraFilter f = ServerFixture::listOf(m_pageBranch, 1000);
    QCOMPARE(m_fx->store->files(m_fx->admin, f, QStringLiteral("iqFiles")).rows.size(), 110);
}

void TestFileList::deletedAndRecursive()
{
    // The same filter is changed step by step, so each count depends on the flags set before it.
    TQiraFilter f = ServerFixture::listOf(m_pageBranch, 1000);
    f.IsShowDel = true;
    // Showing deleted rows gives all 120 rows of the page branch.
    QCOMPARE(m_fx->store->countFiles(m_fx->admin, f).rows, qint64(120));
    f.IsRecursive = true;
    // Recursion adds the five sub-branch files: 120 + 5 = 125, and the list must agree with the
    // count.
    QCOMPARE(m_fx->store->countFiles(m_fx->admin, f).rows, qint64(125));
    QCOMPARE(m_fx->store->files(m_fx->admin, f, QStringLiteral("iqFiles")).rows.size(), 125);
    f.IsShowDel = false;
    // Hiding deleted rows again gives 110 + 5 = 115.
    QCOMPARE(m_fx->store->countFiles(m_fx->admin, f).rows, qint64(115));
    f.TreeID = m_subBranch;
    // The sub-branch has no children, so recursion adds nothing to its five files.
    QCOMPARE(m_fx->store->countFiles(m_fx->admin, f).rows, qint64(5));
    TQiraFilter all = ServerFixture::listOf(QStringLiteral("ignored"), 1000);
    // With IsShowAll the tree id is disregarded and every live file in the store counts: 5 + 110 +
    // 5 = 120.
    all.IsShowAll = true;
    QCOMPARE(m_fx->store->countFiles(m_fx->admin, all).rows, qint64(120));
    // An empty tree id without IsShowAll must also list the whole store.
    all.TreeID.clear();
    all.IsShowAll = false;
    QCOMPARE(m_fx->store->countFiles(m_fx->admin, all).rows, qint64(120));
}

void TestFileList::recursionHonoursRights()
{
    // A separate fixture, so that the grants made here do not touch the shared data.
    ServerFixture fx;
    const QString top = fx.branch(QStringLiteral("top"));
    const QString closed = fx.branch(QStringLiteral("closed"), top);
    const QString reopened = fx.branch(QStringLiteral("reopened"), closed);
    const QString sibling = fx.branch(QStringLiteral("sibling"), top);
    // closed is granted only to other, and reopened only to user.
    fx.grant(closed, QStringLiteral("other"), QString(), QStringLiteral("rtree,rfile"));
    fx.grant(reopened, QStringLiteral("user"), QString(), QStringLiteral("rtree,rfile"));
    fx.file(top, QStringLiteral("t"));
    fx.file(closed, QStringLiteral("c"));
    fx.file(reopened, QStringLiteral("r"));
    fx.file(sibling, QStringLiteral("s"));
    TQiraFilter f = ServerFixture::listOf(top);
    f.IsRecursive = true;
    // For user the walk leaves out closed yet still takes in reopened below it, so rights are
    // checked for each branch the walk reaches.
    QCOMPARE(ServerFixture::names(fx.store->files(fx.user, f, QStringLiteral("iqFiles"))), (QStringList{"r", "s", "t"}));
    QCOMPARE(fx.store->countFiles(fx.user, f).rows, qint64(3));
    // other sees c but not r, because the grant on reopened is for user only.
    QCOMPARE(ServerFixture::names(fx.store->files(fx.other, f, QStringLiteral("iqFiles"))), (QStringList{"c", "s", "t"}));
    TQiraFilter all = ServerFixture::listOf(QString());
    all.IsShowAll = true;
    // The whole-store listing applies the same rights as the recursive walk, while admin counts
    // all four files.
    QCOMPARE(ServerFixture::names(fx.store->files(fx.user, all, QStringLiteral("iqFiles"))), (QStringList{"r", "s", "t"}));
    QCOMPARE(fx.store->countFiles(fx.admin, all).rows, qint64(4));
}

void TestFileList::oneFileWhateverThePage()
{
    // The filter points at the sub-branch and at page 3, yet FileID p005 from the page branch is
    // still returned, so the id lookup disregards both the branch and the page.
    TQiraFilter f = ServerFixture::listOf(m_subBranch, 1000);
    f.FileID = QStringLiteral("p005");
    f.CurrentPage = 3;
    const TQiraRowSet set = m_fx->store->files(m_fx->admin, f, QStringLiteral("iqFileList"));
    // The set carries the table name passed in.
    QCOMPARE(set.tableName, QStringLiteral("iqFileList"));
    QCOMPARE(ServerFixture::names(set), QStringList{QStringLiteral("f005")});
    f.FileID = QStringLiteral("missing");
    // An unknown id gives an empty set, not an error.
    QVERIFY(m_fx->store->files(m_fx->admin, f, QStringLiteral("iqFileList")).rows.isEmpty());
}

void TestFileList::previews()
{
    // Only p001 gets a preview, and this change stays in the shared fixture.
    m_fx->store->setPreview(m_fx->admin, QStringLiteral("p001"), "picture");
    TQiraFilter f = ServerFixture::listOf(m_pageBranch, 2);
    // Without IsPreview the set has no blob_pic column at all, so columnIndex returns −1.
    QCOMPARE(m_fx->store->files(m_fx->admin, f, QStringLiteral("iqFiles")).columnIndex(QStringLiteral("blob_pic")), -1);
    f.IsPreview = true;
    const TQiraRowSet set = m_fx->store->files(m_fx->admin, f, QStringLiteral("iqFiles"));
    // Row 0 must hold the preview set above, so it is p001; the next row has none, and its
    // blob_pic is null.
    QCOMPARE(set.value(0, QStringLiteral("blob_pic")).toByteArray(), QByteArray("picture"));
    QVERIFY(set.value(1, QStringLiteral("blob_pic")).isNull());
    QCOMPARE(set.columns.at(set.columnIndex(QStringLiteral("blob_pic"))).type, TQiraColumnType::Blob);
}

void TestFileList::requestBounds_data()
{
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<QString>("treeId");
    // A page size of zero is refused, and so is 500001, which is over the bound.
    QTest::newRow("no rows per page") << qint64(0) << qint64(0) << "";
    QTest::newRow("above the bound") << qint64(0) << qint64(500001) << "";
    QTest::newRow("negative page") << qint64(-1) << qint64(50) << "";
    // (max / 1000) × 500000 exceeds qint64, so page × rows cannot be formed as an offset; the
    // request must be refused rather than overflow.
    QTest::newRow("offset overflows") << std::numeric_limits<qint64>::max() / 1000 << qint64(500000) << "";
    QTest::newRow("unknown branch") << qint64(0) << qint64(50) << "nowhere";
}

void TestFileList::requestBounds()
{
    QFETCH(qint64, page);
    QFETCH(qint64, rows);
    QFETCH(QString, treeId);
    // An empty treeId selects the valid page branch, so only the value under test is wrong.
    TQiraFilter f = ServerFixture::listOf(treeId.isEmpty() ? m_pageBranch : treeId, rows);
    f.CurrentPage = page;
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError, m_fx->store->files(m_fx->admin, f, QStringLiteral("iqFiles")));
}

// The page query reads one index in the requested order: no sorting of the scope
// beyond the page itself, and the deletion mark and scope decided inside the index.
void TestFileList::indexServesEveryList_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<bool>("showDeleted");
    // Only sortable catalog columns get rows; the rest are skipped.
    for (const TQiraFileCatalog::Entry &e : TQiraFileCatalog::entries()) {
        if (!e.sortable)
            continue;
        // 2 scopes × 2 deletion settings × 2 directions gives 8 rows for each sortable column.
        for (const char *scope : {"branch", "all"})
            for (bool del : {false, true})
                for (const char *dir : {"", " desc"})
                    QTest::addRow("%s%s %s%s", qPrintable(e.column.name), dir, scope, del ? " with deleted" : "")
                        << QStringLiteral("f.") + e.column.name + QString::fromLatin1(dir) << QString::fromLatin1(scope) << del;
    }
    // A single recursive row, ordered by filename.
    QTest::newRow("recursive") << QStringLiteral("f.filename") << QStringLiteral("recursive") << false;
}

void TestFileList::indexServesEveryList()
{
    QFETCH(QString, order);
    QFETCH(QString, scope);
    QFETCH(bool, showDeleted);
    TQiraFilter f = ServerFixture::listOf(m_pageBranch, 50, order);
    f.IsShowDel = showDeleted;
    f.IsShowAll = scope == QStringLiteral("all");
    f.IsRecursive = scope == QStringLiteral("recursive");
    // The plan is taken for user, not admin, so the rights check is part of the planned query.
    const QStringList plan = m_fx->store->listPlan(m_fx->user, f);
    const QString text = plan.join(u'\n');
    if (StoreBackend::onPostgres()) {
        // PostgreSQL chooses its plan from statistics, and a table this small is read whole.
        QVERIFY2(!plan.isEmpty(), "no plan");
        QSKIP("the index choice is checked on SQLite, whose plan does not depend on table size");
    }
    // section takes the first word, e.g. "f.docdate desc" → "f.docdate", and mid(2) drops "f." to
    // leave "docdate".
    const QString column = order.section(u' ', 0, 0).mid(2);
    // Whole-store lists must read files_a_<column>, and branch and recursive lists
    // files_b_<column>; a covering index means the rows come from the index alone.
    const QString index = (scope == QStringLiteral("all") ? QStringLiteral("files_a_") : QStringLiteral("files_b_")) + column;
    QVERIFY2(text.contains(QStringLiteral("COVERING INDEX ") + index), qPrintable(text));
    // The outer query may sort the page's rows; inside, only a subtree sorts its range.
    bool innerSort = false;
    // Indented plan lines belong to the inner query; a temporary B-tree at the top level sorts
    // only the page and is allowed.
    for (const QString &line : plan)
        innerSort |= line.startsWith(u' ') && line.contains(QStringLiteral("TEMP B-TREE"));
    // An inner sort is required for the recursive scope and forbidden for every other scope.
    QVERIFY2(innerSort == (scope == QStringLiteral("recursive")), qPrintable(text));
}

// A "contains" term answered through a trigram index finds exactly what the plain LIKE
// query finds: on random words (short ones, that no trigram serves, among them), in
// names of mixed case and script, after renames, deletion marks and purges.
void TestFileList::containsAsThePlainQuery_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("showDeleted");
    QTest::newRow("name") << QStringLiteral("filename") << false;
    QTest::newRow("name, deleted shown") << QStringLiteral("filename") << true;
    QTest::newRow("comment") << QStringLiteral("comment_file") << false;
    QTest::newRow("not indexed") << QStringLiteral("docn") << false;
}

void TestFileList::containsAsThePlainQuery()
{
    QFETCH(QString, column);
    QFETCH(bool, showDeleted);
    ServerFixture fx;
    const QString branch = fx.branch(QStringLiteral("Поиск"));
    // A fixed seed, so each run draws the same words and any failure repeats.
    QRandomGenerator random(1703);
    // Mixes Cyrillic and Latin letters of both cases, ё/Ё, a digit, a space, and the characters
    // that LIKE or SQL quoting treat specially.
    const QString letters = QStringLiteral("абвгАБВГёЁsSaAbB0 %_\\\"'");
    // A length of 0 gives an empty string, and bounded(12) draws lengths 0…11, so some stored
    // values are empty.
    const auto word = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text += letters.at(random.bounded(letters.size()));
        return text;
    };
    QList<TQiraRowChange> rows;
    // 300 live rows c0…c299 with random name, comment and docn.
    for (int i = 0; i < 300; ++i)
        rows.append(ServerFixture::insertRow({{QStringLiteral("fileid"), QStringLiteral("c%1").arg(i)},
                                              {QStringLiteral("treeid"), branch},
                                              {QStringLiteral("filename"), word(random.bounded(12))},
                                              {QStringLiteral("comment_file"), word(random.bounded(12))},
                                              {QStringLiteral("docn"), word(random.bounded(8))},
                                              {QStringLiteral("del"), 0}}));
    fx.store->applyFileChanges(fx.admin, rows);
    QList<TQiraRowChange> changes;
    // Every seventh row gets a new value in the tested column, so the index must follow updates.
    for (int i = 0; i < 300; i += 7)
        changes.append(ServerFixture::modifyRow(QStringLiteral("c%1").arg(i), {{column, word(random.bounded(12))}}));
    // Every eleventh row from c3 is marked deleted.
    for (int i = 3; i < 300; i += 11)
        changes.append(ServerFixture::modifyRow(QStringLiteral("c%1").arg(i), {{QStringLiteral("del"), 1}}));
    fx.store->applyFileChanges(fx.admin, changes);
    // Every thirteenth row from c5 is purged, which removes it entirely.
    for (int i = 5; i < 300; i += 13)
        fx.store->purgeFile(fx.admin, QStringLiteral("c%1").arg(i));

    QSqlQuery plain(fx.store->connection());
    // The reference query runs on the same connection, so it applies that backend's own LIKE case
    // rules; del <= 0 keeps live rows only, and del <= 1 keeps marked rows too.
    QVERIFY(plain.prepare(QStringLiteral("SELECT fileid FROM files WHERE treeid = ? AND del <= ? AND %1 LIKE ? ESCAPE '\\'")
                              .arg(column)));
    for (int n = 0; n < 150; ++n) {
        // Half the words are taken from the stored texts, so that many find something.
        QString text = word(1 + random.bounded(5));
        // Even draws take a substring of up to five characters from a random start in a stored
        // non-empty value, deleted rows included; mid stops at the end of the string, so the piece
        // may be shorter.
        if (n % 2 == 0) {
            QSqlQuery some(fx.store->connection());
            QVERIFY(some.exec(QStringLiteral("SELECT %1 FROM files WHERE treeid = '%2' AND %1 <> ''").arg(column, branch)));
            QStringList stored;
            while (some.next())
                stored.append(some.value(0).toString());
            const QString from = stored.at(random.bounded(stored.size()));
            const int start = random.bounded(from.size());
            text = from.mid(start, 1 + random.bounded(5));
        }
        // Puts a backslash before \, % and _ to match the ESCAPE clause, so the reference takes
        // them literally.
        QString like;
        for (QChar c : text) {
            if (c == u'\\' || c == u'%' || c == u'_')
                like += u'\\';
            like += c;
        }
        plain.addBindValue(branch);
        plain.addBindValue(showDeleted ? 1 : 0);
        // Wrapped in % on both sides, so the reference query is a contains test.
        plain.addBindValue(u'%' + like + u'%');
        QVERIFY2(plain.exec(), qPrintable(plain.lastError().text()));
        QStringList expected;
        while (plain.next())
            expected.append(plain.value(0).toString());
        // Both lists are sorted, since neither query fixes an order.
        expected.sort();

        TQiraFilter f = ServerFixture::listOf(branch, 500);
        f.IsShowDel = showDeleted;
        // Written out: the client's builder trims the text, and spaces at its ends count here.
        f.filter = QStringLiteral("(f.") + column + QStringLiteral(" Like '%") + QString(text).replace(u'\'', QStringLiteral("''"))
                   + QStringLiteral("%')");
        // % and _ in the text reach the server unescaped, so equality with the reference requires
        // the server to take them as plain characters.
        const TQiraRowSet set = fx.store->files(fx.admin, f, QStringLiteral("iqFiles"));
        QStringList found;
        for (int r = 0; r < set.rows.size(); ++r)
            found.append(set.value(r, QStringLiteral("fileid")).toString());
        found.sort();
        QVERIFY2(found == expected, qPrintable(QStringLiteral("'%1': %2 found, %3 expected").arg(text).arg(found.size()).arg(expected.size())));
        // The count must agree with the reference as well.
        QCOMPARE(fx.store->countFiles(fx.admin, f).rows, qint64(expected.size()));
    }
}

// A store whose trigram index has the first form (the text as it is, case folded by the
// index beyond LIKE's folding, rechecked row by row) gets the present one at its next
// start, and counts through it exactly as LIKE does.
void TestFileList::earlierTrigramIndexIsRebuilt()
{
    if (StoreBackend::onPostgres())
        QSKIP("the earlier form existed on SQLite only");
    ServerFixture fx;
    const QString branch = fx.branch(QStringLiteral("Сверки"));
    // Names that differ only in case, in Cyrillic and in Latin, plus one with ё.
    const QStringList names{QStringLiteral("акт сверки"), QStringLiteral("АКТ СВЕРКИ"), QStringLiteral("Акт Сверки"),
                            QStringLiteral("Report ABC"), QStringLiteral("report abc"), QStringLiteral("счёт")};
    QList<TQiraRowChange> rows;
    for (qsizetype i = 0; i < names.size(); ++i)
        rows.append(ServerFixture::insertRow({{QStringLiteral("fileid"), QStringLiteral("e%1").arg(i)},
                                              {QStringLiteral("treeid"), branch},
                                              {QStringLiteral("filename"), names.at(i)},
                                              {QStringLiteral("del"), 0}}));
    fx.store->applyFileChanges(fx.admin, rows);
    {
        QSqlQuery sql(fx.store->connection());
        // For each trigram-indexed column the present triggers and table are replaced with the
        // first form: an fts5 trigram table over files keyed by ordnum, with an insert trigger
        // only, which 'rebuild' then fills from the current rows.
        for (const QString &column : TQiraSchema::trigramIndexedColumns()) {
            const QString t = QStringLiteral("files_trgm_") + column;
            for (const QString &statement :
                 {QStringLiteral("DROP TRIGGER %1_insert"), QStringLiteral("DROP TRIGGER %1_delete"),
                  QStringLiteral("DROP TRIGGER %1_update"), QStringLiteral("DROP TABLE %1"),
                  QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='files', content_rowid='ordnum', tokenize='trigram')"),
                  QStringLiteral("CREATE TRIGGER %1_insert AFTER INSERT ON files BEGIN"
                                 " INSERT INTO %1 (rowid, %2) VALUES (new.ordnum, new.%2); END"),
                  QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')")})
                QVERIFY2(sql.exec(statement.arg(t, column)), qPrintable(sql.lastError().text()));
        }
        // Dropping the count index and setting version 2 makes the store look like an earlier one.
        QVERIFY(sql.exec(QStringLiteral("DROP INDEX files_trgm_count")));
        QVERIFY(sql.exec(QStringLiteral("UPDATE qira_meta SET value = '2' WHERE name = 'schema_version'")));
    }
    // Reopening must upgrade the store to version 3.
    fx.reopen();
    QSqlDatabase db = fx.store->connection();
    QCOMPARE(TQiraSchema::currentVersion(db), 3);

    // Renamed after the upgrade, so the old name must be gone from the index and the new one
    // findable.
    fx.store->applyFileChanges(fx.admin, {ServerFixture::modifyRow(QStringLiteral("e5"), {{QStringLiteral("filename"), QStringLiteral("сверка от мая")}})});
    const QList<std::pair<QString, QStringList>> cases{
        {QStringLiteral("сверк"), {QStringLiteral("e0"), QStringLiteral("e5")}},
        {QStringLiteral("СВЕРК"), {QStringLiteral("e1")}},
        {QStringLiteral("rEpOrT a"), {QStringLiteral("e3"), QStringLiteral("e4")}},
        {QStringLiteral("счёт"), {}},
    };
    for (const auto &[text, expected] : cases) {
        TQiraFilter f = ServerFixture::listOf(branch, 50);
        f.filter = QStringLiteral("(f.filename Like '%") + text + QStringLiteral("%')");
        const TQiraRowSet set = fx.store->files(fx.admin, f, QStringLiteral("iqFiles"));
        QStringList found;
        for (int r = 0; r < set.rows.size(); ++r)
            found.append(set.value(r, QStringLiteral("fileid")).toString());
        found.sort();
        QVERIFY2(found == expected, qPrintable(text + u':' + found.join(u',')));
        // The count is taken with IsShowAll, so the whole-store path must give the same total.
        f.IsShowAll = true;
        QCOMPARE(fx.store->countFiles(fx.admin, f).rows, qint64(expected.size()));
    }
}

QTEST_GUILESS_MAIN(TestFileList)
#include "tst_filelist.moc"
