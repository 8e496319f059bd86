/*
 * Checks the operator rules by the Result each call returns and then by what stands in ZLUSERINFO
 * and ZLUSERMODULE. Create, Update, SaveRights and Delete take the code of the acting operator
 * first and the data or the target after it, so one test can act as the administrator and as an
 * ordinary operator in turn. The tests count on setUp() providing the admin row and the module
 * catalogue, and add E1 and E2 themselves. Menu rights are also followed through a login, as a
 * running session keeps those it has.
 */
#include "Fixture.h"
#include "ScriptedPrompter.h"
#include "core/security/Operators.h"
#include "core/security/Security.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using Operators::Result;

// Who may add, change, delete operators and give rights, and what each writes.
class TestOperators : public QObject, public TestFixture
{
    Q_OBJECT

    static Operators::OperatorData op(const QString &code, const QString &name, const QString &pwd = u"pw"_s)
    {
        // Filled by position: code, name, password, note, question, answer, in use. The order must
        // follow the declaration of OperatorData. Tests that need other values change the returned
        // copy.
        return {code, name, pwd, u"备注"_s, u"我的生日是多少"_s, u"0101"_s, true};
    }
    // Joins the row into one string so that a single comparison covers six columns. In SQL a NULL
    // in any of them makes the whole result NULL.
    QString userRow(const QString &code)
    {
        SqlParams p;
        p.set(u"c"_s, code);
        return one(u"SELECT USERNAME || '|' || USERPASSWORD || '|' || USESTATE || '|' || USERWENTI || '|' || USERDAAN "
                   u"|| '|' || USERNOTE FROM ZLUSERINFO WHERE USERCODE = :c"_s,
                   p);
    }

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void createAndRefusals()
    {
        QCOMPARE(Operators::Create(u"E1"_s, op(u"E2"_s, u"李四"_s)), Result::NotAdmin);
        QCOMPARE(Operators::Create(u"admin"_s, op(u"E1"_s, u"张三"_s)), Result::Done);
        QCOMPARE(userRow(u"E1"_s), u"张三|pw|1|我的生日是多少|0101|备注"_s);
        // A copy of the whole catalogue, every right denied.
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE='E1'"_s), one(u"SELECT COUNT(*) FROM ZLFUNMODULE"_s));
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE='E1' AND CANPOP<>0"_s), u"0"_s);

        // The label is what QVERIFY2 prints, so a failure in the loop tells which case it was.
        struct Case
        {
            const char *what;
            Operators::OperatorData data;
            Result result;
        };
        // Codes and names are compared without regard to case, and blanks around a name are
        // ignored: " 张三 " meets the existing 张三, and ADMIN meets the administrator's own name.
        const QList<Case> cases{
            {"code taken", op(u"E1"_s, u"王五"_s), Result::CodeExists},
            {"code taken, other case", op(u"e1"_s, u"王五"_s), Result::CodeExists},
            {"name taken, other case", op(u"E3"_s, u" 张三 "_s), Result::NameExists},
            {"the administrator's name", op(u"E3"_s, u"ADMIN"_s), Result::NameExists},
            {"built-in code", op(u"Admin"_s, u"王五"_s), Result::Builtin},
            {"built-in name", op(u"E3"_s, u"管理员"_s), Result::Builtin},
        };
        for (const Case &c : cases)
            QVERIFY2(Operators::Create(u"admin"_s, c.data) == c.result, c.what);
        // The administrator and E1: none of the refused calls left a row behind.
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLUSERINFO"_s), u"2"_s);
    }

    void updateKeepsWhatIsLeftEmpty()
    {
        QCOMPARE(Operators::Create(u"admin"_s, op(u"E1"_s, u"张三"_s)), Result::Done);
        QCOMPARE(Operators::Create(u"admin"_s, op(u"E2"_s, u"李四"_s)), Result::Done);
        // An ordinary operator may change his own row but not another's.
        QCOMPARE(Operators::Update(u"E2"_s, op(u"E1"_s, u"张三三"_s)), Result::NotOwnRow);
        // The empty password, question and answer mean "leave as stored", while the name and note
        // are replaced. The acting code e1 still counts as the owner of E1.
        Operators::OperatorData own = op(u"E1"_s, u"张三丰"_s, QString());
        own.question.clear();
        own.answer.clear();
        own.note = u"新的"_s;
        own.inUse = false;   // an operator does not decide whether he is in use
        QCOMPARE(Operators::Update(u"e1"_s, own), Result::Done);
        QCOMPARE(userRow(u"E1"_s), u"张三丰|pw|1|我的生日是多少|0101|新的"_s);
        // A new name must be free here too: 李四 belongs to E2, and Admin is the administrator's
        // name in another case.
        QCOMPARE(Operators::Update(u"admin"_s, op(u"E1"_s, u"李四"_s)), Result::NameExists);
        QCOMPARE(Operators::Update(u"admin"_s, op(u"E1"_s, u"Admin"_s)), Result::NameExists);
        Operators::OperatorData admin = op(u"admin"_s, u"admin"_s);
        // Even the administrator cannot switch himself off; the stored state stays 1.
        admin.inUse = false;
        QCOMPARE(Operators::Update(u"admin"_s, admin), Result::AdminDisabled);
        QCOMPARE(one(u"SELECT USESTATE FROM ZLUSERINFO WHERE USERCODE='admin'"_s), u"1"_s);
        // Updating a code without a row reports it and does not create one.
        QCOMPARE(Operators::Update(u"admin"_s, op(u"E9"_s, u"无名"_s)), Result::Missing);
    }

