/*
 * Keeps the branches, branch rights and users of the store in an SQL database through a
 * TQiraSqlDialect, with file content held apart in m_content and addressed by content keys. Each
 * store opens one connection per thread, named from its own prefix and the thread id; db() opens
 * it on first use, and it is closed when the thread ends or the store is destroyed. Every
 * statement goes through exec(), which prepares it, binds "?" values in order and throws
 * EQiraStoreError on failure. The tree is kept in treepath strings of base-36 segments, each
 * ending in '/', so a branch's subtree is the half-open range of paths from its own path up to
 * TQiraRights::subtreeEnd of it. Changing operations open a Transaction before their checks,
 * commit at the end, and remove content only after the commit.
 */
#include "qirasqlstore.h"

#include "qiraerrors.h"
#include "qirapasswordhash.h"
#include "qirapostgresdialect.h"
#include "qiraschema.h"
#include "qiraservertext.h"
#include "qirasqlitedialect.h"
#include "qirasqlstoretransaction.h"
#include "zxbase.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

// Connections a thread opened; closed and removed when the thread ends.
struct ThreadConnections
{
    // Full connection names, each made of a store's prefix and this thread's id, in the order db()
    // opened them.
    QStringList names;
    // Runs when the thread that owns this thread_local list ends, so every connection the thread
    // opened for any store is closed with it.
    ~ThreadConnections()
    {
        for (const QString &name : names) {
            {
                // The handle lives in its own scope so that it is released before removeDatabase,
                // which Qt expects to find no handle to the connection still in use.
                QSqlDatabase db = QSqlDatabase::database(name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
};

// One list per thread: QSqlDatabase connections may only be used from the thread that created
// them.
thread_local ThreadConnections t_connections;
// Numbers each store made in this process, so two stores on the same thread get distinct
// connection names.
std::atomic<quint64> s_storeSerial{0};

// Lower-case base-36 digits with no padding, for example 36 gives "10" and 1295 gives "zz".
QString base36(quint64 value)
{
    return QString::number(value, 36);
}

// Builds a column description for readRows; key and nullable keep their defaults unless the caller
// sets them.
TQiraColumn col(const char *name, TQiraColumnType type, int size = 0)
{
    TQiraColumn c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    return c;
}

} // namespace

// The connection prefix takes the next serial number, for example "qira-store-0-" for the first
// store made in the process.
TQiraSqlStore::TQiraSqlStore(std::unique_ptr<TQiraSqlDialect> dialect, QString dataDir, TQiraStoreOptions options)
    : m_dialect(std::move(dialect)), m_dataDir(std::move(dataDir)), m_options(std::move(options)),
      m_content(m_dataDir),
      m_connectionPrefix(QStringLiteral("qira-store-%1-").arg(s_storeSerial.fetch_add(1)))
{
}

TQiraSqlStore::~TQiraSqlStore()
{
    // Connections of this thread go now; those of other threads when they end.
    for (qsizetype i = t_connections.names.size() - 1; i >= 0; --i) {
        // Walks the list backwards so that removeAt does not shift an entry not yet looked at;
        // entries of other stores are skipped and stay.
        const QString name = t_connections.names.at(i);
        if (!name.startsWith(m_connectionPrefix))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        t_connections.names.removeAt(i);
    }
}

// Makes the data folder if needed and keeps the SQLite file as qira.db inside it, next to the
// content store.
std::unique_ptr<TQiraSqlStore> TQiraSqlStore::openSqlite(const QString &dataDir, TQiraStoreOptions options)
{
    const QString absolute = QDir(dataDir).absolutePath();
    if (!QDir().mkpath(absolute))
        throw EQiraStoreError(QStringLiteral("Не удается создать папку данных \"%1\"").arg(absolute));
    // open() runs before the store is returned, so a caller never holds a store whose schema was
    // not migrated.
    auto store = std::make_unique<TQiraSqlStore>(
        std::make_unique<TQiraSqliteDialect>(absolute + QStringLiteral("/qira.db")), absolute, std::move(options));
    store->open();
    return store;
}

// The data folder is still needed with PostgreSQL, because file content is kept on disk rather
// than in the database.
std::unique_ptr<TQiraSqlStore> TQiraSqlStore::openPostgres(const QString &connectionString, const QString &dataDir,
                                                         TQiraStoreOptions options, const QString &schema)
{
    const QString absolute = QDir(dataDir).absolutePath();
    if (!QDir().mkpath(absolute))
        throw EQiraStoreError(QStringLiteral("Не удается создать папку данных \"%1\"").arg(absolute));
    auto store = std::make_unique<TQiraSqlStore>(std::make_unique<TQiraPostgresDialect>(connectionString, schema),
                                                 absolute, std::move(options));
    store->open();
    return store;
}

// Order matters: the content store opens first, then this thread's connection, then the schema is
// migrated, and only then can the orphan sweep query the versions table.
void TQiraSqlStore::open()
{
    m_content.open();
    QSqlDatabase database = db();
    TQiraSchema::migrate(database, *m_dialect);
    collectOrphanContents();
}

// Returns this thread's connection for this store, opening and configuring it on the first call. A
// failed open leaves no connection registered, so the next call tries again.
QSqlDatabase TQiraSqlStore::db()
{
    // Thread id as hexadecimal, for example prefix "qira-store-0-" and id 0x1a2b give
    // "qira-store-0-1a2b".
    const QString name = m_connectionPrefix
                         + QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
    // Only names in the thread-local list count as opened, so a connection registered elsewhere
    // under the same name is not taken for this thread's.
    if (t_connections.names.contains(name))
        return QSqlDatabase::database(name, false);
    QSqlDatabase database = QSqlDatabase::addDatabase(m_dialect->driverName(), name);
    m_dialect->configure(database);
    if (!database.open()) {
        const QString reason = database.lastError().text();
        // Drops this handle before removeDatabase, for the same reason as in ThreadConnections.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не удается открыть базу данных: %1")).arg(reason));
    }
    // Registered before afterOpen runs, so if the session settings throw, the connection is still
    // closed when the thread ends.
    t_connections.names.append(name);
    m_dialect->afterOpen(database);
    return database;
}

// Each call uses a fresh query on this thread's connection. A returned query stands before its
// first row, so callers call next() before reading values.
QSqlQuery TQiraSqlStore::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery query(db());
    // Rows are only read once, in order, so the driver need not keep them all for scrolling back.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ошибка базы данных: %1")).arg(query.lastError().text()));
    for (const QVariant &param : params)
        query.addBindValue(param);
    if (!query.exec())
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ошибка базы данных: %1")).arg(query.lastError().text()));
    return query;
}

// A null QVariant of type QString, bound where a text column gets NULL, such as parent_treeid of a
// branch at the root.
QVariant TQiraSqlStore::nullText() const { return QVariant(QMetaType(QMetaType::QString)); }

// The clock of the options, when set, replaces the system time for every stamp this store writes.
QDateTime TQiraSqlStore::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

// True when the users table has no rows; a COUNT that somehow returns no row counts as empty too.
bool TQiraSqlStore::isEmpty()
{
    QSqlQuery query = exec(QStringLiteral("SELECT COUNT(*) FROM users"));
    return !query.next() || query.value(0).toLongLong() == 0;
}

// Values are read by position, so the SELECT must list its columns in the order of columns. Each
// value is converted to the declared type; NULL stays an empty QVariant.
TQiraRowSet TQiraSqlStore::readRows(QSqlQuery &query, const QString &tableName, const QList<TQiraColumn> &columns)
{
    TQiraRowSet set;
    set.tableName = tableName;
    set.columns = columns;
    while (query.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant raw = query.value(i);
            // Handles both a database NULL and a value the driver could not give, before any
            // conversion can turn it into 0 or an empty string.
            if (raw.isNull() || !raw.isValid()) {
                row.append(QVariant());
                continue;
            }
            switch (columns.at(i).type) {
            case TQiraColumnType::Text:
            case TQiraColumnType::LongText:
                row.append(raw.toString());
                break;
            case TQiraColumnType::Int32:
                row.append(raw.toInt());
                break;
            case TQiraColumnType::Int64:
                row.append(raw.toLongLong());
                break;
            case TQiraColumnType::Decimal:
                row.append(raw.toDouble());
                break;
            // Both date kinds go through the dialect; text it cannot read becomes NULL rather than
            // an invalid date-time.
            case TQiraColumnType::DateTime:
            case TQiraColumnType::Timestamp: {
                const QDateTime value = m_dialect->dateTimeFromDb(raw);
                row.append(value.isValid() ? QVariant(value) : QVariant());
                break;
            }
            // Any non-zero integer counts as true, so 1 and -1 both read as true.
            case TQiraColumnType::Boolean:
                row.append(raw.toInt() != 0);
                break;
            case TQiraColumnType::Blob:
                row.append(raw.toByteArray());
                break;
            }
        }
        set.rows.append(row);
    }
    return set;
}

// --- branches and rights ------------------------------------------------------------------

std::optional<TQiraSqlStore::Branch> TQiraSqlStore::findBranch(const QString &treeId)
{
    // A missing parent_treeid reads as an empty string, so a branch at the root gets an empty
    // parentId, the same as a trimmed empty parent id passed in by a caller.
    QSqlQuery query = exec(QStringLiteral("SELECT treeid, parent_treeid, treename, treepath, del FROM branches WHERE treeid = ?"),
                           {treeId});
    if (!query.next())
        return std::nullopt;
    Branch b;
    b.treeId = query.value(0).toString();
    b.parentId = query.value(1).toString();
    b.name = query.value(2).toString();
    b.path = query.value(3).toString();
    b.del = query.value(4).toInt();
    return b;
}

// Turns a missing branch into a request error that names the id asked for.
TQiraSqlStore::Branch TQiraSqlStore::branchOrThrow(const QString &treeId)
{
    const auto branch = findBranch(treeId);
    if (!branch)
        throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ветвь \"%1\" не найдена")).arg(treeId));
    return *branch;
}

