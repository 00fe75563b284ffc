#include "controller/NfceFechamentoController.h"

#include "controller/EntityController.h"

void TNfceFechamentoController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    // The cashier closes their own shift; changing a closing afterwards is the supervisor's.
    WithCommonSet<TNfceFechamentoVO>(builder, Access::Read, Access::Supervisor).Register();
}
