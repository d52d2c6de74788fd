/*
 * Receives chunked uploads for one connection, keyed by file id. Each chunk is appended to that
 * file's own temporary file and passed to MD5 and SHA-256 through two TQiraHashLane objects. put
 * enforces the order Start, Process, End, the declared size and the chunk limit, and drops the
 * file's state on any violation. take closes the file, waits for both digests and hands over the
 * path and the hashes. discard and the destructor delete temporary files that were never taken,
 * and a separate map keeps one change record per file id.
 */
#include "qiraupload.h"

#include "qiracheckinsteps.h"
#include "qiraerrors.h"
#include "qiraservertext.h"

#include "zxdigest.h"

#include <QRandomGenerator>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// One digest over the chunks of one content, in their order. On a thread of its own the
// chunks wait in a short queue (shared, not copied); a full queue makes the receiving
// side wait, so a fast client never piles up more than a few chunks in memory.
class TQiraHashLane
{
public:
    // With threaded set, the worker starts in the constructor body, after every member is
    // constructed, so run never meets an unbuilt mutex or queue.
    TQiraHashLane(TZxDigest::Kind kind, bool threaded) : m_digest(kind)
    {
        if (threaded)
            m_thread = std::thread([this] { run(); });
    }

    ~TQiraHashLane()
    {
        if (!m_thread.joinable())
            return;
        {
            // m_stop is set under the lock so the worker cannot test its predicate and fall asleep
            // between the change and the notification. join then waits for the worker to return
            // before the members are destroyed.
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    void add(const QByteArray &chunk)
    {
        // Without a worker the chunk is hashed at once, on the caller's thread.
        if (!m_thread.joinable()) {
            m_digest.add(chunk);
            return;
        }
        std::unique_lock lock(m_mutex);
        // Blocks while three chunks are queued, which holds the connection back until the worker
        // catches up.
        m_changed.wait(lock, [this] { return m_queue.size() < MaxQueued; });
        m_queue.push_back(chunk);
        m_changed.notify_all();
    }

    QString hex()
    {
        std::unique_lock lock(m_mutex);
        // Waits until the worker has drained the queue. Without a worker the queue is always
        // empty, so this returns at once.
        m_changed.wait(lock, [this] { return m_queue.empty(); });
        return m_digest.hex();
    }

private:
    static constexpr std::size_t MaxQueued = 3;

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            // The copy shares the chunk's data. The lock is released while hashing so that add can
            // queue the next chunk in the meantime.
            const QByteArray chunk = m_queue.front();
            lock.unlock();
            m_digest.add(chunk);
            lock.lock();
            // Popped only once hashed: an empty queue means the digest is complete.
            m_queue.pop_front();
            m_changed.notify_all();
        }
    }

    TZxDigest m_digest;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    bool m_stop = false;
    std::thread m_thread;
};

TQiraUpload::TQiraUpload(QString tempDir) : m_tempDir(std::move(tempDir)) {}

// Temporary files of uploads never taken are closed and deleted here; uploads already taken are no
// longer in the map.
TQiraUpload::~TQiraUpload()
{
    for (auto &entry : m_files) {
        entry.second.file->close();
        entry.second.file->remove();
    }
}

void TQiraUpload::discard(const QString &fileId)
{
    const auto it = m_files.find(fileId);
    if (it == m_files.end())
        return;
    // An unknown id is ignored. erase destroys the State, and its hash lanes join their threads.
    it->second.file->close();
    it->second.file->remove();
    m_files.erase(it);
}

