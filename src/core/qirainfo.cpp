/*
 * Converts session, tree-rights, filter and history records to and from JSON text. Encoders build
 * the text with TZxJsonWriter. Decoders parse it through objectOf, which shows an error window and
 * makes the decoder return a default record when the text is not a JSON object. Session, rights
 * and history decoding is lenient: a missing or mistyped member quietly takes a fallback. Filter
 * decoding is strict and throws EConvertError for a present member of the wrong type. Dates are
 * written in local time with a UTC offset and read back into local time, with ZeroDateTime used
 * for missing or unreadable dates.
 */
#include "qirainfo.h"

#include "zxbase.h"
#include "zxerror.h"
#include "zxjsonwriter.h"
#include "zxmess.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <optional>

namespace {

// The members of a JSON object, or nothing (reported) when the text is not an object.
std::optional<QJsonObject> objectOf(const QString &json, const QString &routine)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (document.isObject())
        return document.object();
    // The parser's message is used when parsing failed. Valid JSON that is not an object, such as
    // "[1]" or "42", gets the fixed message instead.
    const QString reason = error.error != QJsonParseError::NoError
                               ? error.errorString()
                               : QCoreApplication::translate("QiraInfo", "ожидался объект JSON");
    ShowErrorWin(QCoreApplication::translate("QiraInfo", "Функция %1. Ошибка выполнения функции.").arg(routine),
                 reason);
    return std::nullopt;
}

// A missing member or one of another JSON type gives the fallback without any report; for example,
// "Login": 5 yields an empty string.
QString stringMember(const QJsonObject &object, const QString &key, const QString &fallback = {})
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

bool boolMember(const QJsonObject &object, const QString &key, bool fallback = false)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

qint64 integerMember(const QJsonObject &object, const QString &key, qint64 fallback = 0)
{
    const QJsonValue value = object.value(key);
    // toInteger(fallback) also returns the fallback for a fraction such as 1.5 or for a number
    // beyond qint64.
    return value.isDouble() ? value.toInteger(fallback) : fallback;
}

// The strict readers of the filter record: a member that is present must have its
// JSON type, so that "10" or 0.5 is refused instead of being read as 0. The text names
// the member as %1.
[[noreturn]] void refuseMember(const QString &key, const QString &text)
{
    throw EConvertError(text.arg(key));
}

// A missing member gives an empty string. Present text is refused if it holds NUL or an unpaired
// surrogate, and {"order": 5} throws naming "order".
QString strictString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return {};
    if (!value.isString())
        refuseMember(key,
                     QCoreApplication::translate("QiraInfo", "Запись фильтра: член \"%1\" должен быть строкой"));
    const QString text = value.toString();
    if (text.contains(QChar(u'\0')))
        refuseMember(key,
                     QCoreApplication::translate("QiraInfo", "Запись фильтра: член \"%1\" содержит символ NUL"));
    if (!QStringView(text).isValidUtf16())
        refuseMember(key, QCoreApplication::translate(
                                "QiraInfo", "Запись фильтра: член \"%1\" содержит половину суррогатной пары без пары"));
    return text;
}

bool strictBool(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // A missing member reads as false, while 1 or "true" is refused.
    if (value.isUndefined())
        return false;
    if (!value.isBool())
        refuseMember(key,
                     QCoreApplication::translate("QiraInfo", "Запись фильтра: член \"%1\" должен быть true или false"));
    return value.toBool();
}

qint64 strictInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return 0;
    // toInteger gives 0 for a fraction or a number beyond 64 bits.
    const qint64 number = value.toInteger();
    if (!value.isDouble() || (number == 0 && value.toDouble() != 0.0))
        refuseMember(key,
                     QCoreApplication::translate("QiraInfo", "Запись фильтра: член \"%1\" должен быть целым числом"));
    return number;
}

QDateTime dateMember(const QJsonObject &object, const QString &key)
{
    // Offsets in the text are honoured before the conversion to local time. A missing member, a
    // non-string member or unparsable text all give ZeroDateTime.
    const QDateTime date = QDateTime::fromString(stringMember(object, key), Qt::ISODateWithMs);
    return date.isValid() ? date.toLocalTime() : ZeroDateTime();
}

} // namespace

