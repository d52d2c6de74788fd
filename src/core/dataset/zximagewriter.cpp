/*
 * Serializes dataset tables into one CBOR document: a top-level map of format, version, kind and a
 * tables array, where each table is a map of name, columns and either rows or changes. The
 * constructor opens the top map and the tables array. BeginTable checks a table's definition and
 * opens it, WriteRow or WriteChange coerces and appends one entry, EndTable closes the table, and
 * Finish closes the document and hands back the bytes. Calls must come in that order, which
 * m_inTable, m_finished and the declared counts enforce by throwing EZxDatasetError.
 */
#include "zximagewriter.h"

#include "zxdataseterror.h"
#include "zxerror.h"

#include <QSet>

namespace {

// Gives the names of the set flags in a fixed order: key, readonly, rowversion, nullable,
// autoincrement. For example, Key|Nullable gives ["key", "nullable"], and no flags gives an empty
// list, so the column map then gets no flags entry.
QStringList flagNames(TZxFieldFlags flags)
{
    QStringList names;
    if (flags.testFlag(TZxFieldFlag::Key))
        names << QStringLiteral("key");
    if (flags.testFlag(TZxFieldFlag::ReadOnly))
        names << QStringLiteral("readonly");
    if (flags.testFlag(TZxFieldFlag::RowVersion))
        names << QStringLiteral("rowversion");
    if (flags.testFlag(TZxFieldFlag::Nullable))
        names << QStringLiteral("nullable");
    if (flags.testFlag(TZxFieldFlag::AutoIncrement))
        names << QStringLiteral("autoincrement");
    return names;
}

void writeColumn(QCborStreamWriter &writer, const TZxFieldDef &def)
{
    const bool isText = def.Type == TZxFieldType::Text || def.Type == TZxFieldType::LongText;
    const bool isDecimal = def.Type == TZxFieldType::Decimal;
    const QStringList flags = flagNames(def.Flags);
    // The declared pair count must equal the pairs appended below: name and type always, size for
    // text types, precision and scale for Decimal, and flags when any are set. A nullable Decimal
    // column gives 2+0+2+1 = 5; changing one side without the other breaks the CBOR structure.
    writer.startMap(2 + (isText ? 1 : 0) + (isDecimal ? 2 : 0) + (flags.isEmpty() ? 0 : 1));
    writer.append(QLatin1String("name"));
    writer.append(def.Name);
    writer.append(QLatin1String("type"));
    writer.append(ZxFieldTypeName(def.Type));
    if (isText) {
        writer.append(QLatin1String("size"));
        writer.append(qint64(def.Size));
    }
    if (isDecimal) {
        writer.append(QLatin1String("precision"));
        writer.append(qint64(def.Precision));
        writer.append(QLatin1String("scale"));
        writer.append(qint64(def.Scale));
    }
    if (!flags.isEmpty()) {
        writer.append(QLatin1String("flags"));
        writer.startArray(flags.size());
        for (const QString &flag : flags)
            writer.append(flag);
        writer.endArray();
    }
    writer.endMap();
}

void writeValue(QCborStreamWriter &writer, const TZxFieldDef &def, const QVariant &value)
{
    // An invalid QVariant becomes CBOR null whatever the column type; other values are expected
    // already passed through coerceRow, so the plain conversions below only pick the CBOR form.
    if (!value.isValid()) {
        writer.append(nullptr);
        return;
    }
    switch (def.Type) {
    case TZxFieldType::Text:
    case TZxFieldType::LongText:
    // Decimal values are written as text, not as CBOR numbers.
    case TZxFieldType::Decimal:
        writer.append(value.toString());
        break;
    case TZxFieldType::Int32:
    case TZxFieldType::Int64:
        writer.append(qint64(value.toLongLong()));
        break;
    case TZxFieldType::DateTime:
    case TZxFieldType::Timestamp:
        // The date-time tag must directly precede the text it qualifies.
        writer.append(QCborKnownTags::DateTimeString);
        writer.append(ZxDateTimeToImageText(value.toDateTime()));
        break;
    case TZxFieldType::Boolean:
        writer.append(value.toBool());
        break;
    case TZxFieldType::Blob:
        writer.append(value.toByteArray());
        break;
    }
}

} // namespace

