/*
 * Carries one stock bill from entry to posting, holding the typed header, the grid lines, a state
 * and the version last read or written. startNew() or open() fills these, check() and
 * stockQuestions() test what is on the screen, and bill() turns it into the BillData that save()
 * hands to BillOps. approve() and unapprove() work on the stored rows, so edits must be saved
 * before they can be posted. The held version goes along with saving, posting and line deletion,
 * which is how another workstation's change is noticed. Exceptions in these operations come back
 * as an Outcome with a message.
 */
#include "core/bills/BillSession.h"

#include "core/base/Common.h"
#include "core/bills/BillDefaults.h"
#include "core/bills/BillQueries.h"
#include "core/bills/StockPosting.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

using namespace Qt::StringLiterals;

namespace {

using C = BillLinesModel::Column;

// Blank text counts as zero, while text that is not a number gives nullopt: "" is 0, " 12.5 " is
// 12.5, "abc" is nullopt. Callers that add value_or(Money()) therefore treat unreadable text as
// zero too, and rely on check() to refuse it.
std::optional<Money> typedAmount(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::optional<Money>(Money()) : Money::tryParse(t);
}

} // namespace

BillSession::BillSession(Kind kind)
    : m_kind(std::move(kind))
{
}

// The session is emptied before the database is asked for anything, so a failure leaves a blank
// New bill and not a mix with the previous one.
BillSession::Outcome BillSession::startNew()
{
    m_state = State::New;
    m_saved = false;
    m_version.clear();
    m_opened = BillData{};
    m_header = Header{};
    m_header.date = QDate::currentDate();
    m_header.discount = m_header.paid = FormatFloat(G().MoneySet, Money());
    m_lines.clear();
    try {
        m_header.billCode = Tdm::instance()->GetBillCode(u"BUSBILL"_s, u"BillCode"_s, BillOps::CodePrefix(m_kind.billType)).trimmed();
        const BillDefaults::Header last = BillDefaults::Last(m_kind.billType);
        m_header.billMan = last.handler.isEmpty() ? Tdm::instance()->GetDefaultEmp() : last.handler;
        m_header.shType = last.type;
        m_defaultWarehouse = Tdm::instance()->GetDefaultCK();
        m_header.ckName = last.warehouse.isEmpty() ? m_defaultWarehouse : last.warehouse;
    } catch (const std::exception &e) {
        // The number may already have been drawn when a later lookup throws. Clearing it makes
        // check() stop at Field::Code, so the half-prepared bill is not stored.
        m_header.billCode.clear();
        return Outcome::failure(u"新建单据失败："_s + ErrorText(e));
    }
    return Outcome::done();
}

BillSession::Outcome BillSession::openToEdit(const QString &billCode) { return open(billCode, State::Editing); }

BillSession::Outcome BillSession::openToView(const QString &billCode) { return open(billCode, State::Viewing); }

// Loads into a local first. If the bill is gone or cannot be read, header, lines, state and
// version stay as they were and m_opened alone is emptied.
BillSession::Outcome BillSession::open(const QString &billCode, State as)
{
    BillData b;
    m_opened = BillData{};
    try {
        if (!BillOps::Load(billCode.trimmed(), b))
            return Outcome::warning(u"该单据已不存在，可能已被其他用户删除。"_s);
    } catch (const std::exception &e) {
        return Outcome::failure(u"读取单据失败："_s + ErrorText(e));
    }
    m_opened = b;
    m_saved = false;
    m_version = b.lastDate;
    // The stored approval wins over the requested state, so an approved bill opened to view is
    // Approved, not Viewing, and can be unapproved from there.
    m_state = b.isSh ? State::Approved : as;
    Header &h = m_header;
    h = Header{};
    h.billCode = b.billCode;
    h.date = b.date;
    h.myBillCode = b.myBillCode;
    h.billMan = b.billMan;
    // Joined in the form bill() splits again, with the code kept apart as well. An empty code
    // gives ")name", which bill() cuts at position 0 back into an empty code and the name.
    h.customer = b.cusCode + u')' + b.cusName;
    h.customerCode = b.cusCode;
    h.cusAddr = b.cusAddr;
    h.cusPhone = b.cusPhone;
    h.cusMan = b.cusMan;
    h.ckName = b.ckName;
    h.dBillCode = b.dBillCode;
    h.fpCode = b.fpCode;
    h.moneyType = b.moneyType;
    h.shType = b.shType;
    h.billNote = b.billNote;
    h.discount = FormatFloat(G().MoneySet, b.yhMoney);
    h.paid = FormatFloat(G().MoneySet, b.getedMoney);
    m_lines.load(b.lines);
    // The warning comes after everything is loaded: ok is false here although the session holds
    // the bill and can show it.
    if (b.isSh && as == State::Editing)
        return Outcome::warning(u"该单据已经审核，不能修改。"_s);
    return Outcome::done();
}

