/*
 * Tests a binary dataset format of two kinds: images of whole tables and change streams of edited
 * rows. Tables are written through TZxDatasetContainer, TZxDataset or TZxImageWriter. They are
 * read back through the container, the dataset, TZxImageReader or TZxChangeStreamReader. Round
 * trips check that field definitions and typed values come back unchanged, and that reloading and
 * resaving gives the same bytes. Malformed documents are built as CBOR maps by the helpers in the
 * anonymous namespace, some with raw bytes spliced in by patched, and each must be refused with an
 * EZxImageError whose message contains a given piece. Sweeps that cut and corrupt one image
 * holding every column type, plus checks of the writer's own refusals, complete it; main fixes the
 * time zone before any test runs.
 */
#include "datasetfixtures.h"
#include "zxchangestreamreader.h"
#include "zxdataset.h"
#include "zxdatasetcontainer.h"
#include "zxdataseterror.h"
#include "zxerror.h"
#include "zximagereader.h"
#include "zximagewriter.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <limits>

using namespace Fixtures;

// Registering these lets QTest::addColumn and QFETCH carry field definitions and reader limits as
// data columns.
Q_DECLARE_METATYPE(TZxFieldDef)
Q_DECLARE_METATYPE(TZxImageLimits)

namespace {

// Reads a whole document the way its kind is read, keeping nothing.
void decodeAll(const QByteArray &bytes, const TZxImageLimits &limits = {})
{
    TZxImageReader reader(bytes, limits);
    // Every row or change of every table is pulled, so a fault anywhere in the document is
    // reached, and the reader's exceptions pass straight out to the caller.
    while (reader.NextTable()) {
        if (reader.Kind() == TZxImageKind::Image) {
            QVariantList row;
            while (reader.NextRow(row)) {
            }
        } else {
            TZxRowChange change;
            while (reader.NextChange(change)) {
            }
        }
    }
}

// Keys are inserted in the order the reader expects, since QCborMap keeps insertion order and the
// "table keys out of order" row shows that the order is checked.
QCborMap column(const QString &name, const QString &type)
{
    QCborMap map;
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("type"), type);
    return map;
}

// Text columns need a size; the "text without size" row relies on this helper being the only one
// that adds it.
QCborMap textColumn(const QString &name, int size)
{
    QCborMap map = column(name, QStringLiteral("text"));
    map.insert(QStringLiteral("size"), size);
    return map;
}

// rowsKey is "rows" for image tables and "changes" for change-stream tables, which lets a
// malformed row put the wrong key in a table.
QCborMap table(const QString &name, const QCborArray &columns, const QString &rowsKey, const QCborArray &rows)
{
    QCborMap map;
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("columns"), columns);
    map.insert(rowsKey, rows);
    return map;
}

// Builds a well-formed top-level map, version 1. Malformed rows take a copy and then change the
// version, remove 'tables' or add a key.
QCborMap document(const QString &kind, const QCborArray &tables)
{
    QCborMap map;
    map.insert(QStringLiteral("format"), QStringLiteral("qira-dataset"));
    map.insert(QStringLiteral("version"), 1);
    map.insert(QStringLiteral("kind"), kind);
    map.insert(QStringLiteral("tables"), tables);
    return map;
}

// An array of these items. (Brace-initialising a QCborArray from one QCborArray copies
// it instead of nesting it.)
QCborArray arrayOf(const QList<QCborValue> &items)
{
    QCborArray array;
    for (const QCborValue &item : items)
        array.append(item);
    return array;
}

// A single-table image named "t". The table list is brace-built from one QCborMap, which gives a
// one-element array, while rows go through arrayOf so each row stays a nested array.
QByteArray withColumns(const QCborArray &columns, const QList<QCborValue> &rows = {})
{
    return document(QStringLiteral("image"), {table(QStringLiteral("t"), columns, QStringLiteral("rows"), arrayOf(rows))})
        .toCborValue()
        .toCbor();
}

// An image of one table "t" with one column and one row holding value.
QByteArray oneValue(const QCborMap &col, const QCborValue &value)
{
    // The key-less single column means value sits alone in its row, so the reader's complaint can
    // only be about that value.
    return withColumns({col}, {QCborArray{value}});
}

QByteArray oneChange(const QCborArray &change)
{
    // A change stream whose one table has a text key column of size 10. change is passed whole as
    // the state/original/values array, so tests can give it a wrong state or a wrong element
    // count.
    return document(QStringLiteral("changes"), {table(QStringLiteral("t"), {textColumn(QStringLiteral("id"), 10)},
                                                      QStringLiteral("changes"), arrayOf({change}))})
        .toCborValue()
        .toCbor();
}

