/*
 * Runs the import dialogs from a workbook on disk to the rows in the database. A test writes a
 * small .xls or .xlsx into a temporary directory, opens it in a dialog, maps target columns to
 * sheet titles and starts the import, then compares the message caught by the scripted prompter
 * and the stored rows. The .xls files come from XlsWriter, while the .xlsx files are put together
 * part by part, so they can also hold content a normal writer would not produce. For the memory
 * tests the program starts itself again as a child that reads one workbook under a capped address
 * space and answers through its exit code and standard output.
 */
#include "Fixture.h"
#include "MemoryCap.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "TestPaths.h"
#include "core/base/ImCode.h"
#include "core/base/XlsReader.h"
#include "core/base/XlsWriter.h"
#include "core/store/AppState.h"
#include "ui/masterdata/Unit_ExcelImport.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QLabel>
#include <QtTest>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <QProcess>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Returns the path, or an empty string when saving fails, so a failed save shows up as a workbook
// that cannot be opened. The titles take sheet row 1, which makes the first data row number 2 in
// the dialogs' messages.
QString makeXls(const QString &path, const QStringList &titles, const QList<QVector<QVariant>> &rows)
{
    XlsWriter w;
    w.setSheetName(u"Sheet1"_s);
    w.setTitles(titles);
    for (const auto &r : rows)
        w.addRow(r);
    return w.save(path) ? path : QString();
}

// Writes one part from start to end. The archive takes one open part at a time, so this one is
// closed before the next begins, and the zip error is read after the close because closing can
// fail too.
bool WriteZipPart(QuaZip &zip, const QString &name, const QByteArray &bytes)
{
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    return ok && f.getZipError() == ZIP_OK;
}

// A workbook as a spreadsheet program writes it: sheets with their cells' XML, the shared
// strings, and styles where 1 is the built-in date format 14 and 2 a custom "yyyy/m/d".
bool WriteXlsx(const QString &path, const QList<QPair<QString, QByteArray>> &sheets, const QStringList &strings,
               const QByteArray &rawSharedStrings = {})
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // Puts the XML declaration in front of each part, so the fragments passed in, the raw shared
    // strings included, must not bring their own.
    auto part = [&zip](const QString &name, const QByteArray &xml) {
        return WriteZipPart(zip, name, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + xml);
    };
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rns = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    QByteArray types = "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    QByteArray book = "<workbook " + ns + " " + rns + "><workbookPr/><sheets>";
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    bool ok = part(u"[Content_Types].xml"_s, types);
    for (int i = 0; i < sheets.size(); ++i) {
        // The same number ties three places together: the sheet's rId in the workbook, the
        // relationship of that id and the part sheetN.xml. Sheet names go in unescaped, so callers
        // must pass names without XML markup characters.
        const QByteArray n = QByteArray::number(i + 1);
        book += "<sheet name=\"" + sheets[i].first.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        ok = ok && part(u"xl/worksheets/sheet%1.xml"_s.arg(i + 1),
                        "<worksheet " + ns + "><sheetData>" + sheets[i].second + "</sheetData></worksheet>");
    }
    QByteArray sst = "<sst " + ns + " count=\"" + QByteArray::number(strings.size()) + "\">";
    // A cell with t="s" holds a position in this list, counted from 0, so the order of the strings
    // matters to the sheets' XML. Escaping keeps characters such as & and < from breaking the
    // part.
    for (const QString &s : strings)
        sst += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
    // A raw shared strings part replaces the built one entirely, which lets a caller store a
    // malformed table. After the first part that fails, the remaining ones are skipped.
    ok = ok && part(u"xl/workbook.xml"_s, book + "</sheets></workbook>")
         && part(u"xl/_rels/workbook.xml.rels"_s, rels + "</Relationships>")
         && part(u"xl/sharedStrings.xml"_s, rawSharedStrings.isEmpty() ? sst + "</sst>" : rawSharedStrings)
         && part(u"xl/styles.xml"_s, "<styleSheet " + ns + "><numFmts count=\"1\"><numFmt numFmtId=\"164\" "
                                     "formatCode=\"yyyy/m/d;@\"/></numFmts><cellXfs count=\"3\"><xf numFmtId=\"0\"/>"
                                     "<xf numFmtId=\"14\" applyNumberFormat=\"1\"/><xf numFmtId=\"164\" "
                                     "applyNumberFormat=\"1\"/></cellXfs></styleSheet>");
    // Closing writes the archive's directory, so success is known only after it.
    zip.close();
    return ok && zip.getZipError() == ZIP_OK;
}


// Reads a workbook in a child process (this program again, see main) whose address space is
// capped at what it takes when it starts plus capMb: 0 when refused as too large, 1 when
// read, 2 on another refusal, 3 when memory ran out first (the child died).
int ReadInCappedChild(const QString &file, qint64 capMb, QString *why = nullptr)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {u"--read-capped"_s, file, QString::number(capMb)});
    // Also false when the child could not start. The child is killed and waited for, so it doesn't
    // outlive the call, and -1 matches none of the results callers expect.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    // Replaces the caller's text with the child's whole output, which is the reader's error
    // message and is empty after a read without one.
    if (why)
        *why = QString::fromUtf8(child.readAllStandardOutput());
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 3;
}

// The child's side of ReadInCappedChild: the exit code carries the kind of result and standard
// output the reader's message, in the UTF-8 the parent decodes.
int ReadCapped(const char *file, const char *capMb)
{
    // Set before the reader exists, so whatever it allocates counts against the cap.
    CapAddressSpace(std::atol(capMb));
    XlsReader r;
    const bool ok = r.read(QString::fromLocal8Bit(file));
    std::fputs(r.errorString().toUtf8().constData(), stdout);
    // The too-large refusal is recognised by the opening words of its message, so rewording that
    // message in the reader turns the result from 0 into 2.
    return ok ? 1 : r.errorString().startsWith(u"工作簿太大"_s) ? 0 : 2;
}

