#pragma once

#include "ui/widgets/PageHost.h"
#include "ui/widgets/UnitBaseForm.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QStackedWidget;
class QTabBar;
class SingleInstance;

// The exit dialog: "直接退出", "备份退出" or "X" (cancel).
class TfrmClose : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmClose(QWidget *parent = nullptr);
    bool FisClose = false;
    bool backupChosen = false;
    // Shown while the backup on exit runs (it is chosen with "备份退出").
    QProgressBar *pbBackup;
    QLabel *lbBackup;

public Q_SLOTS:
    void reject() override;
};

// "关于..."
class TfrmAbout : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
};

// "提示": the four steps of work, shown once after start-up when HelpTip is 1.
class TfrmStartTip : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmStartTip(QWidget *parent = nullptr);
    class QCheckBox *chkNoMore;

Q_SIGNALS:
    void tutorialRequested();

protected:
    void done(int r) override;
};

// The main window: the menu, the page host with its row of tabs, the status bar.
class TfrmMain : public QMainWindow, public PageHost
{
    Q_OBJECT
public:
    explicit TfrmMain(SingleInstance *instance = nullptr, QWidget *parent = nullptr);
    ~TfrmMain() override;
    static TfrmMain *instance();
    // The title: the program, its version and the company of the account set.
    void showCompanyInTitle();

    using PageHost::ShowMPIForm;
    void CloseMPISheet(QWidget *iTag) override;
    QWidget *hostWindow() override { return this; }
    void closeAllPages();   // "关闭所有页面"
    QList<QWidget *> pages() const;
    QWidget *activePage() const;

    QAction *menuAction(const QString &name) const;
    // Runs a menu command as the home page does: the rights message when it is disabled.
    void runMenuCommand(const QString &name, const QString &deniedText = {});

    QTabBar *MainPage;
    QLabel *panel(int i) const { return m_panels[i]; }

    // Exit and restart (tests replace the restart of the process).
    std::function<void()> startNewCopy;
    // Closes the pages and the window without the exit dialog (the program is being ended
    // from outside).
    void closeWithoutAsking();

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

protected:
    QWidget *pageParent() const override;
    void addPage(QWidget *w) override;
    void activatePage(QWidget *w) override;

private:
    void buildMenus();
    void buildStatusBar();
    void updateTabBarVisibility();
    void firstPaint();
    void onCommand(const QString &name);
    void restart();

    QStackedWidget *m_stack;
    QLabel *m_panels[6];
    SingleInstance *m_instance;
    bool m_firstPaintDone = false;
    bool m_restarting = false;
    bool m_closingWithoutAsking = false;
    bool m_closing = false;
};
