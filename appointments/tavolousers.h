#pragma once
// Tavolo's user store: its own users (yyuser), which the log-in, the password
// dialog and user management work on, and the names of the report
// workstations' users (CT_users, XR_users, MR_users) that the entry panel
// offers as the booking doctor.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

#include "listeditstore.h"
#include "storeoutcome.h"
#include "userstore.h"

namespace Yyuser {
// Positions of a yyuser row, Tavolo's user record.
enum Position : int { Userid = 0, Username = 1, Userpassword = 2, Userqx = 3 };
} // namespace Yyuser

namespace Tavolo {

// "yyuser", for the shared log-in and password routines.
QString UserTable();
// User management's table: id, name and right of every user, keyed by the
// typed id.
ListTable UserManagementTable();
std::shared_ptr<const ListTableStore> UserManagementStore();
// The columns a save writes beyond the boxes': a new user has no password
// (Null); a change leaves the password alone.
void AddUserValues(bool insert, QStringList *columns, DbParams *values);
struct TavoloSession;

// Sets the user of `session` from the matching yyuser row, read by position,
// all at once.
void LogInAs(TavoloSession &session, const QVector<QVariant> &row);
// Tavolo's log-in: yyuser, its texts, LogInAs into `session`, which must
// outlive the rules.
LoginRules TavoloLoginRules(TavoloSession &session);
// The log-in against yyuser, with the log-in outcome of the shared user
// store. On success the user of `session` (CurrentUserId, CurrentUserName,
// CurrentUserRight) is set, all at once; otherwise it is left alone.
LoginAttempt AttemptLogin(TavoloSession &session, const QString &userCode, const QString &password);

// The user names of the workstation of examination type `type` (yyxx.yylx):
// CT_users for CT, XR_users for X-ray, MR_users for MR and any other type.
NameList ReadWorkstationUserNames(int type);

} // namespace Tavolo
