/*
 * Tests the file filter dialog and the file and branch information windows. clause checks the text
 * TfmQiraFilters builds from its fields without a server. termsFilterOnTheServer puts that clause
 * into the client's FilterQira and lists files from a TransferServer that initTestCase seeds once
 * with three files in one branch. Each test signs in afresh with its own sandbox folder for local
 * files. cleanup drops the client data and clears the calls the proxy recorded, and
 * RecordingResponder catches the message boxes the windows raise.
 */
#include "tst_transferfixture.h"

#include "fmqirafileinfo.h"
#include "fmqirafilter.h"
#include "fmqiratreeinfo.h"
#include "recordingresponder.h"
#include "whenmodal.h"
#include "zxinifile.h"
#include "zxroot.h"
#include "zxvalueedits.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The filter dialog and the information windows: the clause the fields make, what the
// server makes of each term, and what the windows show and refuse.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clause_data();
    void clause();
    void okCloseAndClear();
    void termsFilterOnTheServer_data();
    void termsFilterOnTheServer();
    void fileInfo();
    void branchInfo();

private:
    // Replaces any earlier client data with a new sign-in whose local storage folder lies inside
    // this test's sandbox.
    TdmQiraClientDatas &signIn(const QString &login);
    // Sets the dialog's fields by their names: text for text and number boxes, a date
    // for date boxes.
    static void fill(TfmQiraFilters &dialog, const QVariantMap &fields);
    QStringList listedNames();

    std::unique_ptr<TransferServer> m_server;
    std::unique_ptr<Tzxroot> m_root;
    std::unique_ptr<TdmQiraClientDatas> m_data;
    std::unique_ptr<QTemporaryDir> m_sandbox;
    // Stands in for the main window: branchInfo sets its selected tree, record and name before
    // calling InfoDir.
    RecordingView m_view;
    QTemporaryDir m_settings;
    // Id of the "Документы" branch that holds the seeded files.
    QString m_branch;
};

void TestDialogs::initTestCase()
{
    // The settings file is set before the root is built and initialised, so the root works on the
    // temporary file.
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root = std::make_unique<Tzxroot>();
    m_root->Init();
    m_server = std::make_unique<TransferServer>();
    m_branch = m_server->addBranch(QStringLiteral("Документы"));
    // Each seeded row carries a document number, a sum and a date for the range rows of
    // termsFilterOnTheServer. Only the first row has a comment, and it holds a single quote.
    const auto add = [this](const QString &name, const QVariantMap &more) {
        m_server->server.store->applyFileChanges(
            m_server->admin, {TransferServer::fileRow(NewID(), m_branch, name, QStringLiteral("pdf"), more)});
    };
    add(QStringLiteral("Акт сверки"), {{QStringLiteral("docn"), QStringLiteral("А-1")}, {QStringLiteral("sumdoc"), 1500.5},
                                       {QStringLiteral("docdate"), QDateTime(QDate(2024, 3, 5), QTime(10, 0))},
                                       {QStringLiteral("comment_file"), QStringLiteral("О'Нил подписал")}});
    add(QStringLiteral("Договор"), {{QStringLiteral("docn"), QStringLiteral("Б-7")}, {QStringLiteral("sumdoc"), 20000},
                                    {QStringLiteral("docdate"), QDateTime(QDate(2024, 6, 1), QTime(0, 0))}});
    add(QStringLiteral("Счет"), {{QStringLiteral("docn"), QStringLiteral("В-3")}, {QStringLiteral("sumdoc"), 0.5},
                                 {QStringLiteral("docdate"), QDateTime(QDate(2025, 1, 9), QTime(0, 0))}});
}

void TestDialogs::init()
{
    // A fresh sandbox per test keeps files one test stores locally away from the next, and the
    // recorded view starts empty too.
    m_sandbox = std::make_unique<QTemporaryDir>();
    m_view = RecordingView();
}

void TestDialogs::cleanup()
{
    // m_data is released so the next signIn starts from nothing. The proxy's record is cleared so
    // branchInfo's call check sees only its own calls.
    m_data.reset();
    m_server->proxy->clear();
}

TdmQiraClientDatas &TestDialogs::signIn(const QString &login)
{
    m_data = m_server->signIn(&m_view, login, m_sandbox->filePath(QStringLiteral("хранилище")));
    return *m_data;
}

