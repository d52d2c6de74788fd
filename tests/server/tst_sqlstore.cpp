/*
 * Tests the SQL store directly, with no network in between: sign-in by password digest, the right
 * each changing operation needs, tree and file operations, locks, and the checks on names. Every
 * test builds its own ServerFixture and works through its store with the sessions fx.admin,
 * fx.user and fx.other, using the fixture's helpers to make branches, files, grants and uploads.
 * Where an operation must be refused, fx.snapshot() is taken before it and compared after it, so a
 * refusal that changed anything fails. The exception type tells the refusals apart: EQiraAuthError
 * for sign-in, EQiraRightsError for a missing right, EQiraRequestError for bad or unseen input,
 * and EQiraLockError for a file someone else holds.
 */
#include "serverfixture.h"

#include <QThread>

#include <functional>
#include <latch>


class TestSqlStore : public QObject
{
    Q_OBJECT

private slots:
    void signIn_data();
    void signIn();
    void usersCarryNoCredentials();
    void passwordChange();
    void rightsMatrix_data();
    void rightsMatrix();
    void grantedUserMayChange();
    void ownFilesOnly();
    void treeOperations();
    void moveRefusedIntoItself_data();
    void moveRefusedIntoItself();
    void purgeBranchRemovesEverything();
    void treeHidesUnreadableBranches();
    void searchBranches_data();
    void searchBranches();
    void locks();
    void racingForOneFile();
    void serverManagedColumnsIgnored();
    void repeatedChangeLogIsAccepted();
    void clientFileNameStaysInside();
    void hostileNames_data();
    void hostileNames();
    void sqlTexts();
};

void TestSqlStore::signIn_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("digest");
    QTest::addColumn<QString>("refusal");
    // Each row gives a login, what is sent as the password, and a text the refusal must contain;
    // an empty refusal means the sign-in must succeed. The store takes the TextMD5 digest, so
    // sending the plain word fails like a wrong password.
    QTest::newRow("right password") << "user" << TextMD5(QStringLiteral("user")) << QString();
    QTest::newRow("wrong password") << "user" << TextMD5(QStringLiteral("nope")) << "Неверное имя пользователя или пароль";
    QTest::newRow("unknown login") << "ghost" << TextMD5(QStringLiteral("ghost")) << "Неверное имя пользователя или пароль";
    QTest::newRow("plain password instead of digest") << "user" << "user" << "Неверное имя пользователя или пароль";
    // The login is matched with its capitals, so USER is refused. The expected text is the start
    // of the wrong-password message, so either form of that message passes.
    QTest::newRow("login in other capitals") << "USER" << TextMD5(QStringLiteral("user")) << "Неверное имя пользователя";
    // sleeper is added by signIn() itself, with 0 as the last argument, and the refusal must name
    // that user.
    QTest::newRow("inactive") << "sleeper" << TextMD5(QStringLiteral("sleeper")) << "Пользователь sleeper отключен";
}

void TestSqlStore::signIn()
{
    QFETCH(QString, login);
    QFETCH(QString, digest);
    QFETCH(QString, refusal);
    ServerFixture fx;
    // sleeper exists only in this test's fixture and is added before every row's sign-in.
    fx.addUser(QStringLiteral("sleeper"), QStringLiteral("2"), 0);
    if (refusal.isEmpty()) {
        // A successful sign-in gives a session with role 2 and its name, a non-empty user id, and
        // no administrator rights.
        const TQiraSession s = fx.store->signIn(login, digest);
        QCOMPARE(s.login, login);
        QCOMPARE(s.roleId, QStringLiteral("2"));
        QCOMPARE(s.roleName, QStringLiteral("Пользователь"));
        QVERIFY(!s.userId.isEmpty());
        QVERIFY(!s.isAdmin());
        return;
    }
    try {
        fx.store->signIn(login, digest);
        // QFAIL ends the test when no exception came. An exception of another type leaves the test
        // and fails it too.
        QFAIL("signed in");
    } catch (const EQiraAuthError &e) {
        QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
    }
}

void TestSqlStore::usersCarryNoCredentials()
{
    ServerFixture fx;
    const TQiraRowSet users = fx.store->users(fx.admin);
    // The fixture's store starts with three users.
    QCOMPARE(users.rows.size(), 3);
    // The password column is present in the row set but null on every row.
    const int password = users.columnIndex(QStringLiteral("password"));
    QVERIFY(password >= 0);
    for (const QVariantList &row : users.rows) {
        QVERIFY(row.at(password).isNull());
        // No cell holds the user's digest, whatever column it is in.
        for (const QVariant &cell : row)
            QVERIFY(!cell.toString().contains(TextMD5(QStringLiteral("user"))));
    }
    for (const TQiraColumn &c : users.columns)
        QVERIFY(!c.name.startsWith(QStringLiteral("pw_")));
    // Nor does the database hold the digest itself.
    QVERIFY(!fx.snapshot().contains(TextMD5(QStringLiteral("user"))));
}

void TestSqlStore::passwordChange()
{
    ServerFixture fx;
    const TQiraRowSet users = fx.store->users(fx.admin);
    QString id;
    for (int r = 0; r < users.rows.size(); ++r)
        if (users.value(r, QStringLiteral("login")) == QStringLiteral("user"))
            id = users.value(r, QStringLiteral("user_id")).toString();
    TQiraRowChange change;
    change.state = TQiraRowChange::State::Modified;
    // The original holds a null password, as users() reports it, and the new value is a digest.
    change.original = {{QStringLiteral("user_id"), id}, {QStringLiteral("password"), QVariant()}};
    change.values = {{QStringLiteral("user_id"), id}, {QStringLiteral("password"), TextMD5(QStringLiteral("new"))}};
    const QString before = fx.snapshot();
    TQiraRowChange plain = change;
    // The same change with the plain word instead of a digest is refused and leaves the store as
    // it was.
    plain.values.insert(QStringLiteral("password"), QStringLiteral("new"));
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError, fx.store->applyUserChanges(fx.admin, {plain}));
    QCOMPARE(fx.snapshot(), before);
    fx.store->applyUserChanges(fx.admin, {change});
    // After the change the old digest no longer signs in, and the new one does.
    QVERIFY_THROWS_EXCEPTION(EQiraAuthError, fx.store->signIn(QStringLiteral("user"), TextMD5(QStringLiteral("user"))));
    QCOMPARE(fx.store->signIn(QStringLiteral("user"), TextMD5(QStringLiteral("new"))).login, QStringLiteral("user"));
}

