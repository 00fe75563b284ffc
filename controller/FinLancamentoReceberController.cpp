#include "controller/FinLancamentoReceberController.h"

#include "controller/EntityController.h"
#include "persistence/Transacao.h"

const QString& TFinLancamentoReceberController::NomeQualificado() {
    static const QString nome = QStringLiteral("FinLancamentoReceberController.TFinLancamentoReceberController");
    return nome;
}

void TFinLancamentoReceberController::Register() {
    TControllerClassBuilder builder(NomeQualificado());
    WithCommonSet<TFinLancamentoReceberVO>(builder)
        .Method(QStringLiteral("Insere"), &TFinLancamentoReceberController::Insere)
        .Register();
}

void TFinLancamentoReceberController::Insere(TFinLancamentoReceberVO* pObjeto) {
    int id = 0;
    {
        TTransacao transacao;
        id = TQuorORM::Inserir(*pObjeto);
        if (pObjeto->ListaParcelaReceberVO) {
            for (TFinParcelaReceberVO* parcela : *pObjeto->ListaParcelaReceberVO) {
                parcela->IdFinLancamentoReceber = id;
                TQuorORM::Inserir(*parcela);
            }
        }
        transacao.Commit();
    }
    TEntityOperations<TFinLancamentoReceberVO>::DeliverStored(id);
}
