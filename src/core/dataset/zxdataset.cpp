/*
 * An in-memory table with a cursor, edit states and a change log. Each row holds current and
 * original values and a state. Deleted rows move to a separate list, so ChangeStream can write
 * deletions, insertions and modifications, while SaveToImage and ToTable carry only current
 * values. Edit, Insert and Append leave Browse, and Post or Cancel return to it; cursor moves post
 * a pending edit first. Before-handlers run inside HandlerScope, which makes any guarded call
 * throw. Loading and SetFields go through replaceContent, which rebuilds fields, rows and cursor
 * and signals views.
 */
#include "zxdataset.h"

#include "zxdatasetcontainer.h"
#include "zxdataseterror.h"
#include "zxerror.h"
#include "zximagereader.h"
#include "zximagewriter.h"

#include <QSet>
#include <QStringList>

#include <limits>

// Marks the time a before-handler runs: it may set fields but must not restructure the
// dataset under the operation that called it.
class TZxDataset::HandlerScope
{
public:
    // A depth counter rather than a flag, so nested handlers release the guard only when the
    // outermost one ends. The destructor also runs when a handler throws.
    explicit HandlerScope(TZxDataset &dataset) : m_dataset(dataset) { ++m_dataset.m_handlerDepth; }
    ~HandlerScope() { --m_dataset.m_handlerDepth; }
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;

private:
    TZxDataset &m_dataset;
};

namespace {

QString stateText(TZxDatasetState state)
{
    switch (state) {
    case TZxDatasetState::Browse:
        return TZxDataset::tr("просмотра");
    case TZxDatasetState::Edit:
        return TZxDataset::tr("редактирования");
    case TZxDatasetState::Insert:
        return TZxDataset::tr("вставки");
    }
    return {};
}

void validateDefs(const QList<TZxFieldDef> &defs)
{
    QSet<QString> names;
    for (const TZxFieldDef &def : defs) {
        def.Validate();
        // Names are compared case-folded, so "Id" and "ID" count as duplicates, matching the
        // lookup in FindField.
        const QString folded = def.Name.toCaseFolded();
        if (names.contains(folded))
            throw EZxDatasetError(TZxDataset::tr("Столбец '%1' повторяется").arg(def.Name));
        names.insert(folded);
    }
}

} // namespace

TZxDataset::TZxDataset(QObject *parent) : QObject(parent) {}

TZxDataset::TZxDataset(const QString &tableName, QObject *parent) : QObject(parent), m_tableName(tableName)
{
}

TZxDataset::~TZxDataset() = default;

QString TZxDataset::shownName() const
{
    return m_tableName.isEmpty() ? tr("Набор данных") : tr("Набор данных '%1'").arg(m_tableName);
}

// ---- structure ----

void TZxDataset::SetFields(const QList<TZxFieldDef> &fields)
{
    // Leaves the dataset with the new columns and no rows, and clears any pending changes.
    requireFreeHandlers(QStringLiteral("SetFields"));
    validateDefs(fields);
    replaceContent(m_tableName, fields, {});
    m_fromImage = false;
}

TZxField &TZxDataset::Field(int index)
{
    if (index < 0 || index >= FieldCount())
        throw EZxDatasetError(tr("%1: нет поля с номером %2").arg(shownName()).arg(index));
    return *m_fields[size_t(index)];
}

TZxField *TZxDataset::FindField(const QString &name)
{
    // The key is case-folded, so any capitalisation of a column name finds it.
    const auto found = m_fieldIndex.constFind(name.toCaseFolded());
    return found == m_fieldIndex.cend() ? nullptr : m_fields[size_t(*found)].get();
}

TZxField &TZxDataset::FieldByName(const QString &name)
{
    if (TZxField *field = FindField(name))
        return *field;
    throw EZxDatasetError(tr("%1: поле '%2' не найдено").arg(shownName(), name));
}

// ---- loading and saving ----