// Every changing operation, done by an ordinary user without the right it needs: refused,
// and the store is left exactly as it was. The same call by an administrator succeeds,
// which shows the refusal comes from the rights and not from a bad call.
using Call = std::function<void(const TQiraSession &)>;
using Prepare = std::function<Call(ServerFixture &)>;
// QTest columns hold only types known to the meta-type system, so the std::function type is
// declared here.
Q_DECLARE_METATYPE(Prepare)

void TestSqlStore::rightsMatrix_data()
{
    // Each row is a Prepare: it builds what the operation needs in the fixture it is given and
    // returns the operation as a Call. The Call captures that fixture by reference, so it must run
    // only while the fixture lives.
    QTest::addColumn<Prepare>("prepare");
    // Shared by the rows that need one file in a fresh branch B.
    const auto aFile = [](ServerFixture &fx) { return fx.file(fx.branch(QStringLiteral("B")), QStringLiteral("doc")); };
    QTest::newRow("InsNode under a branch") << Prepare([](ServerFixture &fx) -> Call {
        const QString b = fx.branch(QStringLiteral("B"));
        return [&fx, b](const TQiraSession &s) { fx.store->insertBranch(s, NewID(), b, QStringLiteral("new")); };
    });
    QTest::newRow("InsNode at the top") << Prepare([](ServerFixture &fx) -> Call {
        return [&fx](const TQiraSession &s) { fx.store->insertBranch(s, NewID(), QString(), QStringLiteral("new")); };
    });
    QTest::newRow("SetNodeText") << Prepare([](ServerFixture &fx) -> Call {
        const QString b = fx.branch(QStringLiteral("B"));
        return [&fx, b](const TQiraSession &s) { fx.store->renameBranch(s, b, QStringLiteral("renamed")); };
    });
    QTest::newRow("DelNode") << Prepare([](ServerFixture &fx) -> Call {
        const QString b = fx.branch(QStringLiteral("B"));
        return [&fx, b](const TQiraSession &s) { fx.store->markBranchDeleted(s, b, 1); };
    });
    QTest::newRow("MoveNode") << Prepare([](ServerFixture &fx) -> Call {
        const QString b = fx.branch(QStringLiteral("B"));
        const QString c = fx.branch(QStringLiteral("C"));
        return [&fx, b, c](const TQiraSession &s) { fx.store->moveBranch(s, b, c); };
    });
    QTest::newRow("MoveNode into a writable branch") << Prepare([](ServerFixture &fx) -> Call {
        // The user may write in the target C but has no grant on B, the branch being moved, and
        // the move is still refused.
        const QString b = fx.branch(QStringLiteral("B"));
        const QString c = fx.branch(QStringLiteral("C"));
        fx.grant(c, QStringLiteral("user"), QString(), QStringLiteral("rtree,wtree,rfile,wfile"));
        return [&fx, b, c](const TQiraSession &s) { fx.store->moveBranch(s, b, c); };
    });
    QTest::newRow("DelNodeFull") << Prepare([](ServerFixture &fx) -> Call {
        const QString b = fx.branch(QStringLiteral("B"));
        return [&fx, b](const TQiraSession &s) { fx.store->purgeBranch(s, b); };
    });
    QTest::newRow("DelNodeFull with write rights") << Prepare([](ServerFixture &fx) -> Call {
        // Even with rtree, wtree, admtree, rfile and wfile on B, the user may not purge it.
        const QString b = fx.branch(QStringLiteral("B"));
        fx.grant(b, QStringLiteral("user"), QString(), QStringLiteral("rtree,wtree,admtree,rfile,wfile"));
        return [&fx, b](const TQiraSession &s) { fx.store->purgeBranch(s, b); };
    });
    QTest::newRow("insert a file") << Prepare([](ServerFixture &fx) -> Call {
        const QString b = fx.branch(QStringLiteral("B"));
        return [&fx, b](const TQiraSession &s) { fx.file(b, QStringLiteral("mine"), {}, &s); };
    });
    QTest::newRow("move a file into a read-only branch") << Prepare([](ServerFixture &fx) -> Call {
        // The user may write files in W. RO has no grants, so it has only the store's default
        // rights, which grantedUserMayChange shows to be read only.
        const QString w = fx.branch(QStringLiteral("W"));
        fx.grant(w, QStringLiteral("user"), QString(), QStringLiteral("rtree,rfile,wfile"));
        const QString id = fx.file(w, QStringLiteral("doc"));
        const QString ro = fx.branch(QStringLiteral("RO"));
        return [&fx, id, ro](const TQiraSession &s) {
            fx.store->applyFileChanges(s, {ServerFixture::modifyRow(id, {{QStringLiteral("treeid"), ro}})});
        };
    });
    QTest::newRow("edit a file") << Prepare([aFile](ServerFixture &fx) -> Call {
        const QString id = aFile(fx);
        return [&fx, id](const TQiraSession &s) {
            fx.store->applyFileChanges(s, {ServerFixture::modifyRow(id, {{QStringLiteral("comment_file"), QStringLiteral("x")}})});
        };
    });
    QTest::newRow("mark a file deleted") << Prepare([aFile](ServerFixture &fx) -> Call {
        const QString id = aFile(fx);
        return [&fx, id](const TQiraSession &s) {
            // The third argument holds the original values: del goes from 0 to 1.
            fx.store->applyFileChanges(s, {ServerFixture::modifyRow(id, {{QStringLiteral("del"), 1}}, {{QStringLiteral("del"), 0}})});
        };
    });
    QTest::newRow("take into work") << Prepare([aFile](ServerFixture &fx) -> Call {
        const QString id = aFile(fx);
        return [&fx, id](const TQiraSession &s) {
            fx.store->applyFileChanges(s, {ServerFixture::modifyRow(id, {{QStringLiteral("working_user"), s.login}})});
        };
    });
    QTest::newRow("delete a row") << Prepare([aFile](ServerFixture &fx) -> Call {
        const QString id = aFile(fx);
        return [&fx, id](const TQiraSession &s) {
            TQiraRowChange row;
            row.state = TQiraRowChange::State::Deleted;
            row.original = {{QStringLiteral("fileid"), id}};
            fx.store->applyFileChanges(s, {row});
        };
    });
    QTest::newRow("upload a chunk") << Prepare([aFile](ServerFixture &fx) -> Call {
        const QString id = aFile(fx);
        return [&fx, id](const TQiraSession &s) {
            auto up = fx.store->newUpload();
            fx.store->putChunk(s, *up, id, "abc", 3, QStringLiteral("Start"));
        };
    });
    QTest::newRow("check a version in") << Prepare([aFile](ServerFixture &fx) -> Call {
        const QString id = aFile(fx);
        return [&fx, id](const TQiraSession &s) { fx.upload(s, id, "abc"); };
    });
    QTest::newRow("FizDelFile") << Prepare([aFile](ServerFixture &fx) -> Call {
        const QString id = aFile(fx);
        return [&fx, id](const TQiraSession &s) { fx.store->purgeFile(s, id); };
    });
    QTest::newRow("StreamPostUsers") << Prepare([](ServerFixture &fx) -> Call {
        return [&fx](const TQiraSession &s) {
            fx.store->applyUserChanges(s, {ServerFixture::insertRow({{QStringLiteral("login"), QStringLiteral("x")},
                                                                     {QStringLiteral("Roleid"), QStringLiteral("1")}})});
        };
    });
    QTest::newRow("StreamPostRole") << Prepare([](ServerFixture &fx) -> Call {
        return [&fx](const TQiraSession &s) {
            fx.store->applyRoleChanges(s, {ServerFixture::insertRow({{QStringLiteral("rolename"), QStringLiteral("x")}})});
        };
    });
    QTest::newRow("StreamPostTreeright") << Prepare([](ServerFixture &fx) -> Call {
        const QString b = fx.branch(QStringLiteral("B"));
        return [&fx, b](const TQiraSession &s) {
            fx.store->applyGrantChanges(s, {ServerFixture::insertRow({{QStringLiteral("TreeID"), b},
                                                                      {QStringLiteral("username"), QStringLiteral("user")},
                                                                      {QStringLiteral("wfile"), 1}})});
        };
    });
    QTest::newRow("StreamTabuFiles") << Prepare([](ServerFixture &fx) -> Call {
        return [&fx](const TQiraSession &s) {
            fx.store->applyTabuChanges(s, {ServerFixture::insertRow({{QStringLiteral("tabuname"), QStringLiteral("*.tmp")}})});
        };
    });
    // A file the user may write but not read: he sees it, so he is told which right he lacks.
    QTest::newRow("preview of an unreadable file") << Prepare([](ServerFixture &fx) -> Call {
        const QString writeOnly = fx.branch(QStringLiteral("W"));
        fx.grant(writeOnly, QStringLiteral("user"), QString(), QStringLiteral("rtree,wfile"));
        const QString id = fx.file(writeOnly, QStringLiteral("secret"));
        return [&fx, id](const TQiraSession &s) { fx.store->setPreview(s, id, "png"); };
    });
}

