/*
 * Shows the tables that can be cleared and clears the ticked ones on confirmation.
 */
#pragma once

#include "ui/widgets/UnitBaseForm.h"

class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

// "系统初始化": clears chosen tables, all of them or none.
class TfrmInitSys : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmInitSys(QWidget *parent = nullptr);
    void btnClearClick();   // "开始清除(&Y)"
    void setAdvanced(bool on);
    QStringList tickedTables() const;
    // Empty for an unknown table and for a row that was not ticked in the last run.
    QString statusOf(const QString &table) const;

    QRadioButton *rbBusiness, *rbAll, *rbTickAll, *rbTickNone;
    QPushButton *btnClear, *btnMore;
    QTreeWidget *lvTables;
    QWidget *pnlAdvanced;
};