// The caller's condition is appended after WHERE and its values are bound in order; each grant
// carries the path of its branch, not the branch id.
QList<TQiraRights::Grant> TQiraSqlStore::readGrants(const QString &where, const QVariantList &params)
{
    QSqlQuery query = exec(QStringLiteral("SELECT b.treepath, r.username, r.roleid, r.rtree, r.wtree, r.admtree,"
                                          " r.rfile, r.wfile, r.rmyfile FROM tree_rights r"
                                          " JOIN branches b ON b.treeid = r.treeid WHERE ")
                               + where,
                           params);
    QList<TQiraRights::Grant> grants;
    while (query.next()) {
        TQiraRights::Grant g;
        g.treePath = query.value(0).toString();
        g.userName = query.value(1).toString();
        g.roleId = query.value(2).toString();
        g.flags.rtree = query.value(3).toInt() != 0;
        g.flags.wtree = query.value(4).toInt() != 0;
        g.flags.admtree = query.value(5).toInt() != 0;
        g.flags.rfile = query.value(6).toInt() != 0;
        g.flags.wfile = query.value(7).toInt() != 0;
        g.flags.rmyfile = query.value(8).toInt() != 0;
        grants.append(g);
    }
    return grants;
}

// Grants set on exactly the given paths, one "?" per path.
QList<TQiraRights::Grant> TQiraSqlStore::grantsFor(const QStringList &paths)
{
    // An empty list would make "IN ()", which is not valid SQL, so nothing is queried.
    if (paths.isEmpty())
        return {};
    QStringList marks;
    QVariantList params;
    for (const QString &p : paths) {
        marks.append(QStringLiteral("?"));
        params.append(p);
    }
    return readGrants(QStringLiteral("b.treepath IN (%1)").arg(marks.join(u',')), params);
}

