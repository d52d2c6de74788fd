/*
 * Tests TZxServerMessages, which turns Russian server texts into English by matching them against
 * the source texts of a .ts file and filling the placeholders of the matched translation.
 * translate checks one small inline fixture, parsed once, for placeholders, nesting, reordering,
 * line breaks, special characters and untranslated entries. everyServerTextComesBackInEnglish
 * reads the shipped server .ts with a small XML reader of its own (ElementText, TsPairs) and
 * checks that every source, filled with awkward values, comes back as its own translation.
 * englishClientHearsTheServerInEnglish checks real server refusals in both interface languages.
 * cleanup restores Russian after each test so a failed test cannot leave the language switched.
 */
#include "tst_transferfixture.h"

#include "qiraserverclass.h"
#include "recordingresponder.h"
#include "zxerror.h"
#include "zxinifile.h"
#include "zxlanguage.h"
#include "zxroot.h"
#include "zxservermessages.h"
#include "zxstoredproc.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Written as lupdate writes: "\r" as <byte value="xd"/>, quotes as entities. The
// general "Ошибка: %1" comes before the specific text it would otherwise swallow.
const QByteArray Fixture = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>QiraServer</name>
    <message>
        <source>Ошибка: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>Ошибка: файл %1 занят</source>
        <translation>Error: file %1 is busy</translation>
    </message>
    <message>
        <source>Файл &quot;%1&quot; не найден</source>
        <translation>File &quot;%1&quot; not found</translation>
    </message>
    <message>
        <source>Передача завершена, но получено %1 байт из %2</source>
        <translation>The transfer is finished, but %1 of %2 bytes were received</translation>
    </message>
    <message>
        <source>Перемещение %1 в %2</source>
        <translation>%2 receives %1</translation>
    </message>
    <message>
        <source>Список пользователей</source>
        <translation>User list</translation>
    </message>
    <message>
        <source>%1: операция разрешена только администратору</source>
        <translation>%1: only an administrator may do this</translation>
    </message>
    <message>
        <source>Файл взят.<byte value="xd"/><byte value="xd"/>Повторите</source>
        <translation>File taken.<byte value="xd"/><byte value="xd"/>Try again</translation>
    </message>
    <message>
        <source>Ошибка базы данных<byte value="xd"/>%1</source>
        <translation>Database error<byte value="xd"/>%1</translation>
    </message>
    <message>
        <source>%1 и снова %1</source>
        <translation>%1 and %1 again</translation>
    </message>
    <message>
        <source>%1%2</source>
        <translation>%2%1</translation>
    </message>
    <message>
        <source>Без перевода</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Недоделанный %1</source>
        <translation type="unfinished">Unfinished %1</translation>
    </message>
</context>
</TS>
)";

// The text of an element, "\r" written as <byte value="xd"/> included.
QString ElementText(QXmlStreamReader &xml)
{
    // Called just after a start element has been read. depth starts at 1 and follows nested start
    // and end elements, so the loop stops right after the matching end tag.
    QString text;
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Characters)
            text += xml.text();
        else if (token == QXmlStreamReader::StartElement && xml.name() == u"byte")
            text += QChar(char16_t(xml.attributes().value(QLatin1String("value")).mid(1).toUInt(nullptr, 16)));
        // An empty <byte/> element yields a start and an end token, so depth goes up to 2 and back
        // to 1.
        depth += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
    }
    return text;
}

// The source and English pairs of a .ts file, read apart from the class under test.
QList<std::pair<QString, QString>> TsPairs(const QByteArray &ts)
{
    // Each translation is paired with the most recent source, which comes first in each message.
    // The type attribute is ignored, so unfinished entries are paired too, with empty text when
    // they have none.
    QList<std::pair<QString, QString>> pairs;
    QXmlStreamReader xml(ts);
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"source")
            source = ElementText(xml);
        else if (xml.name() == u"translation")
            pairs.append({source, ElementText(xml)});
    }
    return pairs;
}

QSet<QString> Placeholders(const QString &text)
{
    // The expression is compiled once. Placeholders are collected into a set, so "%1 и снова %1"
    // yields just {"%1"} and order does not matter when sets are compared.
    static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
    QSet<QString> found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

} // namespace

class TestServerMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void translate_data();
    void translate();
    void everyServerTextComesBackInEnglish();
    void englishClientHearsTheServerInEnglish();

private:
    std::unique_ptr<Tzxroot> m_root;
    QTemporaryDir m_settings;
};

