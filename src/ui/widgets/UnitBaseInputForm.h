#pragma once

#include "ui/widgets/UnitBaseForm.h"

#include <QHash>
#include <QVariant>
#include <QVariantMap>
#include <QStringList>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class Dataset;
struct MasterTable;
struct AppState;

enum class TOpType { otAdd, otEdit, otView };

// The shell of every master-data editor: the code box and the three buttons. Concrete
// editors add their fields to fields().
class TfrmBaseInput : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseInput(QWidget *parent = nullptr);

    QLabel *lbCode;
    QLineEdit *edtCode;
    QPushButton *btnAdd, *btnSave, *btnClose;
    QGridLayout *fields() const { return m_fields; }
    // Adds a labelled field in the next free row of the field grid. With a column name the label
    // later takes that column's caption from the open list (applyListCaptions).
    QLabel *addField(const QString &label, QWidget *field, int column = 0, int span = 1,
                     const QString &fieldName = {});
    // A box with its "..." picker button beside it, for addField. The button stays out of the
    // Tab and Enter sequence; F4 or Alt+Down in the box presses it.
    QWidget *pickerField(QLineEdit *box, QPushButton *button);
    // Labels take the captions the user gave the list's columns (the same field's column).
    void applyListCaptions(class DataGrid *listGrid);
    QHash<QString, QLabel *> fieldLabels;   // by column name, upper case

protected:
    void showEvent(QShowEvent *e) override;
    void focusFirstField();   // the first enabled field after the code box

private:
    void orderFocusChain();
    QGridLayout *m_fields;
    QList<QWidget *> m_fieldOrder;
    bool m_tabOrderSet = false;
    int m_nextRow[2] = {1, 1};
};

// Modes and the save flow of the master-data editors.
class TfrmBaseBaseInfoInput : public TfrmBaseInput
{
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoInput(QWidget *parent = nullptr);

    virtual bool DoInsert() { return true; }
    virtual bool DoUpdate() { return true; }
    // Shows its own message and returns false when the input is not acceptable.
    virtual bool CheckInput() { return true; }
    virtual void AddRecord();
    virtual void EditRecord(const QString &ACode);
    virtual void ViewRecord(const QString &ACode);

    // Prepares a new record: mode, caption, cleared inputs, a fresh automatic code.
    void NewRecord();
    // "保存(&S)"
    void btnSaveClick();

    TOpType FOpt = TOpType::otAdd;

    // Esc, "关闭" and the window's X ask before typed input is thrown away; reject() itself
    // closes at once.
    void requestClose();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool mayDiscardInput();
    // The inputs as they stand, to tell whether anything was typed since the editor showed
    // or last saved.
    QStringList inputState() const;
    void markClean();

    // The "自动编码" box of products, trading units and employees: the setting it mirrors is
    // written at once; while it is ticked the code box holds the next automatic code and cannot
    // be typed in; unticking it empties the box for a code of one's own.
    struct AutoCodeRule
    {
        int AppState::*flag;
        const char *iniKey, *table, *column, *prefix;
    };
    void bindAutoCode(class QCheckBox *box, const AutoCodeRule &rule);
    // Add mode: the box as the setting says, the code box as the box says.
    void autoCodeDefaults();
    // The code to save: with the box ticked a fresh automatic code (another workstation may
    // have taken the one shown), otherwise the typed one.
    QString codeToSave() const;

    // "修改编码" / "修改名称": asks for the new key, runs the core change (false when the new key
    // exists already) and closes the editor on success.
    struct KeyChangeTexts
    {
        QString boxTitle, prompt, fieldCaption, existsText, doneText;
    };
    void changeKey(const KeyChangeTexts &texts, const std::function<bool(const QString &, const QString &)> &change);

    // Refuses a key the engine could not find again (characters beyond the 16-bit range), with
    // a warning naming the field; true when refused.
    static bool refuseUnstorableKey(const QString &key, const QString &fieldCaption);

    // The table the editor writes, and the list data set that shows its rows (which takes the
    // saved row without being written through).
    virtual const MasterTable *masterTable() const { return nullptr; }
    virtual Dataset *listDataset() const { return nullptr; }
    // The row being edited or viewed, read afresh by its key when the editor opens.
    Dataset &record();
    QVariant recordKey() const { return m_key; }

    // Lets fill() gather the columns and inserts them, or writes those that changed since the
    // row was read. A database error shows a warning: duplicateText when the error is a key
    // violation and such a text is given, otherwise otherPrefix followed by the error.
    bool postRecord(bool insert, const std::function<void(QVariantMap &)> &fill,
                    const QString &duplicateText = {}, const QString &otherPrefix = QStringLiteral("提示："));

    // Concrete editors fill defaults (add) or the current row (edit, view), then the base
    // shows the editor; tests may stop the showing.
    virtual void FillDefaults() {}
    virtual void FillFromRecord() {}
    // Gathers the columns the editor writes (no side effects: it also runs when the row is
    // shown, to learn what the untouched boxes would write).
    virtual void writeRow(QVariantMap &row, bool insert) {}
    // Further writes of a changed row in the same transaction (copies of it elsewhere).
    virtual void alsoWrite(const QVariant &key) {}
    virtual void showModal();

private:
    // Reads the row with the key; false (after telling the user) when it is gone.
    bool loadRecord(const QString &key);
    Dataset *m_record = nullptr;
    class QCheckBox *m_autoBox = nullptr;
    AutoCodeRule m_autoRule{};
    QStringList m_cleanState;
    QVariant m_key;
    QVariantMap m_before;
    QVariantMap m_baseline;   // what the boxes gave as the row was shown
};
