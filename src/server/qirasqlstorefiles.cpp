// The file list, file changes, transfers and versions of TQiraSqlStore.
#include "qirasqlstore.h"
#include "qirasqlstoretransaction.h"

#include "qiracheckinsteps.h"
#include "qiraerrors.h"
#include "qirafilecatalog.h"
#include "qirafiltergrammar.h"
#include "qirapasswordhash.h"
#include "qiraschema.h"
#include "qiraservertext.h"
#include "zxbase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Upper limit for KolRows in pageQuery. Together with the CurrentPage checks there, it keeps
// CurrentPage * KolRows inside qint64.
constexpr qint64 MaxRowsPerPage = 500000;

// Escapes backslash, percent and underscore with a backslash so they match literally under ESCAPE
// '\'. It then wraps the text in percent signs so it matches anywhere in the column. Example:
// "a_b" becomes "%a\_b%".
QString likePattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// A date counts as absent when it is invalid or falls on or before the cut-off day given here.
// recordVersion then stores no date for it.
bool isZeroDate(const QDateTime &value)
{
    return !value.isValid() || value.date() <= QDate(1899, 12, 30);
}

// One component of a client path: no separators, no device or parent names, nothing
// that fools a person or a terminal.
QString safeComponent(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Each character from the listed set is replaced by an underscore. Example: "a/b:c" becomes
    // "a_b_c".
    for (QChar c : text)
        out += QStringLiteral("\\/:*?\"<>|").contains(c) ? QChar(u'_') : c;
    // Names stored before such characters were refused still never reach a client.
    for (qsizetype at = HostileCharAt(out); at >= 0; at = HostileCharAt(out))
        out[at] = u'_';
    // After trimming, trailing dots and spaces are chopped one at a time until none remain.
    // Example: "name. ." becomes "name".
    out = ZxTrim(out);
    while (out.endsWith(u'.') || out.endsWith(u' '))
        out.chop(1);
    // A name that stripping emptied, such as "..", still yields one component: "_".
    if (out.isEmpty())
        return QStringLiteral("_");
    // The stem is the text before the first dot, uppercased. A match gets a leading underscore, so
    // "con.txt" becomes "_con.txt".
    static const QStringList reserved{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    // COM and LPT are refused only with exactly one digit after them. "COM1" gains an underscore,
    // while "COM10" (stem size 5) and "COMX" pass unchanged.
    const QString stem = out.section(u'.', 0, 0).toUpper();
    if (reserved.contains(stem)
        || ((stem.startsWith(QStringLiteral("COM")) || stem.startsWith(QStringLiteral("LPT"))) && stem.size() == 4
            && stem.at(3).isDigit()))
        out.prepend(u'_');
    return out;
}

} // namespace

// Looks a file up by its exact key, with no rights check. It returns nullopt when no row matches.
// workingUser is trimmed, so a blank holder reads as an empty string, and the lock checks
// elsewhere treat it as free.
std::optional<TQiraSqlStore::FileInfo> TQiraSqlStore::findFile(const QString &fileId)
{
    QSqlQuery query = exec(QStringLiteral("SELECT fileid, treeid, treepath, filename, fileext, usercreate, working_user,"
                                          " content_key, size_bytes, count_history FROM files WHERE fileid = ?"),
                           {fileId});
    if (!query.next())
        return std::nullopt;
    FileInfo f;
    f.fileId = query.value(0).toString();
    f.treeId = query.value(1).toString();
    f.treePath = query.value(2).toString();
    f.fileName = query.value(3).toString();
    f.fileExt = query.value(4).toString();
    f.userCreate = query.value(5).toString();
    f.workingUser = ZxTrim(query.value(6).toString());
    f.contentKey = query.value(7).toString();
    f.sizeBytes = query.value(8).toLongLong();
    f.countHistory = query.value(9).toLongLong();
    return f;
}

// Trims the key and throws a request error naming the trimmed key when no row exists. No rights
// are checked, so callers must have checked them already, for example purgeFile's administrator
// check.
TQiraSqlStore::FileInfo TQiraSqlStore::fileOrThrow(const QString &fileId)
{
    const auto file = findFile(ZxTrim(fileId));
    if (!file)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Файл \"%1\" не найден")).arg(ZxTrim(fileId)));
    return *file;
}

// Returns nullopt both for a missing file and for one the session may not see, so callers cannot
// tell the two apart. Rights are taken at the file's own tree path, not at the branch of the
// request.
std::optional<TQiraSqlStore::FileInfo> TQiraSqlStore::visibleFile(const TQiraSession &session, const QString &fileId)
{
    const auto file = findFile(ZxTrim(fileId));
    if (!file)
        return std::nullopt;
    const TQiraRights::Flags flags = flagsAt(session, file->treePath);
    // Either reading or writing files in the branch makes the file visible. Under rmyfile, only
    // the file's creator sees it, even with those rights.
    if (!(flags.readsFiles() || flags.wfile) || (flags.rmyfile && file->userCreate != session.login))
        return std::nullopt;
    return file;
}

// Used by every per-file operation below that must not reveal whether an unseen file exists.
TQiraSqlStore::FileInfo TQiraSqlStore::visibleFileOrThrow(const TQiraSession &session, const QString &fileId)
{
    const auto file = visibleFile(session, fileId);
    // A file the user may not see is answered exactly like one that does not exist.
    if (!file)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Файл \"%1\" не найден")).arg(ZxTrim(fileId)));
    return *file;
}

// Stricter than visibleFile: write right alone does not pass here. A caller that first calls
// visibleFileOrThrow therefore gives a user with only wfile a rights error instead of "not found".
void TQiraSqlStore::requireFileRead(const TQiraSession &session, const FileInfo &file)
{
    const TQiraRights::Flags flags = flagsAt(session, file.treePath);
    // Both messages name the branch by its id only.
    if (!flags.readsFiles())
        throw EQiraRightsError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Нет права чтения файлов ветви \"%1\"")).arg(file.treeId));
    if (flags.rmyfile && file.userCreate != session.login)
        throw EQiraRightsError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "В ветви \"%1\" Вам доступны только Ваши собственные файлы"))
                .arg(file.treeId));
}

// Mirrors requireFileRead for the write right. The rmyfile rule also limits writing to the
// creator's own files.
void TQiraSqlStore::requireFileWrite(const TQiraSession &session, const FileInfo &file)
{
    const TQiraRights::Flags flags = flagsAt(session, file.treePath);
    // Without wfile the caller gets a rights error. Visibility was already settled by the caller's
    // visibleFile check.
    if (!flags.wfile)
        throw EQiraRightsError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Нет права изменения файлов ветви \"%1\""))
                .arg(file.treeId));
    if (flags.rmyfile && file.userCreate != session.login)
        throw EQiraRightsError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "В ветви \"%1\" Вам доступны только Ваши собственные файлы"))
                .arg(file.treeId));
}

// --- the list ------------------------------------------------------------------------------

