/*
 * Turns the rows of a spreadsheet into new product, trading unit or employee records. Import works
 * in two passes: the first checks and converts each row into a parameter set without touching the
 * database, the second inserts all sets in one transaction, so the import is stored whole or not
 * at all. Fields lists the columns a sheet may supply, and the parameter map ties them, and the
 * values shared by all rows, to the placeholders of the insert statement. These three tables must
 * be changed together.
 */
#include "core/masterdata/MasterImport.h"
#include "core/masterdata/MasterRecords.h"

#include "core/base/Common.h"
#include "core/base/ImCode.h"
#include "core/base/Money.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace MasterImport {

namespace {

constexpr int kTextLimit = 1000;   // the columns' width, in characters

struct Check
{
    int row = 0;
    QString error;
};

// The placeholder numbers follow the column order here and are repeated in parameters(); a column
// inserted in the middle shifts the numbers in both.
QString insertStatement(Table table)
{
    switch (table) {
    case Table::Products:
        return u"insert into zlspinfo(spcode, spname, sppinpai, spcolor, spkg, spsn,classid, spdw, spinprice, "
               u"spoutprice, spnote, inputdate, lastdate, operman, spstate,splow, sphi, imcode)values(:p1,:p2,:p3,"
               u":p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,:p12,:p13,:p14,:p15,:p16,:p17,:p18)"_s;
    case Table::Units:
        return u"insert into zlcustom(cuscode, cusname, cusaddr, cusphone, cusemail,cusurl, cusfax, cusnote, cusbank, "
               u"cusaccno, custaxno, cusstate, inputdate, lastdate,operman, ysmoney, yfmoney, classid, cusman, imcode)"
               u"values(:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,:p12,:p13,:p14,:p15,:p16,:p17,:p18,:p19,:p20)"_s;
    case Table::Employees:
        return u"insert into zlemployee(empcode, empname, empsex, empphone, empaddr, empindate, empnote, empstate, "
               u"operman, inputdate, lastdate, classid, imcode)values(:p1,:p2,:p3,:p4,:p5,:p6,:p7,:p8,:p9,:p10,:p11,"
               u":p12,:p13)"_s;
    }
    return {};
}

// Parameter of each sheet column, and of the values every row shares.
QHash<QString, QString> parameters(Table table)
{
    // The state goes under the one key "state" for all three tables, although the columns are
    // spstate, cusstate and empstate, so Import can set it without asking which table it fills.
    // The code is p1 throughout, which the duplicate message in Import relies on.
    switch (table) {
    case Table::Products:
        return {{u"spcode"_s, u"p1"_s}, {u"spname"_s, u"p2"_s}, {u"sppinpai"_s, u"p3"_s}, {u"spcolor"_s, u"p4"_s},
                {u"spkg"_s, u"p5"_s}, {u"spsn"_s, u"p6"_s}, {u"classid"_s, u"p7"_s}, {u"spdw"_s, u"p8"_s},
                {u"spinprice"_s, u"p9"_s}, {u"spoutprice"_s, u"p10"_s}, {u"spnote"_s, u"p11"_s},
                {u"inputdate"_s, u"p12"_s}, {u"lastdate"_s, u"p13"_s}, {u"operman"_s, u"p14"_s},
                {u"state"_s, u"p15"_s}, {u"splow"_s, u"p16"_s}, {u"sphi"_s, u"p17"_s}, {u"imcode"_s, u"p18"_s}};
    case Table::Units:
        return {{u"cuscode"_s, u"p1"_s}, {u"cusname"_s, u"p2"_s}, {u"cusaddr"_s, u"p3"_s}, {u"cusphone"_s, u"p4"_s},
                {u"cusemail"_s, u"p5"_s}, {u"cusurl"_s, u"p6"_s}, {u"cusfax"_s, u"p7"_s}, {u"cusnote"_s, u"p8"_s},
                {u"cusbank"_s, u"p9"_s}, {u"cusaccno"_s, u"p10"_s}, {u"custaxno"_s, u"p11"_s},
                {u"state"_s, u"p12"_s}, {u"inputdate"_s, u"p13"_s}, {u"lastdate"_s, u"p14"_s},
                {u"operman"_s, u"p15"_s}, {u"ysmoney"_s, u"p16"_s}, {u"yfmoney"_s, u"p17"_s},
                {u"classid"_s, u"p18"_s}, {u"cusman"_s, u"p19"_s}, {u"imcode"_s, u"p20"_s}};
    case Table::Employees:
        return {{u"empcode"_s, u"p1"_s}, {u"empname"_s, u"p2"_s}, {u"sex"_s, u"p3"_s}, {u"empphone"_s, u"p4"_s},
                {u"empaddr"_s, u"p5"_s}, {u"empindate"_s, u"p6"_s}, {u"empnote"_s, u"p7"_s}, {u"state"_s, u"p8"_s},
                {u"operman"_s, u"p9"_s}, {u"inputdate"_s, u"p10"_s}, {u"lastdate"_s, u"p11"_s},
                {u"classid"_s, u"p12"_s}, {u"imcode"_s, u"p13"_s}};
    }
    return {};
}

// Blanks alone count as empty. A formula without a stored result does not, since CellText gives a
// placeholder text for it.
bool emptyCell(const QVariant &cell) { return !cell.isValid() || CellText(cell).trimmed().isEmpty(); }

bool wholeRowEmpty(const QVector<QVariant> &row)
{
    // A row with no cells at all is empty too, as all_of is true for an empty range.
    return std::all_of(row.begin(), row.end(), emptyCell);
}

// The decimals a display pattern shows ("0.00" 2, "#,##0.000" 3, "0." 0), at most four.
int patternDecimals(const QString &pattern)
{
    const qsizetype dot = pattern.indexOf(u'.');
    if (dot < 0)
        return 0;
    int d = 0;
    // Counting stops at the first character that is neither 0 nor #, so "0.00元" gives 2.
    for (qsizetype i = dot + 1; i < pattern.size() && (pattern[i] == u'0' || pattern[i] == u'#'); ++i)
        ++d;
    return std::min(d, 4);
}

// A plain decimal text ("12.34549", "-3", "7.") rounded once to `decimals`, half away from
// zero; nothing for other text (grouping, exponents), which is parsed the usual way.
std::optional<Money> roundDecimalText(const QString &text, int decimals)
{
    // A digit is required before the point, so ".5" does not match and is left to the caller's
    // other parsing.
    static const QRegularExpression plain(u"^([+-]?)(\\d+)(?:\\.(\\d*))?$"_s);
    const QRegularExpressionMatch m = plain.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString frac = m.captured(3);
    // The first dropped digit alone decides. 12.34549 at three decimals drops "49", whose first
    // digit is 4, and stays 12.345; 12.3456 at two drops "56" and goes up from 12.34 to 12.35.
    const bool up = frac.size() > decimals && frac.at(decimals) >= u'5';
    frac = frac.left(decimals);
    // The fraction may be empty, from "7." or at zero decimals; a 0 is put in so that the text
    // stays a complete decimal number.
    std::optional<Money> v = Money::tryParse(m.captured(2) + u'.' + (frac.isEmpty() ? u"0"_s : frac));
    if (!v)
        return std::nullopt;
    if (up) {
        // One step in the last kept decimal: 1 at zero decimals, 0.01 at two.
        qint64 step = Money::Scale;
        for (int i = 0; i < decimals; ++i)
            step /= 10;
        *v = *v + Money::fromUnits(step);
    }
    // The sign is put back after rounding the bare digits. That is what makes halves go away from
    // zero: -2.5 at no decimals becomes 3, then -3.
    return m.captured(1) == u"-"_s ? Money() - *v : *v;
}

// A number column: the cell's number, or a number typed as text, rounded once to the column's
// display format. Blank is 0.
std::optional<Money> numberOf(const QVariant &cell, int row, const Field &f, QString *error)
{
    if (emptyCell(cell))
        return Money();
    const QString pattern = f.kind == Kind::Price ? G().PriceSet : G().CountSet;
    const int decimals = patternDecimals(pattern);
    std::optional<Money> m;
    bool rounded = false;
    try {
        // The cell's own digits, rounded once: through four decimals first, 12.34549 would
        // become 12.3455 and then 12.346 at three.
        QString digits;
        // Fixed notation with ten decimals avoids exponents, which the plain pattern refuses, and
        // smooths out binary error. 1.005 is stored slightly below its value, but prints as
        // 1.0050000000 and so rounds to 1.01 at two decimals.
        if (cell.typeId() == QMetaType::Double)
            digits = QString::number(cell.toDouble(), 'f', 10);
        else if (cell.typeId() == QMetaType::QString)
            digits = cell.toString();
        // Text that is no number converts to 0 here and passes this test; roundDecimalText then
        // rejects it by its pattern.
        if (!digits.isEmpty() && std::abs(digits.toDouble()) < 9e14) {
            m = roundDecimalText(digits, decimals);
            rounded = m.has_value();
        }
        // Reached without a value when the digits were too large or not plain. A MoneyError raised
        // on the way becomes the out-of-range message below.
        if (!m && cell.typeId() == QMetaType::Double)
            m = Money::fromDouble(cell.toDouble());
        else if (!m && cell.typeId() == QMetaType::QString)
            m = Money::tryParse(cell.toString());
    } catch (const MoneyError &) {
        *error = u"第%1行“%2”列的数值“%3”超出范围。"_s.arg(row).arg(f.label, CellText(cell));
        return std::nullopt;
    }
    // Cells that are neither a number nor text, such as dates, end here too, because no branch
    // above converts them.
    if (!m) {
        *error = u"第%1行“%2”列的内容“%3”不是数字。"_s.arg(row).arg(f.label, CellText(cell).trimmed());
        return std::nullopt;
    }
    // Tested after rounding: -0.001 at two decimals has already become 0 and is accepted.
    if (*m < Money()) {
        *error = u"第%1行“%2”列的数值不能为负数：%3"_s.arg(row).arg(f.label, m->toString());
        return std::nullopt;
    }
    if (rounded)
        return *m;
    // Values that skipped the digit rounding are formatted with the display pattern and read back,
    // so the stored amount matches the shown one. If the formatted text does not parse, the amount
    // is kept as it is.
    return Money::tryParse(FormatFloat(pattern, *m)).value_or(*m);
}

// Gives the cell's date, or today for a blank cell. Without a usable date it returns nothing and
// sets the error text, which is how the caller tells failure.
std::optional<QDate> dateOf(const QVariant &cell, int row, const Field &f, QString *error)
{
    if (emptyCell(cell))
        return QDate::currentDate();
    QDate d;
    if (cell.typeId() == QMetaType::QDate)
        d = cell.toDate();
    else if (cell.typeId() == QMetaType::QDateTime)
        d = cell.toDateTime().date();
    else if (cell.typeId() == QMetaType::QString) {
        const QString t = cell.toString().trimmed();
        // Slashes and points are turned into hyphens, so "2024/3/5" and "2024.3.5" are both tried
        // as "2024-3-5". The invalid default marks a failed parse.
        d = StrToDateDef(QString(t).replace(u'/', u'-').replace(u'.', u'-'), QDate());
        // The untouched text gets a second try as an ISO date with time: "2024-03-05T08:30:00"
        // gives 2024-03-05.
        if (!d.isValid())
            d = QDateTime::fromString(t, Qt::ISODate).date();
    }
    if (!d.isValid()) {
        *error = u"第%1行“%2”列的内容“%3”不是日期。"_s.arg(row).arg(f.label, CellText(cell).trimmed());
        return std::nullopt;
    }
    return d;
}

} // namespace

