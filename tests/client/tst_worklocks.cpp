/*
 * Drives the data client against the TransferServer fixture and checks four things after each
 * operation: which message boxes it raised, which error rows it left, which remote methods the
 * proxy recorded, and what the server's store holds. Each test creates its files on the server
 * directly and often locks them through the store as a chosen login. It then signs a new client in
 * and shows the branch with showBranch, which also empties the proxy's record, before calling one
 * client operation. The server, root object and settings file last the whole run. The sandbox
 * holding the local repository, the recorded view and the shell-open list are renewed before every
 * test, and cleanup drops the client, the reply hook and the record so no test sees another's
 * traffic. A RecordingResponder created in a test collects the boxes raised while it exists and
 * hands out its preset answers.
 */
#include "tst_transferfixture.h"

#include "dmzxdataclient.h"
#include "qiralocalpath.h"
#include "qirashellopen.h"
#include "recordingresponder.h"
#include "zxinifile.h"
#include "zxroot.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

// Work locks and the branch walk against the real server, signed in as an ordinary
// user or as the administrator: taking into work, checking in, cancelling, for one file
// and for whole branches, and fetching and checking a branch against the repository.
class TestWorkLocks : public QObject
{
    Q_OBJECT

private slots:
    // Runs once: sets up the settings file, the root object, the server, the ordinary user's
    // session and the shared writable branch.
    void initTestCase();
    // Runs before every test to give it an empty local repository and a fresh recorded view.
    void init();
    // Runs after every test, so a reply hook or recorded calls from one test never reach the next.
    void cleanup();
    // Rows for each login crossed with each lock state and each of the three single-file commands.
    void lockTable_data();
    void lockTable();
    void administratorQuestion_data();
    void administratorQuestion();
    void lockTakenMeanwhileIsRefused();
    void checkInUnusableLocalCopy_data();
    void checkInUnusableLocalCopy();
    void checkInCopyCutShortMidUpload();
    void fileGoneFromServer();
    void noFileChosen_data();
    void noFileChosen();
    void walkCountsPages();
    void walkOfEmptyBranch_data();
    void walkOfEmptyBranch();
    void walkRefusesBadRowsPerPage();
    void walkNeedsBranch();
    void recursiveWalkActsOnEachWalkedFile();
    void walkEndsWhenConnectionDrops();
    void cancelTreeAsksOnce();
    void checkinTreeSavesEveryFileItCan();
    void fetchWalk();
    void checkWalk();
    void repositoryWalksNeedRepository();
    void compareWithServer_data();
    void compareWithServer();
    void compareWalk();
    void moveFiles();

private:
    // Replaces m_data with a client signed in as the login and using repo() as its local
    // repository, and returns that client.
    TdmQiraClientDatas &signIn(const QString &login);
    // The local repository lives inside the per-test sandbox, so its path changes with every test
    // and copies never carry over.
    QString repo() const { return m_sandbox->filePath(QStringLiteral("хранилище")); }
    // Every file is created with the txt type; the default content is what the tests later compare
    // local copies and server content against.
    QString addFile(const QString &branch, const QString &name, const QByteArray &content = QByteArrayLiteral("версия 1"))
    {
        return m_server->addFile(branch, name, QStringLiteral("txt"), content);
    }
    // Gives the signed-in user write or read-only rights on the branch through the fixture.
    void grant(const QString &branch, bool write);
    void lockAs(const QString &fileId, const QString &login);
    QString holder(const QString &fileId);
    // The number of history rows the store reports for the file, read as the administrator; a new
    // file has 1 and each check-in adds one.
    int versions(const QString &fileId) { return int(m_server->server.store->history(m_server->admin, fileId).rows.size()); }
    // Where the client keeps its copy of the file: the store's client file name, placed under the
    // current repository by QiraLocalPath.
    QString localPath(const QString &fileId)
    {
        return QiraLocalPath(repo(), m_server->server.store->clientFileName(m_server->admin, fileId));
    }
    // Creates a file whose local copy is in one of four states for the compare tests; the client
    // is needed because the "older" state sends a second version through it.
    QString fileInState(TdmQiraClientDatas &data, const QString &branch, const QString &name, const QString &state);
    // The list shows the branch, with the file current when one is named.
    void showBranch(TdmQiraClientDatas &data, const QString &branch, const QString &fileId = {});

    // The fixture holding the store, the proxy that records remote calls and the admin session,
    // kept for the whole run.
    std::unique_ptr<TransferServer> m_server;
    // Created and initialised once, after the settings path is set.
    std::unique_ptr<Tzxroot> m_root;
    // The client of the current test, replaced by signIn and released in cleanup.
    std::unique_ptr<TdmQiraClientDatas> m_data;
    // Per-test temporary directory holding the repository and any scratch files, removed with its
    // object.
    std::unique_ptr<QTemporaryDir> m_sandbox;
    // Stands in for the client's window and records texts, positions, visibility and the
    // rows-per-page text the client reads; reset in init.
    RecordingView m_view;
    // Temporary directory for the client settings file; it must outlive every test, so it is a
    // plain member.
    QTemporaryDir m_settings;
    // Paths the client asked the shell to open, filled by the opener installed in initTestCase and
    // emptied in init.
    QStringList m_opened;
    // The ordinary user's session, used by lockAs to write locks as "user" directly in the store.
    TQiraSession m_user;
    // Id of the top-level branch the user may write in; most tests put their files or sub-branches
    // here.
    QString m_projects;
};

void TestWorkLocks::initTestCase()
{
    // The settings path is set before the root object is created and initialised.
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root = std::make_unique<Tzxroot>();
    m_root->Init();
    m_server = std::make_unique<TransferServer>();
    // The store's sign-in takes the MD5 text of the password; the user's password here equals the
    // login.
    m_user = m_server->server.store->signIn(QStringLiteral("user"), TextMD5(QStringLiteral("user")));
    m_projects = m_server->addBranch(QStringLiteral("Проекты"));
    grant(m_projects, true);
    // The shell opener is replaced for the whole run, so a taken file is recorded instead of
    // opened and tests can check exactly which paths were asked for.
    SetShellOpener([this](const QUrl &url) { m_opened.append(url.toLocalFile()); });
}

void TestWorkLocks::init()
{
    m_sandbox = std::make_unique<QTemporaryDir>();
    // The repository folder must exist up front, because the client writes copies into it.
    QDir().mkpath(repo());
    // Assigning a new RecordingView clears everything the previous test recorded.
    m_view = RecordingView();
    m_opened.clear();
}

void TestWorkLocks::cleanup()
{
    // The client is released before the proxy is cleared, so anything it still sends on
    // destruction is cleared with the rest.
    m_data.reset();
    // An empty hook restores normal replies after tests that cut uploads short or drop the
    // connection.
    m_server->proxy->setReplyHook({});
    m_server->proxy->clear();
}