// Replaces the one occurrence of a marker's encoding with other bytes.
QByteArray patched(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    // A marker found zero times or twice stops the whole run through qFatal, so a splice can never
    // land on the wrong occurrence, such as a column name that happens to match.
    const qsizetype at = bytes.indexOf(from);
    if (at < 0 || bytes.indexOf(from, at + 1) >= 0)
        qFatal("the marker %s is not in the bytes exactly once", from.toHex().constData());
    // The replacement may differ in length. Enclosing CBOR arrays and maps count items, not bytes,
    // so their headers stay correct.
    return bytes.replace(at, from.size(), to);
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed gives the same bytes on every run and every call, so a failing blob case
    // repeats exactly.
    QRandomGenerator generator(20240305);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// One column of every type, and rows with values and nulls in all of them.
TZxTable everyType()
{
    TZxTable t;
    t.Name = QStringLiteral("всё");
    t.Fields = {TZxFieldDef::Text(QStringLiteral("id"), 10, TZxFieldFlag::Key),
                TZxFieldDef::LongText(QStringLiteral("memo")),
                TZxFieldDef::Int32(QStringLiteral("i32")),
                TZxFieldDef::Int64(QStringLiteral("i64"), TZxFieldFlag::ReadOnly | TZxFieldFlag::AutoIncrement),
                TZxFieldDef::Decimal(QStringLiteral("amount"), 15, 3),
                TZxFieldDef::DateTime(QStringLiteral("at")),
                TZxFieldDef::Timestamp(QStringLiteral("stamp"), TZxFieldFlag::RowVersion),
                TZxFieldDef::Boolean(QStringLiteral("flag")),
                TZxFieldDef::Blob(QStringLiteral("data"))};
    // 1 << 40 needs more than 32 bits, and the blob holds a zero byte and 0xff, so the sweeps
    // below corrupt values of every width and byte.
    t.Rows << QVariantList{QStringLiteral("ключ"),
                           QStringLiteral("Длинный текст"),
                           -5,
                           qlonglong(1) << 40,
                           QStringLiteral("0.100"),
                           QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123)),
                           QDateTime(QDate(2010, 7, 1), QTime(23, 59, 59, 999)),
                           true,
                           QByteArray("\x00\x01\xff", 3)};
    // QVariantList(n) fills the row with invalid QVariants, which travel as nulls; only the key
    // column gets a value.
    QVariantList nulls(t.Fields.size()); // nulls throughout but the key
    nulls[0] = QStringLiteral("пусто");
    t.Rows << nulls;
    return t;
}

} // namespace

// Each round-trip case wraps one column definition and value in a two-row table, and the malformed
// cases pair bytes and limits with a piece of the expected message.
class TestZxDatasetImage : public QObject
{
    Q_OBJECT

private slots:
    // Each data row pairs one field definition with one value; roundTrip places them beside a key
    // column and adds a second row that is null in that column.
    void roundTrip_data();
    void roundTrip();
    void fileListRoundTripKeepsColumnsAndRows();
    void containerHoldsSeveralTables();
    void changeStreamCarriesChangedRows();
    void changeStreamOfNoChanges();
    void kindsAreNotInterchangeable();
    void documentedExamples();
    void malformed_data();
    void malformed();
    void everyTruncationIsRefused();
    void corruptionNeverCrashes();
    void writerRefusesWhatWouldNotReadBack();

private:
    // The two examples are built in code and must match the bytes printed in the format's
    // documentation; exampleImage also serves as a known-valid input in malformed_data.
    static QByteArray exampleImage();
    static QByteArray exampleChanges();
};

void TestZxDatasetImage::roundTrip_data()
{
    QTest::addColumn<TZxFieldDef>("def");
    QTest::addColumn<QVariant>("value");

    // Every definition is named "v", so it never clashes with the "id" key column that roundTrip
    // adds.
    const auto text = [](int size) { return TZxFieldDef::Text(QStringLiteral("v"), size); };
    const TZxFieldDef int32 = TZxFieldDef::Int32(QStringLiteral("v"));
    const TZxFieldDef int64 = TZxFieldDef::Int64(QStringLiteral("v"));
    const TZxFieldDef money = TZxFieldDef::Decimal(QStringLiteral("v"), 15, 3);
    const TZxFieldDef dateTime = TZxFieldDef::DateTime(QStringLiteral("v"));
    const TZxFieldDef blob = TZxFieldDef::Blob(QStringLiteral("v"));

    QTest::newRow("text, Cyrillic") << text(100) << QVariant(QStringLiteral("Съешь же ещё этих мягких булок, ёЁ «»"));
    // QVariant(QString()) is a valid variant of type QString, unlike the invalid QVariant used for
    // null, so it checks that an empty text is not read back as null.
    QTest::newRow("text, empty (not null)") << text(100) << QVariant(QString());
    // The emoji is two UTF-16 code units, so QString::size counts it as 2 and it fills the
    // declared size exactly.
    QTest::newRow("text, surrogate pair at its size") << text(2) << QVariant(QStringLiteral("😀"));
    QTest::newRow("long text, 200 000 characters") << TZxFieldDef::LongText(QStringLiteral("v"))
                                                   << QVariant(QString(200000, QChar(u'ж')));
    QTest::newRow("int32 min") << int32 << QVariant(std::numeric_limits<qint32>::min());
    QTest::newRow("int32 max") << int32 << QVariant(std::numeric_limits<qint32>::max());
    QTest::newRow("int64 min") << int64 << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("int64 max") << int64 << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("int64 -1") << int64 << QVariant(qlonglong(-1));
    // Decimals come back as strings and are compared as strings, so each value is written with
    // exactly its scale's digits: "0.100" for scale 3, not "0.1".
    QTest::newRow("decimal 0.1") << money << QVariant(QStringLiteral("0.100"));
    // Precision 15 with scale 3 leaves 12 integer digits, so this value and the one below are the
    // extremes the column allows.
    QTest::newRow("decimal most negative") << money << QVariant(QStringLiteral("-999999999999.999"));
    QTest::newRow("decimal largest") << money << QVariant(QStringLiteral("999999999999.999"));
    QTest::newRow("decimal zero") << money << QVariant(QStringLiteral("0.000"));
    // 28 integer digits plus 10 after the point make the full 38.
    QTest::newRow("decimal 38 digits") << TZxFieldDef::Decimal(QStringLiteral("v"), 38, 10)
                                       << QVariant(QStringLiteral("1234567890123456789012345678.0123456789"));
    QTest::newRow("decimal scale 0") << TZxFieldDef::Decimal(QStringLiteral("v"), 10, 0) << QVariant(QStringLiteral("-42"));
    QTest::newRow("date-time with milliseconds")
        << dateTime << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123)));
    QTest::newRow("date-time in summer time")
        << dateTime << QVariant(QDateTime(QDate(2010, 7, 1), QTime(2, 30, 0, 1)));
    QTest::newRow("zero date-time") << dateTime << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // Built in UTC, then made local, so the instant is exactly the UTC limit while the value
    // compared is a local date-time like the others.
    QTest::newRow("date-time, last millisecond of 9999")
        << dateTime << QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()).toLocalTime());
    QTest::newRow("date-time, first day")
        << dateTime << QVariant(QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()).toLocalTime());
    QTest::newRow("timestamp") << TZxFieldDef::Timestamp(QStringLiteral("v"), TZxFieldFlag::RowVersion)
                               << QVariant(QDateTime(QDate(2025, 1, 17), QTime(9, 30, 15, 7)));
    QTest::newRow("boolean true") << TZxFieldDef::Boolean(QStringLiteral("v")) << QVariant(true);
    QTest::newRow("boolean false") << TZxFieldDef::Boolean(QStringLiteral("v")) << QVariant(false);
    QTest::newRow("blob, empty (not null)") << blob << QVariant(QByteArray());
    QByteArray everyByte(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        everyByte[i] = char(i);
    QTest::newRow("blob, every byte") << blob << QVariant(everyByte);
    // 12 MiB of seeded bytes, which checks that large blobs are not cut or limited under the
    // default limits.
    QTest::newRow("blob, 12 MiB") << blob << QVariant(randomBytes(12 * 1024 * 1024));
}

