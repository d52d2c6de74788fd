// Users, roles, branch grants, the exclusion list and the query texts of TQiraSqlStore.
#include "qirasqlstore.h"
#include "qirasqlstoretransaction.h"

#include "qiraerrors.h"
#include "qirapasswordhash.h"
#include "qiraservertext.h"
#include "zxbase.h"

#include <QHash>

namespace {

// Builds a column description from a Latin-1 literal name. Key, nullability and read-only flags
// keep their defaults until callers set them.
TQiraColumn column(const char *name, TQiraColumnType type, int size = 0)
{
    TQiraColumn c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.size = size;
    return c;
}

// Appends the four audit columns in the order every listing query below selects them, right after
// the table's own columns.
void addStamps(QList<TQiraColumn> &columns)
{
    columns << column("usercreate", TQiraColumnType::Text, 200) << column("datecreate", TQiraColumnType::DateTime)
            << column("userupdate", TQiraColumnType::Text, 200) << column("dateupdate", TQiraColumnType::Timestamp);
}

// The first column is taken as the key and made non-nullable, so the list must not be empty.
void markKey(QList<TQiraColumn> &columns)
{
    columns.first().key = true;
    columns.first().nullable = false;
}

// For modified and deleted rows the original key wins, so a change that edits the key column still
// addresses the stored row. For example, original "u1" and new "u2" yields "u1". Inserts, and rows
// whose original key is blank, fall back to the new value; both values are trimmed.
QString keyOf(const TQiraRowChange &change, const QString &key)
{
    QString value;
    if (change.state != TQiraRowChange::State::Inserted)
        value = ZxTrim(change.originalValue(key).toString());
    if (value.isEmpty())
        value = ZxTrim(change.newValue(key).toString());
    return value;
}

} // namespace

// Converts one posted value to what the database stores for an administration column, by the
// column's kind. A value that is missing (invalid) counts as null, the same as an explicit null.
QVariant TQiraSqlStore::adminValue(const AdminColumn &c, const QVariant &value) const
{
    const bool null = !value.isValid() || value.isNull();
    switch (c.kind) {
    case 'i':
        // A null integer is a typed LongLong null, so an integer NULL is bound rather than an
        // untyped one.
        return null ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(value.toLongLong());
    case 'f': {
        // A null flag becomes 0, not NULL. Any other value but 0 or 1 is refused; for example 2 or
        // -1 throws.
        const qlonglong flag = null ? 0 : value.toLongLong();
        if (flag != 0 && flag != 1)
            throw EQiraRequestError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Значение столбца %1 должно быть 0 или 1")).arg(c.name));
        return flag;
    }
    case 'd':
        // A null date reaches the dialect as an invalid QDateTime, so the dialect decides how a
        // missing time is stored.
        return toDb(null ? QDateTime() : value.toDateTime());
    default: {
        // Null text goes through nullText() rather than being written as an empty string.
        if (null)
            return nullText();
        const QString text = value.toString();
        // The length is counted in QString units, and a size of 0 sets no limit. For example, 201
        // characters in a column of size 200 throws.
        if (c.size > 0 && text.size() > c.size)
            throw EQiraRequestError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Значение столбца %1 длиннее %2 знаков"))
                    .arg(c.name)
                    .arg(c.size));
        return text;
    }
    }
}

