// The time from selecting a branch of 100,000 files in the main window's tree to its
// first page shown in the file grid, against the real server in this process on a
// loopback port. Prints figures; asserts nothing.
//
//   bench_client_list [--files N] [--runs N]
#include "benchprint.h"
#include "dmqiraclientdatas.h"
#include "fmqiraclientmains.h"
#include "frmzxtrees.h"
#include "qirafilegrid.h"
#include "qiraserverhost.h"
#include "qirasqlstore.h"
#include "zxapplication.h"
#include "zxbase.h"
#include "zxdataset.h"
#include "zxinifile.h"
#include "zxroot.h"
#include "zxtreemodel.h"
#include "zxtreeview.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Searches only the top level of the tree for the row whose record has the given ID; rows without
// a record are passed over, and no match gives an invalid index.
QModelIndex topNode(TfrmZxTrees &tree, const QString &id)
{
    for (int row = 0; row < tree.Model->rowCount(); ++row) {
        const QModelIndex index = tree.Model->index(row, 0);
        if (const ItemRec *rec = tree.Rec(index); rec && rec->Id == id)
            return index;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TZxApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&args](const QString &name, int fallback) { return intOption(args, name, fallback); };
    // Defaults: 100,000 files in the big branch and 5 runs, with at least one run.
    const int files = option(QStringLiteral("--files"), 100000);
    const int repeat = qMax(1, option(QStringLiteral("--runs"), 5));
    SetTerminateHandler([] {});

    QTemporaryDir work;
    TQiraStoreOptions storeOptions;
    storeOptions.passwordIterations = 10;
    auto store = TQiraSqlStore::openSqlite(work.filePath(QStringLiteral("data")), storeOptions);
    store->bootstrapAdministrator(QStringLiteral("admin"), TextMD5(QStringLiteral("admin")));
    const TQiraSession admin = store->signIn(QStringLiteral("admin"), TextMD5(QStringLiteral("admin")));
    // Two top-level branches are filled straight in the store before the server starts: the big
    // one that is measured and a small one of 20 files to switch to between runs.
    const QString big = NewID();
    const QString small = NewID();
    store->insertBranch(admin, big, QString(), QStringLiteral("Большая ветвь"));
    store->insertBranch(admin, small, QString(), QStringLiteral("Малая ветвь"));
    QElapsedTimer fillClock;
    fillClock.start();
    // Rows go to the store in batches of 5000, one applyFileChanges call each: 100,000 files take
    // 20 calls, the last starting at 95,000, and 20 files take one.
    const auto addFiles = [&store, &admin](const QString &branch, int count) {
        constexpr int Batch = 5000;
        for (int first = 0; first < count; first += Batch) {
            QList<TQiraRowChange> rows;
            for (int i = first; i < qMin(count, first + Batch); ++i) {
                TQiraRowChange row;
                row.state = TQiraRowChange::State::Inserted;
                // names in scattered order, so that the sort has work to do
                const int scattered = int((quint64(i) * 7919u) % quint64(count));
                // Example with 100,000 files: row 1 is named with 7919 and row 13 with 102,947 %
                // 100,000 = 2947, each padded to six digits; docn and the comment keep the row's
                // own order.
                row.values = {{QStringLiteral("fileid"), NewID()},
                              {QStringLiteral("treeid"), branch},
                              {QStringLiteral("filename"), QStringLiteral("Документ %1").arg(scattered, 6, 10, QChar(u'0'))},
                              {QStringLiteral("fileext"), QStringLiteral("pdf")},
                              {QStringLiteral("comment_file"), QStringLiteral("Примечание к документу %1").arg(i)},
                              {QStringLiteral("docn"), QString::number(i)},
                              {QStringLiteral("sumdoc"), double(i % 1000) * 1.5},
                              {QStringLiteral("del"), 0}};
                rows.append(row);
            }
            store->applyFileChanges(admin, rows);
        }
    };
    addFiles(big, files);
    addFiles(small, 20);
    say(QStringLiteral("Store filled: %1 files in one branch in %2 s").arg(files).arg(fillClock.elapsed() / 1000.0, 0, 'f', 1));

    TZxServerOptions serverOptions;
    serverOptions.Address = QHostAddress::LocalHost;
    serverOptions.TcpPort = 0;
    serverOptions.HttpPort = -1;
    TQiraServerHost host(*store, serverOptions);
    host.Start();

    SetSettingsFilePath(work.filePath(QStringLiteral("client.ini")));
    // The main window's settings get the server's chosen port and a saved admin sign-in, written
    // before the window is made so that it finds them when it starts.
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain"),
                       QStringLiteral("{\"CliSettings\":{\"Server\":\"127.0.0.1\",\"Port\":\"%1\",\"Protocol\":\"TCP\"}}")
                           .arg(host.TcpPort()));
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       QStringLiteral("{\"Auth\":{\"SaveAuth\":\"1\",\"Login\":\"admin\",\"Password\":\"admin\"}}"));
    Tzxroot root;
    root.Init();
    auto *window = new TfmQiraClientMain;
    window->resize(1200, 800);
    window->show();
    QElapsedTimer wait;
    wait.start();
    // Events are pumped, for up to ten seconds, until the tree shows at least two top-level rows;
    // whether those are the two branches is checked just after.
    while (window->frmZxTrees->Model->rowCount() < 2 && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QModelIndex bigNode = topNode(*window->frmZxTrees, big);
    const QModelIndex smallNode = topNode(*window->frmZxTrees, small);
    if (!bigNode.isValid() || !smallNode.isValid()) {
        say(QStringLiteral("the tree did not show the branches"));
        return 1;
    }

    // Returns the milliseconds from the selection to the grid painted, and sets fetchMs to the
    // time until setCurrentIndex returned. The grid's viewport and header are repainted at once
    // rather than scheduled, so the painting falls inside the measured time.
    const auto select = [&](const QModelIndex &node, double &fetchMs) {
        QElapsedTimer clock;
        clock.start();
        // the user's click: the tree's selection fetches the first page at once
        window->frmZxTrees->TreeView->setCurrentIndex(node);
        fetchMs = clock.nsecsElapsed() / 1e6;
        window->grFiles->viewport()->repaint();
        window->grFiles->horizontalHeader()->viewport()->repaint();
        return clock.nsecsElapsed() / 1e6;
    };
    // Each pass first sets the preview box, then lets any running tmGetTable timer finish, so that
    // a refresh pending from the toggle does not fall into the timed selections.
    for (bool preview : {false, true}) {
        window->cbShowPreview->setChecked(preview);
        while (window->tmGetTable->isActive())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QList<double> shown;
        QList<double> fetched;
        for (int run = 0; run < repeat; ++run) {
            double ignored = 0;
            // Selecting the small branch first makes each timed selection a real change: in Qt,
            // setting the index that is already current emits no change, and the tree would have
            // nothing to react to.
            select(smallNode, ignored);
            double fetchMs = 0;
            shown.append(select(bigNode, fetchMs));
            fetched.append(fetchMs);
        }
        // The row count read after the last run is the size of the big branch's first page as
        // loaded in the client's file dataset.
        const int rows = window->dmQiraClientDatas->iqFiles->RecordCount();
        say(QStringLiteral("Branch of %1 files, first page of %2 rows%3:").arg(files).arg(rows).arg(preview ? QStringLiteral(" (previews asked for)") : QString()));
        say(QStringLiteral("  selection to page shown: median %1 ms (%2)").arg(median(shown), 0, 'f', 1).arg(runFigures(shown, 1) + QStringLiteral(" ms")));
        say(QStringLiteral("  of which the fetch:      median %1 ms (%2)").arg(median(fetched), 0, 'f', 1).arg(runFigures(fetched, 1) + QStringLiteral(" ms")));
    }
    delete window;
    host.Stop();
    return 0;
}