qint64 TQiraUpload::put(const QString &fileId, const QByteArray &chunk, qint64 declaredSize,
                        const QString &status)
{
    // Status, size and chunk length are checked before any state is looked up, so a malformed call
    // leaves the current upload as it was.
    if (status != QStringLiteral("Start") && status != QStringLiteral("Process")
        && status != QStringLiteral("End"))
        throw EQiraRequestError(
            QiraServerText(
                QT_TRANSLATE_NOOP("QiraServer",
                                  "Недопустимое состояние передачи \"%1\": ожидается Start, Process или End"))
                .arg(status));
    if (declaredSize < 0)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Недопустимый размер файла: %1")).arg(declaredSize));
    if (chunk.size() > MaxChunk)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Часть файла больше %1 байт")).arg(MaxChunk));
    if (status == QStringLiteral("Start")) {
        // A new Start throws away any earlier upload with the same id, whether finished or not.
        discard(fileId);
        State state;
        // A random 64-bit number in hex keeps the names of concurrent uploads apart inside the
        // temp folder.
        const QString name = m_tempDir + QStringLiteral("/upload-")
                             + QString::number(QRandomGenerator::system()->generate64(), 16);
        state.file = std::make_unique<QFile>(name);
        if (!state.file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EQiraStoreError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не удается создать временный файл \"%1\"")).arg(name));
        state.declared = declaredSize;
        // A single chunk has nothing to overlap with: it is hashed as it comes.
        const bool threaded = declaredSize > MaxChunk;
        // A declared 25 MiB content gets worker threads for both lanes, while a 4 KiB one is
        // hashed inline.
        state.md5 = std::make_unique<TQiraHashLane>(TZxDigest::Kind::Md5, threaded);
        state.sha256 = std::make_unique<TQiraHashLane>(TZxDigest::Kind::Sha256, threaded);
        m_files.emplace(fileId, std::move(state));
    }
    // Start has just inserted its state, so only a Process or End that has no Start before it
    // fails here.
    const auto it = m_files.find(fileId);
    if (it == m_files.end())
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Передача файла %1 не начата (нет части Start)"))
                .arg(fileId));
    State &state = it->second;
    if (state.ended) {
        discard(fileId);
        throw EQiraRequestError(
            QiraServerText(
                QT_TRANSLATE_NOOP("QiraServer",
                                  "Передача файла %1 уже завершена (часть End получена); начните заново с части Start"))
                .arg(fileId));
    }
    if (declaredSize != state.declared) {
        discard(fileId);
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Размер файла изменился во время передачи")));
    }
    // With 100 declared, 80 held and a 30-byte chunk, the total is 110, so the upload is dropped.
    if (state.held + chunk.size() > state.declared) {
        discard(fileId);
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Передано больше байт, чем указано в размере файла (%1)"))
                .arg(declaredSize));
    }
    // Flushed at once: the chunk lives on disk, not in this process.
    if (QiraCheckInSteps::fails(TQiraCheckInStep::TempWrite) || state.file->write(chunk) != chunk.size()
        || !state.file->flush()) {
        // A failed write or flush, or the TempWrite check-in step made to fail, drops the partial
        // file together with the state.
        discard(fileId);
        throw EQiraStoreError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ошибка записи временного файла")));
    }
    // The digests get the chunk only after it is on disk, so they describe exactly the bytes of
    // the temporary file.
    state.md5->add(chunk);
    state.sha256->add(chunk);
    state.held += chunk.size();
    const qint64 held = state.held;
    // With 100 declared and only 90 held once the End chunk arrives, the upload is dropped with a
    // request error.
    if (status == QStringLiteral("End") && held != state.declared) {
        discard(fileId);
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Передача завершена, но получено %1 байт из %2"))
                .arg(held)
                .arg(declaredSize));
    }
    // Set only after every check has passed. Any chunk after it discards the upload.
    state.ended = status == QStringLiteral("End");
    return held;
}

qint64 TQiraUpload::held(const QString &fileId) const
{
    const auto it = m_files.find(fileId);
    // Returns 0 for an unknown id, the same as for a Start with an empty chunk.
    return it == m_files.end() ? 0 : it->second.held;
}

std::optional<TQiraUpload::Finished> TQiraUpload::take(const QString &fileId)
{
    const auto it = m_files.find(fileId);
    if (it == m_files.end())
        return std::nullopt;
    State &state = it->second;
    Finished done;
    // A flush failure drops the upload, so a partly written file is never handed over.
    if (!state.file->flush()) {
        discard(fileId);
        throw EQiraStoreError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ошибка записи временного файла")));
    }
    state.file->close();
    done.tempPath = state.file->fileName();
    done.size = state.held;
    // hex waits until each lane has hashed its queued chunks, so both digests cover every byte
    // counted in size.
    done.md5 = state.md5->hex();
    done.sha256 = state.sha256->hex();
    // The QFile was closed but not removed, so the file stays on disk for the caller.
    m_files.erase(it);
    return done;
}

// An entry with the same fileid replaces the earlier one.
void TQiraUpload::openChange(const TQiraHistoryInfo &info) { m_changes.insert(info.fileid, info); }

std::optional<TQiraHistoryInfo> TQiraUpload::change(const QString &fileId) const
{
    const auto it = m_changes.constFind(fileId);
    if (it == m_changes.constEnd())
        return std::nullopt;
    return it.value();
}

// Removing an id that has no entry does nothing.
void TQiraUpload::closeChange(const QString &fileId) { m_changes.remove(fileId); }
