/*
 * Lists the stored print templates of one report kind and runs previews, printing, design and
 * upkeep on the selected one. A caller goes through prepare(), which sets the kind, loads the list
 * and binds the master and detail data sets; the window then runs modally, and the buttons act on
 * the list's current row. Printing loads the template, lays it out over a snapshot of the data,
 * and marks a bill as printed once a job completes. Changes to templates go through one wrapper
 * that reports failures and reloads the list. The list data set belongs to the data module, not to
 * the window, so it is closed when the window is destroyed.
 */
#include "ui/print/Unit_BillReport.h"
#include "ui/widgets/LiveRefresh.h"
#include "ui/widgets/Guard.h"

#include "core/base/IniFile.h"
#include "core/base/Prompter.h"
#include "core/reports/ReportStore.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "print/ReportEngine.h"
#include "ui/widgets/WindowHooks.h"
#include "ui/print/ReportDesigner.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/ReportRun.h"
#include "ui/print/Unit_PrintBarCode.h"
#include "ui/widgets/PageHost.h"
#include "core/system/Commands.h"
#include <QApplication>
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kNoReports = u"没有报表记录"_s;
const QString kChoose = u"请选择报表"_s;
const QString kLinesSql = u"SELECT * FROM BUSBILL_2  WHERE BILLCODE=:sCode  ORDER BY SH ASC"_s;

// Needs the data module to exist already, since the instance is used without a test.
Dataset &reports() { return *Tdm::instance()->fdReports; }

// Called at the moment a choice changes, so the choice does not depend on how the window is closed
// later.
void writeSetting(const QString &key, const QString &value)
{
    IniFile ini(SysSettings::iniPath(G().AppPath));
    ini.writeString(u"SysSet"_s, key, value);
}

// The printer box lists the installed printers when it drops down.
class PrinterBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        // The callback may be unset, and calling an empty std::function would throw.
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

} // namespace

