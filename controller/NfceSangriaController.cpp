/*
 * Registers the cash withdrawal controller with the common operations only, at supervisor read and
 * write access.
 */
#include "controller/NfceSangriaController.h"

#include "controller/EntityController.h"

void TNfceSangriaController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TNfceSangriaVO>(builder, Access::SupervisorRead, Access::Supervisor).Register();
}
