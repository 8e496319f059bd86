#pragma once

#include "core/reports/Conditions.h"
#include "core/reports/ReportDef.h"
#include "ui/widgets/UnitBaseManagerForm.h"

#include <QComboBox>
#include <QHash>
#include <functional>

class DataGrid;
class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class QHBoxLayout;
class QGridLayout;
class QVBoxLayout;

// A drop-down whose list is a picker: opening it runs the picker instead (or refills the
// items first, for the warehouses).
class PickerCombo : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;   // refills the items, then the list drops down
    std::function<void()> picker;        // shown instead of the list
    void showPopup() override;
};

// Fills a drop-down with the warehouses' names, keeping the name it shows; with `blankFirst`
// an empty entry (every warehouse) comes first.
void FillWarehouseNames(QComboBox *combo, bool blankFirst = false);

// A read-only result page (the reports): view, refresh, export, print.
class TfrmBaseQueryManager : public TfrmBaseManager
{
    Q_OBJECT
public:
    explicit TfrmBaseQueryManager(QWidget *parent = nullptr);
    ~TfrmBaseQueryManager() override;

    virtual void ViewRecord() {}
    virtual void RefreshRecord() {}
    virtual void PrintRecord() {}
    // The rights module ("" for none) and the tables whose captions the columns take:
    // filter texts for Tdm::GetFieldInfo.
    virtual QString moduleName() const { return {}; }
    virtual QStringList fieldInfoFilters() const { return {}; }

    // Shows or hides a toolbar button.
    void setToolVisible(QToolButton *button, bool visible);

    QToolBar *ttBar;
    QToolButton *btnView, *btnRefresh, *btnExcel, *btnPrint, *btnSet, *btnClose;
    QWidget *Panel1;
    DataGrid *DBGrid;
    QMenu *MoreMenu;
    QAction *N1, *mmDefault;

protected:
    // False (after the empty-result box) when the grid shows nothing.
    bool refuseEmpty(const QString &text);
    // The start of the page: the report computed once, the layout, captions and rights.
    virtual void FormCreate();
    void showEvent(QShowEvent *e) override;
    QHBoxLayout *m_body;

private:
    bool m_started = false;
};

// The report page with the filter panel on the left: a date range and optional filters, each a
// check box and a drop-down whose picker fills it.
class TfrmBaseQueryLeftManager : public TfrmBaseQueryManager
{
    Q_OBJECT
public:
    using Picker = ReportPicker;

    // One filter of a report, declared: check box "btn" + name and drop-down "cbb" + name, the
    // picker that fills it, and the column its value is compared with.
    using Filter = Reports::Filter;

    explicit TfrmBaseQueryLeftManager(QWidget *parent = nullptr);

    PickerCombo *addFilter(const Filter &filter);
    void addFilters(std::initializer_list<Filter> filters);
    QCheckBox *filterCheck(const QString &name) const { return m_checks.value(name); }
    PickerCombo *filterCombo(const QString &name) const { return m_combos.value(name); }
    // Puts a picker's choice into a filter's drop-down (as its one item where typing is not taken).
    static void setFilterText(QComboBox *combo, const QString &text);
    // The object name of a filter's drop-down.
    QString filterComboName(const QString &name) const;
    // The filter's value: empty while its box is not ticked or its text is blank.
    QString filterValue(const QString &name, bool trimmed = true) const;
    // The three status buttons ("统计已审核单据", "统计未审核单据", "统计全部单据"); each click
    // computes the report again.
    void addStatusButtons();
    // The report's conditions: the date range over `dateColumn` (when given), every ticked
    // filter with a value, and the status buttons over `stateColumn`. Throws SqlError for a
    // class text that is not a class.
    Conditions conditions(const QString &dateColumn = {}, const QString &stateColumn = QStringLiteral("a.ISSH")) const;
    // The date range of the year instead of the month.
    void useYearRange();

    QTabWidget *pgLeft;
    QWidget *tsLeft;
    QLabel *Label1, *Label2;
    QDateEdit *dDate1, *dDate2;
    QPushButton *btnCount;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;

protected:
    QVBoxLayout *m_filters;
    QGridLayout *m_filterGrid = nullptr;

private:
    void runPicker(PickerCombo *combo, Picker picker, const QString &detail);
    QList<Filter> m_filterList;
    QHash<QString, QCheckBox *> m_checks;
    QHash<QString, PickerCombo *> m_combos;
};

// The report page without the left panel (the stock view).
class TfrmBaseQueryNotLeftManager : public TfrmBaseQueryManager
{
    Q_OBJECT
public:
    using TfrmBaseQueryManager::TfrmBaseQueryManager;
};
