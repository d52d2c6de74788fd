// Taking every file of a branch into work and checking each back in, through the
// client's own branch operations, beside a bare loop that makes the same remote calls
// directly over the protocol, against the real server in this process on a loopback
// port. Prints files per second for both and their ratio; asserts nothing.
//
//   bench_client_locks [--files N] [--runs N] [--size BYTES] [--page N]
#include "barecalls.h"
#include "benchprint.h"
#include "benchserver.h"
#include "dmqiraclientdatas.h"
#include "dmzxdataclient.h"
#include "qiraclientview.h"
#include "qiraserverclass.h"
#include "qiraserverhost.h"
#include "qirasqlstore.h"
#include "zxapplication.h"
#include "zxbase.h"
#include "zxconnection.h"
#include "zxdataset.h"
#include "zxdatasetroutines.h"
#include "zxinifile.h"
#include "zxroot.h"
#include "zxstoredproc.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>


namespace {

// Stands in for the window: it reports the fixed branch as selected and gives the page size, as
// text, through KolRowsText.
class BranchView : public TQiraClientView
{
public:
    BranchView(QString branch, qint64 page) : m_branch(std::move(branch)), m_page(page) {}
    void ShowMess(bool) override {}
    QString SelectedTreeID() const override { return m_branch; }
    QString KolRowsText() const override { return QString::number(m_page); }

private:
    QString m_branch;
    qint64 m_page;
};

// The calls the client's walks make, written out by hand on a plain connection.
class BareLoop
{
public:
    // Signs in through TBareCalls as it is built; m_page is the rows per page, and m_repository is
    // the local folder that client file names are resolved under.
    BareLoop(const QStringList &params, QString branch, QString repository, qint64 page)
        : m_calls(params), m_branch(std::move(branch)), m_repository(std::move(repository)), m_page(page)
    {
        m_rows.SetTableName(QStringLiteral("iqFileList"));
    }

    void takeAll() { walk([this](const QString &fileId) { take(fileId); }); }
    void checkInAll() { walk([this](const QString &fileId) { checkIn(fileId); }); }

private:
    // The filter of one page of the branch, sorted by file name, counting pages from 0 with m_page
    // rows each; page 0 also serves the row count and the closing GetFiles.
    QString filterJson(qint64 page) const
    {
        TQiraFilter filter;
        filter.TreeID = m_branch;
        filter.CurrentPage = page;
        filter.KolRows = m_page;
        filter.order = QStringLiteral("f.filename");
        return GetQiraFilterJson(filter);
    }
    // The server's client file name is taken relative to the repository; any backslashes in it
    // become slashes before it is joined under m_repository.
    QString localPath(const QString &fileId)
    {
        return m_repository + u'/' + m_calls.text(QStringLiteral("GetClientFileName"), QStringLiteral("FileID"), fileId).replace(u'\\', u'/');
    }

    // Counts the branch's rows, then loads page after page into m_rows and calls step with each
    // row made current, since take and checkIn read its fields. Example: 1000 rows at 50 per page
    // are pages 0 to 19; page 20 stops, as 20 × 50 is not below 1000. A count of 0 loads no page.
    // A GetFiles of page 0 ends each walk, and its result is not read.
    void walk(const std::function<void(const QString &)> &step)
    {
        const qint64 total = m_calls.call(QStringLiteral("GetKolRows"), [&](TZxStoredProc &sp) {
                                        sp.AddParam(QStringLiteral("QiraFilter"), TZxParamType::String).SetString(filterJson(0));
                                        // The TotalSize output is declared but not read; the count
                                        // comes from the return value.
                                        sp.AddParam(QStringLiteral("TotalSize"), TZxParamType::String, TZxParamDir::Output);
                                    })
                                 .ParamByName(ZxReturnValueName)
                                 .AsString()
                                 .toLongLong();
        for (qint64 page = 0; page * m_page < total; ++page) {
            LoadDatasetImage(m_calls.call(QStringLiteral("GetFileList"), [&](TZxStoredProc &sp) {
                                        sp.AddParam(QStringLiteral("QiraFilter"), TZxParamType::String).SetString(filterJson(page));
                                    }).ParamByName(ZxReturnValueName).AsBytes(),
                             m_rows);
            for (int row = 0; row < m_rows.RecordCount(); ++row) {
                m_rows.MoveTo(row);
                step(m_rows.FieldByName(QStringLiteral("fileid")).AsString());
            }
        }
        m_calls.call(QStringLiteral("GetFiles"), [&](TZxStoredProc &sp) {
            sp.AddParam(QStringLiteral("QiraFilter"), TZxParamType::String).SetString(filterJson(0));
        });
    }

