#include "qirarangedownload.h"

#include "qiraeventpump.h"
#include "zxconnection.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxremoteerror.h"
#include "zxstoredproc.h"

#include <QCoreApplication>
#include <QIODevice>

bool TQiraRangeDownload::Run(QIODevice &file, const QString &fileName, qint64 size, TQiraEventPump &pump,
                             qint64 start) const
{
    const qint64 chunks = size > 0 ? (size + Chunk - 1) / Chunk : 0;
    // Chunk i ends at offset (i + 1) × Chunk; the first one asked for holds start.
    const qint64 first = start > 0 ? (start - 1) / Chunk : 0;
    TZxStoredProc sp(Connection, Method);
    quint64 session = 0;
    for (qint64 i = first; i < chunks && start < size; ++i) {
        if (ChunkStarting)
            ChunkStarting(i);
        pump.Pump();
        const qint64 from = qMax(i * Chunk + (i > 0 ? 1 : 0), start);
        if (from > size)
            break;
        const qint64 to = qMin((i + 1) * Chunk, size);
        sp.Close();
        if (AddParams)
            AddParams(sp);
        sp.AddParam(QStringLiteral("PosFrom"), TZxParamType::Int64).SetLargeInt(from);
        sp.AddParam(QStringLiteral("PosTo"), TZxParamType::Int64).SetLargeInt(to);
        sp.ExecProc();
        // The pieces of one file come from one session: after a renewal between them the
        // server may serve another file (a new version checked in, another chosen update).
        if (i == first)
            session = Connection->OpenCount();
        else if (Connection->OpenCount() != session)
            throw ERemoteConnectionError(
                QCoreApplication::translate("QiraRangeDownload", "Соединение с сервером было восстановлено во время "
                                                                 "получения файла; файл не получен, повторите"));
        const QByteArray bytes = sp.ParamByName(ZxReturnValueName).AsBytes();
        // Never more than was asked for: a server cannot make the file grow past its size.
        if (bytes.size() > to - from + 1)
            throw ERemoteProtocolError(QCoreApplication::translate(
                                           "QiraRangeDownload", "Сервер прислал %1 байт вместо не более %2 (позиции %3–%4)")
                                           .arg(bytes.size())
                                           .arg(to - from + 1)
                                           .arg(from)
                                           .arg(to));
        for (qint64 written = 0; written < bytes.size();) {
            const qint64 count = qMin(Piece, qint64(bytes.size()) - written);
            if (file.write(bytes.constData() + written, count) != count) {
                const EInOutError error(
                    QCoreApplication::translate("QiraRangeDownload", "Ошибка записи файла \"%1\": %2")
                        .arg(fileName, file.errorString()));
                ShowMessage(error.className() + QStringLiteral(": ") + error.message());
                return false;
            }
            written += count;
            if (PieceWritten)
                PieceWritten(from, written);
            pump.Pump();
        }
        if (ChunkDone)
            ChunkDone(to);
        pump.Pump();
    }
    return true;
}
