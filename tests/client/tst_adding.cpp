/*
 * Exercises the client object TdmQiraClientDatas against a TransferServer run in the same process:
 * adding files and whole folders, exclusions and links, deleting and restoring, purging and
 * previews. Each test signs in and selects a branch with showBranch, which also clears the proxy's
 * recorded calls. It then runs one client action and checks what the server store holds, which
 * message boxes RecordingResponder caught, which error rows the client shows and which remote
 * methods went over the wire. The server, the root object and the settings file live for the whole
 * case; init gives each test a fresh sandbox folder, and cleanup undoes the hooks, choosers and
 * exclusions a test set.
 */
#include "tst_transferfixture.h"

#include "dmzxdataclient.h"
#include "folderdialog.h"
#include "openfilesdialog.h"
#include "testtranslators.h"
#include "recordingresponder.h"
#include "zxinifile.h"
#include "zxroot.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Adding files and folders, deleting and restoring, and previews, against the real
// server: what reaches the store, what is skipped and what is reported.
class TestAdding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void duplicateRule_data();
    void duplicateRule();
    void addingNeedsBranchAndRight();
    void folderUpload();
    void folderUploadTwiceAddsOnlyWhatIsNew();
    void exclusions_data();
    void exclusions();
    void linksOutOrRoundAreSkipped();
    void vanishingFilesLeaveNoLiveRow();
    void failureFollowsTheTranslator();
    void deleting_data();
    void deleting();
    void deletingTwiceAsksNothing();
    void restoringPostsAgain();
    void deletingWithoutRight();
    void purgeIsAnnouncedOnly_data();
    void purgeIsAnnouncedOnly();
    void previewOfOneFile();
    void previewsOfABranch();

private:
    // Signs the login in with its storage inside the sandbox and replaces m_data, so any earlier
    // client object is destroyed first.
    TdmQiraClientDatas &signIn(const QString &login);
    // The list shows the branch.
    void showBranch(const QString &branch, bool showDeleted = false);
    // The names of a branch's rows as the server store holds them, sorted, with "." and the
    // extension appended unless withExt is false.
    QStringList names(const QString &branch, bool withExt = true);
    QString local(const QString &relative) const { return m_sandbox->filePath(relative); }
    // Makes the server's exclusion list exactly these entries.
    void setExclusions(const QStringList &entries);
    // The del value of the first row with that name, or -1 when there is none.
    int deletedMark(const QString &branch, const QString &name);

    // Shared by all tests of the case; each test adds branches with names of its own.
    std::unique_ptr<TransferServer> m_server;
    std::unique_ptr<Tzxroot> m_root;
    std::unique_ptr<TdmQiraClientDatas> m_data;
    std::unique_ptr<QTemporaryDir> m_sandbox;
    // Replaced by init, so the selection and log lines of one test never reach the next.
    RecordingView m_view;
    // Holds client.ini for the whole case.
    QTemporaryDir m_settings;
    // The ids of the exclusion rows that setExclusions last inserted, so that the next call can
    // delete exactly those rows.
    QStringList m_tabuIds;
};

void TestAdding::initTestCase()
{
    // Set before Tzxroot is made, so the client reads and writes its settings only inside this
    // temporary folder.
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root = std::make_unique<Tzxroot>();
    m_root->Init();
    m_server = std::make_unique<TransferServer>();
}

void TestAdding::init()
{
    m_sandbox = std::make_unique<QTemporaryDir>();
    m_view = RecordingView();
}

void TestAdding::cleanup()
{
    // The client is destroyed before the hooks are cleared, and setExclusions({}) deletes this
    // test's exclusion rows so that later folder uploads see none.
    m_data.reset();
    m_server->proxy->setReplyHook({});
    m_server->proxy->clear();
    TOpenFilesDialog::SetChooser({});
    TFolderDialog::SetChooser({});
    setExclusions({});
}

TdmQiraClientDatas &TestAdding::signIn(const QString &login)
{
    m_data = m_server->signIn(&m_view, login, local(QStringLiteral("хранилище")));
    return *m_data;
}

void TestAdding::showBranch(const QString &branch, bool showDeleted)
{
    m_view.selectedTree = branch;
    m_data->FilterQira.TreeID = branch;
    m_data->FilterQira.IsShowDel = showDeleted;
    m_data->GetFiles(false);
    // Cleared so that each test counts only the calls made by the action it runs.
    m_server->proxy->clear();
}

