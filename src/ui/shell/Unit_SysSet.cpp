/*
 * Edits the settings on three tabs, each with its own storage: company details go through
 * LoadCompany() and SaveCompany(), while decimals and parameters live in the ini file and are
 * mirrored in AppState. The kFlags table drives the check boxes from building through loading to
 * saving. A tab's fields are filled by loadTab() on its first showing, and save() handles the
 * current tab only, so the tab order (0 company, 1 decimals, 2 parameters) is a rule both methods
 * share.
 */
#include "ui/shell/Unit_SysSet.h"
#include "core/store/UnitDm.h"

#include "core/store/AppState.h"
#include "core/store/Company.h"
#include "core/store/SysSettings.h"
#include "core/base/Prompter.h"
#include "core/base/IniFile.h"
#include "core/sql/SqlError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// key serves as ini key, as hash key in flags and, after "chk", as object name; def applies when
// the ini file has no entry.
struct Flag { const char *key; const char *caption; int def; };
// A new entry gets its check box and its ini handling from the loops, but it also needs a line in
// the vars map of save(), which ties the key to its AppState variable.
const Flag kFlags[] = {
    {"SavedPopPrint", "单据保存成功后弹出打印窗口", 0},
    {"SaveAndSh", "单据保存成功后自动执行审核过程", 0},
    {"iPage", "启用分批分页机制显示数据", 0},
    {"ManType", "经手人默认为当前操作员", 0},
    {"AutoSpCode", "商品资料自动编码", 1},
    {"AutoEmpCode", "职员档案自动编码", 1},
    {"AutoCusCode", "往来单位自动编码", 1},
    {"iOutPriceInCos", "出库时使用平均成本价", 0},
    {"iInPriceInCos", "入库时使用平均成本价", 0},
    {"iStockTip", "出库数量大于库存数量给出提示", 0},
    {"iShowZero", "不显示库存数量为0的记录", 0},
    {"iShowWarning", "显示库存上下限报警窗口", 0},
    {"SpState", "库存窗口不显示已停用商品", 0},
    {"SameSpName", "录入商品时不允许商品名称相同", 0},
    {"SameSpKg", "录入商品时不允许规格型号相同", 0},
    {"LiveRefresh", "其他工作站的修改即时显示（实时刷新）", 1},
};

// Counts the characters after the point: "0.00" has size 4 and its point at 1, giving 4 - 1 - 1 =
// 2. "0." gives 0, and so does a pattern without a point.
int decimalsOf(const QString &pattern)
{
    const qsizetype dot = pattern.indexOf(u'.');
    return dot < 0 ? 0 : int(pattern.size() - dot - 1);
}

// The items 0 to 4 are added in order, so an item's index equals its number of decimals. Loading
// and saving use the index directly and depend on that.
QComboBox *decimalsBox(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1StringView(name));
    for (int i = 0; i <= 4; ++i)
        c->addItem(QString::number(i));
    return c;
}

void setInt(int &var, const QString &key, int value)
{
    Q_UNUSED(key);
    var = value;
}
} // namespace

TfrmSysSet::TfrmSysSet(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmSysSet"_s);
    setWindowTitle(u"系统设置"_s);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->addTab(companyTab(), u"公司信息"_s);
    PageControl1->addTab(decimalsTab(), u"小数点设置"_s);
    PageControl1->addTab(paramsTab(), u"系统参数"_s);
    btnSave = new QPushButton(u"保存(&S)"_s, this);
    btnSave->setObjectName(u"btnSave"_s);
    btnClose = new QPushButton(u"关闭(&C)"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnSave);
    row->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    lay->addLayout(row);
    resize(600, 520);
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged and would read the company data during construction.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmSysSet::loadTab);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSave, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    PageControl1->setCurrentIndex(2);
    // Switching the tab above has normally loaded it through the signal; this call makes sure of
    // it, and m_loadedTabs keeps a second one from doing anything.
    loadTab(2);
}

