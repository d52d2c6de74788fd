/*
 * Drives the history window against a TransferServer, with the client signed in as admin and its
 * settings written into a temporary directory. initTestCase creates one file with three versions
 * of 1, 3 and 2 kB, which the listing, sorting and translation tests share. The other tests add
 * their own files and branches, and the lock and refusal tests sign in separately as user.
 * showHistory opens the modal window, runs a check on it and closes it, failing if the window
 * never appeared. Results are read from the grid and footer, the responder's message boxes, the
 * client's error table, the server's stored history and the proxy's log of remote method names.
 */
#include "tst_transferfixture.h"

#include "fmhistoryqira.h"
#include "testtranslators.h"
#include "recordingresponder.h"
#include "savefiledialog.h"
#include "whenmodal.h"
#include "zxgridfooter.h"
#include "zxinifile.h"
#include "zxsortedgrid.h"
#include "zxroot.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QCryptographicHash>
#include <QTest>

// The history window against the real server: a document's versions with their
// titles, widths and footer sum, sorted locally by its titles; an old version saved to
// a file and restored as a new one.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionsListed();
    void localSorting();
    void titlesFollowTheTranslator();
    void documentWithoutVersions();
    void failureIsReported();
    void saveAndRestoreThreeStepsBack();
    void restoreChecksTheLock_data();
    void restoreChecksTheLock();
    void versionBytesRefused_data();
    void versionBytesRefused();

private:
    // Shows the history of the file and runs check on the open window before closing it
    // with "Закрыть".
    void showHistory(const QString &fileId, const std::function<void(TfmHistoryQiras &)> &check);
    // Collects the displayed cells of every column whose title equals title, in row order; a title
    // no column has gives an empty list, which the translation test uses to show the original
    // title is gone.
    QStringList column(TZxSortedGrid &grid, const QString &title);

    std::unique_ptr<TransferServer> m_server;
    std::unique_ptr<Tzxroot> m_root;
    std::unique_ptr<TdmQiraClientDatas> m_data;
    // View handed to the admin data module; the lock and refusal tests make their own views for
    // the user's session.
    RecordingView m_view;
    // Holds the client.ini that initTestCase points the settings at, for the whole run.
    QTemporaryDir m_settings;
    QString m_branch;
    // Id of the shared file with three versions; tests that need other histories create their own
    // files.
    QString m_threeVersions;
    // Session signed in as user, used to take a lock in that user's name.
    TQiraSession m_user;
};

void TestHistory::initTestCase()
{
    // The settings file is set before the root object is created and initialised.
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root = std::make_unique<Tzxroot>();
    m_root->Init();
    m_server = std::make_unique<TransferServer>();
    m_branch = m_server->addBranch(QStringLiteral("История"));
    // Versions of 1024, 3072 and 2048 bytes, i.e. 1, 3 and 2 kB, which sum to the 6.000 the footer
    // checks, and which order the size sort test relies on.
    m_threeVersions = m_server->addFile(m_branch, QStringLiteral("Договор"), QStringLiteral("txt"), QByteArray(1024, 'a'));
    m_server->server.store->storeVersion(m_server->admin, m_threeVersions, QByteArray(3072, 'b'));
    m_server->server.store->storeVersion(m_server->admin, m_threeVersions, QByteArray(2048, 'c'));
    m_data = std::make_unique<TdmQiraClientDatas>(&m_view);
    // Every test needs the admin session, so a failed sign-in stops the whole run.
    if (!m_data->Auth(m_server->connectDs(QStringLiteral("admin"))))
        qFatal("sign-in failed");
    // The password is passed as the MD5 text of the user name, which is also the password here.
    m_user = m_server->server.store->signIn(QStringLiteral("user"), TextMD5(QStringLiteral("user")));
}

namespace {

// Hex MD5 of the bytes, in the same form as the stored md5_file values it is compared with.
QString md5Of(const QByteArray &bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()); }

