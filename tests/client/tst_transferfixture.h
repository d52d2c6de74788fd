/*
 * A test fixture for file transfers between the client data module and a real server. WireProxy
 * sits on loopback between them, passes each length-prefixed frame through, and records each
 * decoded call; a hook may rewrite a reply or drop the connection. RecordingView stands in for the
 * user interface and keeps every progress, settings and memo update in order. TransferServer
 * builds the server with two accounts and puts the proxy in front of it; its helpers seed
 * branches, files and grants and read stored content back. The free functions make reproducible
 * content, handle files on disk and read the error table.
 */
#pragma once

#include "dmqiraclientdatas.h"
#include "itemrec.h"
#include "qiraclientview.h"
#include "qiraserverfixture.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxremotemessage.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

// A loopback relay in front of the real server. It decodes every call the client sends
// and every reply, so that tests see exactly what went over the wire; a hook may change
// a reply, or cut the connection instead of answering, to inject a fault the real
// server would never make.
class WireProxy
{
public:
    struct Call
    {
        QString method; // "GetFilePart", without the class
        QList<TZxParam> params;

        // Matches names without regard to case and returns the first match, or nullptr when no
        // parameter has that name.
        const TZxParam *param(const QString &name) const
        {
            for (const TZxParam &p : params)
                if (p.Name().compare(name, Qt::CaseInsensitive) == 0)
                    return &p;
            return nullptr;
        }
        // Absent parameters give an empty string, -1 or empty bytes, so a real value of -1 looks
        // the same as a missing one.
        QString text(const QString &name) const { return param(name) ? param(name)->AsString() : QString(); }
        qint64 integer(const QString &name) const { return param(name) ? param(name)->AsLargeInt() : -1; }
        QByteArray bytes(const QString &name) const { return param(name) ? param(name)->AsBytes() : QByteArray(); }
    };
    // Runs on the relay's thread. Returns false to cut the connection instead of
    // passing the reply on.
    using ReplyHook = std::function<bool(const Call &call, TZxRemoteMessage &reply)>;

    // Blocks on the future until the acceptor thread has bound its listener, so port() is valid as
    // soon as the constructor returns.
    explicit WireProxy(quint16 upstreamPort) : m_upstream(upstreamPort)
    {
        std::promise<quint16> bound;
        std::future<quint16> port = bound.get_future();
        m_acceptor = std::thread([this, &bound] { accept(bound); });
        m_port = port.get();
    }

    // The acceptor is joined before the relays because only the acceptor thread adds to m_relays.
    // Relays notice m_stop within their 20 ms read waits once no buffered bytes remain.
    ~WireProxy()
    {
        m_stop = true;
        m_acceptor.join();
        for (std::thread &relay : m_relays)
            relay.join();
    }

    quint16 port() const { return m_port; }

    // Returns a copy taken under the lock. An empty method returns every call; otherwise the match
    // is exact and case-sensitive on the name without its class.
    QList<Call> calls(const QString &method = {}) const
    {
        QMutexLocker lock(&m_lock);
        if (method.isEmpty())
            return m_calls;
        QList<Call> found;
        for (const Call &call : m_calls)
            if (call.method == method)
                found.append(call);
        return found;
    }
    // Names come in the order the relays recorded the calls.
    QStringList methods() const
    {
        QStringList names;
        for (const Call &call : calls())
            names.append(call.method);
        return names;
    }
    // Only the record of calls is cleared; the hook stays in place.
    void clear()
    {
        QMutexLocker lock(&m_lock);
        m_calls.clear();
    }
    void setReplyHook(ReplyHook hook)
    {
        QMutexLocker lock(&m_lock);
        m_hook = std::move(hook);
    }
    // A cut passes the first half of the reply's frame on before closing.
    void setCutMidReply(bool midReply) { m_cutMidReply = midReply; }

    // The reply's "ReturnValue".
    static TZxParam *result(TZxRemoteMessage &reply)
    {
        // Returns a pointer into the reply, so a hook can change the return value in place before
        // the reply is encoded again.
        for (TZxParam &p : reply.Params)
            if (p.Name() == ZxReturnValueName)
                return &p;
        return nullptr;
    }

private:
    // Keeps raw descriptors instead of letting QTcpServer build sockets, so each QTcpSocket is
    // created in the relay thread that uses it.
    class Listener : public QTcpServer
    {
    public:
        std::vector<qintptr> pending;

    protected:
        void incomingConnection(qintptr handle) override { pending.push_back(handle); }
    };

