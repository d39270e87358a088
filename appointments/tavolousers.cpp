#include "tavolousers.h"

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

NameList ReadWorkstationUserNames(int type)
{
    const char *table = type == Yyxx::CT ? "CT_users" : type == Yyxx::XRay ? "XR_users" : "MR_users";
    return ReadNames(QStringLiteral("select * from ") + QString::fromLatin1(table));
}

} // namespace Tavolo
