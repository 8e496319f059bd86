#pragma once

#include "ui/widgets/UnitBaseForm.h"

class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "商品选择": products in use by class and keyword, several rows ticked at once; the ticked
// rows of gdGrid over Tdm::fdSelectSP are the choice, which the caller reads and then closes.
class TfrmSelectSp : public TfrmBase
{
    Q_OBJECT
public:
    static inline const QString kHint = QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索");

    explicit TfrmSelectSp(QWidget *parent = nullptr);
    ~TfrmSelectSp() override;

    // Prepares the window for a bill type ("RK", "CK") and shows it modally.
    void ShowSpInfo(const QString &AstrBillType);
    void prepare(const QString &AstrBillType);   // ShowSpInfo without showing
    void RefreshRecord(const QString &condition = {});
    void searchKeyword();
    void choose();
    void showStock();
    void addProduct();

    QString FBillType;
    QString FCKName;
    bool bIsSnScan = false;
    bool FIsSelect = false;

    QTreeWidget *tvClass;
    QLineEdit *edtSpKey;
    DataGrid *gdGrid;
    QLabel *Label1, *lbQty;
    QPushButton *btnSelect, *btnAll, *btnClear, *btnAddUnit, *btnClose;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    class KeywordBox *m_keyword;
};
