/*
 * Tests chunked file transfer between the client data module and a TransferServer whose WireProxy
 * logs every remote call and can alter, refuse or cut replies. Downloads ask for GetFilePart
 * ranges stepping by MiB; uploads send PutBigFileToServer chunks of up to 10 MiB between NewChange
 * and EndChange, and tests check ranges, statuses, contents byte for byte, the progress panel and
 * failure handling. The server, root and branch are made once for the whole case; each test gets a
 * new local folder and a reset RecordingView, signs in a fresh client, and cleanup removes any
 * reply hook and empties the proxy's log so no test sees another's calls.
 */
#include "tst_transferfixture.h"

#include "recordingresponder.h"
#include "zxremoteerror.h"
#include "zxinifile.h"
#include "zxroot.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Byte count of one mebibyte; download ranges step by this amount and upload chunk sizes are
// multiples of it.
constexpr qint64 MiB = 1048576;

using Range = QPair<qint64, qint64>;
using Ranges = QList<Range>;

// Lists PosFrom and PosTo of every GetFilePart call in the order the proxy logged them, so tests
// can check the first and last ranges, gaps, overlaps and where a resume starts.
Ranges downloadRanges(const WireProxy &proxy)
{
    Ranges ranges;
    for (const WireProxy::Call &call : proxy.calls(QStringLiteral("GetFilePart")))
        ranges.append({call.integer(QStringLiteral("PosFrom")), call.integer(QStringLiteral("PosTo"))});
    return ranges;
}

// "Start 10485760" for each chunk sent.
QStringList uploadChunks(const WireProxy &proxy)
{
    QStringList chunks;
    for (const WireProxy::Call &call : proxy.calls(QStringLiteral("PutBigFileToServer")))
        chunks.append(call.text(QStringLiteral("Status")) + u' ' + QString::number(call.bytes(QStringLiteral("Stream")).size()));
    return chunks;
}

} // namespace

// Files travel in chunks between the client and the real server: exact ranges and
// statuses, byte-for-byte contents, the progress panel, and the faults a broken server
// or connection makes.
class TestTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void progressScale_data();
    void progressScale();
    void download_data();
    void download();
    void upload_data();
    void upload();
    void singleChunkBarFollowsBytes();
    void windowStaysResponsive();
    void shortChunkIsReported();
    void droppedConnectionLeavesNoCopy();
    void sessionRenewedMidDownloadLeavesNoCopy();
    void cutFetchResumes();
    void partialOfAnotherVersionIsNotUsed();
    void uploadOfMissingFile();
    void changeBracketOfEmptyFile();

private:
    TdmQiraClientDatas &signIn();
    // Fetches the file into the repository with the connection dropped in the middle of
    // the third chunk's reply, 40 % into a 5 MiB file; the bytes served before the drop.
    qint64 fetchCutAtThirdChunk(TdmQiraClientDatas &data, const QString &fileId);
    // From now on, counts the bytes of every GetFilePart reply into served.
    void countServed(std::atomic<qint64> &served);

    // Made once in initTestCase and shared; tests add their own files to it, so file names differ
    // between tests.
    std::unique_ptr<TransferServer> m_server;
    std::unique_ptr<Tzxroot> m_root;
    std::unique_ptr<TdmQiraClientDatas> m_data;
    std::unique_ptr<QTemporaryDir> m_local;
    // Records what the client asks the view to show; reassigned in init so progress lists and
    // flags start empty for each test.
    RecordingView m_view;
    QTemporaryDir m_settings;
    // Branch created once in initTestCase; every test adds its files under it.
    QString m_branch;
};

void TestTransfer::initTestCase()
{
    // The settings path is set before Init so the root starts with this case's own file; unlike
    // the sign-in tests, this root lives for the whole case.
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root = std::make_unique<Tzxroot>();
    m_root->Init();
    m_server = std::make_unique<TransferServer>();
    m_branch = m_server->addBranch(QStringLiteral("Передача"));
}

void TestTransfer::init()
{
    m_local = std::make_unique<QTemporaryDir>();
    m_view = RecordingView();
    // An empty hook passes every reply on unchanged.
    m_server->proxy->setReplyHook({});
}

