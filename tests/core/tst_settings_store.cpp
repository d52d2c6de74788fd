/*
 * Tests the settings layer: TZxIniFile for sections and keys, WriteSettingsEntry and
 * ReadSettingsEntry, the path rule in SetSettingsFilePath and ChooseSettingsFile, and
 * TSettingsKeeper. TSettingsKeeper holds a JSON object of strings, integers and nested groups that
 * is stored as one INI value. Each test starts with no INI file, because init deletes it and
 * points the settings path into a temporary folder. The INI tests write raw bytes, then read them
 * back to check case-insensitive lookup, kept foreign lines, in-place replacement, backups and
 * failed writes. The keeper tests check how each JSON kind maps to an optional result.
 */
#include "settingskeeper.h"
#include "zxerror.h"
#include "zxinifile.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void iniSectionsAndKeysIgnoreCase();
    void iniValuesKeptExactly();
    void iniKeepsForeignLines();
    void iniReplacesWholeValueAndAddsSections();
    void iniWriteFailureKeepsOldFile();
    void iniForeignEncodingKeepsBackup();
    void missingFileReadsEmpty();
    void keeperWritesIntegersAsStrings();
    void keeperReadsNumbersAsText();
    void keeperIntegerConversion_data();
    void keeperIntegerConversion();
    void keeperWrongKindsAreAbsent();
    void keeperMalformedJsonIsEmpty_data();
    void keeperMalformedJsonIsEmpty();
    void entryReplacedNeverMerged();
    void settingsPathRule();

