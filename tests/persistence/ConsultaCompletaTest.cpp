// The complete read of a sale against a real database: the typed queries load
// the associations of all their objects at once, in a few statements, and
// build the very objects that the object-by-object loader builds.

#include <gtest/gtest.h>

#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeDestinatarioVO.h"
#include "model/NfeDetalheImpostoIcmsVO.h"
#include "model/NfeDetalheImpostoPisVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeEmitenteVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/ProdutoVO.h"
#include "model/UnidadeProdutoVO.h"
#include "persistence/GenericVO.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "support/DbFixture.h"
#include "support/VOFill.h"

namespace {

const QString kBanco = QStringLiteral(QUOR_TEST_BANCO);
constexpr int kProdutos = 5;
// A product id that no row has.
constexpr int kProdutoAusente = 999999;

// What a sale carries besides its items.
struct TCasoVenda {
    const char* nome;
    int itens;
    bool produtoAusente;  // the first item points at a product that no row has
    bool icmsEmDobro;     // the first item has two tax rows where one is read
};

class ConsultaCompleta : public ::testing::TestWithParam<TCasoVenda> {
protected:
    void SetUp() override {
        try {
            FBanco = &DbFixture::Banco(kBanco);
            QStringList tabelas;
            for (const TVOClass* classe : TClassRegistry::All()) {
                if (classe->Table)
                    tabelas << classe->TableName();
            }
            // One commit for all the tables: each on its own waits for the disk.
            TTransacao transacao(FBanco->Conexao());
            FBanco->Limpar(tabelas);
            transacao.Commit();
        } catch (const EQuorError& e) {
            FAIL() << "Banco " << kBanco.toStdString() << " indisponível: " << e.Message().toStdString();
        }
    }

    // Every scalar of the object set to a value of its own, the id left to the database.
    template <class T>
    static std::unique_ptr<T> Novo() {
        auto objeto = std::make_unique<T>();
        FillVO(*objeto, 0);
        objeto->Id = 0;
        return objeto;
    }

    // A sale with its emitter, its customer, one payment of a payment type and
    // its items, each with a product (and its unit), an ICMS and a PIS row.
    int GravarVenda(const TCasoVenda& caso) {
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
        auto cabecalho = Novo<TNfeCabecalhoVO>();
        const int venda = TQuorORM::Inserir(*cabecalho);

        auto emitente = Novo<TNfeEmitenteVO>();
        emitente->IdNfeCabecalho = venda;
        TQuorORM::Inserir(*emitente);
        auto destinatario = Novo<TNfeDestinatarioVO>();
        destinatario->IdNfeCabecalho = venda;
        TQuorORM::Inserir(*destinatario);
        auto tipo = Novo<TNfceTipoPagamentoVO>();
        auto pagamento = Novo<TNfeFormaPagamentoVO>();
        pagamento->IdNfeCabecalho = venda;
        pagamento->IdNfceTipoPagamento = TQuorORM::Inserir(*tipo);
        TQuorORM::Inserir(*pagamento);

        for (int n = 1; n <= caso.itens; ++n) {
            auto item = Novo<TNfeDetalheVO>();
            item->IdNfeCabecalho = venda;
            item->NumeroItem = n;
            item->NomeProduto = QStringLiteral("Item %1").arg(n);
            item->ValorTotal = n + 0.25L;
            item->IdProduto =
                n == 1 && caso.produtoAusente ? kProdutoAusente : produtos[static_cast<std::size_t>(n % kProdutos)];
            const int idItem = TQuorORM::Inserir(*item);
            for (int vez = 0; vez < (n == 1 && caso.icmsEmDobro ? 2 : 1); ++vez) {
                auto icms = Novo<TNfeDetalheImpostoIcmsVO>();
                icms->IdNfeDetalhe = idItem;
                icms->ValorIcms = n * 10 + vez;
                TQuorORM::Inserir(*icms);
            }
            auto pis = Novo<TNfeDetalheImpostoPisVO>();
            pis->IdNfeDetalhe = idItem;
            TQuorORM::Inserir(*pis);
        }
        transacao.Commit();
        return venda;
    }