void TestTransfer::cleanup()
{
    // Hook and log are cleared once the client is gone, so the next test starts with an unaltered,
    // empty proxy.
    m_data.reset();
    m_server->proxy->setReplyHook({});
    m_server->proxy->clear();
}

TdmQiraClientDatas &TestTransfer::signIn()
{
    m_data = std::make_unique<TdmQiraClientDatas>(&m_view);
    // qFatal ends the whole run, since no test in this case can go on without a signed-in client.
    if (!m_data->Auth(m_server->connectDs(QStringLiteral("admin"), m_local->path())))
        qFatal("sign-in failed");
    // The sign-in's own calls are dropped from the log, so methods() and calls() later hold only
    // the test's transfer calls.
    m_server->proxy->clear();
    return *m_data;
}

// ProgressScale maps pos out of max onto 0..0x7FFFFFFE, the bar maximum the view receives,
// rounding halves to even, and max 0 gives 0. Example: 1024 of 1048576 is 1/1024 of 2147483646,
// which is 2097151.998, rounded to 2097152.
void TestTransfer::progressScale_data()
{
    QTest::addColumn<qint64>("pos");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing to scale") << qint64(0) << qint64(0) << 0;
    QTest::newRow("start") << qint64(0) << qint64(9) << 0;
    QTest::newRow("end") << qint64(9) << qint64(9) << 0x7FFFFFFE;
    QTest::newRow("end of two") << qint64(1) << qint64(1) << 0x7FFFFFFE;
    QTest::newRow("half of three") << qint64(1) << qint64(2) << 1073741823;
    // 1/4 of the range is 536870911.5: the half goes to the even neighbour
    QTest::newRow("tie to even") << qint64(1) << qint64(4) << 536870912;
    QTest::newRow("bytes of a chunk") << qint64(1024) << qint64(1048576) << 2097152;
}

void TestTransfer::progressScale()
{
    QFETCH(qint64, pos);
    QFETCH(qint64, max);
    QFETCH(int, expected);
    QCOMPARE(TdmQiraClientDatas::ProgressScale(pos, max), expected);
}

// The first range asks for 0 to MiB and each next one starts one past the previous PosTo, so a 2
// MiB file needs {0, MiB} and {MiB+1, 2 MiB}; a file one byte over a multiple gets a last range
// whose PosFrom equals PosTo; an empty file makes no call, so its last value is never read.
void TestTransfer::download_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Ranges>("first");  // the first ranges asked for
    QTest::addColumn<Range>("last");
    QTest::addColumn<int>("calls");
    QTest::newRow("empty: no call") << qint64(0) << Ranges{} << Range{-1, -1} << 0;
    QTest::newRow("one chunk exactly") << qint64(MiB) << Ranges{{0, MiB}} << Range{0, MiB} << 1;
    QTest::newRow("one byte more: an empty second range")
        << qint64(MiB + 1) << Ranges{{0, MiB}, {MiB + 1, MiB + 1}} << Range{MiB + 1, MiB + 1} << 2;
    QTest::newRow("two chunks") << qint64(2 * MiB) << Ranges{{0, MiB}, {MiB + 1, 2 * MiB}} << Range{MiB + 1, 2 * MiB} << 2;
    QTest::newRow("ten chunks") << qint64(10 * MiB) << Ranges{{0, MiB}, {MiB + 1, 2 * MiB}}
                                << Range{9 * MiB + 1, 10 * MiB} << 10;
    QTest::newRow("ten chunks and a byte") << qint64(10 * MiB + 1) << Ranges{{0, MiB}, {MiB + 1, 2 * MiB}}
                                           << Range{10 * MiB + 1, 10 * MiB + 1} << 11;
    QTest::newRow("25 MiB") << qint64(25 * MiB) << Ranges{{0, MiB}} << Range{24 * MiB + 1, 25 * MiB} << 25;
}