void TestDialogs::fill(TfmQiraFilters &dialog, const QVariantMap &fields)
{
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Fields are found by object name, so a key naming no widget fails the test instead of
        // being skipped. Date boxes take the value as a date and line edits take it as text.
        QWidget *field = dialog.findChild<QWidget *>(it.key());
        QVERIFY2(field, qPrintable(it.key()));
        if (auto *date = qobject_cast<TZxDateEdit *>(field))
            date->SetValue(it.value().toDate());
        else if (auto *text = qobject_cast<QLineEdit *>(field))
            text->setText(it.value().toString());
    }
}

QStringList TestDialogs::listedNames()
{
    QStringList names;
    // Reads the filename column of every row iqFiles holds after GetFiles, sorted so the
    // comparison does not depend on the order the rows arrive in.
    TZxDataset &files = *m_data->iqFiles;
    for (int row = 0; row < files.RecordCount(); ++row)
        names.append(files.RowValue(row, files.FieldByName(QStringLiteral("filename")).Index()).toString());
    names.sort();
    return names;
}

void TestDialogs::clause_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QString>("expected");
    const QDate march5(2024, 3, 5);
    // With no field set, the clause is empty rather than an empty pair of brackets.
    QTest::newRow("nothing") << QVariantMap() << QString();
    // Each term is wrapped in brackets, and terms are joined by "and" with no spaces. Text
    // searches use Like with % on both sides. Dates are written year.month.day without leading
    // zeros, as in '2024.3.5'.
    QTest::newRow("name and a document date from")
        << QVariantMap{{QStringLiteral("edNameFile"), QStringLiteral("акт")}, {QStringLiteral("edDateFrom"), march5}}
        << QStringLiteral("(f.filename Like '%акт%')and(f.docdate>='2024.3.5')");
    QTest::newRow("only the upper bound of a range")
        << QVariantMap{{QStringLiteral("edDateTo"), march5}} << QStringLiteral("(f.docdate<='2024.3.5')");
    // Values are trimmed first, and a field holding only spaces contributes no term.
    QTest::newRow("trimmed, and blank adds nothing")
        << QVariantMap{{QStringLiteral("edNameFile"), QStringLiteral("  акт  ")}, {QStringLiteral("edComment"), QStringLiteral("   ")}}
        << QStringLiteral("(f.filename Like '%акт%')");
    // Equality fields quote their value. Numbers stay unquoted, and a decimal comma becomes a
    // point, so "1500,5" turns into 1500.5. Upper bounds use <=.
    QTest::newRow("four terms, three and")
        << QVariantMap{{QStringLiteral("edID"), QStringLiteral("abc")}, {QStringLiteral("edFileExt"), QStringLiteral("pdf")},
                       {QStringLiteral("edSumFrom"), QStringLiteral("1500,5")}, {QStringLiteral("edDateUpdateTo"), QDate(2025, 12, 31)}}
        << QStringLiteral("(f.fileid='abc')and(f.fileext='pdf')and(f.sumdoc>=1500.5)and(f.dateupdate<='2025.12.31')");
    // fill sets the fields in QVariantMap key order, yet the clause follows the dialog's own fixed
    // order: tree, MD5, document number, worker, creator, order number, then work date.
    QTest::newRow("every kind in its order")
        << QVariantMap{{QStringLiteral("edOrderTo"), QStringLiteral("10")}, {QStringLiteral("edDocNFrom"), QStringLiteral("А")},
                       {QStringLiteral("edWordkUser"), QStringLiteral("ivan")}, {QStringLiteral("edWordkDateFrom"), march5},
                       {QStringLiteral("edUserCreate"), QStringLiteral("anna")}, {QStringLiteral("edFileMD5"), QStringLiteral("d41d")},
                       {QStringLiteral("edTreeID"), QStringLiteral("t1")}}
        << QStringLiteral("(f.treeid='t1')and(f.md5_file='d41d')and(f.docn>='А')and(f.working_user Like '%ivan%')and"
                          "(f.usercreate Like '%anna%')and(f.ordnum<=10)and(f.date_working>='2024.3.5')");
    // A single quote in a value is doubled, which keeps the quoted literal closed where it should
    // be.
    QTest::newRow("a quote is doubled") << QVariantMap{{QStringLiteral("edComment"), QStringLiteral("О'Нил")}}
                                        << QStringLiteral("(f.comment_file Like '%О''Нил%')");
}

void TestDialogs::clause()
{
    QFETCH(QVariantMap, fields);
    QFETCH(QString, expected);
    TQiraFilter filter;
    // The dialog works on the TQiraFilter it is given; FilterClause only builds text from the
    // current fields and stores nothing.
    TfmQiraFilters dialog(&filter);
    fill(dialog, fields);
    QCOMPARE(dialog.FilterClause(), expected);
}

