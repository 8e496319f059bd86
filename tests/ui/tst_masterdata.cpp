#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/base/Common.h"
#include "ui/widgets/ClassTree.h"
#include "ui/masterdata/UnitBaseBaseInfoLeftManager.h"
#include "ui/widgets/UnitBaseInputForm.h"
#include "ui/pickers/Unit_ClassSelect.h"
#include "ui/pickers/Unit_KgPinPaiColor.h"
#include "ui/widgets/Unit_SetColVisible.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/ListParts.h"
#include "core/base/IniFile.h"
#include "core/base/XlsReader.h"
#include "core/sql/SqlText.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A small list over the warehouses, built the way the concrete lists are.
class WarehouseList : public TfrmBaseBaseInfoLeftManager
{
public:
    explicit WarehouseList(QWidget *parent = nullptr) : TfrmBaseBaseInfoLeftManager(parent)
    {
        setObjectName(u"frmTestList"_s);
        setWindowTitle(u" 仓库设置管理 "_s);
        ds.setSql(u"SELECT * FROM ZLCKINFO"_s);
        DBGrid->setDataset(&ds);
        DBGrid->addColumn(u"CKNAME"_s, u"仓库名称"_s);
        DBGrid->addColumn(u"ADDR"_s, u"所在位置"_s);
        DBGrid->addColumn(u"CKMAN"_s, u"仓库员"_s);
    }
    QString moduleName() const override { return u"mmCkInfo"_s; }
    QString tableName() const override { return u"ZLCKINFO"_s; }
    void FillSearchFields() override
    {
        addSearchField(u"CKNAME"_s, u"仓库名称"_s);
        addSearchField(u"ADDR"_s, u"所在位置"_s);
    }
    void RefreshRecord(const QString &AWhere) override
    {
        lastWhere = AWhere;
        ds.setSql(u"SELECT * FROM ZLCKINFO"_s + AWhere + u" ORDER BY CKNAME"_s);
        ds.open();
    }
    void DelRecord() override { ++deletes; }
    void AddRecord() override { ++adds; }
    Dataset ds;
    QString lastWhere;
    int deletes = 0, adds = 0;
};

// An editor that only records what the framework does.
class ProductEditor : public TfrmBaseBaseInfoInput
{
public:
    ProductEditor() { setObjectName(u"frmEditSp"_s); name = new QLineEdit(this); name->setObjectName(u"edtName"_s); addField(u"名称"_s, name); }
    bool DoInsert() override { ++inserts; return true; }
    void showModal() override {}
    QLineEdit *name;
    int inserts = 0;
};

QStringList names(Dataset &ds, const char *field = "CKNAME")
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(QLatin1StringView(field)).asString();
    return out;
}
} // namespace

