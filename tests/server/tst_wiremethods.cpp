// Every method of TQiraServerClass over the wire, on its main path, and a server that
// keeps serving after requests it cannot use.
#include "methodsfixture.h"
#include "qirarights.h"
#include "zxremoteprotocol.h"
#include "zxversion.h"

#include <QCborMap>
#include <QCborValue>
#include <QTcpSocket>
#include <QtEndian>

using Call = MethodsFixture::Call;

namespace {

const QDateTime FixedNow(QDate(2030, 1, 2), QTime(3, 4, 5, 678));

// Builds store options whose clock reads through the pointer on every call, so assigning to *now
// later moves the server's time without rebuilding the fixture. The pointed-to value must outlive
// the fixture that uses these options.
TQiraStoreOptions fixedClock(QDateTime *now)
{
    TQiraStoreOptions options;
    // Captures the pointer, not the time, which is what lets a test change the clock between
    // calls.
    options.clock = [now] { return *now; };
    return options;
}

// Encodes ConnectInfo the way the client does: the login as given and the MD5 digest of the
// password. Callers pass the login as the password for fixture users, and helloCompletesTheSession
// checks that digest comes back.
QString sessionJson(const QString &login, const QString &password)
{
    TZxSessionInfo info;
    info.Login = login;
    info.PasswdMd5 = TextMD5(password);
    return GetZxSessionInfo(info);
}

// Hello as the client sends it; returns the answer and the record read back.
bool hello(TZxConnection &c, const QString &connectInfo, TZxSessionInfo *record = nullptr)
{
    // ConnectInfo goes both ways, so the server writes the completed session record back into the
    // same parameter. The record is decoded only when the caller asks for it; the return value is
    // the method's boolean answer.
    Call call(c, QStringLiteral("Hello"));
    call.text(QStringLiteral("ConnectInfo"), connectInfo, TZxParamDir::InputOutput).run();
    if (record)
        *record = DecodeZxSessionInfo(call.param(QStringLiteral("ConnectInfo")).AsString());
    return call.boolean();
}

// Shorthand for a method that takes one text parameter and answers a string, such as GetRights,
// FindTree or GetClientFileName.
QString text(TZxConnection &c, const QString &method, const QString &name, const QString &value)
{
    return Call(c, method).text(name, value).run().result();
}

// Appends a file row to a list loaded from the server and posts it as the client's grid
// does; returns the new identifier.
QString appendFile(TZxConnection &c, TZxDataset &list, const QString &treeId, const QString &name,
                   const QString &method = QStringLiteral("StreamPostFiles"))
{
    // The identifier is made on the client side, as the grid does. del is set to 0 so the row is
    // listed without deleted files shown, and fileext is always txt.
    const QString id = NewID();
    list.Append();
    list.FieldByName(QStringLiteral("fileid")).SetValue(id);
    list.FieldByName(QStringLiteral("treeid")).SetValue(treeId);
    list.FieldByName(QStringLiteral("filename")).SetValue(name);
    list.FieldByName(QStringLiteral("fileext")).SetValue(QStringLiteral("txt"));
    list.FieldByName(QStringLiteral("del")).SetValue(0);
    // Post commits the row into the local dataset first; only then does post send the change
    // stream with the given method. StreamPostFiles and StreamPostFileList both accept such a row.
    list.Post();
    MethodsFixture::post(c, method, list);
    return id;
}

} // namespace

class TestWireMethods : public QObject
{
    Q_OBJECT

private slots:
    // Puts the clock back to FixedNow before the fixture is built, so a test that moved m_now
    // cannot shift the next test's seeded data.
    void init();
    // Drops the fixture, with its server and connections, after every test, so no state carries
    // over.
    void cleanup() { m_fx.reset(); }

    void helloCompletesTheSession_data();
    void helloCompletesTheSession();
    void helloRecordsTheSignInTime();
    void helloRefuses_data();
    void helloRefuses();
    void signInRefused();
    void versionAndClock();
    void rights();
    void treeOperations();
    void fileList();
    void refreshBeforeAnyList();
    void namesAndSizes();
    void checkInAndHistory();
    void purgeFile();
    void administrationTables();
    void storedValuesStayListable();
    void sqlTexts_data();
    void sqlTexts();
    void badRequestsKeepServing_data();
    void badRequestsKeepServing();
    void garbageOnTheWire();
    void callLog();

private:
    // Shared with the server's clock through fixedClock. It is declared before m_fx, so the
    // fixture is destroyed first and the clock lambda never reads a destroyed value.
    QDateTime m_now = FixedNow;
    std::unique_ptr<MethodsFixture> m_fx;
};

void TestWireMethods::init()
{
    m_now = FixedNow;
    m_fx = std::make_unique<MethodsFixture>(fixedClock(&m_now));
}

void TestWireMethods::helloCompletesTheSession_data()
{
    // transport picks the connection type; typed is the login as the client sends it; the last
    // three columns are what the returned record must carry.
    QTest::addColumn<QString>("transport");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("roleId");
    QTest::addColumn<QString>("roleName");
    QTest::addColumn<QString>("protocol");
    // For example, a TCP connection reports its protocol as "tcp/ip", not as the transport name
    // used to open it.
    QTest::newRow("admin tcp") << "tcp" << "admin" << "admin" << "1" << "Администратор" << "tcp/ip";
    QTest::newRow("user http") << "http" << "user" << "user" << "2" << "Пользователь" << "http";
    // The client sends the login as typed; the connection's is trimmed.
    QTest::newRow("login typed with blanks") << "tcp" << "user" << "  user " << "2" << "Пользователь" << "tcp/ip";
}

// Connects, sends Hello with the typed login and the login as password, and checks the completed
// record. The login is compared with the connection's login, not the typed one, so the blanks in
// the third row must be gone. The user id comes from the fixture's seeded accounts.
void TestWireMethods::helloCompletesTheSession()
{
    QFETCH(QString, transport);
    QFETCH(QString, login);
    QFETCH(QString, typed);
    auto c = m_fx->connect(login, transport);
    TZxSessionInfo record;
    QVERIFY(hello(*c, sessionJson(typed, login), &record));
    QCOMPARE(record.Login, login);
    QCOMPARE(record.UserID, login == QStringLiteral("admin") ? m_fx->admin.userId : m_fx->user.userId);
    QTEST(record.RoleID, "roleId");
    QTEST(record.RoleName, "roleName");
    QTEST(record.Protocol, "protocol");
    // The digest comes back unchanged, and it is the digest of the login because that was passed
    // as the password.
    QCOMPARE(record.PasswdMd5, TextMD5(login));
}

