/*
 * Fills a fresh copy of the template, open through Tdm::instance(), with a small shop's records
 * and two months of bills. The records are written through the same operations the program uses,
 * and in a fixed order: goods, trading units, people and warehouses come first, because the bills
 * refer to them by codes computed from their position in the tables below. The choices come from a
 * generator with a fixed seed, so only the dates depend on the day. Errors are thrown to the
 * caller, who discards the file.
 */
#include "core/store/DemoAccountSet.h"

#include "core/base/Common.h"
#include "core/base/ImCode.h"
#include "core/base/Money.h"
#include "core/bills/BillOps.h"
#include "core/bills/BillQueries.h"
#include "core/bills/StockPosting.h"
#include "core/masterdata/ClassOps.h"
#include "core/masterdata/MasterRecords.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/Company.h"
#include "core/store/UnitDm.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace DemoAccountSet {
namespace {

// Entered as operator on the master records, and passed on when bills are saved and approved.
const QString kOperator = u"admin"_s;

// The shop's goods: five classes of eight kinds, each in five sizes.
struct Kind
{
    // The brand is also put in front of the name, so 清泉 and 矿泉水 make the product name 清泉矿泉水.
    const char16_t *name, *brand, *unit;
    int priceFen;            // cost of the smallest size, in fen
    // A size's position picks its entry in kSizeTenths, so a sixth size would read past that
    // array.
    const char16_t *sizes;   // five, separated by '|'
};

struct ProductClass
{
    const char16_t *name;
    Kind kinds[8];
};

// The order of the classes matches kSuppliers: addBills gives supplier i the i-th fifth of the
// products, so drinks come from the drinks wholesaler. Five classes of eight kinds in five sizes
// make the 200 products that the progress formula in addProducts counts on.
const ProductClass kClasses[] = {
    {u"饮料",
     {{u"矿泉水", u"清泉", u"瓶", 80, u"350ml|550ml|1.5L|4.5L|12L"},
      {u"绿茶", u"山禾", u"瓶", 150, u"250ml|500ml|1L|1.5L|2L"},
      {u"可乐", u"乐家", u"瓶", 160, u"330ml|500ml|1.25L|2L|300ml玻璃瓶"},
      {u"橙汁", u"果园", u"瓶", 210, u"300ml|450ml|1L|1.5L|2L"},
      {u"酸奶", u"牧星", u"盒", 190, u"100g|200g|250g|450g|1kg"},
      {u"纯牛奶", u"牧星", u"盒", 220, u"200ml|250ml|500ml|1L|1.5L"},
      {u"咖啡", u"晨光", u"罐", 350, u"180ml|240ml|280ml|330ml|500ml"},
      {u"苏打水", u"清泉", u"瓶", 170, u"330ml|410ml|500ml|1L|1.5L"}}},
    {u"休闲零食",
     {{u"薯片", u"脆乐", u"袋", 320, u"40g|70g|104g|135g|200g"},
      {u"饼干", u"麦香", u"盒", 450, u"100g|200g|300g|500g|1kg"},
      {u"巧克力", u"可可屋", u"块", 560, u"40g|80g|100g|150g|250g"},
      {u"花生", u"金穗", u"袋", 380, u"100g|250g|500g|1kg|2kg"},
      {u"瓜子", u"金穗", u"袋", 420, u"100g|200g|250g|500g|1kg"},
      {u"牛肉干", u"草原", u"袋", 1280, u"50g|100g|200g|250g|500g"},
      {u"果冻", u"果园", u"袋", 590, u"150g|300g|500g|800g|1kg"},
      {u"面包", u"麦香", u"袋", 250, u"60g|100g|200g|400g|600g"}}},
    {u"粮油调味",
     {{u"大米", u"金穗", u"袋", 690, u"1kg|2.5kg|5kg|10kg|25kg"},
      {u"面粉", u"金穗", u"袋", 520, u"1kg|2.5kg|5kg|10kg|25kg"},
      {u"食用油", u"禾丰", u"桶", 1350, u"900ml|1.8L|2.5L|5L|10L"},
      {u"酱油", u"老味", u"瓶", 480, u"160ml|500ml|800ml|1.28L|1.9L"},
      {u"香醋", u"老味", u"瓶", 390, u"245ml|420ml|500ml|800ml|1.75L"},
      {u"食盐", u"海晶", u"袋", 150, u"250g|350g|400g|500g|1kg"},
      {u"白糖", u"甜源", u"袋", 360, u"250g|400g|500g|1kg|2kg"},
      {u"挂面", u"麦香", u"把", 310, u"150g|500g|800g|1kg|2kg"}}},
    {u"日用百货",
     {{u"洗衣液", u"洁白", u"瓶", 990, u"500g|1kg|2kg|3kg|4kg"},
      {u"洗发水", u"清风", u"瓶", 890, u"80ml|200ml|400ml|750ml|1L"},
      {u"牙膏", u"洁白", u"支", 560, u"40g|90g|120g|140g|180g"},
      {u"毛巾", u"棉之家", u"条", 790, u"小号|中号|大号|方巾|浴巾"},
      {u"纸巾", u"柔风", u"包", 260, u"手帕纸|3层100抽|3层130抽|4层100抽|卷纸10卷"},
      {u"洗洁精", u"洁白", u"瓶", 450, u"500g|1kg|1.5kg|2kg|5kg"},
      {u"垃圾袋", u"家美", u"卷", 330, u"45×50|50×60|60×80|80×100|100×120"},
      {u"电池", u"能量", u"节", 120, u"7号|5号|2号|1号|9V"}}},
    {u"文具",
     {{u"中性笔", u"书航", u"支", 90, u"0.38mm|0.5mm|0.7mm|1.0mm|红色0.5mm"},
      {u"笔记本", u"书航", u"本", 260, u"A6|A5|B5|A4|16K"},
      {u"铅笔", u"书航", u"支", 40, u"HB|2B|4B|6B|2H"},
      {u"橡皮", u"书航", u"块", 60, u"小号|中号|大号|2B专用|绘图"},
      {u"胶带", u"易粘", u"卷", 100, u"12mm|18mm|24mm|48mm|60mm"},
      {u"文件夹", u"书航", u"个", 300, u"A5|A4单夹|A4双夹|A4拉链|风琴包"},
      {u"订书机", u"书航", u"台", 850, u"小号|中号|大号|加厚|省力"},
      {u"计算器", u"智算", u"台", 1500, u"8位|10位|12位|14位|语音型"}}},
};

// A larger size costs more: the smallest size's cost times these tenths.
constexpr int kSizeTenths[5] = {10, 16, 24, 35, 50};

struct Unit
{
    const char16_t *name, *man, *phone, *addr;
};
const Unit kSuppliers[] = {
    {u"清泉饮品批发部", u"陈立", u"0571-86230011", u"城北批发市场A区12号"},
    {u"麦香食品厂", u"周芳", u"0571-86230022", u"工业园区三路8号"},
    {u"金穗粮油贸易公司", u"孙伟", u"0571-86230033", u"粮油市场二楼205室"},
    {u"洁白日化经销部", u"吴静", u"0571-86230044", u"百货批发城B座118号"},
    {u"书航文具批发", u"郑涛", u"0571-86230055", u"文化路66号"},
};
// The first entry is the walk-in customer, whom addBills does not let buy on credit.
const Unit kCustomers[] = {
    {u"零售客户", u"", u"", u""},
    {u"东街便利店", u"刘洋", u"13800000001", u"东街18号"},
    {u"城南超市", u"黄丽", u"13800000002", u"城南路120号"},
    {u"阳光小学食堂", u"何军", u"13800000003", u"阳光路3号"},
    {u"李记小吃店", u"李红", u"13800000004", u"美食街9号"},
    {u"星光文印店", u"马超", u"13800000005", u"学院路45号"},
};

struct Person
{
    const char16_t *name, *sex, *phone;
    int classIndex;   // 0 门店, 1 仓库
};
// Entries are used by position elsewhere: 0 and 1 sign the sales, 3 signs the deliveries and 2 is
// the contact of the warehouses. Reordering them changes those roles.
const Person kEmployees[] = {
    {u"张明", u"男", u"13900000001", 0},
    {u"李娜", u"女", u"13900000002", 0},
    {u"王强", u"男", u"13900000003", 1},
    {u"赵敏", u"女", u"13900000004", 1},
};

// Entry 0 gets a delivery every third day, entry 1 every tenth; most sales are tried from entry 1.
const char16_t *const kWarehouses[] = {u"总仓", u"门市仓"};

// The same demo every time: a small linear congruential generator.
class Dice
{
public:
    // Gives 0 to n - 1; n must be above zero.
    int below(int n)
    {
        // The product is meant to wrap at 32 bits. The result is taken from the upper half, since
        // the low bits of such a generator repeat after short periods.
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % unsigned(n));
    }
    // The draws 0 to percent - 1 count as a hit, so chance(60) is true for 0 to 59.
    bool chance(int percent) { return below(100) < percent; }

private:
    // One sequence feeds all the choices, so adding or removing a single draw changes everything
    // drawn after it.
    quint32 m_state = 20261214u;
};