TZxImageWriter::TZxImageWriter(TZxImageKind kind, qsizetype tableCount)
    : m_kind(kind), m_writer(std::make_unique<QCborStreamWriter>(&m_bytes)), m_tableCount(tableCount)
{
    // The header map always has exactly four pairs; the tables array opened last stays open until
    // Finish closes it and the map.
    m_writer->startMap(4);
    m_writer->append(QLatin1String("format"));
    m_writer->append(ZxImageFormat::FormatName);
    m_writer->append(QLatin1String("version"));
    m_writer->append(qint64(ZxImageFormat::Version));
    m_writer->append(QLatin1String("kind"));
    m_writer->append(kind == TZxImageKind::Image ? ZxImageFormat::KindImage : ZxImageFormat::KindChanges);
    m_writer->append(QLatin1String("tables"));
    // A negative count opens an indefinite-length array. With a real count, Finish refuses to
    // close unless exactly that many tables were written.
    if (tableCount < 0)
        m_writer->startArray();
    else
        m_writer->startArray(quint64(tableCount));
}

TZxImageWriter::~TZxImageWriter() = default;

void TZxImageWriter::BeginTable(const QString &name, const QList<TZxFieldDef> &fields, qsizetype rowCount)
{
    // Every check runs before any byte is written, so a refused table leaves the stream as it was.
    // Names are compared case-folded, so "Files" after "files" is a duplicate, and the same holds
    // for column names within one table.
    if (m_finished || m_inTable)
        throw EZxDatasetError(tr("Запись образа: таблица '%1' начата не вовремя").arg(name));
    if (m_tableCount >= 0 && m_tablesWritten >= m_tableCount)
        throw EZxDatasetError(tr("Запись образа: таблиц больше объявленных %1").arg(m_tableCount));
    if (name.trimmed().isEmpty() || !QStringView(name).isValidUtf16())
        throw EZxDatasetError(tr("Запись образа: недопустимое имя таблицы '%1'").arg(name));
    if (fields.isEmpty())
        throw EZxDatasetError(tr("Запись образа: в таблице '%1' нет столбцов").arg(name));
    if (m_tableNames.contains(name.toCaseFolded()))
        throw EZxDatasetError(tr("Запись образа: таблица '%1' повторяется").arg(name));
    QSet<QString> names;
    for (const TZxFieldDef &def : fields) {
        // Validate may throw for a bad column definition, again before anything is written.
        def.Validate();
        const QString folded = def.Name.toCaseFolded();
        if (names.contains(folded))
            throw EZxDatasetError(tr("Запись образа: столбец '%1' повторяется в таблице '%2'")
                                      .arg(def.Name, name));
        names.insert(folded);
    }
    // State changes only once all checks have passed.
    m_inTable = true;
    m_tableNames.insert(name.toCaseFolded());
    m_tableName = name;
    m_fields = fields;
    m_rowCount = rowCount;
    m_rowsWritten = 0;

    // Each table map has exactly three pairs. The third key depends on the kind, and its array
    // stays open for rows until EndTable.
    m_writer->startMap(3);
    m_writer->append(QLatin1String("name"));
    m_writer->append(name);
    m_writer->append(QLatin1String("columns"));
    m_writer->startArray(quint64(fields.size()));
    for (const TZxFieldDef &def : fields)
        writeColumn(*m_writer, def);
    m_writer->endArray();
    m_writer->append(m_kind == TZxImageKind::Image ? QLatin1String("rows") : QLatin1String("changes"));
    if (rowCount < 0)
        m_writer->startArray();
    else
        m_writer->startArray(quint64(rowCount));
}

void TZxImageWriter::countRow()
{
    if (!m_inTable)
        throw EZxDatasetError(tr("Запись образа: строка вне таблицы"));
    // With rowCount 2 and two rows already written, a third call throws here before the row is
    // coerced or written.
    if (m_rowCount >= 0 && m_rowsWritten >= m_rowCount)
        throw EZxDatasetError(tr("Запись образа: в таблице '%1' строк больше объявленных %2")
                                  .arg(m_tableName)
                                  .arg(m_rowCount));
}