// Grants that can bear on the scope and everything under it: those on the scope path and its
// ancestors, plus those on every branch strictly inside its subtree.
QList<TQiraRights::Grant> TQiraSqlStore::grantsAround(const QString &scopePath)
{
    // A null scope becomes "" so that the lower bound is bound as text; an empty but non-null
    // scope is already "".
    const QString from = scopePath.isNull() ? QStringLiteral("") : scopePath;
    // For the root scope the upper bound is "~", which sorts above every path made of base-36
    // digits and slashes, so the range takes in every grant.
    const QString to = scopePath.isEmpty() ? QStringLiteral("~") : TQiraRights::subtreeEnd(scopePath);
    return grantsFor(TQiraRights::pathAndAncestors(scopePath))
           + readGrants(QStringLiteral("b.treepath > ? AND b.treepath < ?"), {from, to});
}

// Administrators get every right without a query; others get the rights TQiraRights::forBranch
// works out from the grants on the path and its ancestors and the default rights of the options.
TQiraRights::Flags TQiraSqlStore::flagsAt(const TQiraSession &session, const QString &treePath)
{
    if (session.isAdmin())
        return TQiraRights::all();
    return TQiraRights::forBranch(session, treePath, grantsFor(TQiraRights::pathAndAncestors(treePath)),
                                  TQiraRights::defaults(m_options));
}

// The root has no branch row and so no grants: it has only the default rights, unless the session
// is an administrator.
TQiraRights::Flags TQiraSqlStore::rootFlags(const TQiraSession &session) const
{
    return session.isAdmin() ? TQiraRights::all() : TQiraRights::defaults(m_options);
}

void TQiraSqlStore::requireAdmin(const TQiraSession &session, const QString &what) const
{
    if (!session.isAdmin())
        throw EQiraRightsError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: операция разрешена только администратору")).arg(what));
}

// An empty path stands for the root, so creating or moving a branch to the root is judged by the
// default rights.
void TQiraSqlStore::requireTreeWrite(const TQiraSession &session, const QString &treePath, const QString &what)
{
    // The default rights for the root, the rights worked out from grants for any other path.
    const TQiraRights::Flags flags = treePath.isEmpty() ? rootFlags(session) : flagsAt(session, treePath);
    if (!flags.wtree)
        throw EQiraRightsError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: нет права изменения дерева")).arg(what));
}

// An empty or blank id asks for the root's rights; an unknown id throws before any rights are
// worked out.
TTreeRights TQiraSqlStore::rights(const TQiraSession &session, const QString &treeId)
{
    const QString id = ZxTrim(treeId);
    if (id.isEmpty())
        return TQiraRights::record(id, session, rootFlags(session));
    return TQiraRights::record(id, session, flagsAt(session, branchOrThrow(id).path));
}