// The number is padded to five digits: code(u"K", 6) is "K00006". A number above 99999 would make
// the code longer, not cut it.
QString code(const char16_t *prefix, int n) { return QString::fromUtf16(prefix) + QString::number(n).rightJustified(5, u'0'); }

// EAN-13 with the check digit.
QString barcode(int n)
{
    const QString body = u"6923450"_s + QString::number(n).rightJustified(5, u'0');
    int sum = 0;
    // Digits are weighted 1 and 3 in turn from the left. For n = 1 the body is 692345000001: 12
    // from the even positions and 3 × 18 from the odd ones make 66, so the check digit is 4.
    for (int i = 0; i < 12; ++i)
        sum += (body[i].unicode() - u'0') * (i % 2 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

// A price as shops write it, in fen: to the jiao from two yuan up.
qint64 shopFen(qint64 fen) { return fen >= 200 ? (fen + 5) / 10 * 10 : fen; }
// Money counts in ten-thousandths, so a fen is 100 units: 128 fen are 12800 units, or 1.28.
Money yuan(qint64 fen) { return Money::fromUnits(fen * 100); }

// Finds the class just added by its highest ID, so it must be called straight after AddClass, with
// nobody else adding classes meanwhile. An empty table gives NULL and so 0. A table name cannot be
// bound as a parameter; the callers pass literals.
int lastClassId(const QString &table)
{
    return SelectValue(Tdm::instance()->fdCon(), u"SELECT MAX(ID) FROM "_s + table).toInt();
}

// Keeps what the bill lines need, so addBills does not have to read the products back.
struct Product
{
    QString code, name, size, unit, brand, barcode;
    Money cost, price;
};

void addTypes()
{
    // Each entry pairs a TYPE value with the names wanted under it.
    const std::pair<int, QStringList> lists[] = {
        {10, {u"采购入库"_s, u"退货入库"_s, u"调拨入库"_s}},
        {11, {u"销售出库"_s, u"领用出库"_s, u"调拨出库"_s}},
        {7, {u"现金"_s, u"微信"_s, u"支付宝"_s, u"银行转账"_s}},
        {6, {u"瓶"_s, u"盒"_s, u"袋"_s, u"箱"_s, u"支"_s, u"台"_s}},
    };
    for (const auto &[kind, names] : lists) {
        // The template has some of them already.
        SqlParams p;
        p.set(u"kind"_s, kind);
        // The names come back as one text joined by character 1, which none of the names below
        // contains. With no rows the result is NULL, the split gives a single empty string, and
        // every name is inserted.
        const QStringList have = SelectValue(Tdm::instance()->fdCon(),
                                             u"SELECT LIST(TRIM(TYPENAME), ASCII_CHAR(1)) FROM ZLTYPE WHERE TYPE = :kind"_s, p)
                                     .toString()
                                     .split(QChar(1));
        for (const QString &n : names)
            if (!have.contains(n))
                MasterRecords::Insert(MasterRecords::Types(), {{u"TYPENAME"_s, n}, {u"TYPE"_s, kind}});
    }
}

// Products are returned in table order, numbered from 1. addBills relies on that order to find a
// supplier's share.
QList<Product> addProducts(Counts &counts, const std::function<void(int)> &step)
{
    QList<Product> products;
    int n = 0;
    for (const ProductClass &cls : kClasses) {
        ClassOps::AddClass(u"ZLSPCLASS"_s, 0, QString::fromUtf16(cls.name));
        const int classId = lastClassId(u"ZLSPCLASS"_s);
        for (const Kind &k : cls.kinds) {
            const QStringList sizes = QString::fromUtf16(k.sizes).split(u'|');
            for (int s = 0; s < sizes.size(); ++s) {
                Product p;
                // The counter goes up here once per product, and the barcode below uses the same
                // number.
                p.code = code(u"S", ++n);
                p.name = QString::fromUtf16(k.brand) + QString::fromUtf16(k.name);
                p.size = sizes[s];
                p.unit = QString::fromUtf16(k.unit);
                p.brand = QString::fromUtf16(k.brand);
                p.barcode = barcode(n);
                // For the third size of a kind at 80 fen, 80 × 24 / 10 gives 192, which stays
                // because it is under two yuan. The selling price is 192 × 135 / 100 = 259,
                // rounded to 260 fen.
                const qint64 costFen = shopFen(qint64(k.priceFen) * kSizeTenths[s] / 10);
                p.cost = yuan(costFen);
                p.price = yuan(shopFen(costFen * 135 / 100));
                const QString now = NowText();
                MasterRecords::Insert(MasterRecords::Products(),
                                      {{u"SPCODE"_s, p.code},
                                       {u"SPNAME"_s, p.name},
                                       {u"SPKG"_s, p.size},
                                       {u"SPDW"_s, p.unit},
                                       {u"SPPINPAI"_s, p.brand},
                                       {u"SPCOLOR"_s, QString()},
                                       {u"SPSN"_s, p.barcode},
                                       {u"SPNOTE"_s, QString()},
                                       {u"IMCODE"_s, MakeIMCode(p.name)},
                                       {u"CLASSID"_s, classId},
                                       {u"SPINPRICE"_s, QVariant::fromValue(p.cost)},
                                       {u"SPOUTPRICE"_s, QVariant::fromValue(p.price)},
                                       {u"SPLOW"_s, QVariant::fromValue(Money::fromInt(10))},
                                       {u"SPHI"_s, QVariant::fromValue(Money::fromInt(500))},
                                       {u"SPSTATE"_s, true},
                                       {u"INPUTDATE"_s, now},
                                       {u"LASTDATE"_s, now},
                                       {u"OPERMAN"_s, kOperator}});
                products << p;
                // Reports after every twentieth product: 2 percent after 20, up to 20 percent
                // after 200.
                if (step && n % 20 == 0)
                    step(n * 20 / 200);
            }
        }
    }
    counts.products = products.size();
    return products;
}

void addUnits(Counts &counts)
{
    int n = 0;
    // The counter is shared by both lists, so suppliers become K00001 to K00005 and customers
    // K00006 to K00011. addBills computes the same codes again and depends on this order. The
    // balances start at zero; the bills bring the amounts.
    auto add = [&](const Unit &u, int classId) {
        const QString name = QString::fromUtf16(u.name);
        const QString now = NowText();
        MasterRecords::Insert(MasterRecords::Customs(),
                              {{u"CUSCODE"_s, code(u"K", ++n)},
                               {u"CUSNAME"_s, name},
                               {u"CUSMAN"_s, QString::fromUtf16(u.man)},
                               {u"CUSPHONE"_s, QString::fromUtf16(u.phone)},
                               {u"CUSADDR"_s, QString::fromUtf16(u.addr)},
                               {u"IMCODE"_s, MakeIMCode(name)},
                               {u"CLASSID"_s, classId},
                               {u"CUSSTATE"_s, true},
                               {u"YSMONEY"_s, QVariant::fromValue(Money())},
                               {u"YFMONEY"_s, QVariant::fromValue(Money())},
                               {u"INPUTDATE"_s, now},
                               {u"LASTDATE"_s, now},
                               {u"OPERMAN"_s, kOperator}});
    };
    ClassOps::AddClass(u"ZLCUSTOMCLASS"_s, 0, u"供应商"_s);
    const int suppliers = lastClassId(u"ZLCUSTOMCLASS"_s);
    ClassOps::AddClass(u"ZLCUSTOMCLASS"_s, 0, u"客户"_s);
    const int customers = lastClassId(u"ZLCUSTOMCLASS"_s);
    // Suppliers must be added before customers, or the codes on the bills would name the wrong
    // units.
    for (const Unit &u : kSuppliers)
        add(u, suppliers);
    for (const Unit &u : kCustomers)
        add(u, customers);
    counts.customs = n;
}

void addPeopleAndPlaces(const QDate &today, Counts &counts)
{
    // Indexed by Person::classIndex, so the order of classNames must agree with it.
    int classIds[2];
    const char16_t *const classNames[] = {u"门店", u"仓库"};
    for (int i = 0; i < 2; ++i) {
        ClassOps::AddClass(u"ZLEMPLOYEECLASS"_s, 0, QString::fromUtf16(classNames[i]));
        classIds[i] = lastClassId(u"ZLEMPLOYEECLASS"_s);
    }
    int n = 0;
    for (const Person &p : kEmployees) {
        const QString name = QString::fromUtf16(p.name);
        const QString now = NowText();
        // Braced values are evaluated from left to right, so ++n in EMPCODE takes effect before n
        // * 17: the first employee started 17 days after this day last year, the fourth 68 days
        // after it.
        MasterRecords::Insert(MasterRecords::Employees(),
                              {{u"EMPCODE"_s, code(u"E", ++n)},
                               {u"EMPNAME"_s, name},
                               {u"EMPSEX"_s, QString::fromUtf16(p.sex)},
                               {u"EMPPHONE"_s, QString::fromUtf16(p.phone)},
                               {u"EMPADDR"_s, QString()},
                               {u"EMPINDATE"_s, today.addYears(-1).addDays(n * 17)},
                               {u"EMPSTATE"_s, true},
                               {u"EMPNOTE"_s, QString()},
                               {u"IMCODE"_s, MakeIMCode(name)},
                               {u"CLASSID"_s, classIds[p.classIndex]},
                               {u"INPUTDATE"_s, now},
                               {u"LASTDATE"_s, now},
                               {u"OPERMAN"_s, kOperator}});
    }
    counts.employees = n;
    for (const char16_t *w : kWarehouses) {
        const QString now = NowText();
        MasterRecords::Insert(MasterRecords::Warehouses(),
                              {{u"CKNAME"_s, QString::fromUtf16(w)},
                               {u"ADDR"_s, QString()},
                               {u"CKMAN"_s, QString::fromUtf16(kEmployees[2].name)},
                               {u"CKPHONE"_s, QString()},
                               {u"CKNOTE"_s, QString()},
                               {u"CKSTATE"_s, true},
                               {u"INPUTDATE"_s, now},
                               {u"LASTDATE"_s, now},
                               {u"OPERMAN"_s, kOperator}});
        ++counts.warehouses;
    }
}

// Two months of trade, day by day: the suppliers deliver to the main store every few days and
// now and then to the shop's own store, customers buy most days from either. Only what is in
// stock is sold. Bills of the last week are still waiting for approval.
void addBills(const QList<Product> &products, const QDate &today, Counts &counts,
              const std::function<void(int)> &step)
{
    // Created anew on each call, so each demo set starts from the same seed.
    Dice dice;
    QHash<QString, Money> available;   // warehouse + '\n' + product code → quantity not yet sold
    // 59 days back with today included makes 60 days, numbered 0 to 59 by dayIndex.
    const QDate first = today.addDays(-59);
    // The comparison is strict: if today is the 20th, this is the 14th, bills up to the 13th are
    // approved and the seven days from the 14th on are left waiting.
    const QDate approveBefore = today.addDays(-6);
    const QStringList payments = {u"现金"_s, u"微信"_s, u"支付宝"_s, u"银行转账"_s};
    // 200 products over 5 suppliers give 40 each.
    const int perSupplier = products.size() / int(std::size(kSuppliers));

    // Works out the totals and the payment, stores the bill and approves it if it is old enough.
    // The lines must be complete before the call.
    auto save = [&](BillData &b) {
        BillOps::AddUp(b);
        if (b.billType == u"CK"_s) {
            // The odd fen are let off at the counter.
            b.yhMoney = Money::fromUnits(b.billMoney.units() % 1000);
            // The remainder by 1000 units is what lies below one jiao: a bill of 37.26 is let off
            // 0.06. The totals are added up again because yhMoney has changed since the first
            // call.
            BillOps::AddUp(b);
        }
        // Paid at once, half, or owed: the accounts of the trading units show what is open.
        const int paid = dice.below(10);
        // Deliveries and named customers may be on credit; the walk-in customer, K00006, pays in
        // full whatever the draw says.
        const bool credit = b.billType == u"RK"_s || b.cusCode != code(u"K", int(std::size(kSuppliers)) + 1);
        // Draws 0 to 5 pay in full, 6 and 7 pay half, rounded to the fen, and 8 and 9 pay nothing.
        // The factor is parsed from text, which keeps the calculation free of floating point.
        b.getedMoney = !credit || paid < 6 ? b.ysMoney : paid < 8 ? (b.ysMoney * Money::parse(u"0.5")).roundedTo(2) : Money();
        BillOps::SaveNew(b, kOperator);
        // Approval works on the stored bill by its code, so it has to follow SaveNew. Any result
        // other than Done ends the whole filling, since the sales that follow count on the stock.
        if (b.date < approveBefore) {
            if (StockPosting::Approve(b.billCode, kOperator) != StockPosting::Result::Done)
                throw SqlError(u"演示单据%1审核失败。"_s.arg(b.billCode));
            ++counts.approved;
        }
    };

    // The days run forward and deliveries come before sales within a day, so goods can be sold on
    // the day they arrive.
    for (QDate day = first; day <= today; day = day.addDays(1)) {
        const int dayIndex = int(first.daysTo(day));
        // Products and units have used the first 25 percent; day 0 reports 25 and day 59 reports
        // 98.
        if (step)
            step(25 + dayIndex * 75 / 60);
        // Deliveries: every third day to the main store, every tenth to the shop's store.
        for (int w = 0; w < 2; ++w) {
            // Day 0 passes for both warehouses, so each has stock from the start.
            if (dayIndex % (w == 0 ? 3 : 10) != 0)
                continue;
            // The suppliers take turns: the main store gets supplier 0 on day 0, 1 on day 3 and 0
            // again on day 15. Adding w gives the shop's store another supplier when both are
            // served on one day.
            const int s = (dayIndex / 3 + w) % int(std::size(kSuppliers));
            const Unit &sup = kSuppliers[s];
            BillData b;
            b.billType = u"RK"_s;
            b.date = day;
            b.billMan = QString::fromUtf16(kEmployees[3].name);
            b.cusCode = code(u"K", s + 1);
            b.cusName = QString::fromUtf16(sup.name);
            b.cusAddr = QString::fromUtf16(sup.addr);
            b.cusPhone = QString::fromUtf16(sup.phone);
            b.cusMan = QString::fromUtf16(sup.man);
            b.ckName = QString::fromUtf16(kWarehouses[w]);
            b.shType = u"采购入库"_s;
            b.moneyType = payments[3];
            // Four to eight draws; a product drawn twice is skipped and not drawn again, so a bill
            // may have fewer lines but has at least one.
            const int lineCount = 4 + dice.below(5);
            QSet<int> taken;
            for (int i = 0; i < lineCount; ++i) {
                // A supplier delivers its own share of the goods.
                const int idx = s * perSupplier + dice.below(perSupplier);
                if (taken.contains(idx))
                    continue;
                taken.insert(idx);
                const Product &p = products[idx];
                BillLineData l;
                // Numbered by the lines already on the bill, not by i, so skipped draws leave no
                // gaps.
                l.sh = int(b.lines.size()) + 1;
                l.code = p.code;
                l.name = p.name;
                l.kg = p.size;
                l.dw = p.unit;
                l.sn = p.barcode;
                l.pinpai = p.brand;
                // Whole dozens, from 12 to 96.
                l.qty = Money::fromInt(12 * (1 + dice.below(8)));
                l.price = p.cost;
                l.jk = Money::fromInt(1);
                l.jkPrice = p.cost;
                l.money = l.qty * l.jkPrice;
                l.inPrice = p.cost;
                b.lines << l;
            }
            save(b);
            ++counts.stockIn;
            // Goods of a delivery still waiting for approval are not in stock yet, so they are not
            // offered for sale.
            if (b.date < approveBefore)
                for (const BillLineData &l : std::as_const(b.lines))
                    available[b.ckName + u'\n' + l.code] += l.qty;
        }
        // Sales: one to three a day from whichever store has the goods.
        const int sales = 1 + dice.below(3);
        for (int n = 0; n < sales; ++n) {
            const int w = dice.chance(60) ? 1 : 0;
            const QString ckName = QString::fromUtf16(kWarehouses[w]);
            const int c = dice.below(int(std::size(kCustomers)));
            const Unit &cus = kCustomers[c];
            BillData b;
            b.billType = u"CK"_s;
            b.date = day;
            b.billMan = QString::fromUtf16(kEmployees[dice.below(2)].name);
            // Customer codes follow those of the suppliers, so customer 0 is K00006.
            b.cusCode = code(u"K", int(std::size(kSuppliers)) + c + 1);
            b.cusName = QString::fromUtf16(cus.name);
            b.cusAddr = QString::fromUtf16(cus.addr);
            b.cusPhone = QString::fromUtf16(cus.phone);
            b.cusMan = QString::fromUtf16(cus.man);
            b.ckName = ckName;
            b.shType = u"销售出库"_s;
            b.moneyType = payments[dice.below(3)];
            const int want = 2 + dice.below(5);
            QSet<int> taken;
            // Aims at two to six lines but allows only four tries for each, so the loop ends even
            // when the warehouse has little left.
            for (int i = 0; i < want * 4 && b.lines.size() < want; ++i) {
                const int idx = dice.below(int(products.size()));
                const Product &p = products[idx];
                const QString key = ckName + u'\n' + p.code;
                // value() gives zero for a product that has not reached this warehouse, and adds
                // no entry to the hash.
                const Money have = available.value(key);
                if (taken.contains(idx) || have <= Money())
                    continue;
                taken.insert(idx);
                Money qty = Money::fromInt(1 + dice.below(6));
                if (qty > have)
                    qty = have;
                // Taken off at once, also for bills that will wait for approval, so that later
                // sales cannot promise the same goods again.
                available[key] = have - qty;
                BillLineData l;
                l.sh = int(b.lines.size()) + 1;
                l.code = p.code;
                l.name = p.name;
                l.kg = p.size;
                l.dw = p.unit;
                l.sn = p.barcode;
                l.pinpai = p.brand;
                l.qty = qty;
                l.price = p.price;
                l.jk = Money::fromInt(1);
                l.jkPrice = p.price;
                l.money = l.qty * l.jkPrice;
                // The cost comes from the warehouse's stock as the approved bills have left it so
                // far.
                l.inPrice = BillQueries::StockCost(ckName, p.code);
                b.lines << l;
            }
            // When no try found goods, the bill is dropped: nothing is saved or counted.
            if (b.lines.isEmpty())
                continue;
            save(b);
            ++counts.stockOut;
        }
    }
}

} // namespace

// There is no transaction around the whole: what earlier steps wrote stays when a later one
// throws, so a failed set has to be thrown away. An empty step function is allowed and means no
// progress reports.
Counts Fill(const QDate &today, const std::function<void(int percent)> &step)
{
    Counts counts;
    if (step)
        step(0);
    // Loaded first so that the details not set here keep the template's values when the row is
    // written back.
    CompanyInfo company = LoadCompany();
    company.CompanyName = u"演示商店"_s;
    company.CompanyAddr = u"幸福路88号"_s;
    company.CompanyPhone = u"0571-86000000"_s;
    SaveCompany(company);
    addTypes();
    const QList<Product> products = addProducts(counts, step);
    addUnits(counts);
    addPeopleAndPlaces(today, counts);
    if (step)
        step(25);
    // Comes last because it needs the products, and the codes and names of the units, employees
    // and warehouses.
    addBills(products, today, counts, step);
    if (step)
        step(100);
    return counts;
}

} // namespace DemoAccountSet
