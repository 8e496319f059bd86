// Our .xls writer, read back with FreeXL.
#include "core/base/XlsReader.h"
#include "core/base/XlsWriter.h"

#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestXls : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void cellsComeBackExactly()
    {
        XlsWriter w;
        w.setSheetName(u"SPZLGL"_s);
        w.setTitles({u"商品编码"_s, u"商品名称"_s, u"单价"_s, u"数量"_s, u"入职日期"_s, u"备注"_s});
        w.addRow({u"S00001"_s, u"不锈钢螺丝 M3"_s, 12.3456, 5, QDate(2024, 3, 15), QVariant()});
        w.addRow({u"S00002"_s, u"不锈钢螺丝 M3"_s, -0.5, 0, QDate(1999, 12, 31), u"带\"引号\"和'单引号'"_s});
        w.addRow({u"S00003"_s, QString(), 1e9, 2.5, QVariant(), u"Ω 😀 €"_s});
        const QString file = m_dir.filePath(u"a.xls"_s);
        QVERIFY(w.save(file));
        XlsReader r;
        QVERIFY2(r.read(file), qPrintable(r.errorString()));
        QCOMPARE(r.sheets().size(), 1);
        const XlsSheet &s = r.sheets()[0];
        QCOMPARE(s.name, u"SPZLGL"_s);
        QCOMPARE(s.rows.size(), 4);
        QCOMPARE(s.rows[0][0].toString(), u"商品编码"_s);
        QCOMPARE(s.rows[0][4].toString(), u"入职日期"_s);
        QCOMPARE(s.rows[1][1].toString(), u"不锈钢螺丝 M3"_s);
        QCOMPARE(s.rows[1][2].toDouble(), 12.3456);
        QCOMPARE(s.rows[1][3].toDouble(), 5.0);
        QCOMPARE(s.rows[1][4].toDate(), QDate(2024, 3, 15));
        QVERIFY(!s.rows[1][5].isValid());
        QCOMPARE(s.rows[2][2].toDouble(), -0.5);
        QCOMPARE(s.rows[2][4].toDate(), QDate(1999, 12, 31));
        QCOMPARE(s.rows[2][5].toString(), u"带\"引号\"和'单引号'"_s);
        QVERIFY(!s.rows[3][1].isValid());
        QCOMPARE(s.rows[3][2].toDouble(), 1e9);
        QCOMPARE(s.rows[3][5].toString(), u"Ω 😀 €"_s);
        // The compound document starts with its signature.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(8).toHex(), QByteArray("d0cf11e0a1b11ae1"));
    }

    // Formula cells come back as the results stored beside them: a number (here =C2*1.2, the
    // tokens a spreadsheet program writes), a text, an error and an empty text.
    void formulaResults()
    {
        QByteArray times12;
        times12.append(char(0x24));                       // tRef C2, relative
        times12.append(QByteArray::fromHex("0100"));      // row 1
        times12.append(QByteArray::fromHex("02c0"));      // column 2
        times12.append(char(0x1F));                       // tNum 1.2
        double twelve = 1.2;
        times12.append(reinterpret_cast<const char *>(&twelve), 8);
        times12.append(char(0x05));                       // tMul
        XlsWriter w;
        w.setTitles({u"编码"_s, u"名称"_s, u"进价"_s, u"售价"_s});
        w.addRow({u"A1"_s, QVariant::fromValue(XlsFormula{u"螺丝 M3×8"_s, -1, {}}), 10.5,
                  QVariant::fromValue(XlsFormula{12.6, -1, times12})});
        w.addRow({u"A2"_s, QVariant::fromValue(XlsFormula{QString(), -1, {}}), 0,
                  QVariant::fromValue(XlsFormula{{}, 0x07, {}})});
        const QString file = m_dir.filePath(u"f.xls"_s);
        QVERIFY(w.save(file));
        XlsReader r;
        QVERIFY2(r.read(file), qPrintable(r.errorString()));
        const XlsSheet &s = r.sheets().at(0);
        QCOMPARE(s.rows.size(), 3);
        QCOMPARE(s.rows[1][1], QVariant(u"螺丝 M3×8"_s));
        QCOMPARE(s.rows[1][3].typeId(), QMetaType::Double);
        QCOMPARE(s.rows[1][3].toDouble(), 12.6);
        QCOMPARE(s.rows[2][1].toString(), QString());
        QCOMPARE(s.rows[2][3], QVariant(u"#DIV/0!"_s));
    }

    // Damaged compound documents are refused with a reason, never read as empty sheets.
    void brokenCompoundDocuments()
    {
        XlsWriter w;
        w.setTitles({u"编码"_s});
        w.addRow({QVariant::fromValue(XlsFormula{1.0, -1, {}})});
        QByteArray doc = XlsWriter::compoundDocument(w.workbookStream());
        XlsCellValues cells;
        QString why;
        QVERIFY(ReadXlsFormulaResults(doc, &cells, &why));
        QCOMPARE(cells.size(), 1);
        QCOMPARE(cells.first().name, u"Sheet1"_s);
        QCOMPARE(cells.first().cells.value(1u << 16).toDouble(), 1.0);
        // The directory's start sector points past the end of the file.
        QByteArray outside = doc;
        qToLittleEndian<quint32>(0x00FFFFFF, outside.data() + 0x30);
        QVERIFY(!ReadXlsFormulaResults(outside, &cells, &why));
        QCOMPARE(why, u"扇区链无效。"_s);
        // The workbook's chain loops back on itself.
        QByteArray loop = doc;
        const qsizetype fatAt = (qsizetype(qFromLittleEndian<quint32>(loop.constData() + 0x4C)) + 1) * 512;
        qToLittleEndian<quint32>(0, loop.data() + fatAt + 4 * 3);
        QVERIFY(!ReadXlsFormulaResults(loop, &cells, &why));
        QVERIFY(!ReadXlsFormulaResults(QByteArray("PK\x03\x04"), &cells, &why));
        QCOMPARE(why, u"不是复合文档。"_s);
    }

    // Records cut short or running past the stream's end, as a hostile file has them: read
    // as far as they go, never past them, and never in circles.
    void hostileRecords()
    {
        XlsWriter w;
        w.setTitles({u"名称"_s});
        w.addRow({QVariant::fromValue(XlsFormula{u"螺丝"_s, -1, {}})});
        const QByteArray wb = w.workbookStream();
        // The text result's record: its header, then one byte where the text should be.
        const qsizetype at = wb.indexOf(QByteArray::fromHex("0702"));
        QVERIFY(at > 0);
        const QByteArray shortString = wb.left(at) + QByteArray::fromHex("07020100") + QByteArray(1, '\x05')
                                       + QByteArray::fromHex("0a000000");
        XlsCellValues cells;
        QString why;
        QVERIFY(ReadXlsFormulaResults(XlsWriter::compoundDocument(shortString), &cells, &why));
        QCOMPARE(cells.first().cells.value(1u << 16).toString(), QString());
        // A shared formula's record whose length runs past the end.
        const QByteArray runaway = wb.left(at) + QByteArray::fromHex("bc04ffff");
        QVERIFY(ReadXlsFormulaResults(XlsWriter::compoundDocument(runaway), &cells, &why));
        QVERIFY(IsFormulaWithoutResult(cells.first().cells.value(1u << 16)));
    }

    void manyStringsSpanContinueRecords()
    {
        // Long and many strings force the shared-string table over several records, with
        // strings split between them.
        XlsWriter w;
        w.setTitles({u"名称"_s, u"说明"_s});
        QString longText;
        for (int i = 0; i < 3000; ++i)
            longText += QChar(char16_t(0x4E00 + i % 500));
        for (int i = 0; i < 3000; ++i)
            w.addRow({u"商品%1"_s.arg(i), i % 100 == 0 ? longText + QString::number(i) : u"说明%1"_s.arg(i % 7)});
        const QString file = m_dir.filePath(u"b.xls"_s);
        QVERIFY(w.save(file));
        XlsReader r;
        QVERIFY(r.read(file));
        const XlsSheet &s = r.sheets()[0];
        QCOMPARE(s.rows.size(), 3001);
        for (int i = 0; i < 3000; ++i) {
            QCOMPARE(s.rows[i + 1][0].toString(), u"商品%1"_s.arg(i));
            QCOMPARE(s.rows[i + 1][1].toString(),
                     i % 100 == 0 ? longText + QString::number(i) : u"说明%1"_s.arg(i % 7));
        }
    }

    void largeExportContinuesOnMoreSheets()
    {
        // Over 65,536 rows: the file grows past what the header's FAT list covers (DIFAT
        // sectors) and the rows continue on a second sheet with the titles again.
        XlsWriter w;
        w.setSheetName(u"KCMX"_s);
        w.setTitles({u"编码"_s, u"数量"_s, u"名称"_s, u"备注"_s});
        const int n = 70000;
        w.reserve(n);
        for (int i = 0; i < n; ++i)
            w.addRow({u"S%1"_s.arg(i, 6, 10, QChar(u'0')), double(i), u"商品名称商品名称%1"_s.arg(i),
                      u"这是一段比较长的备注说明文字，用来让文件超过七兆字节：%1"_s.arg(i)});
        const QString file = m_dir.filePath(u"c.xls"_s);
        QVERIFY(w.save(file));
        QVERIFY(QFileInfo(file).size() > 109 * 128 * 512);
        XlsReader r;
        QVERIFY2(r.read(file), qPrintable(r.errorString()));
        QCOMPARE(r.sheets().size(), 2);
        QCOMPARE(r.sheets()[1].name, u"KCMX_2"_s);
        QCOMPARE(r.sheets()[0].rows.size(), XlsWriter::kMaxRows);
        QCOMPARE(r.sheets()[1].rows.size(), n - (XlsWriter::kMaxRows - 1) + 1);
        QCOMPARE(r.sheets()[1].rows[0][2].toString(), u"名称"_s);
        QCOMPARE(r.sheets()[1].rows.last()[0].toString(), u"S069999"_s);
        QCOMPARE(r.sheets()[1].rows.last()[1].toDouble(), 69999.0);
        QCOMPARE(r.sheets()[0].rows[65535][2].toString(), u"商品名称商品名称65534"_s);
        QCOMPARE(r.sheets()[1].rows.last()[3].toString(), u"这是一段比较长的备注说明文字，用来让文件超过七兆字节：69999"_s);
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << u"SPZLGL"_s << u"SPZLGL"_s;
        QTest::newRow("question marks") << u"SP??GL"_s << u"SP__GL"_s;
        QTest::newRow("long") << QString(40, u'A') << QString(31, u'A');
        QTest::newRow("empty") << QString() << u"Sheet1"_s;
        QTest::newRow("slashes") << u"a/b\\c[d]"_s << u"a_b_c_d_"_s;
    }
    void sheetNames()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(XlsWriter::cleanSheetName(in), out);
    }

    void unwritableFolder()
    {
        XlsWriter w;
        w.setTitles({u"A"_s});
        QVERIFY(!w.save(m_dir.filePath(u"no/such/dir/x.xls"_s)));
        QVERIFY(!w.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestXls)
#include "tst_xls.moc"
