/*
 * Shows the class tree of one table in a modal dialog, where the operator picks a class or edits
 * the tree. load() has to run before a button is used, because it sets FTableName, which the tree
 * functions receive along with the widget. The editing buttons hand their work to the shared class
 * tree functions and then load the tree again from the table. choose() leaves its result in FClass
 * and accepts the dialog; closing it any other way leaves FClass as it was.
 */
#include "ui/pickers/Unit_ClassSelect.h"
#include "ui/widgets/Named.h"

#include "ui/widgets/ClassTree.h"
#include "core/base/Prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The selected class is drawn in red.
class RedSelection : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem *o, const QModelIndex &i) const override
    {
        // The base call fills in state and palette for this item, so it has to come first: the
        // test below needs the state, and colours set earlier could be overwritten.
        QStyledItemDelegate::initStyleOption(o, i);
        if (o->state & QStyle::State_Selected) {
            o->palette.setColor(QPalette::HighlightedText, Qt::red);
            o->palette.setColor(QPalette::Highlight, QColor(255, 235, 235));
        }
    }
};
} // namespace

TfrmClassSelect::TfrmClassSelect(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmClassSelect"_s);
    setWindowTitle(u"选择"_s);
    setEnterMovesFocus(false);   // Enter in the tree chooses
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(u"TreeView1"_s);
    TreeView1->header()->hide();
    TreeView1->setIndentation(25);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setItemDelegate(new RedSelection(TreeView1));
    TreeView1->setStyleSheet(u"QTreeView::item { height: 22px; }"_s);
    // While the tree has the focus, key presses go to it and not to the dialog. The filter lets
    // eventFilter() see Enter first.
    TreeView1->installEventFilter(this);
    btnYes = NamedButton(this, "btnYes", u"选择分类"_s);
    btnRootAdd = NamedButton(this, "btnRootAdd", u"新增同级分类"_s);
    btnSubAdd = NamedButton(this, "btnSubAdd", u"新增下级分类"_s);
    BitBtn1 = NamedButton(this, "BitBtn1", u"修改当前分类"_s);
    btnNo = NamedButton(this, "btnNo", u"删除当前分类"_s);
    auto *side = new QVBoxLayout;
    side->addWidget(btnYes);
    side->addSpacing(12);
    for (QPushButton *b : {btnRootAdd, btnSubAdd, BitBtn1, btnNo})
        side->addWidget(b);
    side->addStretch();
    auto *lay = new QHBoxLayout(this);
    lay->addWidget(TreeView1, 1);
    lay->addLayout(side);
    resize(420, 440);
    connect(btnYes, &QPushButton::clicked, this, &TfrmClassSelect::choose);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TfrmClassSelect::choose);
    connect(btnRootAdd, &QPushButton::clicked, this, [this] {
        AddSiblingClass(FTableName, TreeView1);
        // The tree is loaded again whether or not a class was added, so it shows what the table
        // holds.
        LoadClassTree(FTableName, TreeView1);
    });
    connect(btnSubAdd, &QPushButton::clicked, this, [this] {
        AddChildClass(FTableName, TreeView1);
        LoadClassTree(FTableName, TreeView1);
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        RenameClass(FTableName, TreeView1);
        LoadClassTree(FTableName, TreeView1);
    });
    connect(btnNo, &QPushButton::clicked, this, &TfrmClassSelect::deleteCurrent);
}

void TfrmClassSelect::load(const QString &ClassTableName)
{
    FTableName = ClassTableName;
    LoadClassTree(FTableName, TreeView1);
}

void TfrmClassSelect::ShowMe(const QString &ClassTableName)
{
    load(ClassTableName);
    exec();
}

void TfrmClassSelect::choose()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node) {
        ShowNotice(u"还没有选中类别，请点击列表中选中一个类别再点此按钮。"_s, u"友情提示"_s);
        return;
    }
    // A node without a parent is a root of the tree, which is not a class that records may be
    // given.
    if (!node->parent()) {
        ShowNotice(u"最顶级类别为系统默认，不能选择。"_s, u"友情提示"_s);
        return;
    }
    // The id comes first, so a node with id 12 and text 饮料 gives "12)饮料". A number holds no
    // bracket, so the first ')' ends the id even if the name has brackets too.
    FClass = QString::number(node->data(0, ClassTree::IdRole).toInt()) + u')' + node->text(0);
    accept();
}

void TfrmClassSelect::deleteCurrent()
{
    // DeleteClass() also needs the master table that belongs to the class table. Case is ignored,
    // so ZLSPCLASS is paired with ZlSpInfo; for a table outside these three pairs the method
    // returns before asking anything.
    QString master;
    if (FTableName.compare(u"ZlSpClass"_s, Qt::CaseInsensitive) == 0)
        master = u"ZlSpInfo"_s;
    else if (FTableName.compare(u"ZlCustomClass"_s, Qt::CaseInsensitive) == 0)
        master = u"ZlCustom"_s;
    else if (FTableName.compare(u"ZlEmployeeClass"_s, Qt::CaseInsensitive) == 0)
        master = u"ZlEmployee"_s;
    else
        return;
    if (!AskYesNo(u"是否删除当前选中的类别？"_s, u"系统询问"_s))
        return;
    DeleteClass(FTableName, master, TreeView1);
    LoadClassTree(FTableName, TreeView1);
}

bool TfrmClassSelect::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == TreeView1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            // Returning true ends the handling here, so the tree does not act on the same Enter as
            // well.
            return true;
        }
    }
    return TfrmBase::eventFilter(obj, e);
}
