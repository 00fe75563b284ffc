/*
 * Maps an authorization level to a role, compares roles by their order in TRole, and names a role
 * for messages.
 */
#include "controller/AccessRights.h"

TRole RoleOfLevel(const QString& level) {
    // Trimmed and uppercased, so " g" gives Administrator; any other code, including empty, gives
    // Cashier.
    const QString code = level.trimmed().toUpper();
    if (code == QLatin1String("G"))
        return TRole::Administrator;
    if (code == QLatin1String("S"))
        return TRole::Supervisor;
    return TRole::Cashier;
}

bool RoleSuffices(TRole held, TRole needed) {
    // Uses the declared order, so Supervisor (2) suffices where Cashier (1) is needed.
    return static_cast<int>(held) >= static_cast<int>(needed);
}

QString RoleName(TRole role) {
    switch (role) {
    case TRole::Anyone:
        return QStringLiteral("qualquer pessoa");
    case TRole::Cashier:
        return QStringLiteral("operador de caixa");
    case TRole::Supervisor:
        return QStringLiteral("supervisor");
    case TRole::Administrator:
        return QStringLiteral("gerente");
    }
    return QString();
}
