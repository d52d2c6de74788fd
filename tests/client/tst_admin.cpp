/*
 * Tests drive the client's administration windows against a TransferServer built once in
 * initTestCase, together with a root, a settings file in a temporary directory and a closed branch
 * holding one file. Each test signs in anew through signIn, which replaces the shared data module.
 * Every window is a stack object with WA_DeleteOnClose turned off, and a whenModal callback is
 * always registered before the call that opens the modal window; the callback receives that window
 * and closes it. A RecordingResponder collects the message boxes shown, so tests can require none,
 * or check their texts.
 */
#include "tst_transferfixture.h"

#include "dmzxdataclient.h"
#include "fmqirausers.h"
#include "fmzxsetpasswd.h"
#include "testtranslators.h"
#include "recordingresponder.h"
#include "whenmodal.h"
#include "zxinifile.h"
#include "zxroot.h"
#include "zxsortedgrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>

// The administration windows against the real server: a user made and given a
// password signs in; a grant made through the pickers takes effect for him and goes
// again; the pickers' "Пусто" and "Отмена"; roles; who the signed-in user is; the
// windows' texts in the language in force when they are made.
class TestAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void userPasswordGrantAndBack();
    void pickers_data();
    void pickers();
    void listWindowsAreNoPickers();
    void newRole();
    void userInfo();
    void refusalsStayAsUnsentChanges();
    void textsInTheLanguageInForce_data();
    void textsInTheLanguageInForce();

private:
    // Replaces m_data, which destroys the previous data module, so a returned reference stays
    // valid only until the next call; a failed sign-in aborts the whole run with qFatal.
    TdmQiraClientDatas &signIn(const QString &login, const QString &password);
    // Makes the grid's row holding the value in the field current.
    static void selectRow(TZxSortedGrid &grid, const QString &field, const QString &value);

    // Shared by every test, so users, roles and branches made by one test are still there for the
    // tests that follow.
    std::unique_ptr<TransferServer> m_server;
    std::unique_ptr<Tzxroot> m_root;
    // Owned here so windows built on it outlive the call that signed in.
    std::unique_ptr<TdmQiraClientDatas> m_data;
    // Passed to each data module this file creates.
    RecordingView m_view;
    // Holds client.ini, so the settings written during the run stay out of the user's real
    // settings.
    QTemporaryDir m_settings;
    QString m_branch;
};

void TestAdmin::initTestCase()
{
    // Set before the root is made and initialised, so the client's settings go into the temporary
    // directory.
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root = std::make_unique<Tzxroot>();
    m_root->Init();
    m_server = std::make_unique<TransferServer>();
    m_branch = m_server->addBranch(QStringLiteral("Закрытая"));
    // nobody but the administrator reads it until granted
    TQiraRowChange closed;
    // An inserted row for roleid "2" with no username and every right 0 shuts that role out of the
    // branch.
    closed.state = TQiraRowChange::State::Inserted;
    closed.values = {{QStringLiteral("tree_rightid"), NewID()}, {QStringLiteral("TreeID"), m_branch},
                     {QStringLiteral("username"), QString()}, {QStringLiteral("roleid"), QStringLiteral("2")},
                     {QStringLiteral("rtree"), 0}, {QStringLiteral("wtree"), 0}, {QStringLiteral("admtree"), 0},
                     {QStringLiteral("rfile"), 0}, {QStringLiteral("wfile"), 0}, {QStringLiteral("rmyfile"), 0}};
    // Applied straight through the server's store as its administrator, not through a client
    // window.
    m_server->server.store->applyGrantChanges(m_server->admin, {closed});
    // This is the single file that petrov must see once he is granted the branch.
    m_server->addFile(m_branch, QStringLiteral("Секрет"), QStringLiteral("txt"), QByteArrayLiteral("x"));
}

TdmQiraClientDatas &TestAdmin::signIn(const QString &login, const QString &password)
{
    // The view passed here is the one that every data module in this file shares.
    m_data = std::make_unique<TdmQiraClientDatas>(&m_view);
    TConnectDs info = m_server->connectDs(login);
    info.Password = password;
    if (!m_data->Auth(info))
        qFatal("sign-in failed");
    return *m_data;
}