// The order matters: Import takes the first entry as the code and the second as the name. Each
// column name must also be a key in parameters(), or its value would have no placeholder.
QList<Field> Fields(Table table)
{
    switch (table) {
    case Table::Products:
        return {{u"spcode"_s, u"商品编码"_s},       {u"spname"_s, u"商品名称"_s},
                {u"sppinpai"_s, u"品牌"_s},         {u"spcolor"_s, u"颜色"_s},
                {u"spkg"_s, u"规格型号"_s},         {u"spsn"_s, u"商品条码"_s},
                {u"spdw"_s, u"计量单位"_s},         {u"spinprice"_s, u"成本单价"_s, Kind::Price},
                {u"spoutprice"_s, u"送货单价"_s, Kind::Price}, {u"spnote"_s, u"备注"_s},
                {u"splow"_s, u"库存下限"_s, Kind::Count}, {u"sphi"_s, u"库存上限"_s, Kind::Count}};
    case Table::Units:
        return {{u"cuscode"_s, u"客户编码"_s}, {u"cusname"_s, u"客户名称"_s}, {u"cusaddr"_s, u"联系地址"_s},
                {u"cusphone"_s, u"联系电话"_s}, {u"cusemail"_s, u"电子邮箱"_s}, {u"cusurl"_s, u"网址"_s},
                {u"cusfax"_s, u"传真"_s},       {u"cusnote"_s, u"备注"_s},     {u"cusbank"_s, u"开户行"_s},
                {u"cusaccno"_s, u"帐号"_s},     {u"custaxno"_s, u"税号"_s},    {u"cusman"_s, u"联系人"_s}};
    case Table::Employees:
        return {{u"empcode"_s, u"工号"_s},     {u"empname"_s, u"姓名"_s},   {u"empphone"_s, u"联系电话"_s},
                {u"empaddr"_s, u"联系地址"_s}, {u"empindate"_s, u"入职日期"_s, Kind::Date},
                {u"empnote"_s, u"备注"_s}};
    }
    return {};
}