TdmQiraClientDatas &TestWorkLocks::signIn(const QString &login)
{
    // The previous client, if any, is destroyed when m_data is reassigned.
    m_data = m_server->signIn(&m_view, login, repo());
    return *m_data;
}

void TestWorkLocks::grant(const QString &branch, bool write) { m_server->grant(branch, write); }

void TestWorkLocks::lockAs(const QString &fileId, const QString &login)
{
    // Builds the same kind of modified row the client would post: working_user goes from null to
    // the login.
    TQiraRowChange row;
    row.state = TQiraRowChange::State::Modified;
    row.original = {{QStringLiteral("fileid"), fileId}, {QStringLiteral("working_user"), QVariant()}};
    row.values = {{QStringLiteral("fileid"), fileId}, {QStringLiteral("working_user"), login}};
    // Only "admin" uses the admin session; any other login is applied with the ordinary user's
    // session, so lockAs(file, "user") locks as that user.
    m_server->server.store->applyFileChanges(login == QStringLiteral("admin") ? m_server->admin : m_user, {row});
}

QString TestWorkLocks::holder(const QString &fileId)
{
    // Asks the store for exactly one row, the file's own, through the iqFileList query.
    TQiraFilter filter;
    filter.FileID = fileId;
    filter.KolRows = 1;
    const TQiraRowSet rows = m_server->server.store->files(m_server->admin, filter, QStringLiteral("iqFileList"));
    // A placeholder is returned when the file is absent, so a purged file never compares equal to
    // an empty holder or to a login.
    return rows.rows.isEmpty() ? QStringLiteral("<нет файла>") : rows.value(0, QStringLiteral("working_user")).toString();
}

void TestWorkLocks::showBranch(TdmQiraClientDatas &data, const QString &branch, const QString &fileId)
{
    // The view's selected tree and the client filter are both set, since the walk operations read
    // the branch from the view.
    m_view.selectedTree = branch;
    data.FilterQira.TreeID = branch;
    // Loads the branch into the client's file list, the same list the single-file commands act on.
    data.GetFiles(false);
    if (!fileId.isEmpty())
        QVERIFY(data.iqFiles->Locate(QStringLiteral("fileid"), fileId));
    // Clearing the record here leaves only the calls made by the operation under test for the
    // assertions that follow.
    m_server->proxy->clear();
}

void TestWorkLocks::lockTable_data()
{
    QTest::addColumn<QString>("actor");
    // Who holds the lock before the command; "me" is the actor and "other" the opposite login.
    QTest::addColumn<QString>("held");    // "free", "me" or "other"
    QTest::addColumn<QString>("command"); // take, checkin, cancel
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("rows");
    // "me" and "other" are turned into logins by the test; an empty string means no one holds the
    // file afterwards.
    QTest::addColumn<QString>("holderAfter"); // "me", "other" or ""
    QTest::addColumn<int>("newVersions");
    QTest::addColumn<bool>("posted");    // the row went to the server
    QTest::addColumn<bool>("refreshed"); // the list was read again

    const QStringList none;
    // Message templates: the caption, a newline, then the text, with %1 filled by the holder's
    // login where one is named.
    const QString taken = QStringLiteral("Взять в работу файл\nВнимание! Файл уже взят на работу пользователем %1!");
    const QString notTaken = QStringLiteral("Сохранение файла\nВыбранный файл не был взят в работу! Операция отменена.");
    const QString savedByOther = QStringLiteral("Сохранение файла\nДанный файл взят работу другим пользователем (%1)! Операция отменена.");
    const QString cancelRefused = QStringLiteral("Отмена сохранения\nДанный файл взят в работу другим пользователем (%1)! Операция отменена.");
    // Box captions; a cancel always asks one confirmation, and the administrator is also asked
    // whether to override whoever holds the file.
    const QStringList sure{QStringLiteral("Отмена изменений")};
    const QStringList sureAndOverride{QStringLiteral("Отмена изменений"), QStringLiteral("Файл занят другим пользователем")};

    for (const QString &actor : {QStringLiteral("user"), QStringLiteral("admin")}) {
        // The other party is always the remaining one of the two logins.
        const QString other = actor == QStringLiteral("user") ? QStringLiteral("admin") : QStringLiteral("user");
        const auto row = [&](const char *held, const char *command) -> QTestData & {
            // Row names read like "user: free, take" or "admin: other, cancel", so the test log
            // shows the case.
            return QTest::addRow("%s: %s, %s", qPrintable(actor), held, command)
                   << actor << QString::fromLatin1(held) << QString::fromLatin1(command);
        };
        // Taking a free file posts the lock and reads the list again.
        row("free", "take") << none << none << QStringLiteral("me") << 0 << true << true;
        // Taking a file already held by the actor posts nothing and does not read the list, yet
        // the test below still expects the copy fetched and opened.
        row("me", "take") << none << none << QStringLiteral("me") << 0 << false << false;
        row("other", "take") << none << QStringList{taken.arg(other)} << QStringLiteral("other") << 0 << false << false;
        // Checking in a file nobody holds is refused with an error row and leaves one version.
        row("free", "checkin") << none << QStringList{notTaken} << QString() << 0 << false << false;
        // Checking in one's own file adds one version and frees the file; the list is read again,
        // though StreamPostFileList is not called.
        row("me", "checkin") << none << none << QString() << 1 << false << true;
        row("other", "checkin") << none << QStringList{savedByOther.arg(other)} << QStringLiteral("other") << 0 << false
                                << false;
        if (actor == QStringLiteral("admin")) {
            // The administrator may cancel any lock after two confirmations; cancelling a free
            // file still posts a change.
            row("free", "cancel") << sureAndOverride << none << QString() << 0 << true << true;
            row("other", "cancel") << sureAndOverride << none << QString() << 0 << true << true;
        } else {
            // The ordinary user cannot cancel a free file: the refusal names no holder, because %1
            // is filled with an empty string.
            row("free", "cancel") << sure << QStringList{cancelRefused.arg(QString())} << QString() << 0 << false << false;
            row("other", "cancel") << sure << QStringList{cancelRefused.arg(other)} << QStringLiteral("other") << 0 << false
                                   << false;
        }
        // Both logins cancel their own lock after one confirmation.
        row("me", "cancel") << sure << none << QString() << 0 << true << true;
    }
}

