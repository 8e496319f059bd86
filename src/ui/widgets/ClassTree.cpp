/*
 * Shows a class table as a tree, runs the add, rename and delete commands on the selected node,
 * and turns a selected branch into an SQL condition. FillClassTree() puts all rows under an
 * artificial root and stores id and name in each node's data roles, which the other functions read
 * back. The commands change the table but not the tree, so LoadClassTree() has to run afterwards
 * to show the result. They share one common dataset, so its earlier content does not survive a
 * load.
 */
#include "ui/widgets/ClassTree.h"
#include "core/masterdata/ClassOps.h"

#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/sql/SqlError.h"
#include "core/store/UnitDm.h"

#include <QCoreApplication>
#include <QMap>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
const QString kNotice = u"友情提示"_s;

// Needs an existing data module, as the instance is dereferenced unchecked.
Dataset &common() { return *Tdm::instance()->fdCommon; }

// The artificial root is the only node without a parent; it has no id of its own, and a null node
// is not a root.
bool isRoot(QTreeWidgetItem *node) { return node && !node->parent(); }
} // namespace

// The query must deliver parents before their children, since a parent is looked up among the
// nodes already built. If row 5 with ParentID 3 comes before row 3, an SqlError is thrown.
// ParentID 0 means directly under the root.
void FillClassTree(Dataset &query, QTreeWidget *tree)
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, {u"所有类别"_s});
    QMap<QString, QTreeWidgetItem *> lookup;
    try {
        for (query.first(); !query.eof(); query.next()) {
            const int id = query.fieldByName(u"ID"_s).asInteger();
            const int parentId = query.fieldByName(u"ParentID"_s).asInteger();
            const QString name = query.fieldByName(u"CLASSNAME"_s).asString();
            QTreeWidgetItem *parent = root;
            if (parentId != 0) {
                parent = lookup.value(QString::number(parentId));
                if (!parent)
                    throw SqlError(u"类别[%1]的上级类别[%2]不存在。"_s.arg(id).arg(parentId));
            }
            auto *node = new QTreeWidgetItem(parent, {name});
            node->setData(0, ClassTree::IdRole, id);
            node->setData(0, ClassTree::NameRole, name);
            lookup.insert(QString::number(id), node);
            // Lets the program repaint during a long load while clicks and keys wait, so the user
            // cannot act on a half-built tree.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        // Painting was switched off at the start and must be switched on again before the
        // exception goes on, or the tree would stay frozen. The nodes built so far remain.
        tree->expandAll();
        tree->setUpdatesEnabled(true);
        throw;
    }
    tree->expandAll();
    tree->setCurrentItem(root);
    tree->setUpdatesEnabled(true);
}

// A database error or a missing parent is shown here and goes no further; the shared dataset is
// closed in both cases.
void LoadClassTree(const QString &classTable, QTreeWidget *tree)
{
    Dataset &q = common();
    try {
        ClassOps::OpenClasses(q, classTable);
        FillClassTree(q, tree);
    } catch (const SqlError &e) {
        ShowError(e.message(), u"错误提示"_s);
    }
    q.close();
}

namespace {
void addClass(const QString &classTable, int parentId)
{
    // A cancelled box returns no value and a blank answer is ignored, so neither reaches the
    // table.
    const auto reply = InputBox(u"增加分类"_s, u"请输入该分类下的不同名称分类："_s, QString());
    if (!reply || reply->trimmed().isEmpty())
        return;
    try {
        ClassOps::AddClass(classTable, parentId, *reply);   // stored as typed
    } catch (const SqlError &e) {
        ShowError(u"保存失败："_s + e.message(), u"错误提示"_s);
    }
    common().close();
}
} // namespace

