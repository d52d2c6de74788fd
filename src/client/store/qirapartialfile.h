#pragma once

#include <QString>

// What a cut-off download keeps: the bytes that arrived, in a hidden file beside the
// target whose name carries the version and size they belong to,
// ".<name>.<16 hex digits>.qirapart". Only a partial of the same version and size is
// ever continued; the target itself is never touched before the download is whole.
namespace QiraPartialFile {

QString PathFor(const QString &target, const QString &version, qint64 size);
// A file name of that form: never a document of its own (a folder upload skips it).
bool IsPartial(const QString &fileName);
// Removes the target's partial files of every other version or size.
void DiscardOthers(const QString &target, const QString &keep);

} // namespace QiraPartialFile