TQiraSqlStore::Where TQiraSqlStore::listWhere(const TQiraSession &session, const TQiraFilter &filter)
{
    // Where collects SQL terms whose "?" placeholders match params in order. "Contains" terms are
    // kept apart so whereText can choose their form later. nothing marks a result known to be
    // empty, and indexScope names the index family for hints.
    Where w;
    const QString fileId = ZxTrim(filter.FileID);
    const QString treeId = ZxTrim(filter.TreeID);
    // Turns the readable path ranges into one OR group of half-open ranges. Each range may be
    // narrowed to the session's own files.
    const auto addRanges = [&](const QString &scopeText, const QList<TQiraRights::PathRange> &ranges) {
        // A null scope means the whole store, whose end bound is "~".
        const QString scopePath = scopeText.isNull() ? QStringLiteral("") : scopeText;
        const QString scopeEnd = scopePath.isEmpty() ? QStringLiteral("~") : TQiraRights::subtreeEnd(scopePath);
        // No readable range means no row can be shown, so the query is skipped altogether.
        if (ranges.isEmpty()) {
            w.nothing = true;
            return;
        }
        // One range covering exactly the whole scope, with no own-files limit, adds nothing the
        // scope term does not already say.
        if (ranges.size() == 1 && ranges.first().from == scopePath && ranges.first().to == scopeEnd
            && !ranges.first().ownOnly)
            return;
        QStringList parts;
        for (const TQiraRights::PathRange &r : ranges) {
            // Each range reads [from, to) on treepath. Its parameters are appended in the same
            // order as its placeholders, which is what keeps params aligned.
            QString part = QStringLiteral("(f.treepath >= ? AND f.treepath < ?");
            w.params << r.from << r.to;
            if (r.ownOnly) {
                part += QStringLiteral(" AND f.usercreate = ?");
                w.params << session.login;
            }
            parts.append(part + u')');
        }
        // The outer parentheses keep the OR group from binding with the AND that joins all terms.
        w.terms.append(u'(' + parts.join(QStringLiteral(" OR ")) + u')');
    };

    if (!fileId.isEmpty()) {
        // One file is found by its key wherever it lives; the branch of the request
        // need not be its own.
        const auto file = visibleFile(session, fileId);
        // A missing or unseen file yields an empty result rather than an error.
        if (!file) {
            w.nothing = true;
            return w;
        }
        // A file seen only through write right still fails here with a rights error.
        requireFileRead(session, *file);
        w.terms.append(QStringLiteral("f.fileid = ?"));
        w.params.append(fileId);
    } else if (filter.IsShowAll || treeId.isEmpty()) {
        // Scope "a" selects the files_a_* indexes whose names pageQuery and countFiles build for
        // hints.
        w.indexScope = QStringLiteral("a");
        // The whole store is narrowed to the ranges the session may read.
        addRanges(QString(), TQiraRights::readableRanges(session, QString(), grantsAround(QString()),
                                                         TQiraRights::defaults(m_options)));
    } else {
        // Throws when the branch does not exist.
        const Branch branch = branchOrThrow(treeId);
        // Scope "b" selects the files_b_* indexes for a single branch or subtree.
        w.indexScope = QStringLiteral("b");
        // Non-recursive: only files whose treepath equals the branch path exactly.
        if (!filter.IsRecursive) {
            // The right is checked once at the branch, since every matching row shares that one
            // path.
            const TQiraRights::Flags flags = flagsAt(session, branch.path);
            // A branch the user may not see is named by its id only.
            if (!flags.readsFiles())
                throw EQiraRightsError(
                    QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Нет права чтения файлов ветви \"%1\""))
                        .arg(flags.rtree ? branch.name : branch.treeId));
            // An equality on treepath, so sub-branches are left out.
            w.terms.append(QStringLiteral("f.treepath = ?"));
            w.params.append(branch.path);
            // Under rmyfile, only the session's own files are listed.
            if (flags.rmyfile) {
                w.terms.append(QStringLiteral("f.usercreate = ?"));
                w.params.append(session.login);
            }
        } else {
            // Recursive: the whole subtree as a half-open range. The readable ranges inside it
            // then narrow this further.
            w.terms.append(QStringLiteral("f.treepath >= ? AND f.treepath < ?"));
            // subtreeEnd supplies the exclusive upper bound for the subtree's paths.
            w.params << branch.path << TQiraRights::subtreeEnd(branch.path);
            // When addRanges adds nothing (all readable), this subtree range alone stands.
            addRanges(branch.path, TQiraRights::readableRanges(session, branch.path, grantsAround(branch.path),
                                                                TQiraRights::defaults(m_options)));
        }
    }
    // Written as a range, not "= 0": an equality makes the planner drop del from the
    // order and then miss that the index's own order (column, del, key) is the one
    // asked for, so it sorts what it could have streamed. del is always 0 or 1.
    if (!filter.IsShowDel)
        w.terms.append(QStringLiteral("f.del < 1"));

    // Each parsed filter term becomes one condition. Its column comes from the file catalog, so
    // the SQL names are never taken from client text.
    for (const TQiraFilterGrammar::Term &term : TQiraFilterGrammar::parseFilter(filter.filter)) {
        // The "f." prefix is what readsOnlyCountedColumns scans for when it decides whether the
        // count index suffices.
        const QString name = QStringLiteral("f.") + term.column->column.name;
        using Op = TQiraFilterGrammar::Op;
        // The catalog kind of the column decides which operators apply and how the value is bound.
        switch (term.column->kind) {
        case TQiraFileCatalog::Kind::Text:
            switch (term.op) {
            case Op::Equal:
                w.terms.append(name + QStringLiteral(" = ?"));
                break;
            case Op::GreaterOrEqual:
                w.terms.append(name + QStringLiteral(" >= ?"));
                break;
            case Op::LessOrEqual:
                w.terms.append(name + QStringLiteral(" <= ?"));
                break;
            // Text containment is not written into terms yet. whereText later writes it either as
            // LIKE or as a trigram candidate lookup.
            case Op::Contains: {
                const QString text = term.value.toString();
                // The fields hold the LIKE term, its escaped pattern, the candidate subquery and
                // its match argument. The last two stay empty unless filled below.
                Where::Contains contains{name + QStringLiteral(" LIKE ? ESCAPE '\\'"), likePattern(text), {}, {}};
                // A trigram index cannot look up fewer than three characters.
                if (text.toUcs4().size() >= 3 && TQiraSchema::trigramIndexedColumns().contains(term.column->column.name)) {
                    // The dialect supplies a subquery that yields ordnum values for rows that may
                    // contain the text, plus the argument it binds.
                    contains.candidates = m_dialect->trigramCandidates(term.column->column.name);
                    contains.match = m_dialect->trigramMatch(text);
                }
                // Its parameter goes with it: whereText places it.
                w.contains.append(contains);
                // continue skips the shared params.append below, since this term's parameter
                // travels inside its Contains entry.
                continue;
            }
            }
            // Reached only by Equal, GreaterOrEqual and LessOrEqual on text columns, each with one
            // placeholder.
            w.params.append(term.value.toString());
            break;
        case TQiraFileCatalog::Kind::Integer:
        case TQiraFileCatalog::Kind::Decimal:
            // Numbers take only two comparisons: any operator other than GreaterOrEqual becomes
            // "<=".
            w.terms.append(name + (term.op == Op::GreaterOrEqual ? QStringLiteral(" >= ?") : QStringLiteral(" <= ?")));
            // Bound as a double for both integer and decimal columns.
            w.params.append(term.value.toDouble());
            break;
        case TQiraFileCatalog::Kind::DateTime: {
            // An upper date bound takes in the whole of its day.
            const QDate day = term.value.toDate();
            // A lower bound starts at midnight of its day.
            if (term.op == Op::GreaterOrEqual) {
                w.terms.append(name + QStringLiteral(" >= ?"));
                w.params.append(toDb(QDateTime(day, QTime(0, 0))));
            } else {
                // "<= day D" becomes "< midnight at the start of D+1", so times late on day D
                // still match.
                w.terms.append(name + QStringLiteral(" < ?"));
                w.params.append(toDb(QDateTime(day.addDays(1), QTime(0, 0))));
            }
            break;
        }
        }
    }
    return w;
}

// True when at least one "contains" term has a trigram candidate subquery.
bool TQiraSqlStore::Where::hasCandidates() const
{
    return std::any_of(contains.cbegin(), contains.cend(), [](const Contains &c) { return !c.candidates.isEmpty(); });
}