QWidget *TfrmSysSet::companyTab()
{
    auto *page = new QWidget;
    page->setObjectName(u"tsCompany"_s);
    auto *form = new QFormLayout(page);
    // The first string of each pair becomes the key in company and must match the names used in
    // loadTab() and save(): operator[] with an unknown key would yield a null pointer. The second
    // is the caption, stored as UTF-8.
    const char *const fields[][2] = {{"CompanyName", "公司名称"}, {"CompanyAddr", "联系地址"}, {"CompanyMan", "联系人"},
                                     {"CompanyPhone", "联系电话"}, {"CompanyFax", "传真号码"}, {"CompanyYB", "邮政编码"},
                                     {"CompanyEmail", "电子邮箱"}, {"CompanyURL", "公司网址"}};
    for (const auto &f : fields) {
        auto *e = new QLineEdit(page);
        e->setObjectName(u"edt"_s + QLatin1StringView(f[0]));
        company.insert(QLatin1StringView(f[0]), e);
        form->addRow(QString::fromUtf8(f[1]), e);
    }
    edtNote = new QPlainTextEdit(page);
    edtNote->setObjectName(u"edtCompanyNote"_s);
    edtNote->setTabChangesFocus(true);
    form->addRow(u"公司描述"_s, edtNote);
    return page;
}

QWidget *TfrmSysSet::decimalsTab()
{
    auto *page = new QWidget;
    page->setObjectName(u"tsFloat"_s);
    auto *form = new QFormLayout(page);
    cbbPrice = decimalsBox(page, "cbbPrice");
    cbbCount = decimalsBox(page, "cbbCount");
    cbbMoney = decimalsBox(page, "cbbMoney");
    form->addRow(u"单价小数位数 "_s, cbbPrice);
    form->addRow(u"数量小数位数 "_s, cbbCount);
    form->addRow(u"金额小数位数 "_s, cbbMoney);
    auto *note = new QLabel(u"提示：建议在系统正式开帐前设置好小数位数，使用过程中设置小数点\r\n位数会影响已录入单据的小数点位数。"_s, page);
    note->setObjectName(u"lbNote"_s);
    note->setStyleSheet(u"color: red;"_s);
    form->addRow(note);
    return page;
}

QWidget *TfrmSysSet::paramsTab()
{
    auto *page = new QWidget;
    page->setObjectName(u"tsParams"_s);
    auto *grid = new QGridLayout(page);
    int i = 0;
    for (const Flag &f : kFlags) {
        auto *c = new QCheckBox(QString::fromUtf8(f.caption), page);
        c->setObjectName(u"chk"_s + QLatin1StringView(f.key));
        flags.insert(QLatin1StringView(f.key), c);
        // Two check boxes to a row, filled from left to right: number 5 lands in row 2, column 1.
        grid->addWidget(c, i / 2, i % 2);
        ++i;
    }
    // First free row below the check boxes, rounded up for an odd count: 16 flags fill rows 0 to
    // 7, and (16 + 1) / 2 gives 8.
    int row = (i + 1) / 2;
    cbbFontSize = new QComboBox(page);
    cbbFontSize->setObjectName(u"cbbFontSize"_s);
    for (int s = 8; s <= 22; ++s)
        cbbFontSize->addItem(QString::number(s));
    auto *font = new QHBoxLayout;
    font->addWidget(new QLabel(u"设置表格中的字体为"_s, page));
    font->addWidget(cbbFontSize);
    font->addWidget(new QLabel(u"号"_s, page));
    font->addStretch();
    grid->addLayout(font, row++, 0, 1, 2);
    cbbDefaultUI = new QComboBox(page);
    cbbDefaultUI->setObjectName(u"cbbDefaultUI"_s);
    // The position in this list is what gets stored as iDefaultUI, so reordering the items would
    // change the meaning of saved settings.
    cbbDefaultUI->addItems({u"快速入门"_s, u"基础资料"_s, u"出入库管理"_s, u"系统管理"_s});
    auto *ui = new QHBoxLayout;
    ui->addWidget(new QLabel(u"导航界面默认页"_s, page));
    ui->addWidget(cbbDefaultUI);
    ui->addStretch();
    grid->addLayout(ui, row++, 0, 1, 2);
    cbbIME = new QComboBox(page);
    cbbIME->setObjectName(u"cbbIME"_s);
    // Editable, so a name that is not in the list can be entered and a saved one can be shown.
    cbbIME->setEditable(true);
    auto *ime = new QHBoxLayout;
    ime->addWidget(new QLabel(u"设置默认输入法 "_s, page));
    ime->addWidget(cbbIME, 1);
    grid->addLayout(ime, row++, 0, 1, 2);
    edtAutoDir = new QLineEdit(page);
    edtAutoDir->setObjectName(u"edtAutoDir"_s);
    // The directory can be changed only through the button beside it.
    edtAutoDir->setReadOnly(true);
    btnDir = new QPushButton(u"..."_s, page);
    btnDir->setObjectName(u"btnDir"_s);
    btnDir->setFixedWidth(32);
    auto *dir = new QHBoxLayout;
    dir->addWidget(new QLabel(u"自动备份目录："_s, page));
    dir->addWidget(edtAutoDir, 1);
    dir->addWidget(btnDir);
    grid->addLayout(dir, row++, 0, 1, 2);
    // The empty last row takes the spare height and keeps the settings together at the top.
    grid->setRowStretch(row, 1);
    connect(btnDir, &QPushButton::clicked, this, [this] {
        // An empty answer leaves the present directory in place.
        const QString d = CurrentPrompter().folderName(u"自动备份目录选择"_s, edtAutoDir->text());
        if (!d.trimmed().isEmpty())
            edtAutoDir->setText(d.trimmed());
    });
    return page;
}

