/*
 * Drives the print window, template import, preview, designer and label window through their
 * button handlers, then checks the database, files and captured documents. Around each test, init
 * swaps the global g_printDocument for a recording lambda and cleanup puts PrintDocument back.
 * Messages, questions and file names go through a ScriptedPrompter: answers are queued before a
 * click and shown texts read after it. A modal window blocks the click that opens it, so WhenModal
 * has to be called first. The template list is the shared dataset m_dm->fdReports, whose current
 * row decides which template a click works on.
 */
#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/base/IniFile.h"
#include "core/masterdata/BarcodeLabels.h"
#include "core/reports/ReportStore.h"
#include "core/sql/Dataset.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "print/DefaultTemplates.h"
#include "ui/print/ReportDesigner.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/Unit_BillReport.h"
#include "ui/print/Unit_PrintBarCode.h"
#include "ui/widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The print window, its template management, the preview, the designer and the labels.
class TestPrint : public QObject, public TestFixture
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Documents the replaced print function accepted, oldest first. A refused job adds nothing
    // here, so the size counts completed prints.
    QList<Report::Document> m_printed;
    // Printer name of each attempt, refused ones included, so this list can be longer than
    // m_printed.
    QStringList m_printers;
    // The answer the replaced print function gives; false plays a cancelled or failed job.
    bool m_printSucceeds = true;

    // The mark as the text "true" or "false". COALESCE turns a NULL mark into false, so a bill
    // that was never marked compares like one marked false.
    QString isPrint(const QString &code) { return one(u"SELECT COALESCE(ISPRINT, FALSE) FROM BUSBILL WHERE BILLCODE = :C"_s, [&] {
        SqlParams p;
        p.set(u"C"_s, code);
        return p;
    }()); }
    // Names in the order the dataset holds them. This shows what was last read into fdReports, not
    // what the table holds now, so a test that changed the table directly has to cause a new read
    // first.
    QStringList listed()
    {
        QStringList out;
        Dataset &r = *m_dm->fdReports;
        for (int i = 0; i < r.recordCount(); ++i)
            out << r.cell(i, r.fieldIndex(u"REPORTNAME"_s)).toString();
        return out;
    }
    // RK.1 is the bill the tests print: it has a supplier and one line, 5 × 2.5 = 12.5, equal to
    // its amount. RK.2 is there to be left alone.
    void twoBills()
    {
        makeWarehouse(u"总仓"_s);
        makeProduct(u"S1"_s, u"螺丝"_s);
        makeBill(u"RK.1"_s, u"RK"_s, {.cusName = u"东方五金"_s, .ysMoney = 12.5_m}, {{.code = u"S1"_s, .name = u"螺丝"_s, .price = 2.5_m, .qty = 5_m}});
        makeBill(u"RK.2"_s, u"RK"_s, {}, {{.code = u"S1"_s, .price = 1_m, .qty = 1_m}});
        // The list the window is opened from stands on the other bill.
        m_dm->fdCKJH->open();
        // The current row is deliberately not the bill to be printed. Code that took the bill from
        // this dataset instead of from the code passed to prepare would mark RK.2, and the tests
        // would notice.
        m_dm->fdCKJH->locate(u"BILLCODE"_s, u"RK.2"_s);
    }