// The history entries of a file, oldest first: histid and md5 of each.
QList<QPair<QString, QString>> entries(TransferServer &server, const QString &fileId)
{
    // Read through the store with admin rights, so it sees every entry whatever the tested user
    // may read.
    const TQiraRowSet rows = server.server.store->history(server.admin, fileId);
    QList<QPair<QString, QString>> found;
    for (int row = 0; row < rows.rows.size(); ++row)
        found.append({rows.value(row, QStringLiteral("histid")).toString(), rows.value(row, QStringLiteral("md5_file")).toString()});
    return found;
}

} // namespace

void TestHistory::showHistory(const QString &fileId, const std::function<void(TfmHistoryQiras &)> &check)
{
    bool checked = false;
    // Runs once the window goes modal, inside its event loop; clicking btnOk closes the window, so
    // ShowHostory can return.
    whenModal([&](QWidget *modal) {
        auto *window = qobject_cast<TfmHistoryQiras *>(modal);
        QVERIFY(window);
        check(*window);
        checked = true;
        window->btnOk->click();
    });
    m_data->ShowHostory(fileId);
    // Fails if the modal window never opened and the check was never run.
    QVERIFY(checked);
}

QStringList TestHistory::column(TZxSortedGrid &grid, const QString &title)
{
    QStringList values;
    for (int section = 0; section < grid.model()->columnCount(); ++section)
        if (grid.TitleOf(section) == title)
            for (int row = 0; row < grid.model()->rowCount(); ++row)
                values.append(grid.model()->index(row, section).data().toString());
    return values;
}

void TestHistory::versionsListed()
{
    RecordingResponder responder;
    showHistory(m_threeVersions, [&](TfmHistoryQiras &window) {
        QCOMPARE(window.windowTitle(), QStringLiteral("История"));
        TZxSortedGrid &grid = *window.grHistory;
        QCOMPARE(grid.model()->rowCount(), 3);
        QStringList shown;
        QList<int> widths;
        // Walks sections in visual order and skips hidden ones, so titles and widths come out left
        // to right as the user sees them.
        for (int visual = 0; visual < grid.horizontalHeader()->count(); ++visual) {
            const int logical = grid.horizontalHeader()->logicalIndex(visual);
            if (grid.isColumnHidden(logical))
                continue;
            shown.append(grid.TitleOf(logical));
            widths.append(grid.columnWidth(logical));
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("id"), QStringLiteral("№ изменения"), QStringLiteral("Создание|Пользователь"),
                                     QStringLiteral("Создание|Дата"), QStringLiteral("Размер файла, кБ"), QStringLiteral("MD5 файла"),
                                     QStringLiteral("Файл|Дата создания"), QStringLiteral("Файл|Дата изменения")}));
        // Pixel widths of the shown columns, in the same order as the titles above.
        QCOMPARE(widths, (QList<int>{34, 77, 102, 96, 98, 64, 124, 98}));
        // 1, 3 and 2 kB
        int sizeColumn = -1;
        for (int section = 0; section < grid.model()->columnCount(); ++section)
            if (grid.TitleOf(section) == QStringLiteral("Размер файла, кБ"))
                sizeColumn = section;
        // 1 + 3 + 2 kB shown with three decimals.
        QCOMPARE(window.footer->CellText(sizeColumn), QStringLiteral("6.000"));
        // Only the size column carries a sum; the id column's footer cell stays empty.
        QCOMPARE(window.footer->CellText(0), QString());
        QVERIFY(window.footer->accessibleDescription().contains(QStringLiteral("Размер файла, кБ: 6.000")));
        // storeVersion ran under the admin session, so each version is credited to admin.
        QCOMPARE(column(grid, QStringLiteral("Создание|Пользователь")), QStringList(3, QStringLiteral("admin")));
    });
    // Opening the window must leave nothing in the client's error table.
    QVERIFY(errorRows(*m_data).isEmpty());
}