void TestSqlStore::rightsMatrix()
{
    // The twin fixture runs the same preparation and call as administrator, so a call that fails
    // for another reason fails here instead of passing as a refusal below.
    QFETCH(Prepare, prepare);
    {
        ServerFixture twin;
        prepare(twin)(twin.admin);
    }
    ServerFixture fx;
    // Preparation happens before the snapshot, so the branches and grants it makes belong to the
    // state that must be kept.
    const Call call = prepare(fx);
    const QString before = fx.snapshot();
    // Only a rights refusal passes the row; a request error or a success fails it.
    QVERIFY_THROWS_EXCEPTION(EQiraRightsError, call(fx.user));
    QCOMPARE(fx.snapshot(), before);
}

void TestSqlStore::grantedUserMayChange()
{
    ServerFixture fx;
    const QString b = fx.branch(QStringLiteral("B"));
    // With these four rights on B, the user can create and edit files, add sub-branches, and
    // upload and download there.
    fx.grant(b, QStringLiteral("user"), QString(), QStringLiteral("rtree,wtree,rfile,wfile"));
    const QString id = fx.file(b, QStringLiteral("mine"), {}, &fx.user);
    fx.store->applyFileChanges(fx.user, {ServerFixture::modifyRow(id, {{QStringLiteral("comment_file"), QStringLiteral("ok")}})});
    QCOMPARE(fx.fileValue(id, QStringLiteral("comment_file")).toString(), QStringLiteral("ok"));
    // usercreate records the session that created the file, here user.
    QCOMPARE(fx.fileValue(id, QStringLiteral("usercreate")).toString(), QStringLiteral("user"));
    fx.store->insertBranch(fx.user, NewID(), b, QStringLiteral("sub"));
    fx.upload(fx.user, id, "content");
    QCOMPARE(fx.download(fx.user, id), QByteArray("content"));
    const TTreeRights r = fx.store->rights(fx.user, b);
    // The reported rights are exactly the granted ones, with no AdmTree and no RMyFile.
    QVERIFY(r.RTree && r.WTree && r.RFile && r.WFile && !r.AdmTree && !r.RMyFile);
    QCOMPARE(r.UserName, QStringLiteral("user"));
    // A branch without grants gives the store's default: read only.
    const TTreeRights d = fx.store->rights(fx.user, fx.branch(QStringLiteral("D")));
    QVERIFY(d.RTree && d.RFile && !d.WTree && !d.WFile);
}