// An older file of another size already sits at the target, so success must replace it; the checks
// then cover the content, the exact ranges with no gap or overlap, the panel shown and hidden with
// its maximum and totals, and that nothing is left beside the result.
void TestTransfer::download()
{
    QFETCH(qint64, size);
    QFETCH(Ranges, first);
    QFETCH(Range, last);
    QFETCH(int, calls);
    RecordingResponder responder;
    const QByteArray content = randomBytes(size, quint32(size));
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("скачать %1").arg(size), QStringLiteral("bin"), content);
    TdmQiraClientDatas &data = signIn();
    const QString path = m_local->filePath(QStringLiteral("скачанный.bin"));
    writeFile(path, QByteArrayLiteral("старая копия другого размера"));

    // true asks for the panel to be hidden at the end, which the progressShows check relies on;
    // singleChunkBarFollowsBytes passes false and finds it still visible.
    QVERIFY(data.GetBigFile(path, fileId, size, true));

    QVERIFY2(errorRows(data).isEmpty(), qPrintable(errorRows(data).join(u'|')));
    QVERIFY(responder.boxes.isEmpty());
    QVERIFY(readAll(path) == content);
    const Ranges ranges = downloadRanges(*m_server->proxy);
    QCOMPARE(ranges.size(), calls);
    QCOMPARE(ranges.mid(0, first.size()), first);
    // The empty row makes no calls, so there is no last range to compare.
    if (calls > 0)
        QCOMPARE(ranges.last(), last);
    for (int i = 1; i < ranges.size(); ++i) // no gap, no overlap
        QCOMPARE(ranges[i].first, ranges[i - 1].second + 1);
    // the panel: shown, filled, hidden again
    QCOMPARE(m_view.progressShows, (QList<bool>{true, false}));
    QCOMPARE(m_view.fileName, path);
    QCOMPARE(m_view.totalSize, QStringLiteral("Общий размер: ") + TdmQiraClientDatas::MegabyteText(size) + QStringLiteral(" Мб"));
    QCOMPARE(m_view.progressMax, 0x7FFFFFFE);
    QCOMPARE(m_view.positions.first(), 0);
    // Only with more than one chunk is the last position and sent total checked here; single-chunk
    // positions are checked in singleChunkBarFollowsBytes.
    if (calls > 1) {
        QCOMPARE(m_view.positions.last(), 0x7FFFFFFE);
        QCOMPARE(m_view.sended.last(), QStringLiteral("Передано: ") + TdmQiraClientDatas::MegabyteText(size) + QStringLiteral(" Мб"));
    }
    QCOMPARE(filesUnder(m_local->path()), QStringList{QStringLiteral("скачанный.bin")});
}

// Uploads go in chunks of 10 MiB: a file that fits in one is sent as a single Start, a larger one
// ends with End carrying the remainder, and any chunk between is Process, so 25 MiB gives 10, 10
// and 5 MiB.
void TestTransfer::upload_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("chunks");
    QTest::newRow("one byte") << qint64(1) << QStringList{QStringLiteral("Start 1")};
    QTest::newRow("1 MiB and a byte") << qint64(MiB + 1) << QStringList{QStringLiteral("Start 1048577")};
    QTest::newRow("one chunk exactly: no End") << qint64(10 * MiB) << QStringList{QStringLiteral("Start 10485760")};
    QTest::newRow("one byte more") << qint64(10 * MiB + 1)
                                   << QStringList{QStringLiteral("Start 10485760"), QStringLiteral("End 1")};
    QTest::newRow("25 MiB") << qint64(25 * MiB)
                            << QStringList{QStringLiteral("Start 10485760"), QStringLiteral("Process 10485760"),
                                           QStringLiteral("End 5242880")};
}