void TestServerMessages::initTestCase()
{
    // The settings file is placed in the temporary directory before the root is created and
    // initialised.
    SetSettingsFilePath(m_settings.filePath(QStringLiteral("client.ini")));
    m_root = std::make_unique<Tzxroot>();
    m_root->Init();
}

// Runs after every test, even a failed one.
void TestServerMessages::cleanup() { UseInterfaceLanguage(TZxLanguage::Russian); }

void TestServerMessages::translate_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("english");
    // Several rows pin rules of matching. "%2" inside a value stays literal. One placeholder used
    // twice must get the same text both times, otherwise nothing is translated. A match must cover
    // the whole message, so a trailing "!" blocks it. A source made only of placeholders matches
    // nothing. Unfinished translations are not used even when they have text. The value of a
    // matched placeholder is itself translated, as in "nested two levels".
    QTest::newRow("exact text") << QStringLiteral("Список пользователей") << QStringLiteral("User list");
    QTest::newRow("one placeholder") << QStringLiteral("Файл \"отчет\" не найден") << QStringLiteral("File \"отчет\" not found");
    QTest::newRow("regular expression characters in the value")
        << QStringLiteral("Файл \"a.*(b)?[c]^$\\d|+{2}\" не найден") << QStringLiteral("File \"a.*(b)?[c]^$\\d|+{2}\" not found");
    QTest::newRow("quotes in the value") << QStringLiteral("Файл \"say \"hi\"\" не найден")
                                         << QStringLiteral("File \"say \"hi\"\" not found");
    QTest::newRow("two placeholders") << QStringLiteral("Передача завершена, но получено 10 байт из 20")
                                      << QStringLiteral("The transfer is finished, but 10 of 20 bytes were received");
    QTest::newRow("placeholder inside a value stays") << QStringLiteral("Передача завершена, но получено %2 байт из 5")
                                                      << QStringLiteral("The transfer is finished, but %2 of 5 bytes were received");
    QTest::newRow("placeholders in another order") << QStringLiteral("Перемещение a в b") << QStringLiteral("b receives a");
    QTest::newRow("nested known text") << QStringLiteral("Список пользователей: операция разрешена только администратору")
                                       << QStringLiteral("User list: only an administrator may do this");
    QTest::newRow("nested two levels") << QStringLiteral("Ошибка: Файл \"x\" не найден")
                                       << QStringLiteral("Error: File \"x\" not found");
    // "Ошибка: %1" comes first in the fixture, yet this text must get the more specific
    // translation.
    QTest::newRow("specific text before the general one") << QStringLiteral("Ошибка: файл x занят")
                                                          << QStringLiteral("Error: file x is busy");
    QTest::newRow("general text for the rest") << QStringLiteral("Ошибка: сеть") << QStringLiteral("Error: сеть");
    QTest::newRow("same placeholder twice") << QStringLiteral("a и снова a") << QStringLiteral("a and a again");
    QTest::newRow("same placeholder, different values") << QStringLiteral("a и снова b") << QStringLiteral("a и снова b");
    QTest::newRow("\\r in the text") << QStringLiteral("Файл взят.\r\rПовторите") << QStringLiteral("File taken.\r\rTry again");
    QTest::newRow("line breaks in the value") << QStringLiteral("Ошибка базы данных\rstep 1\nfailed\r")
                                              << QStringLiteral("Database error\rstep 1\nfailed\r");
    QTest::newRow("unknown") << QStringLiteral("Сервер занят") << QStringLiteral("Сервер занят");
    QTest::newRow("known text with more after it") << QStringLiteral("Файл \"x\" не найден!")
                                                   << QStringLiteral("Файл \"x\" не найден!");
    QTest::newRow("placeholders without text match nothing") << QStringLiteral("xy") << QStringLiteral("xy");
    QTest::newRow("no English yet") << QStringLiteral("Без перевода") << QStringLiteral("Без перевода");
    QTest::newRow("unfinished English") << QStringLiteral("Недоделанный 1") << QStringLiteral("Недоделанный 1");
    QTest::newRow("empty") << QString() << QString();
}

void TestServerMessages::translate()
{
    QFETCH(QString, message);
    QFETCH(QString, english);
    // Static, so the fixture is parsed once for all data rows.
    static const TZxServerMessages messages = TZxServerMessages::FromTs(Fixture);
    QCOMPARE(messages.Translate(message), english);
}

