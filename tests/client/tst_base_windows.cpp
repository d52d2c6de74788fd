/*
 * Tests the shared window behaviour: window bounds kept as JSON under FormSettings, windows that
 * free themselves after a modal run, the error and set-password dialogs, the style list and
 * chooser, action lists and the grid edit-mode toggle. init deletes the settings file before every
 * test, so stored bounds never carry over from one test to the next. Modal dialogs are driven by
 * whenModal callbacks that act on the window once it is up. RecordingResponder catches message
 * boxes instead of showing them. Tests that change the style set Amakrits back at their end,
 * because the palette is global to the application.
 */
#include "fmzxsetpasswd.h"
#include "recordingresponder.h"
#include "whenmodal.h"
#include "settingskeeper.h"
#include "zxactions.h"
#include "zxdbgrid.h"
#include "zxdmapp.h"
#include "zxerror_win.h"
#include "zxform.h"
#include "zxinifile.h"
#include "zxroot.h"
#include "zxsel_design.h"
#include "zxstyles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Smallest concrete form. TfmSample is the key its bounds are stored under. FormCreate runs in the
// constructor, and that is where an unknown design gets reported (see unknownStyleReported).
class SampleWindow : public Tzxforms
{
public:
    SampleWindow() : Tzxforms(QStringLiteral("TfmSample")) { FormCreate(); }
};

// Raw JSON text stored for TfmSample; tests either compare it directly or parse it with
// TSettingsKeeper.
QString boundsEntry() { return ReadSettingsEntry(QStringLiteral("FormSettings"), QStringLiteral("TfmSample")); }

} // namespace

class TestBaseWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void boundsRoundTrip();
    void maximisedWindowForgetsBounds();
    void hexadecimalAndBrokenBounds();
    void modalWindowFreedAfterReturn();
    void minimiseWithoutTrayKeepsWindow();
    void errorWindowShowsLines();
    void setPasswordChecks_data();
    void setPasswordChecks();
    void styleSelection();
    void unknownStyleReported();
    void disabledLooksDisabledInEveryStyle_data();
    void disabledLooksDisabledInEveryStyle();
    void actionsWithoutHandlerAreDisabled();
    void editModeToggles();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tzxroot> m_root;
};

void TestBaseWindows::initTestCase()
{
    m_root = std::make_unique<Tzxroot>();
    // The path is set after the root is created but before Init, so Init already works on the
    // temporary client.ini.
    SetSettingsFilePath(m_dir.filePath(QStringLiteral("client.ini")));
    m_root->Init();
}

// With the file gone, every window starts from its designed geometry unless the test writes an
// entry itself.
void TestBaseWindows::init() { QFile::remove(m_dir.filePath(QStringLiteral("client.ini"))); }

void TestBaseWindows::boundsRoundTrip()
{
    {
        // The inner scope destroys the window, and that destruction is what writes the bounds read
        // back below.
        SampleWindow window;
        window.show();
        window.move(140, 90);
        window.resize(500, 300);
    }
    const TSettingsKeeper stored = TSettingsKeeper::fromJson(boundsEntry());
    const TSettingsKeeper *bounds = stored.TryGetSubsettingsValue(QStringLiteral("Bounds"));
    QVERIFY2(bounds, qPrintable(boundsEntry()));
    // Left parses back as the integer 140, so the bounds are stored in a form TryGetIntegerValue
    // can read.
    QCOMPARE(bounds->TryGetIntegerValue(QStringLiteral("Left")), std::optional<qint64>(140));

    // A fresh window of the same form picks up the stored position and size again when shown.
    SampleWindow again;
    again.show();
    QCOMPARE(again.pos(), QPoint(140, 90));
    QCOMPARE(again.size(), QSize(500, 300));
}

void TestBaseWindows::maximisedWindowForgetsBounds()
{
    // These bounds are stored as strings; the maximised window below must wipe them.
    WriteSettingsEntry(QStringLiteral("FormSettings"), QStringLiteral("TfmSample"),
                       QStringLiteral("{\"Bounds\":{\"Left\":\"5\",\"Top\":\"5\",\"Width\":\"400\",\"Height\":\"200\"}}"));
    {
        SampleWindow window;
        // Closing while maximised stores no bounds at all: the entry becomes an empty object, and
        // the next window keeps its designed size rather than the old one.
        window.showMaximized();
    }
    QCOMPARE(boundsEntry(), QStringLiteral("{}"));
    SampleWindow again;
    const QSize designed = again.size();
    again.show();
    QCOMPARE(again.size(), designed);
}

void TestBaseWindows::hexadecimalAndBrokenBounds()
{
    // Left "$64" is read as hexadecimal and gives 100. Top "abc" cannot be read and leaves the
    // designed value alone. Width is a plain JSON number, and Height is absent.
    WriteSettingsEntry(QStringLiteral("FormSettings"), QStringLiteral("TfmSample"),
                       QStringLiteral("{\"Bounds\":{\"Left\":\"$64\",\"Top\":\"abc\",\"Width\":450}}"));
    SampleWindow window;
    // Taken before show, so the later comparison shows the unreadable Top changed nothing.
    const int designedTop = window.y();
    window.show();
    QCOMPARE(window.x(), 100);
    QCOMPARE(window.y(), designedTop);
    QCOMPARE(window.frameGeometry().width(), 450); // stored bounds are the outer frame
}