void TestAdmin::selectRow(TZxSortedGrid &grid, const QString &field, const QString &value)
{
    // Values are compared through EditRole, i.e. the stored value rather than any text a delegate
    // shows.
    const int column = grid.ColumnOf(field);
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        if (grid.model()->index(row, column).data(Qt::EditRole).toString() == value) {
            grid.setCurrentIndex(grid.model()->index(row, column));
            return;
        }
    // On a miss, every value in the column is gathered for the failure message, e.g. "no row with
    // login = petrov (column 0: admin,user)".
    QStringList seen;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        seen.append(grid.model()->index(row, column).data(Qt::EditRole).toString());
    QFAIL(qPrintable(QStringLiteral("no row with %1 = %2 (column %3: %4)").arg(field, value).arg(column).arg(seen.join(u','))));
}

void TestAdmin::userPasswordGrantAndBack()
{
    RecordingResponder responder;
    TdmQiraClientDatas &admin = signIn(QStringLiteral("admin"), QStringLiteral("admin"));

    // a new user, and a password typed with spaces around it
    TfmQiraUsers users(&admin);
    // Turned off because the window lives on the stack and is destroyed when it goes out of scope.
    users.setAttribute(Qt::WA_DeleteOnClose, false);
    whenModal([&](QWidget *) {
        // Opened as a plain list, the users window hides its pick tools; opened as a picker (see
        // below) it shows them.
        QVERIFY(users.paTools->isHidden());
        TZxDataset &rows = *admin.dmDCUsers->iqData;
        rows.Append();
        rows.FieldByName(QStringLiteral("login")).SetValue(QStringLiteral("petrov"));
        rows.FieldByName(QStringLiteral("Roleid")).SetValue(QStringLiteral("2"));
        rows.FieldByName(QStringLiteral("active")).SetValue(1);
        rows.FieldByName(QStringLiteral("name")).SetValue(QStringLiteral("Петров"));
        // Posting sends the row at once, so no pending updates afterwards means the server
        // accepted the new user.
        rows.Post();
        QVERIFY(!rows.UpdatesPending());
        selectRow(*users.grid, QStringLiteral("login"), QStringLiteral("petrov"));
        // the role column shows the role's name
        const int roleColumn = users.grid->ColumnOf(QStringLiteral("Roleid"));
        auto *names = qobject_cast<QStyledItemDelegate *>(users.grid->itemDelegateForColumn(roleColumn));
        QVERIFY(names);
        // The role column's delegate must turn the id "2" into a name, neither empty nor the id
        // itself.
        const QString shownRole = names->displayText(QStringLiteral("2"), QLocale());
        QVERIFY2(!shownRole.isEmpty() && shownRole != QStringLiteral("2"), qPrintable(shownRole));
        // Registered before btnSetPassword is clicked, because that click opens the password
        // dialog as a second modal window.
        whenModal([](QWidget *window) {
            auto *password = qobject_cast<TfmZxSetPasswds *>(window);
            QVERIFY(password);
            // The two fields differ only by the spaces around the first, and the dialog still
            // accepts them.
            password->edPasswd1->setText(QStringLiteral("  тайна  "));
            password->edPasswd2->setText(QStringLiteral("тайна"));
            password->btnOk->click();
        });
        users.btnSetPassword->click();
        // The stored value is the MD5 of the trimmed word, so the surrounding spaces are not part
        // of the password.
        QCOMPARE(rows.FieldByName(QStringLiteral("password")).AsString(), TextMD5(QStringLiteral("тайна")));
        users.reject();
    });
    users.Dialog();
    QVERIFY2(responder.boxes.isEmpty(), qPrintable(responder.boxes.isEmpty() ? QString() : responder.boxes.first().text));
    {
        TdmQiraClientDatas petrov(&m_view);
        TConnectDs info = m_server->connectDs(QStringLiteral("petrov"));
        info.Password = QStringLiteral("тайна");
        // The new password works, but the role "2" row made in initTestCase still keeps petrov out
        // of the branch's files.
        QVERIFY(petrov.Auth(info));
        QVERIFY(!petrov.GetTreeRight(m_branch).RFile);
    }
    // Resets the shared root's session before the administrator signs in again.
    m_root->Sess = {};
    signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    TdmQiraClientDatas &data = *m_data;

    // a grant on the branch, its user picked in the users window
    TfmQiraRights rights(&data);
    rights.setAttribute(Qt::WA_DeleteOnClose, false);
    whenModal([&](QWidget *) {
        TZxDataset &grants = *data.dmTreeRights->iqData;
        // Kept to check that picking a user adds exactly one grant rather than a second row.
        const int before = grants.RecordCount();
        // Each of these columns is edited through a cell button instead of being typed into.
        for (const char *field : {"login", "fio", "rolename"})
            QVERIFY(qobject_cast<TZxCellButtonDelegate *>(
                rights.grRights->itemDelegateForColumn(rights.grRights->ColumnOf(QString::fromLatin1(field)))));
        grants.Append();
        // a new grant belongs to the window's branch before anyone is picked
        QCOMPARE(grants.FieldByName(QStringLiteral("TreeID")).AsString(), m_branch);
        whenModal([&](QWidget *window) {
            auto *picker = qobject_cast<TfmQiraUsers *>(window);
            QVERIFY(picker);
            QVERIFY(!picker->paTools->isHidden());
            selectRow(*picker->grid, QStringLiteral("login"), QStringLiteral("petrov"));
            picker->btnOk->click();
        });
        // Opens the users window as a picker; the nested callback picks petrov and confirms.
        data.SelectUser();
        // a grant that names nobody yet is refused by the server and kept until it does
        for (const RecordingResponder::Box &box : std::as_const(responder.boxes))
            QVERIFY2(box.text.endsWith(QStringLiteral("Права должны быть выданы пользователю или роли")), qPrintable(box.text));
        responder.boxes.clear();
        QCOMPARE(grants.RecordCount(), before + 1);
        QCOMPARE(grants.FieldByName(QStringLiteral("username")).AsString(), QStringLiteral("petrov"));
        // Compared with its two trailing spaces exactly as the grant reports it.
        QCOMPARE(grants.FieldByName(QStringLiteral("fio")).AsString(), QStringLiteral("Петров  "));
        // Nothing pending means the grant was saved once it named a user.
        QVERIFY(!grants.UpdatesPending());
        rights.reject();
    });
    rights.Dialog(m_branch);
    {
        TdmQiraClientDatas petrov(&m_view);
        TConnectDs info = m_server->connectDs(QStringLiteral("petrov"));
        info.Password = QStringLiteral("тайна");
        QVERIFY(petrov.Auth(info));
        // With the grant in force petrov may read files in the branch, and the listing holds
        // exactly the one file added in initTestCase.
        QVERIFY(petrov.GetTreeRight(m_branch).RFile);
        petrov.FilterQira.TreeID = m_branch;
        petrov.GetFiles(false);
        QCOMPARE(petrov.iqFiles->RecordCount(), 1);
    }

    // and away again
    m_root->Sess = {};
    signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    TfmQiraRights again(m_data.get());
    again.setAttribute(Qt::WA_DeleteOnClose, false);
    whenModal([&](QWidget *) {
        TZxDataset &grants = *m_data->dmTreeRights->iqData;
        // Locate makes petrov's grant the current row, so Delete removes that grant and no other.
        QVERIFY(grants.Locate(QStringLiteral("username"), QStringLiteral("petrov")));
        grants.Delete();
        again.reject();
    });
    again.Dialog(m_branch);
    TdmQiraClientDatas petrov(&m_view);
    TConnectDs info = m_server->connectDs(QStringLiteral("petrov"));
    info.Password = QStringLiteral("тайна");
    QVERIFY(petrov.Auth(info));
    // After the deletion petrov is shut out again, and no message box appeared anywhere in the
    // test.
    QVERIFY(!petrov.GetTreeRight(m_branch).RFile);
    QVERIFY2(responder.boxes.isEmpty(), qPrintable(responder.boxes.isEmpty() ? QString() : responder.boxes.first().text));
}

