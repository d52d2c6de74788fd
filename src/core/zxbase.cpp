/*
 * Implements the shared text, number, file and where-clause helpers declared in zxbase.h; none
 * keeps state between calls. ZxTrim underlies most of them: splitting, text hashing and each
 * where-clause builder trim first and treat an all-blank value as absent. Number and date
 * conversions throw EConvertError and file reads throw EInOutError, both with translated messages.
 * The where-clause builders share appendTerm, so calls on one clause string join their terms with
 * "and" in call order.
 */
#include "zxbase.h"

#include "zxdigest.h"
#include "zxerror.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <cmath>

namespace {

// Codes 0 to 32 count as blank: space, tab, line breaks and the other control codes below space;
// non-breaking and other Unicode spaces are kept.
bool isTrimmed(QChar c) { return c.unicode() <= 32; }

QString fileNamePart(const QString &path)
{
    // The name is what follows the last backslash, slash or colon, so both separators and a drive
    // prefix are cut: "C:\a/b.txt" gives "b.txt", "C:x" gives "x"; a path with none is returned
    // whole.
    qsizetype cut = -1;
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == u'\\' || c == u'/' || c == u':') {
            cut = i;
            break;
        }
    }
    return path.mid(cut + 1);
}

void appendTerm(QString &clause, const QString &term)
{
    // No spaces go around the joiner and each term arrives wrapped in parentheses, so "(a='1')"
    // then "(b='2')" gives "(a='1')and(b='2')"; a clause of only blanks counts as empty and takes
    // the first term as is.
    if (!ZxTrim(clause).isEmpty())
        clause += QStringLiteral("and");
    clause += term;
}