QStringList TestAdding::names(const QString &branch, bool withExt)
{
    // Read from the server store, not from the client's list, so these checks see what was
    // actually stored.
    const TQiraRowSet rows = m_server->filesIn(branch);
    QStringList found;
    for (int row = 0; row < rows.rows.size(); ++row) {
        QString name = rows.value(row, QStringLiteral("filename")).toString();
        if (withExt)
            name += u'.' + rows.value(row, QStringLiteral("fileext")).toString();
        found.append(name);
    }
    found.sort();
    return found;
}

int TestAdding::deletedMark(const QString &branch, const QString &name)
{
    const TQiraRowSet rows = m_server->filesIn(branch);
    for (int row = 0; row < rows.rows.size(); ++row)
        if (rows.value(row, QStringLiteral("filename")).toString() == name)
            return rows.value(row, QStringLiteral("del")).toInt();
    return -1;
}

void TestAdding::setExclusions(const QStringList &entries)
{
    QList<TQiraRowChange> changes;
    // The previous rows are deleted by id and the new ones inserted in one batch. With no old ids
    // and no entries the store is not called at all.
    for (const QString &id : std::as_const(m_tabuIds)) {
        TQiraRowChange gone;
        gone.state = TQiraRowChange::State::Deleted;
        gone.original = {{QStringLiteral("tabuid"), id}};
        changes.append(gone);
    }
    m_tabuIds.clear();
    for (const QString &entry : entries) {
        TQiraRowChange row;
        row.state = TQiraRowChange::State::Inserted;
        m_tabuIds.append(NewID());
        row.values = {{QStringLiteral("tabuid"), m_tabuIds.last()}, {QStringLiteral("tabuname"), entry}, {QStringLiteral("del"), 0}};
        changes.append(row);
    }
    if (!changes.isEmpty())
        m_server->server.store->applyTabuChanges(m_server->admin, changes);
}

// Each row pairs a stored file with one being added, and isNew says whether the added file gets a
// row. The duplicate test compares the name without its last extension, case-sensitively.
// "report.pdf" blocks "report.doc" (both "report"). "archive.tar", stored as "archive", does not
// block "archive.tar.gz" ("archive.tar"). "doc.notes.txt" blocks "doc.notes.doc" (both
// "doc.notes").
void TestAdding::duplicateRule_data()
{
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("added");
    QTest::addColumn<bool>("isNew");
    QTest::newRow("same name, other extension") << QStringLiteral("report.pdf") << QStringLiteral("report.doc") << false;
    QTest::newRow("other case") << QStringLiteral("report.doc") << QStringLiteral("Report.doc") << true;
    QTest::newRow("only the last extension goes") << QStringLiteral("archive.tar") << QStringLiteral("archive.tar.gz") << true;
    QTest::newRow("the extension inside the name stays") << QStringLiteral("doc.notes.txt") << QStringLiteral("doc.notes.doc")
                                                         << false;
}

void TestAdding::duplicateRule()
{
    QFETCH(QString, present);
    QFETCH(QString, added);
    QFETCH(bool, isNew);
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Дубли %1").arg(QTest::currentDataTag()));
    m_server->addFile(branch, FileNameNoExt(present), FileExtNoDot(present), QByteArrayLiteral("было"));
    const QByteArray content = QByteArrayLiteral("новый документ");
    writeFile(local(added), content);
    TOpenFilesDialog::SetChooser([&](const QString &) { return QStringList{local(added)}; });
    signIn(QStringLiteral("admin"));
    showBranch(branch);

    m_data->SaveFileToServer();

    // A skipped duplicate produces neither an error row nor a message box.
    QVERIFY2(errorRows(*m_data).isEmpty(), qPrintable(errorRows(*m_data).join(u'|')));
    QVERIFY(responder.boxes.isEmpty());
    QStringList expected{present};
    if (isNew)
        expected.append(added);
    expected.sort();
    QCOMPARE(names(branch), expected);
    if (isNew) {
        const TQiraRowSet rows = m_server->filesIn(branch);
        // The stored row of the new file must hold exactly the bytes written locally.
        for (int row = 0; row < rows.rows.size(); ++row)
            if (rows.value(row, QStringLiteral("filename")).toString() == FileNameNoExt(added))
                QCOMPARE(m_server->content(rows.value(row, QStringLiteral("fileid")).toString()), content);
        // the new row is in the list at once
        QVERIFY(m_data->iqFiles->Locate(QStringLiteral("filename"), FileNameNoExt(added)));
    }
}