// Fills params from scratch in placeholder order: the base terms first, then each "contains" term,
// appended last. Either choice of form therefore keeps every parameter at its place.
QString TQiraSqlStore::whereText(const Where &w, bool withCandidates, QVariantList &params)
{
    QStringList terms = w.terms;
    params = w.params;
    for (const Where::Contains &c : w.contains) {
        // With candidates, rows are picked by ordnum from the candidate subquery, and the match
        // argument is bound for it. Otherwise the LIKE term and its pattern are used.
        if (withCandidates && !c.candidates.isEmpty()) {
            terms.append(QStringLiteral("f.ordnum IN (%1)").arg(c.candidates));
            params.append(c.match);
        } else {
            terms.append(c.like);
            params.append(c.pattern);
        }
    }
    // An empty term list yields an empty string. Otherwise the text starts with " WHERE " and
    // joins the terms with AND.
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// Whether the where clause, its "contains" terms through their candidates, reads no column
// of a row but those the dialect's count index holds.
bool TQiraSqlStore::readsOnlyCountedColumns(const Where &w)
{
    // Captures the column name after each "f." in a term.
    static const QRegularExpression column(QStringLiteral("\\bf\\.(\\w+)"));
    // Only these columns may appear in the terms for the count index to be enough.
    static const QStringList counted{QStringLiteral("ordnum"), QStringLiteral("del"), QStringLiteral("size_file"),
                                     QStringLiteral("treepath")};
    // Any other column in a base term means rows must be read, so the answer is false.
    for (const QString &term : w.terms)
        for (const QRegularExpressionMatch &m : column.globalMatch(term))
            if (!counted.contains(m.captured(1)))
                return false;
    // A "contains" term without candidates needs LIKE on a text column, so every one must have
    // candidates. With no "contains" terms this is true.
    return std::all_of(w.contains.cbegin(), w.contains.cend(), [](const Where::Contains &c) { return !c.candidates.isEmpty(); });
}

// Answers whether some "contains" term's candidates are few enough to drive the query instead of
// the order's index.
bool TQiraSqlStore::fewCandidates(const Where &w)
{
    // Past this many, the rows asked for are dense enough that the order's index meets
    // a page of them soon.
    constexpr qint64 Few = 2000;
    // Only terms with a candidate subquery are counted. With none, the result is false.
    for (const Where::Contains &c : w.contains) {
        if (c.candidates.isEmpty())
            continue;
        // The LIMIT stops the count at Few, so a common trigram costs at most 2000 rows. Example:
        // 150 candidates give true; 5000 are capped at 2000, which is not below Few, so the next
        // term is tried.
        QSqlQuery query = exec(QStringLiteral("SELECT COUNT(*) FROM (%1 LIMIT %2) c").arg(c.candidates).arg(Few), {c.match});
        if (query.next() && query.value(0).toLongLong() < Few)
            return true;
    }
    return false;
}

namespace {

// The ORDER BY text, and the first sort column that names the index used for the hint.
struct OrderPlan
{
    QString clause;
    QString firstColumn;
};

// Builds a total order from the client's order text. Parse errors from parseOrder propagate to the
// caller.
OrderPlan orderPlan(const QString &orderText, const QString &indexScope)
{
    QList<TQiraFilterGrammar::SortKey> keys = TQiraFilterGrammar::parseOrder(orderText);
    // No order given means ordnum ascending.
    if (keys.isEmpty())
        keys.append({TQiraFileCatalog::find(QStringLiteral("ordnum")), false});
    // The tail columns follow the direction of the first key so the order matches one index scan.
    const bool descending = keys.first().descending;
    QStringList parts;
    QStringList used;
    for (const auto &key : keys) {
        // Every client key keeps its own direction.
        parts.append(QStringLiteral("f.") + key.column->column.name + (key.descending ? QStringLiteral(" DESC") : QString()));
        used.append(key.column->column.name);
    }
    // The tail makes the order total and equal to the order of the scope's index; after
    // a unique column there is nothing left to order.
    const QString first = keys.first().column->column.name;
    QStringList tail;
    // Ordering by fileid or ordnum is already unique, so del adds nothing after them.
    if (first != QStringLiteral("fileid") && first != QStringLiteral("ordnum"))
        tail.append(QStringLiteral("del"));
    // Only the whole-store indexes carry treepath after del.
    if (indexScope == QStringLiteral("a") && first != QStringLiteral("fileid") && first != QStringLiteral("ordnum"))
        tail.append(QStringLiteral("treepath"));
    // ordnum breaks every remaining tie. A first key of ordnum is itself already in used, so it is
    // not repeated.
    if (first != QStringLiteral("fileid"))
        tail.append(QStringLiteral("ordnum"));
    // A column the client already ordered by is not added again, so the client's direction for it
    // stands.
    for (const QString &column : tail)
        if (!used.contains(column))
            parts.append(QStringLiteral("f.") + column + (descending ? QStringLiteral(" DESC") : QString()));
    // firstColumn is the name pageQuery puts into files_<scope>_<column>.
    return {parts.join(QStringLiteral(", ")), keys.first().column->column.name};
}

// Every catalog column under the "f." alias, plus the preview picture when previews are asked for.
// That column exists only through the preview join in pageQuery.
QString selectList(bool withPreview)
{
    QStringList names;
    for (const TQiraFileCatalog::Entry &e : TQiraFileCatalog::entries())
        names.append(QStringLiteral("f.") + e.column.name);
    if (withPreview)
        names.append(QStringLiteral("p.blob_pic"));
    return names.join(QStringLiteral(", "));
}

} // namespace

TQiraSqlStore::PageQuery TQiraSqlStore::pageQuery(const TQiraSession &session, const TQiraFilter &filter)
{
    // A request for one file skips all paging checks and always yields one row at offset 0.
    const bool oneFile = !ZxTrim(filter.FileID).isEmpty();
    // The page size must lie within 1..MaxRowsPerPage.
    if (!oneFile && (filter.KolRows < 1 || filter.KolRows > MaxRowsPerPage))
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Число строк на странице должно быть от 1 до %1, а не %2"))
                .arg(MaxRowsPerPage)
                .arg(filter.KolRows));
    // Negative pages are refused before the offset is computed.
    if (!oneFile && filter.CurrentPage < 0)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Номер страницы не может быть отрицательным (%1)"))
                .arg(filter.CurrentPage));
    // Checks that CurrentPage * KolRows fits in qint64 without computing it. Example: with KolRows
    // 500000, the largest page allowed is max / 500000.
    if (!oneFile && filter.CurrentPage > std::numeric_limits<qint64>::max() / filter.KolRows)
        throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Номер страницы слишком велик (%1)"))
                                    .arg(filter.CurrentPage));
    // Rights and filter errors are thrown here, before any SQL text is built.
    const Where w = listWhere(session, filter);
    // Order errors are thrown here too.
    const OrderPlan order = orderPlan(filter.order, w.indexScope);
    PageQuery page;
    // The columns are set even for an empty result, so files can return an empty but shaped
    // rowset.
    page.columns = TQiraFileCatalog::listColumns(filter.IsPreview);
    // When nothing is set, files and listPlan run no query at all.
    page.nothing = w.nothing;
    // A single file is one row at most, whatever page the list is on.
    const qint64 rows = oneFile ? 1 : filter.KolRows;
    const qint64 offset = oneFile ? 0 : filter.CurrentPage * filter.KolRows;
    // fewCandidates runs counting queries, so it is skipped when nothing already decided the
    // result.
    const bool byCandidates = !w.nothing && fewCandidates(w);
    // No hint is given when there is no scope (a single file) or when candidates drive the query.
    // Otherwise the hint names the index for the first sort column, for example files_b_filename.
    const QString hint = w.indexScope.isEmpty() || byCandidates
                             ? QString()
                             : m_dialect->indexHint(QStringLiteral("files_%1_%2").arg(w.indexScope, order.firstColumn));
    QVariantList params;
    // The where parameters fill params first. The hint and the where clause go into the inner
    // subquery, which picks the page's ordnum values. The outer ORDER BY is repeated because IN
    // does not keep the subquery's order.
    const QString where = whereText(w, byCandidates, params);
    // The page is chosen from the index alone; only its rows are read whole.
    page.sql = QStringLiteral("SELECT %1 FROM files f%2 WHERE f.ordnum IN"
                              " (SELECT f.ordnum FROM files f%3%4 ORDER BY %5 LIMIT ? OFFSET ?)"
                              " ORDER BY %5")
                   .arg(selectList(filter.IsPreview),
                        filter.IsPreview ? QStringLiteral(" LEFT JOIN previews p ON p.fileid = f.fileid") : QString(),
                        hint, where, order.clause);
    // The LIMIT and OFFSET placeholders come after every where parameter in the text, so rows and
    // offset are appended last.
    page.params = params;
    page.params << rows << offset;
    return page;
}

