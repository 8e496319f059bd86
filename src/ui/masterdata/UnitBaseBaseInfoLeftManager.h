#pragma once

#include <initializer_list>
#include <utility>

#include "core/base/SearchField.h"
#include "ui/masterdata/UnitBaseBaseInfoManagerForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;


// A master-data list with the search bar.
class TfrmBaseBaseInfoLeftManager : public TfrmBaseBaseInfoManager
{
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoLeftManager(QWidget *parent = nullptr);

    virtual void FillSearchFields() {}
    // An empty key reloads the whole list; otherwise " WHERE col = 'key'" (exact) or
    // " WHERE col LIKE '%key%'", quotes doubled, goes to RefreshRecord.
    virtual void SearchRecords(const QString &column, const QString &key, bool exact);

    void addSearchField(const QString &column, const QString &caption);
    // Column name and caption pairs, in the order the drop-down shows them.
    void addSearchFields(std::initializer_list<std::pair<const char *, const char *>> fields);
    void btnSearchClick();

    QWidget *Panel2;
    QLabel *Label1;
    QComboBox *cbbField;
    QLineEdit *edtKey;
    QCheckBox *cbxLike;
    QPushButton *btnSearch;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
};

// A master-data list without the search bar.
class TfrmBaseBaseInfoNotLeftManager : public TfrmBaseBaseInfoManager
{
    Q_OBJECT
public:
    using TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager;
};
