#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;

// What differs between the SQL databases the store runs on. Statements are written in
// portable SQL; the few places that cannot be are asked of the dialect.
class TQiraSqlDialect
{
public:
    virtual ~TQiraSqlDialect() = default;

    virtual QString driverName() const = 0;
    // Connection options and the database name, before the connection opens.
    virtual void configure(QSqlDatabase &db) const = 0;
    // Session settings right after a connection opens. Throws EQiraStoreError.
    virtual void afterOpen(QSqlDatabase &db) const = 0;
    // The statements that start a transaction which will write; they take the write lock
    // at once, so that two writers queue instead of failing halfway.
    virtual QStringList beginWrite() const = 0;

    // Type words of the schema text: {DATETIME}, {BLOB}, {ROWID} (an auto-incremented
    // integer primary key), {PATH} (text compared byte by byte).
    virtual QString expandDdl(const QString &ddl) const = 0;

    // A hint that makes the planner scan the named index, placed right after the table
    // alias in FROM; empty where the planner needs none.
    virtual QString indexHint(const QString &indexName) const = 0;

    // The trigram index of a text column of files, which answers "contains" terms: the
    // statements that create it and fill it from the rows already there, and keep it in
    // step with every insert, change and removal of a row in the same transaction.
    virtual QStringList trigramIndexDdl(const QString &column) const = 0;
    // The statements that bring the trigram indexes an earlier version made to the form of
    // trigramIndexDdl, with what else counting through them needs.
    virtual QStringList trigramIndexUpgradeDdl(const QStringList &columns) const = 0;
    // A query of the ordnum of exactly the rows whose column contains the text, as LIKE
    // finds them, with one "?" for trigramMatch(text); empty where the database finds the
    // index for the LIKE term itself.
    virtual QString trigramCandidates(const QString &column) const = 0;
    virtual QVariant trigramMatch(const QString &text) const { return text; }
    // An index that holds every column a count through the candidates reads (ordnum, del,
    // size_file, treepath), so that it need not read the rows; empty where there is none.
    virtual QString trigramCountIndex() const { return {}; }

    // Put before a query to have its plan described instead of run.
    virtual QString explainPrefix() const = 0;

    virtual QVariant toDb(const QDateTime &value) const = 0;
    virtual QDateTime dateTimeFromDb(const QVariant &value) const = 0;

protected:
    // Date-times as fixed-width local-time text, which sorts in time order on any database.
    static QVariant dateTimeToText(const QDateTime &value);
    static QDateTime dateTimeFromText(const QVariant &value);
};
