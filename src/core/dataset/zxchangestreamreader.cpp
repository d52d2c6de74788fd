/*
 * Opens a change stream for reading and refuses a table image, so only change records are read.
 */
#include "zxchangestreamreader.h"

#include "zxdataseterror.h"

#include <QCoreApplication>

TZxChangeStreamReader::TZxChangeStreamReader(const QByteArray &stream, const TZxImageLimits &limits)
    : m_reader(stream, limits)
{
    if (m_reader.Kind() != TZxImageKind::Changes)
        throw EZxImageError(
            QCoreApplication::translate("TZxChangeStreamReader", "Ожидался поток изменений, получен образ таблиц"));
}