// Constructed without a time spec, so it is local midnight.
QDateTime ZeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

QString IsoDateTimeWithOffset(const QDateTime &dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Historical zones may carry seconds in their offset; the form has minutes only.
    const int offsetMinutes = (local.offsetFromUtc() + (local.offsetFromUtc() < 0 ? -30 : 30)) / 60;
    if (offsetMinutes == 0)
        return text + u'Z';
    const int magnitude = std::abs(offsetMinutes);
    text += offsetMinutes < 0 ? u'-' : u'+';
    text += QStringLiteral("%1:%2").arg(magnitude / 60, 2, 10, QLatin1Char('0'))
                .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return text;
}

QString GetZxSessionInfo(const TZxSessionInfo &info)
{
    TZxJsonWriter writer;
    // Writes the same six keys that DecodeZxSessionInfo reads, so a record round-trips unchanged.
    writer.addString(QStringLiteral("Login"), info.Login);
    writer.addString(QStringLiteral("UserID"), info.UserID);
    writer.addString(QStringLiteral("PasswdMd5"), info.PasswdMd5);
    writer.addString(QStringLiteral("RoleID"), info.RoleID);
    writer.addString(QStringLiteral("RoleName"), info.RoleName);
    writer.addString(QStringLiteral("Protocol"), info.Protocol);
    return writer.text();
}

TZxSessionInfo DecodeZxSessionInfo(const QString &json)
{
    TZxSessionInfo info;
    const auto object = objectOf(json, QStringLiteral("DecodeZxSessionInfo"));
    // Text that is not an object gives an empty record after the error window; members that are
    // missing stay empty.
    if (!object)
        return info;
    info.Login = stringMember(*object, QStringLiteral("Login"));
    info.UserID = stringMember(*object, QStringLiteral("UserID"));
    info.PasswdMd5 = stringMember(*object, QStringLiteral("PasswdMd5"));
    info.RoleID = stringMember(*object, QStringLiteral("RoleID"));
    info.RoleName = stringMember(*object, QStringLiteral("RoleName"));
    info.Protocol = stringMember(*object, QStringLiteral("Protocol"));
    return info;
}

TTreeRights DecodeZxTreeRights(const QString &json)
{
    TTreeRights rights;
    const auto object = objectOf(json, QStringLiteral("DecodeZxTreeRights"));
    if (!object)
        return rights;
    rights.TreeID = stringMember(*object, QStringLiteral("TreeID"));
    rights.UserName = stringMember(*object, QStringLiteral("UserName"));
    rights.RoleID = stringMember(*object, QStringLiteral("RoleID"));
    // The right flags use lowercase keys, unlike the capitalised identifiers above; a missing or
    // non-boolean flag reads as false.
    rights.RTree = boolMember(*object, QStringLiteral("rtree"));
    rights.WTree = boolMember(*object, QStringLiteral("wtree"));
    rights.AdmTree = boolMember(*object, QStringLiteral("admtree"));
    rights.RFile = boolMember(*object, QStringLiteral("rfile"));
    rights.WFile = boolMember(*object, QStringLiteral("wfile"));
    rights.RMyFile = boolMember(*object, QStringLiteral("rmyfile"));
    return rights;
}

QString GetQiraFilterJson(const TQiraFilter &filter)
{
    TZxJsonWriter writer;
    // The keys and JSON types written here are exactly the ones DecodeQiraFilter strictly demands,
    // so an encoded filter always decodes.
    writer.addBool(QStringLiteral("IsShowDel"), filter.IsShowDel);
    writer.addBool(QStringLiteral("IsShowAll"), filter.IsShowAll);
    writer.addInteger(QStringLiteral("CurrentPage"), filter.CurrentPage);
    writer.addInteger(QStringLiteral("KolRows"), filter.KolRows);
    writer.addBool(QStringLiteral("IsPreview"), filter.IsPreview);
    writer.addString(QStringLiteral("TreeID"), filter.TreeID);
    writer.addString(QStringLiteral("FileID"), filter.FileID);
    writer.addString(QStringLiteral("order"), filter.order);
    writer.addString(QStringLiteral("filter"), filter.filter);
    writer.addBool(QStringLiteral("IsRecursive"), filter.IsRecursive);
    return writer.text();
}