void BillSession::takeLines(const QList<BillLineData> &lines)
{
    m_lines.load(lines, false);
    m_lines.recalc();
}

// The settings choose the line price, but inPrice does not depend on them. For a stock-out with
// sale price 12 and average cost 8, the line gets price 8 and inPrice 8 when iOutPriceInCos is 1;
// a scanned product gets price 12 and inPrice 8. A product not stocked in the warehouse has cost
// 0, and the setting then gives it price 0.
BillLinesModel::Product BillSession::lineOf(const Catalogued &c, const QString &warehouse, bool scanned) const
{
    BillLinesModel::Product p{c.code, c.name, c.kg, c.dw, c.sn, c.pinpai, c.color, c.note, {}, {}};
    const Money cost = BillQueries::StockCost(warehouse.trimmed(), p.code);
    if (m_kind.billType == u"RK"_s) {
        p.price = !scanned && G().iInPriceInCos == 1 ? cost : c.inPrice;
        p.inPrice = c.inPrice;
    } else {
        p.price = !scanned && G().iOutPriceInCos == 1 ? cost : c.outPrice;
        p.inPrice = cost;
    }
    return p;
}

// With lines worth 100 and a discount of 5 this is 95; with the discount "abc" it is 100. The sum
// and the subtraction can both throw MoneyError, and either one ends as nullopt.
std::optional<Money> BillSession::amountDue() const
{
    try {
        return m_lines.sumMoney() - typedAmount(m_header.discount).value_or(Money());
    } catch (const MoneyError &) {
        return std::nullopt;
    }
}

std::optional<BillSession::Problem> BillSession::check()
{
    // What is stored is what the arithmetic gives for what is on the screen.
    m_lines.recalc();
    // A reference, not a copy: the zeros written into m_header further down must be seen by the
    // parsing that reads through h.
    const Header &h = m_header;
    if (h.billCode.trimmed().isEmpty())
        return Problem{Field::Code, u"单据编号不能为空。"_s};
    if (h.billMan.trimmed().isEmpty())
        return Problem{Field::Employee, u"请选择经手人。"_s};
    if (h.customer.trimmed().isEmpty())
        return Problem{Field::Customer, u"请选择对方单位。"_s};
    if (h.ckName.trimmed().isEmpty())
        return Problem{Field::Warehouse, u"请选择仓库"_s};
    if (h.shType.trimmed().isEmpty())
        return Problem{Field::Type, m_kind.typeMissing};
    for (QString *amount : {&m_header.discount, &m_header.paid})
        if (amount->trimmed().isEmpty())
            *amount = u"0"_s;
    const auto notAnAmount = [](const QString &typed) { return u"提示：“"_s + typed.trimmed() + u"”不是有效的金额。"_s; };
    if (!Money::tryParse(h.discount.trimmed()))
        return Problem{Field::Discount, notAnAmount(h.discount)};
    if (!Money::tryParse(h.paid.trimmed()))
        return Problem{Field::Paid, notAnAmount(h.paid)};
    if (const int row = m_lines.clearedStoredRow(); row >= 0) {
        // A stored line stays stored unless it is deleted: clearing its row would leave it
        // in the bill while the totals leave it out.
        return Problem{Field::Line,
                       u"序号为【"_s + m_lines.text(row, C::Sh) + u"】的商品已清空；要去掉已保存的商品行，请使用“删除选中行”。"_s,
                       row};
    }
    if (const int row = m_lines.unconfirmedRow(); row >= 0) {
        // A code typed over and not looked up: the rest of the row is still the old product's.
        return Problem{Field::Line,
                       u"序号为【"_s + m_lines.text(row, C::Sh) + u"】的商品编码“"_s + m_lines.text(row, C::Code).trimmed()
                           + u"”还没有选定商品，请在该格按回车键选择商品。"_s,
                       row};
    }
    // Rows without a code are skipped, so blank rows in the grid do no harm, but a bill made up of
    // nothing else fails because any stays false. The loop ends at the first incomplete row. A
    // zero is a number and passes.
    bool any = false, complete = true;
    for (int r = 0; r < m_lines.rowCount() && complete; ++r) {
        if (m_lines.text(r, C::Code).trimmed().isEmpty())
            continue;
        any = true;
        if (m_lines.text(r, C::Name).trimmed().isEmpty())
            complete = false;
        // A number cell that is blank, or holds what is not a number, leaves the line incomplete.
        for (int c : {C::Price, C::Qty, C::Jk, C::JkPrice, C::Amount})
            if (!m_lines.number(r, c))
                complete = false;
    }
    if (!any || !complete)
        return Problem{Field::Lines, u"表格中的商品资料填写不完整。如：数量、单价等商品信息"_s};
    // Has to come before the amount due is tried: amountDue() also adds up the lines, and with the
    // totals known to fit, its failure can be blamed on the discount.
    if (!m_lines.totalsValid())
        return Problem{Field::Lines, u"合计金额超出范围，请检查表格中的数量和单价。"_s};
    // A discount the amount due cannot hold is no amount either.
    if (!amountDue())
        return Problem{Field::Discount, notAnAmount(h.discount)};
    return std::nullopt;
}

