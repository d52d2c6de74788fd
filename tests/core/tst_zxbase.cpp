/*
 * Tests the shared helpers: trimming and splitting text, finding characters unfit for file names,
 * MD5 of text and files, new IDs, strict number parsing, byte-to-megabyte rounding, file-name
 * parts, digests fed in pieces and the SQL where-clause builders. Most cases are data-driven. Each
 * _data function lists rows; the matching function fetches them and either compares the helper's
 * result or expects EConvertError or EInOutError. The where-clause tests grow one QString over
 * several calls. Empty values must add nothing, and later conditions are joined with "and".
 */
#include "zxbase.h"
#include "zxdigest.h"
#include "zxerror.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestZxBase : public QObject
{
    Q_OBJECT

private slots:
    void trimRemovesControlCharacters();
    void hostileChars_data();
    void hostileChars();
    void splitText_data();
    void splitText();
    void lastPart();
    void textMD5_data();
    void textMD5();
    void newIdIsFreshHex();
    void textToInt64_data();
    void textToInt64();
    void textToCurr_data();
    void textToCurr();
    void bytesToMB_data();
    void bytesToMB();
    void fileNameParts_data();
    void fileNameParts();
    void fileSizeAndDigest();
    void digestAcrossPieces_data();
    void digestAcrossPieces();
    void whereBuilder();
    void whereDates();
    void replaceAllIgnoresCase();
};

void TestZxBase::trimRemovesControlCharacters()
{
    // Every code unit up to U+0020 is stripped from both ends, including \x01 and \x1f; inner
    // blanks stay.
    QCOMPARE(ZxTrim(QStringLiteral("\t\r\n\x01 a b \x1f\x20")), QStringLiteral("a b"));
    // The no-break space is above U+0020 and therefore kept.
    QCOMPARE(ZxTrim(QStringLiteral("\u00a0x\u00a0")), QStringLiteral("\u00a0x\u00a0"));
}

void TestZxBase::hostileChars_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("code");
    // HostileCharAt gives -1 when the name has nothing to refuse. Cyrillic letters, ordinary
    // blanks and the no-break space are all allowed.
    QTest::newRow("plain, Cyrillic, blank, no-break space") << QStringLiteral("Отчёт 2024\u00a0г.txt") << -1 << "";
    // The index counts UTF-16 code units; CharCodeText writes "U+" and four uppercase hex digits.
    QTest::newRow("last C0") << QStringLiteral("ab\x1f") << 2 << "U+001F";
    // The tilde is allowed and DEL is not, so the boundary lies between 0x7E and 0x7F.
    QTest::newRow("tilde, then DEL") << QStringLiteral("~\x7f") << 1 << "U+007F";
    QTest::newRow("last C1") << QStringLiteral("a\u009f") << 1 << "U+009F";
    QTest::newRow("Arabic letter mark") << QStringLiteral("a\u061c") << 1 << "U+061C";
    // When several characters are refused, the first index is returned.
    QTest::newRow("embeddings and overrides") << QStringLiteral("\u202a\u202e") << 0 << "U+202A";
    // U+202F lies right after the refused run starting at U+202A and is allowed.
    QTest::newRow("narrow no-break space after them") << QStringLiteral("a\u202f") << -1 << "";
    QTest::newRow("pop directional isolate") << QStringLiteral("ab\u2069") << 2 << "U+2069";
    // The emoji takes two code units as a valid pair and is allowed.
    QTest::newRow("a paired surrogate") << QStringLiteral("a\U0001F600b") << -1 << "";
    // A surrogate without its partner is refused, whether low or high and wherever it stands.
    QTest::newRow("a low surrogate alone") << QStringLiteral("a") + QChar(0xDC00) << 1 << "U+DC00";
    QTest::newRow("a high surrogate at the end") << QStringLiteral("ab") + QChar(0xD83D) << 2 << "U+D83D";
}

