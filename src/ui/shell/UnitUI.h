#pragma once

#include "core/reports/Glance.h"
#include "ui/widgets/UnitBaseForm.h"

#include <QPointer>

class QLabel;
class QListWidget;
class QMenu;
class QTabWidget;
class QTimer;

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
    // The figures under the buttons, read again in the background (each shows a dash when it
    // cannot be read).
    void refreshGlance();
    bool glancePending() const { return m_glance.valid(); }

    QLabel *lbTodayOut, *lbMonthOut, *lbUnapproved, *lbBelowLower;

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void run(const QString &menuItem, bool warehouseWording = false);
    void showGlance(const Glance::Figures &f);
    std::future<Glance::Figures> m_glance;
    QTimer *m_glanceTimer = nullptr;
    int m_saleIndex = -1;
};