TfrmBillReport::TfrmBillReport(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmBillReport"_s);
    setWindowTitle(u"单据格式管理"_s);
    // Templates added, renamed, hidden or deleted on another workstation show at once.
    live = new LiveFollower(this, {LiveEvents::Family::Templates}, [this] {
        // Before the first load and after the destructor has closed the list there is nothing to
        // refresh.
        if (!reports().isActive())
            return;
        Guarded([this] {
            // Rows are matched by template name, so the selection survives a reload that moves the
            // row.
            ReloadKeepingPlace(DBGrid, {u"REPORTNAME"_s}, [this] {
                ReportStore::OpenList(reports(), MyBillType, btnState->isChecked());
                reports().fieldByName(u"ISVISIBLE"_s).setDisplayFormat(u"显示;隐藏"_s);
            });
        }, u"载入报表数据出错："_s);
    });
    btnYes = NamedButton(this, "btnYes", u"打印预览"_s);
    btnPrint = NamedButton(this, "btnPrint", u"直接打印"_s);
    btnDes = NamedButton(this, "btnDes", u"修改格式"_s);
    btnDel = NamedButton(this, "btnDel", u"删除格式"_s);
    btnEditSN = NamedButton(this, "btnEditSN", u"更改序号"_s);
    btnOutFR = NamedButton(this, "btnOutFR", u"导出格式"_s);
    btnInFR = NamedButton(this, "btnInFR", u"导入格式"_s);
    btnEditName = NamedButton(this, "btnEditName", u"更改名称"_s);
    btnShow = NamedButton(this, "btnShow", u"显示该格式"_s);
    btnHi = NamedButton(this, "btnHi", u"隐藏该格式"_s);
    btnCloseFrm = Named(new QCheckBox(u"打印不关闭本窗口"_s, this), "btnCloseFrm");
    btnState = Named(new QCheckBox(u"显示隐藏报表"_s, this), "btnState");
    Label1 = Named(new QLabel(u"当前打印机"_s, this), "Label1");
    // Kept under its own type because ComboBox1 is a plain QComboBox pointer and has no
    // beforePopup.
    auto *printers = new PrinterBox(this);
    ComboBox1 = Named<QComboBox>(printers, "ComboBox1");
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(220);
    // The system is asked for printers when the box drops down, not while the window is being
    // built.
    printers->beforePopup = [this] { fillPrinters(); };
    DBGrid = Named(new DataGrid(this), "DBGrid");
    DBGrid->setDataset(&reports());
    DBGrid->addColumns({{"ORDERNO", "序号"}, {"REPORTNAME", "报表格式"}, {"ISVISIBLE", "状态"}});
    DBGrid->setColumnWidth(0, 60);
    DBGrid->setColumnWidth(1, 300);
    DBGrid->setEmptyText(u"无格式数据"_s);

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {btnYes, btnPrint, btnDes, btnDel, btnEditSN, btnEditName, btnOutFR, btnInFR, btnShow, btnHi}) {
        b->setMinimumHeight(30);
        side->addWidget(b);
    }
    side->addStretch();
    side->addWidget(btnCloseFrm);
    side->addWidget(btnState);
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(ComboBox1, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(DBGrid, 1);
    auto *lay = new QHBoxLayout(this);
    lay->addLayout(left, 1);
    lay->addLayout(side);
    resize(640, 460);
    setDefaultButton(btnYes);

    // Creation: the printer, the close choice and the hidden-templates choice as saved.
    ComboBox1->addItem(G().Printer);
    printfclosefrm = G().printfClosefrm == 1;
    btnCloseFrm->setChecked(printfclosefrm);
    btnState->setChecked(G().reportsstate == 1);

    // The signals are connected after the saved states are set. Otherwise setChecked(true) would
    // write the setting straight back and load the list before prepare() has set the kind.
    connect(btnYes, &QPushButton::clicked, this, &TfrmBillReport::btnYesClick);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmBillReport::btnPrintClick);
    connect(btnDes, &QPushButton::clicked, this, &TfrmBillReport::btnDesClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmBillReport::btnDelClick);
    connect(btnEditSN, &QPushButton::clicked, this, &TfrmBillReport::btnEditSNClick);
    connect(btnEditName, &QPushButton::clicked, this, &TfrmBillReport::btnEditNameClick);
    connect(btnOutFR, &QPushButton::clicked, this, &TfrmBillReport::btnOutFRClick);
    connect(btnInFR, &QPushButton::clicked, this, &TfrmBillReport::btnInFRClick);
    connect(btnShow, &QPushButton::clicked, this, &TfrmBillReport::btnShowClick);
    connect(btnHi, &QPushButton::clicked, this, &TfrmBillReport::btnHiClick);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] { btnYesClick(); });
    connect(btnCloseFrm, &QCheckBox::toggled, this, [this](bool on) {
        // True means the window stays open after printing, which is how finished() reads it.
        printfclosefrm = on;
        G().printfClosefrm = on ? 1 : 0;
        writeSetting(u"printfClosefrm"_s, on ? u"1"_s : u"0"_s);
    });
    connect(btnState, &QCheckBox::toggled, this, [this](bool on) {
        G().reportsstate = on ? 1 : 0;
        writeSetting(u"reportsstate"_s, on ? u"1"_s : u"0"_s);
        // Whether hidden templates are listed is decided when the list is opened, so a new choice
        // needs a new load.
        loadList();
    });
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so
    // refilling the box does not overwrite the saved printer.
    connect(ComboBox1, &QComboBox::activated, this, [this](int) {
        const QString name = ComboBox1->currentText().trimmed();
        if (!name.isEmpty()) {
            G().Printer = name;
            writeSetting(u"Printer"_s, name);
        }
    });
}

TfrmBillReport::~TfrmBillReport()
{
    // The destructor body runs before the child objects are deleted, so a late refresh finds the
    // list closed and returns.
    reports().close();
}

void TfrmBillReport::fillPrinters()
{
    const QString was = ComboBox1->currentText();
    // Clearing and refilling would otherwise report index changes that the user did not make.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItems(QPrinterInfo::availablePrinterNames());
    const int i = ComboBox1->findText(was);
    if (i >= 0)
        ComboBox1->setCurrentIndex(i);
    else {
        // A printer that is no longer installed stays selected, so the choice does not slip to
        // another one. With A selected and B and C installed, the box holds A, B, C with A
        // current.
        ComboBox1->insertItem(0, was);
        ComboBox1->setCurrentIndex(0);
    }
}