// All changes run inside one Transaction that is committed only after the last change succeeds. A
// throw from check, adminValue or a query leaves it uncommitted.
void TQiraSqlStore::applyTableChanges(const TQiraSession &session, const QString &table, const QString &key,
                                      const QList<AdminColumn> &columns, const QList<TQiraRowChange> &changes,
                                      const std::function<void(const TQiraRowChange &, const QString &, bool)> &check,
                                      const std::function<void(const TQiraRowChange &, const QString &)> &after)
{
    Transaction tx(*this);
    for (const TQiraRowChange &change : changes) {
        QString id = keyOf(change, key);
        // An inserted row sent without a key gets a fresh id. Modified or deleted rows must name
        // theirs.
        if (id.isEmpty() && change.state == TQiraRowChange::State::Inserted)
            id = NewID();
        if (id.isEmpty())
            throw EQiraRequestError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не указан ключ %1 изменяемой записи")).arg(key));
        // Keys are capped at 100 characters, the size every key column is listed with.
        if (id.size() > 100)
            throw EQiraRequestError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ключ %1 длиннее 100 знаков")).arg(key));
        // The table and key names are spliced into the SQL text and only the id is bound, so those
        // names must be the callers' fixed literals.
        QSqlQuery found = exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, key), {id});
        const bool exists = found.next() && found.value(0).toLongLong() > 0;
        // Dropping the query finishes the COUNT statement before check runs its own statements on
        // the same connection.
        found = QSqlQuery();
        // check runs before anything is written for this change. It may throw to stop the whole
        // batch, and the users check also writes (it removes grants).
        check(change, id, exists);
        // One stamp per change serves both the create and the update columns.
        const QVariant stamp = toDb(now());
        if (change.state == TQiraRowChange::State::Deleted) {
            // Deleting a key that is already gone is a no-op, because the client resends its whole
            // change log with every save.
            if (exists)
                exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key), {id});
            continue;
        }
        // An insert whose key already exists falls through to the update below. A modify of a
        // missing key is an error.
        if (!exists) {
            if (change.state == TQiraRowChange::State::Modified)
                throw EQiraRequestError(
                    QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Запись %1 = \"%2\" не найдена")).arg(key, id));
            QStringList names{key};
            QVariantList values{id};
            // Only columns the change carries a new value for are inserted; the rest keep the
            // table's defaults.
            for (const AdminColumn &c : columns) {
                if (!change.hasNewValue(c.name))
                    continue;
                names.append(c.name);
                values.append(adminValue(c, change.newValue(c.name)));
            }
            names << QStringLiteral("usercreate") << QStringLiteral("datecreate") << QStringLiteral("userupdate")
                  << QStringLiteral("dateupdate");
            values << session.login << stamp << session.login << stamp;
            QStringList marks;
            // One placeholder per name, key and audit columns included; for example, 3 posted
            // columns give 8 marks.
            for (qsizetype i = 0; i < names.size(); ++i)
                marks.append(QStringLiteral("?"));
            exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')), values);
            // after runs only once the row is written, so it can update the row it was given.
            if (after)
                after(change, id);
            continue;
        }
        QStringList sets;
        QVariantList values;
        // Only columns the change marks as changed are set. userupdate and dateupdate are always
        // refreshed, and the id is bound last for the WHERE placeholder.
        for (const AdminColumn &c : columns) {
            if (!change.changes(c.name))
                continue;
            sets.append(c.name + QStringLiteral(" = ?"));
            values.append(adminValue(c, change.newValue(c.name)));
        }
        sets << QStringLiteral("userupdate = ?") << QStringLiteral("dateupdate = ?");
        values << session.login << stamp << id;
        exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), key), values);
        if (after)
            after(change, id);
    }
    // Nothing of the batch is committed until every change has passed check and been written.
    tx.commit();
}

// --- users ---------------------------------------------------------------------------------

