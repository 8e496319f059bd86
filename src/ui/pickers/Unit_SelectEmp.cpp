/*
 * Provides one picker for master records, with a class tree, a keyword box and a grid; the staff
 * and trading unit pickers differ mainly in the Config they pass. Both ways of narrowing the
 * records end in list(), which builds the WHERE part afresh from the base condition and one extra
 * condition. A class and a keyword therefore replace each other and do not add up. choose() copies
 * the current row into m_chosen and sets FIsSelect. The dataset is Tdm's, and the picker closes it
 * when destroyed.
 */
#include "ui/pickers/Unit_SelectEmp.h"
#include "ui/widgets/GridLayout.h"

#include "ui/widgets/ClassTree.h"
#include "ui/widgets/WindowHooks.h"
#include "core/base/Common.h"
#include "ui/widgets/KeywordBox.h"
#include "core/base/Prompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/UnitDm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmSelectMaster::TfrmSelectMaster(const Config &config, QWidget *parent)
    : TfrmBase(parent), m_config(config)
{
    setObjectName(config.objectName);
    setWindowTitle(config.caption);
    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(u"tvClass"_s);
    tvClass->header()->hide();
    edtCustom = new QLineEdit(this);
    edtCustom->setObjectName(u"edtCustom"_s);
    gdGrid = new DataGrid(this);
    gdGrid->setObjectName(u"gdGrid"_s);
    gdGrid->setDataset(&data());
    // The columns are a flat list of field and caption in turn: entries 0 and 1, such as EMPCODE
    // and 工号, make the first column. Testing i + 1 keeps a field without a caption from reading
    // past the end.
    for (qsizetype i = 0; i + 1 < config.columns.size(); i += 2)
        gdGrid->addColumn(config.columns[i], config.columns[i + 1], 90);
    // Enter pressed in the grid is meant to choose the row; the filter hands it to eventFilter()
    // before the grid handles it.
    gdGrid->installEventFilter(this);
    gdGrid->setProperty("vnOwnEnter", true);
    btnSelect = new QPushButton(u"       选择       "_s, this);
    btnSelect->setObjectName(u"btnSelect"_s);
    btnAddUnit = new QPushButton(u"新增"_s, this);
    btnAddUnit->setObjectName(u"btnAddUnit"_s);
    btnClose = new QPushButton(u"关闭"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    // "新增" follows the operator's right to the list of these records.
    if (Tdm *dm = Tdm::instance())
        btnAddUnit->setEnabled(dm->rights().allows(config.menuItem));

    auto *right = new QWidget(this);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(edtCustom);
    rl->addWidget(gdGrid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnAddUnit);
    buttons->addWidget(btnClose);
    rl->addLayout(buttons);
    auto *split = new QSplitter(this);
    split->addWidget(tvClass);
    split->addWidget(right);
    // Only the right-hand side has a stretch factor, so extra width goes to the grid and not to
    // the tree.
    split->setStretchFactor(1, 1);
    split->setSizes({180, 620});
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(split);
    resize(820, 480);
    m_keyword = new KeywordBox(edtCustom, kHint, gdGrid);
    connect(m_keyword, &KeywordBox::search, this, &TfrmSelectMaster::searchKeyword);

    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectMaster::choose);
    connect(gdGrid, &QAbstractItemView::doubleClicked, this, &TfrmSelectMaster::choose);
    connect(btnAddUnit, &QPushButton::clicked, this, &TfrmSelectMaster::addNew);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvClass, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        // An empty filter lists everything that meets the base condition. Otherwise the leading "
        // WHERE", six characters with its space, is cut off, since the base condition already
        // brings a WHERE.
        const QString filter = ClassFilter(node, u"ClassID"_s);
        list(filter.isEmpty() ? QString() : u" AND"_s + filter.mid(6));   // " WHERE ClassID IN(…)" → " AND ClassID IN(…)"
    });
}

