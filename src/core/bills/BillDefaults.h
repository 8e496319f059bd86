#pragma once

#include <QString>

// What the last bill of a kind saved on this workstation named, offered on the next one: its
// type, warehouse and handler. Kept per account set in the workstation's settings file.
namespace BillDefaults {

struct Header
{
    QString type, warehouse, handler;
};

Header Last(const QString &billType);
void Remember(const QString &billType, const Header &h);

} // namespace BillDefaults