void TestZxDatasetImage::roundTrip()
{
    QFETCH(TZxFieldDef, def);
    QFETCH(QVariant, value);
    TZxTable source;
    source.Name = QStringLiteral("t");
    source.Fields = {TZxFieldDef::Text(QStringLiteral("id"), 10, TZxFieldFlag::Key), def};
    // The second row gives the same column an invalid QVariant, which must come back as null.
    source.Rows << QVariantList{QStringLiteral("value"), value} << QVariantList{QStringLiteral("null"), QVariant()};
    TZxDatasetContainer container;
    container.AddTable(source);
    const QByteArray image = container.ToImage();

    const TZxTable decoded = TZxDatasetContainer::FromImage(image).Table(QStringLiteral("t"));
    QCOMPARE(decoded.Fields, source.Fields);
    QCOMPARE(decoded.Rows.size(), 2);
    const QVariant back = decoded.Rows[0][1];
    // The meta type is compared first because QVariant equality converts between numeric types;
    // for example, an int compares equal to a qlonglong of the same value.
    QCOMPARE(back.metaType(), value.metaType());
    QCOMPARE(back, value);
    // The instants are also compared as millisecond counts, so a shifted offset or a lost
    // millisecond appears as two plain numbers in the failure message.
    if (value.typeId() == QMetaType::QDateTime)
        QCOMPARE(back.toDateTime().toMSecsSinceEpoch(), value.toDateTime().toMSecsSinceEpoch());
    QVERIFY(!decoded.Rows[1][1].isValid());

    // Through a dataset and out again, byte for byte.
    TZxDataset dataset(QStringLiteral("t"));
    // The dataset is loaded from the container's bytes and saved again; byte equality means a
    // dataset writes the same bytes for the same contents.
    dataset.LoadFromImage(image);
    QCOMPARE(dataset.SaveToImage(), image);
}

void TestZxDatasetImage::fileListRoundTripKeepsColumnsAndRows()
{
    TZxTable source;
    source.Name = QStringLiteral("iqFiles");
    source.Fields = filesWithPreviewFields();
    const QDateTime fileTime(QDate(2023, 11, 2), QTime(8, 0, 0, 5));
    // Each row of filesTable gets three more values: a 70 000-byte seeded blob, a fixed date-time
    // with milliseconds, and a null.
    for (const QVariantList &row : filesTable().Rows)
        source.Rows << (QVariantList(row) << randomBytes(70000) << fileTime << QVariant());
    TZxDataset dataset;
    dataset.SetTableName(QStringLiteral("iqFiles"));
    dataset.LoadFromTable(source);
    // Marks the blob column as a picture after loading, before the image is saved.
    dataset.FieldByName(QStringLiteral("blob_pic")).SetPicture(true);

    TZxDataset copy(QStringLiteral("iqFiles"));
    copy.LoadFromImage(dataset.SaveToImage());
    QCOMPARE(copy.FieldDefs(), source.Fields);
    QCOMPARE(copy.FieldByName(QStringLiteral("fileid")).Def().Flags, TZxFieldFlags(TZxFieldFlag::Key));
    QCOMPARE(copy.FieldByName(QStringLiteral("dateupdate")).Def().Flags,
             TZxFieldFlag::Nullable | TZxFieldFlag::RowVersion);
    const TZxTable back = copy.ToTable();
    QCOMPARE(back.Rows.size(), source.Rows.size());
    for (qsizetype r = 0; r < source.Rows.size(); ++r) {
        for (qsizetype c = 0; c < source.Fields.size(); ++c) {
            // The dataset returns values in the column's own representation, so each source value
            // is passed through its field's Coerce first. isValid is compared on its own so that a
            // null cannot pass as equal to an empty value.
            const QVariant expected = source.Fields[c].Coerce(source.Rows[r][c]);
            QCOMPARE(back.Rows[r][c].isValid(), expected.isValid());
            QCOMPARE(back.Rows[r][c], expected);
        }
    }
}

