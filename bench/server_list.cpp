// The file list of a large store: GetFiles pages and GetKolRows through the server, each
// beside the same query run directly on the database in the same run. 1,000,000 files
// in 1,000 branches plus one branch of 100,000, filled with bulk SQL in the store's
// schema. Prints figures, the "contains" count against the plain query on the last
// line; asserts nothing.
//
//   bench_server_list [--pg "conninfo"]
//
// The store is SQLite in a temporary folder unless --pg names a PostgreSQL database;
// there it lives in a schema of its own, dropped at the end.
#include "qirafilecatalog.h"
#include "qirapostgresdialect.h"
#include "qiraserverclass.h"
#include "qiraserverhost.h"
#include "qirasqlstore.h"
#include "zxbase.h"
#include "zxconnection.h"
#include "zxstoredproc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

constexpr int Branches = 1000;
constexpr int FilesPerBranch = 1000;
constexpr int BigBranchFiles = 100000;
// 1,000 × 1,000 + 100,000 = 1,100,000 files. This total is the modulus that scatters the names,
// and the series runs 0..TotalFiles-1.
constexpr int TotalFiles = Branches * FilesPerBranch + BigBranchFiles;
// Rows per page, used both in the wire filter's KolRows and in the direct query's LIMIT.
constexpr qint64 PageRows = 50;
// The substring the "like" requests look for. It occurs inside the ' акт сверки' suffix that fill
// gives every seventh file.
const QString LikeText = QStringLiteral("сверк");

// Runs one statement and throws std::runtime_error carrying the driver's error text followed by
// the statement itself.
void run(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw std::runtime_error(qPrintable(query.lastError().text() + u'\n' + sql));
}

// Maps 1..1000 to four-digit zero-padded ids, so 7 becomes "b0007" and 500 becomes "b0500". Any n
// above Branches, here only 1001, gives "big".
QString branchId(int n) { return n > Branches ? QStringLiteral("big") : QStringLiteral("b%1").arg(n, 4, 10, QChar(u'0')); }