// Uses MyBillType, which must be set first. On failure the error has already been shown, so
// callers just stop.
bool TfrmBillReport::loadList()
{
    try {
        ProgressScope busy(u"正在载入模版文件..."_s);
        ReportStore::OpenList(reports(), MyBillType, btnState->isChecked());
        // Applied after each opening, here and in the live refresh; a change to the texts belongs
        // in both places.
        reports().fieldByName(u"ISVISIBLE"_s).setDisplayFormat(u"显示;隐藏"_s);
    } catch (const std::exception &e) {
        ShowError(u"载入报表数据出错："_s + ErrorText(e), u"错误提示"_s);
        return false;
    }
    return true;
}

// For the two bill kinds the bill and its lines are queried here by code. The other kinds bind a
// data set of the data module as it stands, and sBillCode is not used.
bool TfrmBillReport::prepare(int BillType, const QString &sBillCode)
{
    MyBillType = BillType;
    if (!loadList())
        return false;
    Tdm *dm = Tdm::instance();
    Dataset *master = nullptr;
    switch (BillType) {
    case ReportStore::btSXCH:
    case ReportStore::btCKJH:
        // The bill itself, read by its code: whatever row a list happens to be on.
        master = m_bill = m_bill ? m_bill : new Dataset(this, u"fdPrintBill"_s);
        try {
            master->close();
            master->setSql(u"SELECT * FROM BUSBILL WHERE BILLCODE=:sCode"_s);
            master->setParam(u"sCode"_s, sBillCode.trimmed());
            master->open();
            // The lines go into a data set of the data module, so its previous content is
            // replaced.
            Dataset *lines = dm->fdReportSQL;
            lines->close();
            lines->setSql(kLinesSql);
            lines->setParam(u"sCode"_s, sBillCode.trimmed());
            lines->open();
            // Bound only after both queries have opened, so a failed read leaves the earlier
            // binding and bill code in place.
            billCode = sBillCode.trimmed();
            m_master = master;
            m_detail = lines;
        } catch (const std::exception &e) {
            ShowError(u"载入报表数据出错："_s + ErrorText(e), u"错误提示"_s);
            return false;
        }
        // Returns here because the code after the switch would bind the bill as its own detail.
        return true;
    case ReportStore::btNotGetMoney: master = dm->fdCountNoGet; break;
    case ReportStore::btNotPayMoney: master = dm->fdCountNotPay; break;
    case ReportStore::btDaySale: master = dm->fdDaySale; break;
    case ReportStore::btMonthSale: master = dm->fdMonthSale; break;
    case ReportStore::btYearSale: master = dm->fdYearSale; break;
    case ReportStore::btEmpSum: master = dm->fdEmpSum; break;
    case ReportStore::btKhSum: master = dm->fdKHSum; break;
    case ReportStore::btBillLRSum: master = dm->fdBillLR; break;
    case ReportStore::btSpLRSum: master = dm->fdSPLR; break;
    case ReportStore::btBarCodeBySn: master = dm->fmPrintBarCode; break;
    case ReportStore::btViewStock: master = dm->fdViewStock; break;
    case ReportStore::btInOutDetail: master = dm->fdInOutDetail; break;
    case ReportStore::btInOutDetailByUnit: master = dm->fdInOutDetailByUnit; break;
    // An unlisted kind leaves both data sets null; the window still opens, and a report is laid
    // out without rows.
    default: break;
    }
    // One data set plays both parts: its current row is the master, and its rows are the detail.
    m_master = master;
    m_detail = master;
    return true;
}

bool TfrmBillReport::prepare(int BillType, Dataset *fdMaster, Dataset *fdDetail)
{
    MyBillType = BillType;
    if (!loadList())
        return false;
    m_master = fdMaster;
    m_detail = fdDetail;
    // The field is looked up before it is read, so a master without BILLCODE is accepted. billCode
    // then stays as it was, and in a new window that is empty, so nothing is marked as printed.
    if ((BillType == ReportStore::btSXCH || BillType == ReportStore::btCKJH) && fdMaster && fdMaster->isActive()
        && fdMaster->findField(u"BILLCODE"_s).isValid() && !fdMaster->isEmpty())
        billCode = fdMaster->fieldByName(u"BILLCODE"_s).asString().trimmed();
    return true;
}