void TestSqlStore::ownFilesOnly()
{
    ServerFixture fx;
    const QString b = fx.branch(QStringLiteral("Shared"));
    // A grant by role 2 with rmyfile; the listings below show that it limits both user and other
    // to their own files.
    fx.grant(b, QString(), QStringLiteral("2"), QStringLiteral("rtree,rfile,wfile,rmyfile"));
    const QString mine = fx.file(b, QStringLiteral("mine"), {}, &fx.user);
    const QString theirs = fx.file(b, QStringLiteral("theirs"), {}, &fx.other);
    // Listing and counting both see only the user's own file.
    QCOMPARE(ServerFixture::names(fx.store->files(fx.user, ServerFixture::listOf(b), QStringLiteral("iqFiles"))),
             QStringList{QStringLiteral("mine")});
    QCOMPARE(fx.store->countFiles(fx.user, ServerFixture::listOf(b)).rows, qint64(1));
    TQiraFilter all = ServerFixture::listOf(QString());
    // Even a listing of the whole tree shows other only his own file.
    all.IsShowAll = true;
    QCOMPARE(ServerFixture::names(fx.store->files(fx.other, all, QStringLiteral("iqFiles"))), QStringList{QStringLiteral("theirs")});
    // Another user's file there is answered as if it did not exist.
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError, fx.store->readFilePart(fx.user, theirs, 0, 10));
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError,
                             fx.store->applyFileChanges(fx.user, {ServerFixture::modifyRow(theirs, {{QStringLiteral("comment_file"), QStringLiteral("x")}})}));
    // The same edit on the user's own file goes through.
    fx.store->applyFileChanges(fx.user, {ServerFixture::modifyRow(mine, {{QStringLiteral("comment_file"), QStringLiteral("x")}})});
}

void TestSqlStore::treeOperations()
{
    ServerFixture fx;
    const QString a = fx.branch(QStringLiteral("Договоры"));
    const QString b = fx.branch(QStringLiteral("2025 год"), a);
    const QString c = fx.branch(QStringLiteral("Поставщики"), b);
    fx.branch(QStringLiteral("Архив"), a);
    // Only the middle branch b gets a grant, so kolrights below is 1 for it and 0 for Архив.
    fx.grant(b, QString(), QStringLiteral("2"), QStringLiteral("rtree,rfile"));

    // The user reads the tree by the store's default rights; ccount counts a branch's children,
    // here 2.
    TQiraRowSet top = fx.store->tree(fx.user, QString(), false);
    QCOMPARE(top.rows.size(), 1);
    QCOMPARE(top.value(0, QStringLiteral("treename")).toString(), QStringLiteral("Договоры"));
    QCOMPARE(top.value(0, QStringLiteral("ccount")).toInt(), 2);
    TQiraRowSet children = fx.store->tree(fx.user, a, false);
    QCOMPARE(children.rows.size(), 2);
    QCOMPARE(children.value(0, QStringLiteral("treename")).toString(), QStringLiteral("2025 год"));
    QCOMPARE(children.value(0, QStringLiteral("kolrights")).toInt(), 1);
    QCOMPARE(children.value(0, QStringLiteral("parent_treeid")).toString(), a);
    QCOMPARE(children.value(1, QStringLiteral("kolrights")).toInt(), 0);

    // The path lists ids from the branch up to the top, separated by commas; an unknown id gives
    // an empty text.
    QCOMPARE(fx.store->branchPath(fx.user, c), c + u',' + b + u',' + a);
    QCOMPARE(fx.store->branchPath(fx.user, QStringLiteral("missing")), QString());
    // findChild ignores blanks around the name but not capitals, and an empty parent searches the
    // top.
    QCOMPARE(fx.store->findChild(fx.user, a, QStringLiteral(" 2025 год ")), b);
    QCOMPARE(fx.store->findChild(fx.user, a, QStringLiteral("2025 ГОД")), QString());
    QCOMPARE(fx.store->findChild(fx.user, QString(), QStringLiteral("Договоры")), a);

    fx.store->renameBranch(fx.admin, b, QStringLiteral("2025"));
    // Once marked deleted, b drops out of its parent's list and count unless deleted branches are
    // asked for, and findChild no longer finds it.
    fx.store->markBranchDeleted(fx.admin, b, 1);
    QCOMPARE(fx.store->tree(fx.admin, a, false).rows.size(), 1);
    QCOMPARE(fx.store->tree(fx.admin, QString(), false).value(0, QStringLiteral("ccount")).toInt(), 1);
    TQiraRowSet withDeleted = fx.store->tree(fx.admin, a, true);
    QCOMPARE(withDeleted.rows.size(), 2);
    QCOMPARE(withDeleted.value(0, QStringLiteral("treename")).toString(), QStringLiteral("2025"));
    QCOMPARE(withDeleted.value(0, QStringLiteral("del")).toInt(), 1);
    QCOMPARE(fx.store->findChild(fx.admin, a, QStringLiteral("2025")), QString());
    // A mark of 2 is refused, and a new branch with an existing id or a blank name is refused too.
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError, fx.store->markBranchDeleted(fx.admin, b, 2));
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError, fx.store->insertBranch(fx.admin, b, a, QStringLiteral("again")));
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError, fx.store->insertBranch(fx.admin, NewID(), a, QStringLiteral("  ")));

    // A move carries the sub-branches and their files along.
    const QString f = fx.file(c, QStringLiteral("карточка"));
    const QString target = fx.branch(QStringLiteral("Бухгалтерия"));
    // Moving b carries c and its file along: c's path now ends at target, and a recursive listing
    // finds the file from target but nothing from a.
    fx.store->moveBranch(fx.admin, b, target);
    QCOMPARE(fx.store->branchPath(fx.admin, c), c + u',' + b + u',' + target);
    TQiraFilter recursive = ServerFixture::listOf(target);
    recursive.IsRecursive = true;
    QCOMPARE(ServerFixture::names(fx.store->files(fx.admin, recursive, QStringLiteral("iqFiles"))), QStringList{QStringLiteral("карточка")});
    recursive.TreeID = a;
    QVERIFY(fx.store->files(fx.admin, recursive, QStringLiteral("iqFiles")).rows.isEmpty());
    // An empty target moves b to the top, so c's path ends at b.
    fx.store->moveBranch(fx.admin, b, QString());
    QCOMPARE(fx.store->branchPath(fx.admin, c), c + u',' + b);
    // The client file name joins the branch names from the top with backslashes. It ends in .txt
    // although no extension was given to fx.file.
    QCOMPARE(fx.store->clientFileName(fx.admin, f), QStringLiteral("2025\\Поставщики\\карточка.txt"));
}