// The bench's own connection to the store's database: the SQLite file, or the schema.
QSqlDatabase openDirect(const QString &name, const QString &sqliteFile, const QString &pg, const QString &schema)
{
    // The driver follows the --pg text: empty means QSQLITE on the store's file, anything else
    // means QPSQL.
    QSqlDatabase db = QSqlDatabase::addDatabase(pg.isEmpty() ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    if (pg.isEmpty())
        db.setDatabaseName(sqliteFile);
    else
        db.setConnectOptions(pg);
    if (!db.open())
        throw std::runtime_error(qPrintable(db.lastError().text()));
    // On PostgreSQL notices are silenced, and the search path points at the store's schema so that
    // unqualified names like files and branches resolve there.
    if (!pg.isEmpty()) {
        run(db, QStringLiteral("SET client_min_messages TO warning"));
        run(db, QStringLiteral("SET search_path TO ") + TQiraPostgresDialect::quotedSchema(schema));
    }
    return db;
}

// Branches 1..1000 and the big one, paths in the store's form (base 36 segments), and
// the files: names in scattered order, one in seven an act (what the "like" filter
// finds), one in fifty marked deleted. The sort indexes are dropped for the load and
// built again afterwards.
void fill(QSqlDatabase &db, bool postgres, double &rowsSeconds, double &indexSeconds)
{
    QElapsedTimer clock;
    clock.start();
    QStringList indexes;
    {
        // Collects the CREATE statements of the files table's indexes. On SQLite, "sql IS NOT
        // NULL" leaves out the automatic indexes that back constraints, since those have no text.
        QSqlQuery query(db);
        // Constraints keep their indexes.
        query.exec(postgres ? QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema()"
                                             " AND tablename = 'files' AND indexdef NOT LIKE 'CREATE UNIQUE%'")
                            : QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'files'"
                                             " AND sql IS NOT NULL"));
        while (query.next())
            indexes.append(query.value(1).toString());
    }
    // Loading shortcuts for SQLite: no syncing to disk, and a negative cache_size counts KiB, so
    // about 400,000 KiB of page cache.
    if (!postgres) {
        run(db, QStringLiteral("PRAGMA synchronous=OFF"));
        run(db, QStringLiteral("PRAGMA cache_size=-400000"));
    }
    for (const QString &ddl : indexes)
        run(db, QStringLiteral("DROP INDEX ") + ddl.section(u' ', 2, 2));
    // Branches, the map and all files go in one transaction, committed after the bulk insert.
    run(db, QStringLiteral("BEGIN"));
    QSqlQuery branch(db);
    branch.prepare(QStringLiteral("INSERT INTO branches (treeid, parent_treeid, treename, del, node_no, treepath,"
                                  " usercreate, datecreate, userupdate, dateupdate)"
                                  " VALUES (?, NULL, ?, 0, ?, ?, 'bench', '2024-01-01 09:00:00.000', 'bench',"
                                  " '2024-01-01 09:00:00.000')"));
    // Index 0..1000 to branch id and path. The bulk insert turns a file's number into this index
    // and joins here to fetch its branch.
    run(db, QStringLiteral("CREATE TEMP TABLE bmap (idx INTEGER PRIMARY KEY, treeid TEXT, treepath TEXT)"));
    QSqlQuery map(db);
    map.prepare(QStringLiteral("INSERT INTO bmap (idx, treeid, treepath) VALUES (?, ?, ?)"));
    // n runs 1..1001, and the last one is the big branch. The path is n in base 36 plus a slash,
    // so 500 gives "dw/" (13·36 + 32) and 1001 gives "rt/".
    for (int n = 1; n <= Branches + 1; ++n) {
        const QString path = QString::number(n, 36) + u'/';
        branch.addBindValue(branchId(n));
        branch.addBindValue(n > Branches ? QStringLiteral("Большая ветвь") : QStringLiteral("Ветвь %1").arg(n));
        branch.addBindValue(n);
        branch.addBindValue(path);
        if (!branch.exec())
            throw std::runtime_error(qPrintable(branch.lastError().text()));
        // Stored as n-1, so branch b0001 sits at index 0 and the big branch at index 1000, which
        // equals the {BIG} value in the join.
        map.addBindValue(n - 1);
        map.addBindValue(branchId(n));
        map.addBindValue(path);
        if (!map.exec())
            throw std::runtime_error(qPrintable(map.lastError().text()));
    }
    // The store's node_seq counter is set to 1001, the highest node_no inserted above.
    run(db, QStringLiteral("UPDATE qira_meta SET value = '") + QString::number(Branches + 1)
                + QStringLiteral("' WHERE name = 'node_seq'"));
    // Spelled out with replace: the statement's own "%" signs would confuse arg().
    QString files = QStringLiteral(
        "{SERIES}"
        " INSERT INTO files (fileid, treeid, treepath, filename, fileext, md5_file, docn, sumdoc,"
        " comment_file, usercreate, datecreate, userupdate, dateupdate, size_file, del, count_history,"
        " size_bytes)"
        " SELECT {HEX32(n.i)}, m.treeid, m.treepath,"
        " 'Документ ' || {DEC7((n.i * 7919) % {TOTAL})}"
        "   || CASE WHEN n.i % 7 = 0 THEN ' акт сверки' ELSE ' счёт' END,"
        " 'pdf', {HEX32(n.i * 31)}, {TEXT(n.i % 5000)}, (n.i % 100000) / 10.0,"
        " 'примечание', 'bench', '2024-01-02 10:00:00.000', 'bench', '2024-01-02 10:00:00.000',"
        " (n.i % 4096) / 4.0, CASE WHEN n.i % 50 = 0 THEN 1 ELSE 0 END, 1, n.i % 4096 * 256"
        " FROM {FROM} JOIN bmap m ON m.idx = CASE WHEN n.i < {SMALL} THEN n.i / {PER} ELSE {BIG} END");
    // The dialect placeholders go in first, because the PostgreSQL and SQLite texts themselves
    // contain {LAST} and {TOTAL}, which the common step below then fills. The series starts as
    // bigint because n.i * 7919 reaches about 8.7 billion, beyond 32-bit integers. Since 7919
    // shares no factor with 1,100,000 (2⁵·5⁵·11), every file gets a different seven-digit number.
    // For example, i = 1 gives "0007919".
    if (postgres)
        files.replace(QStringLiteral("{SERIES}"), QString())
            .replace(QStringLiteral("{FROM}"), QStringLiteral("generate_series(0::bigint, {LAST}) n(i)"))
            .replace(QStringLiteral("{HEX32(n.i)}"), QStringLiteral("lpad(to_hex(n.i), 32, '0')"))
            .replace(QStringLiteral("{HEX32(n.i * 31)}"), QStringLiteral("lpad(to_hex(n.i * 31), 32, '0')"))
            .replace(QStringLiteral("{DEC7((n.i * 7919) % {TOTAL})}"), QStringLiteral("lpad(((n.i * 7919) % {TOTAL})::text, 7, '0')"))
            .replace(QStringLiteral("{TEXT(n.i % 5000)}"), QStringLiteral("(n.i % 5000)::text"));
    else
        files.replace(QStringLiteral("{SERIES}"),
                      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {LAST})"))
            .replace(QStringLiteral("{FROM}"), QStringLiteral("n"))
            .replace(QStringLiteral("{HEX32(n.i)}"), QStringLiteral("printf('%032x', n.i)"))
            .replace(QStringLiteral("{HEX32(n.i * 31)}"), QStringLiteral("printf('%032x', n.i * 31)"))
            .replace(QStringLiteral("{DEC7((n.i * 7919) % {TOTAL})}"), QStringLiteral("printf('%07d', (n.i * 7919) % {TOTAL})"))
            .replace(QStringLiteral("{TEXT(n.i % 5000)}"), QStringLiteral("printf('%d', n.i % 5000)"));
    // Files 0..999,999 go to branch index i / 1000, so i = 1,234 lands at index 1 (b0002). Every
    // file from 1,000,000 up goes to index 1000, the big branch.
    files.replace(QStringLiteral("{LAST}"), QString::number(TotalFiles - 1))
        .replace(QStringLiteral("{TOTAL}"), QString::number(TotalFiles))
        .replace(QStringLiteral("{SMALL}"), QString::number(Branches * FilesPerBranch))
        .replace(QStringLiteral("{PER}"), QString::number(FilesPerBranch))
        .replace(QStringLiteral("{BIG}"), QString::number(Branches));
    run(db, files);
    run(db, QStringLiteral("COMMIT"));
    // rowsSeconds covers dropping indexes, inserting and committing. The clock then restarts, so
    // indexSeconds covers only rebuilding the indexes and refreshing statistics.
    rowsSeconds = double(clock.restart()) / 1000.0;
    for (const QString &ddl : indexes)
        run(db, ddl);
    run(db, postgres ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
    indexSeconds = double(clock.elapsed()) / 1000.0;
}