void TestZxBase::hostileChars()
{
    QFETCH(QString, name);
    QFETCH(int, at);
    QFETCH(QString, code);
    QCOMPARE(HostileCharAt(name), qsizetype(at));
    if (at >= 0)
        QCOMPARE(CharCodeText(name.at(at)), code);
}

void TestZxBase::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("pieces");
    // SplitText keeps empty pieces in the middle and at the start.
    QTest::newRow("empty middle piece") << "a,,b" << "," << QStringList{"a", "", "b"};
    QTest::newRow("leading delimiter") << ",a" << "," << QStringList{"", "a"};
    // A trailing delimiter adds no final empty piece.
    QTest::newRow("trailing delimiter") << "a," << "," << QStringList{"a"};
    // Blank text gives no pieces at all, not one empty piece.
    QTest::newRow("blank text") << "   " << "," << QStringList{};
    QTest::newRow("pieces trimmed") << " a ; b ;c " << ";" << QStringList{"a", "b", "c"};
    // The delimiter may be several characters long, and the empty line between two CR LF pairs
    // stays as "".
    QTest::newRow("line breaks") << "one\r\ntwo\r\n\r\nthree" << "\r\n"
                                 << QStringList{"one", "two", "", "three"};
    QTest::newRow("path") << "\\корень\\ветка\\файл.txt" << "\\"
                          << QStringList{"", "корень", "ветка", "файл.txt"};
    QTest::newRow("no delimiter") << "  whole  " << "." << QStringList{"whole"};
}

void TestZxBase::splitText()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitText(text, delimiter), pieces);
}

void TestZxBase::lastPart()
{
    // LastPart returns the trimmed text after the last delimiter, or the whole trimmed text when
    // there is none.
    QCOMPARE(LastPart(QStringLiteral("C:\\docs\\report.txt"), QStringLiteral("\\")),
             QStringLiteral("report.txt"));
    QCOMPARE(LastPart(QStringLiteral("  plain  "), QStringLiteral("\\")), QStringLiteral("plain"));
    QCOMPARE(LastPart(QStringLiteral("  "), QStringLiteral("\\")), QString());
}

void TestZxBase::textMD5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    // RFC 1321 test suite
    QTest::newRow("empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("a") << "a" << "0cc175b9c0f1b6a831c399e269772661";
    QTest::newRow("abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("message digest") << "message digest" << "f96b697d7cb7938d525a2f31aaf161d0";
    QTest::newRow("alphabet") << "abcdefghijklmnopqrstuvwxyz" << "c3fcd3d76192e4007dfb496cca67e13b";
    QTest::newRow("digits") << "12345678901234567890123456789012345678901234567890123456789012345678901234567890"
                            << "57edf4a22be3c955ac49da2e2107b67a";
    // Surrounding whitespace is trimmed before hashing, so this gives the digest of "abc".
    QTest::newRow("trimmed") << " \tabc\r\n" << "900150983cd24fb0d6963f7d28e17f72";
    // every code unit above 127 counts as "?"
    QTest::newRow("cyrillic") << "пар" << "0d1b08c34858921bc7c662b228acb7ba";
    QTest::newRow("question marks") << "???" << "0d1b08c34858921bc7c662b228acb7ba";
}

void TestZxBase::textMD5()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    QCOMPARE(TextMD5(text), digest);
}