void TfrmSelectMaster::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    // The flag limits this to the first show event, so showing the window again keeps the tree and
    // the list as they are.
    if (!m_loaded) {
        m_loaded = true;
        LoadClassTree(m_config.classTable, tvClass);
        // The dataset may be open by now: if loading the tree makes a node current, the handler in
        // the constructor has already called list(). The test avoids a second query.
        if (!data().isActive())
            list();
        GridLayout::Restore(objectName(), gdGrid);
        gdGrid->setFocus();
    }
}

void TfrmSelectMaster::list(const QString &extra)
{
    Dataset &d = data();
    try {
        // The old WHERE part is cut off before the new one is added; otherwise each search would
        // pile its conditions on top of the last. The extra condition has to begin with AND, as it
        // follows the base condition directly.
        d.setSql(SqlBeforeWhere(d.sql()) + m_config.baseCondition + extra);
        d.open();
        // This code serves both pickers, and each dataset is expected to have only its own state
        // field. findField() gives an invalid field for the other, which is skipped.
        if (Field state = d.findField(u"EMPSTATE"_s); state.isValid())
            state.setDisplayFormat(u"在职;离职"_s);
        if (Field state = d.findField(u"CUSSTATE"_s); state.isValid())
            state.setDisplayFormat(u"启用;停用"_s);
    } catch (const SqlError &e) {
        ShowInfo(m_config.errorPrefix + e.message(), u"友情提示"_s);
    }
}

TfrmSelectMaster::~TfrmSelectMaster()
{
    // No exception may leave a destructor, so a failure while saving the layout or closing is
    // dropped. Without Tdm the dataset cannot be reached, and both steps are left out.
    try {
        if (Tdm::instance()) {
            GridLayout::Save(objectName(), gdGrid);
            data().close();
        }
    } catch (...) {
    }
}


void TfrmSelectMaster::searchKeyword()
{
    const QString key = m_keyword->keyword();
    // An empty keyword leaves the list as it stands; it does not bring back the full list.
    if (key.isEmpty())
        return;
    const QString pattern = u'%' + key + u'%';
    // No column holds a key this long: nothing is found.
    if (!FitsBoundText(pattern)) {
        // The condition is never true, so the query opens with no rows. The rows of the previous
        // search disappear, and choose() reports that there is nothing to select.
        list(u" AND 1=0"_s);
        return;
    }
    // The keyword is bound as a parameter and not written into the SQL, so a quote in it is plain
    // data. Typing li gives the pattern %li%, which matches anywhere in a column. The value must
    // be set before list() opens the query.
    m_config.dataSet()->setParam(u"vnKeyword"_s, pattern);
    // replace() changes the string it is called on, so it works on a copy and the template in
    // m_config keeps its %P% marks for the next search. One parameter serves every mark: five in
    // the staff condition, six in the one for units.
    list(QString(m_config.keywordCondition).replace(u"%P%"_s, BoundText(u"vnKeyword"_s)));
}

bool TfrmSelectMaster::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == gdGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            // The key is used up here, so the grid does not handle the same Enter again.
            return true;
        }
    }
    return TfrmBase::eventFilter(obj, e);
}

void TfrmSelectMaster::choose()
{
    if (!data().isActive() || data().isEmpty()) {
        ShowWarning(m_config.emptyWarning, u"系统警告"_s);
        return;
    }
    // The row is copied as trimmed text because the destructor closes the dataset. Keys are in
    // upper case, so a value is found under EMPCODE even if the query spells the field EmpCode.
    m_chosen.clear();
    for (const QString &name : data().fieldNames())
        m_chosen.insert(name.toUpper(), data().fieldByName(name).asString().trimmed());
    FIsSelect = true;
    accept();
}

void TfrmSelectMaster::addNew()
{
    try {
        m_config.addNew(this);
    } catch (const std::exception &e) {
        ShowError(u"打开窗体失败。"_s + QString::fromUtf8(e.what()), u"错误提示"_s);
    }
    // The list is read again without an extra condition, so a new record is not hidden by an
    // earlier class or keyword filter. This also happens when the editor could not be opened.
    list();
}