// The clock moves three days after connecting and before Hello, so the users table must show the
// Hello time, not the connect time.
void TestWireMethods::helloRecordsTheSignInTime()
{
    auto admin = m_fx->connect(QStringLiteral("admin"));
    auto c = m_fx->connect(QStringLiteral("user"));
    m_now = FixedNow.addDays(3);
    QVERIFY(hello(*c, sessionJson(QStringLiteral("user"), QStringLiteral("user"))));
    // Read through a separate administrator connection, because a plain user cannot call GetUsers.
    auto users = MethodsFixture::load(Call(*admin, QStringLiteral("GetUsers")).run().bytes(), QStringLiteral("iqUsers"));
    QVERIFY(users->Locate(QStringLiteral("login"), QStringLiteral("user")));
    QCOMPARE(users->FieldByName(QStringLiteral("last_datetime")).AsDateTime(), m_now);
}

void TestWireMethods::helloRefuses_data()
{
    QTest::addColumn<QString>("connectInfo");
    // A login that differs from the connection's login, although its digest matches its own
    // password.
    QTest::newRow("another login") << sessionJson(QStringLiteral("other"), QStringLiteral("other"));
    QTest::newRow("wrong digest") << sessionJson(QStringLiteral("boss"), QStringLiteral("guess"));
    // Removes the digest text from the JSON, so the password field is present but blank.
    QTest::newRow("no digest") << sessionJson(QStringLiteral("boss"), QString()).replace(TextMD5(QString()), QString());
    // The object is left unterminated, so parsing fails.
    QTest::newRow("not JSON") << QStringLiteral("{\"Login\": \"boss\"");
    // Marker only: the test body replaces it with valid credentials after switching the user off.
    QTest::newRow("switched off since connect") << QString();
}

// A refused registration answers false, puts no role into the record and leaves the
// connection without its administrator rights.
void TestWireMethods::helloRefuses()
{
    QFETCH(QString, connectInfo);
    // boss gets role "1", the role the administrator row expects, so a Hello that wrongly
    // succeeded would give this connection GetUsers rights. The last check in this test relies on
    // that.
    m_fx->addUser(QStringLiteral("boss"), QStringLiteral("1"));
    auto c = m_fx->connect(QStringLiteral("boss"));
    // The connection already exists when the account is switched off. The credentials sent
    // afterwards are correct, so only the inactive flag can cause the refusal.
    if (connectInfo.isEmpty()) {
        auto admin = m_fx->connect(QStringLiteral("admin"));
        auto users = MethodsFixture::load(Call(*admin, QStringLiteral("GetUsers")).run().bytes(), QStringLiteral("iqUsers"));
        QVERIFY(users->Locate(QStringLiteral("login"), QStringLiteral("boss")));
        users->Edit();
        users->FieldByName(QStringLiteral("active")).SetValue(0);
        users->Post();
        MethodsFixture::post(*admin, QStringLiteral("StreamPostUsers"), *users);
        connectInfo = sessionJson(QStringLiteral("boss"), QStringLiteral("boss"));
    }
    TZxSessionInfo record;
    QVERIFY(!hello(*c, connectInfo, &record));
    QCOMPARE(record.RoleID, QString());
    QCOMPARE(record.UserID, QString());
    // With no role registered, the administrator-only GetUsers must fail on rights rather than
    // succeed.
    QCOMPARE(MethodsFixture::failure([&] { Call(*c, QStringLiteral("GetUsers")).run(); }), QStringLiteral("EQiraRightsError"));
}

// An unknown login and a wrong password both fail with EQiraAuthError. The final compare requires
// the two messages to be identical, so the answer does not tell the two cases apart.
void TestWireMethods::signInRefused()
{
    QString unknown;
    QString wrong;
    QCOMPARE(MethodsFixture::failure([&] { m_fx->connect(QStringLiteral("nobody"), QStringLiteral("tcp"), QStringLiteral("x")); },
                                     &unknown),
             QStringLiteral("EQiraAuthError"));
    QCOMPARE(MethodsFixture::failure([&] { m_fx->connect(QStringLiteral("user"), QStringLiteral("http"), QStringLiteral("x")); },
                                     &wrong),
             QStringLiteral("EQiraAuthError"));
    QCOMPARE(unknown, wrong);
}

void TestWireMethods::versionAndClock()
{
    auto c = m_fx->connect(QStringLiteral("user"));
    // The version is checked both against the literal and against Tzxversion, so the two cannot
    // drift apart unnoticed.
    QCOMPARE(Call(*c, QStringLiteral("getVersion")).run().result(), QStringLiteral("2.3.17"));
    QCOMPARE(Call(*c, QStringLiteral("getVersion")).run().result(), Tzxversion().Version);
    // GetNow reads the store clock when it is called, so moving m_now here must show up in the
    // answer.
    m_now = QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9, 123));
    // The answer is read from the return-value parameter as a date-time, keeping the milliseconds
    // that a text comparison might round.
    QCOMPARE(Call(*c, QStringLiteral("GetNow")).run().param(ZxReturnValueName).AsDateTime(), m_now);
}