void TestAdmin::pickers_data()
{
    // Names the button the picker presses and the username and roleid the grant must hold
    // afterwards.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("roleid");
    // the grant starts with the role "2"
    QTest::newRow("a user: the role goes") << QStringLiteral("btnOk") << QStringLiteral("user") << QString();
    QTest::newRow("Пусто: nobody") << QStringLiteral("btnClear") << QString() << QStringLiteral("2");
    QTest::newRow("Отмена: unchanged") << QStringLiteral("btnCancel") << QString() << QStringLiteral("2");
}

void TestAdmin::pickers()
{
    QFETCH(QString, button);
    QFETCH(QString, username);
    QFETCH(QString, roleid);
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    // Each data row gets its own branch, so grants posted by earlier rows do not mix with this
    // one.
    const QString branch = m_server->addBranch(QStringLiteral("Пикер %1").arg(button));
    // The parameter must be set before Open, so the dataset loads this branch's grants.
    data.dmTreeRights->SetParam(branch);
    data.dmTreeRights->Open();
    TZxDataset &grants = *data.dmTreeRights->iqData;
    grants.Append();
    grants.FieldByName(QStringLiteral("roleid")).SetValue(QStringLiteral("2"));
    grants.Post();

    whenModal([&](QWidget *window) {
        auto *picker = qobject_cast<TfmQiraUsers *>(window);
        QVERIFY(picker);
        selectRow(*picker->grid, QStringLiteral("login"), QStringLiteral("user"));
        // The button is found by its object name, so the data column must match btnOk, btnClear or
        // btnCancel.
        picker->findChild<QPushButton *>(button)->click();
    });
    data.SelectUser();

    QCOMPARE(grants.FieldByName(QStringLiteral("username")).AsString(), username);
    QCOMPARE(grants.FieldByName(QStringLiteral("roleid")).AsString(), roleid);
    // Each outcome, including Отмена, leaves the grant saved with no unsent change.
    QVERIFY(!grants.UpdatesPending());
}

