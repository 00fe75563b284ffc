/*
 * Registers the movement controller with the common operations, plus IniciaMovimento at till
 * access, which stores a movement and hands it back as read from the database.
 */
#include "controller/NfceMovimentoController.h"

#include "controller/EntityController.h"
#include "persistence/QuorORM.h"

void TNfceMovimentoController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TNfceMovimentoVO>(builder, Access::Read, Access::Supervisor)
        .Method(QStringLiteral("IniciaMovimento"), &TNfceMovimentoController::IniciaMovimento, Access::Till)
        .Register();
}

void TNfceMovimentoController::IniciaMovimento(TNfceMovimentoVO* pObjeto) {
    // The read-back below filters on the id that Inserir returns.
    const int id = TQuorORM::Inserir(*pObjeto);
    using namespace Filter::Build;
    TratarRetorno(
        std::unique_ptr<TVO>(TQuorORM::ConsultarUmObjeto<TNfceMovimentoVO>(c(&TNfceMovimentoVO::Id) == id, true)));
}