void TestWireMethods::rights()
{
    // Two branches: the second gets an explicit grant for user, the first gets none and shows what
    // a user has without one.
    const QString open = m_fx->branch(QStringLiteral("Общие"));
    const QString granted = m_fx->branch(QStringLiteral("Проекты"));
    m_fx->grant(granted, QStringLiteral("user"), {}, QStringLiteral("rtree,rfile,wfile"));
    auto admin = m_fx->connect(QStringLiteral("admin"));
    auto user = m_fx->connect(QStringLiteral("user"));
    const auto rightsOf = [](TZxConnection &c, const QString &treeId) {
        return DecodeZxTreeRights(text(c, QStringLiteral("GetRights"), QStringLiteral("TreeID"), treeId));
    };
    // The administrator holds every flag on any branch, with or without a grant.
    const TTreeRights all = rightsOf(*admin, granted);
    QCOMPARE(all.TreeID, granted);
    QVERIFY(all.RTree && all.WTree && all.AdmTree && all.RFile && all.WFile);
    // The user holds exactly the granted flags: rtree, rfile and wfile are set; wtree, admtree and
    // rmyfile are not.
    const TTreeRights mine = rightsOf(*user, granted);
    QCOMPARE(mine.UserName, QStringLiteral("user"));
    QCOMPARE(mine.RoleID, QStringLiteral("2"));
    QVERIFY(mine.RTree && mine.RFile && mine.WFile);
    QVERIFY(!mine.WTree && !mine.AdmTree && !mine.RMyFile);
    // Without a grant the user can still read the tree and files but cannot write either.
    const TTreeRights fallback = rightsOf(*user, open);
    QVERIFY(fallback.RTree && fallback.RFile);
    QVERIFY(!fallback.WFile && !fallback.WTree);
    // An identifier with no branch behind it is a request error, not a set of empty rights.
    QCOMPARE(MethodsFixture::failure([&] { rightsOf(*user, QStringLiteral("no-such-branch")); }),
             QStringLiteral("EQiraRequestError"));
}

void TestWireMethods::treeOperations()
{
    auto c = m_fx->connect(QStringLiteral("admin"));
    const QString top = NewID();
    const QString child = NewID();
    // An empty ParentTreeID makes the node top-level.
    Call(*c, QStringLiteral("InsNode"))
        .text(QStringLiteral("NewTreeID"), top)
        .text(QStringLiteral("ParentTreeID"), QString())
        .text(QStringLiteral("NodeText"), QStringLiteral("Проекты"))
        .run();
    Call(*c, QStringLiteral("InsNode"))
        .text(QStringLiteral("NewTreeID"), child)
        .text(QStringLiteral("ParentTreeID"), top)
        .text(QStringLiteral("NodeText"), QStringLiteral("Смета"))
        .run();
    // The grant on top is what the kolrights column below counts.
    m_fx->grant(top, QStringLiteral("user"), {}, QStringLiteral("rtree,rfile"));
    // Loads the children of parent as an iqTree dataset; showDeleted includes nodes marked
    // deleted.
    const auto children = [&](const QString &parent, bool showDeleted) {
        return MethodsFixture::load(Call(*c, QStringLiteral("GetTree"))
                                        .text(QStringLiteral("ParentID"), parent)
                                        .flag(QStringLiteral("IsShowDel"), showDeleted)
                                        .run()
                                        .bytes(),
                                    QStringLiteral("iqTree"));
    };
    auto level = children(QString(), false);
    QCOMPARE(MethodsFixture::column(*level, QStringLiteral("treeid")), QStringList{top});
    QCOMPARE(MethodsFixture::column(*level, QStringLiteral("treename")), QStringList{QStringLiteral("Проекты")});
    // ccount counts the node's children (one, child) and kolrights its grants (one, from the grant
    // above).
    QCOMPARE(MethodsFixture::column(*level, QStringLiteral("ccount")), QStringList{QStringLiteral("1")});
    QCOMPARE(MethodsFixture::column(*level, QStringLiteral("kolrights")), QStringList{QStringLiteral("1")});
    level = children(top, false);
    QCOMPARE(MethodsFixture::column(*level, QStringLiteral("parent_treeid")), QStringList{top});

    Call(*c, QStringLiteral("SetNodeText")).text(QStringLiteral("TreeID"), child).text(QStringLiteral("NewText"), QStringLiteral("Смета 2024")).run();
    QCOMPARE(Call(*c, QStringLiteral("SearchNode"))
                 .text(QStringLiteral("ParentID"), top)
                 .text(QStringLiteral("NodeName"), QStringLiteral("Смета 2024"))
                 .run()
                 .result(),
             child);
    // FindTree answers the path from the node up to the root, comma-joined and starting with the
    // node itself, for example "child,top".
    QCOMPARE(text(*c, QStringLiteral("FindTree"), QStringLiteral("TreeID"), child), child + u',' + top);

    // Del 1 only marks the node. It vanishes from the normal listing but is still listed, with del
    // 1, when deleted nodes are shown; Del 0 brings it back.
    Call(*c, QStringLiteral("DelNode")).text(QStringLiteral("TreeID"), child).int32(QStringLiteral("Del"), 1).run();
    QVERIFY(children(top, false)->IsEmpty());
    level = children(top, true);
    QCOMPARE(MethodsFixture::column(*level, QStringLiteral("del")), QStringList{QStringLiteral("1")});
    Call(*c, QStringLiteral("DelNode")).text(QStringLiteral("TreeID"), child).int32(QStringLiteral("Del"), 0).run();
    QCOMPARE(children(top, false)->RecordCount(), 1);

    // An empty NewParentID moves the node to the top level, so its path shrinks to itself and the
    // top level holds two nodes.
    Call(*c, QStringLiteral("MoveNode")).text(QStringLiteral("TreeID"), child).text(QStringLiteral("NewParentID"), QString()).run();
    QCOMPARE(text(*c, QStringLiteral("FindTree"), QStringLiteral("TreeID"), child), child);
    QCOMPARE(children(QString(), false)->RecordCount(), 2);

    // DelNodeFull removes the node entirely: FindTree finds nothing, and it does not come back
    // even with deleted nodes shown.
    Call(*c, QStringLiteral("DelNodeFull")).text(QStringLiteral("TreeID"), child).run();
    QCOMPARE(text(*c, QStringLiteral("FindTree"), QStringLiteral("TreeID"), child), QString());
    QCOMPARE(MethodsFixture::column(*children(QString(), true), QStringLiteral("treeid")), QStringList{top});
}