void TestAdmin::listWindowsAreNoPickers()
{
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    TfdQiraRoles roles(&data);
    roles.setAttribute(Qt::WA_DeleteOnClose, false);
    bool stillOpen = false;
    whenModal([&](QWidget *) {
        QVERIFY(roles.paTools->isHidden());
        QVERIFY(roles.grid->model()->rowCount() > 0);
        // a double click neither picks nor closes
        emit roles.grid->doubleClicked(roles.grid->model()->index(0, 0));
        // Read before reject, so it records whether the double click itself closed the window.
        stillOpen = roles.isVisible();
        roles.reject();
    });
    // Closing with reject makes Dialog report QiraPick::Cancelled.
    QCOMPARE(roles.Dialog(), QiraPick::Cancelled);
    QVERIFY(stillOpen);
}

void TestAdmin::newRole()
{
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    TfdQiraRoles roles(&data);
    roles.setAttribute(Qt::WA_DeleteOnClose, false);
    whenModal([&](QWidget *) {
        TZxDataset &rows = *data.dmDCRoles->iqData;
        rows.Append();
        rows.FieldByName(QStringLiteral("rolename")).SetValue(QStringLiteral("Архивариус"));
        rows.Post();
        QVERIFY(!rows.UpdatesPending());
        roles.reject();
    });
    roles.Dialog();
    bool found = false;
    // Read straight from the server's store, so the check shows the role was saved there and not
    // just kept by the client.
    const TQiraRowSet stored = m_server->server.store->roles(m_server->admin);
    for (int row = 0; row < stored.rows.size(); ++row)
        found = found || stored.value(row, QStringLiteral("rolename")).toString() == QStringLiteral("Архивариус");
    QVERIFY(found);
    QVERIFY(responder.boxes.isEmpty());
}

void TestAdmin::userInfo()
{
    RecordingResponder responder;
    signIn(QStringLiteral("user"), QStringLiteral("user"));
    // Made without a data module; it shows the user signed in through signIn just above.
    TfmQiraUserInfos info;
    info.setAttribute(Qt::WA_DeleteOnClose, false);
    QStringList shown;
    whenModal([&](QWidget *) {
        QAbstractItemModel *rows = info.grUserInfo->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            shown.append(rows->index(row, 0).data().toString() + u'=' + rows->index(row, 1).data().toString());
        info.btnClose->click();
    });
    info.Dialog();
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown[0], QStringLiteral("Login=user"));
    // "UserID=" has 7 characters, so a length above 7 means the id is not empty.
    QVERIFY(shown[1].startsWith(QStringLiteral("UserID=")) && shown[1].size() > 7);
    QCOMPARE(shown[2], QStringLiteral("RoleID=2"));
    QVERIFY(shown[3].startsWith(QStringLiteral("RoleName=")));
}

