/*
 * Tests the JSON encoding and decoding of the session, tree-rights, filter and history records,
 * and the ISO timestamp text with a UTC offset. Encoders are checked against exact indented text,
 * so member order and escaping are fixed. Decoders are checked field by field against unknown,
 * misnamed, wrongly typed and malformed input. A bad filter must throw EConvertError that names
 * the member. A malformed rights record must be reported through the responder and yield all-false
 * flags. The offset tests set TZ before each comparison and unset it afterwards.
 */
#include "qirainfo.h"
#include "recordingresponder.h"
#include "zxerror.h"

#include <QTest>
#include <QTimeZone>

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void sessionJsonText();
    void sessionDecoding();
    void rightsDecoding_data();
    void rightsDecoding();
    void malformedRecordIsReported();
    void filterJsonText();
    void filterRoundTrip();
    void filterRefusals_data();
    void filterRefusals();
    void historyJsonText();
    void isoOffsets_data();
    void isoOffsets();
};

void TestRecords::sessionJsonText()
{
    TZxSessionInfo info;
    info.Login = QStringLiteral("Иванов");
    info.PasswdMd5 = QStringLiteral("9098b617171e5464c43a69093fed6963");
    // SessionStart is set but does not appear in the expected text, so the encoder leaves it out;
    // making it serialised would break this exact comparison.
    info.SessionStart = QDateTime::currentDateTime();
    QCOMPARE(GetZxSessionInfo(info),
             QStringLiteral("{\n"
                            "    \"Login\": \"Иванов\",\n"
                            "    \"UserID\": \"\",\n"
                            "    \"PasswdMd5\": \"9098b617171e5464c43a69093fed6963\",\n"
                            "    \"RoleID\": \"\",\n"
                            "    \"RoleName\": \"\",\n"
                            "    \"Protocol\": \"\"\n"
                            "}"));
}

void TestRecords::sessionDecoding()
{
    // The input carries a lowercase "roleid" and an unknown numeric "Extra". Both must be ignored
    // without error, so key lookup is exact and unknown members are skipped.
    const TZxSessionInfo info = DecodeZxSessionInfo(QStringLiteral(
        "{\"Login\":\"petrov\",\"UserID\":\"u1\",\"RoleID\":\"1\",\"RoleName\":\"Администраторы\","
        "\"Protocol\":\"tcp/ip\",\"roleid\":\"-1\",\"Extra\":5}"));
    QCOMPARE(info.Login, QStringLiteral("petrov"));
    QCOMPARE(info.UserID, QStringLiteral("u1"));
    QCOMPARE(info.RoleID, QStringLiteral("1")); // "roleid" does not match "RoleID"
    QCOMPARE(info.RoleName, QStringLiteral("Администраторы"));
    QCOMPARE(info.Protocol, QStringLiteral("tcp/ip"));
    // PasswdMd5 is absent from the input, so it keeps its default empty value.
    QCOMPARE(info.PasswdMd5, QString());

    // A record with no RoleID member leaves RoleID empty rather than failing.
    const TZxSessionInfo noRole = DecodeZxSessionInfo(QStringLiteral("{\"Login\":\"x\"}"));
    QCOMPARE(noRole.RoleID, QString());
}

void TestRecords::rightsDecoding_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QList<bool>>("flags"); // RTree WTree AdmTree RFile WFile RMyFile
    QTest::newRow("all") << "{\"rtree\":true,\"wtree\":true,\"admtree\":true,\"rfile\":true,\"wfile\":true,\"rmyfile\":true}"
                         << QList<bool>{true, true, true, true, true, true};
    QTest::newRow("read only") << "{\"TreeID\":\"t\",\"rtree\":true,\"rfile\":true,\"wfile\":false}"
                               << QList<bool>{true, false, false, true, false, false};
    // The decoder looks up lowercase keys only, so the field names' own capitalisation sets
    // nothing.
    QTest::newRow("field names are not keys") << "{\"WFile\":true,\"RTree\":true}"
                                              << QList<bool>{false, false, false, false, false, false};
    // Values of another JSON kind are read as false, not coerced: the number 1 and the string
    // "true" both give false.
    QTest::newRow("non-boolean values") << "{\"wfile\":1,\"rfile\":\"true\"}"
                                        << QList<bool>{false, false, false, false, false, false};
    QTest::newRow("empty object") << "{}" << QList<bool>{false, false, false, false, false, false};
}

void TestRecords::rightsDecoding()
{
    QFETCH(QString, json);
    QFETCH(QList<bool>, flags);
    const TTreeRights r = DecodeZxTreeRights(json);
    // The braced list is wrapped in parentheses because QCOMPARE is a macro and its commas would
    // otherwise split the argument.
    QCOMPARE((QList<bool>{r.RTree, r.WTree, r.AdmTree, r.RFile, r.WFile, r.RMyFile}), flags);
}

