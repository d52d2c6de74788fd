// Drives the main window against a running demo server the way a person would and
// saves pictures of it: a file taken into work, painted in the in-work colour; a branch
// fetch in progress with both progress panels; the history of a file saved back twice;
// the process log after a folder upload; the filter dialog filled in; the users window;
// the rights window of a branch with two grants; the files found by a part of their
// name, each with its branch; the grid's and the tree's context menus, where commands
// that cannot run are greyed. Run on a (virtual) screen by scripts/screenshots.sh;
// asserts nothing.
//
//   qira_shoot_main --settings FILE --out DIR
#include "dmqiraclientdatas.h"
#include "dmzxdataclient.h"
#include "fmqirafilter.h"
#include "fmqirasearch.h"
#include "folderdialog.h"
#include "fmqiraclientmains.h"
#include "frmzxtrees.h"
#include "qirafilegrid.h"
#include "qirashellopen.h"
#include "zxactions.h"
#include "zxapplication.h"
#include "zxlanguage.h"
#include "zxinifile.h"
#include "zxroot.h"
#include "zxtreemodel.h"
#include "zxtreeview.h"
#include "zxdataset.h"
#include "zxvalueedits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QModelIndex topBranch(TfrmZxTrees &tree, const QString &name)
{
    for (int row = 0; row < tree.Model->rowCount(); ++row) {
        const QModelIndex index = tree.Model->index(row, 0);
        if (index.data().toString() == name)
            return index;
    }
    return {};
}

// The context menus of the grid and the tree, as the signed-in person sees them.
void shootMenus(TfmQiraClientMain &window, const QDir &out, const QString &suffix)
{
    for (const auto &[menu, name] : {std::pair{window.pmGrid, QStringLiteral("grid-menu")},
                                      std::pair{window.pmTree, QStringLiteral("tree-menu")}}) {
        menu->popup(window.mapToGlobal(QPoint(300, 150)));
        settle(400);
        menu->grab().save(out.filePath(name + suffix + QStringLiteral(".png")));
        menu->close();
    }
}

QList<int> columnWidths(const TQiraFileGrid &grid)
{
    QList<int> widths;
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        widths.append(grid.isColumnHidden(column) ? -1 : grid.columnWidth(column));
    return widths;
}