void TestWorkLocks::lockTable()
{
    QFETCH(QString, actor);
    QFETCH(QString, held);
    QFETCH(QString, command);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, rows);
    QFETCH(QString, holderAfter);
    QFETCH(int, newVersions);
    QFETCH(bool, posted);
    QFETCH(bool, refreshed);
    const QString other = actor == QStringLiteral("user") ? QStringLiteral("admin") : QStringLiteral("user");
    // Turns holderAfter into a login; for example actor "user" with holderAfter "other" expects
    // "admin", and an empty value stays empty.
    const QString login = holderAfter == QStringLiteral("me") ? actor : holderAfter == QStringLiteral("other") ? other : QString();

    // Boxes are recorded only while this responder exists, so one per test keeps each test's boxes
    // apart.
    RecordingResponder responder;
    // The name includes the row's three values, so each row gets its own file in the shared
    // branch.
    const QString fileId = addFile(m_projects, QStringLiteral("Таблица %1 %2 %3").arg(actor, held, command));
    if (held == QStringLiteral("me"))
        lockAs(fileId, actor);
    else if (held == QStringLiteral("other"))
        lockAs(fileId, other);
    const QByteArray edited = QByteArrayLiteral("версия 2, правленая");
    // Only a check-in needs an edited local copy; its content must reach the server, as checked at
    // the end.
    if (command == QStringLiteral("checkin"))
        writeFile(localPath(fileId), edited);
    TdmQiraClientDatas &data = signIn(actor);
    showBranch(data, m_projects, fileId);

    // Passing an empty file id makes each command act on the current row set by showBranch.
    if (command == QStringLiteral("take"))
        data.GetWork(QString(), true, true);
    else if (command == QStringLiteral("checkin"))
        data.CheckInFile(QString(), true, true);
    else
        data.CancelGetWork(QString(), true, true);

    QStringList asked;
    for (const RecordingResponder::Box &box : responder.boxes) {
        // Every question in these cases is asked with OK and Cancel buttons; only the captions are
        // compared as a list.
        QCOMPARE(box.kind, QStringLiteral("okcancel"));
        asked.append(box.caption);
    }
    QCOMPARE(asked, questions);
    QCOMPARE(errorRows(data), rows);
    QCOMPARE(holder(fileId), login);
    // One version from addFile plus whatever the command added.
    QCOMPARE(versions(fileId), 1 + newVersions);
    const QStringList calls = m_server->proxy->methods();
    // Whether a row was posted and whether the list was read are told apart by the method names
    // the proxy recorded.
    QCOMPARE(calls.contains(QStringLiteral("StreamPostFileList")), posted);
    QCOMPARE(calls.contains(QStringLiteral("GetFiles")), refreshed);
    // After a successful take, whether new or already held, the local copy equals the server's
    // first version and is opened exactly once.
    if (command == QStringLiteral("take") && held != QStringLiteral("other")) {
        QCOMPARE(readAll(localPath(fileId)), QByteArrayLiteral("версия 1"));
        QCOMPARE(m_opened, QStringList{localPath(fileId)});
        // the list shows the lock as the server holds it
        QVERIFY(data.iqFiles->Locate(QStringLiteral("fileid"), fileId));
        QCOMPARE(data.iqFiles->FieldByName(QStringLiteral("working_user")).AsString(), actor);
    } else {
        QVERIFY(m_opened.isEmpty());
    }
    // A check-in must store the edited bytes and record their MD5 in one of the history rows.
    if (newVersions > 0) {
        QCOMPARE(m_server->content(fileId), edited);
        const TQiraRowSet history = m_server->server.store->history(m_server->admin, fileId);
        const QStringList digests = [&] {
            QStringList all;
            for (int row = 0; row < history.rows.size(); ++row)
                all.append(history.value(row, QStringLiteral("md5_file")).toString());
            return all;
        }();
        // The store keeps the digest as lower-case hex text, the same form QByteArray::toHex
        // gives.
        QVERIFY(digests.contains(QString::fromLatin1(QCryptographicHash::hash(edited, QCryptographicHash::Md5).toHex())));
    }
}

void TestWorkLocks::administratorQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("holderAfter");
    // The answer is stored as an int because the column type is int; IdOk and IdCancel are the
    // responder's answer values.
    QTest::newRow("OK breaks the lock") << int(IdOk) << QString();
    QTest::newRow("Cancel keeps it") << int(IdCancel) << QStringLiteral("user");
}

void TestWorkLocks::administratorQuestion()
{
    QFETCH(int, answer);
    QFETCH(QString, holderAfter);
    RecordingResponder responder;
    // The first answer confirms the cancel, the second is the row's answer to the administrator's
    // override question.
    responder.answers = {IdOk, answer};
    const QString fileId = addFile(m_projects, QStringLiteral("Занятый %1").arg(answer));
    lockAs(fileId, QStringLiteral("user"));
    TdmQiraClientDatas &data = signIn(QStringLiteral("admin"));
    showBranch(data, m_projects, fileId);

    data.CancelGetWork(QString(), true, true);

    QCOMPARE(responder.boxes.size(), 2);
    QCOMPARE(responder.boxes[0].text, QStringLiteral("Вы уверены, что хотите отменить изменения файла ?"));
    QCOMPARE(responder.boxes[1].caption, QStringLiteral("Файл занят другим пользователем"));
    QCOMPARE(responder.boxes[1].text,
             QStringLiteral("Данный файл взят в работу другим пользователем (user).\r\rКак администратор системы, Вы можете "
                            "отменить занятость файла.\r\rВы уверены, что хотите отменить изменения ?"));
    // OK clears the user's lock; Cancel leaves it with "user".
    QCOMPARE(holder(fileId), holderAfter);
    QVERIFY(errorRows(data).isEmpty());
}

void TestWorkLocks::lockTakenMeanwhileIsRefused()
{
    RecordingResponder responder;
    const QString fileId = addFile(m_projects, QStringLiteral("Гонка"));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    // the user's client has seen the file free; the administrator takes it meanwhile
    QVERIFY(data.GetFileList(fileId, QString(), -1, 0, false));
    // The lock is taken directly in the store, after the client read the row and without the
    // client knowing.
    lockAs(fileId, QStringLiteral("admin"));

    // The file is named by id here instead of through the current row of the list.
    data.GetWork(fileId, true, false);

    QCOMPARE(errorRows(data),
             QStringList{QStringLiteral("Взять в работу файл\nВнимание! Файл уже взят на работу пользователем admin!")});
    QCOMPARE(holder(fileId), QStringLiteral("admin"));
    QVERIFY(m_opened.isEmpty());
    // The refusal comes before any part of the file is fetched, so nothing is opened either.
    QVERIFY(m_server->proxy->calls(QStringLiteral("GetFilePart")).isEmpty());
    // the refused change is not sent again by the next one
    TZxDataset &rows = *data.dmDCFileLists->iqData;
    // No pending update may remain, and the row goes back to showing no holder.
    QVERIFY(!rows.UpdatesPending());
    QCOMPARE(rows.FieldByName(QStringLiteral("working_user")).AsString(), QString());
    QVERIFY(responder.boxes.isEmpty());
}

