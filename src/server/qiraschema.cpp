/*
 * Creates and upgrades the store's database schema in three numbered steps. migrate first makes
 * sure qira_meta exists, then reads schema_version and applies each missing step inside a write
 * transaction that the dialect opens. Each step's statements and its new version number are
 * committed together. The DDL text keeps placeholders in braces ({PATH}, {DATETIME}, {ROWID},
 * {BLOB}), and dialect.expandDdl resolves them just before each statement runs. The sort indexes
 * come from the file catalog's sortable entries, and the trigram indexes come from a fixed column
 * list.
 */
#include "qiraschema.h"

#include "qiraerrors.h"
#include "qirafilecatalog.h"
#include "qirasqldialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The first step creates every table and seeds rows. Tables that others reference by foreign key
// (branches, files) are created before the tables that refer to them (versions, previews,
// tree_rights). The node_seq row goes into qira_meta, so migrate must create that table before
// this step runs.
QStringList version1()
{
    // Statements run in list order, each after dialect expansion. parent_treeid is nullable and
    // refers back to branches. Three roles are seeded, with ids '-1', '1' and '2'; only role '2'
    // has pubrole 1.
    QStringList ddl{
        QStringLiteral("CREATE TABLE branches ("
                       " treeid VARCHAR(100) NOT NULL PRIMARY KEY,"
                       " parent_treeid VARCHAR(100) REFERENCES branches (treeid),"
                       " treename VARCHAR(1365) NOT NULL,"
                       " del INTEGER NOT NULL DEFAULT 0,"
                       " node_no BIGINT NOT NULL UNIQUE,"
                       " treepath {PATH} NOT NULL UNIQUE,"
                       " usercreate VARCHAR(200), datecreate {DATETIME},"
                       " userupdate VARCHAR(200), dateupdate {DATETIME})"),
        QStringLiteral("CREATE INDEX branches_parent ON branches (parent_treeid, treename)"),
        QStringLiteral("CREATE TABLE files ("
                       " ordnum {ROWID},"
                       " fileid VARCHAR(100) NOT NULL UNIQUE,"
                       " treeid VARCHAR(100) NOT NULL,"
                       " treepath {PATH} NOT NULL,"
                       " typefileid VARCHAR(100),"
                       " filename VARCHAR(1365),"
                       " fileext VARCHAR(100),"
                       " md5_file VARCHAR(100),"
                       " statid VARCHAR(100),"
                       " docn VARCHAR(100),"
                       " docdate {DATETIME},"
                       " typedocid VARCHAR(100),"
                       " kodf VARCHAR(100),"
                       " sumdoc NUMERIC(15,3),"
                       " comment_file VARCHAR(333),"
                       " usercreate VARCHAR(200), datecreate {DATETIME},"
                       " userupdate VARCHAR(200), dateupdate {DATETIME},"
                       " size_file NUMERIC(15,3),"
                       " site_history VARCHAR(100),"
                       " working_user VARCHAR(200),"
                       " date_working {DATETIME},"
                       " del INTEGER NOT NULL DEFAULT 0,"
                       " count_history BIGINT NOT NULL DEFAULT 0,"
                       " file_datecreate {DATETIME},"
                       " file_dateupdate {DATETIME},"
                       " size_bytes BIGINT NOT NULL DEFAULT 0,"
                       " content_key VARCHAR(64))"),
        QStringLiteral("CREATE TABLE versions ("
                       " histid VARCHAR(100) NOT NULL PRIMARY KEY,"
                       " fileid VARCHAR(100) NOT NULL REFERENCES files (fileid) ON DELETE CASCADE,"
                       " ordnum BIGINT NOT NULL,"
                       " usercreate VARCHAR(200), datecreate {DATETIME},"
                       " md5_file VARCHAR(100),"
                       " size_file NUMERIC(15,3),"
                       " size_bytes BIGINT NOT NULL,"
                       " content_key VARCHAR(64) NOT NULL,"
                       " file_datecreate {DATETIME}, file_dateupdate {DATETIME})"),
        QStringLiteral("CREATE UNIQUE INDEX versions_file ON versions (fileid, ordnum)"),
        QStringLiteral("CREATE INDEX versions_content ON versions (content_key)"),
        QStringLiteral("CREATE TABLE previews ("
                       " fileid VARCHAR(100) NOT NULL PRIMARY KEY REFERENCES files (fileid) ON DELETE CASCADE,"
                       " blob_pic {BLOB}, datecreate {DATETIME})"),
        QStringLiteral("CREATE TABLE roles ("
                       " roleid VARCHAR(100) NOT NULL PRIMARY KEY,"
                       " rolename VARCHAR(200), order_roles INTEGER, commentrole VARCHAR(333),"
                       " active INTEGER NOT NULL DEFAULT 1, pubrole INTEGER NOT NULL DEFAULT 0,"
                       " usercreate VARCHAR(200), datecreate {DATETIME},"
                       " userupdate VARCHAR(200), dateupdate {DATETIME})"),
        QStringLiteral("CREATE TABLE users ("
                       " user_id VARCHAR(100) NOT NULL PRIMARY KEY,"
                       " login VARCHAR(200) NOT NULL UNIQUE,"
                       " roleid VARCHAR(100),"
                       " active INTEGER NOT NULL DEFAULT 1,"
                       " pw_salt {BLOB}, pw_hash {BLOB}, pw_iterations INTEGER,"
                       " commentrole VARCHAR(333), name VARCHAR(200), firstname VARCHAR(200),"
                       " middlename VARCHAR(200), company VARCHAR(200), jobtitle VARCHAR(200),"
                       " last_datetime {DATETIME}, email VARCHAR(200), phone VARCHAR(100),"
                       " order_ins INTEGER,"
                       " usercreate VARCHAR(200), datecreate {DATETIME},"
                       " userupdate VARCHAR(200), dateupdate {DATETIME})"),
        QStringLiteral("CREATE TABLE tree_rights ("
                       " tree_rightid VARCHAR(100) NOT NULL PRIMARY KEY,"
                       " treeid VARCHAR(100) NOT NULL REFERENCES branches (treeid) ON DELETE CASCADE,"
                       " username VARCHAR(200), roleid VARCHAR(100),"
                       " admtree INTEGER NOT NULL DEFAULT 0, rtree INTEGER NOT NULL DEFAULT 0,"
                       " wtree INTEGER NOT NULL DEFAULT 0, rfile INTEGER NOT NULL DEFAULT 0,"
                       " wfile INTEGER NOT NULL DEFAULT 0, rmyfile INTEGER NOT NULL DEFAULT 0,"
                       " comment_right VARCHAR(333),"
                       " usercreate VARCHAR(200), datecreate {DATETIME},"
                       " userupdate VARCHAR(200), dateupdate {DATETIME})"),
        QStringLiteral("CREATE INDEX tree_rights_tree ON tree_rights (treeid)"),
        QStringLiteral("CREATE TABLE tabu_files ("
                       " tabuid VARCHAR(100) NOT NULL PRIMARY KEY,"
                       " tabuname VARCHAR(1000),"
                       " del INTEGER NOT NULL DEFAULT 0,"
                       " usercreate VARCHAR(200), datecreate {DATETIME},"
                       " userupdate VARCHAR(200), dateupdate {DATETIME})"),
        QStringLiteral("INSERT INTO qira_meta (name, value) VALUES ('node_seq', '0')"),
        QStringLiteral("INSERT INTO roles (roleid, rolename, order_roles, active, pubrole)"
                       " VALUES ('-1', 'Главный администратор', 1, 1, 0)"),
        QStringLiteral("INSERT INTO roles (roleid, rolename, order_roles, active, pubrole)"
                       " VALUES ('1', 'Администратор', 2, 1, 0)"),
        QStringLiteral("INSERT INTO roles (roleid, rolename, order_roles, active, pubrole)"
                       " VALUES ('2', 'Пользователь', 3, 1, 1)"),
    };
    // Every list request is a scan of one of these: a branch (or a subtree, as a range
    // of paths) in the order of one column, or the whole store in that order. The
    // deletion mark and the path sit in the index too, so that rows are filtered by
    // scope, deletion and rights before any table row is read.
    for (const QString &column : TQiraSchema::sortIndexedColumns()) {
        // When del is itself a sortable column, it appears only once in the key rather than as
        // (treepath, del, del).
        const bool isDel = column == QStringLiteral("del");
        // This index puts the path first and serves a branch or subtree scan in this column's
        // order. For "filename" it is files_b_filename ON files (treepath, filename, del), and for
        // "del" it is files_b_del ON files (treepath, del).
        ddl.append(QStringLiteral("CREATE INDEX files_b_%1 ON files (treepath, %2)")
                       .arg(column, isDel ? QStringLiteral("del") : column + QStringLiteral(", del")));
        // This index puts the column first and serves the whole store in that order. For
        // "filename" it is files_a_filename ON files (filename, del, treepath).
        ddl.append(QStringLiteral("CREATE INDEX files_a_%1 ON files (%2, treepath)")
                       .arg(column, isDel ? QStringLiteral("del") : column + QStringLiteral(", del")));
    }
    // This list runs only on a database at version 0. Changing the catalog's sortable flags later
    // alters what a new database gets, but not the indexes of an existing one.
    return ddl;
}