// Runs pageQuery's statement and returns its rows under tableName.
TQiraRowSet TQiraSqlStore::files(const TQiraSession &session, const TQiraFilter &filter, const QString &tableName)
{
    const PageQuery page = pageQuery(session, filter);
    // An empty result still carries the table name and columns, so a client can show an empty
    // grid.
    if (page.nothing) {
        TQiraRowSet empty;
        empty.tableName = tableName;
        empty.columns = page.columns;
        return empty;
    }
    QSqlQuery query = exec(page.sql, page.params);
    return readRows(query, tableName, page.columns);
}

// Returns the database's plan for the same statement files would run, one line per step. An empty
// result gives an empty plan.
QStringList TQiraSqlStore::listPlan(const TQiraSession &session, const TQiraFilter &filter)
{
    const PageQuery page = pageQuery(session, filter);
    QStringList plan;
    if (page.nothing)
        return plan;
    // Not every database prepares EXPLAIN: the values go into the text, quoted by the driver.
    QString sql;
    // next indexes the parameter that the next placeholder receives.
    qsizetype next = 0;
    bool quoted = false;
    // Placeholders are replaced only outside single-quoted literals. A doubled quote toggles
    // twice, so the state stays right. The backslash in ESCAPE '\' is inside quotes and left
    // alone.
    for (const QChar c : page.sql) {
        if (c == u'\'')
            quoted = !quoted;
        // A "?" beyond the number of parameters is copied unchanged.
        if (c == u'?' && !quoted && next < page.params.size()) {
            const QVariant &value = page.params.at(next++);
            // The field takes the value's type, so the driver formats and quotes it by that type.
            QSqlField field(QString(), value.metaType());
            field.setValue(value);
            sql += db().driver()->formatValue(field);
        } else {
            sql += c;
        }
    }
    QSqlQuery query(db());
    query.setForwardOnly(true);
    // The dialect supplies the EXPLAIN prefix for its database. A failure is raised as a store
    // error carrying the database's message.
    if (!query.exec(m_dialect->explainPrefix() + sql))
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ошибка базы данных: %1")).arg(query.lastError().text()));
    // Where the plan comes as (id, parent, …, detail) rows, nested steps are indented.
    QHash<int, int> depth;
    // The last column of each row is taken as the step's text.
    while (query.next()) {
        const int columns = query.record().count();
        int level = 0;
        // With three or more columns, column 0 is taken as the step id and column 1 as its
        // parent's id.
        if (columns >= 3) {
            // An unseen parent gives level 0. A step under a level-0 step gets level 1, that is
            // two spaces of indent.
            level = depth.value(query.value(1).toInt(), -1) + 1;
            depth.insert(query.value(0).toInt(), level);
        }
        plan.append(QString(level * 2, u' ') + query.value(columns - 1).toString());
    }
    return plan;
}

// Counts the rows and sums size_file for the same filter as the list, without paging.
TQiraFileCount TQiraSqlStore::countFiles(const TQiraSession &session, const TQiraFilter &filter)
{
    const Where w = listWhere(session, filter);
    // The order is parsed only so that a bad order fails here exactly as in the list.
    TQiraFilterGrammar::parseOrder(filter.order); // refused here as in the list itself
    TQiraFileCount count;
    // A result known to be empty returns the count unchanged from its default, and no query runs.
    if (w.nothing)
        return count;
    // Through the candidates, when they are fewer than the rows of the scope (always so
    // for the whole store). Where nothing else needs a row, the count index serves alone.
    const bool byCandidates = w.hasCandidates() && (w.indexScope == QStringLiteral("a") || fewCandidates(w));
    // With no hint the database picks its own plan.
    QString hint;
    if (byCandidates) {
        // The count index is hinted only when the dialect has one and no term reads a column
        // outside it.
        if (!m_dialect->trigramCountIndex().isEmpty() && readsOnlyCountedColumns(w))
            hint = m_dialect->indexHint(m_dialect->trigramCountIndex());
    } else if (!w.indexScope.isEmpty()) {
        // The sizes alone are in the size index; rows that a LIKE term must read are met
        // in the order they are stored through the deletion index, not scattered.
        const QString column = w.contains.isEmpty() ? QStringLiteral("size_file") : QStringLiteral("del");
        // Example: scope "a" with no "contains" terms hints files_a_size_file. With a LIKE term
        // present it hints files_a_del instead.
        hint = m_dialect->indexHint(QStringLiteral("files_%1_%2").arg(w.indexScope, column));
    }
    // whereText fills params to match the where clause built for this count.
    QVariantList params;
    const QString where = whereText(w, byCandidates, params);
    // The hint text goes between the table alias and the where clause.
    QSqlQuery query = exec(QStringLiteral("SELECT COUNT(*), SUM(f.size_file) FROM files f%1%2").arg(hint, where), params);
    if (query.next()) {
        count.rows = query.value(0).toLongLong();
        // SUM over no rows is NULL, which is reported as 0.0.
        count.totalKb = query.value(1).isNull() ? 0.0 : query.value(1).toDouble();
    }
    return count;
}

// --- changes of the list -----------------------------------------------------------------

namespace {

// Prepares a client's value for a text column. An absent or null value becomes a null string of
// that type.
QVariant textValue(const QVariant &value, const TQiraFileCatalog::Entry &entry)
{
    if (!value.isValid() || value.isNull())
        return QVariant(QMetaType(QMetaType::QString));
    const QString text = value.toString();
    // Size 0 means no length limit. Length is counted in UTF-16 units.
    if (entry.column.size > 0 && text.size() > entry.column.size)
        throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Значение столбца %1 длиннее %2 знаков"))
                                    .arg(entry.column.name)
                                    .arg(entry.column.size));
    // Only name columns are checked for characters refused in file names. The message shows the
    // offending character's code.
    if (const qsizetype at = entry.isName ? HostileCharAt(text) : -1; at >= 0)
        throw EQiraRequestError(
            QiraServerText(
                QT_TRANSLATE_NOOP("QiraServer", "Значение столбца %1 содержит недопустимый в имени файла знак %2"))
                .arg(entry.column.name, CharCodeText(text.at(at))));
    // Everything else passes as its string form.
    return text;
}

// A number the list's decimal column (precision 15, scale 3) can show again: a larger
// one would make every later page holding the row fail to encode.
QVariant decimalValue(const QVariant &value, const TQiraFileCatalog::Entry &entry)
{
    // A null stays null, typed as double.
    if (!value.isValid() || value.isNull())
        return QVariant(QMetaType(QMetaType::Double));
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The bound is 10^(precision-scale). With precision 15 and scale 3 that is 10^12, so
    // 999999999999.999 passes and 10^12 fails.
    const double bound = std::pow(10.0, entry.column.precision - entry.column.scale);
    // A value that is not a number, NaN or infinity is refused together with values too large.
    if (!ok || !std::isfinite(number) || std::fabs(number) >= bound)
        throw EQiraRequestError(
            QiraServerText(
                QT_TRANSLATE_NOOP("QiraServer", "Значение столбца %1 должно быть числом меньше %2 по модулю"))
                .arg(entry.column.name)
                .arg(bound, 0, 'g', 16));
    return number;
}

} // namespace