void TestWorkLocks::checkInUnusableLocalCopy_data()
{
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::newRow("missing") << false;
    // A folder at the copy's path exists but cannot be read as a file.
    QTest::newRow("a folder that cannot be read as a file") << true;
}

void TestWorkLocks::checkInUnusableLocalCopy()
{
    QFETCH(bool, folderInItsPlace);
    RecordingResponder responder;
    const QString fileId = addFile(m_projects, QStringLiteral("Без копии %1").arg(folderInItsPlace));
    lockAs(fileId, QStringLiteral("user"));
    if (folderInItsPlace)
        QDir().mkpath(localPath(fileId));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, m_projects, fileId);

    data.CheckInFile(QString(), true, true);

    const QStringList rows = errorRows(data);
    QCOMPARE(rows.size(), 1);
    // The error row names the exception class, the function and the path, so the start of the text
    // and the path are checked separately.
    QVERIFY2(rows[0].startsWith(QStringLiteral("Сохранение файла\nEInOutError. Функция CheckInFile. Ошибка отправки файла.\r")),
             qPrintable(rows[0]));
    QVERIFY2(rows[0].contains(localPath(fileId)), qPrintable(rows[0]));
    // nothing was sent, nothing recorded, and the file stays in work
    QVERIFY(m_server->proxy->calls(QStringLiteral("NewChange")).isEmpty());
    QCOMPARE(versions(fileId), 1);
    QCOMPARE(holder(fileId), QStringLiteral("user"));
    QVERIFY(responder.boxes.isEmpty());
}

void TestWorkLocks::checkInCopyCutShortMidUpload()
{
    RecordingResponder responder;
    const QString fileId = addFile(m_projects, QStringLiteral("Обрезанный"));
    lockAs(fileId, QStringLiteral("user"));
    const QString path = localPath(fileId);
    // One hundred bytes more than an upload chunk, so the upload needs at least two chunks and the
    // second read comes after the first was sent.
    writeFile(path, randomBytes(TdmQiraClientDatas::UploadChunk + 100, 5));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, m_projects, fileId);
    // another program shortens the copy while its first chunk is on the way
    m_server->proxy->setReplyHook([path](const WireProxy::Call &call, TZxRemoteMessage &) {
        if (call.method == QStringLiteral("PutBigFileToServer"))
            QFile(path).resize(10);
        return true;
    });

    data.CheckInFile(QString(), true, true);

    const QStringList rows = errorRows(data);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].startsWith(QStringLiteral("Отправка файла\nEInOutError. Функция SendBigFile.")), qPrintable(rows[0]));
    QCOMPARE(m_server->proxy->calls(QStringLiteral("PutBigFileToServer")).size(), 1);
    // The change is never ended, so the server keeps the original content and version count and
    // the user keeps the lock.
    QVERIFY(m_server->proxy->calls(QStringLiteral("EndChange")).isEmpty());
    QCOMPARE(versions(fileId), 1);
    QCOMPARE(m_server->content(fileId), QByteArrayLiteral("версия 1"));
    QCOMPARE(holder(fileId), QStringLiteral("user"));
    QVERIFY(responder.boxes.isEmpty());
}

void TestWorkLocks::fileGoneFromServer()
{
    RecordingResponder responder;
    const QString fileId = addFile(m_projects, QStringLiteral("Исчезнувший"));
    TdmQiraClientDatas &data = signIn(QStringLiteral("admin"));
    showBranch(data, m_projects, fileId);
    // The file is removed from the store after the client listed it, so the client still has a
    // current row for it.
    m_server->server.store->purgeFile(m_server->admin, fileId);

    data.GetWork(QString(), true, true);
    data.CheckInFile(QString(), true, true);
    data.CancelGetWork(QString(), true, true);

    // The three commands each report the missing file; the expected list runs from the last
    // command to the first, matching the order errorRows returns.
    const QString gone = QStringLiteral("\nФайл ") + fileId + QStringLiteral(" не найден на сервере! Операция отменена.");
    QCOMPARE(errorRows(data), (QStringList{QStringLiteral("Отмена сохранения") + gone, QStringLiteral("Сохранение файла") + gone,
                                           QStringLiteral("Взять в работу файл") + gone}));
    // None of the commands sent a lock change or started a new version.
    QVERIFY(m_server->proxy->calls(QStringLiteral("StreamPostFileList")).isEmpty());
    QVERIFY(m_server->proxy->calls(QStringLiteral("NewChange")).isEmpty());
    QVERIFY(m_opened.isEmpty());
}

void TestWorkLocks::noFileChosen_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("take") << QStringLiteral("GetWork");
    QTest::newRow("check in") << QStringLiteral("CheckInFile");
    QTest::newRow("cancel") << QStringLiteral("CancelGetWork");
}

void TestWorkLocks::noFileChosen()
{
    QFETCH(QString, command);
    RecordingResponder responder;
    // An empty branch leaves the list with no current row, so every command has no file to act on.
    const QString empty = m_server->addBranch(QStringLiteral("Пустая для %1").arg(command));
    TdmQiraClientDatas &data = signIn(QStringLiteral("admin"));
    showBranch(data, empty);

    if (command == QStringLiteral("GetWork"))
        data.GetWork(QString(), true, true);
    else if (command == QStringLiteral("CheckInFile"))
        data.CheckInFile(QString(), true, true);
    else
        data.CancelGetWork(QString(), true, true);

    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("error"));
    // The error box names the command, as %1 is filled with the method name from the data row.
    QCOMPARE(responder.boxes[0].text, QStringLiteral("Не выбран файл! (%1)").arg(command));
    // The check happens before any remote call, so the record cleared by showBranch stays empty.
    QVERIFY(m_server->proxy->calls().isEmpty());
}