void TestAdding::addingNeedsBranchAndRight()
{
    RecordingResponder responder;
    const QString readOnly = m_server->addBranch(QStringLiteral("Только чтение"));
    // The user may read this branch but not edit it, as the third expected box shows.
    m_server->grant(readOnly, false);
    int asked = 0;
    TOpenFilesDialog::SetChooser([&](const QString &) {
        ++asked;
        return QStringList();
    });
    TFolderDialog::SetChooser([&](const QString &, const QString &) -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    });
    signIn(QStringLiteral("user"));
    // With no branch selected, the first two calls refuse before doing anything else.
    m_view.selectedTree.clear();
    m_data->SaveFileToServer();
    m_data->SaveDirToServer();
    showBranch(readOnly);
    m_data->SaveFileToServer();

    QStringList texts;
    for (const RecordingResponder::Box &box : responder.boxes)
        texts.append(box.kind + u' ' + box.text);
    QCOMPARE(texts, (QStringList{QStringLiteral("error Не выбрана ветвь! (SaveFileToServer)"),
                                 QStringLiteral("error Не выбрана ветвь! (SaveDirToServer)"),
                                 QStringLiteral("error У Вас нет прав редактирования этого файла!")}));
    // Neither chooser was opened: both checks run before any dialog, so nothing is picked and
    // nothing is sent.
    QCOMPARE(asked, 0);
    QVERIFY(names(readOnly).isEmpty());
}

void TestAdding::folderUpload()
{
    RecordingResponder responder;
    const QString target = m_server->addBranch(QStringLiteral("Приемник"));
    const QString base = local(QStringLiteral("Объект"));
    writeFile(base + QStringLiteral("/смета.xlsx"), QByteArrayLiteral("смета"));
    writeFile(base + QStringLiteral("/Чертежи/план.dwg"), QByteArrayLiteral("план этажа"));
    writeFile(base + QStringLiteral("/Чертежи/Узлы/узел 1.dwg"), QByteArrayLiteral("узел"));
    // An empty folder, which must still become a branch.
    QDir().mkpath(base + QStringLiteral("/Пустая"));
    TFolderDialog::SetChooser([&](const QString &, const QString &) -> std::optional<QString> { return base; });
    signIn(QStringLiteral("admin"));
    showBranch(target);
    // A line left in the log beforehand shows that the folder upload clears the log first.
    m_view.memo = QStringList{QStringLiteral("старая строка")};

    // The proxy was cleared by showBranch, so the GetFileList count checked below covers only this
    // walk; three folders hold files here: the chosen one, Чертежи and Узлы.
    m_data->SaveDirToServer();

    QVERIFY2(errorRows(*m_data).isEmpty(), qPrintable(errorRows(*m_data).join(u'|')));
    QVERIFY(responder.boxes.isEmpty());
    TQiraSession admin = m_server->admin;
    // findChild looks up a child branch by name, so the branch tree must mirror the folders:
    // Чертежи under the target and Узлы under Чертежи.
    const QString drawings = m_server->server.store->findChild(admin, target, QStringLiteral("Чертежи"));
    const QString joints = m_server->server.store->findChild(admin, drawings, QStringLiteral("Узлы"));
    QVERIFY(!drawings.isEmpty() && !joints.isEmpty());
    // an empty folder becomes a branch too
    QVERIFY(!m_server->server.store->findChild(admin, target, QStringLiteral("Пустая")).isEmpty());
    QCOMPARE(names(target), QStringList{QStringLiteral("смета.xlsx")});
    QCOMPARE(names(drawings), QStringList{QStringLiteral("план.dwg")});
    QCOMPARE(names(joints), QStringList{QStringLiteral("узел 1.dwg")});
    const TQiraRowSet joint = m_server->filesIn(joints);
    QCOMPARE(m_server->content(joint.value(0, QStringLiteral("fileid")).toString()), QByteArrayLiteral("узел"));
    // the log starts afresh and names every branch and file
    QVERIFY(m_view.memoVisible);
    QVERIFY(!m_view.memo.contains(QStringLiteral("старая строка")));
    for (const QString &line : {QStringLiteral("Добавляю ватвь: Чертежи"), QStringLiteral("Добавляю ватвь: Узлы"),
                                QStringLiteral("Добавляю ватвь: Пустая"), QStringLiteral("Добавление файла: ") + base + QStringLiteral("/смета.xlsx"),
                                QStringLiteral("Добавление файла: ") + base + QStringLiteral("/Чертежи/Узлы/узел 1.dwg")})
        QVERIFY2(m_view.memo.contains(line), qPrintable(line + QStringLiteral(" in ") + m_view.memo.join(u'|')));
    // the names of a folder's branch are read once for the folder, not once per file
    QCOMPARE(m_server->proxy->calls(QStringLiteral("GetFileList")).size(), 3);
}