TQiraRowSet TQiraSqlStore::users(const TQiraSession &session)
{
    // Only administrators may list users.
    requireAdmin(session, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Список пользователей")));
    // The column order must match the SELECT below position by position, including the NULL
    // selected for password.
    QList<TQiraColumn> columns{column("user_id", TQiraColumnType::Text, 100), column("login", TQiraColumnType::Text, 200),
                               column("Roleid", TQiraColumnType::Text, 100), column("active", TQiraColumnType::Int32),
                               column("password", TQiraColumnType::Text, 100),
                               column("commentrole", TQiraColumnType::Text, 333), column("name", TQiraColumnType::Text, 200),
                               column("firstname", TQiraColumnType::Text, 200),
                               column("middlename", TQiraColumnType::Text, 200),
                               column("company", TQiraColumnType::Text, 200), column("jobtitle", TQiraColumnType::Text, 200),
                               column("last_datetime", TQiraColumnType::DateTime),
                               column("email", TQiraColumnType::Text, 200), column("phone", TQiraColumnType::Text, 100),
                               column("order_ins", TQiraColumnType::Int32)};
    addStamps(columns);
    // rolename comes from the roles join, so it is marked read-only and is not among the writable
    // columns in applyUserChanges.
    columns.append(column("rolename", TQiraColumnType::Text, 200));
    columns.last().readOnly = true;
    markKey(columns);
    // The password column is there for setting a new one; it never carries one out.
    QSqlQuery query = exec(QStringLiteral("SELECT u.user_id, u.login, u.roleid, u.active, NULL, u.commentrole, u.name,"
                                          " u.firstname, u.middlename, u.company, u.jobtitle, u.last_datetime, u.email,"
                                          " u.phone, u.order_ins, u.usercreate, u.datecreate, u.userupdate, u.dateupdate,"
                                          " r.rolename FROM users u LEFT JOIN roles r ON r.roleid = u.roleid"
                                          " ORDER BY u.order_ins, u.login"));
    // The table name matches the "iqUsers" text that sqlText returns for the same query.
    return readRows(query, QStringLiteral("iqUsers"), columns);
}

void TQiraSqlStore::applyUserChanges(const TQiraSession &session, const QList<TQiraRowChange> &changes)
{
    // The administrator check comes before any password is hashed.
    requireAdmin(session, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Изменение пользователей")));
    // password is not among these columns, so it is never written as text; its hash is stored by
    // after.
    const QList<AdminColumn> columns{{QStringLiteral("login"), 't', 200},       {QStringLiteral("roleid"), 't', 100},
                                     {QStringLiteral("active"), 'f', 0},        {QStringLiteral("commentrole"), 't', 333},
                                     {QStringLiteral("name"), 't', 200},        {QStringLiteral("firstname"), 't', 200},
                                     {QStringLiteral("middlename"), 't', 200},  {QStringLiteral("company"), 't', 200},
                                     {QStringLiteral("jobtitle"), 't', 200},    {QStringLiteral("email"), 't', 200},
                                     {QStringLiteral("phone"), 't', 100},       {QStringLiteral("order_ins"), 'i', 0}};
    // Hashing is slow on purpose; done before the write lock is taken.
    QHash<const TQiraRowChange *, TQiraPasswordHash> passwords;
    // Deleted rows carry no password to set.
    for (const TQiraRowChange &change : changes) {
        if (change.state == TQiraRowChange::State::Deleted)
            continue;
        const QVariant password = change.newValue(QStringLiteral("password"));
        // A blank or null password leaves the stored one unchanged.
        const QString digest = password.isNull() ? QString() : ZxTrim(password.toString());
        if (digest.isEmpty())
            continue;
        // Only a digest is accepted, never a plain password.
        if (!TQiraPasswordHash::isDigest(digest))
            throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP(
                "QiraServer", "Пароль должен быть задан MD5-дайджестом (32 строчные шестнадцатеричные цифры)")));
        // The hash is keyed by the change's address. This holds because applyTableChanges iterates
        // the same const list, so the same element addresses come back.
        passwords.insert(&change, TQiraPasswordHash::create(digest, m_options.passwordIterations));
    }
    // Validates each user change inside the transaction before it is written.
    const auto check = [&](const TQiraRowChange &change, const QString &id, bool exists) {
        // The session's own account is matched by user_id, not by login.
        const bool self = id == session.userId;
        if (change.state == TQiraRowChange::State::Deleted) {
            if (self)
                throw EQiraRequestError(
                    QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Нельзя удалить собственную учетную запись")));
            // Grants are keyed by login in tree_rights.username, so the login is read while the
            // user row still exists; check runs before the DELETE.
            if (exists) {
                QSqlQuery login = exec(QStringLiteral("SELECT login FROM users WHERE user_id = ?"), {id});
                if (login.next())
                    exec(QStringLiteral("DELETE FROM tree_rights WHERE username = ?"), {login.value(0).toString()});
            }
            return;
        }
        // The login is validated for new users and for login changes only.
        if (change.changes(QStringLiteral("login")) || !exists) {
            const QString login = ZxTrim(change.newValue(QStringLiteral("login")).toString());
            if (login.isEmpty())
                throw EQiraRequestError(
                    QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не указан логин пользователя")));
            // A login with surrounding spaces is refused rather than silently trimmed; for
            // example, "admin " throws.
            if (login != change.newValue(QStringLiteral("login")).toString())
                throw EQiraRequestError(
                    QiraServerText(
                        QT_TRANSLATE_NOOP("QiraServer", "Логин \"%1\" не должен начинаться или кончаться пробелами"))
                        .arg(login));
            // "user_id <> ?" excludes the row itself, so saving a user under its own login passes.
            QSqlQuery taken = exec(QStringLiteral("SELECT COUNT(*) FROM users WHERE login = ? AND user_id <> ?"), {login, id});
            if (taken.next() && taken.value(0).toLongLong() > 0)
                throw EQiraRequestError(
                    QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Логин \"%1\" уже занят")).arg(login));
        }
        // Keeps an administrator from locking themself out of their own account.
        if (self) {
            const bool deactivates = change.changes(QStringLiteral("active"))
                                     && change.newValue(QStringLiteral("active")).toLongLong() == 0;
            const QString role = change.newValue(QStringLiteral("roleid")).toString();
            // Moving oneself to any role other than "-1" or "1" counts as demotion. A roleid that
            // is not changed is not looked at.
            const bool demotes = change.changes(QStringLiteral("roleid")) && role != QStringLiteral("-1")
                                 && role != QStringLiteral("1");
            if (deactivates || demotes)
                throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP(
                    "QiraServer", "Нельзя отключить собственную учетную запись или лишить себя прав администратора")));
        }
    };
    // Stores the salt, hash and iteration count computed earlier, once the user row exists,
    // including for a new user.
    const auto after = [&](const TQiraRowChange &change, const QString &id) {
        const auto hash = passwords.constFind(&change);
        if (hash != passwords.constEnd())
            exec(QStringLiteral("UPDATE users SET pw_salt = ?, pw_hash = ?, pw_iterations = ? WHERE user_id = ?"),
                 {hash->salt, hash->hash, hash->iterations, id});
    };
    applyTableChanges(session, QStringLiteral("users"), QStringLiteral("user_id"), columns, changes, check, after);
}