// An .xlsx whose workbook lists one sheet part under many names.
bool WriteRepeatedXlsx(const QString &path, const QByteArray &sheetXml, int listings, qint64 cellDigits = 0)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    auto part = [&zip](const QString &name, const QByteArray &xml) { return WriteZipPart(zip, name, xml); };
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    QByteArray book = "<workbook " + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                      "relationships\"><sheets>";
    // Each listing has its own name and sheetId but the same relationship id, so a single stored
    // part stands behind them all: sheet1.xml normally, sheet2.xml when cellDigits is above 0.
    for (int i = 0; i < listings; ++i)
        book += "<sheet name=\"S" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i + 1)
                + "\" r:id=\"rId" + (cellDigits > 0 ? "2" : "1") + "\"/>";
    // Just the workbook, its relationships and the sheet are written, without shared strings or
    // styles, so the cells passed in have to use inline strings or plain numbers.
    bool ok = part(u"xl/workbook.xml"_s, book + "</sheets></workbook>")
              && part(u"xl/_rels/workbook.xml.rels"_s,
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                      "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/></Relationships>")
              && part(u"xl/worksheets/sheet1.xml"_s, "<worksheet " + ns + "><sheetData>" + sheetXml + "</sheetData></worksheet>");
    if (ok && cellDigits > 0) {
        // One cell whose value unpacks to cellDigits digits, written piece by piece.
        QuaZipFile f(&zip);
        ok = f.open(QIODevice::WriteOnly, QuaZipNewInfo(u"xl/worksheets/sheet2.xml"_s));
        ok = ok && f.write("<worksheet " + ns + "><sheetData><row r=\"1\"><c><v>") > 0;
        // One MiB of digits is written over and over, so the test itself never holds the whole
        // value. The total rounds up to full pieces: 300 MiB takes exactly 300 writes.
        const QByteArray piece(1 << 20, '1');
        for (qint64 n = 0; ok && n < cellDigits; n += piece.size())
            ok = f.write(piece) == piece.size();
        ok = ok && f.write("</v></c></row></sheetData></worksheet>") > 0;
        f.close();
        ok = ok && f.getZipError() == ZIP_OK;
    }
    zip.close();
    return ok && zip.getZipError() == ZIP_OK;
}

// Watches the dialog while the rows go in.
class WatchingSink : public ProgressSink
{
public:
    // Installs itself as the current progress sink and keeps the one it displaced. It holds a
    // plain pointer to the dialog, so it must be declared after the dialog and be destroyed first.
    explicit WatchingSink(QWidget *dlg) : m_dlg(dlg), m_prev(SetProgressSink(this)) {}
    // Puts the earlier sink back, so progress reports made after the test don't reach a destroyed
    // object.
    ~WatchingSink() override { SetProgressSink(m_prev); }
    void begin(const QString &, const QString &) override {}
    // Called from inside the import for each progress text, which is the moment to see whether the
    // user could press anything.
    void setText(const QString &text) override
    {
        ++steps;
        texts << text;
        auto *yes = m_dlg->findChild<QPushButton *>(u"btnYes"_s);
        auto *close = m_dlg->findChild<QPushButton *>(u"btnClose"_s);
        if (yes->isEnabled() || close->isEnabled())
            usable = true;
    }
    void end() override {}
    int steps = 0;
    QStringList texts;
    // Once true it stays true, so a button enabled at a single step is enough to fail the test.
    bool usable = false;

private:
    QWidget *m_dlg;
    ProgressSink *m_prev;
};

} // namespace

// The three import dialogs on small workbooks made here, .xls and .xlsx.
class TestImport : public QObject, public TestFixture
{
    Q_OBJECT
    QTemporaryDir m_dir;

    int count(const char *table) { return one(u"SELECT COUNT(*) FROM "_s + QLatin1StringView(table)).toInt(); }

    // Opens the workbook in the dialog and maps each target column to the sheet column of the
    // same title.
    void prepare(TfrmExcelImport &dlg, const QString &file, const QList<QPair<QString, QString>> &map)
    {
        // A failed check returns from this helper only: the test is marked as failed, but its
        // remaining lines still run.
        QVERIFY(dlg.openWorkbook(file));
        for (const auto &[target, title] : map)
            QVERIFY2(dlg.mapColumn(target, title), qPrintable(target));
    }