void TestWorkLocks::walkCountsPages()
{
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Сто двадцать"), m_projects);
    QStringList files;
    // Zero-padded names, 000 to 119, keep the name order the same as the creation order.
    for (int i = 0; i < 120; ++i)
        files.append(addFile(branch, QStringLiteral("Лист %1").arg(i, 3, 10, QChar(u'0'))));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, branch);
    // A row from an earlier operation; the empty check below shows the walk clears the table
    // before it starts.
    data.AddError(QStringLiteral("Старое"), QStringLiteral("из прошлой операции"));

    data.GetWorkTree(false);

    QVERIFY2(errorRows(data).isEmpty(), qPrintable(errorRows(data).join(u'|')));
    QVERIFY(m_view.messVisible);
    QVERIFY(responder.boxes.isEmpty());
    for (const QString &file : files)
        QCOMPARE(holder(file), QStringLiteral("user"));
    // three pages of 50 of the branch alone
    QList<qint64> pages;
    for (const WireProxy::Call &call : m_server->proxy->calls(QStringLiteral("GetFileList"))) {
        const TQiraFilter filter = DecodeQiraFilter(call.text(QStringLiteral("QiraFilter")));
        QCOMPARE(filter.TreeID, branch);
        QCOMPARE(filter.KolRows, qint64(50));
        QVERIFY(!filter.IsRecursive);
        pages.append(filter.CurrentPage);
    }
    QCOMPARE(pages, (QList<qint64>{0, 1, 2}));
    QStringList counts;
    QList<int> positions{0};
    // The batch panel shows "1 из 120" up to "120 из 120", one step per file, while its positions
    // start at 0 and then follow ProgressScale for each step.
    for (int i = 1; i <= 120; ++i) {
        counts.append(QStringLiteral("%1 из 120").arg(i));
        positions.append(TdmQiraClientDatas::ProgressScale(i, 120));
    }
    QCOMPARE(m_view.totalTexts, counts);
    QCOMPARE(m_view.totalPositions, positions);
    QCOMPARE(m_view.totalMax, 0x7FFFFFFE);
    // The batch panel is shown once at the start and hidden once at the end, and the per-file
    // panel ends hidden.
    QCOMPARE(m_view.totalShows, (QList<bool>{true, false}));
    QVERIFY(!m_view.progressVisible);
    QCOMPARE(m_view.counted, qint64(120));
    // the list is read again once, at the end, and shows the locks
    QCOMPARE(m_server->proxy->methods().last(), QStringLiteral("GetFiles"));
    QCOMPARE(m_server->proxy->calls(QStringLiteral("GetFiles")).size(), 1);
    // The current row after the refresh shows the user as holder.
    QCOMPARE(data.iqFiles->FieldByName(QStringLiteral("working_user")).AsString(), QStringLiteral("user"));
}

void TestWorkLocks::walkOfEmptyBranch_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("refreshed");
    // The three lock walks read the list again even when the branch is empty; fetch and check do
    // not.
    QTest::newRow("take") << QStringLiteral("GetWorkTree") << true;
    QTest::newRow("check in") << QStringLiteral("CheckinTree") << true;
    QTest::newRow("cancel") << QStringLiteral("CancelTree") << true;
    QTest::newRow("fetch") << QStringLiteral("GetFilesFromNode") << false;
    QTest::newRow("check") << QStringLiteral("CheckLocalFilesFromNode") << false;
}

void TestWorkLocks::walkOfEmptyBranch()
{
    QFETCH(QString, operation);
    QFETCH(bool, refreshed);
    RecordingResponder responder;
    const QString empty = m_server->addBranch(QStringLiteral("Пустая ветвь %1").arg(operation), m_projects);
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, empty);

    // Maps each data row's name to the walk it runs, so one test body covers all five.
    const QHash<QString, std::function<void()>> operations{
        {QStringLiteral("GetWorkTree"), [&] { data.GetWorkTree(false); }},
        {QStringLiteral("CheckinTree"), [&] { data.CheckinTree(false); }},
        {QStringLiteral("CancelTree"), [&] { data.CancelTree(false); }},
        {QStringLiteral("GetFilesFromNode"), [&] { data.GetFilesFromNode(false); }},
        {QStringLiteral("CheckLocalFilesFromNode"), [&] { data.CheckLocalFilesFromNode(false); }},
    };
    // Each walk runs non-recursively here.
    operations.value(operation)();

    QVERIFY(errorRows(data).isEmpty());
    // With no rows counted, no page is asked for and the batch panel is never shown.
    QVERIFY(m_server->proxy->calls(QStringLiteral("GetFileList")).isEmpty());
    QVERIFY(m_view.totalTexts.isEmpty());
    QVERIFY(!m_view.totalVisible);
    // An empty branch costs exactly one GetKolRows call, followed by GetFiles for the lock walks
    // only.
    QCOMPARE(m_server->proxy->methods(), refreshed ? (QStringList{QStringLiteral("GetKolRows"), QStringLiteral("GetFiles")})
                                                   : QStringList{QStringLiteral("GetKolRows")});
}

void TestWorkLocks::walkRefusesBadRowsPerPage()
{
    RecordingResponder responder;
    const QString fileId = addFile(m_projects, QStringLiteral("Ноль строк"));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, m_projects);
    // A rows-per-page text of "0" is refused before any remote call, and the walk reports it as
    // EConvertError.
    m_view.kolRows = QStringLiteral("0");

    data.GetWorkTree(false);

    const QStringList rows = errorRows(data);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].startsWith(QStringLiteral("Взять в работу файлы ветви\nEConvertError. Функция GetWorkTree.")),
             qPrintable(rows[0]));
    QVERIFY(m_server->proxy->calls().isEmpty());
    // The file stays free and neither panel is left showing.
    QCOMPARE(holder(fileId), QString());
    QVERIFY(!m_view.totalVisible);
    QVERIFY(!m_view.progressVisible);
}

void TestWorkLocks::walkNeedsBranch()
{
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, m_projects);
    // The list still holds the branch, but the view has no selection, so each walk stops at the
    // branch check.
    m_view.selectedTree.clear();
    // The recursive flag alternates between calls to show the check comes first in both modes.
    data.GetWorkTree(true);
    data.CheckinTree(false);
    data.CancelTree(true);
    data.GetFilesFromNode(false);
    data.CheckLocalFilesFromNode(true);
    QStringList texts;
    for (const RecordingResponder::Box &box : responder.boxes)
        texts.append(box.kind + u' ' + box.text);
    QCOMPARE(texts, (QStringList{QStringLiteral("error Не выбрана ветвь! (GetWorkTree)"),
                                 QStringLiteral("error Не выбрана ветвь! (CheckinTree)"),
                                 QStringLiteral("error Не выбрана ветвь! (CancelTree)"),
                                 QStringLiteral("error Не выбрана ветвь! (GetFilesFromNode)"),
                                 QStringLiteral("error Не выбрана ветвь! (CheckLocalFilesFromNode)")}));
    QVERIFY(m_server->proxy->calls().isEmpty());

    // the fetch and the check need the list loaded once
    responder.boxes.clear();
    // A client that never signed in and never loaded a list, with a branch selected so the branch
    // check passes.
    TdmQiraClientDatas fresh(&m_view);
    m_view.selectedTree = m_projects;
    fresh.GetFilesFromNode(false);
    fresh.CheckLocalFilesFromNode(false);
    // Both walks stop at the list check, so each gives one box with the same text.
    QCOMPARE(responder.boxes.size(), 2);
    for (const RecordingResponder::Box &box : responder.boxes)
        QCOMPARE(box.text, QStringLiteral("Не открыта таблица со списком файлов!"));
}