void TestAdding::folderUploadTwiceAddsOnlyWhatIsNew()
{
    RecordingResponder responder;
    const QString target = m_server->addBranch(QStringLiteral("Дважды"));
    const QString base = local(QStringLiteral("Папка"));
    // Five files of 100 to 104 bytes at the top of the folder.
    for (int i = 0; i < 5; ++i)
        writeFile(base + QStringLiteral("/лист %1.txt").arg(i), QByteArray(100 + i, 'a'));
    writeFile(base + QStringLiteral("/Вложенная/вложенный.txt"), QByteArrayLiteral("вложенный"));
    TFolderDialog::SetChooser([&](const QString &, const QString &) -> std::optional<QString> { return base; });
    signIn(QStringLiteral("admin"));
    showBranch(target);
    m_data->SaveDirToServer();
    const QStringList first = names(target);
    // The nested file sits in its own branch, so only the five top-level files are listed here.
    QCOMPARE(first.size(), 5);

    // once more, with one file changed and one new: only the new one is added
    writeFile(base + QStringLiteral("/лист 0.txt"), QByteArrayLiteral("изменен, но уже есть"));
    writeFile(base + QStringLiteral("/новый.txt"), QByteArrayLiteral("новый"));
    // Cleared so that the counts below cover the second run only.
    m_server->proxy->clear();
    m_data->SaveDirToServer();

    QCOMPARE(names(target), QStringList(first) << QStringLiteral("новый.txt"));
    // Вложенная already exists as a branch, so no branch is created again.
    QCOMPARE(m_server->proxy->calls(QStringLiteral("InsNode")).size(), 0);
    // Only новый.txt is announced; the changed "лист 0" keeps its existing row, because only the
    // name counts for a duplicate.
    QCOMPARE(m_server->proxy->calls(QStringLiteral("NewChange")).size(), 1);
    QVERIFY(!m_view.memo.join(u'\n').contains(QStringLiteral("Добавляю ватвь")));
    const QString nested = m_server->server.store->findChild(m_server->admin, target, QStringLiteral("Вложенная"));
    QCOMPARE(names(nested), QStringList{QStringLiteral("вложенный.txt")});
    QVERIFY(errorRows(*m_data).isEmpty());
}

void TestAdding::exclusions_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("kept"); // relative to the folder, with their branches
    // "*.tmp" drops b.tmp, B.TMP and sub/d.tmp, so the mask ignores case and applies in
    // subfolders.
    QTest::newRow("mask *.tmp, any case, every folder")
        << QStringLiteral("*.tmp")
        << QStringList{QStringLiteral("Thumbs.db"), QStringLiteral("a.txt"), QStringLiteral("sub/e.txt"), QStringLiteral("tmp/c.txt")};
    QTest::newRow("plain name") << QStringLiteral("Thumbs.db")
                                << QStringList{QStringLiteral("B.TMP"), QStringLiteral("a.txt"), QStringLiteral("b.tmp"),
                                               QStringLiteral("sub/d.tmp"), QStringLiteral("sub/e.txt"), QStringLiteral("tmp/c.txt")};
    // "tmp" as a folder name drops the whole tmp folder, with c.txt inside it.
    QTest::newRow("folder name") << QStringLiteral("tmp")
                                 << QStringList{QStringLiteral("B.TMP"), QStringLiteral("Thumbs.db"), QStringLiteral("a.txt"),
                                                QStringLiteral("b.tmp"), QStringLiteral("sub/d.tmp"), QStringLiteral("sub/e.txt")};
    // "[ab].[!x]*" drops a.txt, b.tmp and B.TMP, with the letters of the set matched in any case.
    QTest::newRow("set, any case") << QStringLiteral("[ab].[!x]*")
                                   << QStringList{QStringLiteral("Thumbs.db"), QStringLiteral("sub/d.tmp"), QStringLiteral("sub/e.txt"),
                                                  QStringLiteral("tmp/c.txt")};
    // "[!ab].txt" drops one-letter .txt names other than a or b, here tmp/c.txt and sub/e.txt.
    QTest::newRow("negated set") << QStringLiteral("[!ab].txt")
                                 << QStringList{QStringLiteral("B.TMP"), QStringLiteral("Thumbs.db"), QStringLiteral("a.txt"),
                                                QStringLiteral("b.tmp"), QStringLiteral("sub/d.tmp")};
}