void TestSqlStore::moveRefusedIntoItself_data()
{
    // The index into the chain a, b, c built by the test.
    QTest::addColumn<int>("target");
    QTest::newRow("itself") << 0;
    QTest::newRow("child") << 1;
    QTest::newRow("grandchild") << 2;
}

void TestSqlStore::moveRefusedIntoItself()
{
    QFETCH(int, target);
    ServerFixture fx;
    QStringList chain{fx.branch(QStringLiteral("a"))};
    chain.append(fx.branch(QStringLiteral("b"), chain.last()));
    chain.append(fx.branch(QStringLiteral("c"), chain.last()));
    const QString before = fx.snapshot();
    try {
        // Moving a into itself, its child or its grandchild must be refused with the same message
        // and leave the store unchanged.
        fx.store->moveBranch(fx.admin, chain.first(), chain.at(target));
        QFAIL("moved");
    } catch (const EQiraRequestError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("в саму себя или в свою подветвь")), qPrintable(e.message()));
    }
    QCOMPARE(fx.snapshot(), before);
}

void TestSqlStore::purgeBranchRemovesEverything()
{
    ServerFixture fx;
    const QString keep = fx.branch(QStringLiteral("keep"));
    const QString gone = fx.branch(QStringLiteral("gone"));
    const QString sub = fx.branch(QStringLiteral("sub"), gone);
    // The grant on sub must vanish together with sub.
    fx.grant(sub, QStringLiteral("user"), QString(), QStringLiteral("rtree"));
    const QString shared = fx.file(keep, QStringLiteral("kept"));
    fx.upload(fx.admin, shared, "same bytes");
    const QString f1 = fx.file(gone, QStringLiteral("one"));
    fx.upload(fx.admin, f1, "only here");
    const QString f2 = fx.file(sub, QStringLiteral("two"));
    fx.upload(fx.admin, f2, "same bytes");
    fx.upload(fx.admin, f2, "second version");
    fx.store->setPreview(fx.admin, f2, "png");
    // Four uploads of three distinct byte strings give three contents: the two uploads of "same
    // bytes" share one.
    QCOMPARE(fx.store->content().keys().size(), 3);

    fx.store->purgeBranch(fx.admin, gone);
    // Even with deleted branches shown, only keep remains.
    QCOMPARE(fx.store->tree(fx.admin, QString(), true).rows.size(), 1);
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError, fx.store->history(fx.admin, f2));
    QCOMPARE(fx.store->treeGrants(fx.admin, keep).rows.size(), 0);
    // Contents shared with a file that stays are kept; the others are gone from disk.
    QCOMPARE(fx.store->content().keys().size(), 1);
    QCOMPARE(fx.download(fx.admin, shared), QByteArray("same bytes"));
    const QString snap = fx.snapshot();
    // No id of the purged sub-branch or of its files is left anywhere in the database.
    QVERIFY(!snap.contains(f1) && !snap.contains(f2) && !snap.contains(sub));
}

void TestSqlStore::treeHidesUnreadableBranches()
{
    ServerFixture fx;
    const QString open = fx.branch(QStringLiteral("open"));
    const QString closed = fx.branch(QStringLiteral("closed"));
    // A grant to other alone takes the default rights on closed away from the user, while open,
    // which has no grants, keeps them.
    fx.grant(closed, QStringLiteral("other"), QString(), QStringLiteral("rtree,rfile"));
    const TQiraRowSet top = fx.store->tree(fx.user, QString(), false);
    QCOMPARE(top.rows.size(), 1);
    QCOMPARE(top.value(0, QStringLiteral("treeid")).toString(), open);
    QCOMPARE(fx.store->tree(fx.other, QString(), false).rows.size(), 2);
    // Opening closed directly is refused rather than answered empty, while branchPath gives an
    // empty text, as for an unknown id.
    QVERIFY_THROWS_EXCEPTION(EQiraRightsError, fx.store->tree(fx.user, closed, false));
    QCOMPARE(fx.store->branchPath(fx.user, closed), QString());
    QVERIFY_THROWS_EXCEPTION(EQiraRightsError, fx.store->files(fx.user, ServerFixture::listOf(closed), QStringLiteral("iqFiles")));
}

void TestSqlStore::searchBranches_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("expected");
    const QString deep = QStringLiteral("Договоры / Поставщики / Архив поставок");
    // Rows give the searcher, the name, the ids to look up, and the expected pathname of each hit
    // in order. Case is ignored for Cyrillic too, so ДОГОВОР finds Договоры, while the branches
    // under Удаленное and Закрытое never show for the user.
    QTest::newRow("case ignored in Cyrillic") << "user" << "ДОГОВОР" << QStringList() << QStringList{"Договоры"};
    QTest::newRow("administrator reads the closed branch")
        << "admin" << "договор" << QStringList() << QStringList{"Договоры", "Закрытое / Договоры закрытые"};
    // Two letters find Архив поставок by its capital А, and one letter finds every visible branch
    // whose name holds в.
    QTest::newRow("two letters, three levels down") << "user" << "ар" << QStringList() << QStringList{deep};
    QTest::newRow("one letter") << "user" << "в" << QStringList()
                                << QStringList{"Договоры", "Договоры / Поставщики", deep};
    // With an empty name the ids are searched instead: the closed child is dropped for the user,
    // and the unknown id is ignored.
    QTest::newRow("by identifiers") << "user" << "" << QStringList{"deep", "closedChild", "unknown"}
                                    << QStringList{deep};
    // A name of blanks with no ids finds nothing.
    QTest::newRow("nothing asked") << "user" << "  " << QStringList() << QStringList();
}