void TestHistory::localSorting()
{
    RecordingResponder responder;
    // Empties the call log, so the check at the end sees only the calls made while this window was
    // open.
    m_server->proxy->clear();
    showHistory(m_threeVersions, [&](TfmHistoryQiras &window) {
        TZxSortedGrid &grid = *window.grHistory;
        int sizeColumn = -1;
        int orderColumn = -1;
        for (int section = 0; section < grid.model()->columnCount(); ++section) {
            if (grid.TitleOf(section) == QStringLiteral("Размер файла, кБ"))
                sizeColumn = section;
            if (grid.TitleOf(section) == QStringLiteral("№ изменения"))
                orderColumn = section;
        }
        // Sizes are 1, 3 and 2 kB for changes 1, 2 and 3, so ascending by size gives 1, 3, 2; a
        // second click reverses it to 2, 3, 1.
        grid.ClickTitle(sizeColumn, false);
        QCOMPARE(column(grid, QStringLiteral("№ изменения")), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")}));
        QCOMPARE(grid.MarkerOf(sizeColumn), TZxTitledGrid::TSortMarker::Ascending);
        grid.ClickTitle(sizeColumn, false);
        QCOMPARE(column(grid, QStringLiteral("№ изменения")), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}));
        // a second column added by Ctrl and a click; both numbered
        grid.ClickTitle(orderColumn, true);
        QCOMPARE(grid.MarkerNumber(sizeColumn), 1);
        QCOMPARE(grid.MarkerNumber(orderColumn), 2);
        // a click alone makes that column the only one
        grid.ClickTitle(orderColumn, false);
        QCOMPARE(grid.MarkerOf(sizeColumn), TZxTitledGrid::TSortMarker::None);
        QCOMPARE(grid.MarkerOf(orderColumn), TZxTitledGrid::TSortMarker::Descending);
        QCOMPARE(column(grid, QStringLiteral("№ изменения")), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
        // the server was asked for the rows only: the sort is local
        QCOMPARE(m_server->proxy->methods(), QStringList{QStringLiteral("GetHistory")});
    });
}

void TestHistory::titlesFollowTheTranslator()
{
    // The column titles are made with each window, after the translator is installed;
    // the footer finds its column by field and names it by the translated title.
    const PhraseTranslator english({{"TfmHistoryQiras", "История", QStringLiteral("History")},
                                    {"TfmHistoryQiras", "Создание|Пользователь", QStringLiteral("Created|User")},
                                    {"TfmHistoryQiras", "Размер файла, кБ", QStringLiteral("File size, KB")}});
    // The translator object stays in scope for the whole test, while the window is built and
    // checked.
    RecordingResponder responder;
    showHistory(m_threeVersions, [&](TfmHistoryQiras &window) {
        QCOMPARE(window.windowTitle(), QStringLiteral("History"));
        TZxSortedGrid &grid = *window.grHistory;
        QCOMPARE(column(grid, QStringLiteral("Created|User")), QStringList(3, QStringLiteral("admin")));
        // The untranslated title no longer names any column.
        QVERIFY(column(grid, QStringLiteral("Создание|Пользователь")).isEmpty());
        // On failure, prints the footer's full description.
        QVERIFY2(window.footer->accessibleDescription().contains(QStringLiteral("File size, KB: 6.000")),
                 qPrintable(window.footer->accessibleDescription()));
    });
    QVERIFY(errorRows(*m_data).isEmpty());
}

void TestHistory::documentWithoutVersions()
{
    RecordingResponder responder;
    // A fresh file row with no content stored, so its history is empty.
    const QString bare = NewID();
    m_server->server.store->applyFileChanges(m_server->admin,
                                             {TransferServer::fileRow(bare, m_branch, QStringLiteral("Пустой"), QStringLiteral("txt"))});
    showHistory(bare, [&](TfmHistoryQiras &window) {
        QCOMPARE(window.grHistory->model()->rowCount(), 0);
        bool found = false;
        for (int section = 0; section < window.grHistory->model()->columnCount(); ++section)
            if (window.grHistory->TitleOf(section) == QStringLiteral("Размер файла, кБ")) {
                // An empty list still shows a zero sum, not a blank cell.
                QCOMPARE(window.footer->CellText(section), QStringLiteral("0.000"));
                found = true;
            }
        // Guards against the size column being absent, in which case the loop would check nothing.
        QVERIFY(found);
    });
}

