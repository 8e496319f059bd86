#pragma once

#include "ui/widgets/UnitBaseForm.h"

class QPushButton;
class QTreeWidget;

// "选择": the class tree of one class table, to choose a class and to maintain the tree.
class TfrmClassSelect : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmClassSelect(QWidget *parent = nullptr);
    void ShowMe(const QString &ClassTableName);
    void load(const QString &ClassTableName);   // ShowMe without showing
    QString GetClass() const { return FClass; }
    void choose();
    void deleteCurrent();

    QString FTableName;
    QString FClass;
    QTreeWidget *TreeView1;
    QPushButton *btnYes, *btnRootAdd, *btnSubAdd, *BitBtn1, *btnNo;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
};