// Every text the server may send, filled with values as the server fills it, comes back
// as its own English: no other text takes it, and no translation loses a placeholder.
void TestServerMessages::everyServerTextComesBackInEnglish()
{
    // The shipped server translations, read from the application's resources.
    QFile file(QStringLiteral(":/qira/i18n/qira_en_server.ts"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<std::pair<QString, QString>> pairs = TsPairs(file.readAll());
    QVERIFY(!pairs.isEmpty());
    const TZxServerMessages &english = TZxServerMessages::English();
    // TZxServerMessages::English() must hold exactly as many entries as the file has pairs.
    QCOMPARE(english.Count(), pairs.size());
    for (const auto &[source, translation] : pairs) {
        QVERIFY2(!translation.isEmpty(), qPrintable(source));
        // Each translation must use the same set of placeholders as its source.
        QCOMPARE(Placeholders(translation), Placeholders(source));
        QString message = source;
        QString expected = translation;
        for (const QString &placeholder : Placeholders(source)) {
            // Unlike any server text, and full of what a regular expression means.
            const QString value = QStringLiteral("v%1(.*)?[x]^$|\\").arg(placeholder.mid(1));
            message.replace(placeholder, value);
            expected.replace(placeholder, value);
        }
        // Checks every pair, and the message must come back as its own translation, not one taken
        // by a more general text.
        QCOMPARE(english.Translate(message), expected);
    }

    // a filter error as the server builds it, three texts deep
    QCOMPARE(english.Translate(QStringLiteral("Недопустимое условие фильтра: столбец f.zzz не допускается "
                                              "(позиция 3, текст \"zzz = 1)\")")),
             QStringLiteral("Invalid filter condition: column f.zzz is not allowed (position 3, text \"zzz = 1)\")"));
}

void TestServerMessages::englishClientHearsTheServerInEnglish()
{
    TransferServer server;
    RecordingView view;
    RecordingResponder responder;

    // the error window of a refused sign-in
    QVERIFY(UseInterfaceLanguage(TZxLanguage::English));
    {
        // Scoped in a block, so this data module and its failed connection are gone before the
        // real sign-in below.
        TdmQiraClientDatas data(&view);
        TConnectDs wrong = server.connectDs(QStringLiteral("user"));
        wrong.Password = QStringLiteral("wrong");
        // A wrong password makes Auth return false and show one box, which is already in English.
        QVERIFY(!data.Auth(wrong));
        QCOMPARE(responder.boxes.size(), 1);
        QCOMPARE(responder.boxes[0].text, QStringLiteral("Wrong user name or password"));
    }

    const std::unique_ptr<TdmQiraClientDatas> data = server.signIn(&view, QStringLiteral("user"));
    // Calls a server method by name, with at most one string parameter. It returns "ClassName:
    // message" from the EZxError thrown by the call, or an empty string if the call succeeded.
    const auto refusal = [&data](const QString &method, const QString &param = {}, const QString &value = {}) {
        TZxStoredProc call(&data->cnQiraCli, QiraMethod(method));
        if (!param.isEmpty())
            call.AddParam(param, TZxParamType::String).SetString(value);
        try {
            call.ExecProc();
        } catch (const EZxError &error) {
            return error.className() + QStringLiteral(": ") + error.message();
        }
        return QString();
    };
    // Quotes and regular-expression characters in the file ID are echoed inside the server's "not
    // found" text and must reach the translation unchanged.
    const QString missing = QStringLiteral("нет \"такого\" (.*)");
    // "user" is not an administrator, so GetUsers is refused with a rights error, translated
    // through two known texts.
    QCOMPARE(refusal(QStringLiteral("GetUsers")),
             QStringLiteral("EQiraRightsError: User list: only an administrator may do this"));
    QCOMPARE(refusal(QStringLiteral("GetFileSizeServer"), QStringLiteral("FileID"), missing),
             QStringLiteral("EQiraRequestError: File \"нет \"такого\" (.*)\" not found"));

    // back in Russian, the server's own words
    QVERIFY(UseInterfaceLanguage(TZxLanguage::Russian));
    // After switching back, the same calls return the server's Russian text unchanged.
    QCOMPARE(refusal(QStringLiteral("GetUsers")),
             QStringLiteral("EQiraRightsError: Список пользователей: операция разрешена только администратору"));
    QCOMPARE(refusal(QStringLiteral("GetFileSizeServer"), QStringLiteral("FileID"), missing),
             QStringLiteral("EQiraRequestError: Файл \"нет \"такого\" (.*)\" не найден"));
}

QTEST_MAIN(TestServerMessages)
#include "tst_servermessages.moc"