// The server file starts with other content; after SendFileToServer the proxy must show NewChange,
// one PutBigFileToServer per chunk and EndChange in that order, every chunk carrying the full file
// size, and the server must hold the new bytes.
void TestTransfer::upload()
{
    QFETCH(qint64, size);
    QFETCH(QStringList, chunks);
    RecordingResponder responder;
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("отправить %1").arg(size), QStringLiteral("bin"),
                                             QByteArrayLiteral("первая версия"));
    const QByteArray content = randomBytes(size, quint32(size) + 7);
    const QString path = m_local->filePath(QStringLiteral("отправка.bin"));
    writeFile(path, content);
    TdmQiraClientDatas &data = signIn();

    data.SendFileToServer(fileId, path, QString());

    QVERIFY2(errorRows(data).isEmpty(), qPrintable(errorRows(data).join(u'|')));
    QVERIFY(responder.boxes.isEmpty());
    QCOMPARE(m_server->proxy->methods(),
             QStringList{QStringLiteral("NewChange")} + QStringList(chunks.size(), QStringLiteral("PutBigFileToServer"))
                 + QStringList{QStringLiteral("EndChange")});
    QCOMPARE(uploadChunks(*m_server->proxy), chunks);
    for (const WireProxy::Call &call : m_server->proxy->calls(QStringLiteral("PutBigFileToServer")))
        QCOMPARE(call.text(QStringLiteral("FileSize")), QString::number(size));
    // the change record names the content's digest and size, the same in both calls
    const TQiraHistoryInfo opened =
        DecodeQiraHistoryInfo(m_server->proxy->calls(QStringLiteral("NewChange")).first().text(QStringLiteral("FileHistInfo")));
    // md5_file is the lowercase hex MD5 of the whole content and size_file its byte count as a
    // double.
    QCOMPARE(opened.md5_file, QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
    QCOMPARE(opened.size_file, double(size));
    QCOMPARE(m_server->proxy->calls(QStringLiteral("EndChange")).first().text(QStringLiteral("FileHistInfo")),
             m_server->proxy->calls(QStringLiteral("NewChange")).first().text(QStringLiteral("FileHistInfo")));
    QVERIFY(m_server->content(fileId) == content);
    QCOMPARE(m_view.progressShows, (QList<bool>{true, false}));
    QCOMPARE(m_view.positions.first(), 0);
}

// For a one-chunk file the bar moves with the bytes written, one position per 1024 bytes; for a
// file of two chunks it moves only at chunk edges.
void TestTransfer::singleChunkBarFollowsBytes()
{
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("полоса"), QStringLiteral("bin"), randomBytes(MiB, 3));
    TdmQiraClientDatas &data = signIn();
    QVERIFY(data.GetBigFile(m_local->filePath(QStringLiteral("полоса.bin")), fileId, MiB, false));
    // 0 before the chunk, ProgressScale(0, 0) at its start, then one position per
    // 1024 bytes written
    const QList<int> positions = m_view.positions;
    QCOMPARE(positions.size(), 2 + 1024);
    QCOMPARE(positions.mid(0, 2), (QList<int>{0, 0}));
    QCOMPARE(positions[2], TdmQiraClientDatas::ProgressScale(1024, MiB));
    // Index 513 comes after 512 writes of 1024 bytes, half of the 1 MiB chunk.
    QCOMPARE(positions[513], TdmQiraClientDatas::ProgressScale(512 * 1024, MiB));
    QCOMPARE(positions.last(), 0x7FFFFFFE);
    // The sent-amount text changes only at chunk edges, in whole MiB: 0 before the chunk, 1 after
    // it.
    QCOMPARE(m_view.sended, (QStringList{QStringLiteral("Передано: 0 Мб"), QStringLiteral("Передано: 1 Мб")}));
    // not asked to hide it: the caller does
    QVERIFY(m_view.progressVisible);

    // two chunks: the bar goes by chunks
    m_view.clearProgress();
    // clearProgress empties the recorded positions and texts, so only this second download's
    // values are compared.
    const QString twoId = m_server->addFile(m_branch, QStringLiteral("две"), QStringLiteral("bin"), randomBytes(2 * MiB, 4));
    QVERIFY(data.GetBigFile(m_local->filePath(QStringLiteral("две.bin")), twoId, 2 * MiB, true));
    QCOMPARE(m_view.positions, (QList<int>{0, 0, 0x7FFFFFFE}));
    // Each chunk reports the amount at its start and at its end: 0 and 1, then 1 and 2.
    QCOMPARE(m_view.sended, (QStringList{QStringLiteral("Передано: 0 Мб"), QStringLiteral("Передано: 1 Мб"),
                                         QStringLiteral("Передано: 1 Мб"), QStringLiteral("Передано: 2 Мб")}));
}

void TestTransfer::windowStaysResponsive()
{
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("отзывчивость"), QStringLiteral("bin"),
                                             randomBytes(8 * MiB, 5));
    TdmQiraClientDatas &data = signIn();
    int ticks = 0;
    QTimer ticker;
    // Interval 0 fires on every pass of the event loop, so even a single pass during the transfer
    // is counted.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    // nothing here runs the event loop: only the transfer itself can
    QVERIFY(data.GetBigFile(m_local->filePath(QStringLiteral("отзывчивость.bin")), fileId, 8 * MiB, true));
    // Any positive count is proof enough; the exact number depends on timing.
    QVERIFY(ticks > 0);
}

