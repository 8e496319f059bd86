#pragma once

#include "core/store/LiveEvents.h"

#include <functional>

#include "ui/widgets/UnitBaseInputForm.h"
#include "ui/widgets/UnitBaseManagerForm.h"
#include "core/base/Prompter.h"

struct MasterTable;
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
    // Live refresh: the families of tables the list follows (by default its own table's) and
    // how it reads itself again after a change elsewhere (by default the whole query, where
    // the clerk was).
    virtual QList<LiveEvents::Family> liveFamilies() const;
    virtual void liveReload();
    class LiveFollower *live = nullptr;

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
    // Shows the warning and returns true when the list's data set is closed or empty.
    bool refuseEmptyList(const QString &warning);
    // Opens an editor of the list in a mode ("打开窗体失败。" and the error on failure).
    template <class Editor> void openEditor(TOpType mode, const QString &code = {})
    {
        try {
            Editor ed(this);
            if (mode == TOpType::otAdd)
                ed.AddRecord();
            else if (mode == TOpType::otEdit)
                ed.EditRecord(code);
            else
                ed.ViewRecord(code);
        } catch (const std::exception &e) {
            ShowError(QStringLiteral("打开窗体失败。") + QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
        }
    }
    // Opens the editor on the key of the current row, or refuses an empty list with emptyText.
    template <class Editor> void openEditorOnCurrent(TOpType mode, const MasterTable &table, const QString &emptyText);
    // RefreshRecord for the window's own commands: a failure is shown and the list keeps working.
    bool refreshGuarded(const QString &where);
    // Reopens the list on its base text with the condition (the whole table when empty) and order.
    void reopenList(const QString &where, const QString &orderBy = {});
    // Deletes the record of the current row and takes the row out of the list. The use test,
    // when given, runs again inside the delete (inUseText is shown when it holds); a row that
    // is gone already is said so. Throws SqlError.
    QString listKeyOfCurrent(const MasterTable &table) const;
    bool deleteCurrent(const MasterTable &table, const std::function<bool(const QString &)> &inUse = {},
                       const QString &inUseText = {});
    // "生成拼音简码": one array statement over all rows of the grid; the grid returns to its
    // first row.
    void makeIMCodesFor(const QString &nameField, const QString &codeField, const MasterTable &table,
                        const QString &success);
    // The class tree left of the grid, with its refresh item; selecting a class filters the list.
    void addClassTree(const QString &classTable, const QString &refreshCaption, const QString &refreshName,
                      const QString &column);
    QString classTable() const { return m_classTable; }
public:
    // Reads the class tree again (a class was added from an editor) without listing again.
    void reloadClassTree();
protected:
    class QTreeWidget *classTree() const { return m_tree; }

    void showEvent(QShowEvent *e) override;
    // Called once, when the list is first shown: load, layout, captions, rights.
    virtual void FormShow();
    // A command that changes the listed records in bulk: usable only with the right to change
    // a record (修改), whatever the catalogue says of the command itself.
    void guardedByEdit(QAction *command) { m_editCommands << command; }
    QWidget *body() const { return m_body; }   // where subclasses put trees and search bars

private:
    bool m_shown = false;
    QWidget *m_body;
    QString m_classTable;
    class QTreeWidget *m_tree = nullptr;
    QList<QAction *> m_editCommands;
};

template <class Editor>
void TfrmBaseBaseInfoManager::openEditorOnCurrent(TOpType mode, const MasterTable &table, const QString &emptyText)
{
    if (refuseEmptyList(emptyText))
        return;
    openEditor<Editor>(mode, listKeyOfCurrent(table));
}
