#include "qirasqlitedialect.h"

#include "qiraerrors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

TQiraSqliteDialect::TQiraSqliteDialect(QString databaseFile, int busyTimeoutMs)
    : m_file(std::move(databaseFile)), m_busyTimeoutMs(busyTimeoutMs)
{
}

QString TQiraSqliteDialect::driverName() const { return QStringLiteral("QSQLITE"); }

void TQiraSqliteDialect::configure(QSqlDatabase &db) const
{
    db.setDatabaseName(m_file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
}

void TQiraSqliteDialect::afterOpen(QSqlDatabase &db) const
{
    const QStringList pragmas{
        QStringLiteral("PRAGMA journal_mode=WAL"),
        QStringLiteral("PRAGMA foreign_keys=ON"),
        QStringLiteral("PRAGMA synchronous=FULL"),
        QStringLiteral("PRAGMA busy_timeout=%1").arg(m_busyTimeoutMs),
    };
    for (const QString &pragma : pragmas) {
        QSqlQuery query(db);
        if (!query.exec(pragma))
            throw EQiraStoreError(QStringLiteral("%1: %2").arg(pragma, query.lastError().text()));
    }
}

QStringList TQiraSqliteDialect::beginWrite() const { return {QStringLiteral("BEGIN IMMEDIATE")}; }

QString TQiraSqliteDialect::expandDdl(const QString &ddl) const
{
    QString text = ddl;
    text.replace(QStringLiteral("{DATETIME}"), QStringLiteral("VARCHAR(23)"));
    text.replace(QStringLiteral("{BLOB}"), QStringLiteral("BLOB"));
    text.replace(QStringLiteral("{ROWID}"), QStringLiteral("INTEGER PRIMARY KEY"));
    text.replace(QStringLiteral("{PATH}"), QStringLiteral("VARCHAR(1000)"));
    return text;
}

// Without statistics the planner may prefer the deletion-mark index and sort a whole
// branch; the list queries know which index serves them.
QString TQiraSqliteDialect::indexHint(const QString &indexName) const
{
    return QStringLiteral(" INDEXED BY ") + indexName;
}

// An FTS5 table over the column with the trigram tokenizer. It holds the text as LIKE
// compares it: Latin letters folded to lower case by lower(), which folds nothing else,
// and every other character as it is, compared case-sensitively. So a phrase of the
// text's trigrams finds exactly the rows LIKE '%text%' finds, and nothing need be read
// from the rows to recheck them. Contentless: the triggers hand over the old text that
// a removal takes out.
QStringList TQiraSqliteDialect::trigramIndexDdl(const QString &column) const
{
    QStringList ddl{
        QStringLiteral("CREATE VIRTUAL TABLE {t} USING fts5({c}, content='', tokenize='trigram case_sensitive 1')"),
        QStringLiteral("CREATE TRIGGER {t}_insert AFTER INSERT ON files BEGIN"
                       " INSERT INTO {t} (rowid, {c}) VALUES (new.ordnum, lower(new.{c})); END"),
        QStringLiteral("CREATE TRIGGER {t}_delete AFTER DELETE ON files BEGIN"
                       " INSERT INTO {t} ({t}, rowid, {c}) VALUES ('delete', old.ordnum, lower(old.{c})); END"),
        QStringLiteral("CREATE TRIGGER {t}_update AFTER UPDATE OF {c} ON files BEGIN"
                       " INSERT INTO {t} ({t}, rowid, {c}) VALUES ('delete', old.ordnum, lower(old.{c}));"
                       " INSERT INTO {t} (rowid, {c}) VALUES (new.ordnum, lower(new.{c})); END"),
        QStringLiteral("INSERT INTO {t} (rowid, {c}) SELECT ordnum, lower({c}) FROM files"),
    };
    for (QString &statement : ddl)
        statement.replace(QStringLiteral("{t}"), QStringLiteral("files_trgm_") + column).replace(QStringLiteral("{c}"), column);
    return ddl;
}

// The first form kept the text as it is and folded case itself, beyond LIKE's folding, so
// every row it named had to be read again for its LIKE term.
QStringList TQiraSqliteDialect::trigramIndexUpgradeDdl(const QStringList &columns) const
{
    QStringList ddl;
    for (const QString &column : columns) {
        const QString table = QStringLiteral("files_trgm_") + column;
        for (const QString &trigger : {QStringLiteral("_insert"), QStringLiteral("_delete"), QStringLiteral("_update")})
            ddl.append(QStringLiteral("DROP TRIGGER IF EXISTS ") + table + trigger);
        ddl.append(QStringLiteral("DROP TABLE IF EXISTS ") + table);
        ddl += trigramIndexDdl(column);
    }
    ddl.append(QStringLiteral("CREATE INDEX ") + trigramCountIndex() + QStringLiteral(" ON files (ordnum, del, size_file, treepath)"));
    return ddl;
}

QString TQiraSqliteDialect::trigramCandidates(const QString &column) const
{
    return QStringLiteral("SELECT rowid FROM files_trgm_%1 WHERE files_trgm_%1 MATCH ?").arg(column);
}

// One phrase: its trigrams in a row, that is the text itself as a substring, folded as the
// index holds it.
QVariant TQiraSqliteDialect::trigramMatch(const QString &text) const
{
    QString phrase = text;
    for (QChar &c : phrase)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    phrase.replace(u'"', QStringLiteral("\"\""));
    return QString(u'"' + phrase + u'"');
}

QString TQiraSqliteDialect::trigramCountIndex() const { return QStringLiteral("files_trgm_count"); }

QString TQiraSqliteDialect::explainPrefix() const { return QStringLiteral("EXPLAIN QUERY PLAN "); }

QVariant TQiraSqliteDialect::toDb(const QDateTime &value) const { return dateTimeToText(value); }

QDateTime TQiraSqliteDialect::dateTimeFromDb(const QVariant &value) const { return dateTimeFromText(value); }