void TestHistory::failureIsReported()
{
    RecordingResponder responder;
    // The hook returns false only for GetHistory; the error row checked below records that call as
    // a failed remote call.
    m_server->proxy->setReplyHook([](const WireProxy::Call &call, TZxRemoteMessage &) { return call.method != QStringLiteral("GetHistory"); });
    m_data->ShowHostory(m_threeVersions);
    // Removed before the checks, so a failing comparison cannot leave the hook in place for later
    // tests.
    m_server->proxy->setReplyHook({});
    const QStringList rows = errorRows(*m_data);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].startsWith(QStringLiteral("Показать историю\nERemote")) && rows[0].contains(QStringLiteral(". Функция ShowHostory. Ошибка выполнения процедуры.\r")),
             qPrintable(rows[0]));
    // A failed load leaves no modal window open.
    QVERIFY(!QApplication::activeModalWidget());
}

// Four versions; the first, three steps back and over two download chunks, is saved to a
// file through the window's button and then restored: a fifth version with its bytes,
// the four before it untouched, the file free again.
void TestHistory::saveAndRestoreThreeStepsBack()
{
    RecordingResponder responder;
    // The first version is just over 2 MiB of random bytes; the three later ones are short texts.
    const QList<QByteArray> versions{randomBytes(2 * 1048576 + 100, 30), QByteArrayLiteral("вторая"), QByteArrayLiteral("третья"),
                                     QByteArrayLiteral("четвертая")};
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("Смета"), QStringLiteral("bin"), versions[0]);
    for (const QByteArray &later : versions.mid(1))
        m_server->server.store->storeVersion(m_server->admin, fileId, later);
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("смета-1.bin"));
    QString offered;
    // Records the name the client suggests and returns the temporary target, without showing a
    // dialog.
    TSaveFileDialog::SetChooser([&](const QString &, const QString &suggested) {
        offered = suggested;
        return target;
    });
    // Clears earlier errors, so the empty check after the window covers only this save and
    // restore.
    m_data->ClearErrorTable();

    showHistory(fileId, [&](TfmHistoryQiras &window) {
        TZxSortedGrid &grid = *window.grHistory;
        // The newest version, change 4, is the last row.
        QCOMPARE(column(grid, QStringLiteral("№ изменения")).last(), QStringLiteral("4"));
        // Selects the row whose change number is 1, the oldest version.
        grid.setCurrentIndex(grid.model()->index(column(grid, QStringLiteral("№ изменения")).indexOf(QStringLiteral("1")), 1));
        QVERIFY(window.btnSaveVersion->isEnabled() && window.btnRestoreVersion->isEnabled());
        QVERIFY(window.btnSaveVersion->focusPolicy() & Qt::TabFocus);
        window.btnSaveVersion->click();
        // The suggested name is built from the file's name and extension, not from the version.
        QCOMPARE(offered, QStringLiteral("Смета.bin"));
        QVERIFY(readAll(target) == versions[0]);

        // Clears the call log, so the calls checked after the window are those of the restore
        // alone.
        m_server->proxy->clear();
        window.btnRestoreVersion->click();
        // the window shows the new version at once
        QCOMPARE(grid.model()->rowCount(), 5);
    });
    // Resets the chooser, so later tests do not write to this test's temporary directory.
    TSaveFileDialog::SetChooser({});

    QVERIFY2(errorRows(*m_data).isEmpty(), qPrintable(errorRows(*m_data).join(u'|')));
    // The only box is the restore confirmation; the save itself asks nothing.
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].caption, QStringLiteral("Восстановить эту версию"));
    const auto history = entries(*m_server, fileId);
    QCOMPARE(history.size(), 5);
    // The newest entry, the fifth, carries the first version's MD5.
    QCOMPARE(history.last().second, md5Of(versions[0]));
    QVERIFY(m_server->content(fileId) == versions[0]);
    // nothing was overwritten: every earlier version still serves its own bytes
    for (int i = 0; i < versions.size(); ++i) {
        qint64 size = 0;
        // One part of up to 8 MiB (1 << 23) covers the largest version whole.
        QVERIFY(m_server->server.store->readVersionPart(m_server->admin, history[i].first, 0, 1 << 23, size) == versions[i]);
    }
    // the normal check-in, with the lock taken for it and released by the server
    const QStringList calls = m_server->proxy->methods();
    QVERIFY2(calls.contains(QStringLiteral("StreamPostFileList")) && calls.contains(QStringLiteral("NewChange"))
                 && calls.contains(QStringLiteral("PutBigFileToServer")) && calls.contains(QStringLiteral("EndChange")),
             qPrintable(calls.join(u' ')));
    // An empty working_user means no one holds the file after the check-in.
    QCOMPARE(m_server->filesIn(m_branch).value(0, QStringLiteral("working_user")).toString(), QString());
}