void TfrmSysSet::loadTab(int index)
{
    if (m_loadedTabs.contains(index))
        return;
    // Marked before reading, so a tab is read once at most, even when loading the company data
    // fails and its fields stay empty.
    m_loadedTabs.insert(index);
    const IniFile ini(SysSettings::iniPath(G().AppPath));
    if (index == 0) {
        try {
            const CompanyInfo c = LoadCompany();
            company[u"CompanyName"_s]->setText(c.CompanyName);
            company[u"CompanyAddr"_s]->setText(c.CompanyAddr);
            company[u"CompanyMan"_s]->setText(c.CompanyMan);
            company[u"CompanyPhone"_s]->setText(c.CompanyPhone);
            company[u"CompanyFax"_s]->setText(c.CompanyFax);
            company[u"CompanyYB"_s]->setText(c.CompanyYB);
            company[u"CompanyEmail"_s]->setText(c.CompanyEmail);
            company[u"CompanyURL"_s]->setText(c.CompanyURL);
            edtNote->setPlainText(c.CompanyNote);
        } catch (const SqlError &e) {
            ShowError(e.message(), u"错误提示"_s);
        }
    } else if (index == 1) {
        // Patterns longer than the box allows are cut to its range: "0.000000" has six decimals
        // and selects 4. With no saved entry, price and money start at two decimals and count at
        // none.
        cbbPrice->setCurrentIndex(std::clamp(decimalsOf(ini.readString(u"FloatSet"_s, u"PriceSet"_s, u"0.00"_s)), 0, 4));
        cbbCount->setCurrentIndex(std::clamp(decimalsOf(ini.readString(u"FloatSet"_s, u"CountSet"_s, u"0."_s)), 0, 4));
        cbbMoney->setCurrentIndex(std::clamp(decimalsOf(ini.readString(u"FloatSet"_s, u"MoneySet"_s, u"0.00"_s)), 0, 4));
    } else {
        // Only the value 1 ticks a box; any other number shows as off.
        for (const Flag &f : kFlags)
            flags[QLatin1StringView(f.key)]->setChecked(ini.readInteger(u"SysSet"_s, QLatin1StringView(f.key), f.def) == 1);
        const int fs = ini.readInteger(u"SysSet"_s, u"FontSize"_s, 8);
        // findText() gives -1 for a size outside 8 to 22, and max() turns that into the first
        // item: a stored 30 is shown as 8.
        cbbFontSize->setCurrentIndex(std::max(0, cbbFontSize->findText(QString::number(fs))));
        const int ui = ini.readInteger(u"SysSet"_s, u"iDefaultUI"_s, 1);
        // An index outside the four pages selects nothing, so a stored 7 leaves the box blank.
        cbbDefaultUI->setCurrentIndex(ui >= 0 && ui < 4 ? ui : -1);
        cbbIME->setCurrentText(ini.readString(u"SysSet"_s, u"IME"_s));
        // The default joins AppPath and the folder name without a separator, so AppPath has to end
        // with one.
        edtAutoDir->setText(ini.readString(u"SysSet"_s, u"AutoDir"_s, G().AppPath + u"Backup"_s));
    }
}