QVariantList TZxImageWriter::coerceRow(const QVariantList &values) const
{
    // Row numbers in messages are 1-based: m_rowsWritten + 1 is the row being written now.
    // Coercion writes nothing, so a refused value leaves the stream unchanged.
    if (values.size() != m_fields.size())
        throw EZxDatasetError(tr("Запись образа: в строке %1 таблицы '%2' %3 значений вместо %4")
                                  .arg(m_rowsWritten + 1)
                                  .arg(m_tableName)
                                  .arg(values.size())
                                  .arg(m_fields.size()));
    QVariantList coerced;
    coerced.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        try {
            coerced.append(m_fields[i].Coerce(values[i]));
        } catch (const EConvertError &error) {
            // Rethrows the conversion error with the table name and row number added, keeping the
            // column's own message.
            throw EConvertError(tr("Таблица '%1', строка %2: %3")
                                    .arg(m_tableName)
                                    .arg(m_rowsWritten + 1)
                                    .arg(error.message()));
        }
    }
    return coerced;
}

void TZxImageWriter::emitRow(const QVariantList &coerced)
{
    // Values go out in column order as a definite-length array, so the reader can match each value
    // to m_fields by position.
    m_writer->startArray(quint64(coerced.size()));
    for (qsizetype i = 0; i < coerced.size(); ++i)
        writeValue(*m_writer, m_fields[i], coerced[i]);
    m_writer->endArray();
}

void TZxImageWriter::WriteRow(const QVariantList &values)
{
    if (m_kind != TZxImageKind::Image)
        throw EZxDatasetError(tr("Запись образа: поток изменений не содержит строк таблицы"));
    countRow();
    emitRow(coerceRow(values));
    // Counted only after the row is fully written, so a row that threw is not counted.
    ++m_rowsWritten;
}

void TZxImageWriter::WriteChange(const TZxRowChange &change)
{
    if (m_kind != TZxImageKind::Changes)
        throw EZxDatasetError(tr("Запись образа: образ таблиц не содержит изменений"));
    countRow();
    if (change.State == TZxRowState::Unchanged)
        throw EZxDatasetError(tr("Запись образа: неизменённая строка в потоке изменений"));
    // Inserted changes carry no original values and Deleted ones carry no new values; any other
    // state carries both. Each change is written as [state name, original or null, values or
    // null].
    const bool hasOriginal = change.State != TZxRowState::Inserted;
    const bool hasValues = change.State != TZxRowState::Deleted;
    // Both halves are checked before any byte of the change is written, so a refused
    // value never leaves half a change behind.
    const QVariantList original = hasOriginal ? coerceRow(change.Original) : QVariantList();
    const QVariantList values = hasValues ? coerceRow(change.Values) : QVariantList();
    m_writer->startArray(3);
    m_writer->append(ZxRowStateName(change.State));
    if (hasOriginal)
        emitRow(original);
    else
        m_writer->append(nullptr);
    if (hasValues)
        emitRow(values);
    else
        m_writer->append(nullptr);
    m_writer->endArray();
    ++m_rowsWritten;
}

void TZxImageWriter::EndTable()
{
    if (!m_inTable)
        throw EZxDatasetError(tr("Запись образа: нет начатой таблицы"));
    // With a declared count the total must match exactly, so writing fewer rows than announced
    // also throws.
    if (m_rowCount >= 0 && m_rowsWritten != m_rowCount)
        throw EZxDatasetError(tr("Запись образа: в таблице '%1' %2 строк вместо объявленных %3")
                                  .arg(m_tableName)
                                  .arg(m_rowsWritten)
                                  .arg(m_rowCount));
    m_writer->endArray();
    m_writer->endMap();
    m_inTable = false;
    ++m_tablesWritten;
}

QByteArray TZxImageWriter::Finish()
{
    // Refuses a second Finish and a Finish while a table is still open.
    if (m_finished || m_inTable)
        throw EZxDatasetError(tr("Запись образа: образ не закончен"));
    if (m_tableCount >= 0 && m_tablesWritten != m_tableCount)
        throw EZxDatasetError(tr("Запись образа: %1 таблиц вместо объявленных %2")
                                  .arg(m_tablesWritten)
                                  .arg(m_tableCount));
    m_writer->endArray();
    m_writer->endMap();
    m_finished = true;
    // The stream writer writes into m_bytes, so it is destroyed before the array is moved out.
    // Afterwards BeginTable throws because m_finished is set, and row and EndTable calls throw
    // because no table is open.
    m_writer.reset();
    return std::move(m_bytes);
}
