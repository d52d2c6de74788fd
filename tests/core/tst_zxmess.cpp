/*
 * Checks the message layer with Qt Test. The uncaught-failure box gets a full stop appended only
 * when the text ends in a character ordered above the full stop. Error texts join the class name,
 * function name and phrase in a fixed form. The phrase follows whichever translator is installed
 * when the text is built. The default answer to an OK/Cancel question is Cancel. While a
 * RecordingResponder exists, boxes are recorded in its list and read back from there.
 */
#include "testtranslators.h"
#include "recordingresponder.h"
#include "zxerror.h"
#include "zxmess.h"

#include <QTest>

class TestZxMess : public QObject
{
    Q_OBJECT

private slots:
    void uncaughtFailureText_data();
    void uncaughtFailureText();
    void errorTextConvention();
    void errorTextFollowsTheTranslator();
    void defaultResponderAnswersCancel();
};

void TestZxMess::uncaughtFailureText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // A Cyrillic letter sorts above '.', so a full stop is appended; text already ending in '.' is
    // not given a second one.
    QTest::newRow("letter") << "Нет связи" << "Нет связи.";
    QTest::newRow("full stop") << "Нет связи." << "Нет связи.";
    QTest::newRow("exclamation, below the full stop") << "Стоп!" << "Стоп!";
    QTest::newRow("closing bracket, below the full stop") << "(x)" << "(x)";
    QTest::newRow("digit, above the full stop") << "код 5" << "код 5.";
    // Empty text stays empty: there is no last character to compare, so nothing is appended.
    QTest::newRow("empty") << "" << "";
}

void TestZxMess::uncaughtFailureText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // Created before the call so the box lands in its list; exactly one box, of kind "uncaught",
    // is expected.
    RecordingResponder responder;
    ShowUncaughtFailure(message);
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("uncaught"));
    QCOMPARE(responder.boxes[0].text, shown);
}

void TestZxMess::errorTextConvention()
{
    const EZxError error(QStringLiteral("ERemoteConnectionError"), QStringLiteral("Соединение разорвано"));
    // With the message included, it follows the phrase after a carriage return; passing false, as
    // in the next check, drops both.
    QCOMPARE(ZxErrorText(error, QStringLiteral("GetFiles"), ZxPhrase::RemoteCall),
             QStringLiteral("ERemoteConnectionError. Функция GetFiles. Ошибка вызова удаленной процедуры.\rСоединение разорвано"));
    QCOMPARE(ZxErrorText(EConvertError(QStringLiteral("x")), QStringLiteral("Connect"), ZxPhrase::Connect, false),
             QStringLiteral("EConvertError. Функция Connect. Ошибка подключения."));
}

void TestZxMess::errorTextFollowsTheTranslator()
{
    // The phrases are constants that exist before any translator is installed; the text
    // must come out in the language installed when the failure is reported.
    const EConvertError error(QStringLiteral("x"));
    {
        // Scoped so the translator is removed at the block's end, which lets the last check see
        // the untranslated text again.
        const PhraseTranslator english({{"ZxErrorText", "%1. Функция %2.", QStringLiteral("%1. Function %2.")},
                                        {"ZxPhrase", "Ошибка подключения.", QStringLiteral("Connection failed.")}});
        QCOMPARE(ZxErrorText(error, QStringLiteral("Connect"), ZxPhrase::Connect, false),
                 QStringLiteral("EConvertError. Function Connect. Connection failed."));
        // Texts that put the phrase after their own keep the space before it.
        QCOMPARE(QStringLiteral("Function Connect.") + ZxPhrase::Connect,
                 QStringLiteral("Function Connect. Connection failed."));
    }
    QCOMPARE(ZxErrorText(error, QStringLiteral("Connect"), ZxPhrase::Connect, false),
             QStringLiteral("EConvertError. Функция Connect. Ошибка подключения."));
}

void TestZxMess::defaultResponderAnswersCancel()
{
    // Without a window nothing may wait for a person, and nothing may proceed unasked.
    QCOMPARE(OkCancelBox(QStringLiteral("Вопрос"), QStringLiteral("Удалить?")), IdCancel);
}

QTEST_GUILESS_MAIN(TestZxMess)
#include "tst_zxmess.moc"
