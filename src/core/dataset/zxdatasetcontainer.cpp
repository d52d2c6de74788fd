/*
 * Holds a list of named tables and moves them to and from the table image format. FromImage walks
 * every table with TZxImageReader and copies its name, columns and rows in stream order. ToImage
 * writes the tables back in the same order with TZxImageWriter. Table and Table-less lookups match
 * names without regard to case, and AddTable refuses a name already present.
 */
#include "zxdatasetcontainer.h"

#include "zxdataseterror.h"
#include "zximagereader.h"
#include "zximagewriter.h"

#include <QCoreApplication>
#include <QStringList>

void TZxDatasetContainer::AddTable(TZxTable table)
{
    // The duplicate check uses the same case-insensitive match as FindTable, so 'Files' and
    // 'files' collide. The table is appended only after the check passes, so a refused table
    // leaves the list unchanged.
    if (FindTable(table.Name))
        throw EZxDatasetError(
            QCoreApplication::translate("TZxDatasetContainer", "Таблица '%1' уже есть в наборе").arg(table.Name));
    m_tables.append(std::move(table));
}

const TZxTable *TZxDatasetContainer::FindTable(const QString &name) const
{
    // Linear scan in insertion order, where the first case-insensitive match wins. The returned
    // pointer points into m_tables and stays meaningful only until that list is next changed.
    for (const TZxTable &table : m_tables) {
        if (table.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

const TZxTable &TZxDatasetContainer::Table(const QString &name) const
{
    if (const TZxTable *table = FindTable(name))
        return *table;
    // The error lists every table name present, or a 'none' text when the container is empty, so
    // the caller can see which names were available.
    QStringList names;
    for (const TZxTable &table : m_tables)
        names << table.Name;
    throw EZxDatasetError(QCoreApplication::translate("TZxDatasetContainer", "В образе нет таблицы '%1' (есть: %2)")
                              .arg(name, names.isEmpty() ? QCoreApplication::translate("TZxDatasetContainer", "ни одной")
                                                         : names.join(QStringLiteral(", "))));
}

TZxDatasetContainer TZxDatasetContainer::FromImage(const QByteArray &image, const TZxImageLimits &limits)
{
    TZxImageReader reader(image, limits);
    // The reader recognises both images and change streams, but only a table image can become a
    // container.
    if (reader.Kind() != TZxImageKind::Image)
        throw EZxImageError(
            QCoreApplication::translate("TZxDatasetContainer", "Ожидался образ таблиц, получен поток изменений"));
    TZxDatasetContainer container;
    while (reader.NextTable()) {
        TZxTable table;
        table.Name = reader.TableName();
        table.Fields = reader.Fields();
        QVariantList row;
        // NextRow fills the same row variable on each call and returns false once the current
        // table has no more rows.
        while (reader.NextRow(row))
            table.Rows.append(std::move(row));
        container.m_tables.append(std::move(table));
    }
    return container;
}

QByteArray TZxDatasetContainer::ToImage() const
{
    // The writer is given the table count up front and each BeginTable its row count. The calls
    // then run as BeginTable, one WriteRow per row and EndTable for each table, followed by a
    // single Finish.
    TZxImageWriter writer(TZxImageKind::Image, m_tables.size());
    for (const TZxTable &table : m_tables) {
        writer.BeginTable(table.Name, table.Fields, table.Rows.size());
        for (const QVariantList &row : table.Rows)
            writer.WriteRow(row);
        writer.EndTable();
    }
    return writer.Finish();
}