// Quotes inside values are doubled so that the server's grammar reads the value whole.
QString quoted(const QString &value)
{
    QString escaped = value;
    // Example: it's becomes 'it''s'.
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

QDate toDate(const QVariant &value)
{
    // QDate and QDateTime values are used directly; anything else is read as text, only up to its
    // first space so a time part is dropped, and tried against the four formats in turn, the first
    // valid one winning.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = ZxTrim(value.toString());
    const QString textDate = text.section(u' ', 0, 0);
    for (const char *format : {"d.M.yyyy", "yyyy-M-d", "yyyy.M.d", "d/M/yyyy"}) {
        const QDate date = QDate::fromString(textDate, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    throw EConvertError(QCoreApplication::translate("ZxBase", "'%1' не является датой").arg(text));
}

} // namespace

// Scans inward from both ends; an empty or all-blank text gives an empty string.
QString ZxTrim(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

qsizetype HostileCharAt(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        if (u < 32 || (u >= 127 && u <= 159) || u == 0x061C || u == 0x200E || u == 0x200F
            || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return i;
        // A valid high-low pair is stepped over as one character, so characters beyond U+FFFF
        // pass; a high surrogate at the end or before a non-low unit, and any lone low surrogate,
        // reach the isSurrogate test and are reported.
        if (QChar::isHighSurrogate(u) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(u))
            return i;
    }
    return -1;
}

QString CharCodeText(QChar c)
{
    // Upper-case hexadecimal padded to at least four digits: code 9 gives "U+0009". It takes one
    // UTF-16 unit, so half of a pair shows as its surrogate code.
    return QStringLiteral("U+") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
}

// Text and pieces are trimmed and the loop ends once the rest is blank, so a trailing delimiter
// adds no empty piece while one between two delimiters is kept: "a;;b;" with ";" gives "a", "",
// "b". An empty delimiter gives the whole trimmed text as one piece; a blank text gives an empty
// list.
QStringList SplitText(const QString &text, const QString &delimiter)
{
    QStringList pieces;
    QString rest = ZxTrim(text);
    while (!ZxTrim(rest).isEmpty()) {
        const qsizetype p = delimiter.isEmpty() ? -1 : rest.indexOf(delimiter);
        if (p >= 0) {
            pieces.append(ZxTrim(rest.left(p)));
            rest = rest.mid(p + 1);
        } else {
            pieces.append(ZxTrim(rest));
            rest.clear();
        }
    }
    return pieces;
}

QString LastPart(const QString &text, const QString &delimiter)
{
    const QStringList pieces = SplitText(text, delimiter);
    return pieces.isEmpty() ? QString() : pieces.last();
}

QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText)
{
    QString result = text;
    // Matches oldText regardless of letter case.
    return result.replace(oldText, newText, Qt::CaseInsensitive);
}

QString ReplaceChar(const QString &text, QChar oldChar, QChar newChar)
{
    QString result = text;
    return result.replace(oldChar, newChar);
}

double TextToCurr(const QString &text)
{
    // A comma becomes a dot, so "1,5" and "1.5" both read 1.5; a blank text, two separators,
    // infinity or NaN throw. Rounding scales by 10000: "0.12346" gives 0.1235.
    QString normal = ZxTrim(text);
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || normal.count(u'.') > 1 || !std::isfinite(value))
        throw EConvertError(QCoreApplication::translate("ZxBase", "'%1' не является числом").arg(text));
    return std::round(value * 10000.0) / 10000.0;
}

qint64 TextToInt64(const QString &text)
{
    // The blank test uses ZxTrim, but a non-blank text is parsed untrimmed: only plain spaces are
    // skipped before the sign.
    if (ZxTrim(text).isEmpty())
        return 0;
    const auto fail = [&text]() {
        return EConvertError(QCoreApplication::translate("ZxBase", "'%1' не является целым числом").arg(text));
    };
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text.at(i) == u'$') {
        base = 16;
        ++i;
    }
    const QString digits = text.mid(i);
    if (digits.isEmpty())
        throw fail();
    // Every character after the optional sign and "$" must be a digit of the base, so trailing
    // blanks, a second sign or a space after the sign throw; "$FF" gives 255, "-$10" gives -16.
    for (QChar c : digits) {
        // Non-ASCII units map to 'g', which is no hex digit, so isxdigit only sees ASCII.
        const bool valid = base == 16 ? std::isxdigit(c.unicode() < 128 ? c.unicode() : 'g')
                                      : (c >= u'0' && c <= u'9');
        if (!valid)
            throw fail();
    }
    bool ok = false;
    const quint64 magnitude = digits.toULongLong(&ok, base);
    // Negatives may reach 2^63 and positives 2^63-1, so "-9223372036854775808" is accepted and its
    // positive twin throws; the unsigned negation then yields the minimum qint64.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (!ok || magnitude > limit)
        throw fail();
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

QString VarToText(const QVariant &value)
{
    // An invalid or null variant gives an empty string instead of the variant's own text.
    if (!value.isValid() || value.isNull())
        return {};
    return value.toString();
}

QString TextMD5(const QString &text)
{
    const QString trimmed = ZxTrim(text);
    QByteArray bytes;
    bytes.reserve(trimmed.size());
    for (QChar c : trimmed)
        bytes.append(c.unicode() <= 127 ? char(c.unicode()) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString FileMD5(const QString &path)
{
    QFile file(path);
    // Unbuffered: the blocks go straight from the system into our buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EInOutError(QCoreApplication::translate("ZxBase", "Не удается открыть файл \"%1\": %2")
                              .arg(path, file.errorString()));
    TZxDigest digest(TZxDigest::Kind::Md5);
    // Small enough to stay in the processor's cache between the read and the hash.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    // One reused buffer, so memory does not grow with file size; a negative read throws with the
    // path and the system's reason, zero ends the loop, and an empty file gives the digest of no
    // data.
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            throw EInOutError(QCoreApplication::translate("ZxBase", "Ошибка чтения файла \"%1\": %2")
                                  .arg(path, file.errorString()));
        if (got == 0)
            break;
        digest.add(buffer.constData(), got);
    }
    return digest.hex();
}

// A braced, upper-case UUID, 38 characters.
QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

// A 32-digit lowercase MD5 of a fresh GUID; the GUID is ASCII, so no '?' substitution occurs.
QString NewID() { return TextMD5(NewGuidText()); }

// Ends with a native separator, so a file name can be appended directly.
QString AppDir() { return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + u'/'); }

QString IniFileName()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString name = program.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last extension goes: "app.exe" gives "app.ini", "zx" gives "zx.ini"; since dot must
    // exceed 0, a leading dot alone is kept.
    const QString base = dot > 0 ? name.left(dot) : name;
    return QDir::toNativeSeparators(program.absolutePath() + u'/' + base + QStringLiteral(".ini"));
}

qint64 FileSizeOf(const QString &path)
{
    const QFileInfo info(path);
    // -1 for a missing path or a folder; 0 is a real empty file.
    return info.exists() && !info.isDir() ? info.size() : -1;
}