void TestAdmin::refusalsStayAsUnsentChanges()
{
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    data.dmDCUsers->Open();
    TZxDataset &users = *data.dmDCUsers->iqData;
    users.Append();
    // The login "user" is already taken, so the server refuses the row with exactly one message
    // box.
    users.FieldByName(QStringLiteral("login")).SetValue(QStringLiteral("user"));
    users.Post();
    QCOMPARE(responder.boxes.size(), 1);
    QVERIFY2(responder.boxes[0].text.contains(QStringLiteral("уже занят")), qPrintable(responder.boxes[0].text));
    // The refused row is kept as a pending change rather than being dropped.
    QVERIFY(users.UpdatesPending());

    // a grant with neither a user nor a role
    data.dmTreeRights->SetParam(m_branch);
    data.dmTreeRights->Open();
    TZxDataset &grants = *data.dmTreeRights->iqData;
    grants.Append();
    // A grant with neither user nor role is refused too, raising the box count to 2.
    grants.Post();
    QCOMPARE(responder.boxes.size(), 2);
    QVERIFY(grants.UpdatesPending());

    // a blank password is refused before anything is sent
    TfmZxSetPasswds password;
    password.setAttribute(Qt::WA_DeleteOnClose, false);
    whenModal([&](QWidget *) {
        password.edPasswd1->setText(QStringLiteral("   "));
        password.btnOk->click();
        // The dialog stays open after OK, because the password is only spaces.
        QVERIFY(password.isVisible());
        password.reject();
    });
    QString typed;
    // Closed by reject, so Dialog returns Rejected; the last box holds the blank-password warning.
    QCOMPARE(password.Dialog(typed), int(QDialog::Rejected));
    QCOMPARE(responder.boxes.last().text, QStringLiteral("Пароль не может быть пустым!"));
}

namespace {

// What a person reads in an administration window: its title, its buttons, its grid's
// name and the titles of the grid's shown columns.
QStringList shownTexts(QWidget &window, TZxSortedGrid &grid)
{
    // The order is title, grid name, buttons in findChildren order, then visible column titles;
    // the translated and plain lists are compared entry by entry in this order.
    QStringList texts{window.windowTitle(), grid.accessibleName()};
    for (const QPushButton *button : window.findChildren<QPushButton *>())
        texts.append(button->text());
    for (int column = 0; column < grid.model()->columnCount(); ++column)
        if (!grid.isColumnHidden(column))
            texts.append(grid.TitleOf(column));
    return texts;
}

} // namespace

void TestAdmin::textsInTheLanguageInForce_data()
{
    QTest::addColumn<QString>("window");
    // Each row names one window, which the test opens twice.
    QTest::newRow("users") << QStringLiteral("users");
    QTest::newRow("roles") << QStringLiteral("roles");
    QTest::newRow("rights of a branch") << QStringLiteral("rights");
}

void TestAdmin::textsInTheLanguageInForce()
{
    QFETCH(QString, window);
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn(QStringLiteral("admin"), QStringLiteral("admin"));
    // Builds the window anew on every call, so each call reads its texts in the language in force
    // at that moment.
    const auto open = [&] {
        QStringList texts;
        if (window == QStringLiteral("rights")) {
            TfmQiraRights rights(&data);
            rights.setAttribute(Qt::WA_DeleteOnClose, false);
            whenModal([&](QWidget *) {
                texts = shownTexts(rights, *rights.grRights);
                rights.reject();
            });
            rights.Dialog(m_branch);
            return texts;
        }
        // Users and roles are both held through the common pick-list base, so one callback serves
        // either.
        std::unique_ptr<TfmQiraPickList> list;
        if (window == QStringLiteral("users"))
            list = std::make_unique<TfmQiraUsers>(&data);
        else
            list = std::make_unique<TfdQiraRoles>(&data);
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        whenModal([&](QWidget *) {
            texts = shownTexts(*list, *list->grid);
            list->reject();
        });
        // Dialog is called on the concrete class: the users window if the cast succeeds, the roles
        // window otherwise.
        if (auto *users = qobject_cast<TfmQiraUsers *>(list.get()))
            users->Dialog();
        else
            static_cast<TfdQiraRoles *>(list.get())->Dialog();
        return texts;
    };

    // The column titles were tables made before any translator could be installed: each
    // window made afterwards must look them up again, in whatever language is in force.
    QStringList translated;
    {
        // The translator exists only inside this block, so the first window is made while it
        // exists and the second after it is gone.
        TMarkingTranslator translator;
        translated = open();
    }
    const QStringList russian = open();
    // More than five texts means the window shows buttons and column titles beyond its title and
    // grid name.
    QVERIFY2(russian.size() > 5, qPrintable(russian.join(u',')));
    QCOMPARE(translated.size(), russian.size());
    for (qsizetype i = 0; i < russian.size(); ++i) {
        // The Russian texts carry no mark, so each translated text must be exactly its Russian
        // text as marked by the translator.
        QVERIFY2(!russian[i].contains(u'‹'), qPrintable(russian[i]));
        QCOMPARE(translated[i], TMarkingTranslator::Marked(russian[i]));
    }
    QVERIFY(responder.boxes.isEmpty());
}

// Creates the application and runs the slots in declaration order, with initTestCase first.
QTEST_MAIN(TestAdmin)
#include "tst_admin.moc"
