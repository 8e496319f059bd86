#pragma once

#include <QString>
#include <QStringList>

// Login and the operator's own password and security question. Messages go through the
// prompter; every typed text is trimmed here.
namespace Security {

inline const QStringList &Questions()
{
    static const QStringList q = {
        QStringLiteral("我最爱的人是谁"), QStringLiteral("我爸爸的名字是什么"), QStringLiteral("我妈妈的名字是什么"),
        QStringLiteral("我的家乡在那里"), QStringLiteral("我的生日是多少"), QStringLiteral("我小学的名字是什么"),
        QStringLiteral("我大学的名字是什么"), QStringLiteral("我配偶的名字是什么"), QStringLiteral("我的小学老师是谁"),
        QStringLiteral("我的中学老师是谁")};
    return q;
}

QStringList LoginNames();                                 // operators that may log in, in table order
// "登 陆": true when the name and password match an operator in use (sets UserName, UserCode,
// UserPassword and writes LastLoginUser). Shows "操作员或密码不正确。" otherwise.
bool Login(const QString &name, const QString &password);
QString QuestionOf(const QString &name);                  // empty when unknown
// "提交": shows the recovered password or why not.
void RecoverPassword(const QString &name, const QString &question, const QString &answer);
// "保存" of the password change; true when the window is to close. focus names the field
// the window should focus on failure ("old", "new2").
bool ChangeMyPassword(const QString &oldPwd, const QString &newPwd, const QString &newPwd2, QString *focus = nullptr);
// "确定" of the question change; true when the window is to close.
bool ChangeMyQuestion(const QString &password, const QString &oldQuestion, const QString &oldAnswer,
                      const QString &newQuestion, const QString &newAnswer);
// The lock screen compares without regard to letter case.
bool UnlockMatches(const QString &typed);

} // namespace Security
