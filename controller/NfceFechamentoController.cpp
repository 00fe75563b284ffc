#include "controller/NfceFechamentoController.h"

#include "controller/EntityController.h"

void TNfceFechamentoController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TNfceFechamentoVO>(builder).Register();
}
