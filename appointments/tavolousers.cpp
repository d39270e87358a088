#include "tavolousers.h"

#include "tavolostate.h"
#include "yyxx.h"

namespace Tavolo {

QString UserTable()
{
    return QStringLiteral("yyuser");
}

QString UserListStatement()
{
    return QStringLiteral("select userid, username, userqx from yyuser");
}

void LogInAs(const QVector<QVariant> &row)
{
    // A Null name is the empty name.
    SetLoggedInUser(row.value(Yyuser::Userid).toString(), row.value(Yyuser::Username).toString(),
                    UserRightOf(row.value(Yyuser::Userqx)));
}

NameList ReadWorkstationUserNames(int type)
{
    const char *table = type == Yyxx::CT ? "CT_users" : type == Yyxx::XRay ? "XR_users" : "MR_users";
    return ReadNames(QStringLiteral("select * from ") + QString::fromLatin1(table));
}

} // namespace Tavolo
