#pragma once

#include <QString>

// Who may call an operation through the application server, and whether the
// operation changes stored data. Each operation states its access where it is
// registered (TControllerClassBuilder::Method), and the server's front checks
// it before the call; nothing else decides who may do what.
//
// The roles come from the operator's authorization level: "G" (the manager)
// administers the store, "S" supervises the tills, any other level works a
// till. A till's own sale and the reads that it needs are open to every
// cashier, and on loopback without --require-login to an unbound session too
// (the demo). Supervisor and administrator operations always need a login.
enum class TRole { Anyone, Cashier, Supervisor, Administrator };

struct TAccess {
    TRole Role = TRole::Administrator;
    // A write is never served on GET: a link or an image tag can make a GET.
    bool Writes = true;
    // The operation checks a password: login attempts are throttled and the
    // session that makes a successful one is bound to its operator.
    bool ChecksPassword = false;
};

namespace Access {
// Reads of the catalogue, the till's configuration and the caller's own sale.
inline constexpr TAccess Read{TRole::Cashier, false};
// The till's own work: its sale, its payments, its shift.
inline constexpr TAccess Till{TRole::Cashier, true};
// Reads that only a supervisor makes (every till's payments, for instance).
inline constexpr TAccess SupervisorRead{TRole::Supervisor, false};
// Discounts past the limit, cash drops and supplies, voids after closing.
inline constexpr TAccess Supervisor{TRole::Supervisor, true};
// A supervisor's approval given at a cashier's till: the cashier's session
// calls, and the supervisor's password is what is checked (and throttled).
inline constexpr TAccess SupervisorApproval{TRole::Cashier, true, true};
// What only the store's administrator reads: operators, the issuer's fiscal settings.
inline constexpr TAccess AdministratorRead{TRole::Administrator, false};
// The catalogue, operators, configuration, certificate.
inline constexpr TAccess Administrator{TRole::Administrator, true};
// The login: no session yet; the password is what is checked.
inline constexpr TAccess Login{TRole::Anyone, false, true};
// An operator's own password change, proved by the current password.
inline constexpr TAccess OwnPassword{TRole::Anyone, true, true};
}  // namespace Access

// The role of an operator's authorization level (NfceOperadorVO::NivelAutorizacao).
TRole RoleOfLevel(const QString& level);
// Whether a caller of role `held` may run an operation that needs `needed`.
bool RoleSuffices(TRole held, TRole needed);
// The role's name for messages, in the store's words.
QString RoleName(TRole role);
