#include "controller/NfeFormaPagamentoController.h"

#include "controller/EntityController.h"
#include "model/NfeFormaPagamentoVO.h"
#include "persistence/Transacao.h"
#include "util/FormatSettings.h"
#include "util/QuorError.h"

const QString& TNfeFormaPagamentoController::NomeQualificado() {
    static const QString nome = QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController");
    return nome;
}

void TNfeFormaPagamentoController::Register() {
    using Operacoes = TEntityOperations<TNfeFormaPagamentoVO>;
    TControllerClassBuilder(NomeQualificado())
        .Method(QStringLiteral("Consulta"), &Operacoes::Consulta)
        .Method(QStringLiteral("ConsultaLista"), &Operacoes::ConsultaLista)
        .Method(QStringLiteral("TratarListaRetorno"), &TController::TratarListaRetorno)
        .Method(QStringLiteral("Insere"), &Operacoes::Insere)
        .Method(QStringLiteral("Altera"), &Operacoes::Altera)
        .Method(QStringLiteral("Exclui"), &TNfeFormaPagamentoController::Exclui)
        .Method(QStringLiteral("InsereLista"), &TNfeFormaPagamentoController::InsereLista)
        .Register();
}

void TNfeFormaPagamentoController::InsereLista(TVOList* pListaObjetos) {
    // The amounts are written with "." while the list is stored; the operator
    // sees "," again afterwards, whatever happened.
    struct TSeparadorDuranteGravacao {
        TSeparadorDuranteGravacao() { SetDecimalSeparator(QLatin1Char('.')); }
        ~TSeparadorDuranteGravacao() { SetDecimalSeparator(QLatin1Char(',')); }
    } separador;

    TTransacao transacao;
    for (int i = 0; i < pListaObjetos->Count(); ++i) {
        const auto* pagamento = dynamic_cast<const TNfeFormaPagamentoVO*>(pListaObjetos->ItemAt(i));
        if (!pagamento)
            throw EQuorError(QStringLiteral("O item %1 da lista não é uma forma de pagamento.").arg(i + 1));
        TQuorORM::Inserir(*pagamento);
    }
    transacao.Commit();
}

bool TNfeFormaPagamentoController::Exclui(int pId) {
    TNfeFormaPagamentoVO pagamento;
    pagamento.Id = pId;
    return TQuorORM::Excluir(pagamento);
}