void TestZxDatasetImage::containerHoldsSeveralTables()
{
    TZxDatasetContainer container;
    container.AddTable(filesTable());
    TZxTable users;
    users.Name = QStringLiteral("iqUsers");
    users.Fields = usersFields();
    container.AddTable(users);
    TZxTable duplicate;
    duplicate.Name = QStringLiteral("IQFILES");
    duplicate.Fields = filesFields();
    // "IQFILES" differs from "iqFiles" only in case, and AddTable still refuses it. Table names
    // match ignoring case, which is also what the lookups below with "IQUSERS" and "iqfiles" rely
    // on.
    QVERIFY_THROWS_EXCEPTION(EZxDatasetError, container.AddTable(duplicate));

    const TZxDatasetContainer back = TZxDatasetContainer::FromImage(container.ToImage());
    // The refused duplicate was not added, so only the first two tables are in the image.
    QCOMPARE(back.Tables().size(), 2);
    QCOMPARE(back.Table(QStringLiteral("IQUSERS")).Fields, usersFields());
    QCOMPARE(back.Table(QStringLiteral("iqfiles")).Rows.size(), 3);
    // FindTable reports a missing name with nullptr, while Table throws an error that quotes the
    // name sought and lists the tables present.
    QCOMPARE(back.FindTable(QStringLiteral("iqRoles")), nullptr);
    try {
        back.Table(QStringLiteral("iqRoles"));
        QFAIL("a missing table was found");
    } catch (const EZxDatasetError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("'iqRoles'")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("iqFiles, iqUsers")), qPrintable(error.message()));
    }
}

void TestZxDatasetImage::changeStreamCarriesChangedRows()
{
    TZxDataset dataset;
    loadFiles(dataset);
    // A copy of f2's values taken before any edit; it is what the delete change must carry as its
    // originals.
    const QVariantList f2 = dataset.ToTable().Rows[1];
    TZxField &docn = dataset.FieldByName(QStringLiteral("docn"));

    dataset.First();
    dataset.Edit();
    docn.SetValue(QStringLiteral("№ 16"));
    dataset.Post();
    dataset.Append();
    dataset.FieldByName(QStringLiteral("fileid")).SetValue(QStringLiteral("n1"));
    dataset.Post();
    dataset.Append();
    dataset.FieldByName(QStringLiteral("fileid")).SetValue(QStringLiteral("n2"));
    dataset.Post();
    dataset.Delete(); // n2: inserted, then deleted
    dataset.MoveTo(1);
    dataset.Delete(); // f2, after the other changes, still travels first

    // Expected order: the deletion first, then the modification, then the insertion, with the row
    // inserted and deleted in the same session left out.
    TZxChangeStreamReader changes(dataset.ChangeStream());
    QVERIFY(changes.NextTable());
    QCOMPARE(changes.TableName(), QStringLiteral("iqFiles"));
    QCOMPARE(changes.Fields(), filesFields());
    // FieldIndex ignores case, since "FILEID" finds column 0, and it returns -1 for an unknown
    // name.
    const qsizetype key = changes.FieldIndex(QStringLiteral("FILEID"));
    const qsizetype docnIndex = changes.FieldIndex(QStringLiteral("docn"));
    QCOMPARE(key, 0);
    QCOMPARE(changes.FieldIndex(QStringLiteral("nothing")), -1);

    TZxRowChange change;
    QVERIFY(changes.NextChange(change));
    QCOMPARE(change.State, TZxRowState::Deleted);
    QCOMPARE(change.Original, f2);
    // A deletion carries only the original values; its Values list is empty.
    QVERIFY(change.Values.isEmpty());

    QVERIFY(changes.NextChange(change));
    QCOMPARE(change.State, TZxRowState::Modified);
    QCOMPARE(change.Original[key].toString(), QStringLiteral("f1"));
    QCOMPARE(change.Original[docnIndex].toString(), QStringLiteral("№ 15/2024"));
    QCOMPARE(change.Values[docnIndex].toString(), QStringLiteral("№ 16"));

    QVERIFY(changes.NextChange(change));
    QCOMPARE(change.State, TZxRowState::Inserted);
    // An insertion carries no originals, and a column never set (docn here) comes out as null.
    QVERIFY(change.Original.isEmpty());
    QCOMPARE(change.Values[key].toString(), QStringLiteral("n1"));
    QVERIFY(!change.Values[docnIndex].isValid());

    QVERIFY(!changes.NextChange(change)); // n2 is not there
    QVERIFY(!changes.NextTable());
}

void TestZxDatasetImage::changeStreamOfNoChanges()
{
    TZxDataset dataset;
    loadFiles(dataset);
    TZxChangeStreamReader changes(dataset.ChangeStream());
    // A table with no changes is still present in the stream, with zero changes.
    QVERIFY(changes.NextTable());
    TZxRowChange change;
    QVERIFY(!changes.NextChange(change));
    QVERIFY(!changes.NextTable());
}

