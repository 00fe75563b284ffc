#pragma once

// Decimal places that the sale screen copies from the till configuration at start-up.
// Per thread for the same reason as the decimal separator: each server worker serves its own till.
// constinit lets readers in other files skip the thread-local initialisation check.
extern thread_local constinit int CasasDecimaisQuantidade;
extern thread_local constinit int CasasDecimaisValor;
