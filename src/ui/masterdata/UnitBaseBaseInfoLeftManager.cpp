/*
 * Adds a search bar to the master-data list and turns its input into a condition for
 * RefreshRecord. Subclasses supply the columns in FillSearchFields through addSearchField or
 * addSearchFields; the box is filled only when it is dropped down or when a search finds it empty.
 * The button and Enter in edtKey both end in btnSearchClick, which passes the column, the key and
 * the exact flag to SearchRecords.
 */
#include "ui/masterdata/UnitBaseBaseInfoLeftManager.h"

#include "core/sql/Dataset.h"
#include "ui/widgets/DataGrid.h"

#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/sql/SqlText.h"
#include "ui/widgets/Guard.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmBaseBaseInfoLeftManager::TfrmBaseBaseInfoLeftManager(QWidget *parent)
    : TfrmBaseBaseInfoManager(parent)
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(u"Panel2"_s);
    Label1 = new QLabel(u"查询字段 "_s, Panel2);
    Label1->setObjectName(u"Label1"_s);
    cbbField = new QComboBox(Panel2);
    cbbField->setObjectName(u"cbbField"_s);
    cbbField->setMinimumWidth(120);
    cbbField->installEventFilter(this);
    edtKey = new QLineEdit(Panel2);
    edtKey->setObjectName(u"edtKey"_s);
    cbxLike = new QCheckBox(u"精确查询"_s, Panel2);
    cbxLike->setObjectName(u"cbxLike"_s);
    btnSearch = new QPushButton(u"查找(&S)"_s, Panel2);
    btnSearch->setObjectName(u"btnSearch"_s);
    btnSearch->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(Panel2);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(Label1);
    row->addWidget(cbbField);
    row->addWidget(new QLabel(u"查询内容"_s, Panel2));
    row->addWidget(edtKey, 1);
    row->addWidget(cbxLike);
    row->addWidget(btnSearch);
    row->addStretch();
    // The base constructor has put the tool bar at index 0 and the body at 1, so index 1 places
    // the search bar between them. The cast relies on the base using a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, Panel2);
    edtKey->installEventFilter(this);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmBaseBaseInfoLeftManager::btnSearchClick);
    // The shortcut answers only while the focus is in this window or one of its children.
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        edtKey->setFocus();
        edtKey->selectAll();
    });
    edtKey->setToolTip(u"查询内容（Ctrl+F）"_s);
}

// The box shows the caption, while the item data carries the column name that the search needs.
void TfrmBaseBaseInfoLeftManager::addSearchField(const QString &column, const QString &caption)
{
    cbbField->addItem(caption, QVariant::fromValue(TFieldObj{column, caption}));
}

void TfrmBaseBaseInfoLeftManager::addSearchFields(std::initializer_list<std::pair<const char *, const char *>> fields)
{
    // Column names are read as Latin-1 and captions as UTF-8, because the captions hold Chinese
    // text.
    for (const auto &[column, caption] : fields)
        addSearchField(QString::fromLatin1(column), QString::fromUtf8(caption));
}

bool TfrmBaseBaseInfoLeftManager::eventFilter(QObject *obj, QEvent *e)
{
    // A mouse press, F4 and Alt+Down are the ways of opening the list that are caught here. The
    // event type is tested before each cast, as only key events may be cast to QKeyEvent.
    const bool dropping = e->type() == QEvent::MouseButtonPress
                          || (e->type() == QEvent::KeyPress
                              && (static_cast<QKeyEvent *>(e)->key() == Qt::Key_F4
                                  || (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Down
                                      && (static_cast<QKeyEvent *>(e)->modifiers() & Qt::AltModifier))));
    if (obj == cbbField && dropping && !cbbField->view()->isVisible()) {
        // Dropping the list down fills it afresh.
        const QString current = cbbField->currentText();
        cbbField->clear();
        FillSearchFields();
        // findText gives -1 when the old caption is gone, and max turns that into 0, the first
        // entry.
        cbbField->setCurrentIndex(std::max(0, cbbField->findText(current)));
    }
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // Enter moves on to the key box only while the list is closed; with the list open it is
        // left to the base class.
        if (obj == cbbField && enter && !cbbField->view()->isVisible()) {
            edtKey->setFocus();
            return true;
        }
        if (obj == edtKey && enter) {
            btnSearchClick();
            return true;
        }
    }
    return TfrmBaseBaseInfoManager::eventFilter(obj, e);
}

void TfrmBaseBaseInfoLeftManager::btnSearchClick()
{
    // The first item added to an empty combo box becomes current by itself, so the index is set
    // back to -1. The test below then asks the operator to choose instead of searching a column
    // nobody picked.
    if (cbbField->count() == 0) {
        FillSearchFields();
        cbbField->setCurrentIndex(-1);
    }
    if (cbbField->currentText().trimmed().isEmpty()) {
        ShowInfo(u"请选择查询字段。"_s, u"友情提示"_s);
        cbbField->showPopup();
        return;
    }
    const TFieldObj f = cbbField->currentData().value<TFieldObj>();
    Guarded([&] { SearchRecords(f.FEnName, edtKey->text().trimmed(), cbxLike->isChecked()); },
            u"获取数据失败，错误信息："_s);
}

// A blank key drops the condition and lists everything. Otherwise SearchCondition also receives
// the dataset's params, which is why a grid without a dataset ends the search.
void TfrmBaseBaseInfoLeftManager::SearchRecords(const QString &column, const QString &key, bool exact)
{
    if (key.isEmpty()) {
        RefreshRecord(QString());
        return;
    }
    Dataset *list = DBGrid->dataset();
    if (!list)
        return;
    RefreshRecord(u" WHERE "_s + ::SearchCondition(column, key, exact, list->params()));
}