// Median of several runs after one to warm the caches.
double medianMs(int runs, const std::function<void()> &step)
{
    // The first call is untimed. The median is taken over the later calls, so runs must be at
    // least 1.
    step();
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        step();
        times.append(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // The middle element after sorting: index 1 of 3 runs, index 7 of 15.
    return times.at(times.size() / 2);
}

struct Request
{
    QString scope;  // what the list covers
    QString treeId; // empty: all branches
    // Whether names are filtered by LikeText.
    bool like = false;
};

// The page as the client asks for it, for the wire.
TQiraFilter filterOf(const Request &request, qint64 page)
{
    // An empty treeId asks for all branches through IsShowAll. Pages are 50 rows sorted by file
    // name, and the like condition is appended to filter.filter by AddWhereLike.
    TQiraFilter filter;
    filter.TreeID = request.treeId;
    filter.IsShowAll = request.treeId.isEmpty();
    filter.CurrentPage = page;
    filter.KolRows = PageRows;
    filter.order = QStringLiteral("f.filename");
    if (request.like)
        AddWhereLike(QStringLiteral("f.filename"), LikeText, filter.filter);
    return filter;
}

// The same request written straight against the database.
QString directWhere(const Request &request, QVariantList &params)
{
    // The branch is matched through its treepath, taken by subquery from branches. Deleted files
    // (del 1) are left out by "del < 1". Parameters are appended in the order their placeholders
    // appear.
    QStringList terms;
    if (!request.treeId.isEmpty()) {
        terms.append(QStringLiteral("f.treepath = (SELECT treepath FROM branches WHERE treeid = ?)"));
        params.append(request.treeId);
    }
    terms.append(QStringLiteral("f.del < 1"));
    if (request.like) {
        terms.append(QStringLiteral("f.filename LIKE ? ESCAPE '\\'"));
        // The text is wrapped in % on both sides, so it matches anywhere in the name.
        params.append(u'%' + LikeText + u'%');
    }
    return QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// Reads every column of every row, so the direct time includes fetching the values as well as
// running the query. Returns the number of rows read.
qint64 directRows(QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &param : params)
        query.addBindValue(param);
    if (!query.exec())
        throw std::runtime_error(qPrintable(query.lastError().text()));
    qint64 rows = 0;
    const int columns = query.record().count();
    while (query.next()) {
        for (int i = 0; i < columns; ++i)
            query.value(i);
        ++rows;
    }
    return rows;
}

void printRow(const QString &what, double wire, double direct)
{
    // Padded as text: the labels hold Cyrillic, which printf would count in bytes.
    std::printf("%s %10.2f %10.2f %7.1f\n", qPrintable(what.leftJustified(62)), wire, direct,
                direct > 0 ? wire / direct : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype pgAt = args.indexOf(QStringLiteral("--pg"));
    // The argument after --pg is the connection text. If --pg is absent or is the last argument,
    // the store is SQLite.
    const QString pg = pgAt >= 0 && pgAt + 1 < args.size() ? args.at(pgAt + 1) : QString();
    const QString schema = QStringLiteral("list_") + NewID().left(16);
    QTemporaryDir dir;
    TQiraStoreOptions options;
    options.passwordIterations = 1000;
    auto store = pg.isEmpty() ? TQiraSqlStore::openSqlite(dir.path(), options)
                              : TQiraSqlStore::openPostgres(pg, dir.path(), options, schema);
    // The administrator "bench" with the MD5 of "bench" as password; the connection below logs in
    // with the same pair.
    store->bootstrapAdministrator(QStringLiteral("bench"), TextMD5(QStringLiteral("bench")));
    // The direct connections open this file when the store is SQLite.
    const QString sqliteFile = dir.path() + QStringLiteral("/qira.db");

    double rowsSeconds = 0;
    double indexSeconds = 0;
    {
        // Scoped so that the QSqlDatabase handle is gone before removeDatabase. Qt warns when a
        // connection is removed while a handle still refers to it.
        QSqlDatabase db = openDirect(QStringLiteral("bench-fill"), sqliteFile, pg, schema);
        fill(db, !pg.isEmpty(), rowsSeconds, indexSeconds);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-fill"));
    std::printf("%s; fill: %d files in %d branches: rows %.1f s, indexes %.1f s\n", pg.isEmpty() ? "SQLite" : "PostgreSQL",
                TotalFiles, Branches + 1, rowsSeconds, indexSeconds);

    TZxServerOptions serverOptions;
    serverOptions.Address = QHostAddress::LocalHost;
    // Port 0 leaves the choice to the system; the port actually bound is read back from
    // host.TcpPort() for the connection parameters.
    serverOptions.TcpPort = 0;
    serverOptions.HttpPort = -1;
    TQiraServerHost host(*store, serverOptions);
    host.Start();
    TZxConnection connection;
    connection.Params() = {QStringLiteral("DriverID=DS"), QStringLiteral("Port=") + QString::number(host.TcpPort()),
                           QStringLiteral("Server=127.0.0.1"), QStringLiteral("Protocol=tcp/ip"),
                           QStringLiteral("User_Name=bench"), QStringLiteral("Password=") + TextMD5(QStringLiteral("bench"))};
    connection.Open();

    // A separate connection kept for the whole timing loop, so the direct queries never go through
    // the server.
    QSqlDatabase direct = openDirect(QStringLiteral("bench-direct"), sqliteFile, pg, schema);

    QStringList columns;
    // The direct SELECT lists the same columns as the file catalog, giving it a row width
    // comparable to the wire's.
    for (const TQiraFileCatalog::Entry &entry : TQiraFileCatalog::entries())
        columns.append(QStringLiteral("f.") + entry.column.name);
    const QString select = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM files f");

    std::printf("%-62s %10s %10s %7s\n", "request (page of 50, sorted by name)", "wire ms", "direct ms", "ratio");
    const QList<Request> requests{
        {QStringLiteral("branch of 1000"), branchId(500), false},
        {QStringLiteral("branch of 1000"), branchId(500), true},
        {QStringLiteral("branch of 100000"), branchId(Branches + 1), false},
        {QStringLiteral("branch of 100000"), branchId(Branches + 1), true},
        {QStringLiteral("all 1100000"), QString(), false},
        {QStringLiteral("all 1100000"), QString(), true},
    };
    double containsCount = 0;
    double containsPlain = 0;
    double containsFirstPage = 0;
    for (const Request &request : requests) {
        const QString label = request.scope + (request.like ? QStringLiteral(", like '%%1%'").arg(LikeText) : QString());
        // Requests over all 1,100,000 files take 3 timed runs, and single-branch requests take 15.
        const int runs = request.treeId.isEmpty() ? 3 : 15;

        TZxStoredProc count(&connection, QiraMethod(QStringLiteral("GetKolRows")));
        count.AddParam(QStringLiteral("QiraFilter"), TZxParamType::String).SetString(GetQiraFilterJson(filterOf(request, 0)));
        const double countWire = medianMs(runs, [&] { count.ExecProc(); });
        // GetKolRows returns the count as text in the return value. It is parsed here to find the
        // last page.
        const qint64 rows = count.ParamByName(ZxReturnValueName).AsString().toLongLong();
        QVariantList countParams;
        // Besides the count, the direct query also sums size_file over the same rows.
        const QString countSql = QStringLiteral("SELECT COUNT(*), SUM(f.size_file) FROM files f") + directWhere(request, countParams);
        const double countDirect = medianMs(runs, [&] { directRows(direct, countSql, countParams); });
        printRow(QStringLiteral("GetKolRows %1 (%2 rows)").arg(label).arg(rows), countWire, countDirect);
        // Only the all-files "like" request feeds the summary printed at the end.
        if (request.like && request.treeId.isEmpty()) {
            containsCount = countWire;
            containsPlain = countDirect;
        }

        // Zero-based. For example, 980 rows give (979) / 50 = 19, the page holding rows 950..979.
        // No rows gives page 0, and then page 0 is timed twice.
        const qint64 lastPage = rows > 0 ? (rows - 1) / PageRows : 0;
        for (const qint64 page : {qint64(0), lastPage}) {
            TZxStoredProc files(&connection, QiraMethod(QStringLiteral("GetFiles")));
            files.AddParam(QStringLiteral("QiraFilter"), TZxParamType::String)
                .SetString(GetQiraFilterJson(filterOf(request, page)));
            const double wire = medianMs(runs, [&] { files.ExecProc(); });
            QVariantList params;
            // Sort ties on name are broken by del and ordnum, with treepath as well when all
            // branches are listed.
            const QString order = request.treeId.isEmpty() ? QStringLiteral(" ORDER BY f.filename, f.del, f.treepath, f.ordnum")
                                                           : QStringLiteral(" ORDER BY f.filename, f.del, f.ordnum");
            const QString sql = select + directWhere(request, params) + order + QStringLiteral(" LIMIT ? OFFSET ?");
            // LIMIT and OFFSET are bound after the WHERE parameters, matching placeholder order.
            // Page 19 gives OFFSET 950.
            params << PageRows << page * PageRows;
            const double plain = medianMs(runs, [&] { directRows(direct, sql, params); });
            printRow(QStringLiteral("GetFiles %1, %2 page").arg(label, page == 0 ? QStringLiteral("first") : QStringLiteral("last")),
                     wire, plain);
            if (request.like && request.treeId.isEmpty() && page == 0)
                containsFirstPage = wire;
        }
    }
    // The client closes before the server stops.
    connection.Close();
    host.Stop();
    if (!pg.isEmpty()) {
        // On PostgreSQL the store is released before its schema is dropped through the direct
        // connection, and CASCADE removes the tables inside it.
        store.reset();
        run(direct, QStringLiteral("DROP SCHEMA ") + TQiraPostgresDialect::quotedSchema(schema) + QStringLiteral(" CASCADE"));
    }
    direct.close();
    // Clearing the last handle lets removeDatabase drop the connection without Qt reporting it as
    // still in use.
    direct = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-direct"));
    // The summary compares the server's GetKolRows with the plain direct count, both over all
    // files with the "like" filter, and adds the first-page GetFiles time.
    std::printf("contains '%s' over all files: count %.2f ms, plain query %.2f ms, ratio %.2f; first page %.2f ms\n",
                qPrintable(LikeText), containsCount, containsPlain, containsPlain > 0 ? containsCount / containsPlain : 0.0,
                containsFirstPage);
    return 0;
}