bool TfrmSysSet::save()
{
    AppState &g = G();
    const int tab = PageControl1->currentIndex();
    if (tab == 0) {
        // A name of blanks counts as empty. This is the one case in which save() returns false and
        // keeps the window open, with the focus on the field to be filled.
        if (company[u"CompanyName"_s]->text().trimmed().isEmpty()) {
            ShowWarning(u"公司名称不能为空，这里将作为所有报表的标题信息打印。"_s, u"系统警告"_s);
            company[u"CompanyName"_s]->setFocus();
            return false;
        }
        try {
            // The values are passed by position, so their order must stay in step with the
            // structure they fill.
            SaveCompany({company[u"CompanyName"_s]->text(), company[u"CompanyAddr"_s]->text(),
                         company[u"CompanyMan"_s]->text(), company[u"CompanyPhone"_s]->text(),
                         company[u"CompanyFax"_s]->text(), company[u"CompanyYB"_s]->text(),
                         company[u"CompanyEmail"_s]->text(), company[u"CompanyURL"_s]->text(),
                         edtNote->toPlainText()});
            ShowInfo(u"公司信息保存成功！"_s, u"友情提示"_s);
        } catch (const SqlError &e) {
            ShowError(u"保存失败，错误信息："_s + e.message(), u"错误提示"_s);
        }
        return true;
    }
    IniFile ini(SysSettings::iniPath(g.AppPath));
    if (tab == 1) {
        // The inverse of decimalsOf(): index 2 gives "0." plus "00", index 0 gives "0.". No
        // selection (-1) counts as 0, so the repeat count is never negative.
        auto pattern = [](QComboBox *c) { return u"0."_s + QString(std::max(0, c->currentIndex()), u'0'); };
        // AppState takes the new patterns at once, and the same strings go to the ini file, so the
        // running program and the next start use the same formats.
        g.PriceSet = pattern(cbbPrice);
        g.CountSet = pattern(cbbCount);
        g.MoneySet = pattern(cbbMoney);
        ini.writeString(u"FloatSet"_s, u"PriceSet"_s, g.PriceSet);
        ini.writeString(u"FloatSet"_s, u"CountSet"_s, g.CountSet);
        ini.writeString(u"FloatSet"_s, u"MoneySet"_s, g.MoneySet);
        ini.sync();
        ShowInfo(u"小数点设置成功！"_s, u"友情提示"_s);
        return true;
    }
    // Connects each settings key with its AppState variable by address. Every key of kFlags must
    // appear here: the loop below dereferences vars[key], which is null for a key that is missing.
    QHash<QString, int *> vars = {
        {u"SavedPopPrint"_s, &g.SavedPopPrint}, {u"SaveAndSh"_s, &g.SaveAndSh}, {u"iPage"_s, &g.iPage},
        {u"ManType"_s, &g.ManType}, {u"AutoSpCode"_s, &g.AutoSpCode}, {u"AutoEmpCode"_s, &g.AutoEmpCode},
        {u"AutoCusCode"_s, &g.AutoCusCode}, {u"iOutPriceInCos"_s, &g.iOutPriceInCos},
        {u"iInPriceInCos"_s, &g.iInPriceInCos}, {u"iStockTip"_s, &g.iStockTip}, {u"iShowZero"_s, &g.iShowZero},
        {u"iShowWarning"_s, &g.iShowWarning}, {u"SpState"_s, &g.SpState}, {u"SameSpName"_s, &g.SameSpName},
        {u"SameSpKg"_s, &g.SameSpKg}, {u"LiveRefresh"_s, &g.LiveRefresh}};
    for (const Flag &f : kFlags) {
        const QString key = QLatin1StringView(f.key);
        // The state is stored as 1 or 0, matching the comparison with 1 in loadTab().
        const int v = flags[key]->isChecked() ? 1 : 0;
        ini.writeInteger(u"SysSet"_s, key, v);
        setInt(*vars[key], key, v);
    }
    // Text that is not a number falls back to 8, the same default loadTab() uses.
    bool ok = false;
    int fs = cbbFontSize->currentText().toInt(&ok);
    if (!ok)
        fs = 8;
    g.FontSize = fs;
    ini.writeInteger(u"SysSet"_s, u"FontSize"_s, fs);
    // With no page selected this stores -1, which loadTab() turns back into an empty selection.
    g.iDefaultUI = cbbDefaultUI->currentIndex();
    ini.writeInteger(u"SysSet"_s, u"iDefaultUI"_s, g.iDefaultUI);
    g.AutoDir = edtAutoDir->text().trimmed();
    ini.writeString(u"SysSet"_s, u"AutoDir"_s, g.AutoDir);
    g.IME = cbbIME->currentText().trimmed();
    ini.writeString(u"SysSet"_s, u"IME"_s, g.IME);
    ini.sync();
    // Must follow the flag loop, which has just set g.LiveRefresh. Without a data module there is
    // nothing to apply it to.
    if (Tdm *dm = Tdm::instance())
        dm->applyLiveRefreshSetting();
    ShowInfo(u"参数已更改成功！"_s, u"友情提示"_s);
    return true;
}