void TZxDataset::replaceContent(const QString &tableName, const QList<TZxFieldDef> &defs, QList<Row> rows)
{
    // Row positions are ints throughout, so a longer list is refused before anything changes.
    if (rows.size() > std::numeric_limits<int>::max())
        throw EZxDatasetError(tr("%1: слишком много строк").arg(shownName()));
    // The old state is kept so that stateChanged is sent only when the reset actually left Edit or
    // Insert.
    const TZxDatasetState oldState = m_state;
    // Views hear aboutToBeReset before any member changes, and reset only once all of them agree
    // again.
    emit aboutToBeReset();
    m_tableName = tableName;
    m_defs = defs;
    m_fields.clear();
    m_fieldIndex.clear();
    for (int i = 0; i < int(defs.size()); ++i) {
        // Each field object stores its column index, so the objects are rebuilt to match the new
        // definitions.
        m_fields.push_back(std::unique_ptr<TZxField>(new TZxField(this, i)));
        m_fieldIndex.insert(defs[i].Name.toCaseFolded(), i);
    }
    m_rows = std::move(rows);
    m_deleted.clear();
    m_editBackup.clear();
    m_state = TZxDatasetState::Browse;
    // The cursor goes to the first row, or to -1 for an empty table. bof is always true, and eof
    // is true only when there are no rows.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit reset();
    emit currentRowChanged(m_current);
    if (oldState != m_state)
        emit stateChanged();
}

void TZxDataset::LoadFromImage(const QByteArray &image, const TZxImageLimits &limits)
{
    requireFreeHandlers(QStringLiteral("LoadFromImage"));
    TZxImageReader reader(image, limits);
    if (reader.Kind() != TZxImageKind::Image)
        throw EZxImageError(tr("Ожидался образ таблиц, получен поток изменений"));
    bool found = false;
    QString name;
    QList<TZxFieldDef> defs;
    QList<Row> rows;
    QStringList tables;
    while (reader.NextTable()) {
        tables << reader.TableName();
        // Without a table name, only the first table is taken. The loop still runs to the end, so
        // every table name is collected for the messages below.
        const bool wanted = m_tableName.isEmpty() ? tables.size() == 1
                                                  : reader.TableName().compare(m_tableName, Qt::CaseInsensitive) == 0;
        if (!wanted)
            continue; // the next NextTable still checks its rows
        found = true;
        name = m_tableName.isEmpty() ? reader.TableName() : m_tableName;
        defs = reader.Fields();
        QVariantList values;
        while (reader.NextRow(values)) {
            Row row;
            // The original starts equal to the loaded values, so later edits are compared against
            // what was loaded.
            row.original = values;
            row.values = std::move(values);
            rows.append(std::move(row));
        }
    }
    // A dataset without a name is refused when the image holds several tables, even though the
    // first one was already read.
    if (m_tableName.isEmpty() && tables.size() > 1)
        throw EZxDatasetError(tr("%1: имя таблицы не задано, а в образе их несколько (%2)")
                                  .arg(shownName(), tables.join(QStringLiteral(", "))));
    if (!found)
        throw EZxDatasetError(tr("В образе нет таблицы '%1' (есть: %2)")
                                  .arg(m_tableName, tables.isEmpty() ? tr("ни одной")
                                                                     : tables.join(QStringLiteral(", "))));
    // Content changes only after the whole image has been read and checked, so a failing image
    // leaves the dataset as it was.
    replaceContent(name, defs, std::move(rows));
    m_fromImage = true;
}

void TZxDataset::LoadFromContainer(const TZxDatasetContainer &container)
{
    // Without a table name, the container must hold exactly one table; with a name,
    // container.Table picks it.
    if (m_tableName.isEmpty()) {
        if (container.Tables().size() != 1)
            throw EZxDatasetError(tr("%1: имя таблицы не задано, а таблиц в наборе %2")
                                      .arg(shownName())
                                      .arg(container.Tables().size()));
        LoadFromTable(container.Tables().first());
        return;
    }
    LoadFromTable(container.Table(m_tableName));
}

