#include "tst_transferfixture.h"

#include "fmhistoryqira.h"
#include "recordingresponder.h"
#include "whenmodal.h"
#include "zxgridfooter.h"
#include "zxinifile.h"
#include "zxsortedgrid.h"
#include "zxroot.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

// The history window against the real server: a document's versions with their
// titles, widths and footer sum, sorted locally by its titles.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionsListed();
    void localSorting();
    void documentWithoutVersions();
    void failureIsReported();

private:
    // Shows the history of the file and runs check on the open window before closing it
    // with "Закрыть".
    void showHistory(const QString &fileId, const std::function<void(TfmHistoryQiras &)> &check);
    QStringList column(TZxSortedGrid &grid, const QString &title);

    std::unique_ptr<TransferServer> m_server;
    std::unique_ptr<Tzxroot> m_root;
    std::unique_ptr<TdmQiraClientDatas> m_data;
    RecordingView m_view;
    QTemporaryDir m_settings;
    QString m_branch;
    QString m_threeVersions;
};

void TestHistory::initTestCase()
{
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root = std::make_unique<Tzxroot>();
    m_root->Init();
    m_server = std::make_unique<TransferServer>();
    m_branch = m_server->addBranch(QStringLiteral("История"));
    m_threeVersions = m_server->addFile(m_branch, QStringLiteral("Договор"), QStringLiteral("txt"), QByteArray(1024, 'a'));
    m_server->server.store->storeVersion(m_server->admin, m_threeVersions, QByteArray(3072, 'b'));
    m_server->server.store->storeVersion(m_server->admin, m_threeVersions, QByteArray(2048, 'c'));
    m_data = std::make_unique<TdmQiraClientDatas>(&m_view);
    if (!m_data->Auth(m_server->connectDs(QStringLiteral("admin"))))
        qFatal("sign-in failed");
}

void TestHistory::showHistory(const QString &fileId, const std::function<void(TfmHistoryQiras &)> &check)
{
    bool checked = false;
    whenModal([&](QWidget *modal) {
        auto *window = qobject_cast<TfmHistoryQiras *>(modal);
        QVERIFY(window);
        check(*window);
        checked = true;
        window->btnOk->click();
    });
    m_data->ShowHostory(fileId);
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
        QCOMPARE(widths, (QList<int>{34, 77, 102, 96, 98, 64, 124, 98}));
        // 1, 3 and 2 kB
        int sizeColumn = -1;
        for (int section = 0; section < grid.model()->columnCount(); ++section)
            if (grid.TitleOf(section) == QStringLiteral("Размер файла, кБ"))
                sizeColumn = section;
        QCOMPARE(window.footer->CellText(sizeColumn), QStringLiteral("6.000"));
        QCOMPARE(window.footer->CellText(0), QString());
        QVERIFY(window.footer->accessibleDescription().contains(QStringLiteral("Размер файла, кБ: 6.000")));
        QCOMPARE(column(grid, QStringLiteral("Создание|Пользователь")), QStringList(3, QStringLiteral("admin")));
    });
    QVERIFY(errorRows(*m_data).isEmpty());
}

void TestHistory::localSorting()
{
    RecordingResponder responder;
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

void TestHistory::documentWithoutVersions()
{
    RecordingResponder responder;
    const QString bare = NewID();
    m_server->server.store->applyFileChanges(m_server->admin,
                                             {TransferServer::fileRow(bare, m_branch, QStringLiteral("Пустой"), QStringLiteral("txt"))});
    showHistory(bare, [&](TfmHistoryQiras &window) {
        QCOMPARE(window.grHistory->model()->rowCount(), 0);
        bool found = false;
        for (int section = 0; section < window.grHistory->model()->columnCount(); ++section)
            if (window.grHistory->TitleOf(section) == QStringLiteral("Размер файла, кБ")) {
                QCOMPARE(window.footer->CellText(section), QStringLiteral("0.000"));
                found = true;
            }
        QVERIFY(found);
    });
}

void TestHistory::failureIsReported()
{
    RecordingResponder responder;
    m_server->proxy->setReplyHook([](const WireProxy::Call &call, TZxRemoteMessage &) { return call.method != QStringLiteral("GetHistory"); });
    m_data->ShowHostory(m_threeVersions);
    m_server->proxy->setReplyHook({});
    const QStringList rows = errorRows(*m_data);
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].startsWith(QStringLiteral("Показать историю\nERemote")) && rows[0].contains(QStringLiteral(". Функция ShowHostory. Ошибка выполнения процедуры.\r")),
             qPrintable(rows[0]));
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