void TestZxDatasetImage::kindsAreNotInterchangeable()
{
    TZxDataset dataset;
    loadFiles(dataset);
    const QByteArray image = dataset.SaveToImage();
    const QByteArray stream = dataset.ChangeStream();
    // Each reader refuses the other kind with EZxImageError instead of reading it as its own.
    QVERIFY_THROWS_EXCEPTION(EZxImageError, dataset.LoadFromImage(stream));
    QVERIFY_THROWS_EXCEPTION(EZxImageError, TZxDatasetContainer::FromImage(stream));
    QVERIFY_THROWS_EXCEPTION(EZxImageError, TZxChangeStreamReader{image});
    // The failed load left the dataset's three records in place.
    QCOMPARE(dataset.RecordCount(), 3);
}

QByteArray TestZxDatasetImage::exampleImage()
{
    TZxTable files;
    files.Name = QStringLiteral("iqFiles");
    files.Fields = {TZxFieldDef::Text(QStringLiteral("fileid"), 100, TZxFieldFlag::Key),
                    TZxFieldDef::LongText(QStringLiteral("filename"), 1365),
                    TZxFieldDef::Decimal(QStringLiteral("sumdoc"), 15, 3),
                    TZxFieldDef::Timestamp(QStringLiteral("dateupdate"), TZxFieldFlag::Nullable | TZxFieldFlag::RowVersion),
                    TZxFieldDef::Int32(QStringLiteral("del"))};
    // These exact values are printed in the documentation as bytes, so changing any of them breaks
    // documentedExamples. The second row is null in every column except the key and "del".
    files.Rows << QVariantList{QStringLiteral("f1"), QStringLiteral("Счёт"), QStringLiteral("0.100"),
                               QDateTime(QDate(2024, 3, 5), QTime(11, 7, 9, 123), QTimeZone::utc()), 0}
               << QVariantList{QStringLiteral("f2"), QVariant(), QVariant(), QVariant(), 1};
    TZxDatasetContainer container;
    container.AddTable(files);
    return container.ToImage();
}

QByteArray TestZxDatasetImage::exampleChanges()
{
    TZxDataset dataset(QStringLiteral("iqFiles"));
    dataset.LoadFromImage(exampleImage());
    // f2 is deleted before f1 is edited and f3 is appended, so all three states appear in the
    // stream that the documentation shows.
    dataset.MoveTo(1);
    dataset.Delete();
    dataset.First();
    dataset.Edit();
    dataset.FieldByName(QStringLiteral("sumdoc")).SetValue(QStringLiteral("12.5"));
    dataset.Post();
    dataset.Append();
    dataset.FieldByName(QStringLiteral("fileid")).SetValue(QStringLiteral("f3"));
    dataset.FieldByName(QStringLiteral("del")).SetValue(0);
    dataset.Post();
    return dataset.ChangeStream();
}

void TestZxDatasetImage::documentedExamples()
{
    // The bytes of the two worked examples, read from the format's documentation itself.
    QFile file(QStringLiteral(QIRA_PROTOCOL_DOC));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString doc = QString::fromUtf8(file.readAll());
    // The examples sit between the headings "### 12.7 " and "### 12.8 ". If the second heading is
    // missing, the computed length is negative and mid takes the rest of the document.
    const qsizetype from = doc.indexOf(QStringLiteral("\n### 12.7 "));
    const QStringList lines = doc.mid(from, doc.indexOf(QStringLiteral("\n### 12.8 ")) - from).split(u'\n');
    // A hex line is lowercase byte pairs separated by single spaces; the size line announces the
    // length of the block that follows it.
    static const QRegularExpression hexLine(QStringLiteral("^[0-9a-f]{2}( [0-9a-f]{2})*$"));
    static const QRegularExpression sizeLine(QStringLiteral("^Its (\\d+) bytes:$"));
    QList<QByteArray> shown;
    qsizetype announced = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch size = sizeLine.match(lines[i]);
        if (size.hasMatch())
            announced = size.captured(1).toInt();
        // A block counts only when a fence line is directly followed by a hex line, so other code
        // blocks in the section are skipped.
        if (!lines[i].startsWith(QStringLiteral("```")) || i + 1 >= lines.size() || !hexLine.match(lines[i + 1]).hasMatch())
            continue;
        QByteArray bytes;
        // Collects hex lines up to the closing fence; the outer loop's ++i then steps past that
        // fence.
        for (++i; i < lines.size() && hexLine.match(lines[i]).hasMatch(); ++i)
            bytes += QByteArray::fromHex(lines[i].toLatin1());
        // announced keeps the last size seen, or -1 if none came before the block, so a block
        // without its own announcement fails here.
        QCOMPARE(bytes.size(), announced);
        shown.append(bytes);
    }
    QCOMPARE(shown.size(), 2);
    // Compared as hex so that a mismatch prints readable bytes on both sides.
    QCOMPARE(exampleImage().toHex(), shown[0].toHex());
    QCOMPARE(exampleChanges().toHex(), shown[1].toHex());
}