namespace {
void add(WindowHooks::Record record, QWidget *parent)
{
    // The editors are reached through a hook that is set elsewhere; as long as it is empty, the
    // button opens nothing.
    if (WindowHooks::addRecord)
        WindowHooks::addRecord(record, parent);
}
} // namespace

// Only staff whose EMPSTATE is true are offered. The base condition has to start with WHERE,
// because list() puts it right after the part of the SQL before the old WHERE. The OR terms of the
// keyword condition stand in brackets; without them a match on a later term would bring in staff
// whose EMPSTATE is false.
TfrmSelectEmp::TfrmSelectEmp(QWidget *parent)
    : TfrmSelectMaster(Config{u"frmSelectEmp"_s, u"员工选择"_s, u"ZlEmployeeClass"_s, u" WHERE EMPSTATE=TRUE "_s,
                              u"  AND (EmpCode LIKE %P% or EmpName LIKE %P% or EmpPhone LIKE %P% OR EmpAddr LIKE %P% "
                              u"OR UPPER(IMCode) LIKE UPPER(%P%))"_s,
                              u"错误信息："_s, u"没有职员信息。"_s, u"mmEmp"_s,
                              {u"EMPCODE"_s, u"工号"_s, u"EMPNAME"_s, u"姓名"_s, u"EMPSEX"_s, u"性别"_s, u"EMPPHONE"_s,
                               u"电话"_s, u"EMPADDR"_s, u"地址"_s, u"EMPINDATE"_s, u"入职日期"_s, u"EMPNOTE"_s, u"备注"_s,
                               u"EMPSTATE"_s, u"在职状态"_s, u"INPUTDATE"_s, u"录入时间"_s, u"LASTDATE"_s,
                               u"最后修改时间"_s, u"IMCODE"_s, u"拼音简码"_s},
                              [] { return Tdm::instance()->fdSelectEmp; },
                              [](QWidget *p) { add(WindowHooks::Record::Employee, p); }},
                       parent)
{
}

// Only units whose CUSSTATE is true are offered, and the keyword is also compared with CusMan, the
// contact. IMCode and pattern are both put in upper case, so typing abc finds ABC there.
TfrmSelectCustom::TfrmSelectCustom(QWidget *parent)
    : TfrmSelectMaster(Config{u"frmSelectCustom"_s, u"往来单位选择"_s, u"ZlCustomClass"_s, u" WHERE CUSSTATE=TRUE "_s,
                              u" AND (CusCode LIKE %P% or CusName LIKE %P% or CusMan LIKE %P% OR CusPhone LIKE %P% "
                              u"OR CusAddr LIKE %P% OR UPPER(IMCode) LIKE UPPER(%P%))"_s,
                              u"错误提示："_s, u"没有客户信息。"_s, u"mmCustom"_s,
                              {u"CUSCODE"_s, u"编码"_s, u"CUSNAME"_s, u"名称"_s, u"CUSADDR"_s, u"联系地址"_s, u"CUSPHONE"_s,
                               u"电话"_s, u"CUSEMAIL"_s, u"邮箱"_s, u"CUSURL"_s, u"网站"_s, u"CUSFAX"_s, u"传真"_s,
                               u"CUSNOTE"_s, u"备注说明"_s, u"CUSBANK"_s, u"开户行"_s, u"CUSACCNO"_s, u"开户帐号"_s,
                               u"CUSTAXNO"_s, u"税号"_s, u"CUSSTATE"_s, u"使用状态"_s, u"INPUTDATE"_s, u"录入时间"_s,
                               u"LASTDATE"_s, u"最后修改时间"_s, u"CUSMAN"_s, u"联系人"_s, u"IMCODE"_s, u"拼音简码"_s},
                              [] { return Tdm::instance()->fdSelectCustom; },
                              [](QWidget *p) { add(WindowHooks::Record::Unit, p); }},
                       parent)
{
    setEnterMovesFocus(false);   // this picker leaves Enter to the control that has it
}