void TestWorkLocks::recursiveWalkActsOnEachWalkedFile()
{
    RecordingResponder responder;
    // the user may write in one sub-branch and only read in the other; the walked
    // branch itself holds no files, so the list beside the tree is empty
    const QString top = m_server->addBranch(QStringLiteral("Верх"), m_projects);
    const QString writable = m_server->addBranch(QStringLiteral("Можно"), top);
    const QString readOnly = m_server->addBranch(QStringLiteral("Нельзя"), top);
    grant(readOnly, false);
    // Two files the user can take and one in the read-only branch.
    const QStringList mine{addFile(writable, QStringLiteral("А")), addFile(writable, QStringLiteral("Б"))};
    const QString foreign = addFile(readOnly, QStringLiteral("В"));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, top);
    // The list beside the tree is empty, so anything the walk takes was found only by walking the
    // sub-branches.
    QVERIFY(data.iqFiles->IsEmpty());

    data.GetWorkTree(true);

    QVERIFY(responder.boxes.isEmpty());
    for (const QString &file : mine)
        QCOMPARE(holder(file), QStringLiteral("user"));
    // The read-only file stays free and gets one error row with its id, and no box is raised.
    QCOMPARE(holder(foreign), QString());
    QCOMPARE(errorRows(data), QStringList{QStringLiteral("Взять в работу файл\nУ Вас нет прав редактирования этого файла! (")
                                          + foreign + u')'});
    // each file's rights were asked for its own branch
    QStringList asked;
    for (const WireProxy::Call &call : m_server->proxy->calls(QStringLiteral("GetRights")))
        asked.append(call.text(QStringLiteral("TreeID")));
    asked.sort();
    // Two questions for the writable branch's two files and one for the read-only branch; both
    // lists are sorted because the order of branches is not fixed.
    QStringList expected{writable, writable, readOnly};
    expected.sort();
    QCOMPARE(asked, expected);

    // and back again, recursively
    m_server->proxy->clear();
    data.CancelTree(true);
    QCOMPARE(responder.boxes.size(), 1); // the one question before the walk
    // The recursive cancel frees the two files the walk had taken.
    for (const QString &file : mine)
        QCOMPARE(holder(file), QString());
}

void TestWorkLocks::walkEndsWhenConnectionDrops()
{
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Обрыв"), m_projects);
    QStringList files;
    for (int i = 0; i < 70; ++i)
        files.append(addFile(branch, QStringLiteral("Обрыв %1").arg(i, 2, 10, QChar(u'0'))));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, branch);
    // the connection breaks when the 60th file's rights are asked for
    auto asked = std::make_shared<std::atomic<int>>(0);
    m_server->proxy->setReplyHook([asked](const WireProxy::Call &call, TZxRemoteMessage &) {
        // The hook passes every call but GetRights, and GetRights while the count after adding one
        // stays below 60: calls 1 to 59 pass, call 60 gets 60 < 60, which is false.
        return call.method != QStringLiteral("GetRights") || ++*asked < 60;
    });

    data.GetWorkTree(false);

    const QStringList rows = errorRows(data);
    QCOMPARE(rows.size(), 1);
    // The exception class follows "ERemote", so only its start is checked; the rest names the
    // function and the remote call failure.
    QVERIFY2(rows[0].startsWith(QStringLiteral("Взять в работу файлы ветви\nERemote")), qPrintable(rows[0]));
    QVERIFY2(rows[0].contains(QStringLiteral(". Функция GetWorkTree. Ошибка вызова удаленной процедуры.\r")), qPrintable(rows[0]));
    QCOMPARE(m_view.totalShows, (QList<bool>{true, false}));
    QVERIFY(!m_view.progressVisible);
    // the list order is the file names' order: the first 59 stay taken
    int taken = 0;
    for (const QString &file : files)
        taken += holder(file) == QStringLiteral("user") ? 1 : 0;
    // Files 000 to 058 were taken before the 60th rights question failed; file 059, the 60th,
    // stays free.
    QCOMPARE(taken, 59);
    QCOMPARE(holder(files[58]), QStringLiteral("user"));
    QCOMPARE(holder(files[59]), QString());
    QVERIFY(responder.boxes.isEmpty());
}

void TestWorkLocks::cancelTreeAsksOnce()
{
    RecordingResponder responder;
    // Only one preset answer: Cancel for the first walk.
    responder.answers = {IdCancel};
    const QString branch = m_server->addBranch(QStringLiteral("Отмена"), m_projects);
    const QString fileId = addFile(branch, QStringLiteral("Мой"));
    lockAs(fileId, QStringLiteral("user"));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, branch);

    data.CancelTree(false);
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].caption, QStringLiteral("Отмена изменений"));
    QCOMPARE(responder.boxes[0].text, QStringLiteral("Вы уверены, что хотите отменить изменения файла ?"));
    // Answering Cancel stops the walk before any remote call, and the lock stays.
    QVERIFY(m_server->proxy->calls().isEmpty());
    QCOMPARE(holder(fileId), QStringLiteral("user"));

    // The second walk asks again and goes on to free the file, so the question is asked once per
    // walk and not once per file.
    data.CancelTree(false);
    QCOMPARE(responder.boxes.size(), 2);
    QCOMPARE(holder(fileId), QString());
}

void TestWorkLocks::checkinTreeSavesEveryFileItCan()
{
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Сохранение"), m_projects);
    // The numeric prefixes fix the walk order by name.
    const QString edited = addFile(branch, QStringLiteral("1 правленый"));
    const QString noCopy = addFile(branch, QStringLiteral("2 без копии"));
    const QString free = addFile(branch, QStringLiteral("3 свободный"));
    const QString alsoEdited = addFile(branch, QStringLiteral("4 правленый"));
    for (const QString &file : {edited, noCopy, alsoEdited})
        lockAs(file, QStringLiteral("user"));
    writeFile(localPath(edited), QByteArrayLiteral("первый, новая версия"));
    writeFile(localPath(alsoEdited), QByteArrayLiteral("четвертый, новая версия"));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, branch);

    data.CheckinTree(false);

    const QStringList rows = errorRows(data);
    // Two rows, with the later error first: file 3 was not taken and file 2 has no local copy;
    // files 1 and 4 are still saved.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], QStringLiteral("Сохранение файла\nВыбранный файл не был взят в работу! Операция отменена."));
    QVERIFY2(rows[1].startsWith(QStringLiteral("Сохранение файла\nEInOutError. Функция CheckInFile.")), qPrintable(rows[1]));
    QCOMPARE(m_server->content(edited), QByteArrayLiteral("первый, новая версия"));
    QCOMPARE(m_server->content(alsoEdited), QByteArrayLiteral("четвертый, новая версия"));
    // A saved file gets a second version and is freed; the file without a copy stays in work with
    // one version.
    QCOMPARE(versions(edited), 2);
    QCOMPARE(versions(noCopy), 1);
    QCOMPARE(versions(free), 1);
    QCOMPARE(holder(edited), QString());
    QCOMPARE(holder(noCopy), QStringLiteral("user"));
    QVERIFY(responder.boxes.isEmpty());
}