// The hook trims one byte from the first GetFilePart reply only; the client compares the received
// size with the expected one, records one error row naming 2097152 and 2097151, shows the message
// panel, and leaves no file at the target or beside it.
void TestTransfer::shortChunkIsReported()
{
    RecordingResponder responder;
    const QByteArray content = randomBytes(2 * MiB, 6);
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("короткий"), QStringLiteral("bin"), content);
    TdmQiraClientDatas &data = signIn();
    std::atomic<int> seen{0};
    m_server->proxy->setReplyHook([&seen](const WireProxy::Call &call, TZxRemoteMessage &reply) {
        // seen++ == 0 is true only for the first GetFilePart reply.
        if (call.method == QStringLiteral("GetFilePart") && seen++ == 0) {
            TZxParam *bytes = WireProxy::result(reply);
            bytes->SetBytes(bytes->AsBytes().chopped(1));
        }
        // Returning true passes the reply on, altered or not; droppedConnectionLeavesNoCopy
        // returns false to refuse one.
        return true;
    });
    const QString path = m_local->filePath(QStringLiteral("короткий.bin"));

    QVERIFY(!data.GetBigFile(path, fileId, 2 * MiB, true));

    QCOMPARE(errorRows(data), QStringList{QStringLiteral("Копирование файла\nФайл не совпадает по длине с первичным файлом!\r"
                                                         "Размер файла-источника: 2097152\rРазмер полученного файла: 2097151")});
    QVERIFY(m_view.messVisible);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(filesUnder(m_local->path()).isEmpty());
    QCOMPARE(m_view.progressShows, (QList<bool>{true, false}));
}

// Refusing the third GetFilePart reply ends the download with one error row from GetBigFile, no
// retry of that range, the earlier local copy untouched, no leftover file and the panel hidden;
// GetBigFile here keeps no partial, unlike OpenFileQira in cutFetchResumes.
void TestTransfer::droppedConnectionLeavesNoCopy()
{
    RecordingResponder responder;
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("обрыв"), QStringLiteral("bin"), randomBytes(5 * MiB, 7));
    TdmQiraClientDatas &data = signIn();
    std::atomic<int> seen{0};
    m_server->proxy->setReplyHook([&seen](const WireProxy::Call &call, TZxRemoteMessage &) {
        // ++seen == 3 makes the hook return false for the third reply only.
        return !(call.method == QStringLiteral("GetFilePart") && ++seen == 3);
    });
    const QString path = m_local->filePath(QStringLiteral("обрыв.bin"));
    const QByteArray older = QByteArrayLiteral("прежняя копия");
    writeFile(path, older);

    QVERIFY(!data.GetBigFile(path, fileId, 5 * MiB, true));

    const QStringList rows = errorRows(data);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].startsWith(QStringLiteral("Копирование файла\n")), qPrintable(rows[0]));
    QVERIFY2(rows[0].contains(QStringLiteral(". Функция GetBigFile. Ошибка выполнения удаленной процедуры.\r")), qPrintable(rows[0]));
    QCOMPARE(downloadRanges(*m_server->proxy).size(), 3); // nothing retried
    // the half-fetched bytes are gone; what was there before is left as it was
    QCOMPARE(readAll(path), older);
    QCOMPARE(filesUnder(m_local->path()), QStringList{QStringLiteral("обрыв.bin")});
    QVERIFY(!m_view.progressVisible);
}

