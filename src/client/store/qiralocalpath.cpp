/*
 * Turns a file name the server gives into a path inside the repository folder, or throws
 * EInOutError through refuse. The checks run in order: hostile characters first, then, on the name
 * with "\" turned into "/", an absolute start, a drive letter, and a trailing separator. Each
 * segment is then checked for climbing, "." segments are dropped, and an empty result is refused.
 * Last, the cleaned joined path must still lie under the cleaned root.
 */
#include "qiralocalpath.h"

#include "zxbase.h"
#include "zxerror.h"

#include <QCoreApplication>
#include <QDir>

namespace {

[[noreturn]] void refuse(const QString &clientName, const QString &why)
{
    // The message must not be fooled by the name it quotes.
    QString shown = clientName;
    // The search starts again on the changed string after each replacement, so every hostile
    // character found is shown as its code in angle brackets and the message quotes no such
    // character itself.
    for (qsizetype at = HostileCharAt(shown); at >= 0; at = HostileCharAt(shown))
        shown.replace(at, 1, u'<' + CharCodeText(shown.at(at)) + u'>');
    throw EInOutError(
        QCoreApplication::translate("QiraLocalPath", "Недопустимое имя файла \"%1\": %2").arg(shown, why));
}

// "..", and what some systems read as "..": dots with blanks after them.
bool climbs(const QString &part)
{
    // Only a part of two or more characters that are all dots after ZxTrim counts: "..", ".. " and
    // "..." do, while "." (one character) and "..a" do not.
    const QString trimmed = ZxTrim(part);
    return trimmed.size() >= 2 && trimmed.count(u'.') == trimmed.size();
}

} // namespace

QString QiraLocalPath(const QString &repository, const QString &clientName)
{
    if (const qsizetype at = HostileCharAt(clientName); at >= 0)
        refuse(clientName, QCoreApplication::translate("QiraLocalPath", "оно содержит недопустимый знак %1")
                               .arg(CharCodeText(clientName.at(at))));
    QString name = clientName;
    // Both separators become "/" before any check, so "a\..\b" is split into a, .., b and the ".."
    // part is caught like any other.
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/'))
        refuse(clientName, QCoreApplication::translate("QiraLocalPath", "путь абсолютный"));
    // A letter followed by a colon at the start, such as "C:x" or "d:/f", names a drive even
    // without a separator after it.
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        refuse(clientName, QCoreApplication::translate("QiraLocalPath", "путь содержит имя диска"));
    if (name.endsWith(u'/'))
        refuse(clientName, QCoreApplication::translate("QiraLocalPath", "оно называет папку, а не файл"));
    QStringList parts;
    // Empty segments are skipped, so "a//b" gives a and b. A leading "/" has already been refused
    // above.
    for (const QString &part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (climbs(part))
            refuse(clientName,
                   QCoreApplication::translate("QiraLocalPath", "путь выходит за пределы локального хранилища"));
        if (part != QStringLiteral("."))
            parts.append(part);
    }
    if (parts.isEmpty())
        refuse(clientName, QCoreApplication::translate("QiraLocalPath", "имя пустое"));
    // The joined path is cleaned as well, and it must start with root plus "/": for root
    // "/data/repo" and parts "x/y" the path is "/data/repo/x/y". A root of "/" would need "//", so
    // there any path longer than "/" passes.
    const QString root = QDir::cleanPath(repository);
    const QString path = QDir::cleanPath(root + u'/' + parts.join(u'/'));
    if (!path.startsWith(root + u'/') && !(root == QStringLiteral("/") && path.size() > 1))
        refuse(clientName,
                   QCoreApplication::translate("QiraLocalPath", "путь выходит за пределы локального хранилища"));
    return path;
}
