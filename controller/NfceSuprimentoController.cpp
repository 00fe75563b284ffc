/*
 * Registers the common entity operations under this controller's qualified name, with
 * SupervisorRead and Supervisor access.
 */
#include "controller/NfceSuprimentoController.h"

#include "controller/EntityController.h"

void TNfceSuprimentoController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TNfceSuprimentoVO>(builder, Access::SupervisorRead, Access::Supervisor).Register();
}