// The server forgot the session between two chunks: the connection is renewed, but the
// rest of the file might come from a version checked in meanwhile, so the download fails.
void TestTransfer::sessionRenewedMidDownloadLeavesNoCopy()
{
    RecordingResponder responder;
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("сеанс"), QStringLiteral("bin"), randomBytes(5 * MiB, 8));
    TdmQiraClientDatas &data = signIn();
    std::atomic<int> seen{0};
    m_server->proxy->setReplyHook([&seen](const WireProxy::Call &call, TZxRemoteMessage &reply) {
        if (call.method == QStringLiteral("GetFilePart") && ++seen == 2)
            reply = TZxRemoteMessage::MakeError(reply.Id, ZxRemoteClass::NotConnected, QStringLiteral("Сеанс не найден"));
        return true;
    });
    const QString path = m_local->filePath(QStringLiteral("сеанс.bin"));
    const QByteArray older = QByteArrayLiteral("прежняя копия");
    writeFile(path, older);

    QVERIFY(!data.GetBigFile(path, fileId, 5 * MiB, true));

    const QStringList rows = errorRows(data);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].contains(QStringLiteral("было восстановлено во время получения файла")), qPrintable(rows[0]));
    QCOMPARE(downloadRanges(*m_server->proxy).size(), 3); // the refused chunk once more, then no further
    QCOMPARE(readAll(path), older);
    QCOMPARE(filesUnder(m_local->path()), QStringList{QStringLiteral("сеанс.bin")});
    QVERIFY(data.cnQiraCli.Connected()); // the next action goes on the renewed session
    // No message box: the failure goes only to the error table.
    QVERIFY(responder.boxes.isEmpty());
}

qint64 TestTransfer::fetchCutAtThirdChunk(TdmQiraClientDatas &data, const QString &fileId)
{
    std::atomic<qint64> served{0};
    std::atomic<int> seen{0};
    m_server->proxy->setCutMidReply(true);
    // The hook captures served and seen by reference and is removed below before these locals go
    // out of scope.
    m_server->proxy->setReplyHook([&](const WireProxy::Call &call, TZxRemoteMessage &reply) {
        if (call.method != QStringLiteral("GetFilePart"))
            return true;
        // Only the first two replies are counted, so the result is their bytes: 0 to MiB and MiB+1
        // to 2 MiB make 2 MiB + 1.
        if (++seen == 3)
            return false;
        served += WireProxy::result(reply)->AsBytes().size();
        return true;
    });
    // OpenFileQira is the path that keeps a partial file for resuming, which GetBigFile does not.
    data.OpenFileQira(fileId, false, true);
    // Hook, cutting and log are reset before returning, so the caller's next fetch runs over an
    // unaltered proxy and the log holds only that fetch.
    m_server->proxy->setReplyHook({});
    m_server->proxy->setCutMidReply(false);
    m_server->proxy->clear();
    return served;
}

void TestTransfer::countServed(std::atomic<qint64> &served)
{
    // Counts the bytes of every GetFilePart reply and passes each on unaltered.
    m_server->proxy->setReplyHook([&served](const WireProxy::Call &call, TZxRemoteMessage &reply) {
        if (call.method == QStringLiteral("GetFilePart"))
            served += WireProxy::result(reply)->AsBytes().size();
        return true;
    });
}

// A fetch cut off by a dropped connection keeps what has arrived beside the local copy,
// never in its place; the next fetch of the same version asks only for the rest.
void TestTransfer::cutFetchResumes()
{
    RecordingResponder responder;
    const QByteArray content = randomBytes(5 * MiB, 40);
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("прерванный"), QStringLiteral("bin"), content);
    TdmQiraClientDatas &data = signIn();
    const QString path = data.GetLocalFileName(fileId);
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray older = QByteArrayLiteral("прежняя копия");
    writeFile(path, older);

    const qint64 firstRun = fetchCutAtThirdChunk(data, fileId);

    // Two whole replies of the three were served before the cut, 2 MiB + 1 bytes.
    QCOMPARE(firstRun, 2 * MiB + 1);
    QCOMPARE(errorRows(data).size(), 1);
    QCOMPARE(readAll(path), older);
    const QStringList kept = filesUnder(folder);
    QCOMPARE(kept.size(), 2);
    // The folder holds exactly the old copy and the partial, so whichever name is not the target's
    // is the partial.
    const QString partial = kept.first() == QFileInfo(path).fileName() ? kept.last() : kept.first();
    QVERIFY2(partial.startsWith(QStringLiteral(".прерванный.bin.")) && partial.endsWith(QStringLiteral(".qirapart")),
             qPrintable(partial));
    // The partial holds exactly the first firstRun bytes of the content.
    QVERIFY(readAll(QDir(folder).filePath(partial)) == content.left(firstRun));

    data.ClearErrorTable();
    std::atomic<qint64> served{0};
    countServed(served);
    data.OpenFileQira(fileId, false, true);

    QVERIFY2(errorRows(data).isEmpty(), qPrintable(errorRows(data).join(u'|')));
    QVERIFY(readAll(path) == content);
    // The second fetch resumes at 2 MiB + 1, one past the last byte kept, and ends that range at 3
    // MiB, back on the usual steps.
    QCOMPARE(downloadRanges(*m_server->proxy).first(), Range(2 * MiB + 1, 3 * MiB));
    // Only the remainder is served: 5 MiB − (2 MiB + 1) = 3 MiB − 1 bytes.
    QCOMPARE(served.load(), 5 * MiB - firstRun);
    QVERIFY(served < 5 * MiB);
    // After success the partial is gone and only the finished file remains.
    QCOMPARE(filesUnder(folder), QStringList{QFileInfo(path).fileName()});
    QVERIFY(responder.boxes.isEmpty());
}

