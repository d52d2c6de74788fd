// A local folder of many small files in sub-folders uploaded through the client's
// folder upload, beside a bare loop that makes the same remote calls directly over the
// protocol, and beside "cp -r" of the same tree, against the real server in this process
// on a loopback port. Prints files per second for all three and the ratios; asserts
// nothing.
//
//   bench_client_folder [--files N] [--folders N] [--runs N]
// Every file is a new version the server writes safely to disk, so 10,000 files take
// minutes: one run is the default.
#include "barecalls.h"
#include "benchprint.h"
#include "benchserver.h"
#include "dmqiraclientdatas.h"
#include "qiraclientview.h"
#include "qiraserverhost.h"
#include "qirasqlstore.h"
#include "zxapplication.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxdatasetroutines.h"
#include "zxinifile.h"
#include "zxroot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Stands in for the window the client asks for its state: messages go nowhere, and the selected
// tree is always the branch given at construction, so the client's folder upload lands under that
// branch.
class BranchView : public TQiraClientView
{
public:
    explicit BranchView(QString branch) : m_branch(std::move(branch)) {}
    void ShowMess(bool) override {}
    QString SelectedTreeID() const override { return m_branch; }

private:
    QString m_branch;
};

// The calls of the folder upload for one folder level, written out by hand.
class BareUpload
{
public:
    // The TBareCalls member opens the connection and signs in as it is built, before any call
    // below; the dataset gets its table name before any listing is loaded into it or any change
    // stream is taken from it.
    explicit BareUpload(const QStringList &params) : m_calls(params) { m_rows.SetTableName(QStringLiteral("iqFileList")); }

    // Walks one folder level whose server node is parent. Every sub-folder comes first: its node
    // is found by name or created, and the walk descends into it at once. Then every file of the
    // level becomes a new row and a new version, so sub-folders are finished, depth first, before
    // the files beside them.
    void folder(const QString &path, const QString &parent)
    {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QFileInfo &entry : entries) {
            if (!entry.isDir())
                continue;
            QString node = m_calls.call(QStringLiteral("SearchNode"), [&](TZxStoredProc &sp) {
                                      sp.AddParam(QStringLiteral("ParentID"), TZxParamType::String).SetString(parent);
                                      sp.AddParam(QStringLiteral("NodeName"), TZxParamType::String).SetString(entry.fileName());
                                  })
                               .ParamByName(ZxReturnValueName)
                               .AsString();
            // An empty result means no child of that name under parent, so a fresh ID is made and
            // inserted; a found node is reused, so a folder already on the server gets no second
            // node.
            if (node.isEmpty()) {
                node = NewID();
                m_calls.call(QStringLiteral("InsNode"), [&](TZxStoredProc &sp) {
                    sp.AddParam(QStringLiteral("NewTreeID"), TZxParamType::String).SetString(node);
                    sp.AddParam(QStringLiteral("ParentTreeID"), TZxParamType::String).SetString(parent);
                    sp.AddParam(QStringLiteral("NodeText"), TZxParamType::String).SetString(entry.fileName());
                });
            }
            folder(entry.filePath(), node);
        }
        bool listed = false;
        for (const QFileInfo &entry : entries) {
            if (entry.isDir())
                continue;
            // The level's file list is fetched once, and only when the level has at least one
            // file; the row limit of 100,000 lets the whole folder arrive in one page.
            if (!listed) {
                TQiraFilter fresh;
                fresh.TreeID = parent;
                fresh.KolRows = 100000;
                LoadDatasetImage(m_calls.call(QStringLiteral("GetFileList"), [&](TZxStoredProc &sp) {
                                            sp.AddParam(QStringLiteral("QiraFilter"), TZxParamType::String)
                                                .SetString(GetQiraFilterJson(fresh));
                                        }).ParamByName(ZxReturnValueName).AsBytes(),
                                 m_rows);
                listed = true;
            }
            add(entry.filePath(), parent);
        }
    }