// Takes the next number of the node_seq counter in qira_meta and writes it back, giving a path
// segment never used before.
QString TQiraSqlStore::nextPathSegment()
{
    QSqlQuery query = exec(QStringLiteral("SELECT value FROM qira_meta WHERE name = 'node_seq'"));
    // For example a stored value of 35 gives 36, written back as "36" and returned as segment
    // "10/".
    const quint64 next = (query.next() ? query.value(0).toULongLong() : 0) + 1;
    exec(QStringLiteral("UPDATE qira_meta SET value = ? WHERE name = 'node_seq'"), {QString::number(next)});
    // The trailing slash keeps one segment from prefixing another, so "1/" does not start "10/"
    // and prefix tests on paths follow the tree.
    return base36(next) + u'/';
}

namespace {

// Trims the id and refuses it when empty or longer than 100 characters; the returned id is the
// trimmed one.
QString checkedId(const QString &text, const QString &what)
{
    const QString id = ZxTrim(text);
    if (id.isEmpty())
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: не указан идентификатор")).arg(what));
    if (id.size() > 100)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: идентификатор длиннее 100 знаков")).arg(what));
    return id;
}

// Refuses a name holding a character HostileCharAt finds, then trims it and requires 1 to 1365
// characters.
QString checkedName(const QString &text, const QString &what)
{
    // Checked before trimming: "\t../x" is refused, not quietly kept as "../x".
    if (const qsizetype at = HostileCharAt(text); at >= 0)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: в названии есть недопустимый знак %2"))
                .arg(what, CharCodeText(text.at(at))));
    const QString name = ZxTrim(text);
    if (name.isEmpty())
        throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: пустое название")).arg(what));
    // The length is measured after trimming, so surrounding spaces do not count toward the limit.
    if (name.size() > 1365)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: название длиннее 1365 знаков")).arg(what));
    return name;
}

} // namespace

// Lists the children of a branch, or the branches at the root for an empty id, with their child
// and grant counts. The parent must be readable, and for non-administrators each child is kept
// only if it is readable itself.
TQiraRowSet TQiraSqlStore::tree(const TQiraSession &session, const QString &parentId, bool showDeleted)
{
    const QString parent = ZxTrim(parentId);
    QString parentPath;
    if (!parent.isEmpty()) {
        parentPath = branchOrThrow(parent).path;
        // The root itself is not checked: any session may list its children, which are then
        // filtered one by one.
        if (!flagsAt(session, parentPath).rtree)
            throw EQiraRightsError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Нет права чтения ветви \"%1\"")).arg(parent));
    }
    // The same choice filters the children counted in ccount and, below, the rows listed, so a
    // hidden deleted child is not counted either.
    const QString delCondition = showDeleted ? QString() : QStringLiteral(" AND c.del = 0");
    QString sql = QStringLiteral("SELECT b.treeid, b.parent_treeid, b.treename,"
                                 " (SELECT COUNT(*) FROM branches c WHERE c.parent_treeid = b.treeid%1),"
                                 " (SELECT COUNT(*) FROM tree_rights r WHERE r.treeid = b.treeid),"
                                 " b.del, b.usercreate, b.datecreate, b.userupdate, b.dateupdate, b.treepath"
                                 " FROM branches b WHERE ")
                      .arg(delCondition);
    QVariantList params;
    if (parent.isEmpty()) {
        sql += QStringLiteral("b.parent_treeid IS NULL");
    } else {
        sql += QStringLiteral("b.parent_treeid = ?");
        params.append(parent);
    }
    if (!showDeleted)
        sql += QStringLiteral(" AND b.del = 0");
    // Same-named siblings come in order of creation, since node_no grows with each new branch.
    sql += QStringLiteral(" ORDER BY b.treename, b.node_no");
    QList<TQiraColumn> columns{col("treeid", TQiraColumnType::Text, 100),
                               col("parent_treeid", TQiraColumnType::Text, 100),
                               col("treename", TQiraColumnType::LongText, 1365),
                               col("ccount", TQiraColumnType::Int32),
                               col("kolrights", TQiraColumnType::Int32),
                               col("del", TQiraColumnType::Int32),
                               col("usercreate", TQiraColumnType::Text, 200),
                               col("datecreate", TQiraColumnType::DateTime),
                               col("userupdate", TQiraColumnType::Text, 200),
                               col("dateupdate", TQiraColumnType::Timestamp),
                               col("treepath", TQiraColumnType::Text, 1000)};
    // Only the first column, treeid, is marked as the key and not nullable.
    columns.first().key = true;
    columns.first().nullable = false;
    QSqlQuery query = exec(sql, params);
    TQiraRowSet set = readRows(query, QStringLiteral("iqTree"), columns);
    const int pathColumn = int(columns.size()) - 1;
    // One grants query covers the parent chain and every listed child, instead of a query per row.
    if (!session.isAdmin()) {
        QStringList paths = TQiraRights::pathAndAncestors(parentPath);
        for (const QVariantList &row : set.rows)
            paths.append(row.at(pathColumn).toString());
        const QList<TQiraRights::Grant> grants = grantsFor(paths);
        const TQiraRights::Flags fallback = TQiraRights::defaults(m_options);
        QList<QVariantList> visible;
        for (const QVariantList &row : set.rows)
            if (TQiraRights::forBranch(session, row.at(pathColumn).toString(), grants, fallback).rtree)
                visible.append(row);
        set.rows = visible;
    }
    // The path is the server's own business.
    set.columns.removeLast();
    // Drops the last value of each row, the treepath, to match the column removed above.
    for (QVariantList &row : set.rows)
        row.removeLast();
    return set;
}