void TestHistory::restoreChecksTheLock_data()
{
    QTest::addColumn<QString>("held");  // who holds the file before: "", "user", "admin"
    QTest::addColumn<bool>("write");    // the user's right to change the branch's files
    QTest::addColumn<int>("answer");    // to the question, where it is asked
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("restored");
    // Free, or held by the user: both restore after OK. Cancel, another holder or no write right:
    // nothing is restored.
    QTest::newRow("free") << QString() << true << int(IdOk) << QString() << true;
    QTest::newRow("held by the user") << QStringLiteral("user") << true << int(IdOk) << QString() << true;
    QTest::newRow("question cancelled") << QString() << true << int(IdCancel) << QString() << false;
    QTest::newRow("held by another") << QStringLiteral("admin") << true << int(IdOk)
                                     << QStringLiteral("Данный файл взят в работу другим пользователем (admin)! "
                                                       "Версию можно восстановить, когда файл будет освобожден.")
                                     << false;
    QTest::newRow("no write right") << QString() << false << int(IdOk)
                                    << QStringLiteral("У Вас нет прав редактирования этого файла!") << false;
}

void TestHistory::restoreChecksTheLock()
{
    QFETCH(QString, held);
    QFETCH(bool, write);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(bool, restored);
    RecordingResponder responder;
    responder.answers = {answer};
    // The data tag in the branch name gives each row a branch of its own, so locks and rights from
    // one row do not affect the next.
    const QString branch = m_server->addBranch(QStringLiteral("Замок %1").arg(QTest::currentDataTag()));
    // Sets the user's rights on the new branch, with write as the row gives it.
    m_server->grant(branch, write);
    const QString fileId = m_server->addFile(branch, QStringLiteral("Письмо"), QStringLiteral("txt"), QByteArrayLiteral("первое"));
    m_server->server.store->storeVersion(m_server->admin, fileId, QByteArrayLiteral("второе"));
    // The lock is taken by setting working_user from empty to the holder, through the holder's own
    // session.
    if (!held.isEmpty()) {
        TQiraRowChange row;
        row.state = TQiraRowChange::State::Modified;
        row.original = {{QStringLiteral("fileid"), fileId}, {QStringLiteral("working_user"), QVariant()}};
        row.values = {{QStringLiteral("fileid"), fileId}, {QStringLiteral("working_user"), held}};
        m_server->server.store->applyFileChanges(held == QStringLiteral("admin") ? m_server->admin : m_user, {row});
    }
    RecordingView view;
    view.selectedTree = branch;
    // A separate session and view for user; the admin data module is not used here.
    auto user = m_server->signIn(&view, QStringLiteral("user"));
    // The user's session lists this branch's files before the restore is attempted.
    user->FilterQira.TreeID = branch;
    user->GetFiles(false);
    // The oldest entry, whose bytes are "первое".
    const QString first = entries(*m_server, fileId).first().first;

    QCOMPARE(user->RestoreVersion(fileId, first), restored);

    QVERIFY2(errorRows(*user).isEmpty(), qPrintable(errorRows(*user).join(u'|')));
    QStringList errors;
    for (const RecordingResponder::Box &box : responder.boxes)
        if (box.kind == QStringLiteral("error"))
            errors.append(box.text);
    // Only refusals show an error box; the question and the user's own-lock notice are other
    // kinds.
    QCOMPARE(errors, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    const auto history = entries(*m_server, fileId);
    // A restore adds a third entry to the two versions; otherwise the history keeps two.
    QCOMPARE(history.size(), restored ? 3 : 2);
    QVERIFY(m_server->content(fileId) == (restored ? QByteArrayLiteral("первое") : QByteArrayLiteral("второе")));
    // a restore leaves the file free; a refusal or a cancel leaves the lock as it was
    QCOMPARE(m_server->filesIn(branch).value(0, QStringLiteral("working_user")).toString(), restored ? QString() : held);
    // a refusal or a cancel fetches nothing
    QCOMPARE(m_server->proxy->methods().contains(QStringLiteral("GetHistoryFilePart")), restored);
    // When the user already holds the file, the first box is a notice that the user has taken it.
    if (held == QStringLiteral("user"))
        QVERIFY(responder.boxes.first().text.contains(QStringLiteral("взят Вами в работу")));
}

void TestHistory::versionBytesRefused_data()
{
    // The two cases expect the same result: an entry that does not exist and one the user may not
    // read.
    QTest::addColumn<bool>("known");    // the entry exists
    QTest::addColumn<bool>("readable"); // the user may read its file
    QTest::newRow("unknown entry") << false << true;
    QTest::newRow("file the user may not read") << true << false;
}

// The server refuses the bytes of an entry nobody may read here; nothing is written.
void TestHistory::versionBytesRefused()
{
    QFETCH(bool, known);
    QFETCH(bool, readable);
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Закрытая %1").arg(QTest::currentDataTag()));
    if (readable) {
        // Readable case: read right granted without write.
        m_server->grant(branch, false);
    } else {
        // Unreadable case: a rights row lets the user see the branch but not read or change its
        // files.
        TQiraRowChange row;
        row.state = TQiraRowChange::State::Inserted;
        row.values = {{QStringLiteral("tree_rightid"), NewID()}, {QStringLiteral("TreeID"), branch},
                      {QStringLiteral("username"), QStringLiteral("user")}, {QStringLiteral("roleid"), QString()},
                      {QStringLiteral("rtree"), 1}, {QStringLiteral("wtree"), 0}, {QStringLiteral("admtree"), 0},
                      {QStringLiteral("rfile"), 0}, {QStringLiteral("wfile"), 0}, {QStringLiteral("rmyfile"), 0}};
        m_server->server.store->applyGrantChanges(m_server->admin, {row});
    }
    const QString fileId = m_server->addFile(branch, QStringLiteral("Тайна"), QStringLiteral("txt"), QByteArrayLiteral("секрет"));
    // An unknown entry gets a fresh id that no history row has.
    const QString histId = known ? entries(*m_server, fileId).first().first : NewID();
    RecordingView view;
    auto user = m_server->signIn(&view, QStringLiteral("user"));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("тайна.txt"));

    // Passing true is the only difference from a call that would succeed; the download returns
    // false in both cases.
    QVERIFY(!user->GetHistoryFile(target, histId, true));

    const QStringList rows = errorRows(*user);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].startsWith(QStringLiteral("Копирование файла\nEQiraRequestError. Функция GetHistoryFile.")), qPrintable(rows[0]));
    // Both cases report the same "not found" message, so an entry the user may not read looks the
    // same as one that does not exist.
    QVERIFY2(rows[0].contains(QStringLiteral("Версия \"%1\" не найдена").arg(histId)), qPrintable(rows[0]));
    // No file, not even a partial one, is left in the target directory.
    QVERIFY(filesUnder(out.path()).isEmpty());
    // Exactly one remote call is made: the first part request, which is refused.
    QCOMPARE(m_server->proxy->methods(), QStringList{QStringLiteral("GetHistoryFilePart")});
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