// Converts one posted value to what its column stores, refusing values the list could not show
// again.
QVariant TQiraSqlStore::postedValue(const TQiraFileCatalog::Entry &entry, const QVariant &value) const
{
    switch (entry.kind) {
    case TQiraFileCatalog::Kind::Text:
        return textValue(value, entry);
    case TQiraFileCatalog::Kind::Integer: {
        // An absent integer is stored as 0.
        const qint64 number = value.isNull() || !value.isValid() ? 0 : value.toLongLong();
        // del is kept at 0 or 1, which the "f.del < 1" filter in listWhere relies on.
        if (entry.column.name == QStringLiteral("del") && number != 0 && number != 1)
            throw EQiraRequestError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Признак удаления файла должен быть 0 или 1")));
        return number;
    }
    case TQiraFileCatalog::Kind::Decimal:
        return decimalValue(value, entry);
    case TQiraFileCatalog::Kind::DateTime:
        // Date-times go through toDb, the store's form for date-time values.
        return toDb(value.toDateTime());
    }
    // Reached only if the catalog gained a kind this switch does not handle.
    Q_UNREACHABLE();
}

// Applies a batch of row changes inside one transaction, committed only after every change went
// through. Rights are checked per change.
void TQiraSqlStore::applyFileChanges(const TQiraSession &session, const QList<TQiraRowChange> &changes)
{
    Transaction tx(*this);
    for (const TQiraRowChange &change : changes) {
        switch (change.state) {
        case TQiraRowChange::State::Inserted: {
            // A second insert with a key already stored is applied as a change, so resending a
            // batch does not fail on a duplicate key.
            const QString fileId = ZxTrim(change.newValue(QStringLiteral("fileid")).toString());
            if (!fileId.isEmpty() && findFile(fileId))
                applyFileModify(session, change, fileId); // the same insert sent again
            else
                applyFileInsert(session, change);
            break;
        }
        case TQiraRowChange::State::Modified: {
            // The row's original key is preferred; the new value is used only when the original is
            // blank.
            QString fileId = ZxTrim(change.originalValue(QStringLiteral("fileid")).toString());
            if (fileId.isEmpty())
                fileId = ZxTrim(change.newValue(QStringLiteral("fileid")).toString());
            applyFileModify(session, change, fileId);
            break;
        }
        case TQiraRowChange::State::Deleted: {
            // Files leave the store only by an administrator's purge; a deleted row
            // marks the file deleted.
            const auto file = visibleFile(session, change.originalValue(QStringLiteral("fileid")).toString());
            // Rows that are gone or unseen are skipped silently.
            if (!file)
                break;
            // Deleting requires write right, as any other change does.
            requireFileWrite(session, *file);
            // Sets only the deletion mark and update stamps. Content and versions stay until
            // purgeFile.
            exec(QStringLiteral("UPDATE files SET del = 1, userupdate = ?, dateupdate = ? WHERE fileid = ?"),
                 {session.login, toDb(now()), file->fileId});
            break;
        }
        }
    }
    tx.commit();
}

// Adds one row. Key, branch and path come from validated values, and the creation and update
// stamps from this session.
void TQiraSqlStore::applyFileInsert(const TQiraSession &session, const TQiraRowChange &change)
{
    const QString what = QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Добавление файла"));
    const QString fileId = ZxTrim(change.newValue(QStringLiteral("fileid")).toString());
    if (fileId.isEmpty())
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: не указан идентификатор файла (fileid)")).arg(what));
    // The key is limited to 100 characters.
    if (fileId.size() > 100)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: идентификатор файла длиннее 100 знаков")).arg(what));
    const QString treeId = ZxTrim(change.newValue(QStringLiteral("treeid")).toString());
    if (treeId.isEmpty())
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "%1: не указана ветвь (treeid)")).arg(what));
    // Throws when the target branch does not exist.
    const Branch branch = branchOrThrow(treeId);
    const TQiraRights::Flags flags = flagsAt(session, branch.path);
    // The branch's name appears in the message only when the user may see the tree; otherwise its
    // id is used.
    if (!flags.wfile)
        throw EQiraRightsError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Нет права добавления файлов в ветвь \"%1\""))
                .arg(flags.rtree ? branch.name : branch.treeId));

    // These three columns come from the checks above, not from the client's row, and treepath
    // always agrees with the branch.
    QStringList names{QStringLiteral("fileid"), QStringLiteral("treeid"), QStringLiteral("treepath")};
    QVariantList values{fileId, treeId, branch.path};
    for (const TQiraFileCatalog::Entry &e : TQiraFileCatalog::entries()) {
        const QString &name = e.column.name;
        // Skipped: columns the client may not write, the key columns set above, the lock (taken
        // below) and columns the change does not carry.
        if (!e.clientWritable || name == QStringLiteral("fileid") || name == QStringLiteral("treeid")
            || name == QStringLiteral("working_user") || !change.hasNewValue(name))
            continue;
        names.append(name);
        values.append(postedValue(e, change.newValue(name)));
    }
    const QDateTime stamp = now();
    // Creation and update get the same user and the same moment.
    names << QStringLiteral("usercreate") << QStringLiteral("datecreate") << QStringLiteral("userupdate")
          << QStringLiteral("dateupdate");
    values << session.login << toDb(stamp) << session.login << toDb(stamp);
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks.append(QStringLiteral("?"));
    // One placeholder per name, so names and values stay paired by position.
    exec(QStringLiteral("INSERT INTO files (%1) VALUES (%2)").arg(names.join(u','), marks.join(u',')), values);

    // The lock is taken after the row exists, through changeLock. That allows only the session's
    // own login as holder.
    const QString holder = ZxTrim(change.newValue(QStringLiteral("working_user")).toString());
    // The row is read again to get the freshly stored file for changeLock.
    if (!holder.isEmpty())
        changeLock(session, fileOrThrow(fileId), holder);
}

// Changes one row's client-writable columns. A change of treeid moves the file, with the same
// write right required at the target.
void TQiraSqlStore::applyFileModify(const TQiraSession &session, const TQiraRowChange &change, const QString &fileId)
{
    FileInfo file = visibleFileOrThrow(session, fileId);
    requireFileWrite(session, file);
    QStringList sets;
    QVariantList values;
    for (const TQiraFileCatalog::Entry &e : TQiraFileCatalog::entries()) {
        const QString &name = e.column.name;
        // Only columns that the change actually alters are written.
        if (!e.clientWritable || name == QStringLiteral("fileid") || name == QStringLiteral("working_user")
            || !change.changes(name))
            continue;
        const QVariant v = change.newValue(name);
        // A move updates treeid and treepath together, so the path always follows the branch.
        if (name == QStringLiteral("treeid")) {
            const QString target = ZxTrim(v.toString());
            // Naming the current branch is not a move.
            if (target == file.treeId)
                continue;
            // Its holder's copy and its check-in belong where the file was taken from.
            if (!ZxTrim(file.workingUser).isEmpty())
                throw EQiraRightsError(
                    QiraServerText(
                        QT_TRANSLATE_NOOP("QiraServer",
                                          "Файл \"%1\" взят в работу пользователем %2: перемещать его нельзя"))
                        .arg(file.fileName, ZxTrim(file.workingUser)));
            // Throws when the target branch does not exist.
            const Branch branch = branchOrThrow(target);
            const TQiraRights::Flags flags = flagsAt(session, branch.path);
            // Moving needs write right in the target as well as in the source checked above.
            if (!flags.wfile)
                throw EQiraRightsError(
                    QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Нет права добавления файлов в ветвь \"%1\""))
                        .arg(flags.rtree ? branch.name : branch.treeId));
            sets << QStringLiteral("treeid = ?") << QStringLiteral("treepath = ?");
            values << target << branch.path;
            continue;
        }
        sets.append(name + QStringLiteral(" = ?"));
        values.append(postedValue(e, v));
    }
    // The update stamps are written even when no other column changed.
    sets << QStringLiteral("userupdate = ?") << QStringLiteral("dateupdate = ?");
    values << session.login << toDb(now());
    // The key is the last parameter, for the WHERE placeholder.
    values.append(file.fileId);
    exec(QStringLiteral("UPDATE files SET %1 WHERE fileid = ?").arg(sets.join(QStringLiteral(", "))), values);
    // The lock changes after the other columns, through changeLock's own checks.
    if (change.changes(QStringLiteral("working_user")))
        changeLock(session, file, change.newValue(QStringLiteral("working_user")));
}

