/*
 * Checks that the interface language follows the root's CurrentLang setting. startWindow writes
 * the language, a connection to the test server's proxy and a saved admin login into a temporary
 * settings file, then shows the main window and waits for its tree to fill. TextCollector walks
 * widgets and actions and keeps only texts that contain Cyrillic letters, so any non-empty result
 * fails an English test. cleanup destroys the window and then the root, and switches back to
 * Russian so each test starts the same way.
 */
#include "tst_transferfixture.h"

#include "fmqiraclientmains.h"
#include "dmqiraclientdatas.h"
#include "frmzxtrees.h"
#include "qirafilegrid.h"
#include "recordingresponder.h"
#include "zxactions.h"
#include "zxapplication.h"
#include "zxinifile.h"
#include "zxlanguage.h"
#include "zxroot.h"
#include "zxtreemodel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

namespace {

bool HasRussian(const QString &text)
{
    // The Unicode Cyrillic block; a single letter from it marks a text as Russian.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    return text.contains(cyrillic);
}

// Every text a person sees or hears on a widget, with where it was found.
class TextCollector
{
public:
    void add(const QString &where, const QString &text)
    {
        // Each kept text is prefixed with where it was found, so the failure message lists exactly
        // what was left untranslated.
        if (HasRussian(text))
            m_russian.append(QStringLiteral("%1: %2").arg(where, text));
    }

    void addObject(const QObject *object)
    {
        // Objects that are neither widgets nor actions, such as models or timers, are skipped.
        if (const auto *widget = qobject_cast<const QWidget *>(object))
            addWidget(widget);
        else if (const auto *action = qobject_cast<const QAction *>(object))
            addAction(action);
    }

    void addWidget(const QWidget *widget)
    {
        const QString where = describe(widget);
        add(where + QStringLiteral(" title"), widget->windowTitle());
        add(where + QStringLiteral(" tooltip"), widget->toolTip());
        add(where + QStringLiteral(" status tip"), widget->statusTip());
        add(where + QStringLiteral(" accessible name"), widget->accessibleName());
        add(where + QStringLiteral(" accessible description"), widget->accessibleDescription());
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            add(where, label->text());
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            add(where, button->text());
        if (const auto *group = qobject_cast<const QGroupBox *>(widget))
            add(where, group->title());
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            add(where + QStringLiteral(" placeholder"), edit->placeholderText());
        if (const auto *tabs = qobject_cast<const QTabWidget *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(where + QStringLiteral(" tab"), tabs->tabText(i));
        }
        if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(where + QStringLiteral(" item"), combo->itemText(i));
        }
        if (const auto *menu = qobject_cast<const QMenu *>(widget)) {
            add(where, menu->title());
            for (const QAction *action : menu->actions())
                addAction(action);
        }
        // Item views are checked through their column headers and each row's accessible
        // description in the first column; cell text itself is not checked.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(widget); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int column = 0; column < model->columnCount(); ++column)
                add(where + QStringLiteral(" column title"), model->headerData(column, Qt::Horizontal).toString());
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex first = model->index(row, 0);
                add(where + QStringLiteral(" row accessible description"),
                    model->data(first, Qt::AccessibleDescriptionRole).toString());
            }
        }
    }

    void addAction(const QAction *action)
    {
        const QString where = QStringLiteral("action %1").arg(action->objectName());
        add(where, action->text());
        add(where + QStringLiteral(" tooltip"), action->toolTip());
        add(where + QStringLiteral(" status tip"), action->statusTip());
        // A submenu is walked through its menu widget, which in turn visits its own actions.
        if (action->menu())
            addWidget(action->menu());
    }

    const QStringList &russian() const { return m_russian; }

private:
    static QString describe(const QWidget *widget)
    {
        // Class name followed by object name in quotes, as in QComboBox "cbLanguage".
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    }

    QStringList m_russian;
};

} // namespace

// The interface language: the root's setting chooses it, English leaves no Russian on
// the main window and its menus, and Russian comes back when asked for.
class TestEnglish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void languageFromSetting_data();
    void languageFromSetting();
    void mainWindowInEnglish();
    void windowsInEnglish_data();
    void windowsInEnglish();
    void russianAgain();
    void languageChosenOnSettingsPage();