// Lines are passed on unsummed, since StockShortfalls adds them up by code. Two lines of 6 of one
// product against a stock of 10 give one question with 12 asked, though neither line alone exceeds
// the stock.
QStringList BillSession::stockQuestions() const
{
    QStringList questions;
    if (!m_kind.stockQuestion || G().iStockTip != 1)
        return questions;
    // Every line of a product together, and a product the warehouse never held as 0.
    QList<QPair<QString, Money>> asked;
    for (int r = 0; r < m_lines.rowCount(); ++r) {
        const QString code = m_lines.text(r, C::Code).trimmed();
        if (code.isEmpty() || m_lines.text(r, C::Qty).trimmed().isEmpty())
            continue;
        asked.append({code, m_lines.number(r, C::Qty).value_or(Money())});
    }
    const QString qtyFormat = G().CountSet;
    // The arg() call binds to the second literal alone, before the joining, so a "%1" inside a
    // product code is left as it is. Giving the three values in one call also keeps a "%2" in the
    // name from being replaced.
    for (const BillQueries::Shortfall &s : BillQueries::StockShortfalls(m_header.ckName.trimmed(), asked))
        questions << u"商品【"_s + s.code + u"】的当前出库数量大于该商品的库存数量，是否继续保存该单据？"_s
                         + u"\n（%1：库存 %2，本单出库 %3）"_s.arg(s.name, FormatFloat(qtyFormat, s.stock),
                                                                FormatFloat(qtyFormat, s.asked));
    return questions;
}

BillData BillSession::bill() const
{
    const Header &h = m_header;
    BillData b;
    b.billType = m_kind.billType;
    b.billCode = h.billCode.trimmed();
    b.date = h.date;
    b.myBillCode = h.myBillCode;
    b.billMan = h.billMan;
    // For code "A)1" and text "A)1)North" the chosen code matches as a prefix, and the name starts
    // at position 4. If the text was typed over, the prefix no longer fits and the first ")"
    // divides it. Text without a ")" leaves both code and name empty.
    const QString &cus = h.customer;
    if (!h.customerCode.isEmpty() && cus.startsWith(h.customerCode + u')')) {
        // The code chosen, also when it holds a ")" itself.
        b.cusCode = h.customerCode;
        b.cusName = cus.mid(h.customerCode.size() + 1);
    } else if (const qsizetype cut = cus.indexOf(u')'); cut >= 0) {
        b.cusCode = cus.left(cut);
        b.cusName = cus.mid(cut + 1);
    }
    b.cusAddr = h.cusAddr;
    b.cusPhone = h.cusPhone;
    b.cusMan = h.cusMan;
    b.ckName = h.ckName.trimmed();
    b.dBillCode = h.dBillCode;
    b.fpCode = h.fpCode;
    b.moneyType = h.moneyType;
    b.shType = h.shType;
    b.billNote = h.billNote;
    // Unreadable amounts would be stored as zero here, so check() must have passed before the
    // result is saved.
    b.yhMoney = typedAmount(h.discount).value_or(Money());
    b.getedMoney = typedAmount(h.paid).value_or(Money());
    // The version held by the session travels with the bill, so that SaveEdit can tell whether the
    // stored one has moved on.
    b.lastDate = m_version;
    b.lines = m_lines.lines();
    // The totals as computed, not as shown: each amount is rounded once.
    BillOps::AddUp(b);
    return b;
}

