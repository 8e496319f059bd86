#pragma once

#include "ui/widgets/UnitBaseForm.h"

class DataGrid;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// "SQL脚本维护工具": a statement typed or loaded, run as a query or as an update.
class TfrmSQL : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmSQL(QWidget *parent = nullptr);
    ~TfrmSQL() override;
    void btnRunClick();
    void loadFile();

    QPlainTextEdit *mmSQL;
    DataGrid *gdResult;
    QRadioButton *rbQuery, *rbUpdate;
    QPushButton *btnRun, *btnLoad, *btnClean, *btnExit;
};