void TestAdding::exclusions()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, kept);
    RecordingResponder responder;
    const QString target = m_server->addBranch(QStringLiteral("Исключения %1").arg(QTest::currentDataTag()));
    const QString base = local(QStringLiteral("Исключения"));
    // the bytes of a download cut off in that folder are never a document of their own
    for (const char *name : {"a.txt", "b.tmp", "B.TMP", "Thumbs.db", "tmp/c.txt", "sub/d.tmp", "sub/e.txt",
                             "sub/.e.txt.0123456789abcdef.qirapart"})
        writeFile(base + u'/' + QString::fromLatin1(name), QByteArray(name));
    // One exclusion per data row, replacing whatever an earlier row left. Each file's content is
    // its own name.
    setExclusions({entry});
    signIn(QStringLiteral("admin"));
    showBranch(target);
    // FillExlude reads the server's exclusions into FExcludes, which must hold exactly the one
    // entry before the walk.
    m_data->FillExlude();
    QCOMPARE(m_data->FExcludes, QStringList{entry});

    m_data->SaveDir(base, QString(), QString());

    QStringList found;
    for (const QString &name : names(target))
        found.append(name);
    // A subfolder branch is looked at only when it exists, since an excluded folder leaves none.
    for (const QString &folder : {QStringLiteral("tmp"), QStringLiteral("sub")})
        if (const QString id = m_server->server.store->findChild(m_server->admin, target, folder); !id.isEmpty())
            for (const QString &name : names(id))
                found.append(folder + u'/' + name);
    found.sort();
    kept.sort();
    QCOMPARE(found, kept);
    QVERIFY(errorRows(*m_data).isEmpty());
}

void TestAdding::linksOutOrRoundAreSkipped()
{
    RecordingResponder responder;
    const QString target = m_server->addBranch(QStringLiteral("Ссылки"));
    const QString base = local(QStringLiteral("Со ссылками"));
    writeFile(base + QStringLiteral("/свой.txt"), QByteArrayLiteral("свой"));
    writeFile(base + QStringLiteral("/Внутри/внутренний.txt"), QByteArrayLiteral("внутренний"));
    // A file outside the chosen folder, the target of two of the links below.
    writeFile(local(QStringLiteral("Снаружи/чужой.txt")), QByteArrayLiteral("чужой"));
    QVERIFY(QFile::link(base, base + QStringLiteral("/Внутри/наверх")));                     // a loop
    QVERIFY(QFile::link(local(QStringLiteral("Снаружи")), base + QStringLiteral("/наружу"))); // out of the folder
    QVERIFY(QFile::link(local(QStringLiteral("Снаружи/чужой.txt")), base + QStringLiteral("/чужой.txt")));
    QVERIFY(QFile::link(base + QStringLiteral("/свой.txt"), base + QStringLiteral("/Внутри/ссылка на свой.txt")));
    signIn(QStringLiteral("admin"));
    showBranch(target);

    m_data->SaveDir(base, QString(), QString());

    const QString inner = m_server->server.store->findChild(m_server->admin, target, QStringLiteral("Внутри"));
    QCOMPARE(names(target), QStringList{QStringLiteral("свой.txt")});
    // a link to a file inside the folder is a file like any other
    QCOMPARE(names(inner), (QStringList{QStringLiteral("внутренний.txt"), QStringLiteral("ссылка на свой.txt")}));
    // Links to a folder outside, or to the chosen folder itself, create no branch.
    QVERIFY(m_server->server.store->findChild(m_server->admin, target, QStringLiteral("наружу")).isEmpty());
    QVERIFY(m_server->server.store->findChild(m_server->admin, inner, QStringLiteral("наверх")).isEmpty());
    // Each skipped link is logged with its full path.
    for (const QString &skipped : {base + QStringLiteral("/Внутри/наверх"), base + QStringLiteral("/наружу"),
                                   base + QStringLiteral("/чужой.txt")})
        QVERIFY2(m_view.memo.contains(QStringLiteral("Пропускаю ссылку: ") + skipped), qPrintable(m_view.memo.join(u'|')));
}

