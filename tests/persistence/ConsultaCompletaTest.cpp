// The complete read of a sale against a real database: the typed queries load
// the associations of all their objects at once, in a few statements, and
// build the very objects that the object-by-object loader builds.

#include <gtest/gtest.h>

#include "model/NfeCabecalhoVO.h"
#include "persistence/GenericVO.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "support/DbFixture.h"
#include "support/VendaDeTeste.h"

namespace {

const QString kBanco = QStringLiteral(QUOR_TEST_BANCO);

struct TCasoVenda {
    const char* nome;
    VendaDeTeste::TOpcoes opcoes;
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
    const int venda = VendaDeTeste::Gravar(caso.opcoes);

    const quint64 antes = Comandos();
    const std::unique_ptr<TNfeCabecalhoVO> lida =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(venda), true);
    const quint64 comandos = Comandos() - antes;
    ASSERT_TRUE(lida);
    EXPECT_LE(comandos, 20u);

    // One by one, a hundred items cost some 1,400 statements: on a server that
    // takes long, so there the small sales make the comparison.
    const bool comparar = kBanco == QLatin1String("SQLite") || caso.opcoes.Itens <= 10;
    std::unique_ptr<TVO> esperada;
    if (comparar) {
        esperada = PorObjeto(TNfeCabecalhoVO::StaticClassInfo(), venda, true);
        ASSERT_TRUE(esperada);
        EXPECT_EQ(lida->ToJSON(), esperada->ToJSON());
    }

    // The comparison holds because the rows arrived, not because both are empty.
    ASSERT_EQ(lida->ListaNfeDetalheVO->Count(), caso.opcoes.Itens);
    EXPECT_EQ(lida->NfeEmitenteVO->IdNfeCabecalho, venda);
    ASSERT_EQ(lida->ListaNfeFormaPagamentoVO->Count(), 1);
    EXPECT_FALSE((*lida->ListaNfeFormaPagamentoVO)[0]->NfceTipoPagamentoVO->Codigo.isEmpty());
    for (int i = 0; i < caso.opcoes.Itens; ++i) {
        const TNfeDetalheVO& item = *(*lida->ListaNfeDetalheVO)[i];
        EXPECT_EQ(item.NumeroItem, i + 1);
        // The lowest id of the two ICMS rows of an item, as the first row the database delivers.
        EXPECT_EQ(item.NfeDetalheImpostoIcmsVO->ValorIcms, VendaDeTeste::ValorIcms(i + 1));
        EXPECT_NE(item.NfeDetalheImpostoPisVO->Id, 0);
        const bool comMedicamento = caso.opcoes.MedicamentoNoUltimo && i == caso.opcoes.Itens - 1;
        EXPECT_EQ(item.ListaNfeDetEspecificoMedicamentoVO->Count(), comMedicamento ? 1 : 0) << "item " << i;
        EXPECT_EQ(item.ListaNfeDeclaracaoImportacaoVO->Count(), 0) << "item " << i;
        if (i == 0 && caso.opcoes.ProdutoAusente) {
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
    ASSERT_EQ(itens->Count(), caso.opcoes.Itens);
    // Apart from the medicine row, the items' own lists have no rows, so they read as the items of the
    // complete read.
    for (int i = 0; i < itens->Count(); ++i) {
        if ((*lida->ListaNfeDetalheVO)[i]->ListaNfeDetEspecificoMedicamentoVO->Count() == 0) {
            EXPECT_EQ((*itens)[i]->ToJSON(), (*lida->ListaNfeDetalheVO)[i]->ToJSON()) << "item " << i;
        }
    }
}

const TCasoVenda kCasos[] = {
    {"CemItens", {.Itens = 100, .MedicamentoNoUltimo = true}},
    {"SemItens", {.Itens = 0}},
    {"UmItem", {.Itens = 1}},
    // A to-one association without its row, and one with two rows.
    {"ProdutoAusenteEImpostoEmDobro",
     {.Itens = 3, .ProdutoAusente = true, .IcmsEmDobro = true, .MedicamentoNoUltimo = true}},
};

INSTANTIATE_TEST_SUITE_P(Vendas, ConsultaCompleta, ::testing::ValuesIn(kCasos),
                         [](const ::testing::TestParamInfo<TCasoVenda>& info) { return info.param.nome; });

}  // namespace