private:
    QString iniPath() const { return m_dir.filePath(QStringLiteral("qira-client.ini")); }
    // QVERIFY inside this void helper only returns from the helper, so a failed open does not stop
    // the calling test on its own.
    void writeFile(const QByteArray &bytes)
    {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing or unreadable file yields an empty array, the same as an empty file.
    QByteArray readFile() const
    {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // One folder serves every test in the object, so init must clear the INI file between them.
    QTemporaryDir m_dir;
};

// Qt runs init before each test function, so entries written by one test never reach the next. The
// settings path also stays inside the temporary folder.
void TestSettingsStore::init()
{
    QFile::remove(iniPath());
    SetSettingsFilePath(iniPath());
}

void TestSettingsStore::iniSectionsAndKeysIgnoreCase()
{
    // The names are stored in one capitalisation and looked up in another, so section and key
    // matching must ignore case.
    writeFile("[ConnectionSettings]\nTfmZxLogins={\"a\":\"1\"}\n[FormSettings]\ntfmqiraclientmain=x\n");
    const TZxIniFile ini(iniPath());
    QCOMPARE(ini.ReadString(QStringLiteral("connectionsettings"), QStringLiteral("TFMZXLOGINS")),
             QStringLiteral("{\"a\":\"1\"}"));
    QCOMPARE(ini.ReadString(QStringLiteral("FORMSETTINGS"), QStringLiteral("TfmQiraClientMain")),
             QStringLiteral("x"));
    // A key is found only in its own section; a lookup in another section yields an empty string.
    QCOMPARE(ini.ReadString(QStringLiteral("FormSettings"), QStringLiteral("TfmZxLogins")), QString());
}

void TestSettingsStore::iniValuesKeptExactly()
{
    // The value has leading and trailing spaces and an '=' inside it. It must come back unchanged,
    // so values are not trimmed and a line is split only at its first '='.
    const QString value = QStringLiteral("  {\"DirProj\":\"/home/пользователь/Документы\",\"x\":\"a=b\"}  ");
    TZxIniFile(iniPath()).WriteString(QStringLiteral("ConnectionSettings"), QStringLiteral("TfmQiraClientMain"), value);
    QCOMPARE(TZxIniFile(iniPath()).ReadString(QStringLiteral("ConnectionSettings"),
                                              QStringLiteral("TfmQiraClientMain")),
             value);
    QVERIFY(readFile().contains(value.toUtf8())); // UTF-8 on disk
}

void TestSettingsStore::iniKeepsForeignLines()
{
    // A CR LF file with a comment, a second key and a second section. The write uses different
    // capitalisation, so it must update the existing App/Tzxroot line and add no new section.
    writeFile("; kept comment\r\n[App]\r\nTzxroot=old\r\nOther=1\r\n\r\n[Extra]\r\nk=v\r\n");
    TZxIniFile(iniPath()).WriteString(QStringLiteral("app"), QStringLiteral("TZXROOT"), QStringLiteral("new"));
    const TZxIniFile ini(iniPath());
    QCOMPARE(ini.ReadString(QStringLiteral("App"), QStringLiteral("Tzxroot")), QStringLiteral("new"));
    QCOMPARE(ini.ReadString(QStringLiteral("App"), QStringLiteral("Other")), QStringLiteral("1"));
    QCOMPARE(ini.ReadString(QStringLiteral("Extra"), QStringLiteral("k")), QStringLiteral("v"));
    // The rewritten file keeps the comment but uses LF line endings.
    QVERIFY(readFile().startsWith("; kept comment\n"));
}

void TestSettingsStore::iniReplacesWholeValueAndAddsSections()
{
    TZxIniFile ini(iniPath());
    // New sections are appended in order of first use.
    ini.WriteString(QStringLiteral("FormSettings"), QStringLiteral("A"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("App"), QStringLiteral("Tzxroot"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("FormSettings"), QStringLiteral("B"), QStringLiteral("3"));
    // "a" matches the existing "A" line, which is replaced in place and keeps its spelling "A".
    // The CR LF in the value turns into two spaces, giving "4  5", so the value stays on one line.
    ini.WriteString(QStringLiteral("FormSettings"), QStringLiteral("a"), QStringLiteral("4\r\n5"));
    QCOMPARE(readFile(), QByteArray("[FormSettings]\nA=4  5\nB=3\n[App]\nTzxroot=2\n"));
}

void TestSettingsStore::iniWriteFailureKeepsOldFile()
{
    // A folder that cannot hold the file: the write fails loudly, nothing else changes.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    // A plain file named "blocker" means the path below it cannot be a folder, so the write must
    // throw EInOutError.
    QFile(blocker).open(QIODevice::WriteOnly);
    TZxIniFile impossible(blocker + QStringLiteral("/qira-client.ini"));
    QVERIFY_THROWS_EXCEPTION(EInOutError, impossible.WriteString(QStringLiteral("App"), QStringLiteral("Tzxroot"),
                                                                 QStringLiteral("new")));

    writeFile("[App]\nTzxroot=old\n");
    // Only the folder is made read-only; the INI file keeps its write permission. This case
    // therefore passes only if saving needs to create an entry in the folder.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Some users can write despite the permissions; the probe detects this, and the failure check
    // is then skipped.
    const bool mayWriteAnywhere = QFile(m_dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (!mayWriteAnywhere) {
        TZxIniFile ini(iniPath());
        QVERIFY_THROWS_EXCEPTION(EInOutError, ini.WriteString(QStringLiteral("App"), QStringLiteral("Tzxroot"),
                                                              QStringLiteral("new")));
    }
    QFile::remove(m_dir.filePath(QStringLiteral("probe")));
    // Write permission is restored so the old content can be checked and QTemporaryDir can delete
    // the folder.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(readFile(), QByteArray("[App]\nTzxroot=old\n"));
}

void TestSettingsStore::iniForeignEncodingKeepsBackup()
{
    // A file in a legacy single-byte encoding, not valid UTF-8 text.
    const QByteArray cp1251 = "[App]\nName=\xcf\xf0\xe8\xe2\xe5\xf2\n";
    writeFile(cp1251);
    TZxIniFile(iniPath()).WriteString(QStringLiteral("App"), QStringLiteral("Tzxroot"), QStringLiteral("x"));
    // Before the rewrite, the original bytes must be copied unchanged to a ".bak" file beside it,
    // while the new key is still written.
    QFile backup(iniPath() + QStringLiteral(".bak"));
    QVERIFY(backup.open(QIODevice::ReadOnly));
    QCOMPARE(backup.readAll(), cp1251);
    QCOMPARE(TZxIniFile(iniPath()).ReadString(QStringLiteral("App"), QStringLiteral("Tzxroot")), QStringLiteral("x"));
}

void TestSettingsStore::missingFileReadsEmpty()
{
    QCOMPARE(ReadSettingsEntry(QStringLiteral("App"), QStringLiteral("Tzxroot")), QString());
    QVERIFY(TSettingsKeeper::fromJson(QString()).isEmpty());
    // Reading from a missing file must not create it.
    QVERIFY(!QFile::exists(iniPath()));
}

void TestSettingsStore::keeperWritesIntegersAsStrings()
{
    TSettingsKeeper bounds;
    bounds.addInteger(QStringLiteral("Left"), 100);
    bounds.addInteger(QStringLiteral("Top"), -20);
    // The name contains quotes to check that they are escaped in the compact output.
    bounds.addText(QStringLiteral("Name"), QStringLiteral("Окно \"главное\""));
    TSettingsKeeper keeper;
    keeper.addGroup(QStringLiteral("Bounds"), bounds);
    // Integers are stored as JSON strings and members keep insertion order in compact form; an
    // empty keeper writes "{}".
    QCOMPARE(keeper.toJson(),
             QStringLiteral("{\"Bounds\":{\"Left\":\"100\",\"Top\":\"-20\",\"Name\":\"Окно \\\"главное\\\"\"}}"));
    QCOMPARE(TSettingsKeeper().toJson(), QStringLiteral("{}"));

    const TSettingsKeeper back = TSettingsKeeper::fromJson(keeper.toJson());
    const TSettingsKeeper *group = back.TryGetSubsettingsValue(QStringLiteral("Bounds"));
    QVERIFY(group);
    // TryGetIntegerValue parses the stored string "-20" back to a number, while TryGetStringValue
    // returns the text of an integer entry.
    QCOMPARE(group->TryGetIntegerValue(QStringLiteral("Top")), std::optional<qint64>(-20));
    QCOMPARE(group->TryGetStringValue(QStringLiteral("Left")), std::optional<QString>(QStringLiteral("100")));
    QCOMPARE(group->TryGetStringValue(QStringLiteral("Name")), std::optional<QString>(QStringLiteral("Окно \"главное\"")));
}

void TestSettingsStore::keeperReadsNumbersAsText()
{
    const TSettingsKeeper keeper = TSettingsKeeper::fromJson(
        QStringLiteral("{\"Bounds\":{\"Left\":64,\"Width\":12.5,\"Top\":\"7\"}}"));
    const TSettingsKeeper *bounds = keeper.TryGetSubsettingsValue(QStringLiteral("Bounds"));
    QVERIFY(bounds);
    QCOMPARE(bounds->TryGetStringValue(QStringLiteral("Left")), std::optional<QString>(QStringLiteral("64")));
    // A JSON number can be read both as text and as an integer.
    QCOMPARE(bounds->TryGetIntegerValue(QStringLiteral("Left")), std::optional<qint64>(64));
    QCOMPARE(bounds->TryGetStringValue(QStringLiteral("Width")), std::optional<QString>(QStringLiteral("12.5")));
    // 12.5 is readable as text but is not an integer, so the integer read gives no value.
    QCOMPARE(bounds->TryGetIntegerValue(QStringLiteral("Width")), std::nullopt);
}

void TestSettingsStore::keeperIntegerConversion_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("value");
    QTest::newRow("decimal") << "\"120\"" << true << qint64(120);
    // '$' marks hexadecimal, so "$64" is 100.
    QTest::newRow("hexadecimal") << "\"$64\"" << true << qint64(100);
    QTest::newRow("letters") << "\"abc\"" << false << qint64(0);
    // Unlike TextToInt64, which reads empty text as 0, an empty stored string gives no integer
    // here.
    QTest::newRow("empty text") << "\"\"" << false << qint64(0);
    // A trailing space makes the text unreadable as an integer.
    QTest::newRow("trailing space") << "\"5 \"" << false << qint64(0);
    QTest::newRow("json number") << "300" << true << qint64(300);
    QTest::newRow("negative") << "\"-8\"" << true << qint64(-8);
}

void TestSettingsStore::keeperIntegerConversion()
{
    QFETCH(QString, stored);
    QFETCH(bool, present);
    QFETCH(qint64, value);
    // The stored text is spliced in raw, so the quoted rows are JSON strings and "300" is a JSON
    // number.
    const TSettingsKeeper keeper = TSettingsKeeper::fromJson(QStringLiteral("{\"Left\":%1}").arg(stored));
    const std::optional<qint64> read = keeper.TryGetIntegerValue(QStringLiteral("Left"));
    QCOMPARE(read.has_value(), present);
    if (present)
        QCOMPARE(*read, value);
}

void TestSettingsStore::keeperWrongKindsAreAbsent()
{
    const TSettingsKeeper keeper = TSettingsKeeper::fromJson(
        QStringLiteral("{\"Group\":{\"a\":\"1\"},\"Text\":\"x\",\"Flag\":true,\"List\":[1],\"Nothing\":null}"));
    // A group is neither text nor an integer.
    QCOMPARE(keeper.TryGetStringValue(QStringLiteral("Group")), std::nullopt);
    QCOMPARE(keeper.TryGetIntegerValue(QStringLiteral("Group")), std::nullopt);
    // A string entry is not a group, and a missing name gives a null pointer rather than an empty
    // group.
    QVERIFY(!keeper.TryGetSubsettingsValue(QStringLiteral("Text")));
    QVERIFY(!keeper.TryGetSubsettingsValue(QStringLiteral("Missing")));
    // Booleans, arrays and null have no text form here.
    QCOMPARE(keeper.TryGetStringValue(QStringLiteral("Flag")), std::nullopt);
    QCOMPARE(keeper.TryGetStringValue(QStringLiteral("List")), std::nullopt);
    QCOMPARE(keeper.TryGetStringValue(QStringLiteral("Nothing")), std::nullopt);
    QCOMPARE(keeper.TryGetStringValue(QStringLiteral("text")), std::nullopt); // names are exact
}

void TestSettingsStore::keeperMalformedJsonIsEmpty_data()
{
    QTest::addColumn<QString>("json");
    // Malformed input and any top level other than an object give an empty keeper instead of
    // throwing.
    QTest::newRow("empty") << "";
    QTest::newRow("not json") << "Left=5";
    QTest::newRow("truncated") << "{\"App\":{\"CurrentLang\":\"Ru\"";
    QTest::newRow("array") << "[\"a\"]";
    QTest::newRow("string") << "\"text\"";
}

void TestSettingsStore::keeperMalformedJsonIsEmpty()
{
    QFETCH(QString, json);
    QVERIFY(TSettingsKeeper::fromJson(json).isEmpty());
}

void TestSettingsStore::entryReplacedNeverMerged()
{
    TSettingsKeeper first;
    TSettingsKeeper bounds;
    bounds.addInteger(QStringLiteral("Left"), 1);
    first.addGroup(QStringLiteral("Bounds"), bounds);
    // The first entry stores a Bounds group that the second write must remove.
    WriteSettingsEntry(QStringLiteral("FormSettings"), QStringLiteral("TfmQiraClientMain"), first.toJson());
    // a maximised window writes an empty object: the stored bounds disappear
    WriteSettingsEntry(QStringLiteral("FormSettings"), QStringLiteral("TfmQiraClientMain"), TSettingsKeeper().toJson());
    // ReadSettingsEntry returns exactly the last text written.
    QCOMPARE(ReadSettingsEntry(QStringLiteral("FormSettings"), QStringLiteral("TfmQiraClientMain")), QStringLiteral("{}"));
    QVERIFY(!TSettingsKeeper::fromJson(ReadSettingsEntry(QStringLiteral("FormSettings"),
                                                         QStringLiteral("TfmQiraClientMain")))
                 .TryGetSubsettingsValue(QStringLiteral("Bounds")));
}

void TestSettingsStore::settingsPathRule()
{
    // An empty path makes SettingsFilePath fall back to the default rule.
    SetSettingsFilePath(QString());
    // the test program's own folder is writable here, so the file sits beside it
    QCOMPARE(SettingsFilePath(), QCoreApplication::applicationDirPath() + QStringLiteral("/tst_settings_store.ini"));

    // Test mode makes QStandardPaths return test-specific folders, so the user's real
    // configuration is not touched.
    QStandardPaths::setTestModeEnabled(true);
    const QString inConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // an installed program never writes beside itself, even where it may (root)
    QCOMPARE(ChooseSettingsFile(QStringLiteral("/usr/bin/qira-client.ini")), inConfig + QStringLiteral("/qira-client.ini"));

    const QString lockedDir = m_dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(lockedDir));
    // The program folder is locked against writing, so ChooseSettingsFile must fall back to the
    // configuration folder.
    QFile::setPermissions(lockedDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString beside = lockedDir + QStringLiteral("/qira-client.ini");
    const QString chosen = ChooseSettingsFile(beside);
    // Permissions are restored before the comparisons, because a failing QCOMPARE returns early
    // and would leave the folder locked.
    QFile::setPermissions(lockedDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A user who may write anywhere gets the file beside the program, so the fallback cannot be
    // shown.
    if (chosen == beside)
        QSKIP("running as a user that may write anywhere");
    QCOMPARE(chosen, inConfig + QStringLiteral("/qira-client.ini"));
}

// Creates a QCoreApplication without a GUI and runs every private slot; the moc include is needed
// for the Q_OBJECT class defined here.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