class TestMasterData : public QObject, public TestFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        makeWarehouse(u"主仓库"_s, {.addr = u"一楼东"_s});
        makeWarehouse(u"二号库"_s, {.addr = u"二楼"_s});
        makeWarehouse(u"O'Neil仓"_s, {.addr = u"三楼"_s});
    }
    void cleanup() { tearDown(); }

    void search()
    {
        ScriptedPrompter prompter;
        WarehouseList list;
        list.show();
        QCOMPARE(list.ds.recordCount(), 3);
        list.btnSearchClick();   // no field chosen
        QCOMPARE(prompter.last().text, u"请选择查询字段。"_s);
        QCOMPARE(prompter.last().title, u"友情提示"_s);
        list.cbbField->clear();
        list.FillSearchFields();
        list.cbbField->setCurrentIndex(0);
        list.edtKey->setText(u"库"_s);
        list.btnSearchClick();
        // The key is bound, never written into the statement.
        QCOMPARE(list.lastWhere, u" WHERE CKNAME LIKE CAST(:vnSearchKey AS VARCHAR(8191))"_s);
        QCOMPARE(names(list.ds), (QStringList{u"主仓库"_s, u"二号库"_s}));
        list.cbxLike->setChecked(true);
        list.btnSearchClick();
        QVERIFY(list.ds.isEmpty());
        list.edtKey->setText(u" 主仓库 "_s);
        list.btnSearchClick();
        QCOMPARE(names(list.ds), QStringList{u"主仓库"_s});
        list.edtKey->setText(u"O'Neil仓"_s);   // the quote is searched for, not obeyed
        list.btnSearchClick();
        QCOMPARE(list.lastWhere, u" WHERE CKNAME = CAST(:vnSearchKey AS VARCHAR(8191))"_s);
        QCOMPARE(list.ds.param(u"vnSearchKey"_s).toString(), u"O'Neil仓"_s);
        QCOMPARE(names(list.ds), QStringList{u"O'Neil仓"_s});
        list.cbxLike->setChecked(false);
        list.edtKey->setText(u"'"_s);
        list.btnSearchClick();
        QCOMPARE(names(list.ds), QStringList{u"O'Neil仓"_s});
        // A key longer than any value finds nothing, whether it fits the bound text or not.
        for (const int length : {300, 8191, 9000}) {
            prompter.clear();
            list.edtKey->setText(QString(length, u'库'));
            list.btnSearchClick();
            QVERIFY2(list.ds.isEmpty(), qPrintable(QString::number(length)));
            QVERIFY2(prompter.shown.isEmpty(), qPrintable(prompter.shown.value(0).text));
        }
        list.edtKey->clear();
        list.btnSearchClick();   // an empty key reloads the whole list
        QCOMPARE(list.lastWhere, QString());
        QCOMPARE(list.ds.recordCount(), 3);
        // Enter in the key runs the search.
        list.edtKey->setText(u"二"_s);
        QTest::keyClick(list.edtKey, Qt::Key_Return);
        QCOMPARE(names(list.ds), QStringList{u"二号库"_s});
    }

    void exportToSpreadsheet()
    {
        ScriptedPrompter prompter;
        WarehouseList list;
        list.show();
        QTemporaryDir dir;
        // An existing file is refused and left as it was.
        const QString existing = dir.filePath(u"old.xls"_s);
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        prompter.fileAnswers << existing;
        list.btnExcel->click();
        QCOMPARE(prompter.shown[0].kind, u"save"_s);
        QCOMPARE(prompter.shown[0].title, u"导出EXCEL"_s);
        QCOMPARE(prompter.last().text, u"该文件名已经存在了，请输入其它的文件名。"_s);
        QFile check(existing);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("keep me"));
        // A bare name that would become an existing .xls is refused too.
        prompter.fileAnswers << dir.filePath(u"old"_s);
        list.btnExcel->click();
        QCOMPARE(prompter.last().text, u"该文件名已经存在了，请输入其它的文件名。"_s);

        // A name without extension: written as .xls, then the question to open it ("否").
        prompter.clear();
        prompter.fileAnswers << dir.filePath(u"仓库"_s);
        prompter.yesNoAnswers << false;
        list.btnExcel->click();
        QVERIFY(prompter.progressTexts.contains(u"正在导出数据，请稍等。请不要执行任何操作..."_s));
        QCOMPARE(prompter.shown[prompter.shown.size() - 2].text, u"数据导出成功"_s);
        QCOMPARE(prompter.last().text, u"文件已经成功导出，是否现在打开该文件？"_s);
        XlsReader r;
        QVERIFY(r.read(dir.filePath(u"仓库.xls"_s)));
        const XlsSheet &s = r.sheets()[0];
        QCOMPARE(s.name, u"CKSZGL"_s);   // pinyin initials of the caption
        QCOMPARE(s.rows.size(), 4);
        QCOMPARE(s.rows[0][0].toString(), u"仓库名称"_s);
        QCOMPARE(s.rows[2][0].toString(), u"主仓库"_s);
        QCOMPARE(s.rows[2][1].toString(), u"一楼东"_s);

        // Cancelling the dialog ends quietly; an empty list opens no dialog.
        prompter.clear();
        list.btnExcel->click();
        QCOMPARE(prompter.shown.size(), 1);
        list.edtKey->setText(u"不存在"_s);
        list.cbbField->clear();
        list.FillSearchFields();
        list.btnSearchClick();
        prompter.clear();
        list.N6->trigger();
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().text, u"没有数据可导出。"_s);
        QCOMPARE(prompter.last().title, u"系统警告"_s);
    }

    void popupFollowsItsToolbarTwin()
    {
        ScriptedPrompter prompter;
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE"_s);
        const QString key = one(u"SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmCkInfo'"_s);
        exec(u"UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE='E00001' AND MODULEENNAME='btnDel' AND UPKEY=%1"_s.arg(key));
        G().UserCode = u"E00001"_s;
        QObject bar;
        m_dm->MenuPop(&bar);   // loads the operator's rights
        WarehouseList list;
        list.show();
        QVERIFY(!list.btnDel->isEnabled());   // the revoked right
        list.N3->trigger();
        QCOMPARE(list.deletes, 0);
        list.N1->trigger();
        QCOMPARE(list.adds, 1);
        // Buttons the toolbar cannot fit (they wait in its » extension) still work.
        list.resize(list.minimumSizeHint().width(), 300);
        QStringList overflowed;
        for (QToolButton *b : {list.btnAdd, list.btnMod, list.btnView, list.btnRefresh, list.btnExcel, list.btnPrint, list.btnClose})
            if (!b->isVisible()) {
                overflowed << b->objectName();
                QVERIFY2(TwinAllows(b), qPrintable(b->objectName()));
            }
        QVERIFY(!overflowed.isEmpty());
        list.setToolVisible(list.btnAdd, false);   // a hidden twin blocks its item as well
        list.N1->trigger();
        QCOMPARE(list.adds, 1);
        QCOMPARE(list.N3->text(), u"删除记当"_s);
    }

    void layoutsAndDefaultWidths()
    {
        {
            WarehouseList list;
            list.show();
            list.DBGrid->setColumnWidth(1, 333);
            list.mmDefault->trigger();
            QCOMPARE(list.DBGrid->columnWidth(1), 120);
            list.DBGrid->setColumnVisible(2, false);
            list.close();   // saves the layout
        }
        QVERIFY(QFile::exists(m_set->appPath() + u"GridDB/frmTestList.db"_s));
        WarehouseList again;
        again.show();
        QVERIFY(!again.DBGrid->columnVisible(2));
        QCOMPARE(again.DBGrid->columnWidth(0), 120);
    }

    void editorModes()
    {
        ScriptedPrompter prompter;
        G().AutoSpCode = 1;
        makeProduct(u"S00041"_s);
        ProductEditor ed;
        ed.AddRecord();
        QCOMPARE(ed.windowTitle(), u"新增记录"_s);
        QCOMPARE(ed.edtCode->text(), u"S00042"_s);
        QVERIFY(!ed.btnAdd->isEnabled());
        ed.name->setText(u"x"_s);
        ed.btnSave->click();
        QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
        QCOMPARE(ed.inserts, 1);
        QVERIFY(ed.name->text().isEmpty());   // cleared for the next record
        G().AutoSpCode = 0;
        ed.NewRecord();
        QVERIFY(ed.edtCode->text().isEmpty());

        ProductEditor view;
        view.ViewRecord(u"S00041"_s);
        QCOMPARE(view.windowTitle(), u"查看记录"_s);
        QVERIFY(!view.btnSave->isEnabled());
        QVERIFY(!view.edtCode->isEnabled());
        QVERIFY(!view.name->isEnabled());
        QVERIFY(view.btnClose->isEnabled());
        view.btnSaveClick();
        QCOMPARE(prompter.last().text, u"保存失败，不是新增或修改状态。"_s);
        QCOMPARE(prompter.last().kind, u"error"_s);
    }

    void classTrees()
    {
        ScriptedPrompter prompter;
        QTreeWidget tree;
        LoadClassTree(u"ZlSpClass"_s, &tree);
        QCOMPARE(tree.topLevelItemCount(), 1);
        QCOMPARE(tree.topLevelItem(0)->text(0), u"所有类别"_s);
        // A child of the root and a sibling of a top-level class both get ParentID 0.
        prompter.inputAnswers << u"五金"_s;
        AddChildClass(u"ZlSpClass"_s, &tree);
        LoadClassTree(u"ZlSpClass"_s, &tree);
        tree.setCurrentItem(tree.topLevelItem(0)->child(0));
        prompter.inputAnswers << u"电器 O'Neil"_s;
        AddSiblingClass(u"ZlSpClass"_s, &tree);
        QCOMPARE(one(u"SELECT LIST(PARENTID || ':' || CLASSNAME, '|') FROM (SELECT * FROM ZLSPCLASS ORDER BY ID)"_s),
                 u"0:五金|0:电器 O'Neil"_s);
        LoadClassTree(u"ZlSpClass"_s, &tree);
        QTreeWidgetItem *hardware = tree.topLevelItem(0)->child(0);
        tree.setCurrentItem(hardware);
        prompter.inputAnswers << u"螺丝"_s;
        AddChildClass(u"ZlSpClass"_s, &tree);
        LoadClassTree(u"ZlSpClass"_s, &tree);
        hardware = tree.topLevelItem(0)->child(0);
        QTreeWidgetItem *screws = hardware->child(0);
        tree.setCurrentItem(screws);
        prompter.inputAnswers << u"木螺丝"_s;
        AddChildClass(u"ZlSpClass"_s, &tree);
        LoadClassTree(u"ZlSpClass"_s, &tree);
        hardware = tree.topLevelItem(0)->child(0);
        const int hid = hardware->data(0, ClassTree::IdRole).toInt();
        const int sid = hardware->child(0)->data(0, ClassTree::IdRole).toInt();
        const int wid = hardware->child(0)->child(0)->data(0, ClassTree::IdRole).toInt();
        QCOMPARE(ClassFilter(hardware), u" WHERE CLASSID IN(%1,%2,%3)"_s.arg(hid).arg(sid).arg(wid));
        QCOMPARE(ClassFilter(tree.topLevelItem(0)), QString());
        QCOMPARE(ClassFilter(hardware, u"ClassID"_s), u" WHERE ClassID IN(%1,%2,%3)"_s.arg(hid).arg(sid).arg(wid));

        // The root refuses siblings, renames and deletions.
        tree.setCurrentItem(tree.topLevelItem(0));
        prompter.clear();
        AddSiblingClass(u"ZlSpClass"_s, &tree);
        QCOMPARE(prompter.last().text, u"当前选中的是根类别。。。请新增该类别的下级分类"_s);
        QCOMPARE(prompter.last().kind, u"notice"_s);
        RenameClass(u"ZlSpClass"_s, &tree);
        QCOMPARE(prompter.last().text, u"顶级分类，不能再修改。。。"_s);
        DeleteClass(u"ZlSpClass"_s, u"ZlSpInfo"_s, &tree);
        QCOMPARE(prompter.last().text, u"根类别不能再删除。"_s);

        // Renaming to the same name (blanks aside) does nothing at all.
        tree.setCurrentItem(hardware);
        prompter.clear();
        prompter.inputAnswers << u"  五金 "_s;
        RenameClass(u"ZlSpClass"_s, &tree);
        QCOMPARE(prompter.shown.size(), 1);   // only the input box
        prompter.inputAnswers << u"五金工具"_s;
        RenameClass(u"ZlSpClass"_s, &tree);
        QCOMPARE(prompter.last().text, u"修改成功"_s);

        // Deletion: children first, then records.
        DeleteClass(u"ZlSpClass"_s, u"ZlSpInfo"_s, &tree);
        QCOMPARE(prompter.last().text, u"删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"_s);
        makeProduct(u"S1"_s, {}, {.classId = wid});
        tree.setCurrentItem(hardware->child(0)->child(0));
        DeleteClass(u"ZlSpClass"_s, u"ZlSpInfo"_s, &tree);
        QCOMPARE(prompter.last().text, u"该分类下已有基础资料不能删除。"_s);
        exec(u"DELETE FROM ZLSPINFO"_s);
        DeleteClass(u"ZlSpClass"_s, u"ZlSpInfo"_s, &tree);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLSPCLASS"_s), u"3"_s);

        // A row whose parent is missing stops the load with the error; what was read stays.
        exec(u"INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (999, '孤儿')"_s);
        prompter.clear();
        LoadClassTree(u"ZlSpClass"_s, &tree);
        QCOMPARE(prompter.last().kind, u"error"_s);
        QCOMPARE(tree.topLevelItem(0)->childCount(), 2);
    }

    void classPicker()
    {
        ScriptedPrompter prompter;
        exec(u"INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, '销售部')"_s);
        const QString id = one(u"SELECT MAX(ID) FROM ZLEMPLOYEECLASS"_s);
        TfrmClassSelect dlg;
        dlg.load(u"ZlEmployeeClass"_s);
        QCOMPARE(dlg.windowTitle(), u"选择"_s);
        dlg.show();
        Shot(&dlg, u"classselect"_s);
        dlg.choose();   // the root is selected after a load
        QCOMPARE(prompter.last().text, u"最顶级类别为系统默认，不能选择。"_s);
        QVERIFY(dlg.GetClass().isEmpty());
        dlg.TreeView1->setCurrentItem(dlg.TreeView1->topLevelItem(0)->child(0));
        QTest::keyClick(dlg.TreeView1, Qt::Key_Return);
        QCOMPARE(dlg.GetClass(), id + u")销售部"_s);
        QCOMPARE(TextBefore(dlg.GetClass(), u")"_s), id);

        // Deleting in a dialog for a table that is not a class table does nothing.
        TfrmClassSelect other;
        other.FTableName = u"ZLCKINFO"_s;
        prompter.clear();
        other.deleteCurrent();
        QVERIFY(prompter.shown.isEmpty());
    }

    void simpleLists()
    {
        ScriptedPrompter prompter;
        QCOMPARE(TfrmGroup::captionOf(6), u"计量单位管理"_s);
        QCOMPARE(TfrmGroup::captionOf(10), u"入库类型管理"_s);
        TfrmGroup dlg;
        dlg.load(1);
        QCOMPARE(dlg.windowTitle(), u"商品颜色管理"_s);
        dlg.choose();   // empty list: nothing chosen, the dialog stays
        QVERIFY(dlg.FClassName.isEmpty());
        dlg.btnModClick();
        QCOMPARE(prompter.last().text, u"当前没有数据。"_s);

        // A new entry shows in the open grid at once; names may repeat within a kind.
        WhenModal([](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditType *>(w);
            QVERIFY(ed);
            QVERIFY(!ed->edtCode->isVisible());
            ed->btnSaveClick();   // empty name
            ed->edtName->setText(u" 红色 "_s);
            QTest::keyClick(ed->edtName, Qt::Key_Return);   // Enter saves
            ed->edtName->setText(u"红色"_s);
            ed->btnSaveClick();
            ed->reject();
        });
        dlg.btnAddClick();
        QCOMPARE(prompter.shown[prompter.shown.size() - 3].text, u"名称不能为空。"_s);
        QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
        QCOMPARE(dlg.DBGrid->datasetModel()->rowCount(), 2);
        QCOMPARE(one(u"SELECT COUNT(*) || '|' || MIN(TYPENAME) || '|' || MIN(TYPE) FROM ZLTYPE WHERE TYPE < 10"_s), u"2|红色|1"_s);

        // Renaming or deleting an entry leaves the products that use it as they are.
        makeProduct(u"S1"_s, {}, {.color = u"红色"_s});
        prompter.yesNoAnswers << true;
        dlg.btnDelClick();
        QCOMPARE(dlg.DBGrid->datasetModel()->rowCount(), 1);
        QCOMPARE(one(u"SELECT SPCOLOR FROM ZLSPINFO"_s), u"红色"_s);
        WhenModal([](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditType *>(w);
            QCOMPARE(ed->windowTitle(), u"修改记录"_s);
            QCOMPARE(ed->edtName->text(), u"红色"_s);
            ed->edtName->setText(u"大红"_s);
            ed->btnSaveClick();
        });
        dlg.btnModClick();
        QCOMPARE(one(u"SELECT TYPENAME FROM ZLTYPE WHERE TYPE < 10"_s), u"大红"_s);
        dlg.choose();
        QCOMPARE(dlg.FClassName, u"大红"_s);
        dlg.resize(460, 400);
        dlg.show();
        Shot(&dlg, u"group"_s);
    }

    void simpleListRights()
    {
        ScriptedPrompter prompter;
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE"_s);
        exec(u"UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE='E00001' AND MODULEENNAME='btnDel' AND UPKEY="
             u"(SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmColor')"_s);
        G().UserCode = u"E00001"_s;
        QObject bar;
        m_dm->MenuPop(&bar);
        for (const char *module : {"mmColor", "mmPinPai"}) {
            TfrmGroup dlg;
            bool delEnabled = true;
            WhenModal([&](QWidget *w) {
                delEnabled = w->findChild<QPushButton *>(u"btnDel"_s)->isEnabled();
                static_cast<QDialog *>(w)->reject();
            });
            dlg.ShowME(module == QByteArrayView("mmColor") ? 1 : 2, QLatin1StringView(module));
            QCOMPARE(delEnabled, module != QByteArrayView("mmColor"));
        }
    }

    void columnSetUp()
    {
        ScriptedPrompter prompter;
        Dataset ds;
        ds.setSql(u"SELECT * FROM BUSBILL"_s);
        ds.open();
        DataGrid grid;
        grid.setDataset(&ds);
        grid.addColumn(u"BILLCODE"_s, u"单据编号"_s);
        grid.addColumn(u"FIELD2"_s, u"自定义字段2"_s);
        grid.addColumn(u"CUSNAME"_s, u"名称"_s);
        grid.addColumn(u"CUSMAN"_s, u"名称"_s);   // two columns with one caption
        TfrmSetCol dlg;
        dlg.prepare(&grid, u"BUSBILL"_s, u"frmCKJH"_s, true);
        QCOMPARE(dlg.FFlag, u"CKJH"_s);
        QCOMPARE(dlg.lView->topLevelItemCount(), 4);
        QVERIFY(dlg.btnEditName->isVisibleTo(&dlg));
        // Rename FIELD2 and untick it: the new caption no longer matches its column, so the
        // column stays visible, and the caption is stored for the stock-in list only.
        dlg.lView->setCurrentItem(dlg.lView->topLevelItem(1));
        prompter.inputAnswers << u" 车牌号 "_s;
        dlg.btnEditNameClick();
        dlg.lView->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        dlg.lView->topLevelItem(2)->setCheckState(0, Qt::Unchecked);   // each "名称" row acts on both columns
        dlg.lView->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
        prompter.yesNoAnswers << true;
        dlg.btnSaveClick();
        QCOMPARE(prompter.last().text, u"设置成功,下次进入该窗口后生效。"_s);
        QVERIFY(grid.columnVisible(1));
        QVERIFY(!grid.columnVisible(2));
        QVERIFY(!grid.columnVisible(3));
        QCOMPARE(one(u"SELECT SHOWNAME FROM SYSFIELDINFO WHERE FTABLENAME='BUSBILL' AND FFIELDNAME='FIELD2' AND FLAG='CKJH'"_s),
                 u"车牌号"_s);
        QCOMPARE(one(u"SELECT SHOWNAME FROM SYSFIELDINFO WHERE FTABLENAME='BUSBILL' AND FFIELDNAME='FIELD2' AND FLAG='SXCH'"_s),
                 u"自定义字段2"_s);
        QCOMPARE(m_dm->GetFieldInfo(nullptr, u"FTABLENAME='BUSBILL' and FFIELDNAME='FIELD2' and FLAG='CKJH'"_s), u"车牌号"_s);

        // A query window's set-up changes visibility only.
        const QString before = one(u"SELECT COUNT(*) FROM SYSFIELDINFO"_s);
        TfrmSetCol query;
        query.prepare(&grid, u"BUSBILL"_s, u"frmQuery"_s, false);
        QVERIFY(!query.btnEditName->isVisibleTo(&query));
        query.lView->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        prompter.yesNoAnswers << true;
        query.btnSaveClick();
        QVERIFY(!grid.columnVisible(0));
        QCOMPARE(one(u"SELECT COUNT(*) FROM SYSFIELDINFO"_s), before);
        query.show();
        Shot(&query, u"setcol"_s);
    }

    void stringGridColumns()
    {
        ScriptedPrompter prompter;
        QTableWidget grid(3, 4);
        grid.setHorizontalHeaderLabels({u""_s, u"商品编码"_s, u"  "_s, u"数量"_s});
        grid.setColumnWidth(3, 120);
        TfrmstrGridColSet dlg;
        dlg.prepare(&grid);
        QCOMPARE(dlg.lView->topLevelItemCount(), 2);   // the row header and untitled columns are left out
        dlg.lView->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        prompter.yesNoAnswers << true;
        dlg.btnSaveClick();
        QVERIFY(grid.isColumnHidden(3));
        TfrmstrGridColSet again;
        again.prepare(&grid);
        QCOMPARE(again.lView->topLevelItem(1)->checkState(0), Qt::Unchecked);
        again.lView->topLevelItem(1)->setCheckState(0, Qt::Checked);
        prompter.yesNoAnswers << true;
        again.btnSaveClick();
        QVERIFY(!grid.isColumnHidden(3));
        QCOMPARE(grid.columnWidth(3), 70);   // back at 70, not at its old width
        QCOMPARE(prompter.last().text, u"设置成功。"_s);
    }
};

QTEST_MAIN(TestMasterData)
#include "tst_masterdata.moc"