void TestWorkLocks::fetchWalk()
{
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Получение"), m_projects);
    const QString inner = m_server->addBranch(QStringLiteral("Внутри"), branch);
    const QString missing = addFile(branch, QStringLiteral("нет копии"), QByteArrayLiteral("с сервера 1"));
    const QString stale = addFile(branch, QStringLiteral("другой размер"), QByteArrayLiteral("с сервера 2"));
    const QString current = addFile(branch, QStringLiteral("такой же"), QByteArrayLiteral("с сервера 3"));
    const QString nested = addFile(inner, QStringLiteral("вложенный"), QByteArrayLiteral("с сервера 4"));
    writeFile(localPath(stale), QByteArrayLiteral("короче"));
    // Same byte count as the server content but different bytes, to show a matching size alone
    // keeps the local copy.
    const QByteArray sameSize(QByteArrayLiteral("с сервера 3").size(), 'x');
    writeFile(localPath(current), sameSize);
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, branch);

    data.GetFilesFromNode(false);

    QVERIFY2(errorRows(data).isEmpty(), qPrintable(errorRows(data).join(u'|')));
    QCOMPARE(readAll(localPath(missing)), QByteArrayLiteral("с сервера 1"));
    QCOMPARE(readAll(localPath(stale)), QByteArrayLiteral("с сервера 2"));
    // The same-size copy is left as it was, while the missing and shorter copies are replaced with
    // the server's content.
    QCOMPARE(readAll(localPath(current)), sameSize);
    // The nested file lives in a sub-branch, so a non-recursive fetch leaves it alone.
    QVERIFY(!QFileInfo::exists(localPath(nested)));
    // every file is asked about, current or not; nothing is opened or refreshed
    QCOMPARE(m_server->proxy->calls(QStringLiteral("GetFileSizeServer")).size(), 3);
    QCOMPARE(m_server->proxy->calls(QStringLiteral("GetServerFileName")).size(), 3);
    QVERIFY(m_server->proxy->calls(QStringLiteral("GetFiles")).isEmpty());
    QVERIFY(m_opened.isEmpty());
    // the file panel stays up between files and goes with the batch panel
    QCOMPARE(m_view.progressShows, (QList<bool>{true, true, false}));
    QCOMPARE(m_view.totalShows, (QList<bool>{true, false}));

    // The recursive fetch reaches the sub-branch and writes the nested copy.
    data.GetFilesFromNode(true);
    QCOMPARE(readAll(localPath(nested)), QByteArrayLiteral("с сервера 4"));
}

void TestWorkLocks::checkWalk()
{
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Проверка"), m_projects);
    const QString inner = m_server->addBranch(QStringLiteral("Глубже"), branch);
    const QString present = addFile(branch, QStringLiteral("есть"));
    const QString wrongSize = addFile(branch, QStringLiteral("другой"));
    const QString absent = addFile(branch, QStringLiteral("нет"));
    const QString nested = addFile(inner, QStringLiteral("вложенного нет"));
    writeFile(localPath(present), QByteArrayLiteral("версия 1"));
    // A copy of any length counts as present: only the absent file gets a row.
    writeFile(localPath(wrongSize), QByteArrayLiteral("любая длина"));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, branch);
    // This older row must be gone after the walk, as the exact comparison below shows.
    data.AddError(QStringLiteral("Старое"), QStringLiteral("убирается"));

    data.CheckLocalFilesFromNode(false);
    QCOMPARE(errorRows(data), QStringList{QStringLiteral("Проверка файлов в ветви\nНе найден файл: ") + localPath(absent)});
    // Checking only reports missing copies and fetches nothing.
    QVERIFY(m_server->proxy->calls(QStringLiteral("GetFilePart")).isEmpty());

    data.CheckLocalFilesFromNode(true);
    QStringList rows = errorRows(data);
    // Sorted because the recursive walk's order across branches is not fixed.
    rows.sort();
    QStringList expected{QStringLiteral("Проверка файлов в ветви\nНе найден файл: ") + localPath(absent),
                         QStringLiteral("Проверка файлов в ветви\nНе найден файл: ") + localPath(nested)};
    expected.sort();
    QCOMPARE(rows, expected);
    // The missing copy is still missing after the check.
    QVERIFY(!QFileInfo::exists(localPath(absent)));
    QVERIFY(responder.boxes.isEmpty());
}

// A file whose local copy is in the given state: "same", "changed", "missing" or
// "older" (the copy is version 1, the server holds version 2).
QString TestWorkLocks::fileInState(TdmQiraClientDatas &data, const QString &branch, const QString &name, const QString &state)
{
    // A "missing" file, and any other state name, gets no local copy.
    const QString fileId = addFile(branch, name);
    if (state == QStringLiteral("same"))
        writeFile(localPath(fileId), QByteArrayLiteral("версия 1"));
    else if (state == QStringLiteral("changed"))
        writeFile(localPath(fileId), QByteArrayLiteral("версия 1, правка"));
    else if (state == QStringLiteral("older")) {
        // The file is locked for the user first, then a longer second version is sent from a
        // scratch path through the signed-in client.
        lockAs(fileId, QStringLiteral("user"));
        const QString second = m_sandbox->filePath(name + QStringLiteral(".v2"));
        writeFile(second, QByteArrayLiteral("версия 2, длиннее"));
        // QVERIFY returns from the enclosing function on failure, which a function returning
        // QString cannot do, so it is wrapped in a void lambda.
        [&] { QVERIFY(data.SendFileToServer(fileId, second, QString())); }();
        // The local copy is then set back to the first version's bytes, making it older than the
        // server's.
        writeFile(localPath(fileId), QByteArrayLiteral("версия 1"));
    }
    return fileId;
}

void TestWorkLocks::compareWithServer_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("said");
    QTest::newRow("same") << "same" << "совпадает с версией на сервере.";
    QTest::newRow("changed here") << "changed" << "изменен на этом компьютере: не совпадает ни с одной версией на сервере.";
    QTest::newRow("missing") << "missing" << "нет на этом компьютере.";
    // The text for "older" is cut before the version date, so the test only compares the start of
    // the message.
    QTest::newRow("older") << "older" << "старее версии на сервере: совпадает с прежней версией (версия 1 от ";
}