void TestAdding::vanishingFilesLeaveNoLiveRow()
{
    RecordingResponder responder;
    const QString target = m_server->addBranch(QStringLiteral("Исчезающие"));
    const QString base = local(QStringLiteral("Исчезающие"));
    // The files are 10, 20, 30 and 40 bytes long, so a size divided by 10 gives the file's name.
    for (int i = 1; i <= 4; ++i)
        writeFile(base + QStringLiteral("/%1.txt").arg(i), QByteArray(10 * i, 'x'));
    signIn(QStringLiteral("admin"));
    showBranch(target);

    // a file that cannot be read is reported, and no row is made for it
    QVERIFY(!m_data->AddFile(*m_data->iqFiles, base + QStringLiteral("/нет такого.txt"), target));
    // Passing the folder itself as a file fails in the same way as a missing file.
    QVERIFY(!m_data->AddFile(*m_data->iqFiles, base, target));
    const QStringList unread = errorRows(*m_data);
    QCOMPARE(unread.size(), 2);
    for (const QString &row : unread)
        QVERIFY2(row.startsWith(QStringLiteral("Добавление файла\nEInOutError. Функция AddFile. Ошибка отправки файла.\r")),
                 qPrintable(row));
    // Neither failure sent any content.
    QVERIFY(m_server->proxy->calls(QStringLiteral("StreamPostFiles")).isEmpty());

    // the first file of the folder disappears once its row is on the server
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Shared pointers captured by value let the hook, which the proxy keeps, and the test see the
    // same flag and the same name.
    auto vanished = std::make_shared<QString>();
    m_server->proxy->setReplyHook([base, done, vanished](const WireProxy::Call &call, TZxRemoteMessage &) {
        // Only the first NewChange acts. Its size_file is ten times the file's number, so a
        // 30-byte row names 3.txt, and that file is deleted once its row has been announced.
        if (call.method == QStringLiteral("NewChange") && !done->exchange(true)) {
            const qint64 size = qint64(DecodeQiraHistoryInfo(call.text(QStringLiteral("FileHistInfo"))).size_file);
            *vanished = QStringLiteral("%1").arg(size / 10);
            QFile::remove(base + QStringLiteral("/%1.txt").arg(size / 10));
        }
        return true;
    });
    // Clears the two error rows above so that the folder run is checked on its own.
    m_data->ClearErrorTable();

    m_data->SaveDir(base, QString(), QString());

    const QStringList rows = errorRows(*m_data);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].startsWith(QStringLiteral("Отправка файла на сервер\nФайл не найден!")), qPrintable(rows[0]));
    // the loop went on; the row of the lost file is marked deleted and has no content
    const TQiraRowSet stored = m_server->filesIn(target);
    // All four rows exist, including the one whose file vanished.
    QCOMPARE(stored.rows.size(), 4);
    for (int row = 0; row < stored.rows.size(); ++row) {
        const QString name = stored.value(row, QStringLiteral("filename")).toString();
        const qsizetype versions =
            m_server->server.store->history(m_server->admin, stored.value(row, QStringLiteral("fileid")).toString()).rows.size();
        // Only the vanished file's row is marked deleted and has no stored version; every other
        // row has exactly one.
        QCOMPARE(stored.value(row, QStringLiteral("del")).toInt(), name == *vanished ? 1 : 0);
        QCOMPARE(versions, name == *vanished ? 0 : 1);
    }
    QVERIFY(responder.boxes.isEmpty());
}

void TestAdding::failureFollowsTheTranslator()
{
    // The title of the error rows was a constant made at start-up; it must follow the
    // translator installed later, as the rest of the error text does.
    const PhraseTranslator english(
        {{"QiraAdding", "Добавление файла", QStringLiteral("Add file")},
         {"ZxErrorText", "%1. Функция %2.", QStringLiteral("%1. Function %2.")},
         {"ZxPhrase", "Ошибка отправки файла.", QStringLiteral("Could not send the file.")},
         {"ZxBase", "Не удается открыть файл \"%1\": %2", QStringLiteral("Could not open the file \"%1\": %2")}});
    RecordingResponder responder;
    const QString target = m_server->addBranch(QStringLiteral("Перевод"));
    signIn(QStringLiteral("admin"));
    showBranch(target);
    const QString missing = local(QStringLiteral("нет такого.txt"));
    QVERIFY(!m_data->AddFile(*m_data->iqFiles, missing, target));
    const QStringList rows = errorRows(*m_data);
    QCOMPARE(rows.size(), 1);
    // Only the start is compared, because the reason after ": " comes from the system.
    QVERIFY2(rows[0].startsWith(QStringLiteral("Add file\nEInOutError. Function AddFile. Could not send the file.\r"
                                               "Could not open the file \"%1\": ")
                                    .arg(missing)),
             qPrintable(rows[0]));
}

void TestAdding::deleting_data()
{
    QTest::addColumn<bool>("showDeleted");
    // Both rows delete in the same way; they differ only in whether the client list still shows
    // the row afterwards.
    QTest::newRow("deleted files hidden: gone from the list") << false;
    QTest::newRow("deleted files shown: stays, marked") << true;
}