private:
    // Adds one file: a row is appended to the loaded listing and posted, its change stream is
    // sent, then the content is stored as a new version with its MD5 in hex.
    void add(const QString &path, const QString &parent)
    {
        QFile file(path);
        // A file that cannot be opened is skipped with no row and no error, while main still
        // counts it in the files per second.
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        const QString fileId = NewID();
        // The ID is made before the row so that the row and the stored version share it; name and
        // extension go into separate fields.
        m_rows.Append();
        m_rows.FieldByName(QStringLiteral("fileid")).SetValue(fileId);
        m_rows.FieldByName(QStringLiteral("treeid")).SetValue(parent);
        m_rows.FieldByName(QStringLiteral("filename")).SetValue(FileNameNoExt(path));
        m_rows.FieldByName(QStringLiteral("fileext")).SetValue(FileExtNoDot(path));
        // the new row's stamps and the posted row's stamps each ask the server's clock
        m_calls.now();
        m_calls.now();
        m_rows.Post();
        // The stream is taken after Post, so it carries the new row; the change log is merged only
        // after the send.
        m_calls.call(QStringLiteral("StreamPostFileList"), [&](TZxStoredProc &sp) {
            sp.AddParam(QStringLiteral("AStream"), TZxParamType::Blob).SetBytes(m_rows.ChangeStream());
        });
        m_rows.MergeChangeLog();
        m_calls.storeVersion(fileId, bytes, md5);
    }

    TBareCalls m_calls;
    TZxDataset m_rows;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TZxApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&args](const QString &name, int fallback) { return intOption(args, name, fallback); };
    // --folders and --runs are held to at least 1, so the i % folders below never divides by zero
    // and at least one run is timed.
    const int files = option(QStringLiteral("--files"), 10000);
    const int folders = qMax(1, option(QStringLiteral("--folders"), 100));
    const int repeat = qMax(1, option(QStringLiteral("--runs"), 1));

    QTemporaryDir work;
    SetSettingsFilePath(work.filePath(QStringLiteral("client.ini")));
    Tzxroot root;
    root.Init();
    const QString tree = work.filePath(QStringLiteral("Папка"));
    // A fixed seed gives every program start the same sizes, from 1024 to 8192 bytes inclusive.
    QRandomGenerator sizes(7);
    for (int i = 0; i < files; ++i) {
        // Example: with 100 folders, file 1234 goes to sub-folder 034 as document 01234, and it is
        // filled with the letter 'a' + 1234 % 26, that is 'm'.
        const QString path = tree + QStringLiteral("/Раздел %1/Документ %2.txt").arg(i % folders, 3, 10, QChar(u'0')).arg(i, 5, 10, QChar(u'0'));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(int(sizes.bounded(1024, 8193)), char('a' + i % 26)));
    }
    say(QStringLiteral("A folder of %1 files of 1 to 8 KiB in %2 sub-folders").arg(files).arg(folders));

    QList<double> client;
    QList<double> bare;
    QList<double> copy;
    for (int run = 0; run < repeat; ++run) {
        // Both kinds get a new server over a new empty store in each run, so the client and the
        // bare loop each upload into an empty branch and never meet each other's rows.
        for (int kind = 0; kind < 2; ++kind) {
            QTemporaryDir data;
            TBenchServer server(data.filePath(QStringLiteral("data")), QStringLiteral("Приемник"));
            server.Start();
            const TConnectDs connect = server.Connect();
            const QString &branch = server.branch;
            QElapsedTimer clock;
            if (kind == 0) {
                BranchView view(branch);
                TdmQiraClientDatas data(&view);
                if (!data.Auth(connect)) {
                    say(QStringLiteral("sign-in failed"));
                    return 1;
                }
                clock.start();
                data.SaveDir(tree, QString(), QString());
                client.append(files / (clock.nsecsElapsed() / 1e9));
                if (!data.mtErrors->IsEmpty())
                    say(QStringLiteral("  the client reported %1 errors").arg(data.mtErrors->RecordCount()));
            } else {
                // The bare loop turns the same connection settings into parameters and signs in as
                // admin/admin in its constructor, before the clock starts.
                BareUpload loop(TdmQiraClientDatas::ConnectionParams(connect));
                clock.start();
                loop.folder(tree, branch);
                bare.append(files / (clock.nsecsElapsed() / 1e9));
            }
        }
        // A new target each run, so cp -r creates it rather than copying the tree into an earlier
        // copy; sync makes the flush to disk part of the timed copy.
        const QString target = work.filePath(QStringLiteral("копия %1").arg(run));
        QElapsedTimer clock;
        clock.start();
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), tree, target});
        QProcess::execute(QStringLiteral("sync"), {});
        copy.append(files / (clock.nsecsElapsed() / 1e9));
    }
    say(QStringLiteral("  client SaveDir:             median %1 files/s (%2)").arg(median(client), 0, 'f', 0).arg(runFigures(client, 0)));
    say(QStringLiteral("  bare loop, same calls:      median %1 files/s (%2)").arg(median(bare), 0, 'f', 0).arg(runFigures(bare, 0)));
    say(QStringLiteral("  cp -r and sync:             median %1 files/s (%2)").arg(median(copy), 0, 'f', 0).arg(runFigures(copy, 0)));
    // Ratios of medians; above 1 the client was faster. Example: 40 files/s against 50 for the
    // bare loop gives 0.80.
    say(QStringLiteral("  ratio client / bare loop: %1; client / cp -r: %2")
            .arg(median(client) / median(bare), 0, 'f', 2)
            .arg(median(client) / median(copy), 0, 'f', 3));
    return 0;
}