void TestWireMethods::fileList()
{
    const QString branch = m_fx->branch(QStringLiteral("Проекты"));
    auto c = m_fx->connect(QStringLiteral("admin"));
    // Two rows per page, as the paging checks below show.
    TQiraFilter filter = ServerFixture::listOf(branch, 2);
    auto list = MethodsFixture::load(MethodsFixture::getFiles(*c, filter), QStringLiteral("iqFiles"));
    QVERIFY(list->IsEmpty());
    // The primary list carries count_history but leaves out blob_pic unless previews are asked
    // for.
    QVERIFY(list->FindField(QStringLiteral("count_history")));
    QVERIFY(!list->FindField(QStringLiteral("blob_pic")));
    const QString act = appendFile(*c, *list, branch, QStringLiteral("Акт"));
    appendFile(*c, *list, branch, QStringLiteral("Счёт"));
    // The third file goes through StreamPostFileList, so both post methods are shown to add rows.
    const QString contract = appendFile(*c, *list, branch, QStringLiteral("Договор"), QStringLiteral("StreamPostFileList"));
    // 1536 bytes of content, counted below as 1.5 kilobytes.
    m_fx->upload(m_fx->admin, act, QByteArray(1536, 'a'));

    // Reloaded from the server, because the local list still holds whatever rows were appended to
    // it. Page 0 holds the first two names in sort order; the third name lands on page 1.
    list = MethodsFixture::load(MethodsFixture::getFiles(*c, filter), QStringLiteral("iqFiles"));
    QCOMPARE(MethodsFixture::column(*list, QStringLiteral("filename")),
             (QStringList{QStringLiteral("Акт"), QStringLiteral("Договор")}));
    QCOMPARE(MethodsFixture::column(*list, QStringLiteral("usercreate")), (QStringList{QStringLiteral("admin"), QStringLiteral("admin")}));
    filter.CurrentPage = 1;
    list = MethodsFixture::load(MethodsFixture::getFiles(*c, filter), QStringLiteral("iqFiles"));
    QCOMPARE(MethodsFixture::column(*list, QStringLiteral("filename")), QStringList{QStringLiteral("Счёт")});
    // RefreshFiles reads again what this connection last asked for: page 1.
    list = MethodsFixture::load(Call(*c, QStringLiteral("RefreshFiles")).run().bytes(), QStringLiteral("iqFiles"));
    QCOMPARE(MethodsFixture::column(*list, QStringLiteral("filename")), QStringList{QStringLiteral("Счёт")});

    // Counts every matching row whatever the page: 3. TotalSize is in kilobytes with three
    // decimals, 1536 / 1024 = 1.500, and only the first file has content.
    Call count(*c, QStringLiteral("GetKolRows"));
    count.text(QStringLiteral("QiraFilter"), MethodsFixture::filterJson(filter)).run();
    QCOMPARE(count.result(), QStringLiteral("3"));
    QCOMPARE(count.param(QStringLiteral("TotalSize")).AsString(), QStringLiteral("1.500"));

    // The secondary list, with previews asked for, edited and posted back.
    filter.CurrentPage = 0;
    // A page of 1000 rows fetches all three files at once.
    filter.KolRows = 1000;
    filter.IsPreview = true;
    auto secondary = MethodsFixture::load(MethodsFixture::getFiles(*c, filter, QStringLiteral("GetFileList")),
                                          QStringLiteral("iqFileList"));
    QCOMPARE(secondary->RecordCount(), 3);
    QVERIFY(secondary->FindField(QStringLiteral("blob_pic")));
    MethodsFixture::editFile(*c, contract, {{QStringLiteral("comment_file"), QStringLiteral("подписан")},
                                            {QStringLiteral("sumdoc"), QStringLiteral("12.5")}});
    auto row = MethodsFixture::fileRow(*c, contract);
    QCOMPARE(row->FieldByName(QStringLiteral("comment_file")).AsString(), QStringLiteral("подписан"));
    // The decimal column keeps three places, so 12.5 is read back as "12.500".
    QCOMPARE(row->FieldByName(QStringLiteral("sumdoc")).AsString(), QStringLiteral("12.500"));

    // A deleted row marks the file deleted; it is listed only with deleted files shown.
    list = MethodsFixture::load(MethodsFixture::getFiles(*c, ServerFixture::listOf(branch)), QStringLiteral("iqFiles"));
    QVERIFY(list->Locate(QStringLiteral("fileid"), contract));
    // Deleting the row in the dataset and posting marks the file deleted rather than removing it.
    list->Delete();
    MethodsFixture::post(*c, QStringLiteral("StreamPostFiles"), *list);
    filter = ServerFixture::listOf(branch);
    QCOMPARE(MethodsFixture::load(MethodsFixture::getFiles(*c, filter), QStringLiteral("iqFiles"))->RecordCount(), 2);
    filter.IsShowDel = true;
    list = MethodsFixture::load(MethodsFixture::getFiles(*c, filter), QStringLiteral("iqFiles"));
    QVERIFY(list->Locate(QStringLiteral("fileid"), contract));
    QCOMPARE(list->FieldByName(QStringLiteral("del")).AsInteger(), 1);
}

void TestWireMethods::refreshBeforeAnyList()
{
    // RefreshFiles with no earlier list on this connection has no filter to repeat and fails as a
    // request error.
    auto c = m_fx->connect(QStringLiteral("user"));
    QCOMPARE(MethodsFixture::failure([&] { Call(*c, QStringLiteral("RefreshFiles")).run(); }),
             QStringLiteral("EQiraRequestError"));
    // Another connection's list is not this one's.
    auto other = m_fx->connect(QStringLiteral("user"));
    // Same login, other connection: its remembered filter does not help c.
    MethodsFixture::getFiles(*other, ServerFixture::listOf(m_fx->branch(QStringLiteral("Общие"))));
    QCOMPARE(MethodsFixture::failure([&] { Call(*c, QStringLiteral("RefreshFiles")).run(); }),
             QStringLiteral("EQiraRequestError"));
}