QString CellText(const QVariant &cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double: {
        const double d = cell.toDouble();
        // Whole numbers are written as integers, so a code typed as the number 1001 reads "1001".
        // The size limit keeps the conversion to qint64 within range.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen significant digits hide binary error: a cell holding the sum of 0.1 and 0.2
        // reads "0.3".
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return cell.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QDateTime:
        return cell.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    default:
        if (IsFormulaWithoutResult(cell))
            return u"（公式，无计算结果）"_s;
        return cell.toString();
    }
}

// Returns at the first row that fails, with its sheet row number in the result. Progress may run
// through its range twice, once for the checks and once for the inserts.
Result Import(const XlsSheet &sheet, const Options &o, const std::function<void(int, int)> &progress)
{
    Result r;
    const QList<Field> fields = Fields(o.table);
    const QHash<QString, QString> param = parameters(o.table);
    const Field &codeField = fields.at(0);
    const Field &nameField = fields.at(1);
    // The rows that count: wholly empty ones are skipped, in the progress too.
    int total = 0;
    // Starts at 1 because the first sheet row is not imported. Counting the filled rows beforehand
    // lets the checking pass report its last row exactly when checked reaches total.
    for (int i = 1; i < sheet.rows.size(); ++i)
        if (!wholeRowEmpty(sheet.rows.at(i)))
            ++total;
    const QString now = NowText();
    const QString oper = G().UserName;

    QList<SqlParams> rows;
    QList<int> rowNumbers;
    rows.reserve(total);
    int checked = 0;
    for (int i = 1; i < sheet.rows.size(); ++i) {
        const QVector<QVariant> &cells = sheet.rows.at(i);
        // Numbered from 1 for the messages: index 1 is sheet row 2.
        const int sheetRow = i + 1;
        if (wholeRowEmpty(cells))
            continue;
        ++checked;
        // With 450 filled rows this reports 200, 400 and 450.
        if (progress && (checked % 200 == 0 || checked == total))
            progress(checked, total);
        auto cellOf = [&](const Field &f) {
            // A column the user did not map, or a row shorter than the mapped position, gives an
            // invalid variant, which the checks treat as a blank cell.
            const int c = o.columns.value(f.column, -1);
            return c >= 0 && c < cells.size() ? cells.at(c) : QVariant();
        };
        // A formula whose result the file does not hold is refused, never read as empty.
        for (const Field &f : fields)
            if (IsFormulaWithoutResult(cellOf(f))) {
                r.outcome = Result::Failed;
                r.row = sheetRow;
                r.error = u"第%1行“%2”列是公式，文件中没有保存它的计算结果。请在表格程序中打开并保存该文件后再导入。"_s
                              .arg(sheetRow)
                              .arg(f.label);
                return r;
            }
        if (emptyCell(cellOf(codeField))) {
            r.outcome = Result::EmptyCode;
            r.row = sheetRow;
            return r;
        }
        if (emptyCell(cellOf(nameField))) {
            r.outcome = Result::EmptyName;
            r.row = sheetRow;
            return r;
        }
        // The key is tested in the trimmed form in which it is stored below.
        if (const QString problem = KeyTextProblem(CellText(cellOf(codeField)).trimmed()); !problem.isEmpty()) {
            r.outcome = Result::Failed;
            r.row = sheetRow;
            r.error = u"第%1行：%2"_s.arg(sheetRow).arg(problem);
            return r;
        }
        SqlParams p;
        for (const Field &f : fields) {
            const QVariant cell = cellOf(f);
            QVariant value;
            QString error;
            switch (f.kind) {
            case Kind::Text: {
                const QString text = emptyCell(cell) ? QString() : CellText(cell).trimmed();
                // A product's descriptors go into its stock rows too, which hold 500.
                static const QStringList copied{u"spname"_s, u"spkg"_s, u"spdw"_s, u"spsn"_s, u"sppinpai"_s, u"spcolor"_s};
                const bool toStock = o.table == Table::Products && copied.contains(f.column);
                const int limit = toStock ? MasterRecords::kStockCopyWidth : kTextLimit;
                // The two limits count differently: size() counts UTF-16 units, toUcs4() whole
                // characters. A character outside the basic plane, such as an emoji, takes two of
                // the first and one of the second.
                if (toStock ? text.size() > limit : text.toUcs4().size() > limit)
                    error = u"第%1行“%2”列的内容超过%3个字符。"_s.arg(sheetRow).arg(f.label).arg(limit);
                value = text;
                break;
            }
            case Kind::Price:
            case Kind::Count:
                // On failure the value stays unset and the error text is filled; the shared test
                // after the switch then ends the import.
                if (const auto m = numberOf(cell, sheetRow, f, &error))
                    value = QVariant::fromValue(*m);
                break;
            case Kind::Date:
                if (const auto d = dateOf(cell, sheetRow, f, &error))
                    value = *d;
                break;
            }
            if (!error.isEmpty()) {
                r.outcome = Result::Failed;
                r.row = sheetRow;
                r.error = error;
                return r;
            }
            p.set(param.value(f.column), value);
        }
        // The pinyin code is made from the same trimmed name that is stored.
        const QString name = CellText(cellOf(nameField)).trimmed();
        p.set(param.value(u"classid"_s), o.classId);
        p.set(param.value(u"inputdate"_s), now);
        p.set(param.value(u"lastdate"_s), now);
        p.set(param.value(u"operman"_s), oper);
        p.set(param.value(u"imcode"_s), MakeIMCode(name));
        p.set(param.value(u"state"_s), o.state);
        if (o.table == Table::Units) {
            // Both amounts start at zero. The sheet has no column for them, but the insert
            // statement names their placeholders.
            p.set(param.value(u"ysmoney"_s), QVariant::fromValue(Money()));
            p.set(param.value(u"yfmoney"_s), QVariant::fromValue(Money()));
        } else if (o.table == Table::Employees) {
            p.set(param.value(u"sex"_s), o.sex);
        }
        rows << p;
        // Kept in step with rows, because skipped blank rows break the link between list index and
        // sheet row: if sheet row 2 is blank, the first set belongs to row 3.
        rowNumbers << sheetRow;
    }

    try {
        QSqlDatabase db = Tdm::instance()->fdCon();
        Transaction tx(db);
        // The statement is prepared from the first parameter set, so at least one is needed. A
        // sheet without filled rows passes through and ends as Done with 0 imported.
        if (!rows.isEmpty()) {
            PreparedStatement insert(db, insertStatement(o.table), rows.first());
            for (int i = 0; i < rows.size(); ++i) {
                try {
                    insert.run(rows.at(i));
                } catch (const SqlError &e) {
                    // Stored before the rethrow, so the outer handler returns a result that still
                    // names the row.
                    r.row = rowNumbers.at(i);
                    // The one refusal a clerk meets: a code that is there already (in the
                    // table, or earlier in the sheet) — said in words, the engine's text after.
                    if (e.message().contains(u"PRIMARY or UNIQUE KEY"_s, Qt::CaseInsensitive))
                        throw SqlError(u"第%1行的编码“%2”已经存在（系统中已有，或在表格前面的行中重复）。"_s.arg(r.row).arg(
                            rows.at(i).value(u"p1"_s).toString()));
                    throw SqlError(u"第%1行：%2"_s.arg(r.row).arg(e.message()));
                }
                if (progress && ((i + 1) % 200 == 0 || i + 1 == rows.size()))
                    progress(i + 1, int(rows.size()));
            }
        }
        // Reached once all inserts have succeeded; an error in any row leaves the block before
        // this, and the earlier rows are not kept.
        tx.commit();
    } catch (const std::exception &e) {
        r.outcome = Result::Failed;
        // Inserts that ran before the error do not count, as their transaction was not committed.
        r.imported = 0;
        r.error = ErrorText(e);
        return r;
    }
    r.outcome = Result::Done;
    r.imported = int(rows.size());
    return r;
}

} // namespace MasterImport