void TestZxBase::newIdIsFreshHex()
{
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    const QRegularExpression guid(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    // NewGuidText gives a braced, uppercase, dashed GUID, while NewID gives 32 lowercase hex
    // digits.
    QVERIFY(guid.match(NewGuidText()).hasMatch());
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = NewID();
        QVERIFY2(hex.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    // All 1000 IDs must differ.
    QCOMPARE(seen.size(), 1000);
}

void TestZxBase::textToInt64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");
    // Blank and empty text both read as 0 rather than failing.
    QTest::newRow("blank") << "  \t" << true << qint64(0);
    QTest::newRow("empty") << "" << true << qint64(0);
    QTest::newRow("decimal") << "1234" << true << qint64(1234);
    QTest::newRow("negative") << "-42" << true << qint64(-42);
    QTest::newRow("leading spaces") << "  7" << true << qint64(7);
    // Leading spaces are allowed but trailing ones are not.
    QTest::newRow("trailing space") << "7 " << false << qint64(0);
    QTest::newRow("hexadecimal") << "$64" << true << qint64(100);
    QTest::newRow("hex upper") << "$FF" << true << qint64(255);
    // Both ends of the signed 64-bit range are accepted; one above the maximum is refused.
    QTest::newRow("largest") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("fraction") << "1.5" << false << qint64(0);
    // A '$' with no digits after it is refused.
    QTest::newRow("bare dollar") << "$" << false << qint64(0);
    // Only ASCII digits count; other Unicode digits are refused.
    QTest::newRow("arabic-indic digits") << "\u0661" << false << qint64(0);
}

void TestZxBase::textToInt64()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, value);
    if (valid) {
        QCOMPARE(TextToInt64(text), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(EConvertError, TextToInt64(text));
    }
}

void TestZxBase::textToCurr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "12.5" << true << 12.5;
    // Either a point or a comma works as the decimal separator, but not both in one text.
    QTest::newRow("comma") << "12,5" << true << 12.5;
    // The result is rounded to four places, so 0.123456 becomes 0.1235.
    QTest::newRow("four places") << "0,123456" << true << 0.1235;
    QTest::newRow("integer") << "1024" << true << 1024.0;
    QTest::newRow("two separators") << "1,234.5" << false << 0.0;
    QTest::newRow("text") << "abc" << false << 0.0;
    // Unlike TextToInt64, empty text is refused here.
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestZxBase::textToCurr()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    if (valid) {
        QCOMPARE(TextToCurr(text), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(EConvertError, TextToCurr(text));
    }
}

void TestZxBase::bytesToMB_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<double>("megabytes");
    QTest::newRow("zero") << qint64(0) << 0.0;
    // Bytes are divided by 1048576 and rounded to three places: 1572864 / 1048576 = 1.5.
    QTest::newRow("one and a half") << qint64(1572864) << 1.5;
    QTest::newRow("half a megabyte") << qint64(524288) << 0.5;
    // 0.0625, 0.1875 and 0.3125 MB are exact halves at the third place
    QTest::newRow("half to even, down") << qint64(65536) << 0.062;
    QTest::newRow("half to even, up") << qint64(196608) << 0.188;
    QTest::newRow("half to even, down again") << qint64(327680) << 0.312;
    // 524 bytes are about 0.0004997 MB and round to 0; 525 bytes are about 0.0005007 MB and round
    // to 0.001.
    QTest::newRow("below half") << qint64(524) << 0.0;
    QTest::newRow("above half") << qint64(525) << 0.001;
    // -1 is the size FileSizeOf gives for a missing file, and it must map to zero.
    QTest::newRow("missing file") << qint64(-1) << -0.0;
}

void TestZxBase::bytesToMB()
{
    QFETCH(qint64, bytes);
    QFETCH(double, megabytes);
    QCOMPARE(BytesToMB(bytes), megabytes);
}

