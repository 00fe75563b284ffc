/*
 * Registers the common entity operations for till turns, with Read and Administrator access.
 */
#include "controller/NfceTurnoController.h"

#include "controller/EntityController.h"

void TNfceTurnoController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TNfceTurnoVO>(builder, Access::Read, Access::Administrator).Register();
}