void TestWireMethods::namesAndSizes()
{
    const QString top = m_fx->branch(QStringLiteral("Проекты"));
    // The file sits one level down, so its client name joins both branch names, then the file name
    // and its extension.
    const QString sub = m_fx->branch(QStringLiteral("Смета"), top);
    const QString file = m_fx->file(sub, QStringLiteral("план"));
    auto c = m_fx->connect(QStringLiteral("user"));
    // Backslash-joined path from the top branch, with the extension appended after a dot.
    QCOMPARE(text(*c, QStringLiteral("GetClientFileName"), QStringLiteral("FileID"), file),
             QStringLiteral("Проекты\\Смета\\план.txt"));
    const auto serverName = [&](bool raise) {
        return Call(*c, QStringLiteral("GetServerFileName"))
            .text(QStringLiteral("FileID"), file)
            .flag(QStringLiteral("IsExcept"), raise)
            .run()
            .result();
    };
    // With no content stored yet, IsExcept chooses between raising an error and answering an empty
    // name.
    QCOMPARE(MethodsFixture::failure([&] { serverName(true); }), QStringLiteral("EQiraRequestError"));
    QCOMPARE(serverName(false), QString());
    // The size is in bytes as text, "0" before any upload; it is not in kilobytes like the list's
    // TotalSize.
    QCOMPARE(text(*c, QStringLiteral("GetFileSizeServer"), QStringLiteral("FileID"), file), QStringLiteral("0"));
    m_fx->upload(m_fx->admin, file, QByteArray(3000, 'x'));
    // Once content exists, the server name lies under content/ and the size is 3000.
    QVERIFY(serverName(true).startsWith(QStringLiteral("content/")));
    QCOMPARE(text(*c, QStringLiteral("GetFileSizeServer"), QStringLiteral("FileID"), file), QStringLiteral("3000"));
}