void TestRecords::malformedRecordIsReported()
{
    // The report is expected in responder.boxes, so the responder must exist while
    // DecodeZxTreeRights runs.
    RecordingResponder responder;
    // The object lacks its closing brace. Decoding must not throw; it returns default rights and
    // posts exactly one "window" message whose caption names the function.
    const TTreeRights rights = DecodeZxTreeRights(QStringLiteral("{\"wfile\":true"));
    QVERIFY(!rights.WFile);
    QCOMPARE(responder.boxes.size(), 1);
    QCOMPARE(responder.boxes[0].kind, QStringLiteral("window"));
    QCOMPARE(responder.boxes[0].caption, QStringLiteral("Функция DecodeZxTreeRights. Ошибка выполнения функции."));
}

void TestRecords::filterJsonText()
{
    TQiraFilter filter;
    filter.KolRows = 50;
    filter.order = QStringLiteral("f.filename, f.sumdoc desc");
    filter.filter = QStringLiteral("(f.filename Like '%\"отчёт\"\\%')");
    filter.TreeID = QStringLiteral("0cc175b9c0f1b6a831c399e269772661");
    // 9000000000 is beyond the 32-bit range and must appear as an exact integer, not in exponent
    // form.
    filter.CurrentPage = 9000000000LL;
    filter.IsRecursive = true;
    // Quotes in the condition become \" and the backslash becomes \\. The members follow a fixed
    // order that differs from the order the test sets them in.
    QCOMPARE(GetQiraFilterJson(filter),
             QStringLiteral("{\n"
                            "    \"IsShowDel\": false,\n"
                            "    \"IsShowAll\": false,\n"
                            "    \"CurrentPage\": 9000000000,\n"
                            "    \"KolRows\": 50,\n"
                            "    \"IsPreview\": false,\n"
                            "    \"TreeID\": \"0cc175b9c0f1b6a831c399e269772661\",\n"
                            "    \"FileID\": \"\",\n"
                            "    \"order\": \"f.filename, f.sumdoc desc\",\n"
                            "    \"filter\": \"(f.filename Like '%\\\"отчёт\\\"\\\\%')\",\n"
                            "    \"IsRecursive\": true\n"
                            "}"));
}

void TestRecords::filterRoundTrip()
{
    TQiraFilter filter;
    filter.IsShowDel = true;
    filter.IsPreview = true;
    filter.KolRows = 500000;
    filter.FileID = QStringLiteral("f1");
    // The CR LF pair inside the condition must survive encoding and decoding unchanged.
    filter.filter = QStringLiteral("(f.docn='1\r\n2')");
    const TQiraFilter back = DecodeQiraFilter(GetQiraFilterJson(filter));
    QCOMPARE(back.IsShowDel, true);
    QCOMPARE(back.IsShowAll, false);
    QCOMPARE(back.IsPreview, true);
    // KolRows is compared as a 64-bit integer, so 500000 must come back exactly.
    QCOMPARE(back.KolRows, qint64(500000));
    QCOMPARE(back.FileID, filter.FileID);
    QCOMPARE(back.filter, filter.filter);
}

void TestRecords::filterRefusals_data()
{
    QTest::addColumn<QString>("member"); // the text of one member, or of a whole object
    QTest::addColumn<QString>("refused"); // the member named in the refusal; empty: accepted
    QTest::newRow("rows as text") << "\"KolRows\": \"10\"" << "KolRows";
    QTest::newRow("half a page") << "\"CurrentPage\": 0.5" << "CurrentPage";
    QTest::newRow("page beyond 64 bits") << "\"CurrentPage\": 1e30" << "CurrentPage";
    QTest::newRow("flag as a number") << "\"IsShowDel\": 1" << "IsShowDel";
    QTest::newRow("flag as text") << "\"IsRecursive\": \"true\"" << "IsRecursive";
    QTest::newRow("branch as a number") << "\"TreeID\": 5" << "TreeID";
    QTest::newRow("file as null") << "\"FileID\": null" << "FileID";
    QTest::newRow("order as an array") << "\"order\": []" << "order";
    // An escaped NUL inside a string is refused even though it is valid JSON.
    QTest::newRow("NUL in the condition") << "\"filter\": \"(f.docn='1\\u00002')\"" << "filter";
    // A high surrogate with no low surrogate after it is refused.
    QTest::newRow("unpaired surrogate in the order") << "\"order\": \"f.filename\\ud800\"" << "order";
    // A whole number written as 50.0 is still accepted as an integer.
    QTest::newRow("whole number written with a point") << "\"KolRows\": 50.0" << "";
    // Negative zero is accepted as a page number.
    QTest::newRow("negative zero") << "\"CurrentPage\": -0.0" << "";
    QTest::newRow("paired surrogates") << "\"filter\": \"(f.docn='\\ud83d\\ude00')\"" << "";
    // Unknown members are skipped, whatever their kind.
    QTest::newRow("a member this reader does not know") << "\"Extra\": [1]" << "";
}

