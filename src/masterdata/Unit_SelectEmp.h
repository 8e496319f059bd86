#pragma once

#include "common/UnitBaseForm.h"

class DataGrid;
class Dataset;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "员工选择": employees in use, by department and keyword; the chosen one stays current in
// Tdm::fdSelectEmp for the caller, who closes it.
class TfrmSelectEmp : public TfrmBase
{
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索");

    explicit TfrmSelectEmp(QWidget *parent = nullptr);
    // Lists the employees in use, with an extra condition (" AND …") when given.
    void list(const QString &extra = {});
    void searchKeyword();
    void choose();
    void addEmployee();

    bool FIsSelect = false;
    QTreeWidget *tvClass;
    QLineEdit *edtCustom;
    DataGrid *gdGrid;
    QPushButton *btnSelect, *btnAddUnit, *btnClose;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void showHint(bool on);
    bool m_hint = true;
    bool m_loaded = false;
};
