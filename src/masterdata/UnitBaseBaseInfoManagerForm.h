#pragma once

#include "UnitBaseManagerForm.h"

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

// A master-data list: grid, toolbar, pop-up menu and column menu. Concrete lists override the
// operations they support and name their table, window and menu command.
class TfrmBaseBaseInfoManager : public TfrmBaseManager
{
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoManager(QWidget *parent = nullptr);
    ~TfrmBaseBaseInfoManager() override;

    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DelRecord() {}
    virtual void ViewRecord() {}
    virtual void RefreshRecord(const QString &AWhere) { Q_UNUSED(AWhere); }
    virtual void PrintRecord() {}

    // The menu command that opens the list (for the rights) and the table of its grid (for
    // the column captions).
    virtual QString moduleName() const { return {}; }
    virtual QString tableName() const { return {}; }

    DataGrid *DBGrid;
    QToolBar *ttBar;
    QToolButton *btnClass, *btnAdd, *btnMod, *btnDel, *btnView, *btnRefresh, *btnExcel, *btnPrint, *btnSet,
        *btnClose;
    QMenu *PopupMenu, *MoreMenu;
    QAction *N1, *N2, *N3, *N4, *N5, *N6, *N7, *N12, *N8, *mmDefault;

    // Shows or hides a toolbar button (the toolbar decides through the button's action).
    void setToolVisible(QToolButton *button, bool visible);

    // Runs a pop-up item: only while its toolbar twin is enabled and visible.
    static bool twinAllows(QToolButton *button);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // Called once, when the list is first shown: load, layout, captions, rights.
    virtual void FormShow();
    QWidget *body() const { return m_body; }   // where subclasses put trees and search bars

private:
    bool m_shown = false;
    QWidget *m_body;
};
