// Chunked transfer: files move to and from the server in pieces of bounded size while
// the file progress panel shows how far they got.
#include "dmqiraclientdatas.h"

#include "qiraclientview.h"
#include "qiraeventpump.h"
#include "qirapartialfile.h"
#include "qirarangedownload.h"
#include "qiraserverclass.h"
#include "zxbase.h"
#include "zxerror.h"
#include "zxmess.h"
#include "zxremoteerror.h"
#include "zxstoredproc.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

// The piece through which the bar of a single-chunk download follows the bytes.
constexpr qint64 ProgressPiece = 1024;

qint64 chunkCount(qint64 size, qint64 chunk) { return size > 0 ? (size + chunk - 1) / chunk : 0; }

void showSended(TQiraClientView *view, qint64 bytes)
{
    if (view)
        view->SetProgressSended(QCoreApplication::translate("QiraTransfer", "Передано: %1 Мб")
                                    .arg(TdmQiraClientDatas::MegabyteText(bytes)));
}

QString totalSizeText(qint64 bytes)
{
    return QCoreApplication::translate("QiraTransfer", "Общий размер: %1 Мб")
        .arg(TdmQiraClientDatas::MegabyteText(bytes));
}

QString notFound(const QString &path)
{
    return QCoreApplication::translate("QiraTransfer", "Файл не найден! \rИмя файла: %1").arg(path);
}

QString lengthMismatch(qint64 source, qint64 received)
{
    return QCoreApplication::translate("QiraTransfer", "Файл не совпадает по длине с первичным файлом!\r"
                                                       "Размер файла-источника: %1\rРазмер полученного файла: %2")
        .arg(source)
        .arg(received);
}

// Puts the finished partial file in the target's place in one step; the reason when not.
QString replaceWith(QFile &partial, const QString &target)
{
    partial.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(partial.fileName().toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}

} // namespace