    // Only the administrator gives rights, never to himself, and only to the operator named.
    void rights()
    {
        QCOMPARE(Operators::Create(u"admin"_s, op(u"E1"_s, u"张三"_s)), Result::Done);
        QCOMPARE(Operators::Create(u"admin"_s, op(u"E2"_s, u"李四"_s)), Result::Done);
        // Rights are saved by MAINKEY, so the keys are looked up from the module names.
        const int sp = one(u"SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmSpInfo'"_s).toInt();
        const int ck = one(u"SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmCKJH'"_s).toInt();
        // Without being the administrator, E1 gets a different refusal for his own rights than for
        // those of E2.
        QCOMPARE(Operators::SaveRights(u"E1"_s, u"E1"_s, {{sp, true}}), Result::NotAdmin);
        QCOMPARE(Operators::SaveRights(u"E1"_s, u"E2"_s, {{sp, true}}), Result::NotOwnRow);
        QCOMPARE(Operators::SaveRights(u"admin"_s, u"ADMIN"_s, {{sp, false}}), Result::TargetIsAdmin);
        QCOMPARE(Operators::SaveRights(u"admin"_s, u"E1"_s, {{sp, true}, {ck, false}}), Result::Done);
        // Lists the rights switched on for everyone but the administrator. The single entry shows
        // that sp was given to E1, ck stayed off, and E2 got nothing.
        QCOMPARE(one(u"SELECT LIST(USERCODE || ':' || CANPOP) FROM ZLUSERMODULE WHERE CANPOP=1 AND USERCODE<>'admin'"_s),
                 u"E1:1"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE='admin' AND CANPOP=0"_s), u"0"_s);

        // The tree: parents first; a catalogue row added later is not in an older copy.
        exec(u"INSERT INTO ZLFUNMODULE (MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM) "
             u"VALUES (9999, 0, 'mmNew', '新功能', 1)"_s);
        const QList<Operators::RightRow> tree = Operators::RightsOf(u"E1"_s);
        // E1's copy of the catalogue was made before 9999 was added, so the tree is one row
        // shorter than the catalogue.
        QCOMPARE(tree.size(), one(u"SELECT COUNT(*) FROM ZLFUNMODULE"_s).toInt() - 1);
        QCOMPARE(tree.first().upKey, 0);
        for (const Operators::RightRow &r : tree)
            QVERIFY(r.mainKey != 9999);
    }

    // Rights given take effect at the operator's next login, not in a session already running.
    void rightsAtNextLogin()
    {
        ScriptedPrompter prompter;
        QCOMPARE(Operators::Create(u"admin"_s, op(u"E1"_s, u"张三"_s)), Result::Done);
        // Makes E1 the current operator without a login, so no rights of his have been read yet.
        G().UserCode = u"E1"_s;
        QObject bar;
        auto *item = new QObject(&bar);
        // MenuPop finds the item by its object name, which must equal the MODULEENNAME. The
        // property starts as true, so a false afterwards is MenuPop's doing.
        item->setObjectName(u"mmSpInfo"_s);
        item->setProperty("enabled", true);
        m_dm->MenuPop(&bar);
        QVERIFY(!item->property("enabled").toBool());
        const int sp = one(u"SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmSpInfo'"_s).toInt();
        QCOMPARE(Operators::SaveRights(u"admin"_s, u"E1"_s, {{sp, true}}), Result::Done);
        m_dm->MenuPop(&bar);
        // The right is already in the table, yet the menu stays off until the login below. That
        // login takes the operator's name, not his code.
        QVERIFY(!item->property("enabled").toBool());
        QVERIFY(Security::Login(u"张三"_s, u"pw"_s));
        m_dm->MenuPop(&bar);
        QVERIFY(item->property("enabled").toBool());
    }

    void deleteRefusalsAndRights()
    {
        QCOMPARE(Operators::Create(u"admin"_s, op(u"E1"_s, u"张三"_s)), Result::Done);
        // Deleting is for the administrator, so E1 cannot remove even himself.
        QCOMPARE(Operators::Delete(u"E1"_s, u"E1"_s), Result::NotAdmin);
        QCOMPARE(Operators::Delete(u"admin"_s, u"Admin"_s), Result::TargetIsAdmin);
        QCOMPARE(Operators::Delete(u"admin"_s, u"E9"_s), Result::Missing);
        QCOMPARE(Operators::Delete(u"admin"_s, u"E1"_s), Result::Done);
        // one() returns text, so + joins the two counts: "00" means no operator row and no rights
        // rows are left.
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLUSERINFO WHERE USERCODE='E1'"_s) + one(u"SELECT COUNT(*) FROM ZLUSERMODULE "
                                                                                   u"WHERE USERCODE='E1'"_s),
                 u"00"_s);
    }
};

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