void TestAdding::deleting()
{
    QFETCH(bool, showDeleted);
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Удаление %1").arg(showDeleted));
    const QString fileId = m_server->addFile(branch, QStringLiteral("ненужный"), QStringLiteral("txt"), QByteArrayLiteral("x"));
    signIn(QStringLiteral("admin"));
    showBranch(branch, showDeleted);

    // DelFile(true) deletes and DelFile(false) restores, as the rest of this test shows.
    m_data->DelFile(true);

    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("okcancel"));
    QCOMPARE(responder.boxes[0].text, QStringLiteral("Вы уверены, что хотите удалить файл ?"));
    QCOMPARE(deletedMark(branch, QStringLiteral("ненужный")), 1);
    // The row stays in the client list only when deleted rows are shown.
    QCOMPARE(m_data->iqFiles->Locate(QStringLiteral("fileid"), fileId), showDeleted);
    QVERIFY(errorRows(*m_data).isEmpty());

    if (!showDeleted)
        return;
    // restoring asks nothing; a Cancel of the question leaves the file as it is
    m_data->DelFile(false);
    QCOMPARE(deletedMark(branch, QStringLiteral("ненужный")), 0);
    QCOMPARE(responder.boxes.size(), 1);
    // The next question is answered with Cancel.
    responder.answers = {IdCancel};
    m_data->DelFile(true);
    QCOMPARE(responder.boxes.size(), 2);
    QCOMPARE(deletedMark(branch, QStringLiteral("ненужный")), 0);
}

void TestAdding::deletingTwiceAsksNothing()
{
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Дважды удаленный"));
    // A row stored with del already set to 1 and with no content.
    m_server->server.store->applyFileChanges(
        m_server->admin, {TransferServer::fileRow(NewID(), branch, QStringLiteral("удаленный"), QStringLiteral("txt"),
                                                  {{QStringLiteral("del"), 1}})});
    signIn(QStringLiteral("admin"));
    showBranch(branch, true);

    m_data->DelFile(true);

    QCOMPARE(errorRows(*m_data), QStringList{QStringLiteral("Удвление файла\nФайл уже удален!")});
    QVERIFY(responder.boxes.isEmpty());
    // The proxy was cleared by showBranch, so not a single remote call was made.
    QVERIFY(m_server->proxy->calls().isEmpty());
}

void TestAdding::restoringPostsAgain()
{
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Восстановление"));
    m_server->addFile(branch, QStringLiteral("живой"), QStringLiteral("txt"), QByteArrayLiteral("x"));
    signIn(QStringLiteral("user"));
    // The edit right is granted after sign-in but before the list is read.
    m_server->grant(branch, true);
    showBranch(branch);

    m_data->DelFile(false);

    // Restoring a live row posts it once more through StreamPostFiles, which records the signed-in
    // user as its updater and leaves del at 0.
    QCOMPARE(m_server->proxy->calls(QStringLiteral("StreamPostFiles")).size(), 1);
    const TQiraRowSet rows = m_server->filesIn(branch);
    QCOMPARE(rows.value(0, QStringLiteral("userupdate")).toString(), QStringLiteral("user"));
    QCOMPARE(rows.value(0, QStringLiteral("del")).toInt(), 0);
    QVERIFY(responder.boxes.isEmpty());
}

void TestAdding::deletingWithoutRight()
{
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Чужая"));
    m_server->grant(branch, false);
    m_server->addFile(branch, QStringLiteral("чужой"), QStringLiteral("txt"), QByteArrayLiteral("x"));
    signIn(QStringLiteral("user"));
    showBranch(branch);

    m_data->DelFile(true);

    // The first box is the delete confirmation and the second is the rights error that follows it;
    // the abort also leaves one error row.
    QCOMPARE(responder.boxes.size(), 2);
    QCOMPARE(responder.boxes[1].kind, QStringLiteral("error"));
    QCOMPARE(responder.boxes[1].text, QStringLiteral("У Вас нет прав редактирования этого файла!"));
    QCOMPARE(errorRows(*m_data),
             QStringList{QStringLiteral("Удаление файлов\nEAbort. Функция DelFile. Ошибка сохранения.\rOperation aborted")});
    QCOMPARE(deletedMark(branch, QStringLiteral("чужой")), 0);
    // The client's own row keeps del 0 as well.
    QCOMPARE(m_data->iqFiles->FieldByName(QStringLiteral("del")).AsInteger(), qint64(0));
}

