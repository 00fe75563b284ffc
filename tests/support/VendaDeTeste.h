#pragma once

// A stored sale with everything a complete read brings back: its emitter, its
// customer, one payment of a payment type, and its items, each with a product
// (and the product's unit), an ICMS and a PIS row. Every scalar of every row
// has a value of its own (FillVO), so a read that drops or swaps a column
// shows. Written on the thread's connection in one transaction.

#include <vector>

#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeDestinatarioVO.h"
#include "model/NfeDetEspecificoMedicamentoVO.h"
#include "model/NfeDetalheImpostoIcmsVO.h"
#include "model/NfeDetalheImpostoPisVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeEmitenteVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/ProdutoVO.h"
#include "model/UnidadeProdutoVO.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "support/VOFill.h"

namespace VendaDeTeste {

struct TOpcoes {
    int Itens = 100;
    // The first item points at a product that no row has.
    bool ProdutoAusente = false;
    // The first item has two ICMS rows (its own ICMS value, then that value plus 1).
    bool IcmsEmDobro = false;
    // The last item has a medicine row: the one list of one item, among many items, that holds anything.
    bool MedicamentoNoUltimo = false;
};

constexpr int kProdutos = 5;
constexpr int kProdutoAusente = 999999;

// The item's ICMS value (of its first ICMS row).
inline long double ValorIcms(int numeroItem) {
    return numeroItem * 10;
}

template <class T>
std::unique_ptr<T> Novo() {
    auto objeto = std::make_unique<T>();
    FillVO(*objeto, 0);
    objeto->Id = 0;
    return objeto;
}

// The new sale's id.
inline int Gravar(const TOpcoes& opcoes) {
    TTransacao transacao;
    std::vector<int> unidades;
    for (int i = 0; i < 2; ++i) {
        auto unidade = Novo<TUnidadeProdutoVO>();
        unidade->Sigla = QStringLiteral("U%1").arg(i);
        unidades.push_back(TQuorORM::Inserir(*unidade));
    }
    std::vector<int> produtos;
    for (int i = 0; i < kProdutos; ++i) {
        auto produto = Novo<TProdutoVO>();
        produto->Nome = QStringLiteral("Produto %1").arg(i);
        produto->IdUnidadeProduto = unidades[static_cast<std::size_t>(i % 2)];
        produtos.push_back(TQuorORM::Inserir(*produto));
    }
    const int venda = TQuorORM::Inserir(*Novo<TNfeCabecalhoVO>());

    auto emitente = Novo<TNfeEmitenteVO>();
    emitente->IdNfeCabecalho = venda;
    TQuorORM::Inserir(*emitente);
    auto destinatario = Novo<TNfeDestinatarioVO>();
    destinatario->IdNfeCabecalho = venda;
    TQuorORM::Inserir(*destinatario);
    auto pagamento = Novo<TNfeFormaPagamentoVO>();
    pagamento->IdNfeCabecalho = venda;
    pagamento->IdNfceTipoPagamento = TQuorORM::Inserir(*Novo<TNfceTipoPagamentoVO>());
    TQuorORM::Inserir(*pagamento);

    for (int n = 1; n <= opcoes.Itens; ++n) {
        auto item = Novo<TNfeDetalheVO>();
        item->IdNfeCabecalho = venda;
        item->NumeroItem = n;
        item->NomeProduto = QStringLiteral("Item %1").arg(n);
        item->ValorTotal = n + 0.25L;
        item->IdProduto =
            n == 1 && opcoes.ProdutoAusente ? kProdutoAusente : produtos[static_cast<std::size_t>(n % kProdutos)];
        const int idItem = TQuorORM::Inserir(*item);
        for (int vez = 0; vez < (n == 1 && opcoes.IcmsEmDobro ? 2 : 1); ++vez) {
            auto icms = Novo<TNfeDetalheImpostoIcmsVO>();
            icms->IdNfeDetalhe = idItem;
            icms->ValorIcms = ValorIcms(n) + vez;
            TQuorORM::Inserir(*icms);
        }
        auto pis = Novo<TNfeDetalheImpostoPisVO>();
        pis->IdNfeDetalhe = idItem;
        TQuorORM::Inserir(*pis);
        if (n == opcoes.Itens && opcoes.MedicamentoNoUltimo) {
            auto medicamento = Novo<TNfeDetEspecificoMedicamentoVO>();
            medicamento->IdNfeDetalhe = idItem;
            TQuorORM::Inserir(*medicamento);
        }
    }
    transacao.Commit();
    return venda;
}

}  // namespace VendaDeTeste