void TestZxDatasetImage::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TZxImageLimits>("limits");
    QTest::addColumn<QString>("reason"); // a piece of the message

    const TZxImageLimits defaults;
    const QCborMap id = textColumn(QStringLiteral("id"), 10);
    const QCborMap int32 = column(QStringLiteral("n"), QStringLiteral("int32"));
    const QCborMap int64 = column(QStringLiteral("n"), QStringLiteral("int64"));
    QCborMap money = column(QStringLiteral("m"), QStringLiteral("decimal"));
    money.insert(QStringLiteral("precision"), 15);
    money.insert(QStringLiteral("scale"), 3);
    const QCborMap when = column(QStringLiteral("w"), QStringLiteral("datetime"));
    const QCborMap flag = column(QStringLiteral("b"), QStringLiteral("boolean"));
    // The example image is a known-valid document: it is used for the trailing-bytes row and as
    // the input that each lowered limit must reject.
    const QByteArray valid = exampleImage();

    QTest::newRow("empty") << QByteArray() << defaults << "пуст";
    QTest::newRow("not CBOR at all") << QByteArray("PK\x03\x04 zip?") << defaults << "повреждён";
    QTest::newRow("not a map") << QCborValue(42).toCbor() << defaults << "ожидался словарь";
    QCborMap foreign;
    foreign.insert(QStringLiteral("format"), QStringLiteral("other"));
    QTest::newRow("another format") << foreign.toCborValue().toCbor() << defaults << "не образ набора данных";
    QCborMap future = document(QStringLiteral("image"), {});
    future.insert(QStringLiteral("version"), 2);
    QTest::newRow("a later version") << future.toCborValue().toCbor() << defaults << "Версия 2";
    QTest::newRow("unknown kind") << document(QStringLiteral("backup"), {}).toCborValue().toCbor() << defaults
                                  << "неизвестный вид";
    QCborMap noTables = document(QStringLiteral("image"), {});
    noTables.remove(QStringLiteral("tables"));
    // 'tables' is required even though the kind is valid.
    QTest::newRow("no tables") << noTables.toCborValue().toCbor() << defaults << "нет ключа 'tables'";
    QCborMap extraKey = document(QStringLiteral("image"), {});
    extraKey.insert(QStringLiteral("comment"), 1);
    QTest::newRow("extra key in the document") << extraKey.toCborValue().toCbor() << defaults << "лишний ключ в документе";
    // A single zero byte after a complete, valid document must be refused.
    QTest::newRow("trailing bytes") << valid + QByteArray(1, '\0') << defaults << "лишние байты";

    QCborMap columnsFirst;
    columnsFirst.insert(QStringLiteral("columns"), QCborArray{id});
    columnsFirst.insert(QStringLiteral("name"), QStringLiteral("t"));
    // Same keys as a valid table, but 'columns' comes before 'name', which the reader refuses
    // because it wants 'name' first.
    QTest::newRow("table keys out of order") << document(QStringLiteral("image"), {columnsFirst}).toCborValue().toCbor()
                                             << defaults << "ожидался ключ 'name'";
    QTest::newRow("no columns") << withColumns({}) << defaults << "нет столбцов";
    // "ID" repeats "id" ignoring case, so the column names clash even though the sizes differ.
    QTest::newRow("duplicate column") << withColumns({id, textColumn(QStringLiteral("ID"), 5)}) << defaults
                                      << "'ID' повторяется";
    QTest::newRow("unknown type") << withColumns({column(QStringLiteral("m"), QStringLiteral("money"))}) << defaults
                                  << "'money'";
    // size belongs only to text columns; an int32 with a size is refused, and so is a text column
    // without one.
    QCborMap sizedInt = int32;
    sizedInt.insert(QStringLiteral("size"), 4);
    QTest::newRow("size on an integer") << withColumns({sizedInt}) << defaults << "не соответствуют типу";
    QTest::newRow("text without size") << withColumns({column(QStringLiteral("t"), QStringLiteral("text"))})
                                       << defaults << "не соответствуют типу";
    QCborMap badScale = money;
    badScale.insert(QStringLiteral("scale"), 16);
    // Scale 16 exceeds precision 15.
    QTest::newRow("scale above precision") << withColumns({badScale}) << defaults << "масштаб 16";
    QCborMap unknownFlag = id;
    unknownFlag.insert(QStringLiteral("flags"), QCborArray{QStringLiteral("primary")});
    QTest::newRow("unknown flag") << withColumns({unknownFlag}) << defaults << "'primary'";
    QCborMap unknownKey = id;
    unknownKey.insert(QStringLiteral("default"), 0);
    QTest::newRow("unknown column key") << withColumns({unknownKey}) << defaults << "'default'";

    // Two columns but one value; the message gives the found and expected counts.
    QTest::newRow("row too short") << withColumns({id, int32}, {QCborArray{QStringLiteral("a")}}) << defaults
                                   << "1 значений вместо 2";
    QTest::newRow("row too long") << withColumns({id}, {QCborArray{QStringLiteral("a"), QStringLiteral("b")}})
                                  << defaults << "значений больше";
    QTest::newRow("row not an array") << withColumns({id}, {QStringLiteral("a")}) << defaults << "ожидался массив";
    QTest::newRow("text where an integer goes") << oneValue(int32, QStringLiteral("5")) << defaults
                                                << "столбец 'n': ожидалось: целое число";
    QTest::newRow("text longer than its size") << oneValue(id, QStringLiteral("12345678901")) << defaults
                                               << "длиннее допустимых 10";
    // 2^31 is one above the int32 maximum.
    QTest::newRow("int32 overflow") << oneValue(int32, qint64(1) << 31) << defaults << "32 бита";
    // QCborValue holds integers as qint64, so values outside that range cannot be built; they are
    // spliced in as raw bytes in place of the encoding of 0x55, a value whose encoding occurs only
    // once in the document.
    QTest::newRow("2^63") << patched(oneValue(int64, 0x55), QByteArray::fromHex("1855"),
                                     QByteArray::fromHex("1b8000000000000000"))
                          << defaults << "64 бита";
    // The same splice for a negative value below qint64's range.
    QTest::newRow("-2^64") << patched(oneValue(int64, 0x55), QByteArray::fromHex("1855"),
                                      QByteArray::fromHex("3bffffffffffffffff"))
                           << defaults << "отрицательное число";
    QTest::newRow("decimal with extra digits") << oneValue(money, QStringLiteral("1.0001")) << defaults
                                               << "знаков после точки";
    QTest::newRow("decimal with exponent") << oneValue(money, QStringLiteral("1e3")) << defaults << "лишние символы";
    // 0.1 sent as a CBOR floating-point number instead of a decimal string.
    QTest::newRow("decimal as a double") << oneValue(money, 0.1) << defaults << "число с плавающей точкой";
    QTest::newRow("date-time untagged") << oneValue(when, QStringLiteral("2024-03-05T00:00:00Z")) << defaults
                                        << "дата и время (тег 0)";
    // QCborValue rewrites tagged date-times into its own form, so these are raw bytes.
    const QByteArray whenMarker = oneValue(when, QStringLiteral("MARKER"));
    // A tag 1 (epoch) date-time replaces the text marker; only tag 0 strings are accepted.
    QTest::newRow("date-time as epoch")
        << patched(whenMarker, QByteArray("\x66MARKER"), QByteArray::fromHex("c11a65e65800")) << defaults << "тег 1";
    // A well-formed tag 0 string naming a day that does not exist.
    QTest::newRow("30 February") << oneValue(when, QCborValue(QCborKnownTags::DateTimeString,
                                                              QStringLiteral("2024-02-30T00:00:00Z")))
                                 << defaults << "RFC 3339";
    // Six fractional digits; the round trips show that milliseconds are accepted, and this row
    // shows that finer precision is refused.
    QTest::newRow("microseconds")
        << patched(whenMarker, QByteArray("\x66MARKER"), QByteArray("\xc0\x78\x1b" "2024-02-03T00:00:00.123456Z"))
        << defaults << "RFC 3339";
    QTest::newRow("undefined for a boolean") << oneValue(flag, QCborValue(QCborValue::Undefined)) << defaults
                                             << "undefined";
    QTest::newRow("integer for a boolean") << oneValue(flag, 1) << defaults << "логическое значение";

    // The six-letter text with its CBOR header forms a marker that occurs once, so it can be
    // replaced by hand-made encodings.
    const QByteArray marker = oneValue(id, QStringLiteral("MARKER"));
    // The header claims a length far beyond the bytes that remain; the message says so instead of
    // the reader reading past the end.
    QTest::newRow("string longer than the data")
        << patched(marker, QByteArray("\x66MARKER"), QByteArray::fromHex("7b00ffffffffffffff") + "MARKER")
        << defaults << "а данных меньше";
    // An indefinite-length text in two chunks, allowed by CBOR, is refused by this format.
    QTest::newRow("chunked string")
        << patched(marker, QByteArray("\x66MARKER"), QByteArray("\x7f\x63MAR\x63KER\xff"))
        << defaults << "неопределённой длины";
    // Same length as the marker, but its last two bytes form an invalid UTF-8 sequence.
    QTest::newRow("invalid UTF-8") << patched(marker, QByteArray("\x66MARKER"), QByteArray("\x66MARK\xc3\x28"))
                                   << defaults << "UTF-8";
    // The rows array header is swapped for one that claims a huge item count, with the bytes that
    // follow left unchanged.
    QTest::newRow("array longer than the data")
        << patched(withColumns({id}, {QCborArray{QStringLiteral("MARKER")}}), QByteArray("\x64rows\x81"),
                   QByteArray::fromHex("64726f77739b00ffffffffffffff"))
        << defaults << "элементов, а данных меньше";

    QTest::newRow("rows in a change stream")
        << document(QStringLiteral("changes"), {table(QStringLiteral("t"), {id}, QStringLiteral("rows"), {})})
               .toCborValue()
               .toCbor()
        << defaults << "ожидался ключ 'changes'";
    // A change is the array [state, originals, values]; here the state is not one of the known
    // ones.
    QTest::newRow("unknown state") << oneChange({QStringLiteral("merged"), QCborValue(nullptr), QCborArray{QStringLiteral("a")}})
                                   << defaults << "'merged'";
    // An insertion must have null originals.
    QTest::newRow("inserted row with originals")
        << oneChange({QStringLiteral("inserted"), QCborArray{QStringLiteral("a")}, QCborArray{QStringLiteral("a")}}) << defaults << "должна быть null";
    // A deletion must have an array of originals.
    QTest::newRow("deleted row without originals")
        << oneChange({QStringLiteral("deleted"), QCborValue(nullptr), QCborValue(nullptr)}) << defaults
        << "ожидался массив";
    QTest::newRow("change of four parts")
        << oneChange({QStringLiteral("modified"), QCborArray{QStringLiteral("a")}, QCborArray{QStringLiteral("b")}, 1}) << defaults
        << "больше трёх элементов";

    // Each limit row starts again from the defaults and lowers one limit just below what the valid
    // example needs.
    TZxImageLimits small;
    small.MaxBytes = 64;
    QTest::newRow("document too large") << valid << small << "слишком велик";
    small = {};
    small.MaxColumns = 4;
    // The example has 5 columns, one more than allowed.
    QTest::newRow("too many columns") << valid << small << "столбцов больше допустимых 4";
    small = {};
    small.MaxValues = 9;
    // The example has 2 rows of 5 values, so 10 values against a limit of 9.
    QTest::newRow("too many values") << valid << small << "значений больше допустимых 9";
    small = {};
    small.MaxNameLength = 5;
    // Names in the example, such as "iqFiles" with 7 characters, exceed 5.
    QTest::newRow("name too long") << valid << small << "длиннее";
    small = {};
    small.MaxTables = 1;
    TZxDatasetContainer two;
    two.AddTable(filesTable());
    TZxTable other = filesTable();
    other.Name = QStringLiteral("iqFileList");
    two.AddTable(other);
    // Two tables whose names differ, so AddTable accepts both, against a limit of 1.
    QTest::newRow("too many tables") << two.ToImage() << small << "таблиц больше допустимых 1";
}

