#pragma once

#include "ui/widgets/UnitBaseInputForm.h"
#include "ui/widgets/UnitBaseForm.h"

#include <QElapsedTimer>

class DataGrid;
class QPushButton;

// A simple list (colours, brands, units, …): maintained and chosen from in one dialog.
class TfrmGroup : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmGroup(QWidget *parent = nullptr);
    ~TfrmGroup() override;

    static QString captionOf(int TableType);
    // Loads the kind and shows the dialog modally; the caller then reads FClassName.
    // moduleName: the menu command that opened it, whose guarded buttons the operator may lack.
    void ShowME(int TableType, const QString &moduleName = {});
    void load(int TableType);   // ShowME without showing

    void btnAddClick();
    void btnModClick();
    void btnDelClick();
    void choose();

    int FTableType = 0;
    QString FClassName;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    // Moves to the first entry whose name, or whose pinyin initials, begin with what was typed.
    void jumpTo(const QString &typed);
    QString m_typed;
    QElapsedTimer m_typedAt;

public:
    DataGrid *DBGrid;
    QPushButton *btnAdd, *btnMod, *btnDel, *BitBtn1, *btnClose;
};

// The editor of one entry of a simple list.
class TfrmEditType : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditType(QWidget *parent = nullptr);
    bool CheckInput() override;
    bool DoInsert() override;
    bool DoUpdate() override;

    int FType = 0;
    QLineEdit *edtName;

protected:
    void FillFromRecord() override;
    const MasterTable *masterTable() const override;
    Dataset *listDataset() const override;
};