private:
    TfmQiraClientMain *startWindow(const QString &language);

    std::unique_ptr<TransferServer> m_server;
    std::unique_ptr<Tzxroot> m_root;
    std::unique_ptr<TfmQiraClientMain> m_window;
    QTemporaryDir m_settings;
    QString m_reports;
};

void TestEnglish::initTestCase()
{
    SetTerminateHandler([] {});
    // One server serves all tests: Reports with a child Quarterly, Contracts at the top level, and
    // one file in Reports so the file grid has a row.
    m_server = std::make_unique<TransferServer>();
    m_reports = m_server->addBranch(QStringLiteral("Reports"));
    m_server->addBranch(QStringLiteral("Quarterly"), m_reports);
    m_server->addBranch(QStringLiteral("Contracts"));
    m_server->addFile(m_reports, QStringLiteral("summary"), QStringLiteral("txt"), QByteArrayLiteral("figures"));
}

void TestEnglish::cleanup()
{
    // The window goes before the root it was built with. qWait(0) processes pending events,
    // deferred deletions included, before the root is destroyed.
    m_window.reset();
    QTest::qWait(0);
    m_root.reset();
    UseInterfaceLanguage(TZxLanguage::Russian);
}

void TestEnglish::languageFromSetting_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("english");
    QTest::newRow("first start") << QStringLiteral("Ru") << false;
    // Matching ignores case and surrounding spaces and accepts "english" and the locale name
    // "en_GB", while empty, "De" and "Enx" all give Russian.
    QTest::newRow("En") << QStringLiteral("En") << true;
    QTest::newRow("edited by hand") << QStringLiteral(" english ") << true;
    QTest::newRow("locale name") << QStringLiteral("en_GB") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("unknown") << QStringLiteral("De") << false;
    QTest::newRow("not a prefix of en") << QStringLiteral("Enx") << false;
}

void TestEnglish::languageFromSetting()
{
    QFETCH(QString, setting);
    QFETCH(bool, english);
    QCOMPARE(LanguageFromSetting(setting) == TZxLanguage::English, english);
}

TfmQiraClientMain *TestEnglish::startWindow(const QString &language)
{
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    // Written before the root exists, so Init reads this language and design.
    WriteSettingsEntry(QStringLiteral("App"), QStringLiteral("Tzxroot"),
                       QStringLiteral("{\"App\":{\"CurrentLang\":\"%1\",\"CurrentDesign\":\"Amakrits\"}}").arg(language));
    m_root = std::make_unique<Tzxroot>();
    m_root->Init();
    // QVERIFY returns from the function it sits in, which must return void; the lambda provides
    // one because startWindow returns a pointer. The language is applied before the window is
    // built, and a window keeps the language it was built in (see languageChosenOnSettingsPage).
    [&] { QVERIFY(UseInterfaceLanguage(LanguageFromSetting(m_root->CurrentLang))); }();
    // Points the window at the proxy's port and stores an admin login, which the window uses to
    // sign in and fill its tree.
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain"),
                       QStringLiteral("{\"CliSettings\":{\"Server\":\"127.0.0.1\",\"Port\":\"%1\",\"Protocol\":\"TCP\"}}")
                           .arg(m_server->proxy->port()));
    WriteSettingsEntry(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmZxLogins"),
                       QStringLiteral("{\"Auth\":{\"SaveAuth\":\"1\",\"Login\":\"admin\",\"Password\":\"admin\"}}"));
    m_window = std::make_unique<TfmQiraClientMain>();
    m_window->show();
    // Same lambda arrangement; a tree with rows shows the window is connected and loaded.
    [this] { QTRY_VERIFY(m_window->frmZxTrees->Model->rowCount() > 0); }();
    return m_window.get();
}