// --- roles ---------------------------------------------------------------------------------

TQiraRowSet TQiraSqlStore::roles(const TQiraSession &session)
{
    // Only administrators may list roles.
    requireAdmin(session, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Список ролей")));
    QList<TQiraColumn> columns{column("roleid", TQiraColumnType::Text, 100), column("rolename", TQiraColumnType::Text, 200),
                               column("order_roles", TQiraColumnType::Int32),
                               column("commentrole", TQiraColumnType::Text, 333), column("active", TQiraColumnType::Int32),
                               column("pubrole", TQiraColumnType::Int32)};
    addStamps(columns);
    // roleid becomes the key column.
    markKey(columns);
    QSqlQuery query = exec(QStringLiteral("SELECT roleid, rolename, order_roles, commentrole, active, pubrole, usercreate,"
                                          " datecreate, userupdate, dateupdate FROM roles ORDER BY order_roles, rolename"));
    return readRows(query, QStringLiteral("iqRoles"), columns);
}

void TQiraSqlStore::applyRoleChanges(const TQiraSession &session, const QList<TQiraRowChange> &changes)
{
    // Only administrators may change roles.
    requireAdmin(session, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Изменение ролей")));
    const QList<AdminColumn> columns{{QStringLiteral("rolename"), 't', 200}, {QStringLiteral("order_roles"), 'i', 0},
                                     {QStringLiteral("commentrole"), 't', 333}, {QStringLiteral("active"), 'f', 0},
                                     {QStringLiteral("pubrole"), 'f', 0}};
    const auto check = [&](const TQiraRowChange &change, const QString &id, bool) {
        // "-1" and "1" are the ids this check protects, the same two the user self-check accepts
        // as keeping administrator rights.
        const bool builtIn = id == QStringLiteral("-1") || id == QStringLiteral("1");
        if (builtIn && change.state == TQiraRowChange::State::Deleted)
            throw EQiraRequestError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Роль администратора \"%1\" удалить нельзя")).arg(id));
        // A built-in role may be edited, but it cannot be deactivated.
        if (builtIn && change.changes(QStringLiteral("active")) && change.newValue(QStringLiteral("active")).toLongLong() == 0)
            throw EQiraRequestError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Роль администратора \"%1\" отключить нельзя")).arg(id));
    };
    applyTableChanges(session, QStringLiteral("roles"), QStringLiteral("roleid"), columns, changes, check, {});
}