// "Contains" terms on these columns are answered by a trigram index instead of a scan.
QStringList version2(const TQiraSqlDialect &dialect)
{
    // The dialect supplies the statements for each column, so the index form depends on the
    // database in use.
    QStringList ddl;
    for (const QString &column : TQiraSchema::trigramIndexedColumns())
        ddl += dialect.trigramIndexDdl(column);
    return ddl;
}

// The trigram indexes in their present form.
QStringList version3(const TQiraSqlDialect &dialect)
{
    // This step rebuilds the same columns' trigram indexes through the dialect's upgrade
    // statements. It also runs after version2 on a database that started empty.
    return dialect.trigramIndexUpgradeDdl(TQiraSchema::trigramIndexedColumns());
}

// Each statement runs on a fresh query. A failure throws with both the driver's message and the
// statement text, so the offending DDL appears in the error.
void execOrThrow(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        throw EQiraStoreError(QStringLiteral("Ошибка схемы базы: %1\n%2").arg(query.lastError().text(), statement));
}

} // namespace

// The result follows the order of the catalog entries, keeping only those marked sortable.
// version1 builds its indexes from this list.
QStringList TQiraSchema::sortIndexedColumns()
{
    QStringList list;
    for (const TQiraFileCatalog::Entry &e : TQiraFileCatalog::entries())
        if (e.sortable)
            list.append(e.column.name);
    return list;
}