// Only branches the user can open in the tree: none under a branch he may not read or
// under a deleted one.
void TestSqlStore::searchBranches()
{
    QFETCH(QString, login);
    QFETCH(QString, name);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, expected);
    ServerFixture fx;
    const QString contracts = fx.branch(QStringLiteral("Договоры"));
    const QString suppliers = fx.branch(QStringLiteral("Поставщики"), contracts);
    const QString deep = fx.branch(QStringLiteral("Архив поставок"), suppliers);
    const QString closed = fx.branch(QStringLiteral("Закрытое"));
    const QString closedChild = fx.branch(QStringLiteral("Договоры закрытые"), closed);
    fx.grant(closed, QStringLiteral("other"), QString(), QStringLiteral("rtree,rfile"));
    const QString gone = fx.branch(QStringLiteral("Удаленное"));
    fx.branch(QStringLiteral("Договоры старые"), gone);
    fx.store->markBranchDeleted(fx.admin, gone, 1);
    // The rows name branches by word, since the ids exist only once the fixture is built; any
    // other text is sent unchanged.
    const QHash<QString, QString> named{{QStringLiteral("deep"), deep}, {QStringLiteral("closedChild"), closedChild}};
    QStringList sent;
    for (const QString &id : ids)
        sent.append(named.value(id, id));

    // Each pathname joins the names from the top with a slash between blanks.
    const TQiraRowSet found = fx.store->searchBranches(login == QStringLiteral("admin") ? fx.admin : fx.user, name, sent);
    QCOMPARE(found.tableName, QStringLiteral("iqTreeFound"));
    QStringList paths;
    for (int row = 0; row < found.rows.size(); ++row)
        paths.append(found.value(row, QStringLiteral("pathname")).toString());
    QCOMPARE(paths, expected);
    if (expected.contains(QStringLiteral("Договоры / Поставщики / Архив поставок"))) {
        // The hit's other columns name the branch itself, its parent and its own name.
        const int row = int(paths.indexOf(QStringLiteral("Договоры / Поставщики / Архив поставок")));
        QCOMPARE(found.value(row, QStringLiteral("treeid")).toString(), deep);
        QCOMPARE(found.value(row, QStringLiteral("parent_treeid")).toString(), suppliers);
        QCOMPARE(found.value(row, QStringLiteral("treename")).toString(), QStringLiteral("Архив поставок"));
    }
}

void TestSqlStore::locks()
{
    ServerFixture fx;
    const QString b = fx.branch(QStringLiteral("B"));
    fx.grant(b, QString(), QStringLiteral("2"), QStringLiteral("rtree,rfile,wfile"));
    const QString id = fx.file(b, QStringLiteral("doc"));
    // Sets working_user through an ordinary file change; a null holder releases the file.
    const auto take = [&](const TQiraSession &s, const QVariant &holder) {
        fx.store->applyFileChanges(s, {ServerFixture::modifyRow(id, {{QStringLiteral("working_user"), holder}})});
    };
    // Returns the lock refusal's text, or an empty text when the change went through; other
    // exceptions leave the test.
    const auto refusal = [&](const TQiraSession &s, const QVariant &holder) {
        try {
            take(s, holder);
        } catch (const EQiraLockError &e) {
            return e.message();
        }
        return QString();
    };
    take(fx.user, QStringLiteral("user"));
    // Taking the file stamps date_working, and taking it again in the same name keeps that stamp.
    const QDateTime taken = fx.fileValue(id, QStringLiteral("date_working")).toDateTime();
    QVERIFY(taken.isValid());
    take(fx.user, QStringLiteral("user")); // already mine: no change, no error
    QCOMPARE(fx.fileValue(id, QStringLiteral("date_working")).toDateTime(), taken);

    const QString before = fx.snapshot();
    // Other can neither take the file, nor release it, nor take it in the user's name, and each
    // refusal has its own text.
    QCOMPARE(refusal(fx.other, QStringLiteral("other")), QStringLiteral("Внимание! Файл уже взят на работу пользователем user!"));
    QCOMPARE(refusal(fx.other, QVariant()), QStringLiteral("Данный файл взят в работу другим пользователем (user)! Операция отменена."));
    QVERIFY(refusal(fx.other, QStringLiteral("user")).contains(QStringLiteral("только на себя")));
    QCOMPARE(fx.snapshot(), before);
    // Nobody else may check a new version in while the holder works on it.
    QVERIFY_THROWS_EXCEPTION(EQiraLockError, fx.upload(fx.other, id, "theirs"));
    QCOMPARE(fx.snapshot(), before);

    // The holder's check-in records the version and releases the file.
    fx.upload(fx.user, id, "new content");
    // The check-in left working_user null and the history count at 1.
    QCOMPARE(fx.fileValue(id, QStringLiteral("working_user")), QVariant());
    QCOMPARE(fx.fileValue(id, QStringLiteral("count_history")).toLongLong(), qint64(1));

    take(fx.other, QStringLiteral("other"));
    // Once other holds the file, the user cannot release it.
    QVERIFY(!refusal(fx.user, QVariant()).isEmpty());
    take(fx.admin, QVariant()); // an administrator may release anybody's file
    QCOMPARE(fx.fileValue(id, QStringLiteral("working_user")), QVariant());
    take(fx.user, QStringLiteral("user"));
    // An empty text releases the file just like null does: the column reads back as null.
    take(fx.user, QString());
    QCOMPARE(fx.fileValue(id, QStringLiteral("working_user")), QVariant());
}