void TestEnglish::mainWindowInEnglish()
{
    TfmQiraClientMain &window = *startWindow(QStringLiteral("En"));
    // Selecting Reports loads its file, so the file grid and its headers have content to scan.
    window.frmZxTrees->FindTree(m_reports);
    QTRY_VERIFY(window.dmQiraClientDatas->iqFiles->RecordCount() > 0);

    TextCollector texts;
    texts.addWidget(&window);
    // Left out because each of its entries is named in its own language.
    const QObject *languages = window.findChild<QComboBox *>(QStringLiteral("cbLanguage"));
    for (const QObject *child : window.findChildren<QObject *>()) {
        if (child != languages) // each language is named in itself
            texts.addObject(child);
    }
    QVERIFY2(texts.russian().isEmpty(), qPrintable(texts.russian().join(u'\n')));

    // and it is English, not the Russian texts' absence
    QCOMPARE(window.pcMain->tabText(0), QStringLiteral("Data"));
}

void TestEnglish::windowsInEnglish_data()
{
    QTest::addColumn<QString>("command");
    // One row per command, each opening its own window.
    for (const char *command : {"alFilter", "alUsers", "alRoles", "alRights", "alUserInfo", "alSearchFile", "alSearch",
                                "alFileInfo", "alDirInfo", "alShowHistory", "alMoveFile", "alViewSQLTable", "alChangeUser"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

// Each window a command opens, modal or not, scanned once it is up and then closed.
void TestEnglish::windowsInEnglish()
{
    QFETCH(QString, command);
    TfmQiraClientMain &window = *startWindow(QStringLiteral("En"));
    window.frmZxTrees->FindTree(m_reports);
    QTRY_VERIFY(window.dmQiraClientDatas->iqFiles->RecordCount() > 0);

    QApplication::setActiveWindow(&window);
    window.grFiles->setFocus(); // the SQL shown is the focused grid's
    // Windows already open are remembered, so the poll reacts only to the one the command opens.
    const QWidgetList before = QApplication::topLevelWidgets();
    TextCollector texts;
    QString opened;
    QTimer poll;
    poll.setInterval(50);
    // The timer fires from the event loop, which keeps turning while a modal window holds trigger.
    // Closing the found window ends that modal run, so trigger returns. Popup menus are skipped
    // because they are not the window under test.
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (before.contains(top) || !top->isVisible() || qobject_cast<QMenu *>(top))
                continue;
            poll.stop();
            QTest::qWait(200); // what the window asks the server for
            opened = QString::fromLatin1(top->metaObject()->className());
            texts.addWidget(top);
            for (const QObject *child : top->findChildren<QObject *>())
                texts.addObject(child);
            top->close();
            return;
        }
    });
    // Started before trigger because, for a modal window, no code after trigger runs until the
    // window closes.
    poll.start();
    window.alCommands->action(command)->trigger();
    // Also covers windows that are not modal, for which trigger returns at once and the poll finds
    // them later.
    QTRY_VERIFY2(!opened.isEmpty(), "no window opened");
    QVERIFY2(texts.russian().isEmpty(), qPrintable(opened + u'\n' + texts.russian().join(u'\n')));
}

void TestEnglish::russianAgain()
{
    TfmQiraClientMain &window = *startWindow(QStringLiteral("Ru"));
    // With "Ru", the first tab gets its Russian caption back after the English tests.
    QCOMPARE(window.pcMain->tabText(0), QStringLiteral("Данные"));
}

void TestEnglish::languageChosenOnSettingsPage()
{
    RecordingResponder responder;
    TfmQiraClientMain &window = *startWindow(QStringLiteral("Ru"));
    QComboBox &languages = *window.findChild<QComboBox *>(QStringLiteral("cbLanguage"));
    // Russian is listed first and English next, so one Down key selects English.
    QCOMPARE(languages.currentText(), QStringLiteral("Русский"));
    languages.setFocus();
    QTest::keyClick(&languages, Qt::Key_Down);
    QCOMPARE(languages.currentText(), QStringLiteral("English"));
    // Changing the choice raises exactly one box, which says the language changes at the next
    // start.
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].text, QStringLiteral("Язык интерфейса сменится при следующем запуске программы."));

    // kept at once, not only when the program ends
    QVERIFY(ReadSettingsEntry(QStringLiteral("App"), QStringLiteral("Tzxroot"))
                .contains(QStringLiteral("\"CurrentLang\":\"En\"")));
    // the window goes on in the language it was built in
    QCOMPARE(window.pcMain->tabText(0), QStringLiteral("Данные"));
}

QTEST_MAIN(TestEnglish)
#include "tst_english.moc"