void TestZxDatasetImage::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TZxImageLimits, limits);
    QFETCH(QString, reason);
    try {
        // Any EZxImageError whose message holds the reason passes; an exception of another type is
        // not caught here.
        decodeAll(bytes, limits);
        QFAIL("malformed input was accepted");
    } catch (const EZxImageError &error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
}

void TestZxDatasetImage::everyTruncationIsRefused()
{
    TZxDatasetContainer container;
    container.AddTable(everyType());
    const QByteArray image = container.ToImage();
    // Decoding the whole image first shows it is valid, so every refusal below is caused by the
    // cut alone.
    decodeAll(image);
    // Every prefix from 0 bytes up to one byte short must be refused; none may pass as a complete
    // document.
    for (qsizetype length = 0; length < image.size(); ++length) {
        try {
            decodeAll(image.left(length));
            QFAIL(qPrintable(QStringLiteral("a document cut to %1 bytes was accepted").arg(length)));
        } catch (const EZxImageError &) {
        }
    }
}

void TestZxDatasetImage::corruptionNeverCrashes()
{
    TZxDatasetContainer container;
    container.AddTable(everyType());
    const QByteArray image = container.ToImage();
    int refused = 0;
    for (qsizetype at = 0; at < image.size(); ++at) {
        // Four masks per byte (the lowest bit, 0x20, the top bit and all bits), each applied to a
        // fresh copy of the image.
        for (const char flip : {'\x01', '\x20', '\x80', '\xff'}) {
            QByteArray corrupt = image;
            corrupt[at] = char(corrupt[at] ^ flip);
            try {
                // A corrupt image may decode or throw EZxImageError. Any other exception, or a
                // crash, fails the test.
                decodeAll(corrupt);
            } catch (const EZxImageError &) {
                ++refused;
            }
        }
    }
    // Some flips still yield a valid document (for instance, 0x20 on an ASCII letter inside a text
    // value), so only at least one refusal is required.
    QVERIFY(refused > 0);
}

