/*
 * Exposes a sale's payments to the dispatcher. The common entity operations serve the reads, and
 * every write passes through the helpers in the local namespace. Conferir validates and normalizes
 * a payment before each insert or change. ConferirGravado loads the stored row, so the open state
 * of the sale that row belongs to decides whether a change or deletion goes ahead. InsereLista
 * stores a whole list inside one transaction, under a temporary decimal separator.
 */
#include "controller/NfeFormaPagamentoController.h"

#include "controller/EntityController.h"
#include "controller/VendaController.h"
#include "fiscal/Money.h"
#include "model/NfeFormaPagamentoVO.h"
#include "persistence/FilterBuilder.h"
#include "persistence/Transacao.h"
#include "util/FormatSettings.h"
#include "util/QuorError.h"

const QString& TNfeFormaPagamentoController::NomeQualificado() {
    static const QString nome = QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController");
    return nome;
}

void TNfeFormaPagamentoController::Register() {
    using Operacoes = TEntityOperations<TNfeFormaPagamentoVO>;
    // Reads need SupervisorRead and writes need Till access; ConsultaObjeto is not registered for
    // this controller.
    TControllerClassBuilder(NomeQualificado())
        .Method(QStringLiteral("Consulta"), &Operacoes::Consulta, Access::SupervisorRead)
        .Method(QStringLiteral("ConsultaLista"), &Operacoes::ConsultaLista, Access::SupervisorRead)
        .Method(QStringLiteral("TratarListaRetorno"), &TController::TratarListaRetorno, Access::SupervisorRead)
        .Method(QStringLiteral("Insere"), &TNfeFormaPagamentoController::Insere, Access::Till)
        .Method(QStringLiteral("Altera"), &TNfeFormaPagamentoController::Altera, Access::Till)
        .Method(QStringLiteral("Exclui"), &TNfeFormaPagamentoController::Exclui, Access::Till)
        .Method(QStringLiteral("InsereLista"), &TNfeFormaPagamentoController::InsereLista, Access::Till)
        .Register();
}

namespace NfeFormaPagamentoControllerAux {

// A payment goes to a sale that exists and is still open, for an amount in
// cents above zero; its id is the database's, whatever the caller sent.
void Conferir(TNfeFormaPagamentoVO& pPagamento) {
    // The result is unused, so this check works only by throwing, and it runs before the payment
    // is touched.
    TVendaController::VendaAberta(pPagamento.IdNfeCabecalho);
    // A zero id lets the database assign one on insert; Altera puts the caller's id back
    // afterwards.
    pPagamento.Id = 0;
    // Rounding comes before the check, so an amount that rounds down to zero is refused rather
    // than stored.
    pPagamento.Valor = Money::Round(pPagamento.Valor);
    if (pPagamento.Valor <= 0)
        throw EQuorError(QStringLiteral("O valor do pagamento deve ser maior que zero."));
    // A blank or whitespace-only reversal flag becomes N; any other value is kept as sent.
    if (pPagamento.Estorno.trimmed().isEmpty())
        pPagamento.Estorno = QStringLiteral("N");
}

// The payment stored under an id, whose sale must still be open to change it.
void ConferirGravado(int pId) {
    const std::unique_ptr<TNfeFormaPagamentoVO> gravado =
        TQuorORM::ConsultarUmObjeto<TNfeFormaPagamentoVO>(Filter::Build::c(&TNfeFormaPagamentoVO::Id) == pId, false);
    if (!gravado)
        throw EQuorError(QStringLiteral("O pagamento %1 não foi encontrado.").arg(pId));
    TVendaController::VendaAberta(gravado->IdNfeCabecalho);
}

}  // namespace NfeFormaPagamentoControllerAux

void TNfeFormaPagamentoController::Insere(TNfeFormaPagamentoVO* pObjeto) {
    NfeFormaPagamentoControllerAux::Conferir(*pObjeto);
    const int id = TQuorORM::Inserir(*pObjeto);
    TEntityOperations<TNfeFormaPagamentoVO>::DeliverStored(id);
    // As an object too: the till keeps the stored payment, whose id a removal names.
    TController::TratarRetorno(std::unique_ptr<TVO>(
        TQuorORM::ConsultarUmObjeto<TNfeFormaPagamentoVO>(Filter::Build::c(&TNfeFormaPagamentoVO::Id) == id, false)));
}

bool TNfeFormaPagamentoController::Altera(TNfeFormaPagamentoVO* pObjeto) {
    // This runs before Conferir, which zeroes the id that this lookup needs; a change must pass
    // both the stored sale's check and the new sale's check.
    NfeFormaPagamentoControllerAux::ConferirGravado(pObjeto->Id);
    const int id = pObjeto->Id;
    NfeFormaPagamentoControllerAux::Conferir(*pObjeto);
    // Restores the id that Conferir zeroed, so the common Altera updates the original row.
    pObjeto->Id = id;
    return TEntityOperations<TNfeFormaPagamentoVO>::Altera(pObjeto);
}

void TNfeFormaPagamentoController::InsereLista(TVOList* pListaObjetos) {
    // The amounts are written with "." while the list is stored; the operator
    // sees "," again afterwards, whatever happened.
    struct TSeparadorDuranteGravacao {
        // Sets ',' on exit, including when a check or an insert throws.
        TSeparadorDuranteGravacao() { SetDecimalSeparator(QLatin1Char('.')); }
        ~TSeparadorDuranteGravacao() { SetDecimalSeparator(QLatin1Char(',')); }
    } separador;

    // Declared after the separator guard, so it ends first: leaving before Commit ends it
    // uncommitted, before the separator is restored.
    TTransacao transacao;
    for (int i = 0; i < pListaObjetos->Count(); ++i) {
        auto* pagamento = dynamic_cast<TNfeFormaPagamentoVO*>(pListaObjetos->ItemAt(i));
        if (!pagamento)
            throw EQuorError(QStringLiteral("O item %1 da lista não é uma forma de pagamento.").arg(i + 1));
        NfeFormaPagamentoControllerAux::Conferir(*pagamento);
        TQuorORM::Inserir(*pagamento);
    }
    transacao.Commit();
}

bool TNfeFormaPagamentoController::Exclui(int pId) {
    NfeFormaPagamentoControllerAux::ConferirGravado(pId);
    // Only the id is set, because deletion needs nothing else from the object.
    TNfeFormaPagamentoVO pagamento;
    pagamento.Id = pId;
    return TQuorORM::Excluir(pagamento);
}