// Take into work, check a version in over the wire (which releases the file), twice;
// the history lists both versions.
void TestWireMethods::checkInAndHistory()
{
    // The user needs wfile on the branch to take files into work and check them in.
    const QString branch = m_fx->branch(QStringLiteral("Проекты"));
    m_fx->grant(branch, QStringLiteral("user"), {}, QStringLiteral("rtree,rfile,wfile"));
    const QString file = m_fx->file(branch, QStringLiteral("отчет"));
    auto c = m_fx->connect(QStringLiteral("user"));
    const QList<QByteArray> versions{QByteArray("первая версия"), QByteArray("вторая, длиннее первой")};
    for (const QByteArray &bytes : versions) {
        // Setting working_user to the caller takes the file into work. The upload then checks the
        // version in, after which working_user is empty again.
        MethodsFixture::editFile(*c, file, {{QStringLiteral("working_user"), QStringLiteral("user")}});
        QCOMPARE(MethodsFixture::fileRow(*c, file)->FieldByName(QStringLiteral("working_user")).AsString(), QStringLiteral("user"));
        // The upload answers the number of bytes written, which must equal the version's size.
        QCOMPARE(MethodsFixture::upload(*c, file, bytes), qint64(bytes.size()));
        auto row = MethodsFixture::fileRow(*c, file);
        QCOMPARE(row->FieldByName(QStringLiteral("working_user")).AsString(), QString());
        QCOMPARE(row->FieldByName(QStringLiteral("md5_file")).AsString(), ServerFixture::md5(bytes));
        QCOMPARE(MethodsFixture::download(*c, file), bytes);
    }
    auto history = MethodsFixture::load(Call(*c, QStringLiteral("GetHistory")).text(QStringLiteral("FileID"), file).run().bytes(),
                                        QStringLiteral("iqHistory"));
    // One history row per version, numbered from 1 in check-in order.
    QCOMPARE(MethodsFixture::column(*history, QStringLiteral("ordnum")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(MethodsFixture::column(*history, QStringLiteral("usercreate")), (QStringList{QStringLiteral("user"), QStringLiteral("user")}));
    QCOMPARE(MethodsFixture::column(*history, QStringLiteral("md5_file")),
             (QStringList{ServerFixture::md5(versions.at(0)), ServerFixture::md5(versions.at(1))}));

    // EndChange answers the version as recorded.
    const QByteArray third("третья");
    // The same history JSON goes to NewChange, which opens the change, and to EndChange, which
    // records it; the chunk upload runs between them.
    const QString json = GetQiraHistoryJson(UploadHistoryInfo(file, ServerFixture::md5(third), third.size()));
    Call(*c, QStringLiteral("NewChange")).text(QStringLiteral("FileHistInfo"), json).run();
    Call put(*c, QStringLiteral("PutBigFileToServer"));
    // Stream is declared input-output as the client sends it; Status Start with the whole content
    // makes it a single-chunk upload. The answer is the size written.
    put.text(QStringLiteral("FileID"), file)
        .blob(QStringLiteral("Stream"), third, TZxParamDir::InputOutput)
        .text(QStringLiteral("FileSize"), QString::number(third.size()))
        .text(QStringLiteral("Status"), QStringLiteral("Start"))
        .run();
    QCOMPARE(put.result(), QString::number(third.size()));
    // The chunk does not travel back with the reply.
    QVERIFY(put.param(QStringLiteral("Stream")).IsNull());
    const TQiraHistoryInfo recorded =
        DecodeQiraHistoryInfo(Call(*c, QStringLiteral("EndChange")).text(QStringLiteral("FileHistInfo"), json).run().result());
    // The third version after two checked in by the loop. The time is the fixed clock, because
    // nothing advanced m_now.
    QCOMPARE(recorded.ordnum, qint64(3));
    QCOMPARE(recorded.usercreate, QStringLiteral("user"));
    QCOMPARE(recorded.datecreate, m_now);
    // In bytes, as sent: only the tables count kilobytes.
    QCOMPARE(recorded.size_file, double(third.size()));
}

void TestWireMethods::purgeFile()
{
    const QString branch = m_fx->branch(QStringLiteral("Архив"));
    const QString file = m_fx->file(branch, QStringLiteral("старый"));
    m_fx->upload(m_fx->admin, file, QByteArray("bytes"));
    auto c = m_fx->connect(QStringLiteral("admin"));
    // FizDelFile deletes the row itself, not just its deleted flag, so fileRow finds nothing.
    Call(*c, QStringLiteral("FizDelFile")).text(QStringLiteral("FileID"), file).run();
    QVERIFY(MethodsFixture::fileRow(*c, file)->IsEmpty());
    // With the row gone, asking for its size is a request error, not "0".
    QCOMPARE(MethodsFixture::failure([&] { text(*c, QStringLiteral("GetFileSizeServer"), QStringLiteral("FileID"), file); }),
             QStringLiteral("EQiraRequestError"));
}

void TestWireMethods::administrationTables()
{
    const QString branch = m_fx->branch(QStringLiteral("Бухгалтерия"));
    auto c = m_fx->connect(QStringLiteral("admin"));

    // Role "3" is added through GetRoles and StreamPostRole; the new user below refers to it.
    auto roles = MethodsFixture::load(Call(*c, QStringLiteral("GetRoles")).run().bytes(), QStringLiteral("iqRoles"));
    roles->Append();
    roles->FieldByName(QStringLiteral("roleid")).SetValue(QStringLiteral("3"));
    roles->FieldByName(QStringLiteral("rolename")).SetValue(QStringLiteral("Бухгалтер"));
    roles->FieldByName(QStringLiteral("active")).SetValue(1);
    roles->Post();
    MethodsFixture::post(*c, QStringLiteral("StreamPostRole"), *roles);
    roles = MethodsFixture::load(Call(*c, QStringLiteral("GetRoles")).run().bytes(), QStringLiteral("iqRoles"));
    QVERIFY(MethodsFixture::column(*roles, QStringLiteral("rolename")).contains(QStringLiteral("Бухгалтер")));

    auto users = MethodsFixture::load(Call(*c, QStringLiteral("GetUsers")).run().bytes(), QStringLiteral("iqUsers"));
    users->Append();
    users->FieldByName(QStringLiteral("user_id")).SetValue(NewID());
    users->FieldByName(QStringLiteral("login")).SetValue(QStringLiteral("petrov"));
    users->FieldByName(QStringLiteral("Roleid")).SetValue(QStringLiteral("3"));
    users->FieldByName(QStringLiteral("active")).SetValue(1);
    // The password column holds the MD5 digest, not the plain password; connect and Hello send the
    // plain one.
    users->FieldByName(QStringLiteral("password")).SetValue(TextMD5(QStringLiteral("пароль")));
    users->Post();
    MethodsFixture::post(*c, QStringLiteral("StreamPostUsers"), *users);
    auto petrov = m_fx->connect(QStringLiteral("petrov"), QStringLiteral("tcp"), QStringLiteral("пароль"));
    TZxSessionInfo record;
    // Hello reports the new role's name, which shows the role and user posts were both stored.
    QVERIFY(hello(*petrov, sessionJson(QStringLiteral("petrov"), QStringLiteral("пароль")), &record));
    QCOMPARE(record.RoleName, QStringLiteral("Бухгалтер"));
    // Without a grant for role 3 the new user cannot write files in the branch.
    QVERIFY(!DecodeZxTreeRights(text(*petrov, QStringLiteral("GetRights"), QStringLiteral("TreeID"), branch)).WFile);

    auto grants = MethodsFixture::load(Call(*c, QStringLiteral("GetTreeRight")).text(QStringLiteral("treeid"), branch).run().bytes(),
                                  QStringLiteral("iqTreeright"));
    QVERIFY(grants->IsEmpty());
    grants->Append();
    grants->FieldByName(QStringLiteral("tree_rightid")).SetValue(NewID());
    grants->FieldByName(QStringLiteral("TreeID")).SetValue(branch);
    // This grant is by role, not by user, and gives role 3 rtree, rfile and wfile.
    grants->FieldByName(QStringLiteral("roleid")).SetValue(QStringLiteral("3"));
    for (const char *flag : {"rtree", "rfile", "wfile"})
        grants->FieldByName(QString::fromLatin1(flag)).SetValue(1);
    grants->Post();
    MethodsFixture::post(*c, QStringLiteral("StreamPostTreeright"), *grants);
    // The open connection sees the new grant without reconnecting, because rights are read on each
    // call.
    QVERIFY(DecodeZxTreeRights(text(*petrov, QStringLiteral("GetRights"), QStringLiteral("TreeID"), branch)).WFile);

    auto tabu = MethodsFixture::load(Call(*c, QStringLiteral("GetExludeFiles")).run().bytes(), QStringLiteral("iqTabuFiles"));
    tabu->Append();
    tabu->FieldByName(QStringLiteral("tabuid")).SetValue(NewID());
    tabu->FieldByName(QStringLiteral("tabuname")).SetValue(QStringLiteral("*.tmp"));
    tabu->FieldByName(QStringLiteral("del")).SetValue(0);
    tabu->Post();
    MethodsFixture::post(*c, QStringLiteral("StreamTabuFiles"), *tabu);
    // Everybody signed in reads the exclusion list.
    tabu = MethodsFixture::load(Call(*petrov, QStringLiteral("GetExludeFiles")).run().bytes(), QStringLiteral("iqTabuFiles"));
    QCOMPARE(MethodsFixture::column(*tabu, QStringLiteral("tabuname")), QStringList{QStringLiteral("*.tmp")});
}

// What the store accepts it must be able to send again: a value too large for the
// list's column would make every later page with that row fail to encode.
void TestWireMethods::storedValuesStayListable()
{
    const QString branch = m_fx->branch(QStringLiteral("Проекты"));
    const QString file = m_fx->file(branch, QStringLiteral("смета"));
    auto c = m_fx->connect(QStringLiteral("admin"));
    // A hand-built iqFiles dataset whose sumdoc column is wider than the server's list column, so
    // it can carry a value the list could not send back.
    TZxDataset wide(QStringLiteral("iqFiles"));
    TZxTable table;
    table.Name = QStringLiteral("iqFiles");
    table.Fields = {TZxFieldDef::Text(QStringLiteral("fileid"), 100, TZxFieldFlag::Key),
                    TZxFieldDef::Decimal(QStringLiteral("sumdoc"), 38, 3)};
    table.Rows = {{file, QVariant()}};
    wide.LoadFromTable(table);
    wide.Edit();
    // Sixteen integer digits fit a 38,3 decimal here; the server must refuse them with a request
    // error.
    wide.FieldByName(QStringLiteral("sumdoc")).SetValue(QStringLiteral("1000000000000000"));
    wide.Post();
    QCOMPARE(MethodsFixture::failure([&] { MethodsFixture::post(*c, QStringLiteral("StreamPostFiles"), wide); }),
             QStringLiteral("EQiraRequestError"));
    // After the refusal the file row is still there and still loads.
    QCOMPARE(MethodsFixture::fileRow(*c, file)->RecordCount(), 1);

    // The longest full name a user can have still fits the grants' column.
    const QString longName(200, QChar(u'Щ'));
    auto users = MethodsFixture::load(Call(*c, QStringLiteral("GetUsers")).run().bytes(), QStringLiteral("iqUsers"));
    QVERIFY(users->Locate(QStringLiteral("login"), QStringLiteral("user")));
    users->Edit();
    for (const char *part : {"name", "firstname", "middlename"})
        users->FieldByName(QString::fromLatin1(part)).SetValue(longName);
    users->Post();
    MethodsFixture::post(*c, QStringLiteral("StreamPostUsers"), *users);
    m_fx->grant(branch, QStringLiteral("user"), {}, QStringLiteral("rtree,rfile"));
    auto grants = MethodsFixture::load(Call(*c, QStringLiteral("GetTreeRight")).text(QStringLiteral("TreeID"), branch).run().bytes(),
                                       QStringLiteral("iqTreeright"));
    // The grants' fio column holds the three parts and two separators: 3 × 200 + 2 = 602.
    QCOMPARE(grants->FieldByName(QStringLiteral("fio")).AsString().size(), 602);
}

void TestWireMethods::sqlTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("contains");
    // Each known table name must give SQL naming its source table.
    QTest::newRow("iqFiles") << "iqFiles" << "FROM files";
    QTest::newRow("iqUsers") << "iqUsers" << "FROM users";
    QTest::newRow("iqRoles") << "iqRoles" << "FROM roles";
    QTest::newRow("iqTreeright") << "iqTreeright" << "FROM tree_rights";
    QTest::newRow("iqHistory") << "iqHistory" << "FROM versions";
    // iqTree, an unknown name and an empty name all answer an empty string, not an error.
    QTest::newRow("iqTree") << "iqTree" << QString();
    QTest::newRow("unknown") << "iqSecrets" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestWireMethods::sqlTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, contains);
    // A plain user connection, so GetSQL needs no administrator rights.
    auto c = m_fx->connect(QStringLiteral("user"));
    const QString sql = text(*c, QStringLiteral("GetSQL"), QStringLiteral("ObjName"), name);
    if (contains.isEmpty())
        QCOMPARE(sql, QString());
    else
        QVERIFY2(sql.contains(contains), qPrintable(sql));
}