// A refused or failed edit returns before version, saved flag and state are touched, so the
// session still stands for the bill as it was read and the typed text is kept.
BillSession::Outcome BillSession::save(const QString &operMan)
{
    if (m_state == State::Viewing || m_state == State::Approved)
        return Outcome::warning(u"该单据已经审核，不能修改。"_s);
    try {
        BillData b = bill();
        if (m_state == State::New) {
            BillOps::SaveNew(b, operMan);
            // The number drawn by the save can differ from the provisional one. Approval, line
            // deletion and changedElsewhere() find the bill by this header field, so it has to
            // take the final number.
            m_header.billCode = b.billCode;
            BillDefaults::Remember(m_kind.billType, {b.shType, b.ckName, b.billMan});
        } else {
            switch (BillOps::SaveEdit(b, operMan)) {
            case BillOps::EditResult::Saved:
                break;
            case BillOps::EditResult::Approved:
                return Outcome::warning(u"提示：该单据已在其他电脑上审核，不能再修改。"_s);
            case BillOps::EditResult::Changed:
                return Outcome::warning(u"提示：该单据已被其他电脑修改，请关闭窗口后重新打开再修改。"_s);
            case BillOps::EditResult::Missing:
                return Outcome::warning(u"提示：该单据已被删除，不能再保存。"_s);
            }
        }
        // Without taking over the new version, the session's own save would look like a change
        // from another workstation at the next save, approval or check.
        m_version = b.lastDate;
        m_saved = true;
        m_state = State::Editing;
        return Outcome::done();
    } catch (const std::exception &e) {
        return Outcome::warning(u"提示："_s + StockPosting::PlainErrorText(e));
    }
}

// A bill in state Viewing is accepted as well as one being edited. m_version stays as it is
// afterwards, because the posting does not set LASTDATE, and a later unapprove() can send the same
// version.
BillSession::Outcome BillSession::approve(const QString &userName)
{
    if (m_state == State::New)
        return Outcome::warning(u"单据还没有保存，不能执行审核操作，请录好本张单据信息点保存"_s);
    try {
        // The bill as stored is posted, in one transaction with its approval flags, and only
        // as this session read or wrote it.
        switch (StockPosting::ApproveAsRead(m_header.billCode.trimmed(), userName, m_version)) {
        case StockPosting::Result::Done:
            m_state = State::Approved;
            return Outcome::done();
        case StockPosting::Result::AlreadyApproved:
            // The answer is a warning, yet the state follows the database, so later saves and line
            // deletions are refused here too.
            m_state = State::Approved;
            return Outcome::warning(u"提示：该单据已在其他电脑上审核。"_s);
        case StockPosting::Result::Missing:
            return Outcome::warning(u"提示：该单据已被其他电脑删除。"_s);
        case StockPosting::Result::Changed:
            return Outcome::warning(u"提示：该单据已被其他电脑修改，请关闭窗口后重新打开再审核。"_s);
        // An approving call reports a bill already in the wanted state as AlreadyApproved, so this
        // case does not arise here; it would end in the empty warning below.
        case StockPosting::Result::NotApproved:
            break;
        }
    } catch (const std::exception &e) {
        // Plain ErrorText is enough, because StockPosting has already put its conflict message in
        // front of the error when its retries run out.
        return Outcome::warning(u"提示："_s + ErrorText(e));
    }
    return Outcome::warning({});
}

