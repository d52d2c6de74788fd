/*
 * Serves program updates from a folder tree through a remote class that clients reach without
 * signing in. GetVersion scans every system folder of a product for the highest archive version.
 * GetFileUpdate checks the requested names, finds one archive and stores its path in the calling
 * connection's state. GetFileSizeUpdate, GetFileFromServer and GetFileSignatureUpdate work only on
 * that stored path, so a client must call GetFileUpdate first, and each connection keeps its own
 * choice. Every name that becomes part of a path is matched against a strict pattern before it is
 * used.
 */
#include "qiraupdatecentre.h"

#include "qiracontentstore.h"
#include "qiraerrors.h"
#include "qiraservertext.h"
#include "zxbase.h"
#include "zxcallcontext.h"
#include "zxdispatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVersionNumber>

// The remote class name under which every method below is registered, and which Register opens to
// connections without sign-in.
const QString TQiraUpdateCentre::ClassName = QStringLiteral("TdmZxUpdateServerClasses");

namespace {

using Type = TZxParamType;
using Dir = TZxParamDir;

// A signature is 64 bytes; anything much larger is not one and is not sent.
constexpr qint64 MaxSignatureSize = 4096;

// One to 64 characters from letters, digits, "_" and "-", never starting with "-". "win-64"
// matches, while "-x", "a.b" and "a/b" do not, so a match cannot hold a dot, a separator or a
// drive colon.
const QRegularExpression &wordPattern()
{
    // A function-local static, so the pattern is compiled once and its initialisation is
    // thread-safe.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]{0,63}$"));
    return pattern;
}

const QRegularExpression &versionPattern()
{
    // One to eight numbers of one to nine digits each, joined by dots: "2.10.3" matches, while
    // "2." and "1..2" do not.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,7}$"));
    return pattern;
}

const QRegularExpression &archivePattern()
{
    // A word, a hyphen, a version and ".zip", with the version as capture 1: "setup-3.1.zip" gives
    // "3.1".
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]{0,63}-([0-9]{1,9}(\\.[0-9]{1,9}){0,7})\\.zip$"));
    return pattern;
}

// Codes become folder names: only plain words, never "..", a separator or a drive.
QString word(const QString &value, const char *name)
{
    // The value is trimmed before matching and the trimmed value is returned, so " app " is
    // accepted as "app". The error message quotes at most 64 characters of what was sent.
    const QString trimmed = ZxTrim(value);
    if (!wordPattern().match(trimmed).hasMatch())
        throw EQiraRequestError(QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Параметр %1 должен быть словом из "
                                                                               "латинских букв, цифр, \"_\" и \"-\", "
                                                                               "а не \"%2\""))
                                    .arg(QString::fromLatin1(name), trimmed.left(64)));
    return trimmed;
}

// What one connection chose with GetFileUpdate; the size and the ranges are of that file.
class TQiraUpdateState : public TZxConnectionState
{
public:
    // Empty until GetFileUpdate succeeds on this connection. A later GetFileUpdate that fails
    // leaves it unchanged, because archivePath throws before the assignment.
    QString path;
};

QString chosenPath(TZxCallContext &c)
{
    const QString &path = c.State<TQiraUpdateState>().path;
    // Every method that reads the chosen archive goes through here, so a call made before
    // GetFileUpdate gets a request error instead of working on an empty path.
    if (path.isEmpty())
        throw EQiraRequestError(QiraServerText(
            QT_TRANSLATE_NOOP("QiraServer", "Файл обновления не выбран: сначала нужно вызвать GetFileUpdate")));
    return path;
}

// An input parameter, of type String unless another type is given.
TZxParamDef in(const char *name, Type type = Type::String) { return {QString::fromLatin1(name), type, Dir::Input}; }

TZxParamDef result(Type type) { return {ZxReturnValueName, type, Dir::Result}; }

} // namespace

// Stored as an absolute path so that the paths built later do not depend on the process's current
// directory.
TQiraUpdateCentre::TQiraUpdateCentre(const QString &dir) : m_dir(QDir(dir).absolutePath())
{
    if (!QFileInfo(m_dir).isDir())
        throw EQiraRequestError(QStringLiteral("Папка обновлений \"%1\" не найдена").arg(dir));
}

