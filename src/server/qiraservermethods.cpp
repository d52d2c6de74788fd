/*
 * Maps the remote method names of QiraServerClass onto calls to a TQiraStore. Register adds each
 * method with its parameter list to a dispatcher. Each handler reads its parameters from the call
 * context, derives the store session from the connection's session info, calls the store, and
 * writes into the return parameter. Per-connection TQiraClientState carries two things between
 * calls: the last iqFiles filter, which RefreshFiles reuses, and one pending upload shared by
 * PutBigFileToServer, NewChange and EndChange. Malformed input is refused with EQiraRequestError
 * and a translated message that names the parameter.
 */
#include "qiraservermethods.h"

#include "qiraauthenticator.h"
#include "qiraclientstate.h"
#include "qiradatasetcodec.h"
#include "qiraerrors.h"
#include "qirapreviewmaker.h"
#include "qirarights.h"
#include "qiraserverclass.h"
#include "qiraservertext.h"
#include "qirastore.h"
#include "zxbase.h"
#include "zxerror.h"
#include "zxcallcontext.h"
#include "zxdispatcher.h"
#include "zxversion.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace {

using Type = TZxParamType;
using Dir = TZxParamDir;

TZxParamDef in(const char *name, Type type = Type::String)
{
    // Parameters default to string type and input direction. Most methods take only string inputs.
    return {QString::fromLatin1(name), type, Dir::Input};
}

// Every method's result uses the name ZxReturnValueName, which the setResult overloads write to.
TZxParamDef result(Type type) { return {ZxReturnValueName, type, Dir::Result}; }

// The store session is rebuilt from the connection's session info on every call. Anything Hello
// changes in that info affects the calls that follow.
TQiraSession session(TZxCallContext &c) { return TQiraAuthenticator::storeSession(c.Session()); }

QString text(TZxCallContext &c, const char *name) { return c.Param(QString::fromLatin1(name)).AsString(); }

// An input the method cannot do without: null is refused rather than read as 0.
const TZxParam &required(TZxCallContext &c, const char *name)
{
    const TZxParam &param = c.Param(QString::fromLatin1(name));
    // Methods use this only for values whose null would otherwise read as 0, such as positions,
    // sizes or the Del flag.
    if (param.IsNull())
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Не передан параметр %1")).arg(QString::fromLatin1(name)));
    return param;
}

void setResult(TZxCallContext &c, const QString &value) { c.Param(ZxReturnValueName).SetString(value); }
void setResult(TZxCallContext &c, const QByteArray &value) { c.Param(ZxReturnValueName).SetBytes(value); }
void setResult(TZxCallContext &c, bool value) { c.Param(ZxReturnValueName).SetBoolean(value); }

// The records' decoders take any text and report what is not JSON to the message
// hooks; the server refuses it instead, naming the parameter.
QString jsonObject(TZxCallContext &c, const char *name)
{
    // The text is returned, not the parsed document, and the decoders parse it again. Anything
    // that parses but is not an object, such as "[1]" or "42", gets the second message instead of
    // a parse error.
    const QString json = required(c, name).AsString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (!document.isObject())
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Параметр %1 должен быть объектом JSON: %2"))
                .arg(QString::fromLatin1(name),
                     error.error != QJsonParseError::NoError
                         ? error.errorString()
                         : QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "передано другое значение"))));
    return json;
}

TQiraFilter filterOf(TZxCallContext &c)
{
    try {
        // A decoding failure inside a valid JSON object is reported as a request error, so the
        // client sees it the same way as bad JSON.
        return DecodeQiraFilter(jsonObject(c, "QiraFilter"));
    } catch (const EConvertError &error) {
        throw EQiraRequestError(error.message());
    }
}

// A byte count sent as decimal text.
qint64 decimalText(TZxCallContext &c, const char *name)
{
    // The text is trimmed first, so " 1024 " gives 1024. "-5", "12kb" and an empty string are
    // refused, and the echoed value is cut to 40 characters.
    const QString value = ZxTrim(required(c, name).AsString());
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < 0)
        throw EQiraRequestError(
            QiraServerText(
                QT_TRANSLATE_NOOP("QiraServer", "Параметр %1 должен быть неотрицательным целым числом, а не \"%2\""))
                .arg(QString::fromLatin1(name), value.left(40)));
    return number;
}

QList<TQiraRowChange> changesOf(TZxCallContext &c, const QStringList &tables)
{
    // The accepted table names travel with the stream bytes, so each Stream* method limits which
    // tables it takes.
    return TQiraDatasetCodec::changes(required(c, "AStream").AsBytes(), tables);
}