void TestSqlStore::racingForOneFile()
{
    ServerFixture fx;
    const QString b = fx.branch(QStringLiteral("B"));
    fx.grant(b, QString(), QStringLiteral("2"), QStringLiteral("rtree,rfile,wfile"));
    const QString id = fx.file(b, QStringLiteral("doc"));
    // Twenty rounds, each with two threads that try to take the same free file.
    for (int round = 0; round < 20; ++round) {
        // The latch lets both threads go only when both have arrived, so their calls overlap as
        // much as the scheduler allows.
        std::latch start(2);
        QAtomicInt wins;
        QAtomicInt refusals;
        // Only the winner writes its slot, so joining both slots gives the winner's login.
        QString winner[2];
        const auto contender = [&](int i, const TQiraSession &s) {
            // Each thread copies its index and session and shares everything else by reference.
            // The round waits for both threads before any of it goes out of scope.
            return QThread::create([&, i, s]() {
                start.arrive_and_wait();
                try {
                    fx.store->applyFileChanges(s, {ServerFixture::modifyRow(id, {{QStringLiteral("working_user"), s.login}})});
                    wins.fetchAndAddOrdered(1);
                    winner[i] = s.login;
                } catch (const EQiraLockError &) {
                    refusals.fetchAndAddOrdered(1);
                }
            });
        };
        std::unique_ptr<QThread> t1(contender(0, fx.user));
        std::unique_ptr<QThread> t2(contender(1, fx.other));
        t1->start();
        t2->start();
        QVERIFY(t1->wait(30000));
        QVERIFY(t2->wait(30000));
        // Exactly one take succeeds and the other meets a lock error, and the stored holder is the
        // winner.
        QCOMPARE(wins.loadRelaxed(), 1);
        QCOMPARE(refusals.loadRelaxed(), 1);
        QCOMPARE(fx.fileValue(id, QStringLiteral("working_user")).toString(), winner[0] + winner[1]);
        // The administrator releases the file, so the next round starts with it free.
        fx.store->applyFileChanges(fx.admin, {ServerFixture::modifyRow(id, {{QStringLiteral("working_user"), QVariant()}})});
    }
}

void TestSqlStore::serverManagedColumnsIgnored()
{
    ServerFixture fx;
    const QString b = fx.branch(QStringLiteral("B"));
    // The insert gives values for columns the store fills itself, and each is replaced: no digest
    // before there is content, a count of 0, the creating session as usercreate, and an ordnum of
    // the store's own choosing.
    const QString id = fx.file(b, QStringLiteral("doc"),
                               {{QStringLiteral("md5_file"), QStringLiteral("forged")},
                                {QStringLiteral("count_history"), 99},
                                {QStringLiteral("usercreate"), QStringLiteral("someone")},
                                {QStringLiteral("ordnum"), 12345}});
    QVERIFY(fx.fileValue(id, QStringLiteral("md5_file")).isNull());
    QCOMPARE(fx.fileValue(id, QStringLiteral("count_history")).toLongLong(), qint64(0));
    QCOMPARE(fx.fileValue(id, QStringLiteral("usercreate")).toString(), QStringLiteral("admin"));
    QVERIFY(fx.fileValue(id, QStringLiteral("ordnum")).toInt() != 12345);
    fx.upload(fx.admin, id, "abc");
    // After an upload, the digest, size and creation date sent are ignored too: the digest is that
    // of abc, the size stays far below the 1e6 sent, and the date keeps a later year than the one
    // sent.
    fx.store->applyFileChanges(fx.admin, {ServerFixture::modifyRow(id, {{QStringLiteral("md5_file"), QStringLiteral("x")},
                                                                        {QStringLiteral("size_file"), 1e6},
                                                                        {QStringLiteral("datecreate"), QDateTime(QDate(2000, 1, 1), QTime())}})});
    QCOMPARE(fx.fileValue(id, QStringLiteral("md5_file")).toString(), ServerFixture::md5("abc"));
    QVERIFY(fx.fileValue(id, QStringLiteral("size_file")).toDouble() < 1.0);
    QVERIFY(fx.fileValue(id, QStringLiteral("datecreate")).toDateTime().date().year() > 2000);
}

void TestSqlStore::repeatedChangeLogIsAccepted()
{
    ServerFixture fx;
    const QString b = fx.branch(QStringLiteral("B"));
    const TQiraRowChange insert = ServerFixture::insertRow({{QStringLiteral("fileid"), QStringLiteral("f1")},
                                                            {QStringLiteral("treeid"), b},
                                                            {QStringLiteral("filename"), QStringLiteral("doc")}});
    fx.store->applyFileChanges(fx.admin, {insert});
    // The same insert sent again, alone and then together with a new row, is taken as already
    // done: two files result, not three.
    fx.store->applyFileChanges(fx.admin, {insert, ServerFixture::insertRow({{QStringLiteral("fileid"), QStringLiteral("f2")},
                                                                           {QStringLiteral("treeid"), b},
                                                                           {QStringLiteral("filename"), QStringLiteral("doc2")}})});
    QCOMPARE(fx.store->countFiles(fx.admin, ServerFixture::listOf(b)).rows, qint64(2));
    const TQiraRowChange role = ServerFixture::insertRow({{QStringLiteral("roleid"), QStringLiteral("r9")},
                                                          {QStringLiteral("rolename"), QStringLiteral("Гости")}});
    fx.store->applyRoleChanges(fx.admin, {role});
    // The role sent twice must leave four roles in all.
    fx.store->applyRoleChanges(fx.admin, {role});
    QCOMPARE(fx.store->roles(fx.admin).rows.size(), 4);
    // A stream with one bad row applies nothing.
    const QString before = fx.snapshot();
    // f3 alone would be valid, but f4 names a branch that does not exist, so f3 must not be kept
    // either.
    QVERIFY_THROWS_EXCEPTION(EQiraRequestError,
                             fx.store->applyFileChanges(fx.admin, {ServerFixture::insertRow({{QStringLiteral("fileid"), QStringLiteral("f3")},
                                                                                             {QStringLiteral("treeid"), b}}),
                                                                   ServerFixture::insertRow({{QStringLiteral("fileid"), QStringLiteral("f4")},
                                                                                             {QStringLiteral("treeid"), QStringLiteral("nowhere")}})}));
    QCOMPARE(fx.snapshot(), before);
}

