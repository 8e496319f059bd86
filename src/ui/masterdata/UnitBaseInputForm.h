#pragma once

#include "ui/widgets/UnitBaseForm.h"

#include <QHash>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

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
    bool eventFilter(QObject *obj, QEvent *e) override;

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

protected:
    // Appends a row (insert) or edits the current one, lets fill() set its fields and posts it.
    // A database error cancels the row and shows a warning: duplicateText when the error is a
    // key violation and such a text is given, otherwise otherPrefix followed by the error.
    bool postRecord(class Dataset &ds, bool insert, const std::function<void()> &fill,
                    const QString &duplicateText = {}, const QString &otherPrefix = QStringLiteral("提示："));

    // Concrete editors fill defaults (add) or the current row (edit, view), then the base
    // shows the editor; tests may stop the showing.
    virtual void FillDefaults() {}
    virtual void FillFromRecord() {}
    virtual void showModal();
};