QString TQiraUpdateCentre::newestVersion(const QString &productCode) const
{
    // A missing product folder lists no entries, so the result is then empty rather than an error.
    const QDir product(m_dir + u'/' + word(productCode, "ProdIdent"));
    QVersionNumber newest;
    QString newestText;
    // Every system folder counts, and the product-type prefix of an archive is not compared, so
    // the newest version of any type on any system wins.
    for (const QString &system : product.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir folder(product.filePath(system));
        for (const QString &name : folder.entryList({QStringLiteral("*.zip")}, QDir::Files)) {
            const QRegularExpressionMatch match = archivePattern().match(name);
            if (!match.hasMatch())
                continue;
            // Compared as version numbers, not as text, so "1.10" beats "1.9".
            const QVersionNumber version = QVersionNumber::fromString(match.captured(1));
            // The empty-text test accepts the first match whatever its value; a tie keeps the
            // archive found first, and the captured spelling is what gets returned.
            if (newestText.isEmpty() || version > newest) {
                newest = version;
                newestText = match.captured(1);
            }
        }
    }
    return newestText;
}

QString TQiraUpdateCentre::archivePath(const QString &productType, const QString &productCode, const QString &osCode,
                                       const QString &version) const
{
    const QString type = word(productType, "ProductType");
    const QString code = word(productCode, "PoductCode");
    const QString system = word(osCode, "OSCode");
    const QString number = ZxTrim(version);
    if (!versionPattern().match(number).hasMatch())
        throw EQiraRequestError(
            QiraServerText(
                QT_TRANSLATE_NOOP("QiraServer", "Параметр Version должен состоять из чисел через точку, а не \"%1\""))
                .arg(number.left(64)));
    // For type "client", code "app", system "win64" and version "2.1" this gives
    // DIR/app/win64/client-2.1.zip.
    const QString path = m_dir + u'/' + code + u'/' + system + u'/' + type + u'-' + number + QStringLiteral(".zip");
    // Only an existing regular file is accepted; a folder with the archive's name fails too.
    if (!QFileInfo(path).isFile())
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Обновления %1 %2 версии %3 для системы %4 нет"))
                .arg(code, type, number, system));
    return path;
}

void TQiraUpdateCentre::Register(TZxDispatcher &dispatcher)
{
    // Binds every method to ClassName, so each registration below gives only a name, its
    // parameters and a handler.
    const auto add = [&dispatcher](const char *name, const QList<TZxParamDef> &params,
                                   TZxRemoteMethod::THandler handler) {
        dispatcher.AddMethod(ClassName, QString::fromLatin1(name), params, std::move(handler));
    };
    add("GetVersion", {in("ProdIdent"), result(Type::String)}, [this](TZxCallContext &c) {
        c.Param(ZxReturnValueName).SetString(newestVersion(c.Param(QStringLiteral("ProdIdent")).AsString()));
    });
    add("GetFileUpdate", {in("ProductType"), in("PoductCode"), in("OSCode"), in("Version"), result(Type::String)},
        [this](TZxCallContext &c) {
            const auto text = [&c](const char *name) { return c.Param(QString::fromLatin1(name)).AsString(); };
            const QString path = archivePath(text("ProductType"), text("PoductCode"), text("OSCode"), text("Version"));
            // The path is stored before the file name is returned, so the name the client sees is
            // the archive that the later calls read.
            c.State<TQiraUpdateState>().path = path;
            c.Param(ZxReturnValueName).SetString(QFileInfo(path).fileName());
        });
    add("GetFileSizeUpdate", {result(Type::String)}, [](TZxCallContext &c) {
        const QFileInfo file(chosenPath(c));
        // The archive may have been removed since GetFileUpdate chose it, so its existence is
        // checked again. The size goes back as decimal text.
        if (!file.isFile())
            throw EQiraStoreError(
                QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Файл обновления %1 больше не опубликован"))
                    .arg(file.fileName()));
        c.Param(ZxReturnValueName).SetString(QString::number(file.size()));
    });
    add("GetFileFromServer", {in("PosFrom", Type::Int64), in("PosTo", Type::Int64), result(Type::Blob)},
        [](TZxCallContext &c) {
            const QString path = chosenPath(c);
            const qint64 from = c.Param(QStringLiteral("PosFrom")).AsLargeInt();
            const qint64 to = c.Param(QStringLiteral("PosTo")).AsLargeInt();
            // QiraRequireRange checks the requested range before any byte is read.
            QiraRequireRange(from, to);
            c.Param(ZxReturnValueName).SetBytes(QiraReadRange(path, from, to, QFileInfo(path).fileName()));
        });
    // The detached signature of the chosen archive; empty when none is published.
    add("GetFileSignatureUpdate", {result(Type::Blob)}, [](TZxCallContext &c) {
        QFile signature(chosenPath(c) + QStringLiteral(".sig"));
        QByteArray bytes;
        // A missing signature fails to open and an oversized one is not read, so in both cases the
        // reply is an empty blob rather than an error.
        if (signature.size() <= MaxSignatureSize && signature.open(QIODevice::ReadOnly))
            bytes = signature.readAll();
        c.Param(ZxReturnValueName).SetBytes(bytes);
    });
    // Called only after all five methods are added.
    dispatcher.OpenWithoutSignIn(ClassName);
}
