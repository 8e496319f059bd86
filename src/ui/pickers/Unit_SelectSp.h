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
    // Opens with this text in the search box, the list filtered by it (empty: every product)
    // and the keyboard in the box. The list follows the box as it is typed; Enter there
    // takes the current row once the list shows what the box says.
    void setKeyword(const QString &key);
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
    class LiveFollower *live = nullptr;   // follows products changed anywhere
    QLabel *Label1, *lbQty;
    QPushButton *btnSelect, *btnAll, *btnClear, *btnAddUnit, *btnClose;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

    void showEvent(QShowEvent *e) override;

private:
    void followTyping();
    class KeywordBox *m_keyword;
    class QTimer *m_typing;
    QString m_listed;              // the keyword the list shows
    bool m_searchBoxFirst = false;   // setKeyword: the box has the keyboard when shown
};