qint32 TdmQiraClientDatas::ProgressScale(qint64 Pos, qint64 Max)
{
    if (Max == 0)
        return 0;
    // The default rounding mode sends halves to the even neighbour.
    const double scaled = std::nearbyint(double(Pos) / (double(Max) / double(ProgressMax)));
    if (scaled >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (scaled <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(scaled);
}

QString TdmQiraClientDatas::MegabyteText(qint64 bytes)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(BytesToMB(bytes), 'f', QLocale::FloatingPointShortest);
}

bool TdmQiraClientDatas::GetBigFile(const QString &FileNameInp, const QString &FileID, qint64 FileSize,
                                    bool IsHideProgress, const QString &Version)
{
    TRangeSource source;
    source.Method = QStringLiteral("GetFilePart");
    source.AddParams = [FileID](TZxStoredProc &sp) {
        sp.AddParam(QStringLiteral("FileID"), TZxParamType::String).SetString(FileID);
    };
    source.Version = Version;
    return fetchRanges(FileNameInp, source, FileSize, IsHideProgress, QStringLiteral("GetBigFile"));
}

bool TdmQiraClientDatas::fetchRanges(const QString &target, const TRangeSource &source, qint64 size,
                                     bool hideProgress, const QString &routine)
{
    const QString title = QCoreApplication::translate("QiraTransfer", "Копирование файла");
    TQiraEventPump pump;
    bool complete = false;
    if (m_view)
        m_view->ShowFileProgress(true);
    const auto position = [this](qint32 value) {
        if (m_view)
            m_view->SetProgressPosition(value);
    };
    // The download goes to a file of its own beside the target and takes the target's
    // place only once it has arrived whole: a broken transfer never leaves behind a
    // local copy that looks complete. A download of a known version writes to its
    // partial file, which outlives a dropped connection.
    const bool resumable = !source.Version.isEmpty();
    const QString partialPath = resumable ? QiraPartialFile::PathFor(target, source.Version, size) : QString();
    QSaveFile whole(target);
    QFile partial(partialPath);
    QFileDevice &file = resumable ? static_cast<QFileDevice &>(partial) : whole;
    bool keepPartial = false;
    try {
        qint64 start = 0;
        if (resumable) {
            QiraPartialFile::DiscardOthers(target, partialPath);
            start = partial.exists() ? partial.size() : 0;
            // Longer than the version itself: not a part of it.
            if (start > size) {
                partial.remove();
                start = 0;
            }
        }
        const qint64 chunks = chunkCount(size, DownloadChunk);
        if (!file.open(resumable ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly))
            throw EInOutError(QCoreApplication::translate("QiraTransfer", "Не удается создать файл \"%1\": %2")
                                  .arg(target, file.errorString()));
        if (m_view) {
            m_view->SetProgressFileName(target);
            m_view->SetProgressTotalSize(totalSizeText(size));
            m_view->SetProgressMax(ProgressMax);
        }
        position(0);
        pump.Now();
        TQiraRangeDownload download;
        download.Connection = &cnQiraCli;
        download.Method = QiraMethod(source.Method);
        download.Chunk = DownloadChunk;
        // Only a single-chunk download moves its bar by the piece; a larger one moves it by
        // the chunk and writes each chunk whole (a thousand small writes a chunk cost a
        // third of the time a large file takes to come down).
        download.Piece = chunks == 1 ? ProgressPiece : DownloadChunk;
        download.AddParams = source.AddParams;
        download.ChunkStarting = [&](qint64 i) {
            showSended(m_view, qMax(i * DownloadChunk, start));
            position(ProgressScale(i, chunks - 1));
        };
        download.PieceWritten = [&](qint64 from, qint64 written) {
            if (chunks == 1)
                position(ProgressScale(from + written, size));
        };
        download.ChunkDone = [this](qint64 to) { showSended(m_view, to); };
        // What arrives whole is kept for the next fetch when the connection drops; a
        // reply that breaks the rules of the ranges is not.
        keepPartial = resumable;
        // A failed write has been told; the size check below names the damage.
        download.Run(file, target, size, pump, start);
        keepPartial = false;
        pump.Now();
        file.flush();
        const qint64 actual = file.size();
        if (actual != size) {
            QiraError(title, lengthMismatch(size, actual));
        } else {
            const QString failure = resumable ? replaceWith(partial, target) : whole.commit() ? QString() : whole.errorString();
            if (!failure.isEmpty())
                QiraError(title, ZxErrorText(EInOutError(QCoreApplication::translate(
                                                             "QiraTransfer", "Не удается сохранить файл \"%1\": %2")
                                                             .arg(target, failure)),
                                             routine, ZxPhrase::FileCopy));
            else if (!QFileInfo::exists(target))
                QiraError(title, notFound(target));
            else
                complete = true;
        }
    } catch (const ERemoteProtocolError &error) {
        keepPartial = false;
        QiraError(title, ZxErrorText(error, routine, ZxPhrase::RemoteRun));
    } catch (const EZxError &error) {
        QiraError(title, ZxErrorText(error, routine, ZxPhrase::RemoteRun));
    }
    // An uncommitted download is discarded here; whatever was at the target stays.
    if (resumable) {
        partial.close();
        if (!complete && (!keepPartial || partial.size() == 0))
            partial.remove();
    }
    if (hideProgress && m_view)
        m_view->ShowFileProgress(false);
    return complete;
}

bool TdmQiraClientDatas::PutBigFile(const QString &FilenameAtClient, const QString &FileID)
{
    const QString checkTitle = QCoreApplication::translate("QiraTransfer", "Отправка файла на сервер");
    const qint64 size = FileSizeOf(FilenameAtClient);
    if (size < 0) {
        QiraError(checkTitle, notFound(FilenameAtClient));
        return false;
    }
    if (size == 0)
        return true;
    TQiraEventPump pump;
    bool complete = false;
    if (m_view)
        m_view->ShowFileProgress(true);
    try {
        QFile file(FilenameAtClient);
        // Unbuffered: each chunk is read straight into its own buffer.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EInOutError(QCoreApplication::translate("QiraTransfer", "Не удается открыть файл \"%1\": %2")
                                  .arg(FilenameAtClient, file.errorString()));
        const qint64 chunks = chunkCount(size, UploadChunk);
        if (m_view) {
            m_view->SetProgressFileName(FilenameAtClient);
            m_view->SetProgressTotalSize(totalSizeText(size));
            m_view->SetProgressMax(ProgressMax);
            m_view->SetProgressPosition(0);
        }
        pump.Now();
        TZxStoredProc sp(&cnQiraCli, QiraMethod(QStringLiteral("PutBigFileToServer")));
        const QString sizeText = QString::number(size);
        qint64 held = 0;
        // One buffer for every chunk: the call has let go of the previous one by then.
        QByteArray chunk;
        for (qint64 i = 0; i < chunks; ++i) {
            showSended(m_view, i * UploadChunk);
            if (m_view)
                m_view->SetProgressPosition(ProgressScale(i, chunks - 1));
            pump.Pump();
            const qint64 from = i * UploadChunk;
            if (from > size)
                break;
            const qint64 to = qMin((i + 1) * UploadChunk, size);
            const QString status = i == 0                         ? QStringLiteral("Start")
                                   : i == chunks - 1 && chunks >= 2 ? QStringLiteral("End")
                                                                    : QStringLiteral("Process");
            sp.Close();
            chunk.resize(to - from);
            if (file.read(chunk.data(), chunk.size()) != chunk.size())
                throw EInOutError(QCoreApplication::translate("QiraTransfer",
                                                              "Не удается прочитать файл \"%1\" с позиции %2: %3")
                                      .arg(FilenameAtClient)
                                      .arg(from)
                                      .arg(file.errorString()));
            sp.AddParam(QStringLiteral("FileID"), TZxParamType::String).SetString(FileID);
            sp.AddParam(QStringLiteral("Stream"), TZxParamType::Blob, TZxParamDir::InputOutput).SetBytes(chunk);
            sp.AddParam(QStringLiteral("FileSize"), TZxParamType::String).SetString(sizeText);
            sp.AddParam(QStringLiteral("Status"), TZxParamType::String).SetString(status);
            sp.ExecProc();
            const QString reply = ZxTrim(sp.ParamByName(ZxReturnValueName).AsString());
            held = reply.isEmpty() ? 0 : TextToInt64(reply);
            showSended(m_view, to);
            pump.Pump();
        }
        pump.Now();
        if (!QFileInfo::exists(FilenameAtClient))
            QiraError(checkTitle, notFound(FilenameAtClient));
        else if (held != size)
            QiraError(checkTitle, lengthMismatch(size, held));
        else
            complete = true;
    } catch (const EZxError &error) {
        QiraError(QCoreApplication::translate("QiraTransfer", "Отправка файла"),
                  ZxErrorText(error, QStringLiteral("SendBigFile"), ZxPhrase::FileTransfer));
    }
    if (m_view)
        m_view->ShowFileProgress(false);
    return complete;
}

bool TdmQiraClientDatas::SendFileToServer(const QString &FileID, const QString &LocalFile, const QString &md5inp)
{
    const QString path = LocalFile.isEmpty() ? GetLocalFileName(FileID) : LocalFile;
    if (path.isEmpty())
        throw EInOutError(
            QCoreApplication::translate("QiraTransfer", "Не определено локальное имя файла %1").arg(FileID));
    const QString md5 = md5inp.isEmpty() ? FileMD5(path) : md5inp;
    const QString change = GetQiraHistoryJson(UploadHistoryInfo(FileID, md5, FileSizeOf(path)));
    const auto bracket = [this, &change](const char *method) {
        TZxStoredProc sp(&cnQiraCli, QiraMethod(QString::fromLatin1(method)));
        sp.AddParam(QStringLiteral("FileHistInfo"), TZxParamType::String).SetString(change);
        sp.ExecProc();
    };
    bracket("NewChange");
    // The server would refuse the version anyway; the upload's own report says why.
    if (!PutBigFile(path, FileID))
        return false;
    bracket("EndChange");
    return true;
}
