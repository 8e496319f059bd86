/*
 * Signs an operator in and lets him look up or change his password and security question, all
 * against the ZlUserInfo table. The reading functions share one dataset of the data module, so
 * each copies what it needs out of the row and then closes the set. Login fills the session fields
 * of AppState, and the password change, the question change and the lock screen work from those
 * fields. Results go back as Message or Answer values for the caller to show.
 */
#include "core/security/Security.h"

#include "core/base/Prompter.h"
#include "core/base/IniFile.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"

using namespace Qt::StringLiterals;

namespace Security {

namespace {
// Dereferences the data module without a test, so it must exist before this is called. Setting a
// new statement on the shared set closes whatever result was still open in it.
Dataset &common() { return *Tdm::instance()->fdCommon; }
}

QStringList LoginNames()
{
    QStringList names;
    Dataset &q = common();
    q.setSql(u"SELECT UserName FROM ZlUserInfo where UseState=1"_s);
    q.open();
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName(u"UserName"_s).asString();
    q.close();
    return names;
}

Answer Login(const QString &rawName, const QString &rawPassword)
{
    const QString name = rawName.trimmed(), password = rawPassword.trimmed();
    if (name.isEmpty()) {
        return Answer::refused(Message::info(u"操作员名称不能为空。"_s));
    }
    bool ok = false;
    QString code;
    {
        ProgressScope progress(u"正在登入系统..."_s);
        Dataset &q = common();
        q.setSql(u"SELECT * FROM ZlUserInfo WHERE UserName=:sName AND UserPassWord=:sPassWord and UseState=1"_s);
        q.setParam(u"sName"_s, name);
        q.setParam(u"sPassWord"_s, password);
        q.open();
        ok = !q.isEmpty();
        if (ok)
            code = q.fieldByName(u"USERCODE"_s).asString().trimmed();
        // The user code is copied out before this, because closing drops the rows.
        q.close();
    }
    if (!ok) {
        return Answer::refused(Message::info(u"操作员或密码不正确。"_s));
    }
    // Reached only after a match, so a refused login leaves the previous session values alone.
    AppState &g = G();
    g.UserName = name;
    g.UserCode = code;
    g.UserPassword = password;
    g.LastLoginUser = name;
    IniFile ini(SysSettings::iniPath(g.AppPath));
    ini.writeString(u"SysSet"_s, u"LastLoginUser"_s, name);
    // Rights that cannot be read fail closed; the data module says so.
    if (Tdm *dm = Tdm::instance())
        dm->LoadRights();
    return {true, {}, {}};
}

QString QuestionOf(const QString &name)
{
    Dataset &q = common();
    q.setSql(u"SELECT UserWenTi FROM ZlUserInfo WHERE UserName=:sCode"_s);
    q.setParam(u"sCode"_s, name.trimmed());
    q.open();
    // An unknown name and a NULL question both come back as an empty string.
    const QString w = q.isEmpty() ? QString() : q.fieldByName(u"UserWenTi"_s).asString().trimmed();
    q.close();
    return w;
}

Message RecoverPassword(const QString &rawName, const QString &rawQuestion, const QString &rawAnswer)
{
    const QString name = rawName.trimmed(), question = rawQuestion.trimmed(), answer = rawAnswer.trimmed();
    if (name.isEmpty()) {
        return Message::warning(u"请输入操作员。"_s);
    }
    if (question.isEmpty()) {
        return Message::warning(u"请输入密码提示问题。"_s);
    }
    if (answer.isEmpty()) {
        return Message::warning(u"请输入密码提示答案。"_s);
    }
    try {
        Dataset &q = common();
        q.setSql(u"SELECT * FROM ZlUserInfo WHERE userName=:sCode AND UserWenTi=:sWenTi AND UserDaan=:sDaan"_s);
        q.setParam(u"sCode"_s, name);
        q.setParam(u"sWenTi"_s, question);
        q.setParam(u"sDaan"_s, answer);
        q.open();
        // The text is put together while the row is still there; after close() the fields would
        // read as empty.
        const Message said = q.isEmpty()
            ? Message::warning(u"密码找回失败，请正确填入您的信息。"_s)
            : Message::info(u"恭喜您！密码已找回成功，请记住密码："_s + q.fieldByName(u"UserPassWord"_s).asString().trimmed());
        q.close();
        return said;
    } catch (const SqlError &e) {
        return Message::error(u"找回失败："_s + e.message());
    }
}

Answer ChangeMyPassword(const QString &oldPwd, const QString &newPwd, const QString &newPwd2)
{
    AppState &g = G();
    if (g.UserName.trimmed().isEmpty()) {
        return Answer::refused(Message::warning(u"当前操作员不能为空。"_s));
    }
    // Checked against the session's copy and not the table. Login stored that copy trimmed, so
    // only the typed side is trimmed here.
    if (oldPwd.trimmed() != g.UserPassword) {
        return Answer::refused(Message::warning(u"旧密码不正确。"_s), u"old"_s);
    }
    if (newPwd.trimmed() != newPwd2.trimmed()) {
        return Answer::refused(Message::warning(u"两次输入的新密码不一致，请重新输入。"_s), u"new2"_s);
    }
    try {
        SqlParams p;
        p.set(u"sPWD"_s, newPwd.trimmed());
        p.set(u"sName"_s, g.UserName.trimmed());
        ExecSql(Tdm::instance()->fdCon(), u"UPDATE ZlUserInfo SET UserPassWord=:sPWD WHERE UserName=:sName"_s, p);
        // Follows the UPDATE, so an SqlError leaves the session with the old password, which the
        // next attempt is compared with.
        g.UserPassword = newPwd.trimmed();
        return {true, Message::info(u"已成功修改当前用户密码，请您记住新密码。"_s), {}};
    } catch (const SqlError &e) {
        return Answer::refused(Message::error(u"修改失败，错误信息："_s + e.message()));
    }
}

Answer ChangeMyQuestion(const QString &password, const QString &oldQuestion, const QString &oldAnswer,
                      const QString &newQuestion, const QString &newAnswer)
{
    const QString name = G().UserName.trimmed();
    if (name.isEmpty()) {
        return Answer::refused(Message::warning(u"当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。"_s));
    }
    try {
        Dataset &q = common();
        q.setSql(u"SELECT * FROM ZlUserInfo WHERE USERNAME=:sName AND UserPassWord=:sPassWord AND UserWenTi=:sWenTi "
                 u"AND UserDaan=:sDaan"_s);
        // Naming the table and its keys makes post() write an UPDATE. The setting outlives close()
        // and setSql(), so the exits below put it back to empty; otherwise a later edit on the
        // shared set would be aimed at ZLUSERINFO.
        q.setUpdateTable(u"ZLUSERINFO"_s, {u"USERNAME"_s, u"USERCODE"_s});
        q.setParam(u"sName"_s, name);
        q.setParam(u"sPassWord"_s, password.trimmed());
        q.setParam(u"sWenTi"_s, oldQuestion.trimmed());
        q.setParam(u"sDaan"_s, oldAnswer.trimmed());
        q.open();
        if (q.isEmpty()) {
            q.close();
            q.setUpdateTable({}, {});
            return Answer::refused(Message::warning(u"密码或密码提示问题错误，请重新输入。"_s));
        }
        // post() writes just the columns whose value really changed. Entering the same question
        // and answer again therefore sends no UPDATE and still reports success.
        q.edit();
        q.fieldByName(u"UserWenTi"_s).setValue(newQuestion.trimmed());
        q.fieldByName(u"UserDaan"_s).setValue(newAnswer.trimmed());
        q.post();
        q.close();
        q.setUpdateTable({}, {});
        return {true, Message::notice(u"新的密码提示问题修改成功，请您记住新的内容。"_s), {}};
    } catch (const SqlError &e) {
        // A failed post() leaves the set in its edit state. Dropping the edit, closing and
        // clearing the update table gives the next user of the shared set a plain one.
        common().cancel();
        common().close();
        common().setUpdateTable({}, {});
        return Answer::refused(Message::error(e.message()));
    }
}

bool UnlockMatches(const QString &typed)
{
    return typed.trimmed().compare(G().UserPassword, Qt::CaseInsensitive) == 0;
}

} // namespace Security
