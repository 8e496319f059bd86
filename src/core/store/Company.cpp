/*
 * Reads and writes the company details over the data module's connection, so Tdm::instance() must
 * exist and be connected. SaveCompany trims the values, writes them in one transaction and copies
 * them to the process state only after the commit; a failed save therefore leaves that state as it
 * was.
 */
#include "core/store/Company.h"

#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "core/sql/Transaction.h"

using namespace Qt::StringLiterals;

CompanyInfo LoadCompany()
{
    CompanyInfo c;
    Dataset &q = *Tdm::instance()->fdCommon;
    q.setSql(u"SELECT * FROM ZlCompany"_s);
    q.open();
    if (!q.isEmpty()) {
        auto f = [&](const char *n) { return q.fieldByName(QLatin1StringView(n)).asString().trimmed(); };
        // The values are assigned by position and must follow the declaration order of
        // CompanyInfo, where CompanyMan stands before CompanyPhone; AppState declares them in
        // another order.
        c = {f("CompanyName"), f("CompanyAddr"), f("CompanyMan"), f("CompanyPhone"), f("CompanyFax"),
             f("CompanyYB"), f("CompanyEmail"), f("CompanyURL"), f("CompanyNote")};
    }
    q.close();
    return c;
}

void SaveCompany(const CompanyInfo &in)
{
    Tdm *dm = Tdm::instance();
    SqlParams p;
    const CompanyInfo c{in.CompanyName.trimmed(), in.CompanyAddr.trimmed(), in.CompanyMan.trimmed(),
                        in.CompanyPhone.trimmed(), in.CompanyFax.trimmed(), in.CompanyYB.trimmed(),
                        in.CompanyEmail.trimmed(), in.CompanyURL.trimmed(), in.CompanyNote.trimmed()};
    p.set(u"n"_s, c.CompanyName);
    p.set(u"a"_s, c.CompanyAddr);
    p.set(u"m"_s, c.CompanyMan);
    p.set(u"p"_s, c.CompanyPhone);
    p.set(u"f"_s, c.CompanyFax);
    p.set(u"y"_s, c.CompanyYB);
    p.set(u"e"_s, c.CompanyEmail);
    p.set(u"u"_s, c.CompanyURL);
    p.set(u"t"_s, c.CompanyNote);
    // Count and write share the transaction, and an SqlError from either rolls it back through the
    // destructor.
    Transaction tx(dm->fdCon());
    // The table holds one row and has no key: the row is rewritten, or added when missing.
    const int n = SelectValue(dm->fdCon(), u"SELECT COUNT(*) FROM ZlCompany"_s).toInt();
    // The UPDATE has no WHERE clause, so it relies on the table holding a single row.
    if (n > 0)
        ExecSql(dm->fdCon(),
                u"UPDATE ZlCompany SET CompanyName=:n, CompanyAddr=:a, CompanyMan=:m, CompanyPhone=:p, "
                u"CompanyFax=:f, CompanyYB=:y, CompanyEmail=:e, CompanyURL=:u, CompanyNote=:t"_s,
                p);
    else
        ExecSql(dm->fdCon(),
                u"INSERT INTO ZlCompany (CompanyName, CompanyAddr, CompanyMan, CompanyPhone, CompanyFax, CompanyYB, "
                u"CompanyEmail, CompanyURL, CompanyNote) VALUES (:n, :a, :m, :p, :f, :y, :e, :u, :t)"_s,
                p);
    tx.commit();
    AppState &g = G();
    g.CompanyName = c.CompanyName;
    g.CompanyAddr = c.CompanyAddr;
    g.CompanyMan = c.CompanyMan;
    g.CompanyPhone = c.CompanyPhone;
    g.CompanyFax = c.CompanyFax;
    g.CompanyYB = c.CompanyYB;
    g.CompanyEmail = c.CompanyEmail;
    g.CompanyURL = c.CompanyURL;
    g.CompanyNote = c.CompanyNote;
}