void TestZxBase::fileNameParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");
    // Only the last dot of the final component splits name and extension; the extension keeps its
    // case.
    QTest::newRow("upper extension") << "C:\\x\\report.TXT" << "report" << "TXT";
    QTest::newRow("double extension") << "C:\\x\\notes.txt.txt" << "notes.txt" << "txt";
    QTest::newRow("extension inside name") << "a.txtb.txt" << "a.txtb" << "txt";
    QTest::newRow("no extension") << "C:\\x\\README" << "README" << "";
    QTest::newRow("tarball") << "archive.tar.gz" << "archive.tar" << "gz";
    // A trailing dot is dropped from the name and gives an empty extension.
    QTest::newRow("trailing dot") << "draft." << "draft" << "";
    // A dot in a folder name does not count because only the final component is looked at.
    QTest::newRow("dot in folder") << "/home/u/v1.2/README" << "README" << "";
    // The colon after a drive letter also ends the folder part.
    QTest::newRow("drive only") << "C:file.doc" << "file" << "doc";
    QTest::newRow("cyrillic") << "/tmp/Отчёт.pdf" << "Отчёт" << "pdf";
}

void TestZxBase::fileNameParts()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QCOMPARE(FileNameNoExt(path), name);
    QCOMPARE(FileExtNoDot(path), ext);
}

void TestZxBase::fileSizeAndDigest()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString abc = dir.filePath(QStringLiteral("abc"));
    // The temporary QFile closes at the end of the statement, leaving an empty file.
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile file(abc);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("abc");
    }
    QCOMPARE(FileSizeOf(dir.filePath(QStringLiteral("missing"))), qint64(-1));
    QCOMPARE(FileSizeOf(empty), qint64(0));
    QCOMPARE(FileSizeOf(abc), qint64(3));
    // A folder is reported with size -1, the same as a missing file.
    QCOMPARE(FileSizeOf(dir.path()), qint64(-1));
    QCOMPARE(FileMD5(abc), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // The empty file has the same digest as empty text in textMD5_data.
    QCOMPARE(FileMD5(empty), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    QVERIFY_THROWS_EXCEPTION(EInOutError, FileMD5(dir.filePath(QStringLiteral("missing"))));
}

// Contents fed in pieces of every awkward size, and files that take several reads, give
// the digest of the whole.
void TestZxBase::digestAcrossPieces_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("piece");
    QTest::newRow("empty") << 0 << 1;
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("odd pieces") << 100003 << 997;
    QTest::newRow("read buffer and one") << 256 * 1024 + 1 << 65536;
    QTest::newRow("several reads") << 3 * 256 * 1024 + 17 << (1 << 20);
}

void TestZxBase::digestAcrossPieces()
{
    QFETCH(int, size);
    QFETCH(int, piece);
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 2654435761u) >> 24);
    TZxDigest md5(TZxDigest::Kind::Md5);
    TZxDigest sha(TZxDigest::Kind::Sha256);
    // The last piece is cut short by qMin. With 100003 bytes in pieces of 997 there are 100 full
    // pieces and a final one of 303.
    for (int at = 0; at < size; at += piece) {
        md5.add(data.constData() + at, qMin(piece, size - at));
        sha.add(data.constData() + at, qMin(piece, size - at));
    }
    // The reference digest comes from QCryptographicHash over the whole buffer at once.
    const QString expectedMd5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    QCOMPARE(md5.hex(), expectedMd5);
    QCOMPARE(sha.hex(), QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("data")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    // Writing the same bytes to a file and hashing it must match, across the sizes that need
    // several reads.
    QCOMPARE(FileMD5(file.fileName()), expectedMd5);
}