void TestWireMethods::badRequestsKeepServing_data()
{
    // method keys the request in the test body; a part after "/" picks a variant of the same
    // method.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("error");
    // An empty says only requires some message, since every string contains the empty string.
    QTest::addColumn<QString>("says"); // a part of the message
    QTest::newRow("unknown method") << "GetEverything" << "ERemoteUnknownMethod" << "GetEverything";
    // PosFrom is sent as text where a number is expected, so the remote layer rejects it before
    // the method runs.
    QTest::newRow("wrong parameter type") << "GetFilePart" << "ERemoteParamError" << "PosFrom";
    // PosFrom has the right type but PosTo is missing, so the method itself rejects the call.
    QTest::newRow("missing range end") << "GetFilePart/null" << "EQiraRequestError" << "PosTo";
    QTest::newRow("filter not JSON") << "GetFiles" << "EQiraRequestError" << "QiraFilter";
    QTest::newRow("filter not an object") << "GetKolRows" << "EQiraRequestError" << "QiraFilter";
    // The filter is valid JSON but gives KolRows as a string.
    QTest::newRow("rows per page as text") << "GetFileList" << "EQiraRequestError" << "\"KolRows\"";
    QTest::newRow("stream of garbage") << "StreamPostFiles" << "EZxImageError" << QString();
    // A whole GetFiles answer sent where a change stream is expected.
    QTest::newRow("image for a stream") << "StreamPostFileList" << "EZxImageError" << QString();
    // A change stream of the users table posted to the files method; the message names iqUsers.
    QTest::newRow("stream of another table") << "StreamPostFiles/users" << "EQiraRequestError" << "iqUsers";
    QTest::newRow("size not a number") << "PutBigFileToServer" << "EQiraRequestError" << "FileSize";
    QTest::newRow("history not JSON") << "NewChange" << "EQiraRequestError" << "FileHistInfo";
    // Del accepts only 0 and 1, so 2 is refused.
    QTest::newRow("flag out of range") << "DelNode" << "EQiraRequestError" << QString();
}

