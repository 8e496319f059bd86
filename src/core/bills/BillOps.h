#pragma once

#include "core/base/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QString>

// A stock bill as the editors hold it and the database stores it (BUSBILL + BUSBILL_2).
struct BillLineData
{
    int sh = 0;   // line number
    QString code, name, kg, dw, sn, pinpai, color, note;
    Money price, qty, jk, jkPrice, money, inPrice;
};

struct BillData
{
    QString billCode, billType;   // "RK" stock-in, "CK" stock-out
    QDate date;
    QString myBillCode, billMan, cusCode, cusName, cusAddr, cusPhone, cusMan, ckName, dBillCode, fpCode,
        moneyType, shType, billNote;
    Money billMoney, billQty, yhMoney, ysMoney, getedMoney;
    bool isSh = false;
    QString lastDate;   // as read: another workstation's save changes it
    QList<BillLineData> lines;
};

// Saving and deleting stock bills, one transaction each. Stock never moves here: only the
// approval does (StockPosting). An approved bill never changes.
namespace BillOps {

// Takes the trading unit and warehouse a bill names under a lock inside the caller's
// transaction: a workstation deleting or renaming one of them meanwhile then conflicts instead
// of leaving the bill naming a record that is gone. When saving (requireExisting), a product or
// warehouse that does not exist throws SqlError saying which (products are looked up, not
// locked).
void LockReferencedRows(const QSqlDatabase &db, const QString &warehouse, const QString &cusCode,
                        const QStringList &productCodes, bool requireExisting = false);

// The header's totals from its lines: quantity, amount, and the amount due (amount less the
// discount). A save refuses a header whose totals are not these.
void AddUp(BillData &bill);

// The bill number prefix of a type: "RK." or "CK.".
QString CodePrefix(const QString &billType);

// The text written to LASTDATE: the date and time to the millisecond, so that two saves in
// one second still tell their versions apart.
QString Stamp();

// Reads a bill with its lines in line order; false when there is none.
bool Load(const QString &billCode, BillData &bill);

// Saves a new bill under a number drawn inside the transaction (the one shown while typing is
// provisional); when another workstation took that number meanwhile, draws again. Sets
// bill.billCode and bill.lastDate. Throws SqlError with nothing written, also when the totals
// are not what the lines add up to.
void SaveNew(BillData &bill, const QString &operMan);

enum class EditResult {
    Saved,
    Approved,   // approved since it was loaded: nothing written
    Changed,    // saved by another workstation since it was loaded: nothing written
    Missing,    // deleted meanwhile
};
// Saves an edited bill: the header (keeping INPUTDATE, ISPRINT, SHMAN) and each line by its
// number, updated or added; lines not in the bill stay as stored. Only while the bill is
// unapproved and unchanged since bill.lastDate. Sets bill.lastDate.
EditResult SaveEdit(BillData &bill, const QString &operMan);

enum class DeleteResult { Deleted, Approved, Missing, NoLine, Changed };
// Deletes one stored line of an unapproved bill in one transaction and brings the header's
// quantity and amounts in step with the lines left; the deletion is logged. NoLine: the bill
// has no stored line of that number (nothing changed). An editor passes the LASTDATE it read:
// when the bill was saved since (Changed) nothing is deleted; otherwise it gets the new
// LASTDATE, so its own next save is not taken for another workstation's.
DeleteResult DeleteLine(const QString &billCode, int sh, QString *lastDate = nullptr);
// Deletes an unapproved bill with its lines; with the LASTDATE the caller listed, only that
// version (Changed otherwise).
DeleteResult DeleteBill(const QString &billCode, const QString *lastDate = nullptr);

} // namespace BillOps