double BytesToMB(qint64 bytes)
{
    // Exact integer arithmetic, so that halves go to the even neighbour reliably.
    constexpr quint64 mb = 1048576;
    const bool negative = bytes < 0;
    // Unsigned negation takes the minimum qint64 without overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(bytes) : quint64(bytes);
    const quint64 whole = magnitude / mb;
    const quint64 scaledRest = (magnitude % mb) * 1000;
    quint64 thousandths = scaledRest / mb;
    const quint64 remainder = scaledRest % mb;
    // Three decimal places, halves to even: 65536 bytes is 0.0625 and gives 0.062, 196608 bytes is
    // 0.1875 and gives 0.188.
    if (remainder * 2 > mb || (remainder * 2 == mb && thousandths % 2 == 1))
        ++thousandths;
    const double value = double(whole) + double(thousandths) / 1000.0;
    return negative ? -value : value;
}

QString FileNameNoExt(const QString &path)
{
    const QString name = fileNamePart(path);
    // Only the name part's last dot counts: "a.tar.gz" gives "a.tar" and "gz"; ".profile" gives an
    // empty name and "profile"; a dot in a folder name is ignored.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString FileExtNoDot(const QString &path)
{
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

void AddWhere(const QString &column, const QString &value, QString &clause, const QString &op)
{
    const QString trimmed = ZxTrim(value);
    // Column and op go in verbatim with no spaces added: column "Name", op "=", value " it's "
    // gives "(Name='it''s')".
    if (!trimmed.isEmpty())
        appendTerm(clause, u'(' + column + op + quoted(trimmed) + u')');
}

void AddWhereLike(const QString &column, const QString &value, QString &clause)
{
    const QString trimmed = ZxTrim(value);
    // The trimmed value is wrapped in % for a contains match before quoting; the spaces around
    // Like are added here.
    if (!trimmed.isEmpty())
        appendTerm(clause, u'(' + column + QStringLiteral(" Like ") + quoted(u'%' + trimmed + u'%')
                               + u')');
}

void AddWhereValue(const QVariant &column, const QVariant &value, QString &clause,
                   const QString &op)
{
    const QString text = ZxTrim(VarToText(value));
    // The value goes in trimmed and unquoted, for numeric and other bare literals.
    if (!text.isEmpty())
        appendTerm(clause, u'(' + VarToText(column) + op + text + u')');
}

void AddWhereDate(const QVariant &column, const QVariant &date, QString &clause, const QString &op)
{
    if (ZxTrim(VarToText(date)).isEmpty())
        return;
    const QDate day = toDate(date);
    // Written as year.month.day without zero padding, inside single quotes.
    const QString text = QStringLiteral("%1.%2.%3").arg(day.year()).arg(day.month()).arg(day.day());
    appendTerm(clause, u'(' + VarToText(column) + op + u'\'' + text + u'\'' + u')');
}

void AddWhereRange(const QString &column, const QString &from, const QString &to, QString &clause)
{
    // Either bound may be blank, leaving only the other term or none; the lower bound comes first.
    AddWhere(column, from, clause, QStringLiteral(">="));
    AddWhere(column, to, clause, QStringLiteral("<="));
}

void AddWhereValueRange(const QString &column, const QVariant &from, const QVariant &to,
                        QString &clause)
{
    AddWhereValue(column, from, clause, QStringLiteral(">="));
    AddWhereValue(column, to, clause, QStringLiteral("<="));
}

void AddWhereDateRange(const QVariant &column, const QVariant &from, const QVariant &to,
                       QString &clause)
{
    AddWhereDate(column, from, clause, QStringLiteral(">="));
    AddWhereDate(column, to, clause, QStringLiteral("<="));
}

void RunCmd(const QString &command, bool hidden)
{
#ifdef Q_OS_WIN
    QProcess process;
    process.setProgram(QStringLiteral("cmd.exe"));
    // The command is quoted after /C and passed as the raw command line so cmd.exe gets it
    // unchanged; on either platform the process is detached and its outcome not checked.
    process.setNativeArguments(QStringLiteral("/C \"") + command + u'"');
    Q_UNUSED(hidden);
    process.startDetached();
#else
    Q_UNUSED(hidden); // POSIX shells open no window of their own
    QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
#endif
}