TQiraUpload &uploadOf(TZxCallContext &c, const TQiraStore &store)
{
    // The upload is created on first use and kept in the connection's state. Later chunk and
    // change calls on the same connection then work on the same object.
    TQiraClientState &state = c.State<TQiraClientState>();
    if (!state.upload)
        state.upload = store.newUpload();
    return *state.upload;
}

// StreamPostFiles and StreamPostFileList both accept rows from either table.
const QStringList fileTables{QStringLiteral("iqFiles"), QStringLiteral("iqFileList")};

} // namespace

// The store is held by reference, so it must outlive this object and its registered handlers.
TQiraServerMethods::TQiraServerMethods(TQiraStore &store, QString protocol)
    : m_store(store), m_protocol(std::move(protocol))
{
}

QString TQiraServerMethods::Version() { return Tzxversion().Version; }

void TQiraServerMethods::Register(TZxDispatcher &dispatcher)
{
    // Every method is added under QiraServerClass.
    const auto add = [&dispatcher](const char *name, const QList<TZxParamDef> &params,
                                   TZxRemoteMethod::THandler handler) {
        dispatcher.AddMethod(QiraServerClass, QString::fromLatin1(name), params, std::move(handler));
    };
    // Handlers capture this or a reference to the store. Both must stay alive as long as the
    // dispatcher can call them.
    TQiraStore &store = m_store;

    // --- session -----------------------------------------------------------------------
    add("getVersion", {result(Type::String)}, [](TZxCallContext &c) { setResult(c, Version()); });
    // ConnectInfo is input-output: hello writes the completed record back into it.
    add("Hello", {{QStringLiteral("ConnectInfo"), Type::String, Dir::InputOutput}, result(Type::Boolean)},
        [this](TZxCallContext &c) { hello(c); });
    add("GetNow", {result(Type::Timestamp)},
        [&store](TZxCallContext &c) { c.Param(ZxReturnValueName).SetDateTime(store.now()); });
    add("GetRights", {in("TreeID"), result(Type::String)}, [&store](TZxCallContext &c) {
        setResult(c, TQiraRights::json(store.rights(session(c), text(c, "TreeID"))));
    });
    // The object name is trimmed before lookup.
    add("GetSQL", {in("ObjName"), result(Type::String)},
        [&store](TZxCallContext &c) { setResult(c, store.sqlText(ZxTrim(text(c, "ObjName")))); });

    // --- file list -----------------------------------------------------------------------
    add("GetFiles", {in("QiraFilter"), result(Type::Blob)},
        [this](TZxCallContext &c) { getFiles(c, QStringLiteral("iqFiles")); });
    // This takes the same path as GetFiles with a different table name. Only the iqFiles listing
    // is remembered for RefreshFiles.
    add("GetFileList", {in("QiraFilter"), result(Type::Blob)},
        [this](TZxCallContext &c) { getFiles(c, QStringLiteral("iqFileList")); });
    // TotalSize is an output parameter filled as text alongside the row count.
    add("GetKolRows",
        {in("QiraFilter"), {QStringLiteral("TotalSize"), Type::String, Dir::Output}, result(Type::String)},
        [this](TZxCallContext &c) { getKolRows(c); });
    add("RefreshFiles", {result(Type::Blob)}, [this](TZxCallContext &c) { refreshFiles(c); });
    // StreamPostFiles and StreamPostFileList take the same path.
    add("StreamPostFiles", {in("AStream", Type::Blob)},
        [&store](TZxCallContext &c) { store.applyFileChanges(session(c), changesOf(c, fileTables)); });
    add("StreamPostFileList", {in("AStream", Type::Blob)},
        [&store](TZxCallContext &c) { store.applyFileChanges(session(c), changesOf(c, fileTables)); });
    add("FizDelFile", {in("FileID")},
        [&store](TZxCallContext &c) { store.purgeFile(session(c), text(c, "FileID")); });

    // --- names and transfer --------------------------------------------------------------
    add("GetClientFileName", {in("FileID"), result(Type::String)},
        [&store](TZxCallContext &c) { setResult(c, store.clientFileName(session(c), text(c, "FileID"))); });
    // IsExcept is read as a boolean and passed through to the store as it is.
    add("GetServerFileName", {in("FileID"), in("IsExcept", Type::Boolean), result(Type::String)},
        [&store](TZxCallContext &c) {
            setResult(c, store.serverFileName(session(c), text(c, "FileID"),
                                              c.Param(QStringLiteral("IsExcept")).AsBoolean()));
        });
    add("GetFileSizeServer", {in("FileID"), result(Type::String)}, [&store](TZxCallContext &c) {
        setResult(c, QString::number(store.fileSize(session(c), text(c, "FileID"))));
    });
    // PosFrom and PosTo go through required, so a missing bound is refused rather than read as 0.
    add("GetFilePart", {in("FileID"), in("PosFrom", Type::Int64), in("PosTo", Type::Int64), result(Type::Blob)},
        [&store](TZxCallContext &c) {
            setResult(c, store.readFilePart(session(c), text(c, "FileID"), required(c, "PosFrom").AsLargeInt(),
                                            required(c, "PosTo").AsLargeInt()));
        });
    // Stream is input-output, which is why putBigFileToServer clears it before replying.
    add("PutBigFileToServer",
        {in("FileID"), {QStringLiteral("Stream"), Type::Blob, Dir::InputOutput}, in("FileSize"), in("Status"),
         result(Type::String)},
        [this](TZxCallContext &c) { putBigFileToServer(c); });
    add("NewChange", {in("FileHistInfo"), result(Type::String)}, [this](TZxCallContext &c) { newChange(c); });
    add("EndChange", {in("FileHistInfo"), result(Type::String)}, [this](TZxCallContext &c) { endChange(c); });

    // --- history and previews ----------------------------------------------------------
    add("GetHistory", {in("FileID"), result(Type::Blob)}, [&store](TZxCallContext &c) {
        setResult(c, TQiraDatasetCodec::image(store.history(session(c), text(c, "FileID"))));
    });
    add("GetHistoryFilePart",
        {in("HistID"), in("PosFrom", Type::Int64), in("PosTo", Type::Int64),
         {QStringLiteral("FileSize"), Type::String, Dir::Output}, result(Type::Blob)},
        [&store](TZxCallContext &c) {
            // readVersionPart fills size through the reference, and it is returned as decimal text
            // in FileSize.
            qint64 size = 0;
            setResult(c, store.readVersionPart(session(c), text(c, "HistID"), required(c, "PosFrom").AsLargeInt(),
                                               required(c, "PosTo").AsLargeInt(), size));
            c.Param(QStringLiteral("FileSize")).SetString(QString::number(size));
        });
    add("CreatePreview", {in("FileID")}, [this](TZxCallContext &c) { createPreview(c); });

    // --- tree ----------------------------------------------------------------------------
    add("GetTree", {in("ParentID"), in("IsShowDel", Type::Boolean), result(Type::Blob)}, [&store](TZxCallContext &c) {
        setResult(c, TQiraDatasetCodec::image(store.tree(session(c), text(c, "ParentID"),
                                                         c.Param(QStringLiteral("IsShowDel")).AsBoolean())));
    });
    add("InsNode", {in("NewTreeID"), in("ParentTreeID"), in("NodeText")}, [&store](TZxCallContext &c) {
        store.insertBranch(session(c), text(c, "NewTreeID"), text(c, "ParentTreeID"), text(c, "NodeText"));
    });
    add("SetNodeText", {in("TreeID"), in("NewText")}, [&store](TZxCallContext &c) {
        store.renameBranch(session(c), text(c, "TreeID"), text(c, "NewText"));
    });
    // Del goes through required, so a null flag is refused rather than read as 0.
    add("DelNode", {in("TreeID"), in("Del", Type::Int32)}, [&store](TZxCallContext &c) {
        store.markBranchDeleted(session(c), text(c, "TreeID"), required(c, "Del").AsInteger());
    });
    add("DelNodeFull", {in("TreeID")},
        [&store](TZxCallContext &c) { store.purgeBranch(session(c), text(c, "TreeID")); });
    add("MoveNode", {in("TreeID"), in("NewParentID")}, [&store](TZxCallContext &c) {
        store.moveBranch(session(c), text(c, "TreeID"), text(c, "NewParentID"));
    });
    add("FindTree", {in("TreeID"), result(Type::String)},
        [&store](TZxCallContext &c) { setResult(c, store.branchPath(session(c), text(c, "TreeID"))); });
    add("SearchNode", {in("ParentID"), in("NodeName"), result(Type::String)}, [&store](TZxCallContext &c) {
        setResult(c, store.findChild(session(c), text(c, "ParentID"), text(c, "NodeName")));
    });

    // TreeIDs is split on commas, so "a,b" gives ["a","b"]. An empty string gives a list with one
    // empty element.
    add("SearchTree", {in("NodeName"), in("TreeIDs"), result(Type::Blob)}, [&store](TZxCallContext &c) {
        setResult(c, TQiraDatasetCodec::image(store.searchBranches(session(c), text(c, "NodeName"),
                                                                   text(c, "TreeIDs").split(u','))));
    });

    // --- administration tables ---------------------------------------------------------
    add("GetExludeFiles", {result(Type::Blob)},
        [&store](TZxCallContext &c) { setResult(c, TQiraDatasetCodec::image(store.tabuFiles(session(c)))); });
    // Each administration stream accepts only its own table name.
    add("StreamTabuFiles", {in("AStream", Type::Blob)}, [&store](TZxCallContext &c) {
        store.applyTabuChanges(session(c), changesOf(c, {QStringLiteral("iqTabuFiles")}));
    });
    add("GetRoles", {result(Type::Blob)},
        [&store](TZxCallContext &c) { setResult(c, TQiraDatasetCodec::image(store.roles(session(c)))); });
    add("StreamPostRole", {in("AStream", Type::Blob)}, [&store](TZxCallContext &c) {
        store.applyRoleChanges(session(c), changesOf(c, {QStringLiteral("iqRoles")}));
    });
    add("GetUsers", {result(Type::Blob)},
        [&store](TZxCallContext &c) { setResult(c, TQiraDatasetCodec::image(store.users(session(c)))); });
    add("StreamPostUsers", {in("AStream", Type::Blob)}, [&store](TZxCallContext &c) {
        store.applyUserChanges(session(c), changesOf(c, {QStringLiteral("iqUsers")}));
    });
    add("GetTreeRight", {in("TreeID"), result(Type::Blob)}, [&store](TZxCallContext &c) {
        setResult(c, TQiraDatasetCodec::image(store.treeGrants(session(c), text(c, "TreeID"))));
    });
    add("StreamPostTreeright", {in("AStream", Type::Blob)}, [&store](TZxCallContext &c) {
        store.applyGrantChanges(session(c), changesOf(c, {QStringLiteral("iqTreeright")}));
    });
}