    // Port 0 lets the system choose a free port, and that port is published before the loop
    // starts. The 20 ms wait lets the loop see m_stop.
    void accept(std::promise<quint16> &bound)
    {
        Listener listener;
        listener.listen(QHostAddress::LocalHost, 0);
        bound.set_value(listener.serverPort());
        while (!m_stop) {
            listener.waitForNewConnection(20);
            for (qintptr handle : listener.pending)
                m_relays.emplace_back([this, handle] { relay(handle); });
            listener.pending.clear();
        }
    }

    // A frame is a 4-byte big-endian length followed by that many payload bytes. For example, a
    // head of 00 00 01 00 reads 256 payload bytes, and a length of 0 gives an empty payload at
    // once.
    bool readFrame(QTcpSocket &socket, QByteArray &payload)
    {
        const auto readExactly = [this, &socket](qint64 count, QByteArray &out) {
            out.clear();
            while (out.size() < count) {
                // Once stopped or disconnected, bytes already buffered are still drained. The read
                // fails only when nothing is left, so a frame that arrived just before the peer
                // closed is not lost.
                if (m_stop || socket.state() != QAbstractSocket::ConnectedState)
                    if (socket.bytesAvailable() == 0)
                        return false;
                if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(20))
                    continue;
                out += socket.read(count - out.size());
            }
            return true;
        };
        QByteArray head;
        if (!readExactly(4, head))
            return false;
        return readExactly(qFromBigEndian<quint32>(head.constData()), payload);
    }

    // The head and payload go out in one write. The loop then keeps flushing until nothing is
    // pending or a 5 s wait fails.
    static void writeFrame(QTcpSocket &socket, const QByteArray &payload)
    {
        QByteArray head(4, '\0');
        qToBigEndian(quint32(payload.size()), head.data());
        socket.write(head + payload);
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) {
        }
    }

    // Each client connection gets its own upstream connection and runs one request–reply exchange
    // at a time. If the server does not accept within 5 s, the relay returns and the client socket
    // is closed when it goes out of scope.
    void relay(qintptr handle)
    {
        QTcpSocket client;
        client.setSocketDescriptor(handle);
        QTcpSocket upstream;
        upstream.connectToHost(QHostAddress::LocalHost, m_upstream);
        if (!upstream.waitForConnected(5000))
            return;
        QByteArray request;
        QByteArray reply;
        while (!m_stop && readFrame(client, request)) {
            std::optional<Call> call;
            try {
                // A frame that does not decode, or is not a call, is still forwarded but is not
                // recorded and never reaches the hook.
                const TZxRemoteMessage message = TZxRemoteMessage::Decode(request);
                if (message.Kind == TZxMessageKind::Call) {
                    // section(u'.', -1) keeps the text after the last dot, so "X.GetFilePart" is
                    // recorded as "GetFilePart".
                    call = Call{message.Method.section(u'.', -1), message.Params};
                    QMutexLocker lock(&m_lock);
                    m_calls.append(*call);
                }
            } catch (...) {
            }
            writeFrame(upstream, request);
            if (!readFrame(upstream, reply))
                break;
            // The hook is copied under the lock and run without it, so the hook itself may call
            // calls() or setReplyHook() without blocking on m_lock.
            ReplyHook hook;
            {
                QMutexLocker lock(&m_lock);
                hook = m_hook;
            }
            if (call && hook) {
                TZxRemoteMessage decoded = TZxRemoteMessage::Decode(reply);
                if (!hook(*call, decoded)) {
                    if (m_cutMidReply) {
                        QByteArray head(4, '\0');
                        qToBigEndian(quint32(reply.size()), head.data());
                        // Sends half of the whole frame. For a 100-byte reply the frame is 104
                        // bytes, so 52 go out: the 4-byte head and 48 payload bytes, and the
                        // client sees a truncated frame.
                        client.write((head + reply).left((reply.size() + 4) / 2));
                        client.waitForBytesWritten(5000);
                    }
                    break;
                }
                // Every hooked reply is encoded again from the decoded message, even when the hook
                // changed nothing.
                reply = decoded.Encode();
            }
            writeFrame(client, reply);
        }
        // Aborting both sockets ends the exchange on either side after a cut, a failed read or a
        // stop.
        client.abort();
        upstream.abort();
    }

    quint16 m_upstream;
    // This is the loopback port the proxy listens on; m_upstream is the server's port.
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    // Atomic because the test thread sets it while relay threads read it.
    std::atomic<bool> m_cutMidReply{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_relays;
    // Guards m_calls and m_hook. It is mutable so that the const calls() can lock it.
    mutable QMutex m_lock;
    QList<Call> m_calls;
    ReplyHook m_hook;
};