// The current file's copy against the server, said in one box.
void TestWorkLocks::compareWithServer()
{
    QFETCH(QString, state);
    QFETCH(QString, said);
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    // The client is signed in before the files are made, because fileInState may send a version
    // through it.
    const QString branch = m_server->addBranch(QStringLiteral("Сравнение ") + state, m_projects);
    const QString fileId = fileInState(data, branch, QStringLiteral("документ"), state);
    showBranch(data, branch, fileId);

    // The comparison targets the current row, which showBranch set to the new file.
    data.CheckFile(data.CurrentFileID());
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes.first().kind, QStringLiteral("info"));
    const QString text = responder.boxes.first().text;
    // The box text is "Файл", the local path, a carriage return, then the state phrase.
    QVERIFY2(text.startsWith(QStringLiteral("Файл ") + localPath(fileId) + QStringLiteral("\r") + said), qPrintable(text));
    QVERIFY(errorRows(data).isEmpty());
    // nothing was fetched or changed to find out
    QVERIFY(m_server->proxy->calls(QStringLiteral("GetFilePart")).isEmpty());
    // The "older" file has the version fileInState sent; the check itself adds none.
    QCOMPARE(versions(fileId), state == QStringLiteral("older") ? 2 : 1);
}

// A whole branch: one error row for every file whose copy differs, and a summary.
void TestWorkLocks::compareWalk()
{
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    const QString branch = m_server->addBranch(QStringLiteral("Сверка ветви"), m_projects);
    QHash<QString, QString> files;
    for (const QString &state : {QStringLiteral("same"), QStringLiteral("changed"), QStringLiteral("missing"),
                                 QStringLiteral("older")})
        files.insert(state, fileInState(data, branch, QStringLiteral("файл ") + state, state));
    showBranch(data, branch);

    data.CompareFilesFromNode(false);
    QStringList rows = errorRows(data);
    // Sorting by text orders the rows by state name: changed, missing, older; the "same" file
    // gives no row.
    rows.sort();
    const QString title = QStringLiteral("Сравнение файлов ветви\n");
    QCOMPARE(rows.size(), 3);
    QVERIFY2(rows.at(0).startsWith(title + QStringLiteral("файл changed: изменен на этом компьютере")), qPrintable(rows.at(0)));
    // The missing file's row ends with its local path in parentheses.
    QCOMPARE(rows.at(1), title + QStringLiteral("файл missing: нет на этом компьютере (") + localPath(files.value(QStringLiteral("missing"))) + u')');
    QVERIFY2(rows.at(2).startsWith(title + QStringLiteral("файл older: старее версии на сервере")), qPrintable(rows.at(2)));
    // The summary counts all four files and the three that differ.
    QCOMPARE(m_view.memo, QStringList{QStringLiteral("Сравнение файлов ветви: файлов 4, отличаются 3")});
    QVERIFY(responder.boxes.isEmpty());
}

// Files moved one at a time: a refused one is an error row with the server's reason and
// the others still move; a target without the write right is refused before anything.
void TestWorkLocks::moveFiles()
{
    RecordingResponder responder;
    const QString source = m_server->addBranch(QStringLiteral("Откуда"), m_projects);
    const QString target = m_server->addBranch(QStringLiteral("Куда"), m_projects);
    const QString readOnly = m_server->addBranch(QStringLiteral("Только чтение"));
    grant(readOnly, false);
    const QString free = addFile(source, QStringLiteral("свободный"));
    const QString held = addFile(source, QStringLiteral("занятый"));
    const QString stuck = addFile(readOnly, QStringLiteral("чужой ветви"));
    lockAs(held, QStringLiteral("admin"));
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    showBranch(data, source);
    // Reads file names straight from the server, independent of the client's list.
    const auto names = [this](const QString &branch) {
        QStringList all;
        const TQiraRowSet rows = m_server->filesIn(branch);
        for (int row = 0; row < rows.rows.size(); ++row)
            all.append(rows.value(row, QStringLiteral("filename")).toString());
        return all;
    };

    // no write right on the target: said at once, nothing moves
    QCOMPARE(data.MoveFiles({free, held}, readOnly), 0);
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes.first().text, QStringLiteral("У Вас нет прав добавления файлов в эту ветвь!"));
    QVERIFY(m_server->proxy->calls(QStringLiteral("StreamPostFileList")).isEmpty());
    responder.boxes.clear();

    // a file someone holds stays; the free one moves, and the list is read again
    QCOMPARE(data.MoveFiles({held, free}, target), 1);
    QCOMPARE(names(target), QStringList{QStringLiteral("свободный")});
    QCOMPARE(names(source), QStringList{QStringLiteral("занятый")});
    // The error row carries the server's refusal after the file name.
    QCOMPARE(errorRows(data), QStringList{QStringLiteral("Перемещение файла\nзанятый: Файл \"занятый\" взят в работу "
                                                         "пользователем admin: перемещать его нельзя")});
    QVERIFY(!m_server->proxy->calls(QStringLiteral("GetFiles")).isEmpty());
    QCOMPARE(holder(held), QStringLiteral("admin"));

    // a file of a branch the user may only read cannot be taken out of it
    data.ClearErrorTable();
    // The user may only read the source branch, so the file stays and one row reports it.
    QCOMPARE(data.MoveFiles({stuck}, target), 0);
    QCOMPARE(names(readOnly), QStringList{QStringLiteral("чужой ветви")});
    QCOMPARE(errorRows(data).size(), 1);
    QVERIFY2(errorRows(data).first().contains(QStringLiteral("Нет права изменения файлов ветви")), qPrintable(errorRows(data).first()));
    QVERIFY(responder.boxes.isEmpty());
}

void TestWorkLocks::repositoryWalksNeedRepository()
{
    RecordingResponder responder;
    addFile(m_projects, QStringLiteral("Без хранилища"));
    // A client made directly and connected without a repository path, unlike signIn, which always
    // passes repo().
    m_data = std::make_unique<TdmQiraClientDatas>(&m_view);
    QVERIFY(m_data->Auth(m_server->connectDs(QStringLiteral("user"))));
    // The branch loads normally, so each walk reaches its repository check.
    showBranch(*m_data, m_projects);

    m_data->GetFilesFromNode(false);
    m_data->CheckLocalFilesFromNode(false);

    // one message for each walk, not one for every file
    QCOMPARE(responder.boxes.size(), 2);
    for (const RecordingResponder::Box &box : responder.boxes)
        QCOMPARE(box.text, QStringLiteral("Не указан каталог для локального хранилища файлов!"));
    // The view's settings were shown once per walk.
    QCOMPARE(m_view.settingsShown, 2);
    QVERIFY(m_server->proxy->calls().isEmpty());
}

// QTEST_MAIN builds the application object and runs the slots above in declaration order, with
// init and cleanup around each test and each data row.
QTEST_MAIN(TestWorkLocks)
#include "tst_worklocks.moc"
