#pragma once

#include "core/base/XlsReader.h"
#include "core/masterdata/MasterImport.h"
#include "ui/widgets/UnitBaseForm.h"

#include <QHash>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

// The three spreadsheet import dialogs are one design: open a workbook, pick a sheet, map its
// columns to the table's, choose one class and one state for all rows, import all or nothing.
class TfrmExcelImport : public TfrmBase
{
    Q_OBJECT
public:
    // Opens the workbook (what "打开要导入的EXCEL文件" does after the file dialog).
    bool openWorkbook(const QString &path);
    void selectSheet(int index);
    // Maps a target column to the sheet column with this title; false when there is none.
    bool mapColumn(const QString &target, const QString &title);
    void setClass(int id, const QString &name);   // the class box's text is "id)name"
    void btnYesClick();
    void btnExcelClick();
    void btnMoudleClick();
    void btnHelpClick();

    QPushButton *btnExcel, *btnMoudle, *btnHelp, *btnYes, *btnClose;
    QComboBox *cbbSheet;
    QTableView *DBGrid;
    QGroupBox *gbFields;
    QString strExcel;
    // The column boxes by target column, and the fixed boxes.
    QHash<QString, QComboBox *> columnBoxes;
    QComboBox *cbbClassBox = nullptr, *cbbStateBox = nullptr, *cbbSexBox = nullptr;

protected:
    struct Words
    {
        MasterImport::Table table;
        const char *objectName;
        QString caption;
        QString fileFilter;
        QString templateFile;   // below the program's folder
        QString codeMissing, nameMissing, stateMissing, sexMissing;
        QString emptyName, failurePrefix, help;
        QString classTable;
        QStringList states;     // the first is the state stored as true
        bool stateBeforeClass = false;
        // Box object names by target column, in the dialog's order.
        QList<QPair<QString, const char *>> boxes;
        const char *classBox, *classLabel, *stateBox, *stateLabel;
    };
    TfrmExcelImport(const Words &words, QWidget *parent);
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    QComboBox *makeFixedBox(const char *name, const QStringList &items);
    void loadSheet();
    void fillColumnBoxes();
    void pickClass();
    bool requiredBoxesSet();

    Words m_words;
    XlsReader m_book;
    QStringList m_titles;   // the open sheet's column titles
};

// "商品资料导入"
class TfrmExcelToSp : public TfrmExcelImport
{
    Q_OBJECT
public:
    explicit TfrmExcelToSp(QWidget *parent = nullptr);
};

// "往来单位EXCEL文件导入"
class TfrmExcelToCustom : public TfrmExcelImport
{
    Q_OBJECT
public:
    explicit TfrmExcelToCustom(QWidget *parent = nullptr);
};

// "职员信息EXCEL文件导入"
class TfrmExceltoEmp : public TfrmExcelImport
{
    Q_OBJECT
public:
    explicit TfrmExceltoEmp(QWidget *parent = nullptr);
};