// The client sends the record it knows (login and password digest) and reads back the
// completed one. The answer is true only when that login is the connection's and the
// user may still sign in with that digest: an account switched off since the connect is
// no longer signed in.
void TQiraServerMethods::hello(TZxCallContext &c)
{
    TZxParam &param = c.Param(QStringLiteral("ConnectInfo"));
    // A null parameter is read as empty text. Text that is not a JSON object leaves record at its
    // defaults, including an empty login.
    const QString sent = param.IsNull() ? QString() : param.AsString();
    TZxSessionInfo record;
    if (QJsonDocument::fromJson(sent.toUtf8()).isObject())
        record = DecodeZxSessionInfo(sent);
    TZxSessionInfo &connection = c.Session();
    bool signedIn = false;
    // Only the sent login is trimmed, and it must match the connection's login exactly.
    if (ZxTrim(record.Login) == connection.Login) {
        try {
            // Sign-in uses the connection's login with the sent digest. Only EQiraAuthError is
            // caught here and turned into a false result; any other store error propagates to the
            // caller.
            const TQiraSession fresh = m_store.signIn(connection.Login, record.PasswdMd5);
            // The connection's info is replaced, so role changes made since the connect apply to
            // later calls.
            connection = TQiraAuthenticator::sessionInfo(fresh);
            signedIn = true;
        } catch (const EQiraAuthError &) {
        }
    }
    if (signedIn) {
        record.Login = connection.Login;
        record.UserID = connection.UserID;
        record.RoleID = connection.RoleID;
        record.RoleName = connection.RoleName;
    } else {
        // Nothing of the account for a refused registration, least of all a role.
        record.UserID.clear();
        record.RoleID.clear();
        record.RoleName.clear();
        // The connection loses its role as well as the reply, so later calls on this connection
        // carry no role.
        connection.RoleID.clear();
        connection.RoleName.clear();
    }
    // Protocol is always the transport's own label, whatever the client sent.
    record.Protocol = m_protocol;
    // The record goes back to the client whether or not the sign-in succeeded.
    param.SetString(GetZxSessionInfo(record));
    setResult(c, signedIn);
}