void TZxDataset::LoadFromTable(const TZxTable &table)
{
    requireFreeHandlers(QStringLiteral("LoadFromTable"));
    validateDefs(table.Fields);
    QList<Row> rows;
    rows.reserve(table.Rows.size());
    for (qsizetype r = 0; r < table.Rows.size(); ++r) {
        const QVariantList &source = table.Rows[r];
        // Every row needs one value per column. Rows are counted from 1 in the message, so the
        // third row reads as row 3.
        if (source.size() != table.Fields.size())
            throw EZxDatasetError(tr("Таблица '%1', строка %2: %3 значений вместо %4")
                                      .arg(table.Name)
                                      .arg(r + 1)
                                      .arg(source.size())
                                      .arg(table.Fields.size()));
        Row row;
        row.values.reserve(source.size());
        for (qsizetype c = 0; c < source.size(); ++c) {
            try {
                // Each value goes through its column's Coerce. A conversion error is raised again
                // with the table name and row number in front.
                row.values.append(table.Fields[c].Coerce(source[c]));
            } catch (const EConvertError &error) {
                throw EConvertError(tr("Таблица '%1', строка %2: %3").arg(table.Name).arg(r + 1).arg(error.message()));
            }
        }
        row.original = row.values;
        rows.append(std::move(row));
    }
    replaceContent(m_tableName.isEmpty() ? table.Name : m_tableName, table.Fields, std::move(rows));
}

TZxTable TZxDataset::ToTable() const
{
    // Snapshots refuse a pending edit or insert, so they never carry values that are not yet
    // posted.
    requireBrowse(tr("снимок таблицы"));
    TZxTable table;
    table.Name = m_tableName;
    table.Fields = m_defs;
    table.Rows.reserve(m_rows.size());
    for (const Row &row : m_rows)
        table.Rows.append(row.values);
    return table;
}

QByteArray TZxDataset::SaveToImage() const
{
    requireBrowse(tr("образ таблицы"));
    TZxImageWriter writer(TZxImageKind::Image, 1);
    // The row count is declared before the rows are written.
    writer.BeginTable(m_tableName, m_defs, m_rows.size());
    for (const Row &row : m_rows)
        writer.WriteRow(row.values);
    writer.EndTable();
    return writer.Finish();
}

QByteArray TZxDataset::ChangeStream() const
{
    requireBrowse(tr("поток изменений"));
    TZxImageWriter writer(TZxImageKind::Changes, 1);
    // The declared count is ChangeCount: the rows in m_deleted plus each row that is not
    // Unchanged. The loops below write exactly those.
    writer.BeginTable(m_tableName, m_defs, ChangeCount());
    for (const Row &row : m_deleted)
        writer.WriteChange({TZxRowState::Deleted, row.original, {}});
    for (const Row &row : m_rows) {
        if (row.state == TZxRowState::Inserted)
            writer.WriteChange({TZxRowState::Inserted, {}, row.values});
        else if (row.state == TZxRowState::Modified)
            writer.WriteChange({TZxRowState::Modified, row.original, row.values});
    }
    writer.EndTable();
    return writer.Finish();
}

// ---- guards ----

void TZxDataset::requireFreeHandlers(const QString &operation) const
{
    if (m_handlerDepth > 0)
        throw EZxDatasetError(tr("%1: %2 нельзя выполнять из обработчика события").arg(shownName(), operation));
}

void TZxDataset::requireBrowse(const QString &operation) const
{
    if (m_state != TZxDatasetState::Browse)
        throw EZxDatasetError(tr("%1 в режиме %2: %3 нельзя получить, пока изменение не записано "
                                 "или не отменено")
                                  .arg(shownName(), stateText(m_state), operation));
}

void TZxDataset::runBefore(const Handler &handler)
{
    if (!handler)
        return;
    // The scope raises the handler depth for the handler's run, so any guarded call the handler
    // makes throws.
    HandlerScope scope(*this);
    handler(*this);
}

void TZxDataset::checkBrowseMode()
{
    // Posts a pending edit or insert. An exception from the post's before-handler aborts the
    // cursor move that called this.
    if (m_state != TZxDatasetState::Browse)
        Post();
}