    // The object as the object-by-object loader builds it.
    static std::unique_ptr<TVO> PorObjeto(const TVOClass& classe, int id, bool completa) {
        std::unique_ptr<TVO> objeto;
        {
            std::unique_ptr<TDBXReader> reader = TQuorORM::Consultar(classe, QStringLiteral("ID = %1").arg(id), "0");
            if (!reader->Next())
                return nullptr;
            objeto = GenericVO::FromDBXReader(classe, *reader);
        }
        TQuorORM::SetConsultaCompleta(completa);
        TQuorORM::PopularObjetosRelacionados(*objeto);
        return objeto;
    }

    quint64 Comandos() { return FBanco->Conexao().ComandosExecutados(); }

    DbFixture::TBanco* FBanco = nullptr;
};

TEST_P(ConsultaCompleta, PoucosComandosEObjetosIguaisAosDoCarregamentoPorObjeto) {
    const TCasoVenda& caso = GetParam();
    const int venda = GravarVenda(caso);

    const quint64 antes = Comandos();
    const std::unique_ptr<TNfeCabecalhoVO> lida =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(venda), true);
    const quint64 comandos = Comandos() - antes;
    ASSERT_TRUE(lida);
    EXPECT_LE(comandos, 20u);

    const std::unique_ptr<TVO> esperada = PorObjeto(TNfeCabecalhoVO::StaticClassInfo(), venda, true);
    ASSERT_TRUE(esperada);
    EXPECT_EQ(lida->ToJSON(), esperada->ToJSON());

    // The comparison holds because the rows arrived, not because both are empty.
    ASSERT_EQ(lida->ListaNfeDetalheVO->Count(), caso.itens);
    EXPECT_EQ(lida->NfeEmitenteVO->IdNfeCabecalho, venda);
    ASSERT_EQ(lida->ListaNfeFormaPagamentoVO->Count(), 1);
    EXPECT_FALSE((*lida->ListaNfeFormaPagamentoVO)[0]->NfceTipoPagamentoVO->Codigo.isEmpty());
    for (int i = 0; i < caso.itens; ++i) {
        const TNfeDetalheVO& item = *(*lida->ListaNfeDetalheVO)[i];
        EXPECT_EQ(item.NumeroItem, i + 1);
        EXPECT_EQ(item.NfeDetalheImpostoIcmsVO->ValorIcms, (i + 1) * 10);
        EXPECT_NE(item.NfeDetalheImpostoPisVO->Id, 0);
        if (i == 0 && caso.produtoAusente) {
            EXPECT_EQ(item.ProdutoVO->Id, 0);
            EXPECT_TRUE(item.ProdutoVO->UnidadeProdutoVO->Sigla.isEmpty());
        } else {
            EXPECT_EQ(item.ProdutoVO->Id, item.IdProduto);
            EXPECT_EQ(item.ProdutoVO->UnidadeProdutoVO->Id, item.ProdutoVO->IdUnidadeProduto);
        }
    }

    // The DANFE's read: the items alone, with their to-one records and without lists.
    const quint64 antesItens = Comandos();
    const auto itens =
        TQuorORM::ConsultarLista<TNfeDetalheVO>(QStringLiteral("ID_NFE_CABECALHO = %1").arg(venda), "-1", false);
    EXPECT_LE(Comandos() - antesItens, 2u);
    ASSERT_EQ(itens->Count(), caso.itens);
    // The items' own lists have no rows here, so they read as the items of the sale read one by one.
    const auto& esperados = *static_cast<const TNfeCabecalhoVO&>(*esperada).ListaNfeDetalheVO;
    for (int i = 0; i < itens->Count(); ++i)
        EXPECT_EQ((*itens)[i]->ToJSON(), esperados[i]->ToJSON()) << "item " << i;
}

const TCasoVenda kCasos[] = {
    {"CemItens", 100, false, false},    {"SemItens", 0, false, false},      {"UmItem", 1, false, false},
    {"ProdutoAusente", 3, true, false}, {"ImpostoEmDobro", 2, false, true},
};

INSTANTIATE_TEST_SUITE_P(Vendas, ConsultaCompleta, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<TCasoVenda>& info) { return info.param.nome; });

}  // namespace
