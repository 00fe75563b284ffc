#include "controller/NfceTipoPagamentoController.h"

#include "controller/EntityController.h"
#include "persistence/QuorORM.h"

void TNfceTipoPagamentoController::Register() {
    using Operacoes = TEntityOperations<TNfceTipoPagamentoVO>;
    TControllerClassBuilder(NomeQualificado())
        .Method(QStringLiteral("Consulta"), &Operacoes::Consulta)
        .Method(QStringLiteral("ConsultaLista"), &Operacoes::ConsultaLista)
        .Method(QStringLiteral("TratarListaRetorno"), &TController::TratarListaRetorno)
        .Method(QStringLiteral("NfceTipoPagamento"), &TNfceTipoPagamentoController::NfceTipoPagamento)
        .Register();
}

void TNfceTipoPagamentoController::NfceTipoPagamento(const QString& pFiltro) {
    TratarRetorno(std::unique_ptr<TVO>(TQuorORM::ConsultarUmObjeto<TNfceTipoPagamentoVO>(pFiltro, true)));
}