// Validates id and name before the transaction, then, inside it, looks up the parent, checks
// tree-write rights on it and refuses an id already in use, including one of a branch marked
// deleted.
void TQiraSqlStore::insertBranch(const TQiraSession &session, const QString &newTreeId, const QString &parentId,
                                 const QString &name)
{
    const QString what = QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Создание ветви"));
    const QString id = checkedId(newTreeId, what);
    const QString text = checkedName(name, what);
    const QString parent = ZxTrim(parentId);
    // The checks below run in the same transaction as the insert.
    Transaction tx(*this);
    QString parentPath;
    if (!parent.isEmpty())
        parentPath = branchOrThrow(parent).path;
    requireTreeWrite(session, parentPath, what);
    // findBranch does not look at del, so a deleted branch still holds its id.
    if (findBranch(id))
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: ветвь \"%2\" уже существует")).arg(what, id));
    // For example under parent path "1/" with node_seq at 35, the new branch gets path "1/10/".
    const QString path = parentPath + nextPathSegment();
    const QDateTime stamp = now();
    // Reads back the value nextPathSegment has just written, so node_no equals the number in the
    // new path segment.
    QSqlQuery seq = exec(QStringLiteral("SELECT value FROM qira_meta WHERE name = 'node_seq'"));
    seq.next();
    exec(QStringLiteral("INSERT INTO branches (treeid, parent_treeid, treename, del, node_no, treepath,"
                        " usercreate, datecreate, userupdate, dateupdate) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?)"),
         {id, parent.isEmpty() ? nullText() : QVariant(parent), text, seq.value(0).toLongLong(), path,
          session.login, toDb(stamp), session.login, toDb(stamp)});
    tx.commit();
}

// Only treename and the update stamp change; the path, and with it every right and every file
// under the branch, stays as it is.
void TQiraSqlStore::renameBranch(const TQiraSession &session, const QString &treeId, const QString &name)
{
    const QString what = QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Переименование ветви"));
    // The name is checked before the transaction opens, so a bad name never takes the write lock.
    const QString text = checkedName(name, what);
    Transaction tx(*this);
    const Branch branch = branchOrThrow(ZxTrim(treeId));
    requireTreeWrite(session, branch.path, what);
    exec(QStringLiteral("UPDATE branches SET treename = ?, userupdate = ?, dateupdate = ? WHERE treeid = ?"),
         {text, session.login, toDb(now()), branch.treeId});
    tx.commit();
}

// Sets or clears the deletion mark of one branch row only. Branches under it keep their own marks,
// but tree() does not list them through a hidden parent and searchBranches treats them as
// unreachable.
void TQiraSqlStore::markBranchDeleted(const TQiraSession &session, const QString &treeId, int del)
{
    const QString what = del ? QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Удаление ветви"))
                             : QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Восстановление ветви"));
    // Checked after the message text is chosen, so any value other than 0 reads as a deletion in
    // what.
    if (del != 0 && del != 1)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Признак удаления ветви должен быть 0 или 1, а не %1"))
                .arg(del));
    Transaction tx(*this);
    const Branch branch = branchOrThrow(ZxTrim(treeId));
    requireTreeWrite(session, branch.path, what);
    // The update stamp records who marked or restored the branch.
    exec(QStringLiteral("UPDATE branches SET del = ?, userupdate = ?, dateupdate = ? WHERE treeid = ?"),
         {del, session.login, toDb(now()), branch.treeId});
    tx.commit();
}