    // Builds a product workbook with the five titles kProductMap refers to. Rows may be shorter
    // than the titles; the cells they leave out are empty.
    QString productSheet(const QList<QVector<QVariant>> &rows)
    {
        return makeXls(m_dir.filePath(u"p%1.xls"_s.arg(++m_files)), {u"编码"_s, u"名称"_s, u"进价"_s, u"下限"_s, u"备注"_s},
                       rows);
    }
    // Gives each product workbook its own file name. The directory lives as long as the test
    // object, so without it a later sheet would overwrite an earlier one.
    int m_files = 0;
    const QList<QPair<QString, QString>> kProductMap = {{u"spcode"_s, u"编码"_s},
                                                         {u"spname"_s, u"名称"_s},
                                                         {u"spinprice"_s, u"进价"_s},
                                                         {u"splow"_s, u"下限"_s},
                                                         {u"spnote"_s, u"备注"_s}};

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        // Set again before each test, since the import stores the user name with each product and
        // one test changes the price format.
        G().UserName = u"张三"_s;
        G().PriceSet = u"0.00"_s;
        G().CountSet = u"0.00"_s;
    }
    void cleanup() { tearDown(); }

    void productsFromXls()
    {
        ScriptedPrompter prompter;
        const QString file = productSheet({{u"00123"_s, u"  不锈钢螺丝 "_s, 12.345, 5, u"  带空格  "_s},
                                           {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},   // skipped
                                           {456, u"螺母😀"_s, u"7.5"_s, QVariant(), QVariant()}});
        TfrmExcelToSp dlg;
        prepare(dlg, file, kProductMap);
        // The preview shows the blank row too, so it has three rows although the import counts two
        // records. The title row is not among them.
        QCOMPARE(dlg.DBGrid->model()->rowCount(), 3);
        // A code stored as text keeps its leading zeros, while the numeric cell 456 becomes the
        // text "456" without decimals.
        QCOMPARE(dlg.DBGrid->model()->index(0, 0).data().toString(), u"00123"_s);
        QCOMPARE(dlg.DBGrid->model()->index(2, 0).data().toString(), u"456"_s);
        dlg.setClass(3, u"五金"_s);
        dlg.cbbStateBox->setCurrentText(u"停用"_s);
        dlg.show();
        Shot(&dlg, u"frmExcelToSp"_s);
        dlg.btnYesClick();
        QCOMPARE(prompter.last().text, u"本次导入操作已完成。\n共导入 2 条记录。"_s);
        QCOMPARE(prompter.last().title, u"友情提示"_s);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The price 12.345 is rounded by the format 0.00 to 12.35 and comes back with four
        // decimals as 12.3500. Name and note lose their outer blanks, unmapped amounts become 0,
        // and state, class and user come from the dialog and the settings.
        QCOMPARE(one(u"SELECT SPCODE || '|' || SPNAME || '|' || SPINPRICE || '|' || SPOUTPRICE || '|' || SPLOW || '|' || "
                     u"SPHI || '|' || CLASSID || '|' || SPSTATE || '|' || SPNOTE || '|' || SPPINPAI || '|' || OPERMAN "
                     u"FROM ZLSPINFO WHERE SPCODE = '00123'"_s),
                 u"00123|不锈钢螺丝|12.3500|0.0000|5.0000|0.0000|3|FALSE|带空格||张三"_s);
        // The code is made from the trimmed name, not from the cell's text with its blanks.
        QCOMPARE(one(u"SELECT IMCODE FROM ZLSPINFO WHERE SPCODE = '00123'"_s), MakeIMCode(u"不锈钢螺丝"_s));
        QCOMPARE(one(u"SELECT SPNAME || '|' || SPINPRICE || '|' || CLASSID || '|' || SPSTATE FROM ZLSPINFO WHERE SPCODE = '456'"_s),
                 u"螺母😀|7.5000|3|FALSE"_s);
        QVERIFY(!one(u"SELECT INPUTDATE FROM ZLSPINFO WHERE SPCODE = '456'"_s).isEmpty());
        QCOMPARE(count("ZLSPINFO"), 2);
    }

    // Every dialog offers both kinds of workbook and says what it reads.
    void filtersAndNote()
    {
        ScriptedPrompter prompter;
        TfrmExcelToSp sp;
        TfrmExcelToCustom cu;
        TfrmExceltoEmp emp;
        for (TfrmExcelImport *dlg : std::initializer_list<TfrmExcelImport *>{&sp, &cu, &emp}) {
            // No file is chosen here; the prompter records the request, and its text is the filter
            // list the dialog offered.
            dlg->btnExcel->click();
            QCOMPARE(prompter.last().kind, u"open"_s);
            QCOMPARE(prompter.last().text, u"EXCEL文件|*.xls|XLSX|*.XLSX"_s);
            auto *note = dlg->findChild<QLabel *>(u"lbNote"_s);
            QVERIFY(note);
            QVERIFY(note->text().contains(u".xlsx"_s));
            QVERIFY(!note->text().contains(u"需正确安装"_s));
        }
    }

    // A price is rounded once, from the cell's own digits, to the price format.
    void pricesRoundedOnce()
    {
        ScriptedPrompter prompter;
        G().PriceSet = u"0.000"_s;
        const QString file = productSheet({{u"A1"_s, u"甲"_s, 12.34549, QVariant(), QVariant()},
                                           {u"A2"_s, u"乙"_s, u"12.34549"_s, QVariant(), QVariant()},
                                           {u"A3"_s, u"丙"_s, 2.0005, QVariant(), QVariant()}});
        TfrmExcelToSp dlg;
        prepare(dlg, file, kProductMap);
        dlg.setClass(3, u"五金"_s);
        dlg.btnYesClick();
        QCOMPARE(prompter.last().text, u"本次导入操作已完成。\n共导入 3 条记录。"_s);
        // A1 and A2 show that a numeric and a text cell round alike. 12.34549 gives 12.345 in one
        // step; going through four decimals would give 12.3455 and then 12.346. 2.0005 rounds half
        // up to 2.001.
        QCOMPARE(one(u"SELECT LIST(SPCODE || '=' || SPINPRICE, ' ') FROM (SELECT SPCODE, SPINPRICE FROM ZLSPINFO "
                     u"ORDER BY SPCODE)"_s),
                 u"A1=12.3450 A2=12.3450 A3=2.0010"_s);
        G().PriceSet = u"0.00"_s;
        // The same check at two decimals: 2.34499 gives 2.34, while rounding to 2.345 first would
        // have ended at 2.35.
        const QString second = productSheet({{u"B1"_s, u"丁"_s, 2.34499, QVariant(), QVariant()}});
        TfrmExcelToSp again;
        prepare(again, second, kProductMap);
        again.setClass(3, u"五金"_s);
        again.btnYesClick();
        QCOMPARE(one(u"SELECT CAST(SPINPRICE AS VARCHAR(30)) FROM ZLSPINFO WHERE SPCODE = 'B1'"_s), u"2.3400"_s);
    }

    // An .xlsx: shared and inline strings, numbers, a date-styled cell, a date typed as text,
    // the second sheet; one sex, state and class for every row.
    void employeesFromXlsx()
    {
        ScriptedPrompter prompter;
        const QString file = m_dir.filePath(u"emp.xlsx"_s);
        // A cover sheet, then the sheet: shared strings (the titles, "007", names), a number,
        // a date in a built-in date style (14) and in a custom one, a date typed as text, an
        // inline string, rows given without their "r".
        const QByteArray sheet =
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
            "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>4</v></c><c r=\"B2\" t=\"s\"><v>5</v></c>"
            "<c r=\"C2\"><v>13800138000</v></c><c r=\"D2\" s=\"1\"><v>45366</v></c></row>"
            "<row r=\"3\"><c r=\"A3\"><v>8</v></c><c r=\"B3\" t=\"inlineStr\"><is><t>王五</t></is></c>"
            "<c r=\"D3\" t=\"str\"><v>2023-1-5</v></c></row>"
            "<row><c r=\"A4\"><v>9</v></c><c r=\"B4\" t=\"s\"><v>6</v></c><c r=\"D4\" s=\"2\"/></row>"
            "<row r=\"6\"><c r=\"A6\"><v>10</v></c><c r=\"B6\" t=\"s\"><v>7</v></c><c r=\"D6\" s=\"2\"><v>45000.5</v></c></row>";
        // Strings 0 to 3 are the titles, 4 is the code 007 and 5 to 7 are names; the cells marked
        // t="s" refer to these positions.
        QVERIFY(WriteXlsx(file, {{u"封面"_s, QByteArray()}, {u"职员"_s, sheet}},
                          {u"工号"_s, u"姓名"_s, u"电话"_s, u"入职"_s, u"007"_s, u"李四"_s, u"赵六"_s, u"钱七"_s}));

        TfrmExceltoEmp dlg;
        QVERIFY(dlg.openWorkbook(file));
        QCOMPARE(dlg.cbbSheet->count(), 2);
        QCOMPARE(dlg.cbbSheet->itemText(1), u"职员"_s);
        // The cover sheet has no cells, so the second sheet must be chosen before its titles can
        // be mapped.
        dlg.selectSheet(1);
        for (const auto &[target, title] : QList<QPair<QString, QString>>{
                 {u"empcode"_s, u"工号"_s}, {u"empname"_s, u"姓名"_s}, {u"empphone"_s, u"电话"_s}, {u"empindate"_s, u"入职"_s}})
            QVERIFY(dlg.mapColumn(target, title));
        dlg.setClass(2, u"仓管"_s);
        dlg.cbbSexBox->setCurrentText(u"女性"_s);
        dlg.btnYesClick();
        // Four records: the row without a number follows row 3 and counts as well, and the gap at
        // row 5 adds nothing.
        QCOMPARE(prompter.last().text, u"本次导入操作已完成。\n共导入 4 条记录。"_s);
        // Serial day 45366 is 2024-03-15, and the typed 2023-1-5 is stored as 2023-01-05. The row
        // without a phone cell is still imported, and COALESCE keeps a null phone from blanking
        // the joined text.
        QCOMPARE(one(u"SELECT LIST(EMPCODE || '|' || EMPNAME || '|' || COALESCE(EMPPHONE, '') || '|' || EMPINDATE || '|' || "
                     u"EMPSEX || '|' || EMPSTATE || '|' || CLASSID, ';') FROM (SELECT * FROM ZLEMPLOYEE WHERE EMPCODE IN "
                     u"('007', '8') ORDER BY EMPCODE)"_s),
                 u"007|李四|13800138000|2024-03-15|女性|TRUE|2;8|王五||2023-01-05|女性|TRUE|2"_s);
        // 45000 is 2023-03-15; the half day in 45000.5 is noon and is dropped, since only the date
        // is stored.
        QCOMPARE(one(u"SELECT EMPINDATE FROM ZLEMPLOYEE WHERE EMPCODE = '10'"_s), u"2023-03-15"_s);
        // An empty date cell takes the current date.
        QCOMPARE(one(u"SELECT EMPINDATE FROM ZLEMPLOYEE WHERE EMPCODE = '9'"_s),
                 QDate::currentDate().toString(u"yyyy-MM-dd"_s));
    }

    // Formula cells import the results the file stores beside them (=C2*1.2 in a price
    // column, a text formula in the name column); a formula the file holds no result for
    // refuses its row, naming the row and the column.
    void formulaCells()
    {
        ScriptedPrompter prompter;
        QByteArray times12 = QByteArray::fromHex("24010002c0") + QByteArray(1, char(0x1F));
        const double factor = 1.2;
        times12.append(reinterpret_cast<const char *>(&factor), 8);
        times12.append(char(0x05));
        // Wraps a result as a formula cell. The second member is -1 for an ordinary result; the
        // error case below passes an error code there and leaves the result empty.
        auto formula = [](const QVariant &result, const QByteArray &tokens = {}) {
            return QVariant::fromValue(XlsFormula{result, -1, tokens});
        };
        const QString file = productSheet({{u"F1"_s, formula(u"螺丝 M3"_s), formula(12.6, times12), 5, QVariant()},
                                           {u"F2"_s, u"螺母"_s, formula(0.5), QVariant(), QVariant()}});
        TfrmExcelToSp dlg;
        prepare(dlg, file, kProductMap);
        // The preview shows the stored 12.6; nothing here depends on working out the formula.
        QCOMPARE(dlg.DBGrid->model()->index(0, 2).data().toString(), u"12.6"_s);
        dlg.setClass(3, u"五金"_s);
        dlg.btnYesClick();
        QCOMPARE(prompter.last().text, u"本次导入操作已完成。\n共导入 2 条记录。"_s);
        QCOMPARE(one(u"SELECT LIST(SPCODE || '|' || SPNAME || '|' || SPINPRICE, ';') FROM (SELECT * FROM ZLSPINFO "
                     u"ORDER BY SPCODE)"_s),
                 u"F1|螺丝 M3|12.6000;F2|螺母|0.5000"_s);

        // An error result is not a number; an .xlsx formula without a value is refused.
        const QString errors = productSheet({{u"G1"_s, u"甲"_s, QVariant::fromValue(XlsFormula{{}, 0x07, {}})}});
        TfrmExcelToSp second;
        prepare(second, errors, kProductMap);
        second.setClass(3, u"五金"_s);
        second.btnYesClick();
        QCOMPARE(prompter.last().text, u"导入商品资料失败：第2行“成本单价”列的内容“#DIV/0!”不是数字。"_s);
        const QString xlsx = m_dir.filePath(u"nores.xlsx"_s);
        // Row 2 has a plain price and could be imported; row 3 has a formula without a stored
        // value. The refusal of row 3 has to take row 2 with it.
        QVERIFY(WriteXlsx(xlsx, {{u"S"_s,
                                  "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                                  "<c r=\"C1\" t=\"s\"><v>2</v></c></row>"
                                  "<row r=\"2\"><c r=\"A2\"><v>7</v></c><c r=\"B2\" t=\"s\"><v>3</v></c>"
                                  "<c r=\"C2\"><v>1</v></c></row>"
                                  "<row r=\"3\"><c r=\"A3\"><v>8</v></c><c r=\"B3\" t=\"s\"><v>3</v></c>"
                                  "<c r=\"C3\"><f>C2*1.2</f></c></row>"}},
                          {u"编码"_s, u"名称"_s, u"进价"_s, u"乙"_s}));
        TfrmExcelToSp third;
        prepare(third, xlsx, {{u"spcode"_s, u"编码"_s}, {u"spname"_s, u"名称"_s}, {u"spinprice"_s, u"进价"_s}});
        third.setClass(3, u"五金"_s);
        third.btnYesClick();
        QCOMPARE(prompter.last().kind, u"error"_s);
        QCOMPARE(prompter.last().text, u"导入商品资料失败：第3行“成本单价”列是公式，文件中没有保存它的计算结果。"
                                       u"请在表格程序中打开并保存该文件后再导入。"_s);
        // Still the two products of the first import: neither of the two refused workbooks left a
        // row behind.
        QCOMPARE(count("ZLSPINFO"), 2);
    }

    void unitsFromXls()
    {
        ScriptedPrompter prompter;
        const QString file = makeXls(m_dir.filePath(u"u.xls"_s), {u"编号"_s, u"单位"_s, u"联系人"_s},
                                     {{u"K1"_s, u"东方五金"_s, u"王经理"_s}});
        TfrmExcelToCustom dlg;
        prepare(dlg, file, {{u"cuscode"_s, u"编号"_s}, {u"cusname"_s, u"单位"_s}, {u"cusman"_s, u"联系人"_s}});
        dlg.setClass(4, u"供应商"_s);
        dlg.btnYesClick();
        QCOMPARE(prompter.last().text, u"本次导入操作已完成。\n共导入 1 条记录。"_s);
        // The money columns were not mapped and start at 0, and the state keeps the dialog's
        // preset, stored as TRUE.
        QCOMPARE(one(u"SELECT CUSNAME || '|' || CUSMAN || '|' || YSMONEY || '|' || YFMONEY || '|' || CLASSID || '|' || "
                     u"CUSSTATE FROM ZLCUSTOM WHERE CUSCODE = 'K1'"_s),
                 u"东方五金|王经理|0.0000|0.0000|4|TRUE"_s);
    }

    // Whatever stops an import, nothing of it is written and the dialog closes.
    void refusedImports_data()
    {
        // Each row gives the sheet's rows, the kind of message expected and its text. Row numbers
        // in the texts are sheet rows: the second data row is row 3, because the titles take row
        // 1.
        QTest::addColumn<QList<QVector<QVariant>>>("rows");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString emptyCode = u"编码列有空值，不能导入，请打开EXCEL文件填写好编码列的内容。"_s;
        const QString emptyName = u"EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。"_s;
        using Rows = QList<QVector<QVariant>>;
        // The first row is valid, so an empty code further down must stop the whole import, not
        // just its own row.
        QTest::newRow("last code empty") << Rows{{u"A1"_s, u"甲"_s}, {QVariant(), u"乙"_s}} << u"info"_s << emptyCode;
        QTest::newRow("code of blanks") << Rows{{u"A1"_s, u"甲"_s}, {u"   "_s, u"乙"_s}} << u"info"_s << emptyCode;
        QTest::newRow("name empty") << Rows{{u"A1"_s, QVariant()}} << u"warning"_s << emptyName;
        // left(1) keeps only the first blank of the literal; a name made of blanks counts as
        // empty.
        QTest::newRow("name of blanks") << Rows{{u"A1"_s, u" 　"_s.left(1)}} << u"warning"_s << emptyName;
        QTest::newRow("price is text") << Rows{{u"A1"_s, u"甲"_s, 1}, {u"A2"_s, u"乙"_s, u"abc"_s}} << u"error"_s
                                       << u"导入商品资料失败：第3行“成本单价”列的内容“abc”不是数字。"_s;
        QTest::newRow("negative price") << Rows{{u"A1"_s, u"甲"_s, -1.5}} << u"error"_s
                                        << u"导入商品资料失败：第2行“成本单价”列的数值不能为负数：-1.5"_s;
        // The limit is text in the sheet, so it has to be turned into a number before its sign can
        // be refused.
        QTest::newRow("negative limit") << Rows{{u"A1"_s, u"甲"_s, 1, u"-2"_s}} << u"error"_s
                                        << u"导入商品资料失败：第2行“库存下限”列的数值不能为负数：-2"_s;
        QTest::newRow("price too large") << Rows{{u"A1"_s, u"甲"_s, 1e20}} << u"error"_s
                                         << u"导入商品资料失败：第2行“成本单价”列的数值“1e+20”超出范围。"_s;
        // One character over the limit of 1000; the name in the next case is likewise one over its
        // 500.
        QTest::newRow("text too long") << Rows{{u"A1"_s, u"甲"_s, 1, 1, QString(1001, u'长')}} << u"error"_s
                                       << u"导入商品资料失败：第2行“备注”列的内容超过1000个字符。"_s;
        QTest::newRow("name longer than a stock row holds")
            << Rows{{u"A1"_s, QString(501, u'长')}} << u"error"_s
            << u"导入商品资料失败：第2行“商品名称”列的内容超过500个字符。"_s;
        // The codes stand in rows 2, 3 and 4, and the later of the two equal ones, in row 4, is
        // the one reported.
        QTest::newRow("code twice in the sheet")
            << Rows{{u"A1"_s, u"甲"_s}, {u"A2"_s, u"乙"_s}, {u"A1"_s, u"丙"_s}} << u"error"_s
            << u"导入商品资料失败：第4行的编码“A1”已经存在（系统中已有，或在表格前面的行中重复）。"_s;
        // The emoji in the name of row 2 is accepted; it is the code in row 3 that stops the
        // import.
        QTest::newRow("code with an emoji") << Rows{{u"A1"_s, u"甲😀"_s}, {u"A😀"_s, u"乙"_s}} << u"error"_s
                                            << u"导入商品资料失败：第3行：“A😀”中有表情符号等特殊字符，保存后将无法再按它查找，请改用其他文字。"_s;
        QTest::newRow("code already stored") << Rows{{u"A1"_s, u"甲"_s}, {u"S0"_s, u"乙"_s}} << u"error"_s
                                             << u"导入商品资料失败：第3行的编码“S0”已经存在（系统中已有，或在表格前面的行中重复）。"_s;
    }
    void refusedImports()
    {
        QFETCH(QList<QVector<QVariant>>, rows);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        ScriptedPrompter prompter;
        // Stored before each case. The case "code already stored" collides with it, and the count
        // at the end expects it to be the only product.
        makeProduct(u"S0"_s, u"原有"_s);
        TfrmExcelToSp dlg;
        prepare(dlg, productSheet(rows), kProductMap);
        dlg.setClass(1, u"类"_s);
        dlg.btnYesClick();
        QCOMPARE(prompter.last().kind, kind);
        // A message ending in a colon is compared as a beginning only, and then some detail must
        // follow it; any other message must match in full.
        if (message.endsWith(u'：'))
            QVERIFY2(prompter.last().text.startsWith(message) && prompter.last().text.size() > message.size(),
                     qPrintable(prompter.last().text));
        else
            QCOMPARE(prompter.last().text, message);
        // Only S0 remains, so valid rows ahead of the refused one were not kept either.
        QCOMPARE(count("ZLSPINFO"), 1);
        // Accepted here only means that the dialog has closed; a refused import ends with the same
        // result as a successful one.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void emptySheetCommits()
    {
        ScriptedPrompter prompter;
        TfrmExcelToSp dlg;
        // The workbook has its title row and nothing else, which counts as a completed import of 0
        // records, not as an error.
        prepare(dlg, productSheet({}), kProductMap);
        dlg.setClass(1, u"类"_s);
        dlg.btnYesClick();
        QCOMPARE(prompter.last().text, u"本次导入操作已完成。\n共导入 0 条记录。"_s);
        QCOMPARE(count("ZLSPINFO"), 0);
    }

    // The boxes a run needs, in each dialog's order; the dialog stays open.
    void requiredBoxes()
    {
        ScriptedPrompter prompter;
        const QString file = productSheet({{u"A1"_s, u"甲"_s}});
        TfrmExcelToSp sp;
        QVERIFY(sp.openWorkbook(file));
        // The boxes are checked one at a time in the order code, name, class. Each press reports
        // the first one still unset, and the test then fills it to reach the next.
        sp.btnYesClick();
        QCOMPARE(prompter.last().text, u"请选择商品编码对应的EXCEL列。"_s);
        QVERIFY(sp.mapColumn(u"spcode"_s, u"编码"_s));
        sp.btnYesClick();
        QCOMPARE(prompter.last().text, u"请选择商品名称对应的EXCEL列。"_s);
        QVERIFY(sp.mapColumn(u"spname"_s, u"名称"_s));
        sp.btnYesClick();
        QCOMPARE(prompter.last().text, u"请选择本次导入的分类，如没有选择，请新建好对应的分类再导。"_s);
        QCOMPARE(prompter.last().title, u"系统警告"_s);
        // The result is still 0, so the dialog was not accepted and can be used further.
        QCOMPARE(sp.result(), 0);
        QCOMPARE(count("ZLSPINFO"), 0);

        TfrmExcelToCustom cu;
        // No workbook is open in this dialog; the missing code column is reported all the same.
        cu.btnYesClick();
        QCOMPARE(prompter.last().text, u"请选择客户编码对应的EXCEL列。"_s);
        TfrmExceltoEmp emp;
        QVERIFY(emp.openWorkbook(file));
        emp.btnYesClick();
        QCOMPARE(prompter.last().text, u"请选择工号对应的EXCEL列。"_s);
        // The sheet is a product workbook: a target can be mapped to any title the sheet has,
        // whatever the column's own label says.
        QVERIFY(emp.mapColumn(u"empcode"_s, u"编码"_s));
        emp.btnYesClick();
        QCOMPARE(prompter.last().text, u"请选择姓名对应的EXCEL列。"_s);
        // Every box takes no typing.
        for (QComboBox *box : emp.findChildren<QComboBox *>())
            QVERIFY2(!box->isEditable(), qPrintable(box->objectName()));
        QCOMPARE(emp.cbbSexBox->currentText(), u"男性"_s);
        QCOMPARE(emp.cbbStateBox->currentText(), u"在职"_s);
    }

    // The window cannot be used while the rows go in.
    void windowLockedWhileImporting()
    {
        ScriptedPrompter prompter;
        QList<QVector<QVariant>> rows;
        for (int i = 0; i < 500; ++i) {
            rows.append({u"C%1"_s.arg(i), u"商品%1"_s.arg(i), 1});
            // Adds a blank row at i = 0, 10, 20 and so on, 50 in all, so the sheet has 550 data
            // rows of which 500 hold products.
            if (i % 10 == 0)
                rows.append({QVariant(), QVariant(), QVariant()});   // empty rows are not counted
        }
        TfrmExcelToSp dlg;
        prepare(dlg, productSheet(rows), kProductMap);
        dlg.setClass(1, u"类"_s);
        // Installed after the workbook is open, so it hears the progress of the import only, and
        // declared after the dialog it looks into.
        WatchingSink sink(&dlg);
        dlg.btnYesClick();
        QVERIFY(sink.steps >= 2);
        QVERIFY(!sink.usable);
        QCOMPARE(count("ZLSPINFO"), 500);
        // The total counts filled rows only: the last text says 500/500, and no text may give 550
        // as the total.
        QVERIFY2(sink.texts.contains(u"正在导入数据...（500/500）"_s), qPrintable(sink.texts.join(u'|')));
        for (const QString &t : std::as_const(sink.texts))
            QVERIFY2(!t.contains(u"/550）"_s), qPrintable(t));
    }


    // One memory budget for a whole workbook, whatever its sheets claim or repeat: hostile
    // workbooks are refused in words before they take the memory (a child process with its
    // address space capped would die otherwise), and a sheet of a million rows is read
    // within it.
    void workbookBudget()
    {
        // The budget counts what the cells cost; the address space the allocator reserves
        // around them is about twice that.
        constexpr qint64 kCapMb = 3072;
        const QString refusal = u"工作簿太大（读取需要超过1024 MB内存），不能导入。请把数据分成几个较小的工作簿再导入。"_s;
        // .xls: eight sheets that declare 65,536 rows of 256 columns each.
        XlsWriter w;
        w.setTitles({u"编码"_s});
        // Each sheet gives one row to the titles, which leaves kMaxRows - 1 for data, and the
        // writer goes on to a further sheet when one is full. This count therefore fills seven
        // sheets and all but one row of the eighth.
        for (int i = 0; i < 8 * (XlsWriter::kMaxRows - 1) - 1; ++i)
            w.addRow({double(i)});
        QByteArray book = w.workbookStream();
        int declared = 0;
        // Walks the stream record by record: two bytes of type, two of length, then the data, both
        // numbers little-endian.
        for (qsizetype at = 0; at + 4 <= book.size();) {
            const quint16 type = qFromLittleEndian<quint16>(book.constData() + at);
            const quint16 len = qFromLittleEndian<quint16>(book.constData() + at + 2);
            if (type == 0x0200 && len == 14) {   // DIMENSIONS
                // In this record the end row stands 4 bytes into the data and the end column 10
                // bytes in. The sheets hold one column, but now claim 65536 x 256 = 16,777,216
                // cells each, about 134 million over eight sheets.
                qToLittleEndian<quint32>(65536, book.data() + at + 4 + 4);
                qToLittleEndian<quint16>(256, book.data() + at + 4 + 10);
                ++declared;
            }
            at += 4 + len;
        }
        // Confirms that there really are eight sheets and that each one was changed; otherwise the
        // claimed size would be smaller than intended.
        QCOMPARE(declared, 8);
        const QString xls = m_dir.filePath(u"declared.xls"_s);
        {
            // The inner block closes the file, so its content is on disk before the child opens
            // it.
            QFile f(xls);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(XlsWriter::compoundDocument(book));
        }
        QString why;
        QCOMPARE(ReadInCappedChild(xls, kCapMb, &why), 0);
        QCOMPARE(why, refusal);

        // .xlsx: one part of 200,000 texts listed 200 times (some 5 GB if each were read).
        QByteArray cells;
        // The cells carry no references, so the reader has to place them by their order in the
        // row.
        for (int r = 1; r <= 100000; ++r)
            cells += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"inlineStr\"><is><t>商品名称" + QByteArray::number(r)
                     + "</t></is></c><c t=\"inlineStr\"><is><t>备注说明" + QByteArray::number(r) + "</t></is></c></row>";
        const QString repeated = m_dir.filePath(u"repeated.xlsx"_s);
        QVERIFY(WriteRepeatedXlsx(repeated, cells, 200));
        QCOMPARE(ReadInCappedChild(repeated, kCapMb, &why), 0);
        QCOMPARE(why, refusal);
        // Listed once, the same part is read.
        const QString once = m_dir.filePath(u"once.xlsx"_s);
        // Same part and same cap as before: the refusal above comes from the 200 listings, not
        // from the part itself.
        QVERIFY(WriteRepeatedXlsx(once, cells, 1));
        QCOMPARE(ReadInCappedChild(once, kCapMb, &why), 1);

        // .xlsx: one cell that unpacks to 300 MB of digits (a few hundred kilobytes packed).
        const QString bomb = m_dir.filePath(u"bomb.xlsx"_s);
        QVERIFY(WriteRepeatedXlsx(bomb, {}, 1, qint64(300) << 20));
        QVERIFY(QFileInfo(bomb).size() < 2 * 1024 * 1024);
        // The cap is tighter here because the digits alone, held as two-byte characters, would
        // take 600 MiB. The expected 2 means the sheet was refused as unreadable, not as too
        // large, and that the child stayed alive.
        QCOMPARE(ReadInCappedChild(bomb, 700, &why), 2);
        QCOMPARE(why, u"无法读取工作表“S0”。"_s);

        // .xlsx: 1,048,576 rows of two cells: read within the budget.
        QByteArray million;
        // Room for the whole text up front: a row takes 59 bytes with a six-digit number and 61
        // with a seven-digit one, so 60 per row covers the total without growing the buffer.
        million.reserve(60 * 1048576);
        // 1,048,576 is the largest number of rows an .xlsx sheet can have.
        for (int r = 1; r <= 1048576; ++r)
            million += "<row r=\"" + QByteArray::number(r) + "\"><c><v>" + QByteArray::number(r) + "</v></c><c><v>1.5</v></c></row>";
        const QString tall = m_dir.filePath(u"tall.xlsx"_s);
        QVERIFY(WriteRepeatedXlsx(tall, million, 1));
        QCOMPARE(ReadInCappedChild(tall, kCapMb, &why), 1);
    }

    void badWorkbookAndHelp()
    {
        ScriptedPrompter prompter;
        const QString bad = m_dir.filePath(u"bad.xls"_s);
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        TfrmExcelToSp dlg;
        // The content decides, not the name: the file ends in .xls but is no workbook. A refusal
        // returns false and leaves its reason with the prompter.
        QVERIFY(!dlg.openWorkbook(bad));
        QCOMPARE(prompter.last().text, u"错误，无法读取文件：不是有效的EXCEL工作簿（错误 -8）。"_s);
        QCOMPARE(prompter.last().title, u"错误提示"_s);
        // A path that doesn't exist ends the same way, with false.
        QVERIFY(!dlg.openWorkbook(m_dir.filePath(u"nothing.xlsx"_s)));
        // .xlsx files that would lose texts or memory: refused, not read half.
        const QString brokenStrings = m_dir.filePath(u"broken.xlsx"_s);
        // a raw "&" in the shared strings, as a broken exporter writes it
        QVERIFY(WriteXlsx(brokenStrings, {{u"S"_s, "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"}}, {},
                          "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>A & B</t></si></sst>"));
        // The whole workbook is refused; reading on would leave cells pointing at strings that
        // were never loaded.
        QVERIFY(!dlg.openWorkbook(brokenStrings));
        QVERIFY2(prompter.last().text.startsWith(u"错误，无法读取文件：工作簿的文字表有误"_s), qPrintable(prompter.last().text));
        // XFD is column 24 x 676 + 6 x 26 + 4 = 16384, so a single cell is enough to pass the
        // limit of 1024 columns.
        const QString wide = m_dir.filePath(u"wide.xlsx"_s);
        QVERIFY(WriteXlsx(wide, {{u"S"_s, "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c></row>"}}, {}));
        QVERIFY(!dlg.openWorkbook(wide));
        QCOMPARE(prompter.last().text, u"错误，工作表“S”的列数超过1024列，不能导入。"_s);
        dlg.btnHelpClick();
        QCOMPARE(prompter.last().kind, u"notice"_s);
        QVERIFY(prompter.last().text.startsWith(u"点打开要导入的EXCEL文件按钮选择要导入的商品文件，\r\n"_s));
    }

    // The templates the build writes name every column their dialog maps.
    void templatesMatchTheDialogs()
    {
        ScriptedPrompter prompter;
        const QString dir = templateDir() + u"/../Excel/"_s;
        TfrmExcelToSp sp;
        TfrmExcelToCustom cu;
        TfrmExceltoEmp emp;
        // The order here must match the file names below, as both lists are read with the same
        // index.
        const QList<QPair<TfrmExcelImport *, MasterImport::Table>> dialogs = {
            {&sp, MasterImport::Table::Products}, {&cu, MasterImport::Table::Units}, {&emp, MasterImport::Table::Employees}};
        const QStringList files = {u"商品资料模板.xls"_s, u"往来单位模板.xls"_s, u"职员模板.xls"_s};
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(dialogs[i].first->openWorkbook(dir + files[i]), qPrintable(files[i]));
            // Looks for each field's label among the template's titles, so renaming a label or
            // adding a field fails here until the template has the same title.
            for (const MasterImport::Field &f : MasterImport::Fields(dialogs[i].second))
                QVERIFY2(dialogs[i].first->mapColumn(f.column, f.label), qPrintable(f.label));
        }
    }
};

// Written out instead of using QTEST_MAIN because the program has two roles: the test run and the
// child that ReadInCappedChild starts.
int main(int argc, char *argv[])
{
    // Decided before QApplication is created, so the child takes its cap without the memory of a
    // GUI application and needs no display.
    if (argc == 4 && std::strcmp(argv[1], "--read-capped") == 0)
        return ReadCapped(argv[2], argv[3]);
    QApplication app(argc, argv);
    TestImport test;
    // QTEST_MAIN would set this by itself; it records the source path that Qt uses to find test
    // data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_import.moc"