void TestZxBase::whereBuilder()
{
    QString clause;
    // Blank values add nothing. Other values are trimmed and written as (field op 'value') inside
    // quotes.
    AddWhere(QStringLiteral("f.docn"), QStringLiteral("   "), clause, QStringLiteral("="));
    QCOMPARE(clause, QString());
    AddWhere(QStringLiteral("f.docn"), QStringLiteral(" 12 "), clause, QStringLiteral("="));
    QCOMPARE(clause, QStringLiteral("(f.docn='12')"));
    // AddWhereLike wraps the value in % on both sides, and the new condition is joined with "and"
    // and no spaces.
    AddWhereLike(QStringLiteral("f.filename"), QStringLiteral("отчёт"), clause);
    QCOMPARE(clause, QStringLiteral("(f.docn='12')and(f.filename Like '%отчёт%')"));
    // A null QVariant and an empty string are both skipped; the number 0 is kept and written
    // without quotes.
    AddWhereValue(QStringLiteral("f.del"), QVariant(), clause, QStringLiteral("="));
    AddWhereValue(QStringLiteral("f.del"), QVariant(QString()), clause, QStringLiteral("="));
    AddWhereValue(QStringLiteral("f.del"), QVariant(0), clause, QStringLiteral("="));
    QCOMPARE(clause, QStringLiteral("(f.docn='12')and(f.filename Like '%отчёт%')and(f.del=0)"));

    QString range;
    // An empty upper bound adds only the >= condition, and a null lower bound adds only <=.
    AddWhereRange(QStringLiteral("f.kodf"), QStringLiteral("a"), QString(), range);
    AddWhereValueRange(QStringLiteral("f.sumdoc"), QVariant(), QVariant(2.5), range);
    QCOMPARE(range, QStringLiteral("(f.kodf>='a')and(f.sumdoc<=2.5)"));

    // A clause made only of blanks counts as empty: no leading "and".
    QString blank = QStringLiteral("  ");
    AddWhere(QStringLiteral("f.kodf"), QStringLiteral("x"), blank, QStringLiteral("="));
    QCOMPARE(blank, QStringLiteral("  (f.kodf='x')"));

    // A quote inside a value is doubled, so the value cannot end the literal early.
    QString quoted;
    AddWhere(QStringLiteral("f.comment_file"), QStringLiteral("O'Brien"), quoted, QStringLiteral("="));
    QCOMPARE(quoted, QStringLiteral("(f.comment_file='O''Brien')"));
}

void TestZxBase::whereDates()
{
    QString clause;
    // Dates are written as year.month.day with no zero padding.
    AddWhereDate(QStringLiteral("f.docdate"), QDate(2024, 3, 5), clause, QStringLiteral(">="));
    QCOMPARE(clause, QStringLiteral("(f.docdate>='2024.3.5')"));
    // A null value and blank text are both skipped.
    AddWhereDate(QStringLiteral("f.docdate"), QVariant(), clause, QStringLiteral("<="));
    AddWhereDate(QStringLiteral("f.docdate"), QStringLiteral(" "), clause, QStringLiteral("<="));
    QCOMPARE(clause, QStringLiteral("(f.docdate>='2024.3.5')"));

    QString range;
    // Text dates are read day first, so "01.12.2023" becomes 2023.12.1. A date and time keeps only
    // its date.
    AddWhereDateRange(QStringLiteral("f.datecreate"), QStringLiteral("01.12.2023"),
                      QDateTime(QDate(2024, 11, 30), QTime(23, 59)), range);
    QCOMPARE(range, QStringLiteral("(f.datecreate>='2023.12.1')and(f.datecreate<='2024.11.30')"));

    QString bad;
    QVERIFY_THROWS_EXCEPTION(EConvertError, AddWhereDate(QStringLiteral("f.docdate"),
                                                         QStringLiteral("не дата"), bad,
                                                         QStringLiteral("=")));
    // Text that is not a date throws and leaves the clause unchanged.
    QCOMPARE(bad, QString());
}

void TestZxBase::replaceAllIgnoresCase()
{
    // The match ignores case and replaces every occurrence.
    QCOMPARE(ReplaceAll(QStringLiteral("Abc aBC"), QStringLiteral("abc"), QStringLiteral("x")),
             QStringLiteral("x x"));
    QCOMPARE(ReplaceChar(QStringLiteral("a/b/c"), u'/', u'\\'), QStringLiteral("a\\b\\c"));
}

// Creates a QCoreApplication without a GUI and runs every private slot; the moc include is needed
// for the Q_OBJECT class defined here.
QTEST_GUILESS_MAIN(TestZxBase)
#include "tst_zxbase.moc"