void TestZxDatasetImage::writerRefusesWhatWouldNotReadBack()
{
    // An image writer that announces one table; BeginTable below announces one row, and EndTable
    // compares the row count against it.
    TZxImageWriter writer(TZxImageKind::Image, 1);
    writer.BeginTable(QStringLiteral("iqUsers"), usersFields(), 1);
    QVariantList row(usersFields().size());
    row[0] = QStringLiteral("u1");
    row[4] = QString(33, u'a'); // password: 32 characters at most
    try {
        // The conversion error names the table, the row number counted from 1, and the column.
        writer.WriteRow(row);
        QFAIL("an oversized text was written");
    } catch (const EConvertError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("'iqUsers', строка 1")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("'password'")), qPrintable(error.message()));
    }
    // A row one value short, a change on an image writer, and ending with a row still owed are
    // each refused.
    QVERIFY_THROWS_EXCEPTION(EZxDatasetError, writer.WriteRow(row.mid(1)));
    QVERIFY_THROWS_EXCEPTION(EZxDatasetError, writer.WriteChange({TZxRowState::Inserted, {}, row}));
    QVERIFY_THROWS_EXCEPTION(EZxDatasetError, writer.EndTable()); // one row announced, none written
    // 32 characters, exactly the column's size.
    row[4] = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    writer.WriteRow(row);
    // A second row beyond the single announced row is refused.
    QVERIFY_THROWS_EXCEPTION(EZxDatasetError, writer.WriteRow(row));
    writer.EndTable();
    const QByteArray image = writer.Finish();
    // The refused rows left no trace: the image holds the one valid row.
    QCOMPARE(TZxDatasetContainer::FromImage(image).Table(QStringLiteral("iqUsers")).Rows.size(), 1);

    // A change-stream writer, created without counts for tables or changes.
    TZxImageWriter changes(TZxImageKind::Changes);
    changes.BeginTable(QStringLiteral("iqUsers"), usersFields());
    // Unchanged rows are not written to a change stream.
    QVERIFY_THROWS_EXCEPTION(EZxDatasetError, changes.WriteChange({TZxRowState::Unchanged, row, row}));
    QVariantList bad = row;
    bad[3] = QStringLiteral("yes");
    // Column 3 cannot take the text "yes", so the whole change is refused with a conversion error.
    QVERIFY_THROWS_EXCEPTION(EConvertError, changes.WriteChange({TZxRowState::Modified, row, bad}));
    changes.WriteChange({TZxRowState::Deleted, row, {}});
    changes.EndTable();
    TZxChangeStreamReader reader(changes.Finish());
    QVERIFY(reader.NextTable());
    TZxRowChange change;
    QVERIFY(reader.NextChange(change));
    QCOMPARE(change.State, TZxRowState::Deleted);
    QVERIFY(!reader.NextChange(change)); // the refused change left nothing behind
}

int main(int argc, char **argv)
{
    // Offsets with seconds (1899) and summer time (2010) are where date-time encodings go
    // wrong, so the test runs in a zone that has both.
    qputenv("TZ", "Europe/Moscow");
    // Created after TZ is set, so every local QDateTime in the tests uses that zone.
    QCoreApplication app(argc, argv);
    TestZxDatasetImage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_zxdatasetimage.moc"