// A member of the wrong kind is refused by name, never read as zero or empty.
void TestRecords::filterRefusals()
{
    QFETCH(QString, member);
    QFETCH(QString, refused);
    // Each member is spliced after a valid IsPreview member. An accepted row then proves the rest
    // of the object was still read.
    const QString json = QStringLiteral("{\"IsPreview\": true, %1}").arg(member);
    try {
        const TQiraFilter filter = DecodeQiraFilter(json);
        QVERIFY2(refused.isEmpty(), qPrintable(json));
        QVERIFY(filter.IsPreview);
    } catch (const EConvertError &error) {
        QVERIFY2(!refused.isEmpty(), qPrintable(error.message()));
        // The message must quote the member name in double quotes, so that a user can find it.
        QVERIFY2(error.message().contains(u'"' + refused + u'"'), qPrintable(error.message()));
    }
}

void TestRecords::historyJsonText()
{
    // UploadHistoryInfo is given a file id, an MD5 text and a size. The test expects a
    // 32-character histid and the zero date in every date member.
    const TQiraHistoryInfo info = UploadHistoryInfo(QStringLiteral("fid"), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"), 1536);
    QCOMPARE(info.histid.size(), 32);
    const QString zero = IsoDateTimeWithOffset(ZeroDateTime());
    // Only the prefix is checked because the offset suffix depends on the local zone.
    QVERIFY2(zero.startsWith(QStringLiteral("1899-12-30T00:00:00.000")), qPrintable(zero));
    QCOMPARE(GetQiraHistoryJson(info),
             QStringLiteral("{\n"
                            "    \"histid\": \"%1\",\n"
                            "    \"fileid\": \"fid\",\n"
                            "    \"ordnum\": 0,\n"
                            "    \"datecreate\": \"%2\",\n"
                            "    \"usercreate\": \"\",\n"
                            "    \"md5_file\": \"d41d8cd98f00b204e9800998ecf8427e\",\n"
                            "    \"file_datecreate\": \"%2\",\n"
                            "    \"file_dateupdate\": \"%2\",\n"
                            "    \"size_file\": 1536\n"
                            "}").arg(info.histid, zero));

    TQiraHistoryInfo fraction;
    // 0.1 has no exact binary form. The encoder must write it as the shortest text "0.1", and
    // decoding must return the same double.
    fraction.size_file = 0.1;
    // The 42 milliseconds must survive the round trip, so dates keep millisecond precision.
    fraction.datecreate = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 42));
    const TQiraHistoryInfo back = DecodeQiraHistoryInfo(GetQiraHistoryJson(fraction));
    QCOMPARE(back.size_file, 0.1);
    QCOMPARE(back.datecreate, fraction.datecreate);
    QVERIFY(GetQiraHistoryJson(fraction).contains(QStringLiteral("\"size_file\": 0.1\n")));
}

void TestRecords::isoOffsets_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("text");
    // The UTC moment carries 5 ms, so the expected text has three fraction digits and a Z suffix
    // for offset zero.
    const QDateTime utcMoment(QDate(2024, 3, 5), QTime(10, 0, 0, 5), Qt::UTC);
    QTest::newRow("utc") << utcMoment << "2024-03-05T10:00:00.005Z";
    // Shifting to +3 hours moves the clock from 10:00 to 13:00 for the same instant.
    QTest::newRow("plus three") << utcMoment.toOffsetFromUtc(3 * 3600) << "2024-03-05T13:00:00.005+03:00";
    // -(5 h 30 min) is -19800 s, so 10:00 UTC reads 04:30 with a -05:30 suffix.
    QTest::newRow("minus five thirty") << utcMoment.toOffsetFromUtc(-(5 * 3600 + 1800)) << "2024-03-05T04:30:00.005-05:30";
}

void TestRecords::isoOffsets()
{
    // Local time is the rule for records; the zone is fixed here so the text is known.
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    // POSIX TZ counts hours west of UTC, so the sign is inverted. An offset of 10800 gives
    // "UTC-3:0", -19800 gives "UTC+5:30" and 0 gives plain "UTC". The local zone then matches the
    // moment's own offset.
    qputenv("TZ", QByteArray("UTC") + (moment.offsetFromUtc() == 0 ? QByteArray() :
        (moment.offsetFromUtc() > 0 ? QByteArray("-") : QByteArray("+"))
        + QByteArray::number(std::abs(moment.offsetFromUtc()) / 3600) + ':'
        + QByteArray::number(std::abs(moment.offsetFromUtc()) % 3600 / 60)));
    // tzset makes the C runtime re-read TZ before the formatting call; without it an earlier zone
    // could still be in use.
    tzset();
    QCOMPARE(IsoDateTimeWithOffset(moment), text);
    // TZ is removed and re-read so later rows and tests start from the default zone.
    qunsetenv("TZ");
    tzset();
}

// Creates a QCoreApplication without a GUI and runs every private slot. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
