#pragma once

class QListWidgetItem;

#include "core/bills/BillList.h"

#include <functional>
#include "ui/widgets/UnitBaseManagerForm.h"

class DataGrid;
class Dataset;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;

// A page of records that are worked on (the bill lists): toolbar, main grid, pop-up and column
// menus; each command calls the virtual operation of the same meaning.
//
// Keys: Insert 新建, F2 修改, Delete 删除, Enter 查看, F5 刷新, F9 审核, Ctrl+F9 去审.
class TfrmBaseDataManager : public TfrmBaseManager
{
    Q_OBJECT
public:
    explicit TfrmBaseDataManager(QWidget *parent = nullptr);
    ~TfrmBaseDataManager() override;

    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DelRecord() {}
    virtual void ViewRecord() {}
    virtual void RefreshRecord() {}
    virtual void PrintRecord() {}
    virtual void ConfirRecord() {}
    virtual void CancelRecord() {}

    // The menu command of the page (its rights) and the table whose captions its columns take.
    virtual QString moduleName() const { return {}; }

    QToolBar *ttBar;
    QToolButton *btnAdd, *btnMod, *btnDel, *btnView, *btnRefresh, *btnExcel, *btnPrint, *btnSh, *btnNoSh, *btnSet,
        *btnClose;
    DataGrid *DBGridMain;
    QMenu *PopupMenu, *MoreMenu;
    QAction *N1, *N2, *N3, *N4, *N5, *N7, *N8, *N15, *N16, *N18, *N9, *mmDefault;

protected:
    // Runs a command of the page; a failure shows its text and the page keeps working.
    bool run(const std::function<void()> &command, const QString &prefix);
    // Restores the layout, takes the captions and applies the rights the first time the page shows.
    virtual void FormShow();
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

    bool m_ownLayout = false;      // the user's own column layout was restored
    QWidget *Panel1;               // holds the main grid (and, in the left family, the details)
    QHBoxLayout *m_body;           // left panel and Panel1

private:
    bool m_shown = false;
};

// The data page with a search panel on the left (year and month lists, field and keyword,
// approval state) and a detail grid under the main grid.
class TfrmBaseDataLeftManager : public TfrmBaseDataManager
{
    Q_OBJECT
public:
    explicit TfrmBaseDataLeftManager(QWidget *parent = nullptr);
    ~TfrmBaseDataLeftManager() override;

    // The searchable fields offered in cbbField.
    virtual void FillComboBoxField() {}
    // Lists what the search finds.
    virtual void SearchRecord(const QString &ABeginDate, const QString &AEndDate, const QString &AFieldName,
                              const QString &AFieldValue, bool ALike, TBillState ABs)
    {
        Q_UNUSED(ABeginDate) Q_UNUSED(AEndDate) Q_UNUSED(AFieldName) Q_UNUSED(AFieldValue) Q_UNUSED(ALike)
        Q_UNUSED(ABs)
    }

    // The search of the current values, in the wait window.
    void Search();
    void btnSearchClick();
    void yearClicked(const QString &item);
    void monthClicked(const QString &item);
    QListWidgetItem *m_appliedYear = nullptr;   // the year item whose range was last searched
    void stateClicked(TBillState state);

    QTabWidget *pgLeft;
    QWidget *stLeft;
    QListWidget *lsbYear, *lsbMonth;
    QLabel *Label1, *lbKey, *lbDt1, *lbDt2;
    QComboBox *cbbField;
    QLineEdit *edtKey;
    QCheckBox *cbxLike;
    QPushButton *btnSearch;
    QDateEdit *dt1, *dt2;
    QButtonGroup *rgState;
    QRadioButton *btnShed, *btnNotSh, *btnAll;
    QVBoxLayout *m_stateBox;   // the radio group's layout, for the lists' own buttons
    QSplitter *m_split;
    DataGrid *DBGridDetail;
    Dataset *fdQuery;
    TSearchObj FSearchObj;
    QList<TFieldObj> m_fields;   // what cbbField offers

protected:
    void FormShow() override;
    void showRange(const std::pair<QDate, QDate> &range);
    bool eventFilter(QObject *obj, QEvent *e) override;
};

// The data page without the left panel.
class TfrmBaseDataNotLeftManager : public TfrmBaseDataManager
{
    Q_OBJECT
public:
    using TfrmBaseDataManager::TfrmBaseDataManager;
};
