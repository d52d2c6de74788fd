/*
 * Keys are lowercase hex SHA-256 digests, and each maps to content/<first two characters>/<key>.
 * put and commit write through tmp/, fsync the file, rename it into place and then fsync the shard
 * folder. The range helpers cap and read byte ranges for chunked downloads. Check-in step hooks
 * sit at the write, sync and rename points, so each point can be made to fail.
 */
#include "qiracontentstore.h"

#include "qiracheckinsteps.h"
#include "qiraerrors.h"
#include "qiraservertext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

TQiraContentStore::TQiraContentStore(const QString &dataDir)
    : m_dataDir(dataDir), m_contentDir(dataDir + QStringLiteral("/content")),
      m_tempDir(dataDir + QStringLiteral("/tmp"))
{
}

void TQiraContentStore::open()
{
    // mkpath also succeeds when the folder already exists, so this fails only when a folder cannot
    // be created.
    if (!QDir().mkpath(m_contentDir) || !QDir().mkpath(m_tempDir))
        throw EQiraStoreError(QStringLiteral("Не удается создать папки хранилища в \"%1\"").arg(m_dataDir));
    QDir temp(m_tempDir);
    // Every file in tmp/ is deleted, so a write still under way there would lose its file; open
    // has to come before any write.
    for (const QString &name : temp.entryList(QDir::Files | QDir::Hidden | QDir::System))
        temp.remove(name);
}

QString TQiraContentStore::newTempPath(const QString &prefix) const
{
    // 128 bits from the system random source. Each half is printed in hex without leading zeros,
    // so the length of the name varies.
    const quint64 a = QRandomGenerator::system()->generate64();
    const quint64 b = QRandomGenerator::system()->generate64();
    return m_tempDir + u'/' + prefix + u'-' + QString::number(a, 16) + QString::number(b, 16);
}

bool TQiraContentStore::syncFile(int handle)
{
#ifdef Q_OS_WIN
    // _commit is the Windows call that flushes a file's data to disk, like fsync.
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

void TQiraContentStore::syncDir(const QString &dir)
{
#ifndef Q_OS_WIN
    // Syncing the folder makes the renamed entry itself durable on POSIX. Errors are ignored, and
    // Windows does nothing here.
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(dir);
#endif
}

bool TQiraContentStore::commit(const QString &tempPath, const QString &key)
{
    const QString target = pathOf(key);
    if (target.isEmpty())
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Недопустимый ключ содержимого \"%1\"")).arg(key));
    // Equal keys mean equal bytes, so an existing target needs no write; the temporary copy is
    // dropped and false reports that nothing new was stored.
    if (QFileInfo::exists(target)) {
        QFile::remove(tempPath);
        return false;
    }
    {
        QFile file(tempPath);
        // The temporary file is reopened without truncation only to fsync its data before the
        // rename. When that fails, the file is left in tmp/ for the next open to remove.
        if (!file.open(QIODevice::ReadWrite) || QiraCheckInSteps::fails(TQiraCheckInStep::ContentSync)
            || !syncFile(file.handle()))
            throw EQiraStoreError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не удается записать на диск временный файл \"%1\""))
                    .arg(tempPath));
    }
    const QString shard = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(shard))
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не удается создать папку \"%1\"")).arg(shard));
    // std::rename replaces atomically; QFile::rename refuses an existing target.
    if (QiraCheckInSteps::fails(TQiraCheckInStep::ContentRename)
        || std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(target).constData()) != 0)
        throw EQiraStoreError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не удается переместить \"%1\" в \"%2\""))
                                  .arg(tempPath, target));
    // The shard folder is synced so that the new entry survives a crash; this step is reported to
    // the hook, which cannot fail it, and its errors are not checked.
    QiraCheckInSteps::reach(TQiraCheckInStep::ShardSync);
    syncDir(shard);
    return true;
}

QString TQiraContentStore::put(const QByteArray &bytes)
{
    const QString key = keyOf(bytes);
    // The content is already stored, so nothing is written.
    if (contains(key))
        return key;
    const QString temp = newTempPath(QStringLiteral("put"));
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly) || QiraCheckInSteps::fails(TQiraCheckInStep::TempWrite)
        || file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не удается записать временный файл \"%1\"")).arg(temp));
    }
    file.close();
    // commit may find the content already in place since the check above; either way the same key
    // is returned.
    commit(temp, key);
    return key;
}

bool TQiraContentStore::isKey(const QString &key)
{
    // Only exactly 64 lowercase hex digits are accepted, the form toHex gives a SHA-256 digest.
    // Anything else, including uppercase letters or path characters, gets no path.
    if (key.size() != 64)
        return false;
    for (QChar c : key)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

QString TQiraContentStore::pathOf(const QString &key) const
{
    if (!isKey(key))
        return {};
    // For example, a key starting "ab" maps to content/ab/<key>, which spreads the files over at
    // most 256 subfolders.
    return m_contentDir + u'/' + key.left(2) + u'/' + key;
}

bool TQiraContentStore::contains(const QString &key) const
{
    const QString path = pathOf(key);
    return !path.isEmpty() && QFileInfo::exists(path);
}

qint64 TQiraContentStore::sizeOf(const QString &key) const
{
    const QFileInfo info(pathOf(key));
    // Returns -1 for missing content and for an invalid key, whose empty path never exists.
    return info.exists() ? info.size() : -1;
}

QByteArray TQiraContentStore::read(const QString &key, qint64 from, qint64 to) const
{
    return QiraReadRange(pathOf(key), from, to, key);
}

void TQiraContentStore::remove(const QString &key)
{
    const QString path = pathOf(key);
    if (!path.isEmpty())
        QFile::remove(path);
}

QStringList TQiraContentStore::keys() const
{
    QStringList list;
    QDirIterator it(m_contentDir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Only names shaped like keys are listed; other files in the content folders are skipped.
        if (isKey(it.fileName()))
            list.append(it.fileName());
    }
    return list;
}

QString TQiraContentStore::keyOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

void QiraRequireRange(qint64 from, qint64 to)
{
    if (from < 0 || to < 0)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Недопустимый диапазон байт %1–%2")).arg(from).arg(to));
    // For example, from 0 to 16777216 spans 16777217 bytes and passes, while to 16777217 is
    // refused. A reversed range passes here and reads as empty.
    if (to >= from && to - from >= QiraMaxRangePart) // no +1: from 0 to the largest number would overflow
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Запрошено больше %1 байт за один вызов"))
                .arg(QiraMaxRangePart));
}

QByteArray QiraReadRange(const QString &path, qint64 from, qint64 to, const QString &what)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Содержимое файла не найдено в хранилище (%1)")).arg(what));
    const qint64 size = file.size();
    // Starting past the end, or a reversed range, gives empty bytes rather than an error; only a
    // file that cannot be opened raises one.
    if (from >= size || to < from)
        return {};
    // For example, with size 100, from 90 and to 1000, last is 99 and 10 bytes are read.
    const qint64 last = qMin(to, size - 1);
    if (!file.seek(from))
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ошибка чтения содержимого (%1)")).arg(what));
    const QByteArray bytes = file.read(last - from + 1);
    // A read shorter than the span asked for is raised as an error rather than returned short.
    if (bytes.size() != last - from + 1)
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Ошибка чтения содержимого (%1)")).arg(what));
    return bytes;
}
