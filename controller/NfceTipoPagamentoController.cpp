/*
 * Registers a read-only payment-type controller with the common queries and list delivery, plus
 * NfceTipoPagamento, every method at Read access.
 */
#include "controller/NfceTipoPagamentoController.h"

#include "controller/EntityController.h"
#include "persistence/QuorORM.h"

void TNfceTipoPagamentoController::Register() {
    using Operacoes = TEntityOperations<TNfceTipoPagamentoVO>;
    TControllerClassBuilder(NomeQualificado())
        .Method(QStringLiteral("Consulta"), &Operacoes::Consulta, Access::Read)
        .Method(QStringLiteral("ConsultaLista"), &Operacoes::ConsultaLista, Access::Read)
        .Method(QStringLiteral("TratarListaRetorno"), &TController::TratarListaRetorno, Access::Read)
        .Method(QStringLiteral("NfceTipoPagamento"), &TNfceTipoPagamentoController::NfceTipoPagamento, Access::Read)
        .Register();
}

void TNfceTipoPagamentoController::NfceTipoPagamento(const QString& pFiltro) {
    // The mapper's first match for the caller's filter, or null when none matches, passes as a TVO
    // to TratarRetorno.
    TratarRetorno(std::unique_ptr<TVO>(TQuorORM::ConsultarUmObjeto<TNfceTipoPagamentoVO>(pFiltro, true)));
}
