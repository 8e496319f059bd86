/*
 * Collects the products picked for barcode labels in one in-memory dataset and unrolls them into a
 * second one with a row per label. Adding, editing and clearing touch the first dataset; Expand
 * reads it and rebuilds the second from nothing, so a later edit reaches the labels at the next
 * Expand.
 */
#include "core/masterdata/BarcodeLabels.h"

#include "core/sql/Dataset.h"
#include "core/store/UnitDm.h"

using namespace Qt::StringLiterals;

namespace BarcodeLabels {

namespace {
Dataset &chosen() { return *Tdm::instance()->fmBarCode; }
Dataset &labels() { return *Tdm::instance()->fmPrintBarCode; }
// Rows are appended as bare value lists in this order, so it has to match the field order of both
// datasets.
const QStringList kFields = {u"SpCode"_s, u"SpName"_s, u"Spkg"_s, u"SpPinPai"_s, u"SpColor"_s,
                             u"SpDW"_s,  u"SpSn"_s,   u"SpOutPrice"_s, u"SpNote"_s, u"SpPrintQty"_s};
} // namespace

void Open()
{
    chosen().createDataSet();
    labels().createDataSet();
}

void Close()
{
    chosen().close();
    labels().close();
}

int AddProducts(Dataset &products, const QList<int> &rows)
{
    int added = 0;
    for (int row : rows) {
        // The caller's rows count from 0 and record numbers from 1: row 0 is record 1.
        products.setRecNo(row + 1);
        const QString sn = products.fieldByName(u"SpSn"_s).asString().trimmed();
        if (sn.isEmpty())
            continue;
        QVariantList values;
        for (const QString &f : kFields)
            values << (f == u"SpPrintQty"_s ? QVariant(1) : products.fieldByName(f).value());
        chosen().appendRecord(values);
        ++added;
    }
    return added;
}

void SetValue(int row, const QString &field, const QVariant &value)
{
    Dataset &d = chosen();
    d.setRecNo(row + 1);
    d.edit();
    d.fieldByName(field).setValue(value);
    d.post();
}

void Clear() { chosen().createDataSet(); }

int Expand()
{
    Dataset &from = chosen();
    labels().createDataSet();
    int count = 0;
    for (int r = 0; r < from.recordCount(); ++r) {
        QVariantList values;
        for (int f = 0; f < kFields.size(); ++f)
            values << from.cell(r, from.fieldIndex(kFields[f]));
        // Counts of 2, 0 and 3 give five label rows.
        const int copies = from.cell(r, from.fieldIndex(u"SpPrintQty"_s)).toInt();
        for (int i = 0; i < copies; ++i) {
            labels().appendRecord(values);
            ++count;
        }
    }
    labels().first();
    return count;
}

} // namespace BarcodeLabels
