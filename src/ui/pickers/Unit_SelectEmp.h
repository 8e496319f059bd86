#pragma once

#include <QHash>

#include "ui/widgets/UnitBaseForm.h"

class DataGrid;
class Dataset;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The pickers of trading units and employees: rows in use, by class and keyword; the chosen
// row stays current in the picker's shared data set for the caller, who closes it.
class TfrmSelectMaster : public TfrmBase
{
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索");

    struct Config
    {
        QString objectName, caption, classTable, baseCondition, keywordCondition, errorPrefix, emptyWarning,
            menuItem;
        QStringList columns;   // field, title, field, title, …
        Dataset *(*dataSet)();
        void (*addNew)(QWidget *parent);
    };

    TfrmSelectMaster(const Config &config, QWidget *parent = nullptr);
    ~TfrmSelectMaster() override;
    // Lists the employees in use, with an extra condition (" AND …") when given.
    void list(const QString &extra = {});
    void searchKeyword();
    void choose();
    void addNew();
    Dataset &data() const { return *m_config.dataSet(); }

    bool FIsSelect = false;
    // The chosen row's value of a field, trimmed (empty when nothing was chosen). The picker's
    // data set is closed when the picker goes: the choice is these values, not a cursor.
    QString chosen(const QString &field) const { return m_chosen.value(field.toUpper()); }
    QTreeWidget *tvClass;
    QLineEdit *edtCustom;
    DataGrid *gdGrid;
    QPushButton *btnSelect, *btnAddUnit, *btnClose;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    Config m_config;
    QHash<QString, QString> m_chosen;
    class KeywordBox *m_keyword;
    bool m_loaded = false;
};

// "员工选择"
class TfrmSelectEmp : public TfrmSelectMaster
{
    Q_OBJECT
public:
    explicit TfrmSelectEmp(QWidget *parent = nullptr);
};

// "往来单位选择"
class TfrmSelectCustom : public TfrmSelectMaster
{
    Q_OBJECT
public:
    explicit TfrmSelectCustom(QWidget *parent = nullptr);
};