int fail(const char *what)
{
    std::fprintf(stderr, "qira_shoot_main: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    TZxApplication app(argc, argv);
    const QStringList args = app.arguments();
    const auto option = [&args](const QString &name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
    };
    const QDir out(option(QStringLiteral("--out")));
    SetSettingsFilePath(option(QStringLiteral("--settings")));
    SetTerminateHandler([] {});
    // Nothing is started on the virtual screen; the pictures show the client only.
    SetShellOpener([](const QUrl &) {});
    Tzxroot root;
    root.Init();
    UseInterfaceLanguage(LanguageFromSetting(root.CurrentLang));
    auto *window = new TfmQiraClientMain;
    window->resize(1280, 740);
    window->show();
    if (!waitFor([&] { return window->frmZxTrees->Model->rowCount() > 0; }))
        return fail("the tree did not load");

    const QModelIndex contracts = topBranch(*window->frmZxTrees, QStringLiteral("Договоры"));
    if (!contracts.isValid())
        return fail("no branch \"Договоры\"");
    window->frmZxTrees->TreeView->setCurrentIndex(contracts);
    waitFor([&] { return !window->tmGetTable->isActive(); });
    window->alCommands->action(QStringLiteral("alShowFilesRecursive"))->trigger();
    waitFor([&] { return window->grFiles->model()->rowCount() >= 3; });
    // Another person's view, or another language: the window and the menus only, under the
    // suffix given.
    if (args.contains(QStringLiteral("--menus-only"))) {
        settle(300);
        window->grab().save(out.filePath(QStringLiteral("window%1.png").arg(option(QStringLiteral("--menus-only")))));
        shootMenus(*window, out, option(QStringLiteral("--menus-only")));
        delete window;
        return 0;
    }
    TQiraFileGrid &grid = *window->grFiles;
    if (grid.model()->rowCount() < 3)
        return fail("the contracts are not listed");

    // Twenty reloads of the same list leave every column as wide as it was.
    settle(300);
    const QList<int> widths = columnWidths(grid);
    for (int reload = 0; reload < 20; ++reload) {
        window->alCommands->action(QStringLiteral("alRefreshTable"))->trigger();
        waitFor([&] { return !window->tmGetTable->isActive(); });
        settle(20);
    }
    window->grab().save(out.filePath(QStringLiteral("twenty-reloads.png")));
    if (columnWidths(grid) != widths)
        return fail("the column widths changed over twenty reloads");

    // A double-click on the second row takes it into work; the cursor then moves on.
    const QModelIndex second = grid.model()->index(1, grid.ColumnOf(QStringLiteral("filename")));
    grid.setCurrentIndex(second);
    emit grid.doubleClicked(second);
    grid.setCurrentIndex(grid.model()->index(0, grid.ColumnOf(QStringLiteral("filename"))));
    settle(500);
    window->grab().save(out.filePath(QStringLiteral("file-in-work.png")));

    // The recursive fetch of the branch, caught with both panels up.
    bool shot = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (shot || !window->paTotalProgress->isVisible() || !window->paProgress->isVisible()
            || window->lbTotalKol->text().section(u' ', 0, 0).toInt() < 4)
            return;
        shot = true;
        window->grab().save(out.filePath(QStringLiteral("branch-walk.png")));
    });
    watch.start();
    window->alCommands->action(QStringLiteral("alGetAllFiles"))->trigger();
    watch.stop();
    if (!shot)
        return fail("the walk ended before it could be seen");
    settle(300);

    // The file in work is edited twice and saved back each time: three versions.
    TdmQiraClientDatas &data = *window->dmQiraClientDatas;
    grid.setCurrentIndex(second);
    const QString fileId = data.CurrentFileID();
    const QString local = data.GetLocalFileName(fileId);
    for (int edit = 1; edit <= 2; ++edit) {
        window->alCommands->action(QStringLiteral("alGetWordk"))->trigger();
        QFile file(local);
        if (file.open(QIODevice::Append))
            file.write(QByteArray("\nправка ") + QByteArray::number(edit) + QByteArray(1000 * edit, '.'));
        file.close();
        window->alCommands->action(QStringLiteral("alCheckIn"))->trigger();
    }
    QTimer::singleShot(800, [&] {
        if (QWidget *history = QApplication::activeModalWidget()) {
            history->grab().save(out.filePath(QStringLiteral("history.png")));
            history->close();
        }
    });
    window->alCommands->action(QStringLiteral("alShowHistory"))->trigger();

    // A folder of the person's disk, uploaded into "Общие документы".
    QTemporaryDir disk;
    const QString folder = disk.filePath(QStringLiteral("Отчеты за год"));
    for (const char *name : {"Квартал 1/отчет.txt", "Квартал 1/приложение.txt", "Квартал 2/отчет.txt", "Итоги.txt",
                             "Пустая папка/"}) {
        const QString path = folder + u'/' + QString::fromUtf8(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!path.endsWith(u'/')) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("Отчет\n");
        }
    }
    TFolderDialog::SetChooser([&](const QString &, const QString &) -> std::optional<QString> { return folder; });
    const QModelIndex common = topBranch(*window->frmZxTrees, QStringLiteral("Общие документы"));
    window->frmZxTrees->TreeView->setCurrentIndex(common);
    waitFor([&] { return !window->tmGetTable->isActive(); });
    window->alCommands->action(QStringLiteral("alUploadDir"))->trigger();
    waitFor([&] { return !window->tmGetTable->isActive(); });
    settle(500);
    window->grab().save(out.filePath(QStringLiteral("folder-upload-log.png")));

    // A modal window of the main window, pictured once it is up and then closed.
    const auto shootModal = [&](const char *action, const QString &file, const std::function<void(QWidget *)> &prepare) {
        QTimer::singleShot(600, [&, file, prepare] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (prepare)
                    prepare(modal);
                settle(200);
                modal->grab().save(out.filePath(file));
                modal->close();
            }
        });
        window->alCommands->action(QString::fromLatin1(action))->trigger();
    };
    shootModal("alFilter", QStringLiteral("filter.png"), [](QWidget *modal) {
        auto *filter = qobject_cast<TfmQiraFilters *>(modal);
        filter->edNameFile->setText(QStringLiteral("договор"));
        filter->edFileExt->setText(QStringLiteral("pdf"));
        filter->edSumFrom->setText(QStringLiteral("1000"));
        filter->edDateFrom->SetValue(QDate(2024, 1, 1));
        filter->edDateTo->SetValue(QDate(2025, 12, 31));
        filter->edUserCreate->setText(QStringLiteral("admin"));
    });
    shootModal("alUsers", QStringLiteral("users.png"), {});
    // "Общие документы" is granted to a role; the rights window adds the user beside it.
    window->frmZxTrees->TreeView->setCurrentIndex(topBranch(*window->frmZxTrees, QStringLiteral("Общие документы")));
    waitFor([&] { return !window->tmGetTable->isActive(); });
    shootModal("alRights", QStringLiteral("rights.png"), [&](QWidget *) {
        TZxDataset &grants = *data.dmTreeRights->iqData;
        grants.Append();
        grants.FieldByName(QStringLiteral("username")).SetValue(QStringLiteral("user"));
        grants.FieldByName(QStringLiteral("login")).SetValue(QStringLiteral("user"));
        grants.FieldByName(QStringLiteral("fio")).SetValue(QStringLiteral("Демо Пользователь"));
        grants.FieldByName(QStringLiteral("comment_right")).SetValue(QStringLiteral("Только чтение"));
        grants.FieldByName(QStringLiteral("wfile")).SetValue(0);
        grants.Post();
    });
    // The branch chooser of "Переместить файл", over the list of "Общие документы".
    grid.setCurrentIndex(grid.model()->index(0, grid.ColumnOf(QStringLiteral("filename"))));
    shootModal("alMoveFile", QStringLiteral("move-chooser.png"), {});
    // The store searched by a part of a name: files of two branches, one three levels down.
    shootModal("alSearchFileGrid", QStringLiteral("search-files.png"), [](QWidget *modal) {
        auto *search = qobject_cast<TfmQiraSearchs *>(modal);
        search->edSearchText->setText(QStringLiteral("поставщ"));
        search->Find();
    });
    shootMenus(*window, out, QString());
    delete window;
    return 0;
}