void TestSqlStore::clientFileNameStaysInside()
{
    ServerFixture fx;
    // Branch and file names that look like paths, a drive and a climb. The expected name shows
    // each one turned into a single plain part: .. into _, the colon and backslash of the drive
    // into _, the leading slash of /etc into _, and the slashes of ../../passwd into _.
    const QString a = fx.branch(QStringLiteral(".."));
    const QString b = fx.branch(QStringLiteral("C:\\Windows"), a);
    const QString c = fx.branch(QStringLiteral("/etc"), b);
    // An empty extension adds no dot.
    const QString id = fx.file(c, QStringLiteral("../../passwd"), {{QStringLiteral("fileext"), QStringLiteral("")}});
    const QString name = fx.store->clientFileName(fx.admin, id);
    QCOMPARE(name, QStringLiteral("_\\C__Windows\\_etc\\.._.._passwd"));
    // Every part between backslashes is non-empty, is not . or .., and holds no slash or colon.
    for (const QString &part : name.split(u'\\')) {
        QVERIFY(part != QStringLiteral("..") && part != QStringLiteral(".") && !part.isEmpty());
        QVERIFY(!part.contains(u'/') && !part.contains(u':'));
    }
    // Device names such as NUL and con get a leading underscore, as in _NUL and _con.txt.
    const QString con = fx.file(fx.branch(QStringLiteral("NUL")), QStringLiteral("con"), {{QStringLiteral("fileext"), QStringLiteral("txt")}});
    QCOMPARE(fx.store->clientFileName(fx.admin, con), QStringLiteral("_NUL\\_con.txt"));
}

void TestSqlStore::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code"); // named in the refusal
    // As a client file name when stored unchecked; empty where no database can hold it.
    QTest::addColumn<QString>("givenOut");
    // Each refused character becomes _ in the client name, and so does a slash: the tab and slash
    // of this climb give _.._x.txt.
    QTest::newRow("tab before a climb") << QStringLiteral("\t../x.txt") << "U+0009" << "_.._x.txt";
    // The literal is split after the escape, so b is not read as another hex digit of it.
    QTest::newRow("C0 inside") << QStringLiteral("a\x01" "b") << "U+0001" << "a_b";
    QTest::newRow("DEL") << QStringLiteral("a\x7f") << "U+007F" << "a_";
    QTest::newRow("C1 next line") << QStringLiteral("a\u0085b") << "U+0085" << "a_b";
    QTest::newRow("C1 control sequence introducer") << QStringLiteral("a\u009b31mb") << "U+009B" << "a_31mb";
    QTest::newRow("right-to-left override") << QStringLiteral("report\u202efdp.exe") << "U+202E" << "report_fdp.exe";
    QTest::newRow("isolate") << QStringLiteral("a\u2067b") << "U+2067" << "a_b";
    QTest::newRow("right-to-left mark") << QStringLiteral("a\u200fb") << "U+200F" << "a_b";
    // A lone surrogate cannot be stored at all, so this row stops after the refusals.
    QTest::newRow("unpaired surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") << "U+D800" << "";
}

// Names that could fool a person or a terminal are refused where they are stored, and
// any stored before that never reach a client file name.
void TestSqlStore::hostileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, givenOut);
    ServerFixture fx;
    const QString branch = fx.branch(QStringLiteral("Отчеты"));
    const QString file = fx.file(branch, QStringLiteral("отчет"));
    const QString before = fx.snapshot();
    // Every way a name gets stored: a new or renamed branch, a new file, a new file's extension,
    // and a renamed file.
    const QList<std::pair<const char *, std::function<void()>>> steps{
        {"new branch", [&] { fx.store->insertBranch(fx.admin, NewID(), branch, name); }},
        {"renamed branch", [&] { fx.store->renameBranch(fx.admin, branch, name); }},
        {"new file", [&] { fx.file(branch, name); }},
        {"new file's extension", [&] { fx.file(branch, QStringLiteral("x"), {{QStringLiteral("fileext"), name}}); }},
        {"renamed file", [&] { fx.store->applyFileChanges(fx.admin, {ServerFixture::modifyRow(file, {{QStringLiteral("filename"), name}})}); }},
    };
    for (const auto &[what, step] : steps) {
        try {
            step();
            // Reached only if the step stored the name.
            QFAIL(what);
        } catch (const EQiraRequestError &error) {
            QVERIFY2(error.message().contains(code), qPrintable(QString::fromLatin1(what) + u' ' + error.message()));
        }
    }
    // None of the five refusals changed the store.
    QCOMPARE(fx.snapshot(), before);

    if (givenOut.isEmpty())
        return;
    // Writes the name straight into the table, past the store's checks, with an empty extension so
    // nothing is appended; clientFileName must still replace the character.
    QSqlQuery plant(fx.store->connection());
    QVERIFY(plant.prepare(QStringLiteral("UPDATE files SET filename = ?, fileext = '' WHERE fileid = ?")));
    plant.addBindValue(name);
    plant.addBindValue(file);
    QVERIFY(plant.exec());
    QCOMPARE(fx.store->clientFileName(fx.admin, file), QStringLiteral("Отчеты\\") + givenOut);
}

void TestSqlStore::sqlTexts()
{
    ServerFixture fx;
    // Each known query name gives SQL text starting with SELECT.
    for (const char *name : {"iqFiles", "iqUsers", "iqRoles", "iqTreeright", "iqHistory"})
        QVERIFY2(fx.store->sqlText(QString::fromLatin1(name)).startsWith(QStringLiteral("SELECT")), name);
    // An unknown name gives an empty text, and the users query never names a pw_ column.
    QCOMPARE(fx.store->sqlText(QStringLiteral("iqUnknown")), QString());
    QVERIFY(!fx.store->sqlText(QStringLiteral("iqUsers")).contains(QStringLiteral("pw_")));
}

QTEST_GUILESS_MAIN(TestSqlStore)
#include "tst_sqlstore.moc"