void TfrmBillReport::ShowReport(int BillType, const QString &sBillCode)
{
    if (prepare(BillType, sBillCode))
        exec();
}

void TfrmBillReport::ShowReport(int BillType, Dataset *fdMaster, Dataset *fdDetail)
{
    // exec() returns when the window closes, so the caller's data sets must live until then.
    if (prepare(BillType, fdMaster, fdDetail))
        exec();
}

// Returns the name exactly as stored, because it is the key for the store calls; a name of spaces
// alone counts as none. With quiet set, no message is shown.
QString TfrmBillReport::currentName(bool quiet)
{
    Dataset &r = reports();
    if (!r.isActive() || r.isEmpty()) {
        if (!quiet)
            ShowInfo(kNoReports, u"友情提示"_s);
        return {};
    }
    const QString name = r.fieldByName(u"REPORTNAME"_s).asString();
    if (name.trimmed().isEmpty() && !quiet)
        ShowInfo(kChoose, u"友情提示"_s);
    return name.trimmed().isEmpty() ? QString() : name;
}

void TfrmBillReport::btnYesClick() { run(0); }

void TfrmBillReport::btnPrintClick()
{
    if (ComboBox1->currentText().trimmed().isEmpty()) {
        ShowWarning(u"请选择打印机。"_s, u"系统警告"_s);
        // Opens the list for the user to choose from; printing does not continue by itself and
        // needs another click.
        ComboBox1->showPopup();
        return;
    }
    run(1);
}

void TfrmBillReport::btnDesClick() { run(2); }

// Failures inside the block are thrown to the one handler at the end, which shows them and returns
// before finished(), so the window stays open for another try.
void TfrmBillReport::run(int mode)
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    bool done = false;
    try {
        // Kept for the whole design session, since Save is later given these bytes next to the new
        // ones.
        const QByteArray stored = ReportStore::Load(name);
        Report::Template t;
        QString error;
        if (!Report::Template::fromXml(stored, &t, &error))
            throw SqlError(error);
        if (mode == 2) {
            // Through the file, as the designer works on files.
            const QString dir = G().AppPath + u"Reports"_s;
            QDir().mkpath(dir);
            const QString file = dir + u"/temp.fr3"_s;
            // QSaveFile replaces the target at commit(), so a failed write does not leave a
            // half-written template for the designer to open.
            QSaveFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(t.toXml()) < 0 || !out.commit())
                throw SqlError(u"无法写入文件%1：%2"_s.arg(file, out.errorString()));
            TfrmReportDesigner designer(file, this);
            designer.setSampleData(m_master, m_detail);
            designer.exec();
            // Only what the designer saved goes back, and only a template that loads.
            if (designer.savedOnce()) {
                QFile in(file);
                if (!in.open(QIODevice::ReadOnly))
                    throw SqlError(u"无法读取文件%1：%2"_s.arg(file, in.errorString()));
                const QByteArray bytes = in.readAll();
                Report::Template check;
                if (!Report::Template::fromXml(bytes, &check, &error))
                    throw SqlError(error);
                ReportStore::Save(name, bytes, &stored);
            }
            // Set even when the designer was closed without saving; finished() then decides
            // whether the window closes.
            done = true;
        } else {
            // The rows are copied here, so the layout does not touch the data sets again.
            const ReportRun runData(m_master, m_detail, FBeginDate, FEndDate);
            Report::Document doc = runData.layout(t);
            // No pages means the template cannot be used at all. With pages present, the errors
            // are a warning and the output goes on.
            if (doc.pages.isEmpty()) {
                ShowError(u"模板不能使用：\n"_s + doc.errors.join(u'\n'), u"错误提示"_s);
                return;
            }
            if (!doc.errors.isEmpty())
                ShowWarning(u"模板中有表达式不能计算，它们的位置留空：\n"_s + doc.errors.mid(0, 10).join(u'\n'),
                            u"系统警告"_s);
            // Added after the test for empty pages, so a chart page cannot make an unusable
            // template look usable.
            Report::AppendPicturePage(doc, appendix, appendixCaption);
            if (mode == 0) {
                TfrmReportPreview preview(doc, this);
                // Marking hangs on the preview's print callback, because looking at a bill is not
                // printing it. Closing the preview still counts as done for the window.
                preview.onPrinted = [this] { afterPrinted(); };
                preview.exec();
                done = true;
            } else {
                // The box may hold just the saved name until now; refilling it keeps that name
                // selected.
                fillPrinters();
                // A false result neither marks the bill nor closes the window.
                if (g_printDocument(doc, ComboBox1->currentText().trimmed(), this)) {
                    afterPrinted();
                    done = true;
                }
            }
        }
    } catch (const std::exception &e) {
        ShowError(u"错误信息："_s + ErrorText(e), u"错误提示"_s);
        return;
    }
    if (done)
        finished();
}

