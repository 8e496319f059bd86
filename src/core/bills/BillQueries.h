#pragma once

#include "core/base/Money.h"

#include <QDate>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <optional>

class Dataset;

// Read-only queries over bills and stock that windows show.
namespace BillQueries {

// The bill headers of one type ("RK", "CK") dated within the range, both days included.
void OpenBillsOfPeriod(Dataset &query, const QString &billType, const QDate &from, const QDate &to);
// The prices a product was bought (stock-in) or sold (stock-out) at from or to one trading unit
// on bills dated within the range: bill number, date, handler and price.
void OpenRecentPrices(Dataset &query, const QString &billType, const QString &productCode, const QString &cusCode,
                      const QDate &from, const QDate &to);
// The lines of one bill.
void OpenBillLines(Dataset &query, const QString &billCode);
// The names of the warehouses in use, as stored.
QStringList WarehousesInUse();
// The quantity of a product in a warehouse; nullopt when it was never stocked there.
std::optional<Money> StockQty(const QString &warehouse, const QString &productCode);
// The moving average cost of a product in a warehouse; 0 when it was never stocked there.
Money StockCost(const QString &warehouse, const QString &productCode);

// A stored bill's approval and version (LASTDATE); nullopt when there is no such bill.
struct StoredVersion
{
    bool approved = false;
    QString lastDate;
};
std::optional<StoredVersion> BillVersion(const QString &billCode);

// A product a stock-out takes more of than the warehouse holds.
struct Shortfall
{
    QString code, name;
    Money stock;   // 0 when the warehouse never held it
    Money asked;   // over every line of the product
};
// The products of the lines (code, quantity; a product on several lines counts once with
// their sum) of which the warehouse holds less than asked, in the order first met.
QList<Shortfall> StockShortfalls(const QString &warehouse, const QList<QPair<QString, Money>> &lines);

// What a typed code or a scanned barcode names.
struct ProductMatch
{
    enum class Kind {
        One,        // one enabled product: codes[0]
        Many,       // several enabled products share the barcode: codes
        Disabled,   // only products not in use (停用) have it: codes, names
        None        // no product has it exactly
    };
    Kind kind = Kind::None;
    QStringList codes, names;
};
// The product whose code is exactly the key (unless barcodeOnly), else the products whose
// barcode is exactly the key (trailing blanks aside). Looked up by the code's index and the
// in-memory copy of the barcodes, never by a scan of the product table. Throws SqlError.
ProductMatch FindProduct(const QString &key, bool barcodeOnly);

} // namespace BillQueries
