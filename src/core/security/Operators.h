#pragma once

#include <QList>
#include <QString>

// The operators who log in and their rights: every write is here, one transaction each. Only
// the administrator ("admin") creates, deletes and gives rights; an operator may change his own
// name, password and description; the administrator row keeps every right and stays in use.
namespace Operators {

struct OperatorData
{
    QString code, name;
    QString password;          // empty on an edit: the stored one stays
    QString note, question, answer;   // question/answer empty on an edit: the stored ones stay
    bool inUse = true;
};

// One row of an operator's rights tree.
struct RightRow
{
    int mainKey = 0, upKey = 0;
    QString chName;
    int ifForm = 0;
    bool canPop = false;
};

bool IsAdmin(const QString &code);

// The operator's copy of the rights catalogue, parents before children (by UpKey, MainKey).
QList<RightRow> RightsOf(const QString &code);

enum class Result {
    Done,
    NotAdmin,        // only the administrator may do this
    NotOwnRow,       // an operator may change only his own row
    TargetIsAdmin,   // the administrator row cannot be changed this way
    Self,            // the operator logged in cannot be deleted
    CodeExists,      // an operator has this code already
    NameExists,      // an operator has this name already (case ignored)
    Builtin,         // "admin" or "管理员" cannot be added
    AdminDisabled,   // the administrator cannot be disabled
    Missing,         // no such operator
};

// Sets the permitted flags of the operator's rights rows (MainKey → permitted).
Result SaveRights(const QString &actingCode, const QString &targetCode, const QList<std::pair<int, bool>> &flags);
// A new operator with a copy of the catalogue, every right denied.
Result Create(const QString &actingCode, const OperatorData &data);
// Changes name, password (when given), state, question and answer (when given), description.
Result Update(const QString &actingCode, const OperatorData &data);
// Deletes the operator and his rights rows.
Result Delete(const QString &actingCode, const QString &code);

} // namespace Operators
