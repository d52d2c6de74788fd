/*
 * Extracts a ZIP archive with libzip in two passes. First, plan reads every entry's header and
 * refuses bad names, links, and archives that break the entry, size or compression-ratio limits,
 * so a refused archive writes nothing. Only then is the target folder emptied, and extract writes
 * each entry while capping its reads at the declared size. Any failure while writing removes the
 * target folder and rethrows. Refusals of the archive raise EZxError with the kind EArchiveError,
 * and file-system failures raise EInOutError.
 */
#include "zxunzip.h"

#include "zxerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <sys/stat.h>

#include <memory>
#include <vector>

namespace {

// The texts of the failures, in the language the user chose.
class ZxUnzip
{
    Q_DECLARE_TR_FUNCTIONS(ZxUnzip)
};

const QString ArchiveError = QStringLiteral("EArchiveError");

// Every refusal of the archive goes through here, so all of them share one error kind.
[[noreturn]] void refuse(const QString &message) { throw EZxError(ArchiveError, message); }

struct ArchiveCloser
{
    // zip_discard closes the archive without writing anything back, which fits an archive opened
    // read-only.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct EntryCloser
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

Archive openArchive(const QString &path)
{
    int error = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open, so an inconsistent
    // archive is refused here.
    Archive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_error_t reason;
        // The numeric open error is turned into libzip's message text for the refusal.
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        refuse(ZxUnzip::tr("Файл \"%1\" не является архивом ZIP: %2").arg(path, text));
    }
    return archive;
}

// One entry's facts, gathered from its header before anything is written; index is libzip's entry
// number.
struct Planned
{
    zip_uint64_t index;
    QString name;
    bool folder;
    qint64 size;
    QFile::Permissions permissions;
};

// The entry's relative path, or a refusal naming why it may not be written.
QString checkedName(const QString &name)
{
    const auto unsafe = [&name](const QString &why) {
        refuse(ZxUnzip::tr("Архив содержит недопустимый элемент \"%1\": %2").arg(name, why));
    };
    // Each rule below refuses the whole archive at the first bad name.
    if (name.isEmpty())
        unsafe(ZxUnzip::tr("пустое имя"));
    if (name.startsWith(u'/'))
        unsafe(ZxUnzip::tr("абсолютный путь"));
    if (name.contains(u'\\'))
        unsafe(ZxUnzip::tr("обратная косая черта в имени"));
    // A colon as the second character marks a drive, as in "C:x" or "C:/x".
    if (name.size() >= 2 && name.at(1) == u':')
        unsafe(ZxUnzip::tr("путь с именем диска"));
    // Only whole parts equal to ".." are refused, so "a..b" passes; the empty parts between
    // doubled slashes are skipped.
    for (const QString &part : name.split(u'/', Qt::SkipEmptyParts))
        if (part == QStringLiteral(".."))
            unsafe(ZxUnzip::tr("выход за пределы папки распаковки"));
    // Every character below 32, such as a tab or a newline, is refused.
    for (const QChar c : name)
        if (c.unicode() < 32)
            unsafe(ZxUnzip::tr("управляющий символ в имени"));
    return name;
}

QFile::Permissions permissionsOf(zip_uint32_t mode)
{
    // Owner read and write are always granted. Group and other get read and execute only when the
    // mode has those bits, and group or other write is never granted. For example, 0755 gives
    // owner rwx, group r-x and other r-x; 0600 gives owner rw only.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    if (mode & S_IRGRP)
        permissions |= QFile::ReadGroup;
    if (mode & S_IROTH)
        permissions |= QFile::ReadOther;
    if (mode & S_IXUSR)
        permissions |= QFile::ExeOwner | QFile::ExeUser;
    if (mode & S_IXGRP)
        permissions |= QFile::ExeGroup;
    if (mode & S_IXOTH)
        permissions |= QFile::ExeOther;
    return permissions;
}

std::vector<Planned> plan(zip_t *archive, const TZxUnzipLimits &limits)
{
    // The entry count is checked before any header is read.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count > limits.MaxEntries)
        refuse(ZxUnzip::tr("Архив содержит больше %1 элементов").arg(limits.MaxEntries));
    std::vector<Planned> entries;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            refuse(ZxUnzip::tr("Элемент %1 архива не читается").arg(i));
        const QString name = checkedName(QString::fromUtf8(stat.name));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, zip_uint64_t(i), 0, &system, &attributes);
        // The Unix mode sits in the upper 16 bits of the external attributes, and only for entries
        // made on Unix; other entries get mode 0 here.
        const zip_uint32_t mode = system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0;
        if (system == ZIP_OPSYS_UNIX && S_ISLNK(mode))
            refuse(ZxUnzip::tr("Архив содержит недопустимый элемент \"%1\": ссылка").arg(name));
        const bool folder = name.endsWith(u'/');
        // A size that libzip does not report counts as zero.
        const qint64 size = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : 0;
        const qint64 packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : 0;
        // Comparing with MaxTotalSize minus the running total cannot overflow. For example, with
        // the 2 GiB default and 1.5 GiB already counted, any entry above 0.5 GiB is refused.
        if (size < 0 || size > limits.MaxTotalSize - total)
            refuse(ZxUnzip::tr("Распакованный архив больше %1 байт").arg(limits.MaxTotalSize));
        total += size;
        // The ratio is checked only above RatioFloor, 1 MiB by default, so small files may
        // compress well. With MaxRatio 200, a 300 MiB entry packed into 1 MiB gives 300 and is
        // refused. A large entry with no known packed size is refused outright.
        if (size > limits.RatioFloor && (packed <= 0 || size / packed > limits.MaxRatio))
            refuse(ZxUnzip::tr("Элемент \"%1\" сжат в %2 раз сильнее допустимого: архив похож на ZIP-бомбу")
                       .arg(name)
                       .arg(packed > 0 ? size / packed : size));
        // Entries not made on Unix get 0644, which permissionsOf turns into owner read and write
        // plus group and other read.
        entries.push_back({zip_uint64_t(i), name, folder, size,
                           system == ZIP_OPSYS_UNIX ? permissionsOf(mode) : permissionsOf(0644)});
    }
    return entries;
}