// Removes a branch, its whole subtree, their files, versions, previews and grants for good; only
// an administrator may do it.
void TQiraSqlStore::purgeBranch(const TQiraSession &session, const QString &treeId)
{
    requireAdmin(session, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Физическое удаление ветви")));
    Transaction tx(*this);
    const Branch branch = branchOrThrow(ZxTrim(treeId));
    // The half-open range from the branch's path up to TQiraRights::subtreeEnd of it selects the
    // branch and every descendant.
    const QVariantList range{branch.path, TQiraRights::subtreeEnd(branch.path)};
    QStringList keys;
    // Content keys are collected before their versions are deleted, since afterwards no row would
    // name them.
    QSqlQuery used = exec(QStringLiteral("SELECT DISTINCT v.content_key FROM versions v JOIN files f ON f.fileid = v.fileid"
                                         " WHERE f.treepath >= ? AND f.treepath < ?"),
                          range);
    while (used.next())
        keys.append(used.value(0).toString());
    const QString inFiles = QStringLiteral("(SELECT fileid FROM files WHERE treepath >= ? AND treepath < ?)");
    // Rows that refer to files and branches go first, so that none is left pointing at a removed
    // file or branch.
    exec(QStringLiteral("DELETE FROM versions WHERE fileid IN ") + inFiles, range);
    exec(QStringLiteral("DELETE FROM previews WHERE fileid IN ") + inFiles, range);
    exec(QStringLiteral("DELETE FROM files WHERE treepath >= ? AND treepath < ?"), range);
    exec(QStringLiteral("DELETE FROM tree_rights WHERE treeid IN"
                        " (SELECT treeid FROM branches WHERE treepath >= ? AND treepath < ?)"),
         range);
    exec(QStringLiteral("DELETE FROM branches WHERE treepath >= ? AND treepath < ?"), range);
    tx.commit();
    // Content is removed only after the commit, and a key still used by a version elsewhere is
    // kept.
    removeContentsIfUnused(keys);
}

// Moves a branch and its subtree under another parent, or to the root for an empty id, by
// rewriting the path prefix of every branch and file in the subtree. Both the branch and the new
// parent need tree-write rights.
void TQiraSqlStore::moveBranch(const TQiraSession &session, const QString &treeId, const QString &newParentId)
{
    const QString what = QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Перемещение ветви"));
    const QString parent = ZxTrim(newParentId);
    Transaction tx(*this);
    const Branch branch = branchOrThrow(ZxTrim(treeId));
    QString parentPath;
    if (!parent.isEmpty()) {
        parentPath = branchOrThrow(parent).path;
        // Because segments end in '/', this prefix test refuses exactly the branch itself and its
        // descendants.
        if (parentPath.startsWith(branch.path))
            throw EQiraRequestError(
                QiraServerText(
                    QT_TRANSLATE_NOOP("QiraServer", "%1: ветвь нельзя переместить в саму себя или в свою подветвь"))
                    .arg(what));
    }
    requireTreeWrite(session, branch.path, what);
    requireTreeWrite(session, parentPath, what);
    // Nothing is written when the parent stays the same; the rights checks above still apply.
    if (branch.parentId == parent)
        return;
    // Start of the branch's last segment: the search starts at size - 2 to skip the trailing
    // slash. For "1/b3/" the slash at index 1 is found, cut is 2 and the segment is "b3/"; for
    // "b3/" none is found and cut is 0.
    const qsizetype cut = branch.path.lastIndexOf(u'/', branch.path.size() - 2) + 1;
    const QString newPath = parentPath + branch.path.mid(cut);
    // SQL substr counts from 1, so size + 1 is the first character after the old prefix. For old
    // path "1/b3/" and new parent path "7/", "1/b3/c/" becomes "7/b3/" followed by substr(..., 6),
    // which is "c/".
    const QVariantList params{newPath, branch.path.size() + 1, branch.path, TQiraRights::subtreeEnd(branch.path)};
    // Files move first, then branches, both by the same parameters; grants follow on their own,
    // since they refer to branches by id.
    exec(QStringLiteral("UPDATE files SET treepath = ? || substr(treepath, ?) WHERE treepath >= ? AND treepath < ?"),
         params);
    exec(QStringLiteral("UPDATE branches SET treepath = ? || substr(treepath, ?) WHERE treepath >= ? AND treepath < ?"),
         params);
    // Only the moved branch gets a new parent and stamp; its descendants keep theirs, as only
    // their paths change.
    exec(QStringLiteral("UPDATE branches SET parent_treeid = ?, userupdate = ?, dateupdate = ? WHERE treeid = ?"),
         {parent.isEmpty() ? nullText() : QVariant(parent), session.login, toDb(now()), branch.treeId});
    tx.commit();
}

// Returns the ids of the branch and its ancestors, the branch first and the top-level ancestor
// last, joined by commas; empty when the branch is missing or not readable.
QString TQiraSqlStore::branchPath(const TQiraSession &session, const QString &treeId)
{
    const auto branch = findBranch(ZxTrim(treeId));
    // Only the branch itself must be readable; its ancestors are listed without their own check.
    if (!branch || !flagsAt(session, branch->path).rtree)
        return {};
    const QStringList paths = TQiraRights::pathAndAncestors(branch->path);
    QStringList marks;
    QVariantList params;
    for (const QString &p : paths) {
        marks.append(QStringLiteral("?"));
        params.append(p);
    }
    QSqlQuery query = exec(QStringLiteral("SELECT treeid, treepath FROM branches WHERE treepath IN (%1)").arg(marks.join(u',')),
                           params);
    // A deeper path is longer, so the path length orders the chain by depth.
    QMap<int, QString> byDepth;
    while (query.next())
        byDepth.insert(int(query.value(1).toString().size()), query.value(0).toString());
    QStringList ids;
    // Walks from the longest path down. For paths "1/", "1/5/" and "1/5/a/" of lengths 2, 4 and 6
    // the ids come out in the order of "1/5/a/", "1/5/" and "1/".
    for (auto it = byDepth.constEnd(); it != byDepth.constBegin();) {
        --it;
        ids.append(it.value());
    }
    return ids.join(u',');
}

// Finds a live child by exact trimmed name and returns its id, or an empty string when none is
// found or the session cannot read it.
QString TQiraSqlStore::findChild(const TQiraSession &session, const QString &parentId, const QString &name)
{
    const QString parent = ZxTrim(parentId);
    const QString text = ZxTrim(name);
    QSqlQuery query;
    // At the root there is no parent to check; each candidate is checked below.
    if (parent.isEmpty()) {
        query = exec(QStringLiteral("SELECT treeid, treepath FROM branches WHERE parent_treeid IS NULL AND treename = ?"
                                    " AND del = 0 ORDER BY node_no"),
                     {text});
    } else {
        const auto branch = findBranch(parent);
        if (!branch || !flagsAt(session, branch->path).rtree)
            return {};
        // The parent must exist and be readable before its children are searched.
        query = exec(QStringLiteral("SELECT treeid, treepath FROM branches WHERE parent_treeid = ? AND treename = ?"
                                    " AND del = 0 ORDER BY node_no"),
                     {parent, text});
    }
    while (query.next()) {
        const QString id = query.value(0).toString();
        const QString path = query.value(1).toString();
        // Among same-named siblings the first readable one in creation order wins.
        if (flagsAt(session, path).rtree)
            return id;
    }
    return {};
}

// Finds live branches by name, as a case-insensitive substring, or, when the name is empty, by id.
// Each match comes with its chain of ancestor names, and a match is dropped when any branch on its
// way is deleted or not readable.
TQiraRowSet TQiraSqlStore::searchBranches(const TQiraSession &session, const QString &name, const QStringList &ids)
{
    constexpr qsizetype MaxIds = 1000;
    const QString text = ZxTrim(name);
    QSet<QString> wanted;
    for (const QString &id : ids)
        if (!ZxTrim(id).isEmpty())
            wanted.insert(ZxTrim(id));
    // Ids are counted after trimming and removing duplicates, so repeats and blanks do not count
    // toward the limit.
    if (wanted.size() > MaxIds)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Поиск ветвей: больше %1 идентификаторов")).arg(MaxIds));
    QList<TQiraColumn> columns{col("treeid", TQiraColumnType::Text, 100), col("treename", TQiraColumnType::LongText, 1365),
                               col("parent_treeid", TQiraColumnType::Text, 100),
                               col("pathname", TQiraColumnType::LongText)};
    columns.first().key = true;
    columns.first().nullable = false;
    TQiraRowSet set;
    set.tableName = QStringLiteral("iqTreeFound");
    set.columns = columns;
    // Nothing asked gives the empty set with its columns, without reading the tree.
    if (text.isEmpty() && wanted.isEmpty())
        return set;

    // The live tree is read whole: a match is shown with the names of its ancestors, and
    // a branch under a deleted one cannot be opened. Names are compared here, not in
    // SQL, so that case is ignored alike for every alphabet and every database.
    struct Live
    {
        QString treeId;
        QString name;
        QString parentId;
    };
    // Only live branches are kept, so a path missing from this map is a deleted branch, or lies
    // under one.
    QHash<QString, Live> byPath;
    QStringList matches;
    QSqlQuery query = exec(QStringLiteral("SELECT treeid, treename, parent_treeid, treepath FROM branches WHERE del = 0"));
    while (query.next()) {
        const Live branch{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
        const QString path = query.value(3).toString();
        // With a name given, the ids are not used at all.
        if (text.isEmpty() ? wanted.contains(branch.treeId) : branch.name.contains(text, Qt::CaseInsensitive))
            matches.append(path);
        byPath.insert(path, branch);
    }
    // One query fetches every grant in the database, since matches may lie anywhere in the tree.
    const QList<TQiraRights::Grant> grants = session.isAdmin() ? QList<TQiraRights::Grant>() : grantsAround(QString());
    const TQiraRights::Flags fallback = TQiraRights::defaults(m_options);
    for (const QString &path : matches) {
        QStringList names;
        bool reachable = true;
        // Every step, including the match itself, must be live and, for non-administrators,
        // readable; the names of the steps form pathname.
        for (const QString &step : TQiraRights::pathAndAncestors(path)) {
            const auto live = byPath.constFind(step);
            if (live == byPath.cend()
                || (!session.isAdmin() && !TQiraRights::forBranch(session, step, grants, fallback).rtree)) {
                reachable = false;
                break;
            }
            names.append(live->name);
        }
        if (!reachable)
            continue;
        const Live &branch = byPath.value(path);
        set.rows.append({branch.treeId, branch.name, branch.parentId,
                         names.join(QStringLiteral(" / "))});
    }
    // Sorting by the shown path puts each match next to its relatives.
    std::sort(set.rows.begin(), set.rows.end(), [](const QVariantList &a, const QVariantList &b) {
        return QString::localeAwareCompare(a.at(3).toString(), b.at(3).toString()) < 0;
    });
    // Rows are cut only after sorting, so the kept ones are the first in path order.
    if (set.rows.size() > MaxFoundBranches)
        set.rows.resize(MaxFoundBranches);
    return set;
}

// Removes from the content store each key no version row names any more; a key still in use is
// kept.
void TQiraSqlStore::removeContentsIfUnused(const QStringList &keys)
{
    for (const QString &key : keys) {
        QSqlQuery query = exec(QStringLiteral("SELECT COUNT(*) FROM versions WHERE content_key = ?"), {key});
        // A failed count leaves the content in place.
        if (query.next() && query.value(0).toLongLong() == 0)
            m_content.remove(key);
    }
}

// Never throws: when the database fails, the content simply stays.
void TQiraSqlStore::dropContentIfUnused(const QString &key) noexcept
{
    // Under the write lock, so that no check-in of the same bytes is between finding
    // the content stored and committing its version.
    try {
        Transaction tx(*this);
        removeContentsIfUnused({key});
        tx.commit();
    } catch (const std::exception &) {
        // The database is failing too: the sweep at the next start removes it.
    }
}

// Checks every key the content store holds against the versions table.
void TQiraSqlStore::collectOrphanContents()
{
    // A crash between placing content and committing its version leaves it unowned.
    removeContentsIfUnused(m_content.keys());
}

// --- sign-in ---------------------------------------------------------------------------------

TQiraSession TQiraSqlStore::signIn(const QString &login, const QString &passwordDigest)
{
    // One message for an unknown login, a malformed digest and a wrong password, so the reply does
    // not show which check failed.
    const QString refused = QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Неверное имя пользователя или пароль"));
    const QString name = ZxTrim(login);
    if (name.isEmpty() || !TQiraPasswordHash::isDigest(passwordDigest))
        throw EQiraAuthError(refused);
    QSqlQuery query = exec(QStringLiteral("SELECT u.user_id, u.login, u.roleid, u.active, u.pw_salt, u.pw_hash,"
                                          " u.pw_iterations, r.rolename, r.active FROM users u"
                                          " LEFT JOIN roles r ON r.roleid = u.roleid WHERE u.login = ?"),
                           {name});
    if (!query.next())
        throw EQiraAuthError(refused);
    TQiraPasswordHash stored;
    stored.salt = query.value(4).toByteArray();
    stored.hash = query.value(5).toByteArray();
    stored.iterations = query.value(6).toInt();
    if (!stored.verify(passwordDigest))
        throw EQiraAuthError(refused);
    // Checked after the password, so the message about a disabled account goes only to someone who
    // knows the password.
    if (query.value(3).toInt() == 0)
        throw EQiraAuthError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Пользователь %1 отключен. Обратитесь к администратору."))
                .arg(name));
    TQiraSession session;
    session.userId = query.value(0).toString();
    session.login = query.value(1).toString();
    // A role that is not in force gives nothing, administrators' included.
    if (query.value(8).isNull() || query.value(8).toInt() != 0) {
        // The LEFT JOIN leaves r.active NULL when the user's role has no row; that role id is
        // still taken, with an empty role name.
        session.roleId = query.value(2).toString();
        session.roleName = query.value(7).toString();
    }
    session.signedInAt = now();
    // Releases the finished select before the update runs on the same connection.
    query = QSqlQuery();
    exec(QStringLiteral("UPDATE users SET last_datetime = ? WHERE user_id = ?"), {toDb(session.signedInAt), session.userId});
    return session;
}

// Creates a user with role id '1' when no user has this login yet, and returns whether one was
// made. The digest must pass TQiraPasswordHash::isDigest; it is hashed again with the iteration
// count of the options.
bool TQiraSqlStore::bootstrapAdministrator(const QString &login, const QString &passwordDigest)
{
    const QString name = ZxTrim(login);
    if (name.isEmpty())
        throw EQiraRequestError(QStringLiteral("Не указан логин администратора"));
    if (!TQiraPasswordHash::isDigest(passwordDigest))
        throw EQiraRequestError(QStringLiteral("Пароль должен быть задан MD5-дайджестом (32 строчные шестнадцатеричные цифры)"));
    Transaction tx(*this);
    QSqlQuery existing = exec(QStringLiteral("SELECT COUNT(*) FROM users WHERE login = ?"), {name});
    // An existing login, active or not, is left untouched and its password is not reset.
    if (existing.next() && existing.value(0).toLongLong() > 0)
        return false;
    const TQiraPasswordHash hash = TQiraPasswordHash::create(passwordDigest, m_options.passwordIterations);
    const QDateTime stamp = now();
    // The login also serves as the display name and as the creator of the record.
    exec(QStringLiteral("INSERT INTO users (user_id, login, roleid, active, pw_salt, pw_hash, pw_iterations, name,"
                        " usercreate, datecreate) VALUES (?, ?, '1', 1, ?, ?, ?, ?, ?, ?)"),
         {NewID(), name, hash.salt, hash.hash, hash.iterations, name, name, toDb(stamp)});
    tx.commit();
    return true;
}
