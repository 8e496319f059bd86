#pragma once

#include <QString>
#include <QStringList>

#include "core/base/Prompter.h"

// Login and the operator's own password and security question. Every typed text is trimmed
// here; what the clerk is to be told comes back for the window to say.
namespace Security {

// Whether the step succeeded, what to tell the clerk (also on success), and the input the
// window should go to ("old", "new2") when it did not.
struct Answer
{
    bool ok = false;
    Message message;
    QString focus;
    explicit operator bool() const { return ok; }
    static Answer refused(const Message &m, const QString &focus = {}) { return {false, m, focus}; }
};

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
// "登 陆": ok when the name and password match an operator in use (sets UserName, UserCode,
// UserPassword, writes LastLoginUser and reads the rights). "操作员或密码不正确。" otherwise.
Answer Login(const QString &name, const QString &password);
QString QuestionOf(const QString &name);                  // empty when unknown
// "提交": the recovered password, or why not.
Message RecoverPassword(const QString &name, const QString &question, const QString &answer);
// "保存" of the password change; ok when the window is to close.
Answer ChangeMyPassword(const QString &oldPwd, const QString &newPwd, const QString &newPwd2);
// "确定" of the question change; ok when the window is to close.
Answer ChangeMyQuestion(const QString &password, const QString &oldQuestion, const QString &oldAnswer,
                        const QString &newQuestion, const QString &newAnswer);
// The lock screen compares without regard to letter case.
bool UnlockMatches(const QString &typed);

} // namespace Security
