#pragma once

#include <QString>

#include <functional>

class QIODevice;
class TQiraEventPump;
class TZxConnection;
class TZxStoredProc;

// The chunked download that the document store and the update centre share: a remote
// method answers the bytes from PosFrom through PosTo (both included, cut at the file's
// end), asked chunk by chunk; chunk i asks from i × Chunk (+1 after the first) through
// (i + 1) × Chunk. The steps report progress; the window handles its messages after each.
struct TQiraRangeDownload
{
    TZxConnection *Connection = nullptr;
    QString Method;
    qint64 Chunk = 1048576;
    // The bytes written at a time between two PieceWritten reports.
    qint64 Piece = 1024;
    // Sets the inputs that come before PosFrom and PosTo.
    std::function<void(TZxStoredProc &)> AddParams;
    std::function<void(qint64 index)> ChunkStarting;
    // written counts the bytes of the current chunk, which starts at from.
    std::function<void(qint64 from, qint64 written)> PieceWritten;
    std::function<void(qint64 to)> ChunkDone;

    // Fetches the bytes from offset start to size into file, which holds the ones before
    // start already; the chunks keep their usual bounds, the first one cut at start. A failed write is told with ShowMessage and ends the
    // download (false); the caller's size check then names the damage. Raises EZxError
    // for a failed call, ERemoteProtocolError for a chunk longer than asked for, and
    // ERemoteConnectionError when the connection was renewed between two chunks, since
    // the pieces must come from one session.
    bool Run(QIODevice &file, const QString &fileName, qint64 size, TQiraEventPump &pump, qint64 start = 0) const;
};