BillSession::Outcome BillSession::unapprove(const QString &userName)
{
    if (m_state != State::Approved)
        return Outcome::warning(u"单据已经处于未审核状态，不需执行此操作。"_s);
    try {
        switch (StockPosting::UnapproveAsRead(m_header.billCode.trimmed(), userName, m_version)) {
        case StockPosting::Result::Done:
            // The bill becomes Editing even if it had been opened to view, so it can be changed
            // and saved from here on.
            m_state = State::Editing;
            return Outcome::done();
        case StockPosting::Result::NotApproved:
            m_state = State::Editing;
            return Outcome::warning(u"单据已经处于未审核状态，不需执行此操作。"_s);
        case StockPosting::Result::Changed:
        case StockPosting::Result::AlreadyApproved:
            return Outcome::warning(u"提示：该单据已被其他电脑修改，请关闭窗口后重新打开。"_s);
        case StockPosting::Result::Missing:
            return Outcome::warning(u"该单据已不存在，可能已被其他用户删除。"_s);
        }
    } catch (const std::exception &e) {
        return Outcome::failure(u"单据去审失败。"_s + ErrorText(e));
    }
    return Outcome::warning({});
}

// The database goes first and the grid follows: when the stored line cannot be deleted, the row
// stays visible. A row outside the grid counts as done with nothing changed, and a New bill loses
// just its grid row.
BillSession::Outcome BillSession::deleteLine(int row, bool *storedChanged)
{
    if (storedChanged)
        *storedChanged = false;
    if (row < 0 || row >= m_lines.rowCount())
        return Outcome::done();
    if (m_state == State::Viewing || m_state == State::Approved)
        return Outcome::failure(u"删除失败：该单据已经审核，不能删除明细。"_s);
    try {
        if (m_state == State::Editing) {
            const int sh = m_lines.text(row, C::Sh).toInt();
            // The version goes in by pointer, so the call can leave the bill's new version in the
            // session for the next save.
            switch (BillOps::DeleteLine(m_header.billCode.trimmed(), sh, &m_version)) {
            case BillOps::DeleteResult::Approved:
                return Outcome::failure(u"删除失败：该单据已经审核，不能删除明细。"_s);
            case BillOps::DeleteResult::Missing:
                return Outcome::failure(u"删除失败：该单据已被删除。"_s);
            case BillOps::DeleteResult::Changed:
                return Outcome::failure(u"删除失败：该单据已被其他电脑修改，请关闭窗口后重新打开再修改。"_s);
            case BillOps::DeleteResult::Deleted:
            // A line added to the grid since the last save has no stored counterpart. It is
            // handled like a deleted one: the row is removed and storedChanged is set.
            case BillOps::DeleteResult::NoLine:
                if (storedChanged)
                    *storedChanged = true;
                break;
            }
        }
        m_lines.removeLine(row);
        m_lines.recalc();
        return Outcome::done();
    } catch (const std::exception &e) {
        return Outcome::failure(u"删除失败："_s + ErrorText(e));
    }
}

QString BillSession::changedElsewhere() const
{
    // Only a stored bill can be changed elsewhere; the version this session read or wrote is
    // its own.
    const QString code = m_header.billCode.trimmed();
    if (m_state == State::New || code.isEmpty() || m_version.isEmpty())
        return {};
    std::optional<BillQueries::StoredVersion> stored;
    try {
        stored = BillQueries::BillVersion(code);
    } catch (const SqlError &) {
        return {};
    }
    if (!stored)
        return u"该单据已被其他工作站删除，不能再保存。请关闭窗口。"_s;
    // Approval is tested before the version, since it is the stronger reason that nothing can be
    // saved. A session that is itself Approved gets no message for it.
    if (stored->approved && m_state != State::Approved)
        return u"该单据已被其他工作站审核，不能再修改。请关闭窗口后重新打开查看。"_s;
    if (stored->lastDate != m_version && !stored->approved)
        return u"该单据已被其他工作站修改，这里的内容不是最新的，保存将被拒绝。请关闭窗口后重新打开。"_s;
    return {};
}