void TestAdding::purgeIsAnnouncedOnly_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QStringList>("boxes");
    // An administrator with a file gets only announcements; with an empty list each action reports
    // that no file is chosen; an ordinary user is refused twice.
    QTest::newRow("administrator")
        << QStringLiteral("admin") << true
        << QStringList{QStringLiteral("plain Функция будет разработана в будущем..."), QStringLiteral("plain Будет удаление файлов...")};
    QTest::newRow("administrator, empty list")
        << QStringLiteral("admin") << false
        << QStringList{QStringLiteral("error Не выбран файл! (FizDelFile)"), QStringLiteral("error Не выбран файл! (FizDelAllFile)")};
    QTest::newRow("ordinary user") << QStringLiteral("user") << true
                                   << QStringList(2, QStringLiteral("error Эта операция разрешена только администратору!"));
}

void TestAdding::purgeIsAnnouncedOnly()
{
    QFETCH(QString, login);
    QFETCH(bool, withFile);
    QFETCH(QStringList, boxes);
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Чистка %1").arg(QTest::currentDataTag()));
    m_server->grant(branch, true);
    if (withFile)
        m_server->addFile(branch, QStringLiteral("остается"), QStringLiteral("txt"), QByteArrayLiteral("x"));
    signIn(login);
    showBranch(branch);

    m_data->FizDelFile();
    m_data->FizDelAllFile();

    QStringList texts;
    for (const RecordingResponder::Box &box : responder.boxes)
        texts.append(box.kind + u' ' + box.text);
    QCOMPARE(texts, boxes);
    // Neither action makes any remote call, and the file stays where it was.
    QVERIFY(m_server->proxy->calls().isEmpty());
    QCOMPARE(names(branch).size(), withFile ? 1 : 0);
}

void TestAdding::previewOfOneFile()
{
    RecordingResponder responder;
    signIn(QStringLiteral("admin"));
    // A blank id counts as no file chosen, and nothing reaches the server.
    m_data->CreatePreview(QStringLiteral("  "));
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].text, QStringLiteral("Не выбран файл! (CreatePreview)"));
    QVERIFY(m_server->proxy->calls().isEmpty());
}

void TestAdding::previewsOfABranch()
{
    RecordingResponder responder;
    const QString branch = m_server->addBranch(QStringLiteral("Сто один"));
    // One hundred files, numbered with three digits so that their names sort in order.
    for (int i = 0; i < 100; ++i)
        m_server->addFile(branch, QStringLiteral("Заметка %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("txt"),
                          QByteArray("заметка ") + QByteArray::number(i));
    // a row without any content: its preview cannot be made
    const QString empty = NewID();
    // A row stored with no content, so its preview cannot be made.
    m_server->server.store->applyFileChanges(
        m_server->admin, {TransferServer::fileRow(empty, branch, QStringLiteral("Заметка 050 пустая"), QStringLiteral("txt"))});
    signIn(QStringLiteral("admin"));
    showBranch(branch);
    // Switched off before the walk so that the check below sees the value CreatePreviewAll leaves
    // behind.
    m_data->FilterQira.IsRecursive = false;

    m_data->CreatePreviewAll(true);

    QList<qint64> pages;
    for (const WireProxy::Call &call : m_server->proxy->calls(QStringLiteral("GetFileList")))
        pages.append(DecodeQiraFilter(call.text(QStringLiteral("QiraFilter"))).CurrentPage);
    // The 101 rows are read in three pages, numbered 0 to 2.
    QCOMPARE(pages, (QList<qint64>{0, 1, 2}));
    // A preview is requested for every row, the empty one included, and only that one fails.
    QCOMPARE(m_server->proxy->calls(QStringLiteral("CreatePreview")).size(), 101);
    const QStringList rows = errorRows(*m_data);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].startsWith(QStringLiteral("Создание миниатюры\n")) && rows[0].contains(QStringLiteral(". Функция CreatePreview. Ошибка создания миниатюры.\r")),
             qPrintable(rows[0]));
    // the list is read again and keeps the walk's recursion
    QCOMPARE(m_server->proxy->methods().last(), QStringLiteral("GetFiles"));
    QVERIFY(m_data->FilterQira.IsRecursive);
    TQiraFilter withPictures;
    withPictures.TreeID = branch;
    // 200 rows is more than the branch's 101, so a single read covers the whole branch.
    withPictures.KolRows = 200;
    withPictures.IsPreview = true;
    const TQiraRowSet pictures = m_server->server.store->files(m_server->admin, withPictures, QStringLiteral("iqFiles"));
    int made = 0;
    for (int row = 0; row < pictures.rows.size(); ++row)
        made += pictures.value(row, QStringLiteral("blob_pic")).toByteArray().isEmpty() ? 0 : 1;
    // Every one of the 100 files with content got a picture, and the empty row got none.
    QCOMPARE(made, 100);
}

QTEST_MAIN(TestAdding)
#include "tst_adding.moc"