void TestBaseWindows::modalWindowFreedAfterReturn()
{
    // Created with new and no parent: after exec returns, the window deletes itself, which
    // QPointer observes by turning null.
    QPointer<SampleWindow> window = new SampleWindow;
    whenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    window->exec();
    QVERIFY(window); // still readable by the caller
    // QTRY_VERIFY keeps the event loop turning, so the deletion that follows exec has time to
    // happen.
    QTRY_VERIFY(!window);
}

void TestBaseWindows::minimiseWithoutTrayKeepsWindow()
{
    // The case under test is the platform without a tray, where minimising must not hide the
    // window.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        QSKIP("this platform has a tray");
    SampleWindow window;
    window.show();
    window.showMinimized();
    // Lets the minimised state take effect before the minimise handler runs.
    QTest::qWait(20);
    window.ApplicationEventsMinimize();
    QVERIFY(!window.isHidden()); // never lost: it stays on the task bar
    QVERIFY(!window.trayIcon()->isVisible());
}

void TestBaseWindows::errorWindowShowsLines()
{
    QPointer<TfmzxError_Wins> window = new TfmzxError_Wins;
    QStringList seen;
    whenModal([&seen](QWidget *modal) {
        auto *errorWindow = qobject_cast<TfmzxError_Wins *>(modal);
        seen << errorWindow->windowTitle() << errorWindow->lbTitle->text()
             << QString::number(errorWindow->meErr->document()->blockCount());
        errorWindow->btnOk->click();
    });
    // Lines in the message are separated by \r, so the three parts become three blocks in meErr,
    // while the title goes to lbTitle.
    const int result = window->ErrDialog(QStringLiteral("Заголовок"), QStringLiteral("один\rдва\rтри"), QString());
    // Clicking OK still makes ErrDialog return QDialog::Rejected.
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(seen, (QStringList{QStringLiteral("Error"), QStringLiteral("Заголовок"), QStringLiteral("3")}));
}

void TestBaseWindows::setPasswordChecks_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message"); // empty: accepted
    // A first field of spaces counts as empty, so the checks run on trimmed text; for the same
    // reason, "  secret " in the last row matches "secret".
    QTest::newRow("first empty") << "  " << "x" << "Пароль не может быть пустым!";
    QTest::newRow("second empty") << "secret" << "" << "Укажите пароль во 2-м поле!";
    QTest::newRow("different") << "secret" << "secreT"
                               << "Введенные пароли не совпадают в обоих полях!\rУкажите одинаковый пароль в обоих полях.";
    QTest::newRow("same but spaces") << "secret" << "  secret " << "";
}

void TestBaseWindows::setPasswordChecks()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    RecordingResponder responder;
    auto *window = new TfmZxSetPasswds;
    // OK is clicked first. If a check fails, the dialog stays open after showing its box, and
    // Button1 then closes it, so Dialog returns Rejected.
    whenModal([first, second](QWidget *modal) {
        auto *dialog = qobject_cast<TfmZxSetPasswds *>(modal);
        dialog->edPasswd1->setText(first);
        dialog->edPasswd2->setText(second);
        dialog->btnOk->click();
        if (dialog->isVisible())
            dialog->Button1->click();
    });
    // Sentinel value: Dialog must write the password only on acceptance.
    QString password = QStringLiteral("unchanged");
    const int result = window->Dialog(password);
    if (message.isEmpty()) {
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(password, QStringLiteral("secret"));
        QVERIFY(responder.boxes.isEmpty());
    } else {
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(password, QStringLiteral("unchanged"));
        QCOMPARE(responder.boxes.size(), 1);
        QCOMPARE(responder.boxes[0].text, message);
    }
}