void TestDialogs::okCloseAndClear()
{
    TQiraFilter filter;
    // A clause stored before the dialog opens, which Close must leave alone.
    filter.filter = QStringLiteral("(f.fileext='было')");
    TfmQiraFilters dialog(&filter);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Фильтрация"));

    // "Закрыть": the stored clause stays, the typed value stays for next time
    whenModal([](QWidget *window) {
        auto *form = qobject_cast<TfmQiraFilters *>(window);
        form->edNameFile->setText(QStringLiteral("акт"));
        form->btnClose->click();
    });
    // Dialog returns 2 for Close and 1 for Select. Close stores nothing, but the field keeps its
    // text, so the next opening shows it again.
    QCOMPARE(dialog.Dialog(), 2);
    QCOMPARE(filter.filter, QStringLiteral("(f.fileext='было')"));
    QCOMPARE(dialog.edNameFile->text(), QStringLiteral("акт"));

    // "Выбрать" stores what the fields say
    whenModal([](QWidget *window) { qobject_cast<TfmQiraFilters *>(window)->btnOk->click(); });
    // Select builds the clause from the fields, which still hold "акт" from the first opening, and
    // stores it in the filter.
    QCOMPARE(dialog.Dialog(), 1);
    QCOMPARE(filter.filter, QStringLiteral("(f.filename Like '%акт%')"));

    // "Очистить фильтр" empties the fields; an empty form then stores an empty clause
    whenModal([](QWidget *window) {
        auto *form = qobject_cast<TfmQiraFilters *>(window);
        form->edDateTo->SetValue(QDate(2024, 1, 1));
        // Clear empties every field, dates included, without closing the dialog. Selecting
        // afterwards stores an empty clause over the old one.
        form->btnClear->click();
        QVERIFY(form->isVisible());
        QVERIFY(!form->edDateTo->Value().isValid());
        QCOMPARE(form->edNameFile->text(), QString());
        form->btnOk->click();
    });
    QCOMPARE(dialog.Dialog(), 1);
    QCOMPARE(filter.filter, QString());
}

void TestDialogs::termsFilterOnTheServer_data()
{
    QTest::addColumn<QVariantMap>("fields");
    QTest::addColumn<QStringList>("listed");
    // "огово" lies inside only "Договор", so the term matches part of a name, not just whole
    // names.
    QTest::newRow("contains") << QVariantMap{{QStringLiteral("edNameFile"), QStringLiteral("огово")}}
                                        << QStringList{QStringLiteral("Договор")};
    QTest::newRow("equal") << QVariantMap{{QStringLiteral("edFileExt"), QStringLiteral("pdf")}}
                           << QStringList{QStringLiteral("Акт сверки"), QStringLiteral("Договор"), QStringLiteral("Счет")};
    // Text bounds compare whole strings: "Б" <= "Б-7" <= "Б-9", while "А-1" and "В-3" fall outside
    // the range.
    QTest::newRow("text range") << QVariantMap{{QStringLiteral("edDocNFrom"), QStringLiteral("Б")}, {QStringLiteral("edDocTo"), QStringLiteral("Б-9")}}
                                << QStringList{QStringLiteral("Договор")};
    // Both number bounds are inclusive and accept either decimal mark: 0.5 and 1500.5 match, while
    // 20000 does not.
    QTest::newRow("numbers with a fraction") << QVariantMap{{QStringLiteral("edSumFrom"), QStringLiteral("0,5")}, {QStringLiteral("edSumTo"), QStringLiteral("1500.5")}}
                                             << QStringList{QStringLiteral("Акт сверки"), QStringLiteral("Счет")};
    // 10:00 on 5 March 2024 and 1 June 2024 fall within the range, while 9 January 2025 is past
    // the upper bound.
    QTest::newRow("dates") << QVariantMap{{QStringLiteral("edDateFrom"), QDate(2024, 3, 5)}, {QStringLiteral("edDateTo"), QDate(2024, 12, 31)}}
                           << QStringList{QStringLiteral("Акт сверки"), QStringLiteral("Договор")};
    // The value's quote is doubled in the clause, and the server must still find the comment that
    // contains it.
    QTest::newRow("a quote in the value") << QVariantMap{{QStringLiteral("edComment"), QStringLiteral("О'Нил")}}
                                          << QStringList{QStringLiteral("Акт сверки")};
    // The expected list holds all three seeded files for the partial creator name "adm".
    QTest::newRow("created by") << QVariantMap{{QStringLiteral("edUserCreate"), QStringLiteral("adm")}}
                                << QStringList{QStringLiteral("Акт сверки"), QStringLiteral("Договор"), QStringLiteral("Счет")};
}