void TQiraServerMethods::getFiles(TZxCallContext &c, const QString &tableName)
{
    const TQiraFilter filter = filterOf(c);
    const TQiraRowSet rows = m_store.files(session(c), filter, tableName);
    setResult(c, TQiraDatasetCodec::image(rows));
    // The filter is stored only after the listing has succeeded, so a failing call keeps the
    // previous one for RefreshFiles.
    if (tableName == QStringLiteral("iqFiles"))
        c.State<TQiraClientState>().lastList = filter;
}

void TQiraServerMethods::getKolRows(TZxCallContext &c)
{
    const TQiraFileCount count = m_store.countFiles(session(c), filterOf(c));
    // The size is formatted with three decimals, so 1.5 becomes "1.500". The row count is returned
    // as plain decimal text.
    c.Param(QStringLiteral("TotalSize")).SetString(QString::number(count.totalKb, 'f', 3));
    setResult(c, QString::number(count.rows));
}

void TQiraServerMethods::refreshFiles(TZxCallContext &c)
{
    const std::optional<TQiraFilter> &last = c.State<TQiraClientState>().lastList;
    if (!last)
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Список файлов еще не запрашивался: обновлять нечего")));
    // The saved filter is re-run under the caller's current session, so rights are checked again.
    setResult(c, TQiraDatasetCodec::image(m_store.files(session(c), *last, QStringLiteral("iqFiles"))));
}

