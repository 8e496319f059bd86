#include "core/maintenance/Maintenance.h"

#include "core/sql/Dataset.h"
#include "core/sql/NativeFirebird.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/base/Common.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

using namespace Qt::StringLiterals;

namespace Maintenance {

QList<ClearableTable> ClearableTables()
{
    return {{u"ZLTYPE"_s, u"清空基础类型表"_s},       {u"ZLCKINFO"_s, u"清空仓库设置信息表"_s},
            {u"ZlEmployeeClass"_s, u"清空职员类别表"_s}, {u"ZlEmployee"_s, u"清空职员信息表"_s},
            {u"ZlCustomClass"_s, u"清空往来单位类别表"_s}, {u"ZlCustom"_s, u"清空往来单位信息表"_s},
            {u"ZlSpClass"_s, u"清空商品类别表"_s},       {u"ZlSpInfo"_s, u"清空商品资料表"_s},
            {u"BUSBILL"_s, u"清空业务单据主表"_s},       {u"BUSBILL_2"_s, u"清空业务单据明细"_s},
            {u"STOCKINFO"_s, u"清空库存表"_s}};
}

QStringList BusinessTables() { return {u"BUSBILL"_s, u"BUSBILL_2"_s, u"STOCKINFO"_s}; }

ClearResult ClearTables(const QStringList &tables)
{
    ClearResult result;
    QStringList cleared;
    try {
        QSqlDatabase d = Tdm::instance()->fdCon();
        Transaction tx(d);
        // Only the tables of the list go into the text, in the list's order.
        for (const ClearableTable &t : ClearableTables())
            if (tables.contains(t.name, Qt::CaseInsensitive)) {
                ExecSql(d, u"DELETE FROM "_s + t.name);
                cleared << t.name;
            }
        // The log entry is part of the clearing: no clearing without it.
        SqlParams log;
        log.set(u"man"_s, G().UserName);
        log.set(u"now"_s, NowText());
        log.set(u"text"_s, u"执行了数据初始化清除操作：已清除 "_s + cleared.join(u"、"_s));
        ExecSql(d, u"INSERT INTO TABLE_EX2 (FIELD02, FIELD03, FIELD04) VALUES (:man, :now, :text)"_s, log);
        tx.commit();
        result.ok = true;
    } catch (const std::exception &e) {
        result.error = ErrorText(e);
    }
    if (!result.ok)
        if (Tdm *dm = Tdm::instance())
            dm->WriteLog(u"执行了数据初始化清除操作，失败，没有清除任何表："_s + result.error);
    return result;
}

QString StatementText(const QString &typed) { return typed.trimmed(); }

int RunUpdate(const QString &typed)
{
    QSqlDatabase d = Tdm::instance()->fdCon();
    Transaction tx(d);
    const int n = ExecSql(d, StatementText(typed));
    tx.commit();
    return n;
}

void RunQuery(Dataset &target, const QString &typed)
{
    // A query changes nothing: it runs in a read-only transaction (and so does every
    // autonomous transaction it would start), whatever its text.
    const NativeFirebird::Rows rows = NativeFirebird::ReadOnlyQuery(Tdm::instance()->fdCon(), StatementText(typed));
    target.close();
    target.clearFieldDefs();
    QStringList names;
    for (int i = 0; i < rows.columns.size(); ++i) {
        // Columns without a name, or with one taken already, are numbered as the grid shows them.
        QString name = rows.columns[i].isEmpty() ? u"F%1"_s.arg(i + 1) : rows.columns[i];
        for (int n = 2; names.contains(name, Qt::CaseInsensitive); ++n)
            name = rows.columns[i] + u'_' + QString::number(n);
        names << name;
        target.addField(name, rows.types[i]);
    }
    target.createDataSet();
    for (const QVariantList &row : rows.rows)
        target.appendRecord(row);
    target.first();
}

} // namespace Maintenance