// A view that records what the data module shows: the progress panels, the settings
// page request, the error panel.
class RecordingView : public TQiraClientView
{
public:
    void ShowMess(bool visible) override { messVisible = visible; }
    QString SelectedTreeID() const override { return selectedTree; }
    // Reports no selection while selectedTree is empty; otherwise it hands back selectedRec with
    // its Id replaced by selectedTree.
    bool SelectedBranch(ItemRec &rec, QString &name) const override
    {
        if (selectedTree.isEmpty())
            return false;
        rec = selectedRec;
        rec.Id = selectedTree;
        name = selectedName;
        return true;
    }
    void ShowRepositorySettings() override { ++settingsShown; }
    // progressShows keeps every show and hide in order; progressVisible holds only the latest.
    void ShowFileProgress(bool visible) override
    {
        progressVisible = visible;
        progressShows.append(visible);
    }
    void SetProgressFileName(const QString &text) override { fileName = text; }
    void SetProgressTotalSize(const QString &text) override { totalSize = text; }
    void SetProgressSended(const QString &text) override { sended.append(text); }
    void SetProgressMax(int max) override { progressMax = max; }
    void SetProgressPosition(int position) override { positions.append(position); }
    QString KolRowsText() const override { return kolRows; }
    // Only the row count is kept, and the second argument is ignored. counted stays -1 until this
    // is called.
    void SetKolRowsResult(qint64 rows, double) override { counted = rows; }
    void ShowTotalProgress(bool visible) override
    {
        totalVisible = visible;
        totalShows.append(visible);
    }
    void SetTotalProgressText(const QString &text) override { totalTexts.append(text); }
    void SetTotalProgressMax(int max) override { totalMax = max; }
    void SetTotalProgressPosition(int position) override { totalPositions.append(position); }
    void ShowMemo(bool visible) override { memoVisible = visible; }
    void ClearMemo() override { memo.clear(); }
    void AddMemoLine(const QString &line) override { memo.append(line); }

    // Resets only the file progress records; total progress, memo and settings counts are kept.
    void clearProgress()
    {
        progressShows.clear();
        sended.clear();
        positions.clear();
        fileName.clear();
        totalSize.clear();
        progressMax = 0;
    }

    bool messVisible = false;
    QString selectedTree;
    ItemRec selectedRec;
    QString selectedName;
    int settingsShown = 0;
    bool progressVisible = false;
    QList<bool> progressShows;
    QString fileName;
    QString totalSize;
    QStringList sended;
    int progressMax = 0;
    QList<int> positions;
    // Returned as the row-count text the data module reads.
    QString kolRows = QStringLiteral("50");
    qint64 counted = -1;
    bool totalVisible = false;
    QList<bool> totalShows;
    QStringList totalTexts;
    int totalMax = 0;
    QList<int> totalPositions;
    bool memoVisible = false;
    QStringList memo;
};

// The real server with an administrator and an ordinary user ("admin"/"admin",
// "user"/"user", role 2), reached through a wire proxy.
class TransferServer
{
public:
    // Members are built in declaration order, server, then admin, then proxy, so the proxy can
    // take the server's port. Destruction runs in reverse, so the relays are joined before the
    // server goes away.
    TransferServer() : server(false, fastHashing())
    {
        admin = server.addAdminAndUser();
        proxy = std::make_unique<WireProxy>(server.host->TcpPort());
    }

    static TQiraStoreOptions fastHashing()
    {
        TQiraStoreOptions options;
        // Fewer iterations make each password hash cheaper, so sign-ins in tests stay quick.
        options.passwordIterations = 10;
        return options;
    }

    // Connection settings that go through the proxy.
    TConnectDs connectDs(const QString &login, const QString &repository = {}) const
    {
        // The password is the login itself, and the port is swapped for the proxy's so all traffic
        // passes through it.
        TConnectDs info = server.connectDs(login, login);
        info.Port = proxy->port();
        info.DirProj = repository;
        return info;
    }

    // A data module signed in through the proxy, the proxy's record of calls cleared.
    std::unique_ptr<TdmQiraClientDatas> signIn(TQiraClientView *view, const QString &login, const QString &repository = {})
    {
        auto data = std::make_unique<TdmQiraClientDatas>(view);
        // A failed sign-in aborts the whole run with qFatal. After success the record is cleared,
        // so tests see only the calls made after sign-in.
        if (!data->Auth(connectDs(login, repository)))
            qFatal("sign-in as %s failed", qPrintable(login));
        proxy->clear();
        return data;
    }

    QString addBranch(const QString &name, const QString &parent = {})
    {
        const QString id = NewID();
        server.store->insertBranch(admin, id, parent, name);
        return id;
    }