    // Takes one file into work: the rights of its branch are asked for and dropped, the row is
    // marked as worked on by admin since the server's time, its update stamp is set when that
    // field exists and is writable, and the change is sent. Then the server file name is asked for
    // and the content is downloaded in one GetFilePart, unless the local copy already has the
    // server's size.
    void take(const QString &fileId)
    {
        m_calls.text(QStringLiteral("GetRights"), QStringLiteral("TreeID"), m_rows.FieldByName(QStringLiteral("treeid")).AsString());
        const QDateTime since = m_calls.now();
        m_rows.Edit();
        m_rows.FieldByName(QStringLiteral("date_working")).SetValue(since);
        m_rows.FieldByName(QStringLiteral("working_user")).SetValue(QStringLiteral("admin"));
        const QDateTime stamp = m_calls.now();
        if (TZxField *updated = m_rows.FindField(QStringLiteral("dateupdate")); updated && !updated->ReadOnly())
            updated->SetValue(stamp);
        m_rows.Post();
        m_calls.call(QStringLiteral("StreamPostFileList"), [&](TZxStoredProc &sp) {
            sp.AddParam(QStringLiteral("AStream"), TZxParamType::Blob).SetBytes(m_rows.ChangeStream());
        });
        m_rows.MergeChangeLog();
        m_calls.call(QStringLiteral("GetServerFileName"), [&](TZxStoredProc &sp) {
            sp.AddParam(QStringLiteral("FileID"), TZxParamType::String).SetString(fileId);
            sp.AddParam(QStringLiteral("IsExcept"), TZxParamType::Boolean).SetBoolean(true);
        });
        const QString path = localPath(fileId);
        const qint64 size = m_calls.text(QStringLiteral("GetFileSizeServer"), QStringLiteral("FileID"), fileId).toLongLong();
        // Size alone decides: a local file of the same size is kept untouched.
        if (QFileInfo::exists(path) && QFileInfo(path).size() == size)
            return;
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray bytes = m_calls.call(QStringLiteral("GetFilePart"), [&](TZxStoredProc &sp) {
                                     sp.AddParam(QStringLiteral("FileID"), TZxParamType::String).SetString(fileId);
                                     // One part from byte 0 to the server's size fetches the whole
                                     // file at once; for a 2048-byte file that is 0 to 2048.
                                     sp.AddParam(QStringLiteral("PosFrom"), TZxParamType::Int64).SetLargeInt(0);
                                     sp.AddParam(QStringLiteral("PosTo"), TZxParamType::Int64).SetLargeInt(size);
                                 }).ParamByName(ZxReturnValueName).AsBytes();
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    // Checks one file in: after the rights call, the local copy is read and stored as a new
    // version with its MD5; a file with no local copy is passed over with no call beyond the
    // rights and the name.
    void checkIn(const QString &fileId)
    {
        m_calls.text(QStringLiteral("GetRights"), QStringLiteral("TreeID"), m_rows.FieldByName(QStringLiteral("treeid")).AsString());
        QFile file(localPath(fileId));
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        m_calls.storeVersion(fileId, bytes, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    }

    TBareCalls m_calls;
    TZxDataset m_rows;
    QString m_branch;
    QString m_repository;
    qint64 m_page;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TZxApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&args](const QString &name, int fallback) { return intOption(args, name, fallback); };
    // Defaults: 1000 files of 2048 bytes, 3 runs, 50 rows per page; runs and page size are held to
    // at least 1, so the page loop always advances.
    const int files = option(QStringLiteral("--files"), 1000);
    const int repeat = qMax(1, option(QStringLiteral("--runs"), 3));
    const int size = option(QStringLiteral("--size"), 2048);
    const int page = qMax(1, option(QStringLiteral("--page"), 50));

    QTemporaryDir work;
    SetSettingsFilePath(work.filePath(QStringLiteral("client.ini")));
    Tzxroot root;
    root.Init();
    TBenchServer server(work.filePath(QStringLiteral("data")), QStringLiteral("Малые файлы"));
    TQiraSqlStore *store = server.store.get();
    const TQiraSession &admin = server.admin;
    const QString &branch = server.branch;
    // Files go straight into the store before the server starts: one row and one version each, the
    // content being size copies of the letter 'a' + i % 26.
    for (int i = 0; i < files; ++i) {
        const QString fileId = NewID();
        TQiraRowChange row;
        row.state = TQiraRowChange::State::Inserted;
        row.values = {{QStringLiteral("fileid"), fileId},
                      {QStringLiteral("treeid"), branch},
                      {QStringLiteral("filename"), QStringLiteral("Записка %1").arg(i, 5, 10, QChar(u'0'))},
                      {QStringLiteral("fileext"), QStringLiteral("txt")},
                      {QStringLiteral("del"), 0}};
        store->applyFileChanges(admin, {row});
        store->storeVersion(admin, fileId, QByteArray(size, char('a' + i % 26)));
    }

    server.Start();
    TConnectDs connect = server.Connect();

    say(QStringLiteral("Branch of %1 files of %2 bytes, %3 rows per page; one cycle = take every file into work, "
                       "then check every file in")
            .arg(files)
            .arg(size)
            .arg(page));
    QList<double> client;
    QList<double> bare;
    // Both kinds share one server and store across runs, so each check-in adds a version on top of
    // those from earlier runs and from the other kind.
    for (int run = 0; run < repeat; ++run) {
        {
            QTemporaryDir repository;
            // Each client run gets a new empty repository, so nothing is found locally when the
            // take starts.
            connect.DirProj = repository.path();
            BranchView view(branch, page);
            TdmQiraClientDatas data(&view);
            if (!data.Auth(connect)) {
                say(QStringLiteral("sign-in failed"));
                return 1;
            }
            data.FilterQira.TreeID = branch;
            QElapsedTimer clock;
            clock.start();
            data.GetWorkTree(false);
            data.CheckinTree(false);
            const double seconds = clock.nsecsElapsed() / 1e9;
            if (!data.mtErrors->IsEmpty())
                say(QStringLiteral("  the client reported %1 errors, the first: %2")
                        .arg(data.mtErrors->RecordCount())
                        .arg(data.mtErrors->FieldByName(QStringLiteral("MessErr")).AsString()));
            // A file counts once per cycle although it is taken and checked in: 1000 files in 4 s
            // give 250 files/s.
            client.append(files / seconds);
        }
        {
            QTemporaryDir repository;
            BareLoop loop(TdmQiraClientDatas::ConnectionParams(connect), branch, repository.path(), page);
            QElapsedTimer clock;
            clock.start();
            // takeAll must run before checkInAll, because checkIn reads the local copy that take
            // wrote and passes over files that have none.
            loop.takeAll();
            loop.checkInAll();
            bare.append(files / (clock.nsecsElapsed() / 1e9));
        }
    }
    say(QStringLiteral("  client (GetWorkTree + CheckinTree): median %1 files/s (%2)").arg(median(client), 0, 'f', 0).arg(runFigures(client, 0)));
    say(QStringLiteral("  bare loop, same remote calls:       median %1 files/s (%2)").arg(median(bare), 0, 'f', 0).arg(runFigures(bare, 0)));
    // Above 1 the client was faster than the bare loop.
    say(QStringLiteral("  ratio client / bare: %1").arg(median(client) / median(bare), 0, 'f', 2));
    return 0;
}
