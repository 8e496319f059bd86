/*
 * Copies print data into plain memory and hands it to the layout engine together with named
 * variables and callback functions. A snapshot is built once from an open data set and is not
 * linked to it afterwards, so layout reads the copies alone. The run object owns the snapshots,
 * while its inputs hold bare pointers to them, so the inputs must not be used after the run is
 * gone. The same company variables and functions serve both a real run and the designer's empty
 * one, which keeps template names valid in both.
 */
#include "ui/print/ReportRun.h"

#include "core/base/Common.h"
#include "core/base/Money.h"
#include "core/sql/Dataset.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

using namespace Qt::StringLiterals;

namespace {

// Rows copied out of a data set: amounts travel as their exact text.
class SnapshotSource : public Report::DataSource
{
public:
    SnapshotSource(Dataset &d, bool currentOnly)
    {
        // A closed data set gives a source with no fields and no rows, not an error.
        if (!d.isActive())
            return;
        if (!currentOnly)
            d.fetchAllRows();
        m_fields = d.fieldNames();
        for (int f = 0; f < m_fields.size(); ++f)
            m_numbers << (d.field(f).type() == FieldType::Money);
        const int first = currentOnly ? d.currentRow() : 0;
        const int last = currentOnly ? d.currentRow() : d.recordCount() - 1;
        // With currentOnly and row 3 current, first and last are both 3 and one row is copied. A
        // negative current row makes first 0 but leaves last negative, so nothing is copied.
        for (int r = std::max(first, 0); r <= last && r < d.recordCount(); ++r) {
            QVariantList row;
            for (int f = 0; f < m_fields.size(); ++f) {
                const QVariant v = d.cell(r, f);
                // Null cells pass through unchanged, so an empty amount stays empty and does not
                // become a zero.
                row << (m_numbers[f] && v.isValid() && !v.isNull() ? QVariant(Money::fromVariant(v).toString()) : v);
            }
            m_rows << row;
        }
    }
    QStringList fields() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    // The row must lie below rowCount(), but a field beyond the row's end gives an invalid
    // QVariant.
    QVariant value(int row, int field) const override { return m_rows.at(row).value(field); }
    bool isNumber(int field) const override { return m_numbers.value(field); }

private:
    QStringList m_fields;
    QList<bool> m_numbers;
    QList<QVariantList> m_rows;
};

void addCommon(Report::Inputs &in)
{
    const AppState &g = G();
    // The company's values are data handed to the engine, never text of an expression, so a
    // quote in a name prints as a quote.
    in.variables.insert(u"SumRow"_s, 10);
    in.variables.insert(u"CompanyName"_s, g.CompanyName);
    // The account set's decimals, which the default templates name as their formats.
    in.variables.insert(u"PriceSet"_s, g.PriceSet);
    in.variables.insert(u"CountSet"_s, g.CountSet);
    in.variables.insert(u"MoneySet"_s, g.MoneySet);
    in.variables.insert(u"CompanyPhone"_s, g.CompanyPhone);
    in.variables.insert(u"CompanyFax"_s, g.CompanyFax);
    in.variables.insert(u"CompanyMan"_s, g.CompanyMan);
    in.variables.insert(u"CompanyEmail"_s, g.CompanyEmail);
    in.variables.insert(u"CompanyAddress"_s, g.CompanyAddr);
    in.variables.insert(u"CompanyURL"_s, g.CompanyURL);
    in.variables.insert(u"ComPanyYB"_s, g.CompanyYB);
    in.variables.insert(u"CompanyNote"_s, g.CompanyNote);
    auto money = [](const QVariant &v) {
        const std::optional<Money> m = Money::tryParse(v.toString());
        return m ? *m : Money::fromDouble(v.toDouble());
    };
    // Called from inside the engine: a value out of range (a division by zero in a template)
    // shows nothing, never an exception.
    in.functions.insert(u"SmallToBig"_s, [money](const QVariant &v) {
        try {
            return QVariant(SmallToBig(money(v)));
        } catch (const std::exception &) {
            return QVariant(QString());
        }
    });
    in.functions.insert(u"AmountInCapitals"_s, [money](const QVariant &v) {
        try {
            return QVariant(AmountInCapitals(money(v)));
        } catch (const std::exception &) {
            return QVariant(QString());
        }
    });
    in.functions.insert(u"SmallToBigforQty"_s, [money](const QVariant &v) {
        try {
            return QVariant(SmallToBigforQty(money(v)));
        } catch (const std::exception &) {
            return QVariant(QString());
        }
    });
    in.functions.insert(u"GetDepotName"_s, [](const QVariant &v) {
        // Called from inside the engine: a failure shows as an empty name, never an exception.
        try {
            Tdm *dm = Tdm::instance();
            return QVariant(dm ? dm->GetDepotName(v.toInt()) : QString());
        } catch (const std::exception &) {
            return QVariant(QString());
        }
    });
}

} // namespace

ReportRun::ReportRun(Dataset *master, Dataset *detail, const QDateTime &begin, const QDateTime &end)
{
    // The master's row is copied before the detail's rows are fetched, which matters when both are
    // the same data set.
    if (master)
        m_master = std::make_unique<SnapshotSource>(*master, true);
    if (detail)
        m_detail = std::make_unique<SnapshotSource>(*detail, false);
    m_inputs.master = m_master.get();
    m_inputs.detail = m_detail.get();
    addCommon(m_inputs);
    // Counts the copied detail rows, so it must follow the snapshot; without a detail it is 0.
    m_inputs.variables.insert(u"RecordCount"_s, m_detail ? m_detail->rowCount() : 0);
    m_inputs.variables.insert(u"dBeginDate"_s, begin.isValid() ? begin.toString(u"yyyy-MM-dd"_s) : QString());
    m_inputs.variables.insert(u"dEndDate"_s, end.isValid() ? end.toString(u"yyyy-MM-dd"_s) : QString());
}

ReportRun::~ReportRun() = default;

Report::Document ReportRun::layout(const Report::Template &t) const { return Report::Layout(t, m_inputs); }

Report::Inputs DesignInputs()
{
    Report::Inputs in;
    addCommon(in);
    // The same three names a real run adds, with neutral values, so a template that uses them can
    // be laid out without data.
    in.variables.insert(u"RecordCount"_s, 0);
    in.variables.insert(u"dBeginDate"_s, QString());
    in.variables.insert(u"dEndDate"_s, QString());
    return in;
}