TQiraFilter DecodeQiraFilter(const QString &json)
{
    TQiraFilter filter;
    const auto object = objectOf(json, QStringLiteral("DecodeQiraFilter"));
    // Two failure modes exist here. Text that is not an object shows the error window and returns
    // a default filter, while a member of the wrong type throws EConvertError from the strict
    // readers. Missing members become false, 0 or empty.
    if (!object)
        return filter;
    filter.IsShowDel = strictBool(*object, QStringLiteral("IsShowDel"));
    filter.IsShowAll = strictBool(*object, QStringLiteral("IsShowAll"));
    filter.CurrentPage = strictInteger(*object, QStringLiteral("CurrentPage"));
    filter.KolRows = strictInteger(*object, QStringLiteral("KolRows"));
    filter.IsPreview = strictBool(*object, QStringLiteral("IsPreview"));
    filter.TreeID = strictString(*object, QStringLiteral("TreeID"));
    filter.FileID = strictString(*object, QStringLiteral("FileID"));
    filter.order = strictString(*object, QStringLiteral("order"));
    filter.filter = strictString(*object, QStringLiteral("filter"));
    filter.IsRecursive = strictBool(*object, QStringLiteral("IsRecursive"));
    return filter;
}

QString GetQiraHistoryJson(const TQiraHistoryInfo &info)
{
    TZxJsonWriter writer;
    writer.addString(QStringLiteral("histid"), info.histid);
    writer.addString(QStringLiteral("fileid"), info.fileid);
    writer.addInteger(QStringLiteral("ordnum"), info.ordnum);
    // Each date goes through IsoDateTimeWithOffset, so dateMember can read it back with its
    // offset.
    writer.addString(QStringLiteral("datecreate"), IsoDateTimeWithOffset(info.datecreate));
    writer.addString(QStringLiteral("usercreate"), info.usercreate);
    writer.addString(QStringLiteral("md5_file"), info.md5_file);
    writer.addString(QStringLiteral("file_datecreate"), IsoDateTimeWithOffset(info.file_datecreate));
    writer.addString(QStringLiteral("file_dateupdate"), IsoDateTimeWithOffset(info.file_dateupdate));
    writer.addNumber(QStringLiteral("size_file"), info.size_file);
    return writer.text();
}

TQiraHistoryInfo DecodeQiraHistoryInfo(const QString &json)
{
    TQiraHistoryInfo info;
    const auto object = objectOf(json, QStringLiteral("DecodeQiraHistoryInfo"));
    if (!object)
        return info;
    info.histid = stringMember(*object, QStringLiteral("histid"));
    info.fileid = stringMember(*object, QStringLiteral("fileid"));
    // ordnum is read leniently, so a fractional or oversized number becomes 0.
    info.ordnum = integerMember(*object, QStringLiteral("ordnum"));
    info.datecreate = dateMember(*object, QStringLiteral("datecreate"));
    info.usercreate = stringMember(*object, QStringLiteral("usercreate"));
    info.md5_file = stringMember(*object, QStringLiteral("md5_file"));
    info.file_datecreate = dateMember(*object, QStringLiteral("file_datecreate"));
    info.file_dateupdate = dateMember(*object, QStringLiteral("file_dateupdate"));
    const QJsonValue size = object->value(QStringLiteral("size_file"));
    // size_file stays a double, 0.0 when missing or not a number.
    info.size_file = size.isDouble() ? size.toDouble() : 0.0;
    return info;
}

TQiraHistoryInfo UploadHistoryInfo(const QString &fileId, const QString &md5, qint64 sizeBytes)
{
    TQiraHistoryInfo info;
    // Gets a fresh identifier from NewID. ordnum and usercreate keep the defaults of
    // TQiraHistoryInfo, and the three dates are ZeroDateTime until something sets them.
    info.histid = NewID();
    info.fileid = fileId;
    info.md5_file = md5;
    // A double holds byte counts exactly only up to 2^53.
    info.size_file = double(sizeBytes);
    info.datecreate = ZeroDateTime();
    info.file_datecreate = ZeroDateTime();
    info.file_dateupdate = ZeroDateTime();
    return info;
}