// A non-empty holder takes the lock for the session itself. An empty or null holder releases it.
// Both run as a single conditional UPDATE, so the row's current holder is checked inside the
// statement.
void TQiraSqlStore::changeLock(const TQiraSession &session, const FileInfo &file, const QVariant &holderValue)
{
    // Null and blank holder values both mean release.
    const QString holder = ZxTrim(holderValue.isNull() ? QString() : holderValue.toString());
    // Matches a free lock or one held by the bound login.
    const QString freeOrMine = QStringLiteral("(working_user IS NULL OR working_user = '' OR working_user = ?)");
    // The holder is read again only to name it in the error message.
    const auto currentHolder = [&]() {
        const auto now = findFile(file.fileId);
        return now ? now->workingUser : QString();
    };
    if (!holder.isEmpty()) {
        // Nobody can take the lock on another user's behalf.
        if (holder != session.login)
            throw EQiraLockError(
                QiraServerText(
                    QT_TRANSLATE_NOOP("QiraServer", "Взять файл в работу можно только на себя (%1), а не на %2"))
                    .arg(session.login, holder));
        const QVariant stamp = toDb(now());
        // Parameters in order: holder, stamp, holder, key, holder. When the same user takes the
        // lock again, date_working keeps its first value.
        QSqlQuery update = exec(QStringLiteral("UPDATE files SET date_working = CASE WHEN working_user = ? THEN date_working"
                                               " ELSE ? END, working_user = ? WHERE fileid = ? AND ")
                                    + freeOrMine,
                                {holder, stamp, holder, file.fileId, holder});
        // No affected row means another user holds the lock, or the file is gone.
        if (update.numRowsAffected() < 1)
            throw EQiraLockError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Внимание! Файл уже взят на работу пользователем %1!"))
                    .arg(currentHolder()));
        return;
    }
    // An administrator releases any lock. Others release only a free lock or their own.
    QSqlQuery update = session.isAdmin()
                           ? exec(QStringLiteral("UPDATE files SET working_user = NULL, date_working = NULL WHERE fileid = ?"),
                                  {file.fileId})
                           : exec(QStringLiteral("UPDATE files SET working_user = NULL, date_working = NULL"
                                                 " WHERE fileid = ? AND ")
                                      + freeOrMine,
                                  {file.fileId, session.login});
    // The message names whoever holds the lock now.
    if (update.numRowsAffected() < 1)
        throw EQiraLockError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer",
                                             "Данный файл взят в работу другим пользователем (%1)! Операция отменена."))
                .arg(currentHolder()));
}

// Removes a file, its versions and its preview for good. Only an administrator may do this.
void TQiraSqlStore::purgeFile(const TQiraSession &session, const QString &fileId)
{
    requireAdmin(session, QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Физическое удаление файла")));
    // All three deletes commit together.
    Transaction tx(*this);
    // No visibility check: the administrator check above is the only rights check.
    const FileInfo file = fileOrThrow(fileId);
    // The content keys are gathered before the versions that name them are deleted.
    QStringList keys;
    QSqlQuery used = exec(QStringLiteral("SELECT DISTINCT content_key FROM versions WHERE fileid = ?"), {file.fileId});
    while (used.next())
        keys.append(used.value(0).toString());
    exec(QStringLiteral("DELETE FROM versions WHERE fileid = ?"), {file.fileId});
    exec(QStringLiteral("DELETE FROM previews WHERE fileid = ?"), {file.fileId});
    exec(QStringLiteral("DELETE FROM files WHERE fileid = ?"), {file.fileId});
    tx.commit();
    // Content is removed only after the commit, so a failed transaction never leaves rows pointing
    // at removed content. Keys still used elsewhere are kept by removeContentsIfUnused.
    removeContentsIfUnused(keys);
}

// --- names and transfer --------------------------------------------------------------------

QString TQiraSqlStore::clientFileName(const TQiraSession &session, const QString &fileId)
{
    // The name is built from the file's branch path: each ancestor branch name, then the file's
    // own name, each made safe for a client's file system.
    const FileInfo file = visibleFileOrThrow(session, fileId);
    requireFileRead(session, file);
    // The paths of the file's branch and its ancestors.
    const QStringList paths = TQiraRights::pathAndAncestors(file.treePath);
    QStringList marks;
    QVariantList params;
    for (const QString &p : paths) {
        marks.append(QStringLiteral("?"));
        params.append(p);
    }
    // Keyed by path length, so the map yields names from the shortest path, the topmost branch,
    // down to the file's own branch.
    QMap<int, QString> byDepth;
    if (!paths.isEmpty()) {
        // One query fetches all the branch names at once. A path with no branch row contributes no
        // component.
        QSqlQuery query = exec(QStringLiteral("SELECT treename, treepath FROM branches WHERE treepath IN (%1)").arg(marks.join(u',')),
                               params);
        while (query.next())
            byDepth.insert(int(query.value(1).toString().size()), safeComponent(query.value(0).toString()));
    }
    QStringList parts = byDepth.values();
    const QString ext = ZxTrim(file.fileExt);
    // The dot is added only for a non-empty extension.
    parts.append(safeComponent(file.fileName + (ext.isEmpty() ? QString() : u'.' + ext)));
    // Components are joined with backslashes.
    return parts.join(u'\\');
}

QString TQiraSqlStore::serverFileName(const TQiraSession &session, const QString &fileId, bool raiseWhenMissing)
{
    // Returns a path relative to the content store, built from the current version's key, and
    // requires read right.
    const FileInfo file = visibleFileOrThrow(session, fileId);
    requireFileRead(session, file);
    // A file with no key, or whose key the content store lacks, yields an empty string or an
    // error, depending on raiseWhenMissing.
    if (file.contentKey.isEmpty() || !m_content.contains(file.contentKey)) {
        if (raiseWhenMissing)
            throw EQiraRequestError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "У файла \"%1\" нет сохраненного содержимого"))
                    .arg(file.fileId));
        return {};
    }
    // Contents are sharded by the first two characters of their key: a key k becomes "content/" +
    // k.left(2) + "/" + k.
    return QStringLiteral("content/") + file.contentKey.left(2) + u'/' + file.contentKey;
}

qint64 TQiraSqlStore::fileSize(const TQiraSession &session, const QString &fileId)
{
    const FileInfo file = visibleFileOrThrow(session, fileId);
    requireFileRead(session, file);
    // A file without content reports size 0, whatever size_bytes holds.
    return file.contentKey.isEmpty() ? 0 : file.sizeBytes;
}

QByteArray TQiraSqlStore::readFilePart(const TQiraSession &session, const QString &fileId, qint64 from, qint64 to)
{
    // Returns bytes from..to of the current content.
    const FileInfo file = visibleFileOrThrow(session, fileId);
    requireFileRead(session, file);
    // The range is checked only after the rights, so a hidden file answers "not found" first.
    QiraRequireRange(from, to);
    // No content, or to below from, yields empty bytes.
    if (file.contentKey.isEmpty() || to < from)
        return {};
    return m_content.read(file.contentKey, from, to);
}