void TfrmBillReport::afterPrinted()
{
    // Reports have no printed mark; the kind is tested too, because billCode may still hold a
    // value from an earlier bill.
    if (billCode.isEmpty() || (MyBillType != ReportStore::btCKJH && MyBillType != ReportStore::btSXCH))
        return;
    try {
        ReportStore::MarkPrinted(billCode);
    } catch (const std::exception &e) {
        // The paper is already out, so the failure is a warning and is not passed on; run() would
        // otherwise report the print itself as failed.
        ShowWarning(u"单据已打印，但没能记下打印标记："_s + ErrorText(e), u"系统警告"_s);
    }
}

// accept() ends the exec() started by ShowReport.
void TfrmBillReport::finished()
{
    if (!printfclosefrm)
        accept();
}

// Wraps each change to the templates: an exception from the action becomes one message with the
// given prefix. A loadList() failure inside an action does not come here, because loadList() shows
// its own error and returns false.
void TfrmBillReport::manage(const QString &prefix, const std::function<void()> &action)
{
    // Taken before the action runs, as the action may reload the list and move the row; quiet, as
    // the caller has already shown its messages.
    const QString current = currentName(true);
    try {
        action();
    } catch (const std::exception &e) {
        ShowError(prefix + ErrorText(e), u"错误提示"_s);
        // Read again, and on the same template: the next action must not fall on another.
        if (loadList() && !current.isEmpty())
            reports().locate(u"REPORTNAME"_s, current);
    }
}

void TfrmBillReport::btnDelClick()
{
    const QString name = currentName();
    if (name.isEmpty() || !AskYesNo(u"是否要删除？"_s, u"系统询问"_s))
        return;
    manage(u"删除失败："_s, [&] {
        ReportStore::Remove(name);
        // No row is looked up afterwards, because the removed name is no longer there.
        loadList();
    });
}

void TfrmBillReport::btnEditNameClick()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    const std::optional<QString> answer = InputBox(u"更改名称"_s, u"请输入报表名称："_s, name);
    // No answer, a blank one or the same name changes nothing, so the name test below is not
    // reached with an unchanged name.
    if (!answer || answer->trimmed().isEmpty() || answer->trimmed() == name)
        return;
    manage(u"更改失败："_s, [&] {
        // Names are unique over every kind of template.
        if (ReportStore::Exists(answer->trimmed()))
            throw SqlError(u"已存在该格式名称，请重新输入另外一个名称。"_s);
        ReportStore::Rename(name, answer->trimmed());
        loadList();
        // The lookup uses the new name, since the old one is gone after the reload.
        reports().locate(u"REPORTNAME"_s, answer->trimmed());
    });
}

void TfrmBillReport::btnEditSNClick()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    const std::optional<QString> answer = InputBox(u"更改序号"_s, u"请输入序号数字："_s, QString());
    if (!answer || answer->trimmed().isEmpty())
        return;
    bool ok = false;
    // Takes whole numbers within the range of int: "12" and "-1" pass, while "1.5", "12a" and
    // "3000000000" are refused.
    const int order = answer->trimmed().toInt(&ok);
    if (!ok) {
        ShowInfo(u"不是合法的数字，请输入数字。"_s, u"友情提示"_s);
        return;
    }
    if (order == reports().fieldByName(u"ORDERNO"_s).asInteger())
        return;
    manage(u"修改失败："_s, [&] {
        ReportStore::SetOrder(name, order);
        loadList();
        // A new number may move the row, so the template is found again by its name.
        reports().locate(u"REPORTNAME"_s, name);
    });
}

