#pragma once

#include <QByteArray>
#include <QString>

class Dataset;

// The print templates of the account set (table REPORTS), by name. Every write is one
// transaction; SqlError on failure with nothing written.
namespace ReportStore {

// Report kinds as the table stores them (the ordinals are stored data).
enum Kind {
    btSXCH = 0, btSXSK = 1, btNotGetMoney = 2, btDaySale = 3, btMonthSale = 4, btYearSale = 5, btEmpSum = 6,
    btKhSum = 7, btBillLRSum = 8, btSpLRSum = 9, btBarCodeBySn = 10, btSXTH = 11, btCKJH = 12, btCKTH = 13,
    btLRCH = 14, btLRTH = 15, btSCRK = 16, btSPRK = 17, btSPCK = 18, btKCPD = 19, btCKDB = 20, btViewStock = 21,
    btInOutDetail = 22, btInOutDetailByUnit = 23, btInOutDetailByDept = 24, btNotPayMoney = 25
};

// The list of one kind: "select * from Reports" cut before WHERE, hidden ones only when asked.
void OpenList(Dataset &reports, int kind, bool showHidden);

QByteArray Load(const QString &name);   // the template's bytes; SqlError when the row is gone
// Stores a redesigned template. With `expected` (the bytes the design started from) a template
// another workstation changed meanwhile is refused rather than overwritten.
void Save(const QString &name, const QByteArray &object, const QByteArray *expected = nullptr);
void Remove(const QString &name);
void Rename(const QString &name, const QString &newName);
void SetOrder(const QString &name, int order);
void SetVisible(const QString &name, bool visible);
void Insert(const QString &name, int kind, const QByteArray &object);
bool Exists(const QString &name);
// Why a name cannot be a template's name (empty when it can): the account set's character
// set cannot look up characters beyond the basic plane (emoji) in a key.
QString NameProblem(const QString &name);

// After a print job of a bill completed: the bill is marked printed, by its code.
void MarkPrinted(const QString &billCode);

} // namespace ReportStore