std::unique_ptr<TQiraUpload> TQiraSqlStore::newUpload() const
{
    // Each upload keeps its partial data in the content store's temporary directory.
    return std::make_unique<TQiraUpload>(m_content.tempDir());
}

namespace {

// An empty holder means the file is free. Only another user's lock is refused.
void requireFreeOrMine(const QString &holder, const TQiraSession &session)
{
    if (!holder.isEmpty() && holder != session.login)
        throw EQiraLockError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer",
                                             "Данный файл взят работу другим пользователем (%1)! Операция отменена."))
                .arg(holder));
}

} // namespace

// Rights and lock are checked again on every chunk, so a lock taken by someone else mid-upload
// stops the next chunk.
qint64 TQiraSqlStore::putChunk(const TQiraSession &session, TQiraUpload &upload, const QString &fileId,
                               const QByteArray &chunk, qint64 declaredSize, const QString &status)
{
    const FileInfo file = visibleFileOrThrow(session, fileId);
    requireFileWrite(session, file);
    requireFreeOrMine(file.workingUser, session);
    // The upload is keyed by the stored file key, not the client's spelling of it.
    return upload.put(file.fileId, chunk, declaredSize, status);
}

void TQiraSqlStore::beginChange(const TQiraSession &session, TQiraUpload &upload, const TQiraHistoryInfo &info)
{
    // Opens a check-in for one file. The upload remembers it until endChange closes it.
    const FileInfo file = visibleFileOrThrow(session, info.fileid);
    requireFileWrite(session, file);
    requireFreeOrMine(file.workingUser, session);
    // histid must be non-blank and at most 100 characters.
    if (ZxTrim(info.histid).isEmpty() || info.histid.size() > 100)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не указан идентификатор версии (histid)")));
    TQiraHistoryInfo opened = info;
    // The stored file key replaces the client's, so endChange finds the change under the key it
    // trims to.
    opened.fileid = file.fileId;
    // Marks the step reached in the check-in sequence before the change is opened.
    QiraCheckInSteps::reach(TQiraCheckInStep::ChangeOpen);
    upload.openChange(opened);
}

TQiraHistoryInfo TQiraSqlStore::endChange(const TQiraSession &session, TQiraUpload &upload, const TQiraHistoryInfo &info)
{
    // Closes the change and verifies the received bytes against the size and MD5 the client
    // declared. Only then is the version recorded.
    const QString fileId = ZxTrim(info.fileid);
    // The opened change is read before closing, and closing happens before any check, so a failed
    // check-in never leaves the change open.
    const auto opened = upload.change(fileId);
    upload.closeChange(fileId);
    QiraCheckInSteps::reach(TQiraCheckInStep::UploadTake);
    // Takes the finished data, if any arrived.
    std::optional<TQiraUpload::Finished> received = upload.take(fileId);
    // Whatever happens below, the temporary file does not outlive this call.
    struct TempGuard
    {
        // The temporary file the guard deletes. An empty path means nothing is deleted.
        QString path;
        ~TempGuard()
        {
            // Runs on every exit, normal or thrown, until the path is cleared below.
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } guard{received ? received->tempPath : QString()};

    // The histid must match the one given to beginChange.
    if (!opened || opened->histid != info.histid)
        throw EQiraRequestError(
            QiraServerText(
                QT_TRANSLATE_NOOP("QiraServer", "Изменение файла \"%1\" не было начато (нет NewChange с этим histid)"))
                .arg(fileId));
    // A negative size means the client could not find its own file.
    if (info.size_file < 0)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Файл не найден у клиента; версия не записана")));
    // Integral and at most 9e15, below 2^53, so the double converts to qint64 exactly.
    if (info.size_file != std::floor(info.size_file) || info.size_file > 9.0e15)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Недопустимый размер файла %1")).arg(info.size_file));
    const qint64 expected = qint64(info.size_file);
    // The MD5 is lowercased, and the comparison below is against this lowercase form.
    const QString md5 = info.md5_file.toLower();
    // isDigest must accept the lowercased text, or the request is refused.
    if (!TQiraPasswordHash::isDigest(md5))
        throw EQiraRequestError(
            QiraServerText(
                QT_TRANSLATE_NOOP("QiraServer", "MD5 файла должен состоять из 32 шестнадцатеричных цифр, а не \"%1\""))
                .arg(info.md5_file));
    // No chunks arrived. That is accepted only for a zero-length file, for which an empty
    // temporary file and the digests of empty data are made here.
    if (!received) {
        if (expected != 0)
            throw EQiraRequestError(
                QiraServerText(
                    QT_TRANSLATE_NOOP("QiraServer",
                                      "Содержимое файла не получено (ожидалось %1 байт); версия не записана"))
                    .arg(expected));
        // Both digests are computed over empty data, so the checks below compare like with like.
        TQiraUpload::Finished empty;
        empty.tempPath = m_content.newTempPath(QStringLiteral("empty"));
        QFile file(empty.tempPath);
        if (!file.open(QIODevice::WriteOnly))
            throw EQiraStoreError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не удается создать временный файл")));
        file.close();
        empty.md5 = QString::fromLatin1(QCryptographicHash::hash({}, QCryptographicHash::Md5).toHex());
        empty.sha256 = TQiraContentStore::keyOf({});
        received = empty;
        // The guard now removes the empty file as well.
        guard.path = empty.tempPath;
    }
    // The received size must equal the declared one exactly.
    if (received->size != expected)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer",
                                             "Размер полученного содержимого (%1 байт) не совпадает с размером файла "
                                             "(%2 байт); версия не записана"))
                .arg(received->size)
                .arg(expected));
    // The received MD5 must match too.
    if (received->md5 != md5)
        throw EQiraRequestError(
            QiraServerText(
                QT_TRANSLATE_NOOP("QiraServer",
                                  "MD5 полученного содержимого (%1) не совпадает с MD5 файла (%2); версия не записана"))
                .arg(received->md5, md5));
    // Kept as a copy for the commit callback.
    const QString tempPath = received->tempPath;
    // True once commit reports that it placed content under the new key. A later failure then
    // drops that content if no row uses it.
    bool placedNew = false;
    try {
        const TQiraHistoryInfo recorded =
            recordVersion(session, fileId, info, received->sha256, received->size, md5, [&]() {
                placedNew = m_content.commit(tempPath, received->sha256);
                // The guard no longer deletes the temporary file once commit has taken it.
                guard.path.clear();
            });
        QiraCheckInSteps::reach(TQiraCheckInStep::Reply);
        return recorded;
    } catch (...) {
        // Content already placed by another version stays; only content new to this call is
        // dropped.
        if (placedNew)
            dropContentIfUnused(received->sha256);
        throw;
    }
}