void TfrmBillReport::btnHiClick() { setShown(false); }

void TfrmBillReport::btnShowClick() { setShown(true); }

// After hiding, the row stays in the list until the next load, even if hidden templates are not
// being shown.
void TfrmBillReport::setShown(bool visible)
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    manage(u"修改失败："_s, [&] {
        ReportStore::SetVisible(name, visible);
        // The list is not read again; the row shows its new state.
        reports().putRecord({{u"ISVISIBLE"_s, visible}}, false);
    });
}

void TfrmBillReport::btnOutFRClick()
{
    const QString name = currentName();
    if (name.isEmpty())
        return;
    QString file = CurrentPrompter().saveFileName(u"导出格式"_s, QString(), u"报表格式文件|*.fr3"_s).trimmed();
    if (file.isEmpty())
        return;
    // The test ignores case: "a.FR3" is kept, "a" becomes "a.fr3" and "a.xml" becomes "a.xml.fr3".
    if (!file.toLower().endsWith(u".fr3"_s))
        file += u".fr3"_s;
    // The dialog asked about the name typed; the name written may differ.
    if (QFile::exists(file) && !AskYesNo(u"文件“%1”已经存在，是否覆盖？"_s.arg(file), u"系统询问"_s))
        return;
    manage(u"导出失败："_s, [&] {
        // Loaded before the file is opened, because opening truncates it; a failed load leaves an
        // existing file as it was.
        const QByteArray bytes = ReportStore::Load(name);
        QFile out(file);
        // A short write counts as a failure too, not just a result of -1.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            throw SqlError(out.errorString());
        out.close();
        ShowInfo(u"已成功导出到："_s + file, u"友情提示"_s);
    });
}

void TfrmBillReport::btnInFRClick()
{
    if (!reports().isActive()) {
        ShowInfo(u"当前数据集不可用，请重新打开软件重试"_s, u"友情提示"_s);
        return;
    }
    TfrmImPortReport dlg(this);
    dlg.exec();
    // FisSelect is set when the dialog's own checks have passed, so closing it in another way
    // imports nothing.
    if (!dlg.FisSelect)
        return;
    manage(u"导入失败："_s, [&] {
        // The dialog is closed but still exists, so its boxes can be read until the end of the
        // function.
        QFile in(dlg.edtFileName->text().trimmed());
        if (!in.open(QIODevice::ReadOnly))
            throw SqlError(in.errorString());
        const QByteArray bytes = in.readAll();
        Report::Template t;
        QString error;
        // Parsed only as a test: a file that is no template is refused before anything is stored.
        if (!Report::Template::fromXml(bytes, &t, &error))
            throw SqlError(error);
        // The file's own bytes are stored, not a rewritten form, and they are filed under the kind
        // this window shows.
        ReportStore::Insert(dlg.edtName->text().trimmed(), MyBillType, bytes);
        loadList();
        reports().locate(u"REPORTNAME"_s, dlg.edtName->text().trimmed());
        ShowInfo(u"导入成功，如需更改显示顺序，可点击更改序号进行排序"_s, u"友情提示"_s);
    });
}

// ---------------------------------------------------------------- 导入报表格式