    static TQiraRowChange fileRow(const QString &fileId, const QString &branch, const QString &name,
                                  const QString &ext, const QVariantMap &more = {})
    {
        // The row is inserted with del 0. Entries in more override or add columns; for example,
        // {"del", 1} marks the file deleted.
        TQiraRowChange row;
        row.state = TQiraRowChange::State::Inserted;
        row.values = {{QStringLiteral("fileid"), fileId},
                      {QStringLiteral("treeid"), branch},
                      {QStringLiteral("filename"), name},
                      {QStringLiteral("fileext"), ext},
                      {QStringLiteral("del"), 0}};
        for (auto it = more.begin(); it != more.end(); ++it)
            row.values.insert(it.key(), it.value());
        return row;
    }

    // A file with content; its identifier.
    QString addFile(const QString &branch, const QString &name, const QString &ext, const QByteArray &content)
    {
        const QString id = NewID();
        // The file row is applied first, and its content is then stored as a version of that file.
        server.store->applyFileChanges(admin, {fileRow(id, branch, name, ext)});
        server.store->storeVersion(admin, id, content);
        return id;
    }

    // A grant on the branch for the ordinary user: reading, and writing files or not.
    void grant(const QString &branch, bool write)
    {
        TQiraRowChange row;
        row.state = TQiraRowChange::State::Inserted;
        // Reading of branch and files is always granted; write toggles both wtree and wfile. Admin
        // and own-file rights stay 0, and the role is left empty.
        row.values = {{QStringLiteral("tree_rightid"), NewID()}, {QStringLiteral("TreeID"), branch},
                      {QStringLiteral("username"), QStringLiteral("user")}, {QStringLiteral("roleid"), QString()},
                      {QStringLiteral("rtree"), 1}, {QStringLiteral("wtree"), write ? 1 : 0}, {QStringLiteral("admtree"), 0},
                      {QStringLiteral("rfile"), 1}, {QStringLiteral("wfile"), write ? 1 : 0}, {QStringLiteral("rmyfile"), 0}};
        server.store->applyGrantChanges(admin, {row});
    }

    // The files of one branch as the server lists them, deleted ones included, by name.
    TQiraRowSet filesIn(const QString &branch)
    {
        TQiraFilter filter;
        filter.TreeID = branch;
        filter.IsShowDel = true;
        filter.KolRows = 100000;
        filter.order = QStringLiteral("f.filename");
        return server.store->files(admin, filter, QStringLiteral("iqFileList"));
    }

    // The stored content of a file, read through the store.
    QByteArray content(const QString &fileId)
    {
        const qint64 size = server.store->fileSize(admin, fileId);
        QByteArray all;
        // Reads 16 MiB parts with an inclusive end. A size of 20,000,000 is read as 0..16777215
        // and then 16777216..19999999; a size of 0 reads nothing.
        for (qint64 from = 0; from < size; from += 1 << 24)
            all += server.store->readFilePart(admin, fileId, from, qMin(from + (1 << 24), size) - 1);
        return all;
    }

    QiraServerFixture server;
    TQiraSession admin;
    std::unique_ptr<WireProxy> proxy;
};

inline QByteArray randomBytes(qint64 size, quint32 seed)
{
    // The same seed always gives the same bytes. Whole 32-bit words are filled first and the
    // remaining bytes one at a time; a size of 10 gives two words (8 bytes) and then bytes 8 and
    // 9.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), int(size / 4));
    for (qint64 i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(generator.generate());
    return bytes;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first. A failed open or a short write aborts the run.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Every file under a folder, relative to it.
inline QStringList filesUnder(const QString &folder)
{
    QStringList found;
    QDir dir(folder);
    // Hidden entries are included and subfolders are walked recursively, with their names joined
    // by '/'. Empty folders add nothing to the list.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.isDir()) {
            for (const QString &inner : filesUnder(info.filePath()))
                found.append(info.fileName() + u'/' + inner);
        } else {
            found.append(info.fileName());
        }
    }
    return found;
}

// The error table's rows, newest first, as "title\ntext".
inline QStringList errorRows(TdmQiraClientDatas &data)
{
    QStringList rows;
    TZxDataset &errors = *data.mtErrors;
    // Looks up the field index by name for each row and reads the cell through RowValue, joining
    // title and text with a newline.
    for (int row = 0; row < errors.RecordCount(); ++row)
        rows.append(errors.RowValue(row, errors.FieldByName(QStringLiteral("Title")).Index()).toString() + u'\n'
                    + errors.RowValue(row, errors.FieldByName(QStringLiteral("MessErr")).Index()).toString());
    return rows;
}