void AddSiblingClass(const QString &classTable, QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree->currentItem();
    if (!node) {
        ShowNotice(u"请选中一个类别再执行操作。"_s, kNotice);
        return;
    }
    if (isRoot(node)) {
        ShowNotice(u"当前选中的是根类别。。。请新增该类别的下级分类"_s, kNotice);
        return;
    }
    // A sibling gets the same parent id as the selected node: 0 if that node hangs directly under
    // the root, 7 if it lies under class 7.
    addClass(classTable, isRoot(node->parent()) ? 0 : node->parent()->data(0, ClassTree::IdRole).toInt());
}

void AddChildClass(const QString &classTable, QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree->currentItem();
    if (!node) {
        ShowNotice(u"请选中一个分类再执行操作。"_s, kNotice);
        return;
    }
    // The selected node itself becomes the parent, with the root again standing for 0.
    addClass(classTable, isRoot(node) ? 0 : node->data(0, ClassTree::IdRole).toInt());
}

void RenameClass(const QString &classTable, QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree->currentItem();
    if (!node) {
        ShowNotice(u"请选择一个要修改的分类"_s, kNotice);
        return;
    }
    if (isRoot(node)) {
        ShowNotice(u"顶级分类，不能再修改。。。"_s, kNotice);
        return;
    }
    const QString current = node->data(0, ClassTree::NameRole).toString();
    const auto reply = InputBox(u"分类修改"_s, u"请输入新的分类名称："_s, current);
    // Cancel, blank text and a name that differs only in outer blanks all end without a write.
    if (!reply || reply->trimmed().isEmpty() || reply->trimmed() == current.trimmed())
        return;
    try {
        ClassOps::RenameClass(classTable, node->data(0, ClassTree::IdRole).toInt(), *reply);
        ShowNotice(u"修改成功"_s, kNotice);
    } catch (const SqlError &e) {
        ShowError(u"保存失败："_s + e.message(), u"错误提示"_s);
    }
    common().close();
}

void DeleteClass(const QString &classTable, const QString &masterTable, QTreeWidget *tree)
{
    QTreeWidgetItem *node = tree->currentItem();
    if (!node) {
        ShowNotice(u"请选中一个待删除的分类。"_s, kNotice);
        return;
    }
    if (isRoot(node)) {
        ShowNotice(u"根类别不能再删除。"_s, kNotice);
        return;
    }
    try {
        // A refusal comes back as a result with its own notice, while a database failure arrives
        // as SqlError. A successful delete shows no message.
        switch (ClassOps::DeleteClass(classTable, masterTable, node->data(0, ClassTree::IdRole).toInt())) {
        case ClassOps::DeleteResult::HasChildren:
            ShowNotice(u"删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"_s, kNotice);
            return;
        case ClassOps::DeleteResult::InUse:
            ShowNotice(u"该分类下已有基础资料不能删除。"_s, kNotice);
            return;
        case ClassOps::DeleteResult::Deleted:
            break;
        }
    } catch (const SqlError &e) {
        ShowError(u"删除失败："_s + e.message(), u"错误提示"_s);
    }
    common().close();
}

// Walks the branch depth first and puts a comma before each id, so the text can follow an id
// directly. Children 4 (with its own child 9) and 6 give ",4,9,6". The node's own id is not
// included; a leaf or null gives an empty text.
QString ClassIdList(QTreeWidgetItem *node)
{
    QString out;
    if (!node)
        return out;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem *child = node->child(i);
        out += u',' + QString::number(child->data(0, ClassTree::IdRole).toInt()) + ClassIdList(child);
    }
    return out;
}

// The root or no selection gives an empty text, meaning no restriction by class. Class 3 with the
// children 4 (containing 9) and 6 gives " WHERE column IN(3,4,9,6)", so records of all subclasses
// are found too. The leading blank lets it be appended to a statement that has no WHERE yet.
QString ClassFilter(QTreeWidgetItem *node, const QString &column)
{
    if (!node || isRoot(node))
        return {};
    return u" WHERE "_s + column + u" IN("_s + QString::number(node->data(0, ClassTree::IdRole).toInt())
           + ClassIdList(node) + u')';
}