// Writes a version row and points the file at the new content, all in one transaction. The checks
// run again inside it.
TQiraHistoryInfo TQiraSqlStore::recordVersion(const TQiraSession &session, const QString &fileId,
                                              const TQiraHistoryInfo &info, const QString &key, qint64 sizeBytes,
                                              const QString &md5, const std::function<void()> &placeContent)
{
    // Everything up to commit is one transaction.
    Transaction tx(*this);
    QiraCheckInSteps::reach(TQiraCheckInStep::VersionBegin);
    // Rights and lock are checked again inside the transaction.
    const FileInfo file = visibleFileOrThrow(session, fileId);
    requireFileWrite(session, file);
    requireFreeOrMine(file.workingUser, session);
    // A histid may be recorded only once across all files.
    QSqlQuery seen = exec(QStringLiteral("SELECT COUNT(*) FROM versions WHERE histid = ?"), {info.histid});
    if (seen.next() && seen.value(0).toLongLong() > 0)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Версия \"%1\" уже записана")).arg(info.histid));
    QSqlQuery last = exec(QStringLiteral("SELECT MAX(ordnum) FROM versions WHERE fileid = ?"), {file.fileId});
    // Versions are numbered per file from 1: MAX over no rows is NULL, which becomes 0 + 1.
    const qint64 ordnum = (last.next() && !last.value(0).isNull() ? last.value(0).toLongLong() : 0) + 1;
    // In place before the transaction that points at it commits.
    placeContent();
    TQiraHistoryInfo recorded = info;
    recorded.fileid = file.fileId;
    recorded.ordnum = ordnum;
    recorded.datecreate = now();
    recorded.usercreate = session.login;
    recorded.md5_file = md5;
    // The record keeps the unit it was sent in (bytes); the tables count kilobytes.
    recorded.size_file = double(sizeBytes);
    // Kilobytes rounded to three decimals. Example: 1000 bytes gives 976.5625 thousandths, rounded
    // to 0.977.
    const double sizeKilobytes = std::round(double(sizeBytes) / 1024.0 * 1000.0) / 1000.0;
    // An absent client date is stored as toDb of an invalid date-time. The file update below keeps
    // the old date when the value is null.
    const QVariant fileCreated = isZeroDate(info.file_datecreate) ? toDb(QDateTime()) : toDb(info.file_datecreate);
    const QVariant fileUpdated = isZeroDate(info.file_dateupdate) ? toDb(QDateTime()) : toDb(info.file_dateupdate);
    // Checks for the version-insert step, as at the other check-in steps.
    QiraCheckInSteps::check(TQiraCheckInStep::VersionInsert);
    // The version keeps both units: kilobytes for the lists and bytes for reading.
    exec(QStringLiteral("INSERT INTO versions (histid, fileid, ordnum, usercreate, datecreate, md5_file, size_file,"
                        " size_bytes, content_key, file_datecreate, file_dateupdate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {info.histid, file.fileId, ordnum, session.login, toDb(recorded.datecreate), md5, sizeKilobytes, sizeBytes,
          key, fileCreated, fileUpdated});
    // Checks for the file-update step.
    QiraCheckInSteps::check(TQiraCheckInStep::FileUpdate);
    // count_history becomes the new ordnum. A check-in also releases the file's lock.
    exec(QStringLiteral("UPDATE files SET md5_file = ?, size_file = ?, size_bytes = ?, content_key = ?, count_history = ?,"
                        " working_user = NULL, date_working = NULL, userupdate = ?, dateupdate = ?,"
                        " file_datecreate = COALESCE(?, file_datecreate), file_dateupdate = COALESCE(?, file_dateupdate)"
                        " WHERE fileid = ?"),
         {md5, sizeKilobytes, sizeBytes, key, ordnum, session.login, toDb(recorded.datecreate), fileCreated,
          fileUpdated, file.fileId});
    // The preview showed the version before.
    exec(QStringLiteral("DELETE FROM previews WHERE fileid = ?"), {file.fileId});
    // Checks for the commit step.
    QiraCheckInSteps::check(TQiraCheckInStep::VersionCommit);
    // The commit makes the version and the file's new content visible together.
    tx.commit();
    return recorded;
}

void TQiraSqlStore::storeVersion(const TQiraSession &session, const QString &fileId, const QByteArray &bytes)
{
    // Content is stored first; its key names it. recordVersion then needs nothing placed, hence
    // the empty callback.
    const QString key = m_content.put(bytes);
    TQiraHistoryInfo info = UploadHistoryInfo(fileId, {}, bytes.size());
    // The MD5 is computed from the same bytes that were stored.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    recordVersion(session, fileId, info, key, bytes.size(), md5, []() {});
}

// --- history and previews ------------------------------------------------------------------

TQiraRowSet TQiraSqlStore::history(const TQiraSession &session, const QString &fileId)
{
    // Lists one file's versions in ordnum order, with read-only columns.
    const FileInfo file = visibleFileOrThrow(session, fileId);
    requireFileRead(session, file);
    QList<TQiraColumn> columns;
    // Adds a read-only column of the given type and size.
    const auto add = [&columns](const char *name, TQiraColumnType type, int size = 0) {
        TQiraColumn c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.size = size;
        c.readOnly = true;
        columns.append(c);
    };
    add("histid", TQiraColumnType::Text, 100);
    add("fileid", TQiraColumnType::Text, 100);
    add("ordnum", TQiraColumnType::Int64);
    add("usercreate", TQiraColumnType::Text, 200);
    add("datecreate", TQiraColumnType::DateTime);
    // Declared with precision 15 and scale 3, the same shape decimalValue guards for the list's
    // decimal column.
    TQiraColumn size;
    size.name = QStringLiteral("size_file");
    size.type = TQiraColumnType::Decimal;
    size.precision = 15;
    size.scale = 3;
    size.readOnly = true;
    columns.append(size);
    add("md5_file", TQiraColumnType::Text, 100);
    add("file_datecreate", TQiraColumnType::DateTime);
    add("file_dateupdate", TQiraColumnType::DateTime);
    // histid is the key and never null.
    columns.first().key = true;
    columns.first().nullable = false;
    // Column order matches the columns declared above, position by position.
    QSqlQuery query = exec(QStringLiteral("SELECT histid, fileid, ordnum, usercreate, datecreate, size_file, md5_file,"
                                          " file_datecreate, file_dateupdate FROM versions WHERE fileid = ? ORDER BY ordnum"),
                           {file.fileId});
    // Returns the rows under the table name "iqHistory".
    return readRows(query, QStringLiteral("iqHistory"), columns);
}

QByteArray TQiraSqlStore::readVersionPart(const TQiraSession &session, const QString &histId, qint64 from,
                                          qint64 to, qint64 &size)
{
    // Reads a range of one version's content and reports the version's full size through size.
    const QString id = ZxTrim(histId);
    // An entry of a file the user may not see is answered like one that does not exist.
    const QString unknown = QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Версия \"%1\" не найдена")).arg(id);
    // The version is found by histid alone.
    QSqlQuery query = exec(QStringLiteral("SELECT fileid, content_key, size_bytes FROM versions WHERE histid = ?"), {id});
    if (!query.next())
        throw EQiraRequestError(unknown);
    const QString key = query.value(1).toString();
    const qint64 bytes = query.value(2).toLongLong();
    // Rights come from the version's file, at that file's current branch.
    const auto file = visibleFile(session, query.value(0).toString());
    if (!file)
        throw EQiraRequestError(unknown);
    requireFileRead(session, *file);
    // The range is checked only after the rights checks.
    QiraRequireRange(from, to);
    // size is set even when no bytes are returned.
    size = bytes;
    // No content, or to below from, yields empty bytes.
    if (key.isEmpty() || to < from)
        return {};
    return m_content.read(key, from, to);
}

TQiraFileContent TQiraSqlStore::currentContent(const TQiraSession &session, const QString &fileId)
{
    // The key and byte size of the current version, after the read checks.
    const FileInfo file = visibleFileOrThrow(session, fileId);
    requireFileRead(session, file);
    return {file.fileId, file.contentKey, file.sizeBytes};
}

// Maps a content key to its path in the content store.
QString TQiraSqlStore::contentPath(const TQiraFileContent &content) const { return m_content.pathOf(content.contentKey); }

// Replaces the file's preview. Read right is enough to set it.
void TQiraSqlStore::setPreview(const TQiraSession &session, const QString &fileId, const QByteArray &png)
{
    Transaction tx(*this);
    const FileInfo file = visibleFileOrThrow(session, fileId);
    requireFileRead(session, file);
    // Delete before insert keeps at most one preview per file.
    exec(QStringLiteral("DELETE FROM previews WHERE fileid = ?"), {file.fileId});
    exec(QStringLiteral("INSERT INTO previews (fileid, blob_pic, datecreate) VALUES (?, ?, ?)"),
         {file.fileId, png, toDb(now())});
    // The delete and insert commit together.
    tx.commit();
}