// A new version of the same size was checked in after the fetch broke off: what was kept
// of the old one is thrown away and the new one fetched from its start.
void TestTransfer::partialOfAnotherVersionIsNotUsed()
{
    RecordingResponder responder;
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("устаревший"), QStringLiteral("bin"), randomBytes(5 * MiB, 41));
    TdmQiraClientDatas &data = signIn();
    const QString path = data.GetLocalFileName(fileId);
    QCOMPARE(fetchCutAtThirdChunk(data, fileId), 2 * MiB + 1);
    // No old copy was written here, so the single file in the folder is the partial.
    QCOMPARE(filesUnder(QFileInfo(path).absolutePath()).size(), 1);
    const QByteArray newer = randomBytes(5 * MiB, 42);
    // The new version has the same 5 MiB size, so size alone cannot show the partial is stale.
    m_server->server.store->storeVersion(m_server->admin, fileId, newer);

    data.ClearErrorTable();
    std::atomic<qint64> served{0};
    countServed(served);
    data.OpenFileQira(fileId, false, true);

    QVERIFY2(errorRows(data).isEmpty(), qPrintable(errorRows(data).join(u'|')));
    QVERIFY(readAll(path) == newer);
    // The fetch starts again at 0 and all 5 MiB are served, and the stale partial is removed.
    QCOMPARE(downloadRanges(*m_server->proxy).first(), Range(0, MiB));
    QCOMPARE(served.load(), 5 * MiB);
    QCOMPARE(filesUnder(QFileInfo(path).absolutePath()), QStringList{QFileInfo(path).fileName()});
}

// PutBigFile on a path that does not exist fails before any remote call or progress display, with
// one error row naming the path.
void TestTransfer::uploadOfMissingFile()
{
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn();
    const QString path = m_local->filePath(QStringLiteral("нет такого.txt"));
    // A fresh id is enough because the call never reaches the server.
    QVERIFY(!data.PutBigFile(path, NewID()));
    QCOMPARE(errorRows(data), QStringList{QStringLiteral("Отправка файла на сервер\nФайл не найден! \rИмя файла: ") + path});
    QVERIFY(m_server->proxy->calls().isEmpty());
    QVERIFY(m_view.progressShows.isEmpty());
}

// An empty local file is still committed as a change: NewChange and EndChange go out with no
// PutBigFileToServer, no progress panel and no error, and the server file, which held other
// content, then has size 0.
void TestTransfer::changeBracketOfEmptyFile()
{
    RecordingResponder responder;
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("пустой"), QStringLiteral("txt"), QByteArrayLiteral("было"));
    const QString path = m_local->filePath(QStringLiteral("пустой.txt"));
    writeFile(path, {});
    TdmQiraClientDatas &data = signIn();
    data.SendFileToServer(fileId, path, QString());
    // no chunk, no message; the bracket still goes out
    QCOMPARE(m_server->proxy->methods(), (QStringList{QStringLiteral("NewChange"), QStringLiteral("EndChange")}));
    QVERIFY(m_view.progressShows.isEmpty());
    QVERIFY(errorRows(data).isEmpty());
    // The digest compared is the one NewChange sent, the first call in the log.
    QCOMPARE(DecodeQiraHistoryInfo(m_server->proxy->calls().first().text(QStringLiteral("FileHistInfo"))).md5_file,
             QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QCOMPARE(m_server->server.store->fileSize(m_server->admin, fileId), qint64(0));
}

QTEST_MAIN(TestTransfer)
#include "tst_transfer_chunks.moc"