// Writes one entry, reading no more than it declared: a header that understates the
// size cannot make it write more.
void extract(zip_t *archive, const Planned &entry, const QString &path)
{
    Entry source(zip_fopen_index(archive, entry.index, 0));
    if (!source)
        refuse(ZxUnzip::tr("Элемент \"%1\" архива не открывается: %2")
                   .arg(entry.name, QString::fromLocal8Bit(zip_strerror(archive))));
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        throw EInOutError(ZxUnzip::tr("Не удается создать файл \"%1\": %2").arg(path, target.errorString()));
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        // One byte beyond the declared size is asked for, so an entry that runs longer is caught
        // on the read that crosses the limit. For a declared size of 10, the first read asks
        // min(65536, 11) = 11.
        const qint64 want = qMin<qint64>(buffer.size(), entry.size - written + 1);
        const zip_int64_t got = zip_fread(source.get(), buffer.data(), zip_uint64_t(want));
        if (got < 0)
            refuse(ZxUnzip::tr("Элемент \"%1\" архива поврежден: %2")
                       .arg(entry.name, QString::fromLocal8Bit(zip_file_strerror(source.get()))));
        if (got == 0)
            break;
        written += got;
        // Checked before writing, so the surplus bytes never reach the file.
        if (written > entry.size)
            refuse(ZxUnzip::tr("Элемент \"%1\" архива больше объявленного размера").arg(entry.name));
        if (target.write(buffer.constData(), got) != got)
            throw EInOutError(ZxUnzip::tr("Ошибка записи файла \"%1\": %2").arg(path, target.errorString()));
    }
    // A shorter entry is refused as well, so only an entry of exactly the declared size passes.
    if (written != entry.size)
        refuse(ZxUnzip::tr("Элемент \"%1\" архива меньше объявленного размера").arg(entry.name));
    target.close();
    // The planned permissions are applied once the content is complete and the file is closed.
    target.setPermissions(entry.permissions);
}

} // namespace

// Uses the same consistency-checked open as extraction, without reading any entry.
bool ZxIsZipArchive(const QString &archivePath)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return false;
    zip_discard(archive);
    return true;
}

void ZxUnzipSafely(const QString &archivePath, const QString &targetDir, const TZxUnzipLimits &limits)
{
    const Archive archive = openArchive(archivePath);
    // Every entry is planned before the target folder is touched, so a refused archive leaves the
    // folder as it was.
    const std::vector<Planned> entries = plan(archive.get(), limits);
    QDir target(targetDir);
    // Emptied so that nothing of an earlier extraction stays among the new files.
    if (target.exists() && !target.removeRecursively())
        throw EInOutError(ZxUnzip::tr("Не удается очистить папку \"%1\"").arg(targetDir));
    if (!QDir().mkpath(targetDir))
        throw EInOutError(ZxUnzip::tr("Не удается создать папку \"%1\"").arg(targetDir));
    // The trailing slash makes the prefix test match whole folder names: "/a/new/" is not a prefix
    // of "/a/newer/x".
    const QString root = QDir(targetDir).absolutePath() + u'/';
    try {
        for (const Planned &entry : entries) {
            // cleanPath collapses "." and ".." parts before the prefix test below.
            const QString path = QDir::cleanPath(root + entry.name);
            // The names were checked; this guards the rule itself.
            if (!(path + u'/').startsWith(root))
                refuse(ZxUnzip::tr("Архив содержит недопустимый элемент \"%1\"").arg(entry.name));
            if (entry.folder) {
                if (!QDir().mkpath(path))
                    throw EInOutError(ZxUnzip::tr("Не удается создать папку \"%1\"").arg(path));
                continue;
            }
            // Parent folders are created for every file, since an archive need not list a folder
            // entry before its files.
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                throw EInOutError(ZxUnzip::tr("Не удается создать папку \"%1\"").arg(QFileInfo(path).absolutePath()));
            extract(archive.get(), entry, path);
        }
    } catch (...) {
        // Any failure, of any exception type, removes the partial extraction before rethrowing.
        QDir(targetDir).removeRecursively();
        throw;
    }
}