void TQiraServerMethods::putBigFileToServer(TZxCallContext &c)
{
    TZxParam &stream = c.Param(QStringLiteral("Stream"));
    // The chunk is copied out before Clear empties the parameter.
    const QByteArray chunk = stream.AsBytes();
    // An input-output parameter goes back in the reply: the chunk is not sent back.
    stream.Clear();
    // A bad FileSize is refused after the stream has already been cleared, so no chunk is echoed
    // back in the error reply either.
    const qint64 declared = decimalText(c, "FileSize");
    const qint64 held = m_store.putChunk(session(c), uploadOf(c, m_store), text(c, "FileID"), chunk, declared,
                                         text(c, "Status"));
    // The store's returned byte count goes back as decimal text.
    setResult(c, QString::number(held));
}

void TQiraServerMethods::newChange(TZxCallContext &c)
{
    const TQiraHistoryInfo info = DecodeQiraHistoryInfo(jsonObject(c, "FileHistInfo"));
    m_store.beginChange(session(c), uploadOf(c, m_store), info);
    // The reply re-encodes the decoded info, not the text the client sent.
    setResult(c, GetQiraHistoryJson(info));
}

void TQiraServerMethods::endChange(TZxCallContext &c)
{
    const TQiraHistoryInfo info = DecodeQiraHistoryInfo(jsonObject(c, "FileHistInfo"));
    // The reply is the info the store returns from finishing the change.
    setResult(c, GetQiraHistoryJson(m_store.endChange(session(c), uploadOf(c, m_store), info)));
}

void TQiraServerMethods::createPreview(TZxCallContext &c)
{
    const TQiraSession user = session(c);
    // The id is trimmed here, and the store's own fileId is used for the lookups that follow.
    const QString fileId = ZxTrim(text(c, "FileID"));
    const TQiraFileContent content = m_store.currentContent(user, fileId);
    // An empty content key means no version has been saved, so there is nothing to render.
    if (content.contentKey.isEmpty())
        throw EQiraRequestError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer",
                                             "У файла \"%1\" еще нет сохраненной версии: миниатюру не из чего сделать"))
                .arg(fileId));
    const QString path = m_store.contentPath(content);
    if (path.isEmpty() || !QFileInfo::exists(path))
        throw EQiraStoreError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Содержимое файла \"%1\" не найдено в хранилище"))
                .arg(fileId));
    // This single-file filter includes deleted files, so a file marked deleted can still get a
    // preview. The row is read only for its extension.
    TQiraFilter one;
    one.FileID = content.fileId;
    one.IsShowDel = true;
    const TQiraRowSet row = m_store.files(user, one, QStringLiteral("iqFiles"));
    // Rendering may take time, which is why the content key is checked again before the preview is
    // saved.
    const QByteArray png = TQiraPreviewMaker::make(path, row.value(0, QStringLiteral("fileext")).toString());
    // A version checked in meanwhile has dropped the old preview; this one would show
    // the version before it.
    if (m_store.currentContent(user, fileId).contentKey != content.contentKey)
        throw EQiraLockError(
            QiraServerText(QT_TRANSLATE_NOOP("QiraServer", "Файл \"%1\" изменился, пока делалась миниатюра; повторите"))
                .arg(fileId));
    // The preview is stored under the store's id for the file.
    m_store.setPreview(user, content.fileId, png);
}
