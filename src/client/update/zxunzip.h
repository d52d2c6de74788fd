#pragma once

#include <QString>

// Bounds that keep an archive from filling the disk ("ZIP bomb").
struct TZxUnzipLimits
{
    qint64 MaxTotalSize = qint64(2) * 1024 * 1024 * 1024;
    qint64 MaxEntries = 100000;
    // Uncompressed to compressed, for entries above RatioFloor bytes.
    qint64 MaxRatio = 200;
    qint64 RatioFloor = 1024 * 1024;
};

// Whether the file opens as a ZIP archive.
bool ZxIsZipArchive(const QString &archivePath);

// Extracts every entry of the archive into targetDir, keeping its folders, after checking
// all of them first: an entry that is absolute, carries a drive or a backslash, climbs
// out with "..", is a link, or breaks the limits refuses the whole archive before
// anything is written. targetDir is emptied first, so that nothing of an earlier
// archive is copied along; when extraction fails it is removed. Raises EZxError
// ("EArchiveError") with the reason.
void ZxUnzipSafely(const QString &archivePath, const QString &targetDir, const TZxUnzipLimits &limits = {});