void TestBaseWindows::disabledLooksDisabledInEveryStyle_data()
{
    QTest::addColumn<QString>("style");
    // One row per listed style, so a newly added style is checked without changing this test.
    for (const QString &name : TZxStyles::StyleNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestBaseWindows::disabledLooksDisabledInEveryStyle()
{
    QFETCH(QString, style);
    QVERIFY(TZxStyles::SetActiveStyle(style));
    const QPalette palette = QApplication::palette();
    // Three text roles whose disabled colour must differ from the active one in the palette
    // SetActiveStyle installs.
    for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        QVERIFY2(palette.color(QPalette::Disabled, role) != palette.color(QPalette::Active, role),
                 qPrintable(QStringLiteral("role %1").arg(int(role))));
    // Restores the default style so that the next row or test does not inherit this palette.
    TZxStyles::SetActiveStyle(QStringLiteral("Amakrits"));
}

void TestBaseWindows::styleSelection()
{
    // Amakrits comes first in the list, and InitStyle with the root's remembered design selects
    // it.
    QVERIFY(TZxStyles::StyleNames().startsWith(QStringLiteral("Amakrits")));
    TZxStyles::InitStyle();
    QCOMPARE(TZxStyles::ActiveStyleName(), QStringLiteral("Amakrits"));

    // Preview, then cancel: the style changes, the remembered name does not.
    auto *window = new Tfmzxsel_designs;
    whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<Tfmzxsel_designs *>(modal);
        // The row is found by name in the dialog's list model, so the test does not depend on list
        // order.
        const int carbon = dialog->mdDesign->stringList().indexOf(QStringLiteral("Carbon"));
        dialog->gdeProg->setCurrentIndex(dialog->mdDesign->index(carbon));
        // btnRedraw applies the selected style at once as a preview. Cancel then leaves the
        // remembered CurrentDesign unchanged, while Carbon stays active until InitStyle runs.
        dialog->btnRedraw->click();
        dialog->btnCancel->click();
    });
    window->exec();
    QCOMPARE(TZxStyles::ActiveStyleName(), QStringLiteral("Carbon"));
    QCOMPARE(m_root->CurrentDesign, QStringLiteral("Amakrits"));
    TZxStyles::InitStyle(); // the next window's creation switches back
    QCOMPARE(TZxStyles::ActiveStyleName(), QStringLiteral("Amakrits"));

    auto *chooser = new Tfmzxsel_designs;
    whenModal([](QWidget *modal) {
        auto *dialog = qobject_cast<Tfmzxsel_designs *>(modal);
        const int fusion = dialog->mdDesign->stringList().indexOf(QStringLiteral("Fusion"));
        dialog->gdeProg->setCurrentIndex(dialog->mdDesign->index(fusion));
        // OK both remembers Fusion in the root and applies it.
        dialog->btnOk->click();
    });
    chooser->exec();
    QCOMPARE(m_root->CurrentDesign, QStringLiteral("Fusion"));
    QCOMPARE(TZxStyles::ActiveStyleName(), QStringLiteral("Fusion"));
    // Puts back both the remembered name and the active style for later tests.
    m_root->CurrentDesign = QStringLiteral("Amakrits");
    TZxStyles::InitStyle();
}

void TestBaseWindows::unknownStyleReported()
{
    RecordingResponder responder;
    // A name no style has: constructing the form reports it in one error box and falls back to
    // Amakrits.
    m_root->CurrentDesign = QStringLiteral("Нет такого");
    SampleWindow window;
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("error"));
    QCOMPARE(TZxStyles::ActiveStyleName(), QStringLiteral("Amakrits"));
    m_root->CurrentDesign = QStringLiteral("Amakrits");
}

void TestBaseWindows::actionsWithoutHandlerAreDisabled()
{
    TZxActionList list;
    // Actions are added with a name, a category and a caption; only the second one gets a handler.
    TZxAction *none = list.add(QStringLiteral("alOpenAs"), QStringLiteral("Файловые операции"), QStringLiteral("Открыть как"));
    TZxAction *some = list.add(QStringLiteral("alRefresh"), QStringLiteral("Дерево"), QStringLiteral("Обновить"));
    int runs = 0;
    some->setHandler([&runs] { ++runs; });
    // An action without a handler is disabled, and triggering it runs nothing.
    QVERIFY(!none->isEnabled());
    QVERIFY(some->isEnabled());
    none->trigger();
    some->trigger();
    QCOMPARE(runs, 1);
    // setAllowed(false) blocks the handler even though one is set.
    some->setAllowed(false);
    some->trigger();
    QCOMPARE(runs, 1);
    // Looking an action up by name returns the same object that add gave.
    QCOMPARE(list.action(QStringLiteral("alRefresh")), some);
}

void TestBaseWindows::editModeToggles()
{
    QWidget window;
    auto *grid = new TZxDBGrid(&window);
    auto *button = new QPushButton(QStringLiteral("x"), &window);
    QStringListModel model({QStringLiteral("alpha"), QStringLiteral("beta")});
    grid->setModel(&model);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window) || true);
    // SetEditMode and alEditMode act on the focused grid; with the button focused, the grid stays
    // read-only.
    TzxdmApps apps;

    button->setFocus();
    apps.SetEditMode(); // focus is not on a grid: nothing happens
    QVERIFY(grid->readOnly());

    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    // alZxAppUpdate sets the caption from the focused grid's state: a read-only grid is offered
    // edit mode, and an editable one is offered search mode.
    apps.alZxAppUpdate();
    QCOMPARE(apps.alEditMode->text(), QStringLiteral("Режим редактирования"));
    // Each trigger switches both flags together: read-only and incremental search go off, and the
    // next trigger turns both back on.
    apps.alEditMode->trigger();
    QVERIFY(!grid->readOnly());
    QVERIFY(!grid->incrementalSearch());
    apps.alZxAppUpdate();
    QCOMPARE(apps.alEditMode->text(), QStringLiteral("Режим поиска"));
    apps.alEditMode->trigger();
    QVERIFY(grid->readOnly());
    QVERIFY(grid->incrementalSearch());
}

QTEST_MAIN(TestBaseWindows)
#include "tst_base_windows.moc"
