#pragma once
// Tavolo's user store: its own users (yyuser), which the log-in, the password
// dialog and user management work on, and the names of the report
// workstations' users (CT_users, XR_users, MR_users) that the entry panel
// offers as the booking doctor.
#include <QString>
#include <QVariant>
#include <QVector>

#include "storeoutcome.h"

namespace Yyuser {
// Positions of a yyuser row, Tavolo's user record.
enum Position : int { Userid = 0, Username = 1, Userpassword = 2, Userqx = 3 };
} // namespace Yyuser

namespace Tavolo {

// "yyuser", for the shared log-in and password routines and user management.
QString UserTable();
// User management's grid: id, name and right of every user.
QString UserListStatement();
// Sets the log-in state from the matching yyuser row, read by position, all
// at once.
void LogInAs(const QVector<QVariant> &row);

// The user names of the workstation of examination type `type` (yyxx.yylx):
// CT_users for CT, XR_users for X-ray, MR_users for MR and any other type.
NameList ReadWorkstationUserNames(int type);

} // namespace Tavolo
