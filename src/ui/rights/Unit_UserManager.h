#pragma once

#include "ui/widgets/UnitBaseManagerForm.h"

#include <QPointer>

class DataGrid;
class Dataset;
class QRadioButton;
class QToolBar;
class QToolButton;
class QTreeWidget;

// "操作员权限管理": the operators beside the rights tree of the one selected. Only the
// administrator adds and deletes operators and gives rights.
class TfrmUserManager : public TfrmBaseManager
{
    Q_OBJECT
public:
    explicit TfrmUserManager(QWidget *parent = nullptr);
    ~TfrmUserManager() override;
    static inline QPointer<TfrmUserManager> frmUserManager;

    void refreshList(const QString &keepCode = {});
    // The rights tree of the operator (nothing for an empty code).
    void loadTree(const QString &code);
    void selectAll(bool on);
    void saveRights();
    void addOperator();
    void editOperator();
    void deleteOperator();
    QString selectedCode() const;
    QString selectedName() const;
    QString treeCode() const { return m_treeCode; }

    QToolBar *tbTop;
    QToolButton *btnAdd, *btnMod, *btnDel, *btnRefresh, *btnSave, *btnSelectAll, *btnClean, *btnClose;
    DataGrid *DBGrid;
    QTreeWidget *tvQX;
    QRadioButton *RadioButton1, *RadioButton2;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool isCurrentAdmin() const;
    bool selectedIsCurrent() const;
    Dataset *m_list;
    QString m_treeCode;   // whose rights the tree shows: the save goes to him
    bool m_shown = false;
    // Ticks changed in the tree and not saved: a live refresh then leaves the page alone.
    bool m_treeEdited = false;
    bool m_loadingTree = false;
    bool m_liveMissed = false;   // a change elsewhere waited for the ticks to be saved

public:
    class LiveFollower *live = nullptr;   // follows operators changed anywhere
};
