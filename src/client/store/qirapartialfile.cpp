/*
 * Names, recognises and clears the hidden partial-download files that keep the bytes of a cut-off
 * download. PathFor builds the tag from the first 16 hex digits of the MD5 of the version, a
 * newline and the size, so any change of either gives another file. IsPartial and DiscardOthers
 * match names by the same prefix, tag length and suffix.
 */
#include "qirapartialfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

const QString Suffix = QStringLiteral(".qirapart");
constexpr int TagLength = 16;

QString prefixOf(const QFileInfo &target) { return u'.' + target.fileName() + u'.'; }

} // namespace

QString QiraPartialFile::PathFor(const QString &target, const QString &version, qint64 size)
{
    const QFileInfo info(target);
    const QByteArray identity = version.toUtf8() + '\n' + QByteArray::number(size);
    const QString tag = QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Md5).toHex().left(TagLength));
    return info.dir().filePath(prefixOf(info) + tag + Suffix);
}

bool QiraPartialFile::IsPartial(const QString &fileName)
{
    // The name must be longer than a dot, a tag and the suffix together, leaving room for at least
    // one character of the target's name.
    return fileName.startsWith(u'.') && fileName.endsWith(Suffix) && fileName.size() > 1 + TagLength + Suffix.size();
}

void QiraPartialFile::DiscardOthers(const QString &target, const QString &keep)
{
    const QFileInfo info(target);
    const QString prefix = prefixOf(info);
    const QString kept = QFileInfo(keep).fileName();
    // Listed and compared by hand: the file's name may hold wildcard characters.
    for (const QString &name : info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The exact length ties a match to this target alone: for "a.txt",
        // ".a.txt.x.<tag>.qirapart" shares the prefix ".a.txt." but is two characters longer, so
        // it is kept.
        if (name == kept || !name.startsWith(prefix) || !name.endsWith(Suffix)
            || name.size() != prefix.size() + TagLength + Suffix.size())
            continue;
        QFile::remove(info.dir().filePath(name));
    }
}