void TestDialogs::termsFilterOnTheServer()
{
    QFETCH(QVariantMap, fields);
    QFETCH(QStringList, listed);
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn(QStringLiteral("admin"));
    // Limits the listing to the seeded branch.
    data.FilterQira.TreeID = m_branch;
    TfmQiraFilters dialog(&data.FilterQira);
    fill(dialog, fields);
    // FillFilter writes the clause built from the fields into data.FilterQira, and GetFiles then
    // lists files using it.
    dialog.FillFilter();

    data.GetFiles(false);

    // Any error rows the listing produced are joined into the failure message.
    QVERIFY2(errorRows(data).isEmpty(), qPrintable(errorRows(data).join(u'|')));
    QCOMPARE(listedNames(), listed);
}

void TestDialogs::fileInfo()
{
    RecordingResponder responder;
    TdmQiraClientDatas &data = signIn(QStringLiteral("admin"));
    // With no file current, the call shows one box and opens no window.
    data.QiraFileInfo();
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].text, QStringLiteral("Не выбран файл! (QiraFileInfo)"));

    // 2048 bytes, so the size field can be checked exactly.
    const QString fileId = m_server->addFile(m_branch, QStringLiteral("Справка"), QStringLiteral("txt"), QByteArray(2048, 'x'));
    data.FilterQira.TreeID = m_branch;
    data.GetFiles(false);
    // Locate makes the new file the current row that QiraFileInfo reads.
    QVERIFY(data.iqFiles->Locate(QStringLiteral("fileid"), fileId));
    bool shown = false;
    whenModal([&](QWidget *window) {
        auto *info = qobject_cast<TfmQiraFileInfos *>(window);
        QVERIFY(info);
        QCOMPARE(info->windowTitle(), QStringLiteral("Информация о файле"));
        QCOMPARE(info->edID->text(), fileId);
        // The local name is the storage folder, then the branch name, then the file name with its
        // extension.
        QCOMPARE(info->edLocalFileName->text(), m_sandbox->filePath(QStringLiteral("хранилище/Документы/Справка.txt")));
        QVERIFY(!info->edServerFileName->text().isEmpty());
        QCOMPARE(info->edFileSize->text(), QStringLiteral("2048"));
        QCOMPARE(info->edTreeID->text(), m_branch);
        QVERIFY(info->edID->isReadOnly());
        shown = true;
        info->btnClose->click();
    });
    data.QiraFileInfo();
    QVERIFY(shown);
    // Still one box: the successful call adds no message.
    QCOMPARE(responder.boxes.size(), 1);
    QVERIFY(errorRows(data).isEmpty());
}

void TestDialogs::branchInfo()
{
    RecordingResponder responder;
    const QString readable = m_server->addBranch(QStringLiteral("Для чтения"), m_branch);
    // The user gets read rights only; in the window, reading the tree and its files is ticked and
    // everything else is not.
    m_server->grant(readable, false);
    TdmQiraClientDatas &data = signIn(QStringLiteral("user"));
    // No branch is selected in the view yet, so one box reports that none is chosen.
    data.InfoDir();
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].text, QStringLiteral("Не выбрана ветвь! (InfoDir)"));

    // Selects the branch through the recording view, with its parent and a child count of zero.
    m_view.selectedTree = readable;
    m_view.selectedRec.Parent = m_branch;
    m_view.selectedRec.CCount = 0;
    m_view.selectedName = QStringLiteral("Для чтения");
    bool shown = false;
    whenModal([&](QWidget *window) {
        auto *info = qobject_cast<TfmQiraTreeInfos *>(window);
        QVERIFY(info);
        QCOMPARE(info->edTreeID->text(), readable);
        QCOMPARE(info->edTreeName->text(), QStringLiteral("Для чтения"));
        QCOMPARE(info->edParentID->text(), m_branch);
        QCOMPARE(info->edCCount->text(), QStringLiteral("0"));
        const QList<QPair<QCheckBox *, bool>> expected{{info->cbRTree, true}, {info->cbWTree, false}, {info->cbAdmTree, false},
                                                        {info->cbRFile, true}, {info->cbWFile, false}, {info->cbRMyFile, false}};
        for (const auto &[box, on] : expected)
            QCOMPARE(box->isChecked(), on);
        // ticking a box asks the server for nothing
        m_server->proxy->clear();
        info->cbWFile->click();
        shown = true;
        info->btnClose->click();
    });
    data.InfoDir();
    QVERIFY(shown);
    QVERIFY(m_server->proxy->calls().isEmpty());
    // The client's rights still have WFile off, so the tick changed only the box.
    QVERIFY(!data.GetTreeRight(readable).WFile);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
