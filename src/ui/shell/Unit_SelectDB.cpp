/*
 * Runs the window where an account set is chosen before login. prepare() must come before the
 * window is shown: it opens the list, decides from G().DBType which buttons appear and sets
 * m_demoFirst, which showEvent() reads. The button handlers pass the real work to one AccountSets
 * object, shared with the create dialog, and close the window only once a set has been entered.
 * Handlers that add a set reload the list first and then look up the new row by name.
 */
#include "ui/shell/Unit_SelectDB.h"

#include "core/store/AccountSets.h"
#include "core/store/AppState.h"
#include "core/store/DemoAccountSet.h"
#include "core/base/Prompter.h"
#include "ui/shell/Unit_NetConfig.h"
#include "ui/widgets/DataGrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmSelectDB::TfrmSelectDB(QWidget *parent)
    : TfrmBase(parent), m_sets(new AccountSets(this))
{
    setObjectName(u"frmSelectDB"_s);
    setWindowTitle(u"账套文件管理"_s);
    resize(600, 380);

    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(u"DBGrid"_s);
    DBGrid->verticalHeader()->setDefaultSectionSize(25);
    DBGrid->setEmptyText(QString());
    DBGrid->setTabKeyNavigation(false);   // Tab goes on to the buttons, not cell by cell
    DBGrid->setDataset(m_sets->fdQuery);
    DBGrid->addColumn(u"ID"_s, u"ID"_s);
    DBGrid->addColumn(u"DBPWD"_s, u"DBPWD"_s);
    DBGrid->addColumn(u"DBNAME"_s, u"账套名称"_s, 100);
    DBGrid->addColumn(u"DBDATE"_s, u"建立时间"_s, 110);
    DBGrid->addColumn(u"DBNOTE"_s, u"账套说明"_s, 230);
    configureColumns();

    // Each button becomes a child of the window, which deletes it; the object name is the member's
    // own name.
    auto button = [this](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1StringView(name));
        b->setToolTip(hint);
        b->setMinimumHeight(30);
        return b;
    };
    btnIn = button("btnIn", u"登陆当前账套"_s, u"进入当前表格中选中的账套文件数据"_s);
    btnNew = button("btnNew", u"建立新的账套"_s, u"建立一个新的没有数据的账套账本"_s);
    btnDemo = button("btnDemo", u"建立演示账套"_s,
                     u"建立一个带有示例商品、往来单位和两个月出入库单据的演示账套，用来熟悉软件"_s);
    btnDel = button("btnDel", u"删除选中账套"_s,
                    u"删除表格中选中的账套数据，注：删除后不可恢复，即整个账套里的数据都没有了！"_s);
    btnMod = button("btnMod", u"修改账套密码"_s,
                    u"修改账套文件的保护密码，此密码只要针对【删除选中账套】这个功能，并不是操作员的登陆密码！"_s);
    // Enter in the list triggers this button, so a freshly located row can be entered without the
    // mouse.
    setDefaultButton(btnIn);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnIn, btnNew, btnDemo, btnDel, btnMod})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *lay = new QHBoxLayout(this);
    lay->addWidget(DBGrid, 1);
    lay->addLayout(buttons);

    connect(btnIn, &QPushButton::clicked, this, &TfrmSelectDB::btnInClick);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TfrmSelectDB::btnInClick);
    connect(btnNew, &QPushButton::clicked, this, &TfrmSelectDB::btnNewClick);
    connect(btnDemo, &QPushButton::clicked, this, &TfrmSelectDB::btnDemoClick);
    // Deleting the demo set makes it available again, so the visibility of its button is worked
    // out anew after each delete.
    connect(btnDel, &QPushButton::clicked, this, [this] {
        m_sets->deleteCurrent();
        btnDemo->setVisible(offersDemo());
    });
    connect(btnMod, &QPushButton::clicked, this, [this] { m_sets->changePassword(); });
    // The constructor has already set the columns once; each later reload of the dataset applies
    // the same layout again.
    connect(m_sets->fdQuery, &Dataset::dataReset, this, &TfrmSelectDB::configureColumns);
}

TfrmSelectDB::~TfrmSelectDB() = default;