// --- branch grants -------------------------------------------------------------------------

TQiraRowSet TQiraSqlStore::treeGrants(const TQiraSession &session, const QString &treeId)
{
    // Only administrators may read a branch's grants.
    requireAdmin(session, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Права на ветвь")));
    // The id is trimmed and the branch must exist, otherwise this throws.
    const Branch branch = branchOrThrow(ZxTrim(treeId));
    // fio is sized 602: three name parts of up to 200 characters each plus two separating spaces.
    QList<TQiraColumn> columns{column("tree_rightid", TQiraColumnType::Text, 100), column("TreeID", TQiraColumnType::Text, 100),
                               column("username", TQiraColumnType::Text, 200), column("login", TQiraColumnType::Text, 200),
                               column("fio", TQiraColumnType::Text, 602), column("roleid", TQiraColumnType::Text, 100),
                               column("rolename", TQiraColumnType::Text, 200), column("admtree", TQiraColumnType::Int32),
                               column("rtree", TQiraColumnType::Int32), column("wtree", TQiraColumnType::Int32),
                               column("rfile", TQiraColumnType::Int32), column("wfile", TQiraColumnType::Int32),
                               column("rmyfile", TQiraColumnType::Int32),
                               column("comment_right", TQiraColumnType::Text, 333)};
    addStamps(columns);
    markKey(columns);
    QSqlQuery query = exec(QStringLiteral("SELECT t.tree_rightid, t.treeid, t.username, u.login,"
                                          " u.name, u.firstname, u.middlename, t.roleid, r.rolename, t.admtree, t.rtree,"
                                          " t.wtree, t.rfile, t.wfile, t.rmyfile, t.comment_right, t.usercreate,"
                                          " t.datecreate, t.userupdate, t.dateupdate FROM tree_rights t"
                                          " LEFT JOIN users u ON u.login = t.username"
                                          " LEFT JOIN roles r ON r.roleid = t.roleid"
                                          " WHERE t.treeid = ? ORDER BY t.datecreate, t.tree_rightid"),
                           {branch.treeId});
    // Rows are built by hand rather than through readRows, because fio is assembled here and the
    // dates are read through the dialect.
    TQiraRowSet set;
    set.tableName = QStringLiteral("iqTreeright");
    set.columns = columns;
    while (query.next()) {
        QVariantList row;
        // Keeps a database NULL as an invalid QVariant instead of an empty string.
        const auto text = [&query](int i) { return query.value(i).isNull() ? QVariant() : QVariant(query.value(i).toString()); };
        row << text(0) << text(1) << text(2) << text(3);
        const QString fio = query.value(4).toString() + u' ' + query.value(5).toString() + u' ' + query.value(6).toString();
        // fio is null when no user row joined (login NULL), for example for a role grant, instead
        // of being two lone spaces.
        row << (query.value(3).isNull() ? QVariant() : QVariant(fio));
        row << text(7) << text(8);
        // The six right flags, admtree through rmyfile, are read as integers, so a NULL flag
        // becomes 0.
        for (int i = 9; i <= 14; ++i)
            row << query.value(i).toInt();
        row << text(15) << text(16);
        // Dates are converted by the dialect; a value it cannot turn into a valid time is returned
        // as null.
        const QDateTime created = m_dialect->dateTimeFromDb(query.value(17));
        row << (created.isValid() ? QVariant(created) : QVariant()) << text(18);
        const QDateTime updated = m_dialect->dateTimeFromDb(query.value(19));
        row << (updated.isValid() ? QVariant(updated) : QVariant());
        set.rows.append(row);
    }
    return set;
}

void TQiraSqlStore::applyGrantChanges(const TQiraSession &session, const QList<TQiraRowChange> &changes)
{
    // Only administrators may change grants.
    requireAdmin(session, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Изменение прав на ветви")));
    const QList<AdminColumn> columns{{QStringLiteral("treeid"), 't', 100},  {QStringLiteral("username"), 't', 200},
                                     {QStringLiteral("roleid"), 't', 100},  {QStringLiteral("admtree"), 'f', 0},
                                     {QStringLiteral("rtree"), 'f', 0},     {QStringLiteral("wtree"), 'f', 0},
                                     {QStringLiteral("rfile"), 'f', 0},     {QStringLiteral("wfile"), 'f', 0},
                                     {QStringLiteral("rmyfile"), 'f', 0},   {QStringLiteral("comment_right"), 't', 333}};
    const auto check = [&](const TQiraRowChange &change, const QString &, bool exists) {
        if (change.state == TQiraRowChange::State::Deleted)
            return;
        // The branch is validated for new grants and for grants moved to another branch;
        // branchOrThrow throws when it does not exist.
        if (!exists || change.changes(QStringLiteral("treeid"))) {
            const QString treeId = ZxTrim(change.newValue(QStringLiteral("treeid")).toString());
            if (treeId.isEmpty())
                throw EQiraRequestError(
                    QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не указана ветвь права (TreeID)")));
            branchOrThrow(treeId);
        }
        // A grant is given to someone: a user or a role.
        const auto named = [&change](const char *column) {
            return !ZxTrim(change.newValue(QString::fromLatin1(column)).toString()).isEmpty();
        };
        // An existing grant is re-checked only when both username and roleid change in the same
        // change.
        const bool clearsBoth = change.changes(QStringLiteral("username")) && change.changes(QStringLiteral("roleid"));
        // For example, a new grant with blank username and blank roleid throws, while one naming
        // only a role passes.
        if ((!exists || clearsBoth) && !named("username") && !named("roleid"))
            throw EQiraRequestError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Права должны быть выданы пользователю или роли")));
    };
    applyTableChanges(session, QStringLiteral("tree_rights"), QStringLiteral("tree_rightid"), columns, changes, check, {});
}

// --- exclusion list ------------------------------------------------------------------------

TQiraRowSet TQiraSqlStore::tabuFiles(const TQiraSession &)
{
    // The exclusion list: tabuname holds up to 1000 characters and del is a 0/1 flag.
    QList<TQiraColumn> columns{column("tabuid", TQiraColumnType::Text, 100), column("tabuname", TQiraColumnType::Text, 1000),
                               column("del", TQiraColumnType::Int32)};
    addStamps(columns);
    markKey(columns);
    QSqlQuery query = exec(QStringLiteral("SELECT tabuid, tabuname, del, usercreate, datecreate, userupdate, dateupdate"
                                          " FROM tabu_files ORDER BY tabuname"));
    // Rows are ordered by tabuname.
    return readRows(query, QStringLiteral("iqTabuFiles"), columns);
}

void TQiraSqlStore::applyTabuChanges(const TQiraSession &session, const QList<TQiraRowChange> &changes)
{
    // Only administrators may change the exclusion list.
    requireAdmin(session, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Изменение списка исключений")));
    const QList<AdminColumn> columns{{QStringLiteral("tabuname"), 't', 1000}, {QStringLiteral("del"), 'f', 0}};
    // No extra rule applies to these rows, so check does nothing and there is no after step.
    applyTableChanges(session, QStringLiteral("tabu_files"), QStringLiteral("tabuid"), columns, changes,
                      [](const TQiraRowChange &, const QString &, bool) {}, {});
}

// --- query texts ---------------------------------------------------------------------------

QString TQiraSqlStore::sqlText(const QString &tableName) const
{
    // Returns a readable SQL text for a list's table name, matched case-insensitively. For the
    // file list it shows the variable parts (branch or subtree scope, deleted files, rights,
    // filter, order) as SQL comments.
    if (tableName.compare(QStringLiteral("iqFiles"), Qt::CaseInsensitive) == 0
        || tableName.compare(QStringLiteral("iqFileList"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(
            "SELECT f.fileid, f.treeid, f.ordnum, f.typefileid, f.filename, f.fileext, f.md5_file,\n"
            "       f.statid, f.docn, f.docdate, f.typedocid, f.kodf, f.sumdoc, f.comment_file,\n"
            "       f.usercreate, f.datecreate, f.userupdate, f.dateupdate, f.size_file,\n"
            "       f.site_history, f.working_user, f.date_working, f.del, f.count_history,\n"
            "       f.file_datecreate, f.file_dateupdate\n"
            "       -- , p.blob_pic when previews are asked for\n"
            "FROM files f\n"
            "     -- LEFT JOIN previews p ON p.fileid = f.fileid\n"
            "WHERE f.treepath = :branch_path            -- one branch, or\n"
            "      -- f.treepath >= :path AND f.treepath < :path_end  for the branch and its sub-branches\n"
            "  AND f.del = 0                            -- unless deleted files are shown\n"
            "  -- AND the branches the user may read, AND the filter's terms\n"
            "ORDER BY f.filename, f.del, f.ordnum       -- the requested order\n"
            "LIMIT :rows OFFSET :page * :rows");
    // Mirrors the query users() runs, with aliases naming the Roleid and password columns.
    if (tableName.compare(QStringLiteral("iqUsers"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(
            "SELECT u.user_id, u.login, u.roleid AS Roleid, u.active, NULL AS password, u.commentrole,\n"
            "       u.name, u.firstname, u.middlename, u.company, u.jobtitle, u.last_datetime,\n"
            "       u.email, u.phone, u.order_ins, u.usercreate, u.datecreate, u.userupdate,\n"
            "       u.dateupdate, r.rolename\n"
            "FROM users u\n"
            "     LEFT JOIN roles r ON r.roleid = u.roleid\n"
            "ORDER BY u.order_ins, u.login");
    if (tableName.compare(QStringLiteral("iqRoles"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(
            "SELECT roleid, rolename, order_roles, commentrole, active, pubrole,\n"
            "       usercreate, datecreate, userupdate, dateupdate\n"
            "FROM roles\n"
            "ORDER BY order_roles, rolename");
    // Here fio is joined in SQL with ||, while treeGrants assembles it in code and leaves it null
    // when no user matches.
    if (tableName.compare(QStringLiteral("iqTreeright"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(
            "SELECT t.tree_rightid, t.treeid AS TreeID, t.username, u.login,\n"
            "       u.name || ' ' || u.firstname || ' ' || u.middlename AS fio,\n"
            "       t.roleid, r.rolename, t.admtree, t.rtree, t.wtree, t.rfile, t.wfile,\n"
            "       t.rmyfile, t.comment_right, t.usercreate, t.datecreate, t.userupdate, t.dateupdate\n"
            "FROM tree_rights t\n"
            "     LEFT JOIN users u ON u.login = t.username\n"
            "     LEFT JOIN roles r ON r.roleid = t.roleid\n"
            "WHERE t.treeid = :treeid\n"
            "ORDER BY t.datecreate, t.tree_rightid");
    // Version rows of one file, ordered by ordnum.
    if (tableName.compare(QStringLiteral("iqHistory"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(
            "SELECT histid, fileid, ordnum, usercreate, datecreate, size_file, md5_file,\n"
            "       file_datecreate, file_dateupdate\n"
            "FROM versions\n"
            "WHERE fileid = :fileid\n"
            "ORDER BY ordnum");
    // An unknown table name gives an empty text.
    return {};
}
