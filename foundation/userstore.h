#pragma once
// The user tables without a window: the log-in check and the own-password
// change, on Radmira's MR_users or Tavolo's yyuser. A table is always a name
// of the program's own, never typed text; every typed value is bound. Rows
// hold userid, username and userpassword at positions 0 to 2.
#include "db.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

namespace Mmain {
struct Session;
}

// The outcome of a log-in attempt.
struct LoginAttempt {
    enum Outcome { EmptyCode, LoggedIn, Refused, DatabaseError };
    Outcome outcome = Refused;
    QString message;   // the text to show (empty for LoggedIn)
};

// What tells the two workstations' log-ins apart.
struct LoginRules {
    QString table;                          // the user table: a name of the program's own, never typed text
    QString emptyCodeText;                  // shown when no user code is typed
    QString refusedText;                    // shown when no user matches
    bool emptyCodeClearsPassword = false;   // an empty code also empties the password box
    // Sets the log-in state from the matching row's fields by position, all
    // at once.
    std::function<void(const QVector<QVariant> &row)> logIn;
};

// The log-in of both workstations: an empty code is refused; otherwise the
// first row of the rules' table whose userid (position 0) equals `userCode`
// (bound as a parameter, not trimmed) and whose stored password (position 2)
// matches `password` by VerifyPassword logs in through the rules' logIn.
LoginAttempt AttemptLogin(const LoginRules &rules, const QString &userCode, const QString &password);
// Radmira's rules: MR_users; a log-in sets the session's CurrentUserId,
// CurrentUserName and UserRights (qx1..qx8 at positions 3 to 10, a right where
// not Null and not 0).
LoginRules RadmiraLoginRules(Mmain::Session &session);
// The log-in against MR_users by RadmiraLoginRules, into `session`.
LoginAttempt AttemptLogin(Mmain::Session &session, const QString &userCode, const QString &password);

QString TextEmptyUserCode();     // "用户代号不能为空！" + line break + hint
QString TextLoginRefused();      // "用户登录的用户代号或密码错误！" + line break + hint

// The outcome of an own-password change; `message` is the text to show.
struct PasswordChange {
    enum Outcome {
        Changed,            // the new value is stored
        ReadFailed,         // the user's row could not be read (gone: "没有符合条件的数据返回")
        WrongOldPassword,   // "输入的原密码不正确，请重新输入"
        NoRecord,           // no password record could be made: "无法生成密码记录，密码未修改"
        WriteFailed         // the update failed: its "错误描述"
    };
    Outcome outcome = ReadFailed;
    QString message;
};

// Changes the password of `userId` in `table`: the row is read, `oldPassword`
// matched against its stored value by VerifyPassword, then Null (an empty
// `newPassword`) or a fresh password record written. Nothing is written when
// a step before the write fails.
PasswordChange ChangeOwnPassword(const QString &table, const QString &userId, const QString &oldPassword,
                                 const QString &newPassword);