void TZxDataset::setCurrent(int row)
{
    // currentRowChanged is sent only when the index really changes.
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

void TZxDataset::setState(TZxDatasetState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

// ---- cursor ----

void TZxDataset::First()
{
    requireFreeHandlers(QStringLiteral("First"));
    checkBrowseMode();
    setCurrent(m_rows.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_rows.isEmpty();
}

void TZxDataset::Last()
{
    requireFreeHandlers(QStringLiteral("Last"));
    checkBrowseMode();
    // For an empty table this sets -1, and both bof and eof become true.
    setCurrent(int(m_rows.size()) - 1);
    m_eof = true;
    m_bof = m_rows.isEmpty();
}

void TZxDataset::Next()
{
    requireFreeHandlers(QStringLiteral("Next"));
    checkBrowseMode();
    // At the last row, or in an empty table, the cursor stays and only eof is set. For example,
    // with 3 rows and the cursor at 2, the cursor stays at 2 and eof becomes true.
    if (m_current < int(m_rows.size()) - 1) {
        setCurrent(m_current + 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_eof = true;
        m_bof = m_rows.isEmpty();
    }
}

void TZxDataset::Prior()
{
    requireFreeHandlers(QStringLiteral("Prior"));
    checkBrowseMode();
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_bof = false;
        m_eof = false;
    } else {
        m_bof = true;
        m_eof = m_rows.isEmpty();
    }
}

void TZxDataset::MoveTo(int row)
{
    requireFreeHandlers(QStringLiteral("MoveTo"));
    if (row < 0 || row >= RecordCount())
        throw EZxDatasetError(tr("%1: нет строки %2 (строк %3)").arg(shownName()).arg(row).arg(RecordCount()));
    // Moving to the current row does nothing, and a pending edit stays open.
    if (row == m_current)
        return;
    checkBrowseMode();
    // The post's after-handler may have reloaded the rows.
    if (row >= RecordCount())
        throw EZxDatasetError(tr("%1: нет строки %2 (строк %3)").arg(shownName()).arg(row).arg(RecordCount()));
    setCurrent(row);
    m_bof = false;
    m_eof = false;
}

bool TZxDataset::Locate(const QString &fieldName, const QVariant &value)
{
    requireFreeHandlers(QStringLiteral("Locate"));
    // Post first: its after-handler may reload the table with other columns.
    checkBrowseMode();
    const int column = FieldByName(fieldName).Index();
    QVariant wanted;
    try {
        // The search value goes through the column's Coerce, so it is compared in the same form as
        // the stored values.
        wanted = m_defs[column].Coerce(value);
    } catch (const EConvertError &) {
        return false; // a value the column cannot hold equals no row
    }
    for (int row = 0; row < RecordCount(); ++row) {
        // Plain QVariant equality; the first matching row wins.
        if (m_rows[row].values[column] == wanted) {
            // The edit was already posted above, so MoveTo finds Browse state and only moves.
            MoveTo(row);
            return true;
        }
    }
    return false;
}

// ---- editing ----

QVariant TZxDataset::currentValue(int column) const
{
    // With no current row, the result is an invalid QVariant.
    return m_current < 0 ? QVariant() : m_rows[m_current].values[column];
}

QVariant TZxDataset::currentOriginalValue(int column) const
{
    // An inserted row has no original, so its original values read as invalid.
    if (m_current < 0 || m_rows[m_current].state == TZxRowState::Inserted)
        return {};
    return m_rows[m_current].original[column];
}

void TZxDataset::setCurrentValue(int column, const QVariant &value)
{
    const TZxFieldDef &def = m_defs[column];
    if (m_state == TZxDatasetState::Browse)
        throw EZxDatasetError(tr("%1 не в режиме редактирования или вставки: поле '%2' изменить нельзя")
                                  .arg(shownName(), def.Name));
    if (def.isReadOnly())
        throw EZxDatasetError(tr("%1: поле '%2' только для чтения").arg(shownName(), def.Name));
    QVariant coerced = def.Coerce(value);
    QVariant &stored = m_rows[m_current].values[column];
    // Validity is compared as well, so a null and a non-null value never count as equal here. An
    // unchanged value sends no rowChanged.
    if (stored.isValid() == coerced.isValid() && stored == coerced)
        return;
    stored = std::move(coerced);
    emit rowChanged(m_current);
}

void TZxDataset::Edit()
{
    requireFreeHandlers(QStringLiteral("Edit"));
    // Calling Edit while already editing or inserting does nothing.
    if (m_state != TZxDatasetState::Browse)
        return;
    if (m_rows.isEmpty())
        throw EZxDatasetError(tr("%1 пуст: нечего редактировать").arg(shownName()));
    // The handler runs while the state is still Browse, so if it throws, nothing has changed.
    runBefore(BeforeEdit);
    // The backup is what Cancel puts back.
    m_editBackup = m_rows[m_current].values;
    setState(TZxDatasetState::Edit);
}

void TZxDataset::Insert()
{
    insertRow(false);
}

void TZxDataset::Append()
{
    insertRow(true);
}

void TZxDataset::insertRow(bool append)
{
    requireFreeHandlers(append ? QStringLiteral("Append") : QStringLiteral("Insert"));
    if (m_defs.isEmpty())
        throw EZxDatasetError(tr("%1: нет столбцов, вставлять некуда").arg(shownName()));
    checkBrowseMode();
    runBefore(BeforeInsert);
    // Insert places the new row at the cursor and pushes the current row down; Append, or a table
    // without a current row, adds it at the end. For example, with 5 rows and the cursor at 2,
    // Insert uses 2 and Append uses 5.
    const int position = append || m_current < 0 ? RecordCount() : m_current;
    // Remembered so that cancelling the insert can return the cursor to this row.
    m_rowBeforeInsert = m_current;
    emit rowAboutToBeInserted(position);
    Row row;
    // The new row starts with one invalid value per column and has no original.
    row.values = QVariantList(m_defs.size());
    row.state = TZxRowState::Inserted;
    m_rows.insert(position, std::move(row));
    emit rowInserted(position);
    setCurrent(position);
    m_bof = false;
    m_eof = false;
    setState(TZxDatasetState::Insert);
    // OnNewRecord runs in Insert state, so it can set initial values; if it throws, the new row is
    // removed again.
    try {
        runBefore(OnNewRecord);
    } catch (...) {
        cancelInsert();
        throw;
    }
}

void TZxDataset::cancelInsert()
{
    // Example: with 5 rows and the cursor at 2, Insert puts the new row at 2 and cancelling
    // returns to 2. After an Append into an empty table, the cursor goes back to -1.
    const int row = m_current;
    emit rowAboutToBeRemoved(row);
    m_rows.removeAt(row);
    emit rowRemoved(row);
    // Rows after the new one move back, so the row current before the insert is again
    // at its old index.
    const int back = m_rowBeforeInsert >= 0 && m_rowBeforeInsert < RecordCount() ? m_rowBeforeInsert
                                                                               : RecordCount() - 1;
    // Signalled even when the index is the same: another row now stands there.
    m_current = back;
    emit currentRowChanged(back);
    // Both flags are true only when no rows remain.
    m_bof = m_rows.isEmpty();
    m_eof = m_rows.isEmpty();
    setState(TZxDatasetState::Browse);
}

void TZxDataset::cancelEdit()
{
    Row &row = m_rows[m_current];
    // rowChanged is sent only when the edit actually changed values.
    const bool changed = row.values != m_editBackup;
    row.values = m_editBackup;
    m_editBackup.clear();
    if (changed)
        emit rowChanged(m_current);
    setState(TZxDatasetState::Browse);
}

void TZxDataset::Post()
{
    requireFreeHandlers(QStringLiteral("Post"));
    if (m_state == TZxDatasetState::Browse)
        return;
    const int current = m_current;
    // The values before the handler are kept, so a throwing BeforePost undoes whatever the handler
    // wrote, and the state stays Edit or Insert.
    const QVariantList beforeHandler = m_rows[current].values;
    try {
        runBefore(BeforePost);
    } catch (...) {
        if (m_rows[current].values != beforeHandler) {
            m_rows[current].values = beforeHandler;
            emit rowChanged(current);
        }
        throw;
    }
    Row &row = m_rows[current];
    // A row once modified stays modified, even when edited back: an earlier stream may
    // already have carried the first change to the server.
    if (row.state == TZxRowState::Unchanged && row.values != row.original)
        row.state = TZxRowState::Modified;
    // An inserted row keeps the Inserted state; only Unchanged rows can become Modified.
    m_editBackup.clear();
    // The state is set directly, not through setState, so rowChanged goes out before stateChanged.
    // stateChanged is always sent, since Post returned earlier when already in Browse.
    m_state = TZxDatasetState::Browse;
    emit rowChanged(current);
    emit stateChanged();
    // AfterPost runs outside HandlerScope, so it may restructure the dataset, for example by
    // reloading it; MoveTo and Locate check again for that.
    if (AfterPost)
        AfterPost(*this);
}

void TZxDataset::Cancel()
{
    requireFreeHandlers(QStringLiteral("Cancel"));
    if (m_state == TZxDatasetState::Edit)
        cancelEdit();
    else if (m_state == TZxDatasetState::Insert)
        cancelInsert();
}

void TZxDataset::Delete()
{
    requireFreeHandlers(QStringLiteral("Delete"));
    // Deleting a row that is still being inserted just drops it, without BeforeDelete.
    if (m_state == TZxDatasetState::Insert) {
        cancelInsert();
        return;
    }
    if (m_rows.isEmpty())
        throw EZxDatasetError(tr("%1 пуст: нечего удалять").arg(shownName()));
    const bool wasEditing = m_state == TZxDatasetState::Edit;
    QVariantList editedValues;
    QVariantList editBackup;
    // An open edit is cancelled first, so BeforeDelete sees the stored values. If the handler
    // throws, the edit comes back with the values typed so far and its backup.
    if (wasEditing) {
        editedValues = m_rows[m_current].values;
        editBackup = m_editBackup;
        cancelEdit();
    }
    try {
        runBefore(BeforeDelete);
    } catch (...) {
        if (wasEditing) {
            m_editBackup = editBackup;
            m_rows[m_current].values = editedValues;
            setState(TZxDatasetState::Edit);
            emit rowChanged(m_current);
        }
        throw;
    }
    const int row = m_current;
    emit rowAboutToBeRemoved(row);
    Row removed = m_rows.takeAt(row);
    // A row the server never had needs no deletion.
    if (removed.state != TZxRowState::Inserted) {
        removed.state = TZxRowState::Deleted;
        m_deleted.append(std::move(removed));
    }
    emit rowRemoved(row);
    // The cursor keeps its index, which now holds the next row, or moves back to the new last row.
    // For example, deleting index 4 of 5 rows leaves the cursor at 3; emptying the table leaves
    // -1.
    m_current = row < RecordCount() ? row : RecordCount() - 1;
    emit currentRowChanged(m_current);
    m_bof = m_rows.isEmpty();
    m_eof = m_rows.isEmpty();
    if (AfterDelete)
        AfterDelete(*this);
}

// ---- change log ----

TZxRowState TZxDataset::UpdateStatus() const
{
    return m_current < 0 ? TZxRowState::Unchanged : m_rows[m_current].state;
}

TZxRowState TZxDataset::RowState(int row) const
{
    if (row < 0 || row >= RecordCount())
        throw EZxDatasetError(tr("%1: нет строки %2").arg(shownName()).arg(row));
    return m_rows[row].state;
}

int TZxDataset::ChangeCount() const
{
    // Deleted rows are counted from their own list; every other row counts when its state is not
    // Unchanged.
    int count = int(m_deleted.size());
    for (const Row &row : m_rows) {
        if (row.state != TZxRowState::Unchanged)
            ++count;
    }
    return count;
}

bool TZxDataset::UpdatesPending() const
{
    return ChangeCount() > 0;
}

void TZxDataset::MergeChangeLog()
{
    requireFreeHandlers(QStringLiteral("MergeChangeLog"));
    requireBrowse(tr("слияние журнала изменений"));
    // Accepts all changes: deletions are forgotten and current values become the new originals.
    m_deleted.clear();
    for (int i = 0; i < RecordCount(); ++i) {
        Row &row = m_rows[i];
        if (row.state == TZxRowState::Unchanged)
            continue;
        row.state = TZxRowState::Unchanged;
        row.original = row.values;
        emit rowChanged(i);
    }
}

void TZxDataset::RevertRecord()
{
    requireFreeHandlers(QStringLiteral("RevertRecord"));
    requireBrowse(tr("отмена изменения строки"));
    // Only a Modified row is reverted; Unchanged and Inserted rows are left as they are.
    if (m_current < 0 || m_rows[m_current].state != TZxRowState::Modified)
        return;
    Row &row = m_rows[m_current];
    row.values = row.original;
    row.state = TZxRowState::Unchanged;
    emit rowChanged(m_current);
}

QVariant TZxDataset::RowValue(int row, int column) const
{
    // An out-of-range row or column gives an invalid QVariant instead of throwing, unlike
    // RowState.
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount())
        return {};
    return m_rows[row].values[column];
}

QVariant TZxDataset::RowOriginalValue(int row, int column) const
{
    if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount()
        || m_rows[row].state == TZxRowState::Inserted)
        return {};
    return m_rows[row].original[column];
}
