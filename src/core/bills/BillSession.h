#pragma once

#include "core/base/Money.h"
#include "core/bills/BillLinesModel.h"
#include "core/bills/BillOps.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// One stock bill being entered, corrected, viewed or approved: its state and version, its
// lines, the checks it must pass before it is stored, its totals, and the operations that store
// and post it. The bill editors are views over it: they copy what was typed into header(),
// call the operations and show what comes back. Every message a clerk sees about the bill's
// rules is produced here, word for word.
class BillSession
{
public:
    // What differs between the stock-in and the stock-out bill.
    struct Kind
    {
        QString billType;      // "RK", "CK"
        QString typeMissing;   // "请选择入库类型"
        bool stockQuestion = false;   // asks when a line issues more than the warehouse holds
    };

    enum class State {
        New,       // not stored yet
        Editing,   // stored and not approved: may be saved again, approved, lose lines
        Viewing,   // opened to look at; nothing changes
        Approved,  // posted to stock; nothing changes
    };

    // The header as typed. The two amounts stay text until the checks have read them.
    struct Header
    {
        QString billCode;   // provisional while New: the save draws the number
        QDate date;
        QString myBillCode, billMan;
        QString customer;   // as shown: "code)name"
        QString customerCode;   // the code chosen in the picker (it may hold a ")" itself)
        QString cusAddr, cusPhone, cusMan, ckName, dBillCode, fpCode, moneyType, shType, billNote;
        QString discount, paid;   // 优惠金额 and 付款/收款金额 as typed
    };

    // A check that stops the save: which input is wrong (the editor takes the clerk there) and
    // what he is told, under the title "系统警告".
    enum class Field { Code, Employee, Customer, Warehouse, Type, Discount, Paid, Line, Lines };
    struct Problem
    {
        Field field;
        QString message;
        int row = -1;   // Field::Line: the row to open
    };

    // The answer of an operation: ok, or the message the clerk is shown (as an error under
    // "错误提示" when `error`, else as a warning under "系统警告").
    struct Outcome
    {
        bool ok = false;
        QString message;
        bool error = false;
        static Outcome done() { return {true, {}, false}; }
        static Outcome warning(const QString &text) { return {false, text, false}; }
        static Outcome failure(const QString &text) { return {false, text, true}; }
    };

    explicit BillSession(Kind kind);

    const Kind &kind() const { return m_kind; }
    State state() const { return m_state; }
    // Stored by this session (the first save of a new bill, or any save of an edited one).
    bool saved() const { return m_saved; }
    // The version (LASTDATE) this session last read or wrote; empty while New.
    QString version() const { return m_version; }
    // The stored bill as it was opened (header values, stored totals, approval).
    const BillData &opened() const { return m_opened; }

    Header &header() { return m_header; }
    const Header &header() const { return m_header; }
    BillLinesModel &lines() { return m_lines; }
    const BillLinesModel &lines() const { return m_lines; }

    // Whether the operator may approve: without that right a save stores a draft only.
    void setMayApprove(bool may) { m_mayApprove = may; }
    bool mayApprove() const { return m_mayApprove; }
    // A save ends with the bill approved or offered for approval, or as a draft.
    bool savesAsDraft() const { return !m_mayApprove; }

    // A new, empty bill: a provisional number, today's date, and the type, warehouse and
    // handler of the last bill of its kind (else the defaults). Fails when no number can be
    // drawn; the bill then has none and cannot be saved.
    Outcome startNew();
    // The default warehouse, offered when the last bill's is no longer there.
    QString defaultWarehouse() const { return m_defaultWarehouse; }
    // Reads a stored bill to edit it (false with the message when it is gone, cannot be read or
    // is approved: an approved bill is still shown, in state Approved) or to look at it.
    Outcome openToEdit(const QString &billCode);
    Outcome openToView(const QString &billCode);
    // Takes the lines of another bill (新建 only); they are not this bill's stored lines.
    void takeLines(const QList<BillLineData> &lines);

    // A product of the catalogue as a line of this bill takes it: a stock-in at its purchase
    // price, a stock-out at its sale price, either at the warehouse's average cost instead when
    // the settings say so (not for a scanned one); a stock-out line carries that cost.
    struct Catalogued
    {
        QString code, name, kg, dw, sn, pinpai, color, note;
        Money inPrice, outPrice;
    };
    BillLinesModel::Product lineOf(const Catalogued &product, const QString &warehouse, bool scanned) const;

    // The totals as the lines give them, each amount rounded once.
    Money totalQty() const { return m_lines.sumQty(); }
    Money totalMoney() const { return m_lines.sumMoney(); }
    // The amount due: total less the typed discount (a discount that is not a number counts
    // as 0 until the checks refuse it); nullopt when it is beyond what an amount can hold.
    std::optional<Money> amountDue() const;

    // The checks in their order; the first that fails, or nullopt. Brings the line arithmetic
    // up to date first, and a blank discount or paid amount becomes "0".
    std::optional<Problem> check();
    // The questions a stock-out asks before it is saved, one per product the warehouse holds
    // less of than the bill takes (only when the setting asks for them).
    QStringList stockQuestions() const;
    // The bill as it would be stored: header, totals computed from the lines, the lines.
    BillData bill() const;

    // Stores the bill: a new one under a number drawn now, an edited one only if nobody saved
    // or approved it since it was read. Afterwards the bill is Editing and saved().
    Outcome save(const QString &operMan);
    // Posts the stored bill as this session last read or wrote it.
    Outcome approve(const QString &userName);
    // Takes the approval back, again only of the version this session read.
    Outcome unapprove(const QString &userName);
    // Takes out the line of a row. A stored line of an Editing bill is deleted from the
    // database at once (the bill's totals follow); `storedChanged` then says so.
    Outcome deleteLine(int row, bool *storedChanged = nullptr);

    // What the clerk must know when another workstation deleted, approved or saved the stored
    // bill since this session read or wrote it; empty when nothing happened (or nothing can be
    // read now: the next save says what is wrong).
    QString changedElsewhere() const;

private:
    Outcome open(const QString &billCode, State as);

    Kind m_kind;
    State m_state = State::New;
    bool m_saved = false;
    bool m_mayApprove = true;
    QString m_version;
    QString m_defaultWarehouse;
    Header m_header;
    BillData m_opened;
    BillLinesModel m_lines;
};
