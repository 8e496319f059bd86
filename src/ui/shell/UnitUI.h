#pragma once

#include "ui/widgets/UnitBaseForm.h"

#include <QPointer>

class QListWidget;
class QMenu;
class QTabWidget;

// "软件首页": the navigation board, the first page of the main window. It cannot be closed.
class TfrmUI : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmUI(QWidget *parent = nullptr);
    static inline QPointer<TfrmUI> frmUI;

    QTabWidget *UIPage;
    QListWidget *tvSXCH;
    QMenu *mmType, *mmReport, *SalePop;

    void tvSXCHClick(int index);
    void showPopup(QMenu *menu);   // at the mouse position (tests replace it)

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void run(const QString &menuItem, bool warehouseWording = false);
    int m_saleIndex = -1;
};
