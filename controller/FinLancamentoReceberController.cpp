/*
 * Registers the receivables controller with the common set, reads for supervisors and writes for
 * administrators, then names Insere a second time with till access and this module's own method.
 * That Insere stores the receivable and each instalment under the new id in one transaction.
 */
#include "controller/FinLancamentoReceberController.h"

#include "controller/EntityController.h"
#include "persistence/Transacao.h"

const QString& TFinLancamentoReceberController::NomeQualificado() {
    static const QString nome = QStringLiteral("FinLancamentoReceberController.TFinLancamentoReceberController");
    return nome;
}

void TFinLancamentoReceberController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    // The till records a sale on credit; anything else on receivables is the office's.
    WithCommonSet<TFinLancamentoReceberVO>(builder, Access::SupervisorRead, Access::Administrator)
        .Method(QStringLiteral("Insere"), &TFinLancamentoReceberController::Insere, Access::Till)
        .Register();
}

void TFinLancamentoReceberController::Insere(TFinLancamentoReceberVO* pObjeto) {
    int id = 0;
    {
        TTransacao transacao;
        id = TQuorORM::Inserir(*pObjeto);
        // Without an instalment list, only the receivable itself is stored.
        if (pObjeto->ListaParcelaReceberVO) {
            for (TFinParcelaReceberVO* parcela : *pObjeto->ListaParcelaReceberVO) {
                parcela->IdFinLancamentoReceber = id;
                TQuorORM::Inserir(*parcela);
            }
        }
        transacao.Commit();
    }
    // Runs after the transaction block has closed, so the dataset receives the row only once the
    // commit has been made.
    TEntityOperations<TFinLancamentoReceberVO>::DeliverStored(id);
}
