/*
 * Reads and edits a simple INI text held as a list of lines, and chooses where the program's
 * settings file lives. A TZxIniFile loads the whole file once; locate finds a section and key by
 * case-insensitive match, ReadString returns the text after the first "=", and WriteString edits
 * the list and rewrites the whole file through save. The settings helpers open a fresh TZxIniFile
 * on each call, so every read sees the file on disk and every write saves at once.
 */
#include "zxinifile.h"

#include "zxbase.h"
#include "zxerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// While non-empty, replaces the chosen settings path.
QString g_settingsPathOverride;

bool isSectionLine(const QString &trimmed)
{
    return trimmed.startsWith(u'[') && trimmed.endsWith(u']');
}

// Brackets removed and inner spaces trimmed: "[ Main ]" names "Main".
QString sectionName(const QString &trimmed) { return trimmed.mid(1, trimmed.size() - 2).trimmed(); }

QString keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    // A line without "=" gives an empty key, and locate skips it.
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

} // namespace

TZxIniFile::TZxIniFile(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    // A missing or unreadable file leaves the list empty, so reads give fallbacks and the first
    // write creates the file.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    // The UTF-8 byte-order mark is dropped; save never writes one.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        // Not ours: an older file in a local code page. Read it byte for byte and keep a
        // copy of the original before the first rewrite.
        m_foreignEncoding = true;
        text = QString::fromLatin1(bytes);
    }
    // CRLF and LF both end lines; a lone CR stays in the line's text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(u'\n');
    // The empty piece after the final line break is dropped, since save appends one again.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

// The first header matching the section starts the search and the next header ends it, so a later
// duplicate section is never seen. sectionEnd moves just past the last keyed line, so new keys go
// after the last entry rather than after trailing blanks; keyLine keeps the first of duplicate
// keys.
TZxIniFile::Location TZxIniFile::locate(const QString &section, const QString &key) const
{
    Location found;
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString trimmed = m_lines.at(i).trimmed();
        if (isSectionLine(trimmed)) {
            if (inSection)
                return found;
            inSection = sectionName(trimmed).compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                found.sectionLine = i;
                found.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        const QString lineKey = keyOf(m_lines.at(i));
        if (lineKey.isEmpty())
            continue;
        found.sectionEnd = i + 1;
        if (found.keyLine < 0 && lineKey.compare(key, Qt::CaseInsensitive) == 0)
            found.keyLine = i;
    }
    return found;
}

QString TZxIniFile::ReadString(const QString &section, const QString &key, const QString &fallback) const
{
    const Location found = locate(section, key);
    if (found.keyLine < 0)
        return fallback;
    const QString &line = m_lines.at(found.keyLine);
    // Everything after the first "=" is returned untrimmed, spaces included.
    return line.mid(line.indexOf(u'=') + 1);
}

void TZxIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    QString flat = value;
    flat.replace(u'\r', u' ').replace(u'\n', u' '); // one value, one line
    const Location found = locate(section, key);
    if (found.keyLine >= 0) {
        // keep the key as the file spells it
        QString &line = m_lines[found.keyLine];
        // Only the text after "=" changes; the spacing before it stays as well.
        line = line.left(line.indexOf(u'=') + 1) + flat;
        save();
        return;
    }
    const QString line = key + u'=' + flat;
    // A new key follows the section's last keyed line; a missing section is appended at the end
    // with its header.
    if (found.sectionLine >= 0) {
        m_lines.insert(found.sectionEnd, line);
    } else {
        m_lines.append(u'[' + section + u']');
        m_lines.append(line);
    }
    save();
}

void TZxIniFile::save()
{
    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    // Backup only on the first save of a Latin-1 file; the flag then clears and the content is
    // written as UTF-8.
    if (m_foreignEncoding && info.exists()) {
        const QString backup = m_path + QStringLiteral(".bak");
        // QFile::copy does not overwrite, so an old backup goes first.
        QFile::remove(backup);
        QFile::copy(m_path, backup);
        m_foreignEncoding = false;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves the old settings in
    // place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QCoreApplication::translate("TZxIniFile", "Не удается записать файл настроек \"%1\": %2")
                              .arg(m_path, file.errorString()));
    const QByteArray bytes = (m_lines.join(u'\n') + u'\n').toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(QCoreApplication::translate("TZxIniFile", "Не удается записать файл настроек \"%1\": %2")
                              .arg(m_path, file.errorString()));
}

QString SettingsFilePath()
{
    if (!g_settingsPathOverride.isEmpty())
        return g_settingsPathOverride;
    // IniFileName gives native separators; slashes are restored for the folder checks.
    return ChooseSettingsFile(QDir::fromNativeSeparators(IniFileName()));
}

QString ChooseSettingsFile(const QString &besideProgram)
{
    const QFileInfo info(besideProgram);
    const QFileInfo folder(info.absolutePath());
    // A program installed for the whole system keeps each user's settings apart, root's too.
    const QString path = folder.absoluteFilePath() + u'/';
    const bool systemFolder = path.startsWith(QStringLiteral("/usr/")) || path.startsWith(QStringLiteral("/bin/"))
                              || path.startsWith(QStringLiteral("/sbin/"));
    // Otherwise the same file name goes in the user's generic configuration folder.
    if (!systemFolder && folder.isWritable() && (!info.exists() || info.isWritable()))
        return besideProgram;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
           + info.fileName();
}

void SetSettingsFilePath(const QString &path) { g_settingsPathOverride = path; }

QString ReadSettingsEntry(const QString &section, const QString &key)
{
    return TZxIniFile(SettingsFilePath()).ReadString(section, key);
}

void WriteSettingsEntry(const QString &section, const QString &key, const QString &value)
{
    TZxIniFile(SettingsFilePath()).WriteString(section, key, value);
}

QString TrustedCertParam()
{
    // A blank entry counts as absent; otherwise "TrustedCert=" plus the trimmed value.
    const QString trusted = ReadSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TrustedCert")).trimmed();
    return trusted.isEmpty() ? QString() : QStringLiteral("TrustedCert=") + trusted;
}