TfrmImPortReport::TfrmImPortReport(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmImPortReport"_s);
    setWindowTitle(u"导入报表格式"_s);
    edtName = NamedEdit(this, "edtName");
    edtName->setMaxLength(500);
    edtFileName = NamedEdit(this, "edtFileName");
    // The path comes from the file dialog alone and cannot be typed.
    edtFileName->setReadOnly(true);
    btnFile = NamedButton(this, "btnFile", u"..."_s);
    btnFile->setFixedWidth(32);
    BitBtn1 = NamedButton(this, "BitBtn1", u"导入"_s);
    BitBtn2 = NamedButton(this, "BitBtn2", u"关闭"_s);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(u"输入格式名称"_s, this), 0, 0);
    grid->addWidget(edtName, 0, 1, 1, 2);
    auto *label = Named(new QLabel(u"选择格式文件"_s, this), "Label1");
    grid->addWidget(label, 1, 0);
    grid->addWidget(edtFileName, 1, 1);
    grid->addWidget(btnFile, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addLayout(buttons);
    resize(440, 130);
    // Shared by the button and F4; cancelling the dialog keeps the file chosen before.
    auto pick = [this] {
        const QString f = CurrentPrompter().openFileName(u"选择格式文件"_s, QString(), u"报表格式文件|*.fr3"_s);
        if (!f.trimmed().isEmpty())
            edtFileName->setText(f.trimmed());
    };
    connect(btnFile, &QPushButton::clicked, this, pick);
    // F4 in the file box opens the file dialog, as every "..." box does.
    auto *f4 = new QAction(this);
    f4->setShortcut(Qt::Key_F4);
    // Limits F4 to the moment when the file box has the focus.
    f4->setShortcutContext(Qt::WidgetShortcut);
    edtFileName->addAction(f4);
    connect(f4, &QAction::triggered, this, pick);
    edtFileName->setToolTip(u"按F4选择文件"_s);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmImPortReport::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Each failed check shows a message and returns, so the dialog stays open with its input. The
// content of the file is not examined here; btnInFRClick parses it after the dialog closes.
void TfrmImPortReport::BitBtn1Click()
{
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        ShowInfo(u"请输入报表格式名称。"_s, u"友情提示"_s);
        edtName->setFocus();
        return;
    }
    if (edtFileName->text().trimmed().isEmpty()) {
        ShowInfo(u"请选择格式文件。"_s, u"友情提示"_s);
        return;
    }
    bool exists = false;
    // The name check asks the store and may throw; the error is shown here because the click
    // handler has no caller to catch it.
    try {
        exists = ReportStore::Exists(name);
    } catch (const std::exception &e) {
        ShowError(u"导入失败："_s + ErrorText(e), u"错误提示"_s);
        return;
    }
    if (exists) {
        ShowInfo(u"已存在该格式名称，请重新输入另外一个名称。"_s, u"友情提示"_s);
        edtName->setFocus();
        return;
    }
    if (const QString problem = ReportStore::NameProblem(name); !problem.isEmpty()) {
        ShowInfo(problem, u"友情提示"_s);
        edtName->setFocus();
        return;
    }
    // The file may have been moved or deleted since it was picked.
    if (!QFileInfo(edtFileName->text().trimmed()).isFile()) {
        ShowInfo(u"选择的格式文件已不存在，请重新选择。"_s, u"友情提示"_s);
        return;
    }
    // The caller reads this flag after exec() returns, so it is set before accept().
    FisSelect = true;
    accept();
}

// ---------------------------------------------------------------- the bills' printing

void InstallBillPrinting()
{
    Commands::Register(u"frmPrintBarCode"_s, [] {
        PageHost *host = PageHost::current();
        // The parent is looked up when the command runs, not when it is registered; without a page
        // host the active window is used.
        TfrmPrintBarCode dlg(host ? host->hostWindow() : QApplication::activeWindow());
        dlg.exec();
    });
}

void PrintStoredBill(const QString &billType, const QString &billCode, QWidget *parent)
{
    TfrmBillReport dlg(parent);
    // "RK" selects btCKJH, and each other value falls to btSXCH.
    dlg.ShowReport(billType == u"RK"_s ? ReportStore::btCKJH : ReportStore::btSXCH, billCode);
}

void PrintReport(const WindowHooks::ReportPrint &print, QWidget *parent)
{
    // A negative kind or missing rows means there is nothing to print, and no window or message
    // appears.
    if (print.printKind < 0 || !print.rows)
        return;
    print.rows->fetchAllRows();
    TfrmBillReport report(parent);
    // The dates, the chart and its caption must be set before ShowReport, which returns only after
    // the window has closed. An invalid date stays invalid and prints as empty text.
    report.FBeginDate = print.from.isValid() ? QDateTime(print.from, QTime(0, 0)) : QDateTime();
    report.FEndDate = print.to.isValid() ? QDateTime(print.to, QTime(0, 0)) : QDateTime();
    report.appendix = print.chart;
    report.appendixCaption = print.caption;
    // The same rows serve as master and detail, as for the report kinds bound by prepare().
    report.ShowReport(print.printKind, print.rows, print.rows);
}