private Q_SLOTS:
    void init()
    {
        // On failure QVERIFY returns from init at once, so the print function is replaced only
        // after the fixture is up.
        QVERIFY(setUp());
        // Tests below switch these two settings on through the window's check boxes. They are
        // global, so each test starts from 0: the window closes after printing and hidden
        // templates are left out.
        G().printfClosefrm = 0;
        G().reportsstate = 0;
        G().Printer = u"办公室打印机"_s;
        // Both kinds of quote are in the name on purpose: they would break if the name were pasted
        // unescaped into an expression or a query on its way to the paper.
        G().CompanyName = u"万达\"五金'"_s;
        m_printed.clear();
        m_printers.clear();
        m_printSucceeds = true;
        // The printer is noted before the outcome is decided, the document only on success. The
        // lambda holds this object's pointer, which is why cleanup has to take it out again.
        g_printDocument = [this](const Report::Document &doc, const QString &printer, QWidget *) {
            m_printers << printer;
            if (m_printSucceeds)
                m_printed << doc;
            return m_printSucceeds;
        };
    }
    void cleanup()
    {
        g_printDocument = PrintDocument;
        tearDown();
    }

    // Printing marks the printed bill, by its code, once the job completed; a preview, a
    // cancelled print or a failed one do not.
    void printedMarkAfterPrintOnly()
    {
        ScriptedPrompter prompter;
        twoBills();
        {
            // Each window lives in its own block, so the second one starts fresh after the first
            // is destroyed.
            TfrmBillReport dlg;
            QVERIFY(dlg.prepare(ReportStore::btCKJH, u"RK.1"_s));
            QCOMPARE(listed(), QStringList{u"入库单（标准格式）"_s});
            // Closing the preview with reject stands for a user who only looked. Without the
            // handler the click below would wait for someone to close the window.
            WhenModal([](QWidget *w) {
                QVERIFY(qobject_cast<TfrmReportPreview *>(w));
                Shot(w, u"frmReportPreview"_s);
                static_cast<TfrmReportPreview *>(w)->reject();
            });
            dlg.btnYesClick();
            QCOMPARE(isPrint(u"RK.1"_s), u"false"_s);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));   // closes after a preview
        }
        {
            TfrmBillReport dlg;
            QVERIFY(dlg.prepare(ReportStore::btCKJH, u"RK.1"_s));
            m_printSucceeds = false;   // the print dialog cancelled
            dlg.btnPrintClick();
            QCOMPARE(isPrint(u"RK.1"_s), u"false"_s);
            m_printSucceeds = true;
            // The same window prints again after the refused job, so a failure must leave it
            // usable.
            dlg.btnPrintClick();
            // The name comes from G().Printer as set in init, without anyone choosing it in the
            // window.
            QCOMPARE(m_printers.last(), u"办公室打印机"_s);
            QCOMPARE(isPrint(u"RK.1"_s), u"true"_s);
            // RK.2 is the current row of fdCKJH, so its mark staying false proves that the update
            // goes by the bill code.
            QCOMPARE(isPrint(u"RK.2"_s), u"false"_s);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // What was printed is the bill of the code, with the company's name as typed.
        const Report::Page &page = m_printed.last().pages.first();
        // Texts are gathered without their positions: the checks ask whether something was
        // printed, not where.
        QStringList texts;
        for (const auto &t : page.texts)
            texts << t.text;
        // Caption and value form one text object, so the whole string has to match and not just
        // the number.
        QVERIFY(texts.contains(u"单号：RK.1"_s));
        QVERIFY(texts.contains(u"供应商：东方五金"_s));
        QVERIFY(texts.contains(u"万达\"五金'"_s));
        QVERIFY(texts.contains(u"螺丝"_s));
    }

    // A bill prints its prices, quantities and amounts with the account set's own decimals:
    // 100 × 0.0125 is 1.25 on paper too.
    void billPrintsWithTheAccountSetsDecimals()
    {
        ScriptedPrompter prompter;
        // Three different masks, so that a mix-up shows: four decimals for prices, none for
        // quantities, two for amounts.
        G().PriceSet = u"0.0000"_s;
        G().CountSet = u"0."_s;
        G().MoneySet = u"0.00"_s;
        makeWarehouse(u"总仓"_s);
        makeProduct(u"S1"_s, u"垫片"_s);
        makeBill(u"RK.9"_s, u"RK"_s, {.ysMoney = 1.25_m},
                 {{.code = u"S1"_s, .name = u"垫片"_s, .price = 0.0125_m, .qty = 100_m, .jkPrice = 0.0125_m, .money = 1.25_m}});
        // The bill's total quantity is written straight into its row; the text 数量：100 checked
        // below depends on it.
        exec(u"UPDATE BUSBILL SET BILLQTY = 100 WHERE BILLCODE = 'RK.9'"_s);
        TfrmBillReport dlg;
        QVERIFY(dlg.prepare(ReportStore::btCKJH, u"RK.9"_s));
        dlg.btnPrintClick();
        QStringList texts;
        for (const auto &t : m_printed.last().pages.first().texts)
            texts << t.text;
        // With the two decimals of the amount mask this price would lose its last digits and no
        // longer read 0.0125. On failure all printed texts are shown, joined by a bar.
        QVERIFY2(texts.contains(u"0.0125"_s), qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(u"100"_s));
        QVERIFY(texts.contains(u"1.25"_s));
        QVERIFY(texts.contains(u"金额：￥1.25"_s));
        QVERIFY(texts.contains(u"数量：100"_s));
        // 1.25 split into its units: 1 yuan (壹元), 2 jiao (贰角) and 5 fen (伍分).
        QVERIFY(texts.contains(u"金额合计（大写）：壹元贰角伍分"_s));   // the banking form
    }

    // A template beyond what a template may be is not printed: the window says why, prints
    // nothing and stays; a template whose expression cannot be computed prints with the place
    // left empty, after saying which.
    void unusableTemplateSaysWhy()
    {
        ScriptedPrompter prompter;
        twoBills();
        Report::Template t;
        // The stored default is taken as the base, so the zero height set next is the one thing
        // that makes it unusable.
        QVERIFY(Report::Template::fromXml(ReportStore::Load(u"入库单（标准格式）"_s), &t, nullptr));
        // A band without height still survives toXml and storing; it is refused when the window is
        // about to print.
        t.band(Report::BandKind::Detail)->height = 0;
        ReportStore::Save(u"入库单（标准格式）"_s, t.toXml());
        TfrmBillReport dlg;
        QVERIFY(dlg.prepare(ReportStore::btCKJH, u"RK.1"_s));
        dlg.btnPrintClick();
        QCOMPARE(prompter.last().text, u"模板不能使用：\n明细数据栏的高度太小（0毫米），模板不能使用。"_s);
        QCOMPARE(prompter.last().title, u"错误提示"_s);
        QVERIFY(m_printed.isEmpty());
        QCOMPARE(isPrint(u"RK.1"_s), u"false"_s);

        // Back to a usable height, so that the second click gets past the check that stopped the
        // first.
        t.band(Report::BandKind::Detail)->height = 8;
        Report::ReportObject broken;
        broken.rect = QRectF(0, 0, 20, 5);
        // The plus sign has no right operand, so the expression cannot be computed although the
        // field it names exists.
        broken.text = u"[主表.BILLCODE +]"_s;
        t.band(Report::BandKind::Title)->objects << broken;
        // Saved while the window is open and without another prepare. The click below must
        // therefore fetch the template from the store at that moment, not reuse what it had read
        // before.
        ReportStore::Save(u"入库单（标准格式）"_s, t.toXml());
        dlg.btnPrintClick();
        // Only the beginning is compared, because the reason for the failure follows the colon.
        QVERIFY2(prompter.last().text.startsWith(u"模板中有表达式不能计算，它们的位置留空：\n[主表.BILLCODE +]："_s),
                 qPrintable(prompter.last().text));
        QCOMPARE(prompter.last().title, u"系统警告"_s);
        // One document in total: the first click added none, and the warning did not stop the
        // second.
        QCOMPARE(m_printed.size(), 1);
    }

    // With the check box set, printing leaves the window open for further copies, and a blank
    // printer name is refused before anything is sent.
    void windowStaysWhenAsked()
    {
        ScriptedPrompter prompter;
        twoBills();
        TfrmBillReport dlg;
        dlg.btnCloseFrm->setChecked(true);
        // The choice reaches the ini file as soon as the box is ticked, before anything is
        // printed.
        QCOMPARE(IniFile(SysSettings::iniPath(G().AppPath)).readString(u"SysSet"_s, u"printfClosefrm"_s), u"1"_s);
        QVERIFY(dlg.prepare(ReportStore::btCKJH, u"RK.1"_s));
        dlg.btnPrintClick();
        dlg.btnPrintClick();   // the next copy
        QCOMPARE(m_printed.size(), 2);
        // A dialog that was accepted would give 1; 0 is the value it has from the start.
        QCOMPARE(dlg.result(), 0);
        dlg.ComboBox1->clear();
        // Two spaces, not an empty entry: a name of blanks alone has to count as no printer
        // chosen.
        dlg.ComboBox1->addItem(u"  "_s);
        dlg.btnPrintClick();
        QCOMPARE(prompter.last().text, u"请选择打印机。"_s);
        QCOMPARE(m_printed.size(), 2);
    }

    // A printer saved on another machine is not installed here: the print dialog is shown.
    void unknownPrinterShowsTheDialog()
    {
        const Report::Document doc = Report::Layout(Report::LabelTemplate(), {});
        Report::Document one = doc;
        // Layout got no data here, so the document is given one empty page by hand and has exactly
        // one page to print.
        one.pages = {Report::Page()};
        bool dialogShown = false;
        // The flag records the type of the window that came up, so a message box in place of the
        // print dialog would fail the test.
        WhenModal([&](QWidget *w) {
            dialogShown = qobject_cast<QPrintDialog *>(w) != nullptr;
            static_cast<QDialog *>(w)->reject();
        });
        // This calls the real PrintDocument and not the replaced g_printDocument. Rejecting the
        // dialog has to come back as false, the value on which a bill stays unmarked.
        QVERIFY(!PrintDocument(one, u"另一台电脑的打印机"_s, nullptr));
        QVERIFY(dialogShown);
    }

    // The template's paper, whatever the printer had before: a 241 × 140 mm bill on a page of
    // that size (the print dialog's default was Letter).
    void printedOnTheTemplatesPaper()
    {
        ScriptedPrompter prompter;
        twoBills();
        TfrmBillReport dlg;
        QVERIFY(dlg.prepare(ReportStore::btCKJH, u"RK.1"_s));
        dlg.btnPrintClick();
        QCOMPARE(m_printed.size(), 1);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Deliberately the wrong paper. If PrintOn left the printer's page size as it was, the
        // file would show Letter, 612 × 792 points, and the checks below would fail.
        printer.setPageSize(QPageSize(QPageSize::Letter));
        const QString file = m_dir.filePath(u"printed.pdf"_s);
        printer.setOutputFileName(file);
        QVERIFY(PrintOn(printer, m_printed.first()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        // Latin-1 maps each byte to one character, so the binary parts of the PDF do no harm to
        // the search. MediaBox holds the page size in points, 72 to the inch.
        const auto m = QRegularExpression(u"/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"_s).match(QString::fromLatin1(pdf));
        QVERIFY2(m.hasMatch(), pdf.left(400).constData());
        // 241 / 25.4 × 72 = 683.15, and 140 / 25.4 × 72 = 396.85 for the height. The tolerance of
        // 1.5 points is about half a millimetre and leaves room for rounding to whole points.
        QVERIFY2(std::abs(m.captured(1).toDouble() - 683.15) < 1.5, qPrintable(m.captured(0)));   // 241 mm in points
        QVERIFY2(std::abs(m.captured(2).toDouble() - 396.85) < 1.5, qPrintable(m.captured(0)));   // 140 mm
    }

    // Hidden templates come back only with "显示隐藏报表", and that choice is kept.
    void hiddenTemplates()
    {
        ScriptedPrompter prompter;
        twoBills();
        ReportStore::Insert(u"第二格式"_s, ReportStore::btCKJH, Report::BillTemplate(u"入库单"_s, u"供应商"_s).toXml());
        TfrmBillReport dlg;
        QVERIFY(dlg.prepare(ReportStore::btCKJH, u"RK.1"_s));
        QCOMPARE(listed().size(), 2);
        // Hiding works on the current row, so the second template has to be made current first.
        m_dm->fdReports->locate(u"REPORTNAME"_s, u"第二格式"_s);
        dlg.btnHiClick();
        QCOMPARE(one(u"SELECT ISVISIBLE FROM REPORTS WHERE REPORTNAME = '第二格式'"_s), u"false"_s);
        QCOMPARE(listed().size(), 2);   // not read again: the row says so until then
        QCOMPARE(m_dm->fdReports->fieldByName(u"ISVISIBLE"_s).displayText(), u"隐藏"_s);
        // prepare reads the list again, and now the hidden row is left out.
        QVERIFY(dlg.prepare(ReportStore::btCKJH, u"RK.1"_s));
        QCOMPARE(listed(), QStringList{u"入库单（标准格式）"_s});
        // Ticking the box reads the list again by itself: no prepare stands between this line and
        // the count of 2.
        dlg.btnState->setChecked(true);
        QCOMPARE(listed().size(), 2);
        QCOMPARE(IniFile(SysSettings::iniPath(G().AppPath)).readString(u"SysSet"_s, u"reportsstate"_s), u"1"_s);
        TfrmBillReport again;   // after a restart the choice holds
        QVERIFY(again.btnState->isChecked());
        m_dm->fdReports->locate(u"REPORTNAME"_s, u"第二格式"_s);
        // This window was never prepared. The click works because the list and its current row
        // belong to the shared data module and not to the window.
        again.btnShowClick();
        QCOMPARE(one(u"SELECT ISVISIBLE FROM REPORTS WHERE REPORTNAME = '第二格式'"_s), u"true"_s);
        dlg.show();
        Shot(&dlg, u"frmBillReport"_s);
    }

    // The dialog's own checks come first, each step curing one complaint and running into the
    // next. Then whole imports go through the print window, one with a file that is not a template
    // and one with a good file.
    void importTemplates()
    {
        ScriptedPrompter prompter;
        const QString good = m_dir.filePath(u"good.fr3"_s);
        const QString bad = m_dir.filePath(u"bad.fr3"_s);
        {
            QFile f(good);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Report::LabelTemplate().toXml());
            QFile b(bad);
            QVERIFY(b.open(QIODevice::WriteOnly));
            // Well-formed XML with a foreign root element, so the refusal has to come from the
            // content and not from a parse error.
            b.write("<?xml version=\"1.0\"?><TfrxReport Version=\"6\"/>");
        }
        TfrmImPortReport ask;
        ask.BitBtn1Click();
        QCOMPARE(prompter.last().text, u"请输入报表格式名称。"_s);
        ask.edtName->setText(u"入库单（标准格式）"_s);
        ask.BitBtn1Click();
        QCOMPARE(prompter.last().text, u"请选择格式文件。"_s);
        // The name in the box is still the one of an existing template, so choosing a file brings
        // up the next complaint.
        ask.edtFileName->setText(good);
        ask.BitBtn1Click();
        QCOMPARE(prompter.last().text, u"已存在该格式名称，请重新输入另外一个名称。"_s);
        ask.edtName->setText(u"标签🙂"_s);
        ask.BitBtn1Click();
        QCOMPARE(prompter.last().text, u"格式名称中不能有表情符号等特殊字符。"_s);
        ask.edtName->setText(u"新标签"_s);
        // The name is acceptable now and the path points to a file that was not created, which
        // leaves the missing file as the sole complaint.
        ask.edtFileName->setText(m_dir.filePath(u"gone.fr3"_s));
        ask.BitBtn1Click();
        QCOMPARE(prompter.last().text, u"选择的格式文件已不存在，请重新选择。"_s);
        // None of the five refusals may leave the dialog marked as confirmed.
        QVERIFY(!ask.FisSelect);

        TfrmBillReport dlg;
        QVERIFY(dlg.prepare(ReportStore::btBarCodeBySn, QString()));
        // The bad file goes first, so the messages of both imports can be told apart by their
        // order.
        for (const auto &[name, file] : QList<QPair<QString, QString>>{{u"坏格式"_s, bad}, {u"新标签"_s, good}}) {
            WhenModal([name, file](QWidget *w) {
                auto *d = qobject_cast<TfrmImPortReport *>(w);
                // Blanks around the name must be cut off before storing: the queries below look
                // for the name without them.
                d->edtName->setText(u" "_s + name + u" "_s);
                d->edtFileName->setText(file);
                d->BitBtn1Click();
            });
            dlg.btnInFRClick();
        }
        // The failure is the last message but one, because the successful import that followed
        // added a single message of its own.
        QCOMPARE(prompter.shown.at(prompter.shown.size() - 2).text, u"导入失败：不是本软件的报表格式文件。"_s);
        QCOMPARE(prompter.last().text, u"导入成功，如需更改显示顺序，可点击更改序号进行排序"_s);
        // Three columns are joined so that one query checks kind, order number and visibility.
        // Inside such a joined text the boolean reads TRUE in capitals, unlike the "true" and
        // "false" compared elsewhere.
        QCOMPARE(one(u"SELECT TYPE || ',' || ORDERNO || ',' || ISVISIBLE FROM REPORTS WHERE REPORTNAME = '新标签'"_s),
                 u"10,1,TRUE"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM REPORTS WHERE REPORTNAME = '坏格式'"_s), u"0"_s);
    }

    // The rule behind the rows: a name ending in .fr3, in whatever case, is kept as typed;
    // otherwise .fr3 is appended, even after another extension, so 格式.txt becomes 格式.txt.fr3.
    void exportNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << u"格式"_s << u"格式.fr3"_s;
        QTest::newRow(".fr3") << u"格式.fr3"_s << u"格式.fr3"_s;
        QTest::newRow(".FR3") << u"格式.FR3"_s << u"格式.FR3"_s;
        QTest::newRow(".Fr3") << u"格式.Fr3"_s << u"格式.Fr3"_s;
        QTest::newRow("other extension") << u"格式.txt"_s << u"格式.txt.fr3"_s;
    }
    // Runs once for each row of exportNames_data, with init and cleanup around each run.
    void exportNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        ScriptedPrompter prompter;
        // A directory of its own for each row. m_dir is shared by the whole class, and files of
        // other tests there would upset the listing below.
        QTemporaryDir dir;
        TfrmBillReport dlg;
        // An empty bill code is enough here: templates can be managed without a bill to print.
        QVERIFY(dlg.prepare(ReportStore::btCKJH, QString()));
        prompter.fileAnswers << dir.filePath(typed);
        dlg.btnOutFRClick();
        QCOMPARE(prompter.last().text, u"已成功导出到："_s + dir.filePath(written));
        // The directory must hold the completed name and nothing else, so a file left under the
        // typed name would show up as well.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        Report::Template back;
        QString error;
        QFile f(dir.filePath(written));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(Report::Template::fromXml(f.readAll(), &back, &error));

        // The final name exists: asked first; "否" leaves it alone.
        QFile keep(dir.filePath(written));
        QVERIFY(keep.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Marker content that no export would write, so an overwritten file is easy to tell.
        keep.write("keep");
        keep.close();
        // The typed name again, not the written one: the question has to be asked about the name
        // after .fr3 was added. Otherwise 格式 would look free while 格式.fr3 was overwritten.
        prompter.fileAnswers << dir.filePath(typed);
        dlg.btnOutFRClick();
        QCOMPARE(prompter.last().text, u"文件“%1”已经存在，是否覆盖？"_s.arg(dir.filePath(written)));
        QVERIFY(keep.open(QIODevice::ReadOnly));
        QCOMPARE(keep.readAll(), QByteArray("keep"));
    }

    // One continuous session of renumbering, renaming and deleting. The steps build on each other:
    // the name given by the first rename is the one looked up further down.
    void manageTemplates()
    {
        ScriptedPrompter prompter;
        TfrmBillReport dlg;
        QVERIFY(dlg.prepare(ReportStore::btCKJH, QString()));
        prompter.inputAnswers << u"abc"_s;
        dlg.btnEditSNClick();
        QCOMPARE(prompter.last().text, u"不是合法的数字，请输入数字。"_s);
        // Blanks around the number are accepted and 7 is stored; the name below is trimmed in the
        // same way.
        prompter.inputAnswers << u" 7 "_s;
        dlg.btnEditSNClick();
        QCOMPARE(one(u"SELECT ORDERNO FROM REPORTS WHERE REPORTNAME = '入库单（标准格式）'"_s), u"7"_s);
        prompter.inputAnswers << u" 入库单（窄） "_s;
        dlg.btnEditNameClick();
        QCOMPARE(listed(), QStringList{u"入库单（窄）"_s});
        // A name another kind's template has: refused in words, and the row stays current.
        ReportStore::Insert(u"第二格式"_s, ReportStore::btCKJH, Report::LabelTemplate().toXml());
        QVERIFY(dlg.prepare(ReportStore::btCKJH, QString()));
        m_dm->fdReports->locate(u"REPORTNAME"_s, u"第二格式"_s);
        // This name belongs to a template that is not in the window's list, so looking through the
        // list would not find the clash.
        prompter.inputAnswers << u"出库单（标准格式）"_s;
        dlg.btnEditNameClick();
        QCOMPARE(prompter.last().text, u"更改失败：已存在该格式名称，请重新输入另外一个名称。"_s);
        QCOMPARE(m_dm->fdReports->fieldByName(u"REPORTNAME"_s).asString(), u"第二格式"_s);
        // A name with an emoji would be stored but never found again by it: refused.
        prompter.inputAnswers << u"格式🙂"_s;
        dlg.btnEditNameClick();
        QCOMPARE(prompter.last().text, u"更改失败：格式名称中不能有表情符号等特殊字符。"_s);
        QCOMPARE(m_dm->fdReports->fieldByName(u"REPORTNAME"_s).asString(), u"第二格式"_s);
        // Deletes 第二格式, which is still current because both refused renames left the row where it
        // was.
        prompter.yesNoAnswers << true;
        dlg.btnDelClick();
        QCOMPARE(one(u"SELECT COUNT(*) FROM REPORTS WHERE TYPE = 12"_s), u"1"_s);
        m_dm->fdReports->locate(u"REPORTNAME"_s, u"入库单（窄）"_s);
        // Another workstation deleted it meanwhile: said so, and the list is read again.
        exec(u"DELETE FROM REPORTS WHERE REPORTNAME = '入库单（窄）'"_s);
        // The list still shows the deleted row, so the window finds out only when its update meets
        // no row.
        prompter.inputAnswers << u"3"_s;
        dlg.btnEditSNClick();
        QCOMPARE(prompter.last().text, u"修改失败：该报表格式已不存在，可能已被其他电脑删除。"_s);
        // The deleted template was the last of this kind, so the list is empty, which the two
        // clicks below rely on.
        QCOMPARE(listed(), QStringList());
        dlg.btnYesClick();
        QCOMPARE(prompter.last().text, u"没有报表记录"_s);
        dlg.btnDelClick();
        QCOMPARE(prompter.last().text, u"没有报表记录"_s);
    }

    // The designer: an object dragged with the mouse and sized by its corner, saved into the
    // template through the file.
    void redesignByMouse()
    {
        ScriptedPrompter prompter;
        twoBills();
        TfrmBillReport dlg;
        QVERIFY(dlg.prepare(ReportStore::btCKJH, u"RK.1"_s));
        // Where the title and master bands stand in the default bill template.
        Report::Template t;
        QString error;
        QVERIFY(Report::Template::fromXml(ReportStore::Load(u"入库单（标准格式）"_s), &t, &error));
        // The band positions are looked up and not assumed, and -1 means that a band was not
        // found. The test needs the master band directly below the title.
        int title = -1, master = -1;
        for (int i = 0; i < t.bands.size(); ++i) {
            if (t.bands[i].kind == Report::BandKind::Title)
                title = i;
            if (t.bands[i].kind == Report::BandKind::Master)
                master = i;
        }
        QVERIFY(title >= 0 && master == title + 1);
        QRectF moved, sized;
        // Runs inside btnDesClick, while the designer is open. The rectangles are captured by
        // reference to carry the results out.
        WhenModal([&, title, master](QWidget *w) {
            auto *d = qobject_cast<TfrmReportDesigner *>(w);
            QVERIFY(d);
            // A failed QVERIFY or QCOMPARE returns from this lambda at once. The guard closes the
            // designer on that path too; otherwise the modal loop would never end and the run
            // would hang.
            auto closeIt = qScopeGuard([w] { static_cast<QDialog *>(w)->reject(); });
            d->resize(1180, 760);
            Shot(d, u"frmReportDesigner"_s);
            // The bands stand one under the other, each under a caption strip of 5 mm.
            auto bandTop = [d](int band) {
                // Starts below the first caption and adds height plus 5 for each band above. With
                // a first band of 20 mm the second begins at 5 + 20 + 5 = 30.
                double y = 5;
                for (int i = 0; i < band; ++i)
                    y += d->model().bands[i].height + 5;
                return y;
            };
            // The company name: the first object of the title band.
            QGraphicsView *v = d->canvas;
            const QRectF r = d->model().bands[title].objects[0].rect;
            const double top = bandTop(title);
            // Objects are placed relative to their band and the left margin, so both are added to
            // reach scene millimetres; mapFromScene then gives the pixel for the mouse.
            const QPoint from = v->mapFromScene(QPointF(d->model().page.left + r.center().x(), top + r.center().y()));
            QTest::mousePress(v->viewport(), Qt::LeftButton, {}, from);
            QTest::mouseMove(v->viewport(), from + QPoint(0, 15));
            QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, from + QPoint(0, 15));
            QCOMPARE(d->selectedBand(), title);
            QCOMPARE(d->selectedObject(), 0);
            moved = d->model().bands[title].objects[0].rect;
            // The bill number in the master band, sized from its corner.
            const double masterTop = bandTop(master);
            const QRectF number = d->model().bands[master].objects[0].rect;
            // Half a millimetre inside the corner: still on the object, yet close enough to the
            // corner to size it instead of moving it.
            const QPoint corner = v->mapFromScene(
                QPointF(d->model().page.left + number.right() - 0.5, masterTop + number.bottom() - 0.5));
            QTest::mousePress(v->viewport(), Qt::LeftButton, {}, corner, 1000);   // not a double click
            // The pointer moves in pixels and only sideways, so the width shrinks.
            QTest::mouseMove(v->viewport(), corner - QPoint(40, 0));
            QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, corner - QPoint(40, 0));
            QCOMPARE(d->selectedBand(), master);
            QCOMPARE(d->selectedObject(), 0);
            sized = d->model().bands[master].objects[0].rect;
            // A drag taken for a move would shift the top left corner; sizing leaves it in place.
            QCOMPARE(sized.topLeft(), number.topLeft());
            QVERIFY2(sized.width() < number.width() - 5,
                     qPrintable(u"%1 %2 %3 %4"_s.arg(sized.width()).arg(number.width()).arg(corner.x()).arg(corner.y())));
            QVERIFY(d->modified());
            // Saving writes the file while the window is open. The guard then closes the designer
            // with reject, so storing the template has to depend on the save and not on the
            // dialog's result.
            QVERIFY(d->save());
        });
        dlg.btnDesClick();
        // Also fails if the handler gave up early: both rectangles would then still be empty, with
        // y at 0.
        QVERIFY(moved.y() > 0.5);
        QVERIFY(!sized.isNull());
        Report::Template stored;
        QVERIFY(Report::Template::fromXml(ReportStore::Load(u"入库单（标准格式）"_s), &stored, &error));
        // Exact equality: the rectangles must survive the way through the file and the database
        // without rounding.
        QCOMPARE(stored.bands[title].objects[0].rect, moved);
        QCOMPARE(stored.bands[master].objects[0].rect, sized);
        QVERIFY(QFile::exists(G().AppPath + u"Reports/temp.fr3"_s));
        // Designing from a window that has a bill prepared must not count as printing it.
        QCOMPARE(isPrint(u"RK.1"_s), u"false"_s);
    }

    // Only what the designer saved is stored, and never over another workstation's change.
    void designerStoresOnlyWhatItSaved()
    {
        ScriptedPrompter prompter;
        const QByteArray before = ReportStore::Load(u"入库单（标准格式）"_s);
        TfrmBillReport dlg;
        QVERIFY(dlg.prepare(ReportStore::btCKJH, QString()));
        WhenModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });   // looked, closed
        dlg.btnDesClick();
        QCOMPARE(ReportStore::Load(u"入库单（标准格式）"_s), before);

        QVERIFY(dlg.prepare(ReportStore::btCKJH, QString()));
        WhenModal([this](QWidget *w) {
            auto *d = qobject_cast<TfrmReportDesigner *>(w);
            // Band 0, object 0, moved down by 2: some real change is needed so that there is
            // something to store.
            d->select(0, 0);
            d->moveSelected(0, 2);
            QVERIFY(d->save());
            // Meanwhile another workstation stores its own design.
            exec(u"UPDATE REPORTS SET REPORTOBJ = :O WHERE REPORTNAME = '入库单（标准格式）'"_s, [] {
                SqlParams p;
                p.set(u"O"_s, Report::LabelTemplate().toXml());
                return p;
            }());
            // The conflict comes up after this window closes: the stored template no longer equals
            // the one the designing began with.
            d->reject();
        });
        dlg.btnDesClick();
        QCOMPARE(prompter.last().text, u"错误信息：该报表格式已被其他电脑修改，本次修改没有保存。"_s);
        // The other workstation's design stays as it was stored.
        QCOMPARE(ReportStore::Load(u"入库单（标准格式）"_s), Report::LabelTemplate().toXml());
    }

    // Opens the designer directly on a file, without the print window. Edits go through keys, the
    // property box and method calls, and closing without saving has to leave the file as it was.
    void designerEditsByKeyboardAndPanel()
    {
        ScriptedPrompter prompter;
        const QString file = m_dir.filePath(u"d.fr3"_s);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(Report::LabelTemplate().toXml());
        }
        TfrmReportDesigner d(file);
        d.show();
        d.activateWindow();
        // Key events and focus need the window to be active, so the test waits for that before it
        // types.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.select(0, 0);
        d.canvas->setFocus();
        const QRectF before = d.model().bands[0].objects[0].rect;
        QTest::keyClick(d.canvas, Qt::Key_Right);
        QTest::keyClick(d.canvas, Qt::Key_Down);
        // One arrow key moves the object by 1, so Right and Down together shift it by (1, 1).
        QCOMPARE(d.model().bands[0].objects[0].rect.topLeft(), before.topLeft() + QPointF(1, 1));
        // With Shift the arrows size instead of moving: Left makes the object 1 narrower.
        QTest::keyClick(d.canvas, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(d.model().bands[0].objects[0].rect.width(), before.width() - 1);
        // Enter in a property box applies it and presses no button.
        d.edtText->setFocus();
        QTest::keyClick(d.edtText, Qt::Key_Return);
        // The label template has 3 objects in this band. A button set off by Enter could have
        // added another.
        QCOMPARE(d.model().bands[0].objects.size(), 3);
        d.addObject(Report::ObjectType::Text);
        QCOMPARE(d.model().bands[0].objects.size(), 4);
        d.edtText->setText(u"[从表.SPCODE]"_s);
        // setText changes the box without sending editingFinished, so the signal is sent by hand
        // as if the user had left the box.
        Q_EMIT d.edtText->editingFinished();
        QCOMPARE(d.model().bands[0].objects[3].text, u"[从表.SPCODE]"_s);
        d.addBand(Report::BandKind::Title);
        // The title band goes in front, which shifts the label's own band from index 0 to 1.
        QCOMPARE(d.model().bands.first().kind, Report::BandKind::Title);
        d.addBand(Report::BandKind::Title);
        QCOMPARE(prompter.last().text, u"该区域已经存在。"_s);
        prompter.yesNoAnswers << false;   // close: do not save
        d.close();
        Report::Template onDisk;
        QString error;
        // Read back from disk, because the model in memory still holds the edits that were thrown
        // away.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(Report::Template::fromXml(f.readAll(), &onDisk, &error));
        QCOMPARE(onDisk.toXml(), Report::LabelTemplate().toXml());
    }

    // Labels: a product with 3 copies gives three labels; all counts 0 give the warning
    // instead of a blank page; products without a barcode are not added.
    void labels()
    {
        ScriptedPrompter prompter;
        makeProduct(u"S1"_s, u"螺丝"_s, {.sn = u"6901234567892"_s, .outPrice = 1.5_m});
        // A barcode of blanks has to count as none, so S2 is the product left out.
        makeProduct(u"S2"_s, u"螺母"_s, {.sn = u"  "_s});
        makeProduct(u"S3"_s, u"垫片"_s, {.sn = u"ABC-1"_s});
        TfrmPrintBarCode dlg;
        dlg.BitBtn1Click();
        QCOMPARE(prompter.last().text, u"没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。"_s);
        Dataset &sps = *m_dm->fdSelectSP;
        // The order matters: the row numbers passed below are S1, S2 and S3 only when sorted by
        // code.
        sps.setSql(u"SELECT * FROM ZLSPINFO ORDER BY SPCODE"_s);
        sps.open();
        // Returns how many products were added: 2 of the 3 rows.
        QCOMPARE(BarcodeLabels::AddProducts(sps, {0, 1, 2}), 2);
        dlg.reload();
        QCOMPARE(dlg.DBGridEh1->rowCount(), 2);
        QCOMPARE(dlg.DBGridEh1->item(0, 7)->text(), u"1.50"_s);
        // Column 8 holds the copies, and setting the text in the cell acts like typing it in.
        dlg.DBGridEh1->item(0, 8)->setText(u"3"_s);
        dlg.DBGridEh1->item(1, 8)->setText(u"0"_s);
        dlg.show();
        Shot(&dlg, u"frmPrintBarCode"_s);
        for (int round = 0; round < 2; ++round) {   // the same set again
            // BitBtn1Click opens the print window modally with the labels as its data; the handler
            // prints there, and the window then closes by itself.
            WhenModal([](QWidget *w) {
                auto *report = qobject_cast<TfrmBillReport *>(w);
                QVERIFY(report);
                report->btnPrintClick();
            });
            dlg.BitBtn1Click();
            QCOMPARE(m_printed.size(), round + 1);
            const Report::Document &doc = m_printed.last();
            // One page for each label: 3 copies of S1 and 0 of the other product make 3 pages, all
            // with the barcode of S1.
            QCOMPARE(doc.pages.size(), 3);
            for (const Report::Page &p : doc.pages)
                QCOMPARE(p.barcodes.first().data, u"6901234567892"_s);
        }
        dlg.DBGridEh1->item(0, 8)->setText(u"-1"_s);
        // No row has a positive count now, so no print window may open; that is why no handler is
        // registered here.
        dlg.BitBtn1Click();
        QCOMPARE(prompter.last().text, u"没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。"_s);
        QCOMPARE(m_printed.size(), 2);
        // Text that is not a number is refused as soon as it is entered, and the cell goes back to
        // what it held before, here -1.
        dlg.DBGridEh1->item(0, 8)->setText(u"many"_s);
        QCOMPARE(prompter.last().text, u"打印份数请输入0到10000之间的整数。"_s);
        QCOMPARE(dlg.DBGridEh1->item(0, 8)->text(), u"-1"_s);
        dlg.BitBtn4Click();
        QCOMPARE(dlg.DBGridEh1->rowCount(), 0);
    }
};

// Supplies main with an application object and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPrint)
#include "tst_print.moc"