// The indexes follow the order of the addColumn() calls in the constructor: 0 is ID and 1 is
// DBPWD, both kept out of sight. Inserting a column there means renumbering here.
void TfrmSelectDB::configureColumns()
{
    DBGrid->setColumnVisible(0, false);
    DBGrid->setColumnVisible(1, false);
    DBGrid->setColumnWidth(2, 100);
    DBGrid->setColumnWidth(3, 110);
    DBGrid->setColumnWidth(4, 230);
}

bool TfrmSelectDB::prepare()
{
    const bool server = G().DBType == 929 || G().DBType == 912;
    btnNew->setVisible(!server);
    btnDel->setVisible(!server);
    btnMod->setVisible(!server);
    // The window is not shown yet, so isVisible() would still be false for the demo button;
    // isHidden() tells what setVisible() asked for.
    if (m_sets->open()) {
        btnDemo->setVisible(offersDemo());
        // The first start: no account set yet, so the demo set is the first thing offered.
        m_demoFirst = !btnDemo->isHidden() && m_sets->fdQuery->isEmpty();
        return true;
    }
    // The settings window is modal and its result is not looked at: false is returned whether the
    // user saved or cancelled.
    btnDemo->setVisible(false);
    if (G().DBType == 929) {
        TfrmNetConfig cfg(this);
        cfg.exec();
    } else if (G().DBType == 912) {
        TfrmYunConfig cfg(this);
        cfg.exec();
    }
    return false;
}

bool TfrmSelectDB::CanLogin() const { return m_sets->CanLogin; }

// A refused enter() leaves the window open on the same list, so another set can be tried.
void TfrmSelectDB::btnInClick()
{
    if (m_sets->enter())
        accept();
}

void TfrmSelectDB::btnNewClick()
{
    TfrmAddDB dlg(m_sets, this);
    const bool added = dlg.exec() == QDialog::Accepted;
    // The list is reloaded even after a cancel. It has to happen before locate(), which can only
    // find the new set among rows already loaded.
    m_sets->LoadMultiDB();
    if (added) {
        // The new set is current and the list has the keyboard: Enter enters it (the create
        // button keeping the focus would open a second create dialog).
        m_sets->fdQuery->locate(u"DBNAME"_s, dlg.edtName->text().trimmed());
        DBGrid->setFocus();
    }
}

void TfrmSelectDB::showEvent(QShowEvent *e)
{
    // Focus is given after the base class has handled the event. m_demoFirst is not cleared, so
    // this happens at each showing.
    TfrmBase::showEvent(e);
    if (m_demoFirst)
        btnDemo->setFocus();
}

bool TfrmSelectDB::offersDemo() const
{
    const bool server = G().DBType == 929 || G().DBType == 912;
    return !server && !m_sets->hasDemoAccountSet();
}

void TfrmSelectDB::btnDemoClick()
{
    // Reload and button state follow in either case; only a demo set really made is selected and
    // announced.
    const bool made = m_sets->addDemoAccountSet();
    m_sets->LoadMultiDB();
    btnDemo->setVisible(offersDemo());
    if (made) {
        m_sets->fdQuery->locate(u"DBNAME"_s, DemoAccountSet::name());
        DBGrid->setFocus();
        ShowInfo(u"演示账套建立成功。选中它后按【登陆当前账套】进入。"_s, u"友情提示"_s);
    }
}

// The dialog borrows the AccountSets pointer from the selection window and does not delete it.
TfrmAddDB::TfrmAddDB(AccountSets *sets, QWidget *parent)
    : TfrmBase(parent), m_sets(sets)
{
    setObjectName(u"frmAddDB"_s);
    setWindowTitle(u"新建账套"_s);
    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(u"mmNote"_s);
    // Tab leaves the note field instead of typing a tab character into it.
    mmNote->setTabChangesFocus(true);
    mmNote->setFixedHeight(80);
    btnOK = new QPushButton(u"确定(&Y)"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnCancel = new QPushButton(u"取消(&C)"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    auto *form = new QFormLayout;
    form->addRow(u"账套名称："_s, edtName);
    form->addRow(u"账套说明："_s, mmNote);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(row);
    resize(360, 190);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog closes only when the set was added. Otherwise it stays open with the name
    // selected, ready to be typed over.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (m_sets->addAccountSet(edtName->text(), mmNote->toPlainText()))
            accept();
        else {
            edtName->setFocus();
            edtName->selectAll();
        }
    });
}