// Both version2 and version3 read this list. Changing it affects whichever of those steps still
// has to run on a given database.
QStringList TQiraSchema::trigramIndexedColumns() { return {QStringLiteral("filename"), QStringLiteral("comment_file")}; }

// This number must equal the count of lists in migrate's migrations. migrations.at(version)
// selects the step that takes the database from that version to the next, so adding a step needs a
// new list there and a higher number here.
int TQiraSchema::latestVersion() { return 3; }

// Returns 0 when the query fails (for example, when qira_meta is missing), when there is no
// schema_version row, or when the stored text is not an integer. A return of 0 makes migrate treat
// the database as empty.
int TQiraSchema::currentVersion(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT value FROM qira_meta WHERE name = 'schema_version'")))
        return 0;
    return query.next() ? query.value(0).toInt() : 0;
}

void TQiraSchema::migrate(QSqlDatabase &db, const TQiraSqlDialect &dialect)
{
    // This table sits outside the numbered steps and uses IF NOT EXISTS. currentVersion and
    // version1's node_seq insert both need it before any step runs.
    execOrThrow(db, QStringLiteral("CREATE TABLE IF NOT EXISTS qira_meta ("
                                   " name VARCHAR(100) NOT NULL PRIMARY KEY, value VARCHAR(1000))"));
    // All three lists are built on every call, even when the database is already current. Index i
    // holds the statements that move version i to i + 1.
    const QList<QStringList> migrations{version1(), version2(dialect), version3(dialect)};
    int version = currentVersion(db);
    // A database that is newer than this code knows is refused and left untouched.
    if (version > latestVersion())
        throw EQiraStoreError(QStringLiteral("База данных создана более новой версией сервера (схема %1, эта версия знает %2)")
                                  .arg(version)
                                  .arg(latestVersion()));
    while (version < latestVersion()) {
        // The dialect returns the transaction's opening statements. The first one runs outside the
        // try block, so if the transaction cannot be opened no ROLLBACK is sent; the remaining
        // statements run inside it.
        const QStringList begin = dialect.beginWrite();
        execOrThrow(db, begin.first());
        try {
            for (qsizetype i = 1; i < begin.size(); ++i)
                execOrThrow(db, begin.at(i));
            // Another process may have migrated meanwhile.
            if (currentVersion(db) != version) {
                execOrThrow(db, QStringLiteral("COMMIT"));
                version = currentVersion(db);
                continue;
            }
            // For example, at version 1 this runs version2's statements, and the mark below
            // records 2.
            for (const QString &statement : migrations.at(version))
                execOrThrow(db, dialect.expandDdl(statement));
            QSqlQuery mark(db);
            // Version 0 has no schema_version row yet, so the first step inserts it and every
            // later step updates it. The number is bound as text because the value column is
            // VARCHAR.
            mark.prepare(version == 0
                             ? QStringLiteral("INSERT INTO qira_meta (name, value) VALUES ('schema_version', ?)")
                             : QStringLiteral("UPDATE qira_meta SET value = ? WHERE name = 'schema_version'"));
            mark.addBindValue(QString::number(version + 1));
            if (!mark.exec())
                throw EQiraStoreError(mark.lastError().text());
            execOrThrow(db, QStringLiteral("COMMIT"));
        } catch (...) {
            // The ROLLBACK result is ignored. The rethrow passes on the first error rather than
            // any error from the rollback.
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        // The counter advances only after the step's COMMIT has succeeded.
        ++version;
    }
}