void TestWireMethods::badRequestsKeepServing()
{
    QFETCH(QString, method);
    const QString branch = m_fx->branch(QStringLiteral("Проекты"));
    const QString file = m_fx->file(branch, QStringLiteral("акт"));
    auto c = m_fx->connect(QStringLiteral("admin"));
    // The list image is captured for the image-for-a-stream row.
    const QByteArray image = MethodsFixture::getFiles(*c, ServerFixture::listOf(branch));
    auto users = MethodsFixture::load(Call(*c, QStringLiteral("GetUsers")).run().bytes(), QStringLiteral("iqUsers"));
    // Edits the current row only locally, so ChangeStream has one change to send; nothing is
    // posted.
    users->Edit();
    users->FieldByName(QStringLiteral("commentrole")).SetValue(QStringLiteral("x"));
    users->Post();
    // Taken after all setup, so any later difference can only come from the bad request.
    const QString before = m_fx->snapshot();

    const QHash<QString, std::function<void()>> requests{
        {QStringLiteral("GetEverything"), [&] { Call(*c, method).run(); }},
        {QStringLiteral("GetFilePart"),
         [&] {
             Call(*c, method).text(QStringLiteral("FileID"), file).text(QStringLiteral("PosFrom"), QStringLiteral("0")).run();
         }},
        {QStringLiteral("GetFilePart/null"),
         [&] { Call(*c, QStringLiteral("GetFilePart")).text(QStringLiteral("FileID"), file).int64(QStringLiteral("PosFrom"), 0).run(); }},
        {QStringLiteral("GetFiles"), [&] { Call(*c, method).text(QStringLiteral("QiraFilter"), QStringLiteral("{\"KolRows\": ")).run(); }},
        {QStringLiteral("GetKolRows"), [&] { Call(*c, method).text(QStringLiteral("QiraFilter"), QStringLiteral("[50]")).run(); }},
        {QStringLiteral("GetFileList"),
         [&] { Call(*c, method).text(QStringLiteral("QiraFilter"), QStringLiteral("{\"KolRows\": \"10\"}")).run(); }},
        {QStringLiteral("StreamPostFiles"),
         [&] { Call(*c, method).blob(QStringLiteral("AStream"), QByteArray("\xa1\x61x\x01 not a stream")).run(); }},
        {QStringLiteral("StreamPostFileList"), [&] { Call(*c, method).blob(QStringLiteral("AStream"), image).run(); }},
        {QStringLiteral("StreamPostFiles/users"),
         [&] { Call(*c, QStringLiteral("StreamPostFiles")).blob(QStringLiteral("AStream"), users->ChangeStream()).run(); }},
        {QStringLiteral("PutBigFileToServer"),
         [&] {
             Call(*c, method)
                 .text(QStringLiteral("FileID"), file)
                 .blob(QStringLiteral("Stream"), QByteArray("abc"), TZxParamDir::InputOutput)
                 .text(QStringLiteral("FileSize"), QStringLiteral("3 bytes"))
                 .text(QStringLiteral("Status"), QStringLiteral("Start"))
                 .run();
         }},
        {QStringLiteral("NewChange"), [&] { Call(*c, method).text(QStringLiteral("FileHistInfo"), QStringLiteral("histid=1")).run(); }},
        {QStringLiteral("DelNode"),
         [&] { Call(*c, method).text(QStringLiteral("TreeID"), branch).int32(QStringLiteral("Del"), 2).run(); }},
    };
    QFETCH(QString, says);
    QString message;
    // failure runs the chosen request and answers the class of the error raised; message receives
    // its text.
    QTEST(MethodsFixture::failure(requests.value(method), &message), "error");
    QVERIFY(!message.isEmpty());
    QVERIFY2(message.contains(says), qPrintable(message));
    // The failed request left nothing half-written, and the same connection still gets answers.
    QCOMPARE(m_fx->snapshot(), before);
    QCOMPARE(Call(*c, QStringLiteral("getVersion")).run().result(), QStringLiteral("2.3.17"));
    QCOMPARE(MethodsFixture::fileRow(*c, file)->RecordCount(), 1);
}

// Bytes that are no message at all, on both transports: the sender gets an error, and
// the server goes on serving it and everybody else.
void TestWireMethods::garbageOnTheWire()
{
    QTcpSocket tcp;
    // Raw TCP, bypassing the client library, so the server receives a frame whose content is no
    // message.
    tcp.connectToHost(QHostAddress::LocalHost, m_fx->host->TcpPort());
    QVERIFY(tcp.waitForConnected(5000));
    // A frame is a four-byte big-endian length followed by that many payload bytes.
    QByteArray frame(4, '\0');
    // The length is given explicitly because the literal holds a zero byte that would otherwise
    // end the array early.
    const QByteArray junk("\xff\x00\x13 no CBOR here", 16);
    qToBigEndian(quint32(junk.size()), frame.data());
    tcp.write(frame + junk);
    QVERIFY(tcp.waitForReadyRead(5000));
    // waitForReadyRead can return with part of the reply, so the loop waits first for the whole
    // length prefix and then for the whole body.
    while (tcp.bytesAvailable() < 4)
        QVERIFY(tcp.waitForReadyRead(5000));
    const quint32 length = qFromBigEndian<quint32>(tcp.peek(4).constData());
    while (tcp.bytesAvailable() < 4 + qint64(length))
        QVERIFY(tcp.waitForReadyRead(5000));
    // Skips the four-byte prefix and decodes the rest as one CBOR map.
    const QCborMap reply = QCborValue::fromCbor(tcp.readAll().mid(4)).toMap();
    QCOMPARE(reply.value(QStringLiteral("msg")).toString(), QStringLiteral("error"));
    QCOMPARE(reply.value(QStringLiteral("class")).toString(), QStringLiteral("ERemoteProtocolError"));

    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, m_fx->host->HttpPort());
    QVERIFY(http.waitForConnected(5000));
    // A GET to the HTTP endpoint must answer with status 405, not close the socket or stop the
    // server.
    http.write("GET /qira HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(http.waitForReadyRead(5000));
    QVERIFY(http.readAll().startsWith("HTTP/1.1 405"));

    // New connections on both transports must still be served after the garbage.
    for (const QString &transport : {QStringLiteral("tcp"), QStringLiteral("http")}) {
        auto c = m_fx->connect(QStringLiteral("user"), transport);
        QCOMPARE(Call(*c, QStringLiteral("getVersion")).run().result(), QStringLiteral("2.3.17"));
    }
}

void TestWireMethods::callLog()
{
    auto c = m_fx->connect(QStringLiteral("user"));
    Call(*c, QStringLiteral("getVersion")).run();
    // The user lacks rights for GetUsers; only the log line this call leaves behind is checked.
    MethodsFixture::failure([&] { Call(*c, QStringLiteral("GetUsers")).run(); });
    const QStringList lines = m_fx->logLines();
    // Answers the first log line containing part, or an empty string when no line matches.
    const auto find = [&lines](const QString &part) {
        for (const QString &line : lines)
            if (line.contains(part))
                return line;
        return QString();
    };
    // A line names the login and Class.method between spaces, and ends with "ok" on success or
    // names the error class on failure.
    QVERIFY2(find(QStringLiteral(" user TQiraServerClass.getVersion ")).endsWith(QStringLiteral(" ok")), qPrintable(lines.join(u'\n')));
    QVERIFY2(find(QStringLiteral(" user TQiraServerClass.GetUsers ")).contains(QStringLiteral("EQiraRightsError")),
             qPrintable(lines.join(u'\n')));
    // Some line records the elapsed time in ms together with the transport.
    QVERIFY(find(QStringLiteral(" ms ")).contains(QStringLiteral("tcp")));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestWireMethods)
#include "tst_wiremethods.moc"
