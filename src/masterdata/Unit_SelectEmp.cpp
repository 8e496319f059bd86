/*
 * Lets the operator pick an employee from a grid narrowed by a class tree or a keyword. The grid
 * shows the shared dataset behind emps(), and a choice is passed on as that dataset's current row
 * together with FIsSelect. The tree and the search box both end in list(), which rebuilds the
 * WHERE clause and reopens the dataset, so the later of the two replaces the other. The class tree
 * is loaded on first show, not in the constructor.
 */
#include "Unit_SelectEmp.h"

#include "ClassTree.h"
#include "Unit_ZlEmployee.h"
#include "common/Common.h"
#include "common/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/sql/SqlError.h"
#include "shell/UnitMain.h"
#include "store/UnitDm.h"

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

namespace {
Dataset &emps() { return *Tdm::instance()->fdSelectEmp; }
}

TfrmSelectEmp::TfrmSelectEmp(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmSelectEmp"_s);
    setWindowTitle(u"员工选择"_s);
    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(u"tvClass"_s);
    tvClass->header()->hide();
    edtCustom = new QLineEdit(this);
    edtCustom->setObjectName(u"edtCustom"_s);
    edtCustom->installEventFilter(this);
    gdGrid = new DataGrid(this);
    gdGrid->setObjectName(u"gdGrid"_s);
    gdGrid->setDataset(&emps());
    const char *const cols[][2] = {{"EMPCODE", "工号"}, {"EMPNAME", "姓名"}, {"EMPSEX", "性别"},
                                   {"EMPPHONE", "电话"}, {"EMPADDR", "地址"}, {"EMPINDATE", "入职日期"},
                                   {"EMPNOTE", "备注"}, {"EMPSTATE", "在职状态"}, {"INPUTDATE", "录入时间"},
                                   {"LASTDATE", "最后修改时间"}, {"IMCODE", "拼音简码"}};
    for (const auto &c : cols)
        gdGrid->addColumn(QLatin1StringView(c[0]), QString::fromUtf8(c[1]), 90);
    gdGrid->installEventFilter(this);
    gdGrid->setProperty("vnOwnEnter", true);
    edtCustom->setProperty("vnOwnEnter", true);
    btnSelect = new QPushButton(u"       选择       "_s, this);
    btnSelect->setObjectName(u"btnSelect"_s);
    btnAddUnit = new QPushButton(u"新增"_s, this);
    btnAddUnit->setObjectName(u"btnAddUnit"_s);
    btnClose = new QPushButton(u"关闭"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    // "新增" follows the operator's right to the employee list.
    if (TfrmMain *m = TfrmMain::instance())
        if (QAction *a = m->menuAction(u"mmEmp"_s))
            btnAddUnit->setEnabled(a->isEnabled());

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
    split->setStretchFactor(1, 1);
    split->setSizes({180, 620});
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(split);
    resize(820, 480);
    showHint(true);

    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectEmp::choose);
    connect(gdGrid, &QAbstractItemView::doubleClicked, this, &TfrmSelectEmp::choose);
    connect(btnAddUnit, &QPushButton::clicked, this, &TfrmSelectEmp::addEmployee);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // An empty filter means no class restriction, and list() then gets an empty condition.
    connect(tvClass, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        const QString filter = ClassFilter(node, u"ClassID"_s);
        list(filter.isEmpty() ? QString() : u" AND"_s + filter.mid(6));   // " WHERE ClassID IN(…)" → " AND ClassID IN(…)"
    });
}

// The loading runs once, however often the window is shown. Filling the tree can already trigger
// list() through currentItemChanged, so the list is opened here only when the dataset is still
// closed.
void TfrmSelectEmp::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    if (!m_loaded) {
        m_loaded = true;
        LoadClassTree(u"ZlEmployeeClass"_s, tvClass);
        if (!emps().isActive())
            list();
        gdGrid->setFocus();
    }
}

// The SQL before WHERE is kept and a new condition added, so conditions from earlier calls don't
// pile up. extra is pasted in as it stands and has to begin with AND. An SqlError is shown here
// and does not reach the caller.
void TfrmSelectEmp::list(const QString &extra)
{
    Dataset &d = emps();
    try {
        d.setSql(SqlBeforeWhere(d.sql()) + u" WHERE EMPSTATE=TRUE "_s + extra);
        d.open();
        d.fieldByName(u"EMPSTATE"_s).setDisplayFormat(u"在职;离职"_s);
    } catch (const SqlError &e) {
        ShowInfo(u"错误信息："_s + e.message(), u"友情提示"_s);
    }
}

// The hint is real text in the edit field, so m_hint is what tells it from a typed keyword.
// Turning the hint off empties the field.
void TfrmSelectEmp::showHint(bool on)
{
    m_hint = on;
    QPalette pal = edtCustom->palette();
    pal.setColor(QPalette::Text, on ? Qt::gray : Qt::black);
    edtCustom->setPalette(pal);
    edtCustom->setText(on ? kHint : QString());
}

// For the keyword 138 the condition becomes AND (EmpCode LIKE '%138%' or EmpName LIKE '%138%' …).
// The brackets keep the ORs inside the EMPSTATE condition. An empty field or the hint leaves the
// list as it is.
void TfrmSelectEmp::searchKeyword()
{
    const QString key = edtCustom->text().trimmed();
    if (m_hint || key.isEmpty() || key == kHint)
        return;
    const QString p = QuotedStr(u'%' + key + u'%');
    list(u"  AND (EmpCode LIKE "_s + p + u" or EmpName LIKE "_s + p + u" or EmpPhone LIKE "_s + p
         + u" OR EmpAddr LIKE "_s + p + u" OR IMCode LIKE "_s + p + u')');
}

bool TfrmSelectEmp::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == edtCustom) {
        if (e->type() == QEvent::FocusIn && m_hint)
            showHint(false);
        else if (e->type() == QEvent::FocusOut && edtCustom->text().trimmed().isEmpty())
            showHint(true);
        else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                searchKeyword();
                // Returning true ends the key press here, so the dialog doesn't go on to handle
                // Enter itself.
                return true;
            }
            // Down moves to the grid and drops the typed text, while the rows already found stay
            // listed.
            if (key == Qt::Key_Down) {
                showHint(true);
                gdGrid->setFocus();
                return true;
            }
        }
    }
    if (obj == gdGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
    }
    return TfrmBase::eventFilter(obj, e);
}

void TfrmSelectEmp::choose()
{
    if (!emps().isActive() || emps().isEmpty()) {
        ShowWarning(u"没有职员信息。"_s, u"系统警告"_s);
        return;
    }
    FIsSelect = true;
    accept();
}

// A closed employee dataset is opened with a condition that matches no row and closed again
// afterwards; one that was already open stays open. The last call is written this->list() because
// the local variable list hides the method. It also drops the class or keyword condition in force.
void TfrmSelectEmp::addEmployee()
{
    Dataset &list = *Tdm::instance()->fdZlEmployee;
    const bool opened = !list.isActive();
    try {
        if (opened) {
            list.setSql(SqlBeforeWhere(list.sql()) + u" WHERE 1=2"_s);
            list.open();
        }
        TfrmEditEmployee ed(this);
        ed.AddRecord();
    } catch (const std::exception &e) {
        ShowError(u"打开窗体失败。"_s + QString::fromUtf8(e.what()), u"错误提示"_s);
    }
    if (opened)
        list.close();
    this->list();
}
