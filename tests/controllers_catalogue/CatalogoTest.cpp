/*
 * Tests controllers, reached through the generic TController dispatcher and called directly,
 * against a fresh database per test from the TesteCatalogo fixture. It covers product lookup by an
 * id text, the invoice numbering that moves a row forward on every query, a company's principal
 * address, and Exclui and Insere where controllers differ. Controllers are named by "Unit.Class"
 * strings, which the dispatcher uses to find them. Each test checks the returned object, the rows
 * left behind (read with raw SQL) and the boxes the recording error box captured.
 */
#include <gtest/gtest.h>

#include "CatalogoFixture.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeFormaPagamentoVO.h"
#include "model/NfeNumeroVO.h"
#include "model/ProdutoVO.h"
#include "model/VendedorVO.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"

namespace {

using Catalogo::TesteCatalogo;

// Registered controller names in "Unit.Class" form; the dispatcher looks controllers up by these
// strings.
const QString kProduto = QStringLiteral("ProdutoController.TProdutoController");
const QString kNumero = QStringLiteral("NfeNumeroController.TNfeNumeroController");
const QString kEndereco = QStringLiteral("EmpresaEnderecoController.TEmpresaEnderecoController");
const QString kVendedor = QStringLiteral("VendedorController.TVendedorController");
const QString kFormaPagamento = QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController");

// ---- the product of a new item ------------------------------------------------

class ConsultaPorTipo : public TesteCatalogo {
protected:
    // The base SetUp runs first. Both products use unit 3, whose row gets the sigla KG that a
    // complete read brings along with the product.
    void SetUp() override {
        TesteCatalogo::SetUp();
        for (const auto& [id, nome] : {std::pair{15, "Quinze"}, std::pair{16, "Dezesseis"}}) {
            TProdutoVO produto;
            produto.Id = id;
            produto.Nome = QString::fromLatin1(nome);
            produto.IdUnidadeProduto = 3;
            TQuorORM::Inserir(produto);
        }
        banco.Sql(QStringLiteral("INSERT INTO UNIDADE_PRODUTO (ID, SIGLA) VALUES (3, 'KG')"));
    }
};

// Only the text before the first '|' counts. It must be an integer, and surrounding double quotes
// are accepted. Anything else, including "1e1", "15.0", an empty first piece or SQL fragments,
// yields no product.
TEST_F(ConsultaPorTipo, OnlyTheFirstPieceCountsAndNoPieceChangesTheQuery) {
    struct TCaso {
        const char* Filtro;
        int Esperado;  // 0: no product
    };
    const TCaso casos[] = {
        {"15", 15},
        {"15|x", 15},
        {"16|15", 16},
        {"\"15\"|x", 15},
        {"99", 0},
        {"x", 0},
        {"|15", 0},
        {"1e1", 0},
        {"15.0", 0},
        // Texts that would widen, break or extend a condition built by pasting.
        {"0 OR 1=1", 0},
        {"0OR1=1", 0},
        {"15' OR '1'='1", 0},
        {"0') OR ('1'='1", 0},
        {"0'||'", 0},
        {"x\" OR \"1\"=\"1", 0},
        {"15;DELETE FROM PRODUTO", 0},
        {"15--", 0},
        {"ID", 0},
        {"[ID]", 0},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Filtro);
        // BuscarObjetoAs runs the method through the dispatcher and casts the result to a product,
        // or gives null.
        auto produto = TController::BuscarObjetoAs<TProdutoVO>(kProduto, QStringLiteral("ConsultaPorTipo"),
                                                               {QString::fromUtf8(caso.Filtro)}, QStringLiteral("GET"));
        if (caso.Esperado == 0) {
            EXPECT_EQ(produto, nullptr);
        } else {
            ASSERT_NE(produto, nullptr);
            EXPECT_EQ(produto->Id, caso.Esperado);
            // Read complete: the unit comes with it.
            EXPECT_EQ(produto->UnidadeProdutoVO->Sigla, QStringLiteral("KG"));
        }
        // A text that matches nothing, or is not a number, is not an error: there is no box, only
        // null.
        EXPECT_TRUE(box.Empty());
        // The product count stays at 2 after every case, so none of the texts added or removed
        // rows.
        EXPECT_EQ(banco.Contar(QStringLiteral("PRODUTO")), 2);
    }
}

TEST_F(ConsultaPorTipo, AnEmptyTextHasNoIdAndFails) {
    // An empty first piece has no id at all. Unlike "x", it shows one box that mentions the
    // product code.
    EXPECT_EQ(
        TController::BuscarObjeto(kProduto, QStringLiteral("ConsultaPorTipo"), {QString()}, QStringLiteral("GET")),
        nullptr);
    EXPECT_TRUE(ErroUnico().contains(QStringLiteral("código do produto")));
}

TEST_F(ConsultaPorTipo, ProdutoLeavesTheProductInTheReturnSlot) {
    // Produto takes a filter condition. With the result kind "Objeto", the product is left in the
    // return slot, and TakeObjetoRetorno hands it over to the caller.
    TController::ExecutarMetodo(kProduto, QStringLiteral("Produto"), {QStringLiteral("NOME = 'Dezesseis'")},
                                QStringLiteral("GET"), QStringLiteral("Objeto"));
    std::unique_ptr<TVO> objeto = TController::TakeObjetoRetorno();
    auto* produto = dynamic_cast<TProdutoVO*>(objeto.get());
    ASSERT_NE(produto, nullptr);
    EXPECT_EQ(produto->Id, 16);
    EXPECT_TRUE(box.Empty());
}

// ---- the invoice numbering ---------------------------------------------------------

using Numeracao = TesteCatalogo;

// On an empty table the query itself creates the row with number 1, series 001 and company 1.
// Every later call moves that same row forward, whatever filter matches it.
TEST_F(Numeracao, EmptyTableGivesOneThenEachCallTheNextNumber) {
    struct TPasso {
        const char* Filtro;
        int Numero;
    };
    const TPasso passos[] = {{"1=1", 1}, {"1=1", 2}, {"ID>0", 3}, {"1=1", 4}};
    int idDaLinha = 0;
    for (const TPasso& passo : passos) {
        SCOPED_TRACE(passo.Numero);
        auto numeracao = TController::BuscarObjetoAs<TNfeNumeroVO>(
            kNumero, QStringLiteral("ConsultaObjeto"), {QString::fromLatin1(passo.Filtro)}, QStringLiteral("GET"));
        ASSERT_NE(numeracao, nullptr);
        EXPECT_EQ(numeracao->Numero, passo.Numero);
        EXPECT_EQ(numeracao->Serie, QStringLiteral("001"));
        EXPECT_EQ(numeracao->IdEmpresa, 1);
        // The id from the first call is kept, so every later call must answer with that same row.
        if (idDaLinha == 0)
            idDaLinha = numeracao->Id;
        EXPECT_EQ(numeracao->Id, idDaLinha);
        EXPECT_EQ(banco.Contar(QStringLiteral("NFE_NUMERO")), 1);
        EXPECT_EQ(banco.Valor(QStringLiteral("SELECT NUMERO FROM NFE_NUMERO")).toInt(), passo.Numero);
    }
    EXPECT_TRUE(box.Empty());
}

// An unknown column makes the database reject the filter. This shows a box and leaves the empty
// table without a row, unlike the "1=1" case.
TEST_F(Numeracao, AFilterTheDatabaseRefusesFailsAndCreatesNoRow) {
    EXPECT_EQ(TController::BuscarObjeto(kNumero, QStringLiteral("ConsultaObjeto"), {QStringLiteral("SEM_COLUNA = 1")},
                                        QStringLiteral("GET")),
              nullptr);
    EXPECT_FALSE(box.Empty());
    EXPECT_EQ(banco.Contar(QStringLiteral("NFE_NUMERO")), 0);
}

// Two numberings (series 001 at 10, series 002 at 20): a call moves only the
// row its filter chooses and answers with that row; a filter that matches no
// row fails and creates none, since a new row would give number 1 again.
TEST_F(Numeracao, OnlyTheChosenRowMovesAndAnUnmatchedFilterCreatesNothing) {
    banco.Sql(QStringLiteral("INSERT INTO NFE_NUMERO (ID_EMPRESA, SERIE, NUMERO) VALUES (1, '001', 10)"));
    banco.Sql(QStringLiteral("INSERT INTO NFE_NUMERO (ID_EMPRESA, SERIE, NUMERO) VALUES (1, '002', 20)"));
    const auto numeros = [&] {
        return banco.Linhas(QStringLiteral("SELECT SERIE, NUMERO FROM NFE_NUMERO ORDER BY SERIE"));
    };
    struct TPasso {
        const char* Filtro;
        const char* Serie;  // nullptr: the call fails
        int Numero001;
        int Numero002;
    };
    // Traced from 10 and 20: '002' gives 21, '001' gives 11, '003' and ID=-7 match nothing and
    // fail with both numbers unchanged, and '002' again gives 22.
    const TPasso passos[] = {
        {"SERIE = '002'", "002", 10, 21}, {"SERIE = '001'", "001", 11, 21}, {"SERIE = '003'", nullptr, 11, 21},
        {"ID = -7", nullptr, 11, 21},     {"SERIE = '002'", "002", 11, 22},
    };
    for (const TPasso& passo : passos) {
        SCOPED_TRACE(passo.Filtro);
        // The box is cleared for each step, so ErroUnico counts only that step's box.
        box.Clear();
        auto numeracao = TController::BuscarObjetoAs<TNfeNumeroVO>(
            kNumero, QStringLiteral("ConsultaObjeto"), {QString::fromLatin1(passo.Filtro)}, QStringLiteral("GET"));
        if (passo.Serie) {
            ASSERT_NE(numeracao, nullptr);
            EXPECT_EQ(numeracao->Serie, QString::fromLatin1(passo.Serie));
            // The third character of the series, '1' or '2', picks which expected number applies.
            EXPECT_EQ(numeracao->Numero, passo.Serie[2] == '1' ? passo.Numero001 : passo.Numero002);
            EXPECT_TRUE(box.Empty());
        } else {
            EXPECT_EQ(numeracao, nullptr);
            EXPECT_TRUE(ErroUnico().contains(QStringLiteral("Nenhuma numeração")));
        }
        const std::vector<QVariantList> linhas = numeros();
        ASSERT_EQ(linhas.size(), 2u);
        EXPECT_EQ(linhas[0].at(1).toInt(), passo.Numero001);
        EXPECT_EQ(linhas[1].at(1).toInt(), passo.Numero002);
    }
}

TEST_F(Numeracao, InsideACallersTransactionTheNumberIsTakenInIt) {
    {
        // The controller works inside this open transaction. It ends without a commit, so both
        // increments and the row created by the first call are rolled back, leaving zero rows.
        TTransacao externa;
        EXPECT_EQ(TNfeNumeroController::ConsultaObjeto(QStringLiteral("1=1"))->Numero, 1);
        EXPECT_EQ(TNfeNumeroController::ConsultaObjeto(QStringLiteral("1=1"))->Numero, 2);
        // Not committed: both numbers go back.
    }
    EXPECT_EQ(banco.Contar(QStringLiteral("NFE_NUMERO")), 0);
}

// ---- the common operations where they differ by controller ----------------------------

TEST_F(TesteCatalogo, PrincipalAddressOfACompany) {
    // Company 1 has a non-principal address and a principal one; company 2 has only a principal
    // one.
    struct TEndereco {
        int Empresa;
        const char* Principal;
        const char* Logradouro;
    };
    for (const TEndereco& e : {TEndereco{1, "N", "Rua A"}, TEndereco{1, "S", "Rua B"}, TEndereco{2, "S", "Rua C"}}) {
        TEmpresaEnderecoVO endereco;
        endereco.IdEmpresa = e.Empresa;
        endereco.Principal = QString::fromLatin1(e.Principal);
        endereco.Logradouro = QString::fromLatin1(e.Logradouro);
        TQuorORM::Inserir(endereco);
    }
    struct TCaso {
        const char* Filtro;
        const char* Logradouro;  // nullptr: none
    };
    for (const TCaso& caso :
         {TCaso{"PRINCIPAL='S' AND ID_EMPRESA=1", "Rua B"}, TCaso{"PRINCIPAL='S' AND ID_EMPRESA=2", "Rua C"},
          TCaso{"PRINCIPAL='S' AND ID_EMPRESA=3", nullptr}}) {
        SCOPED_TRACE(caso.Filtro);
        // ConsultaObjeto answers with the one address that matches, and with null when none does.
        auto endereco = TEmpresaEnderecoController::ConsultaObjeto(QString::fromLatin1(caso.Filtro));
        if (!caso.Logradouro) {
            EXPECT_EQ(endereco, nullptr);
            continue;
        }
        ASSERT_NE(endereco, nullptr);
        EXPECT_EQ(endereco->Logradouro, QString::fromLatin1(caso.Logradouro));
    }
}

// The payments' Exclui leaves the flag slot alone; the common one fills it.
TEST_F(TesteCatalogo, ExcluiDeletesAndOnlyTheCommonOneSetsTheFlag) {
    // Controlador refers to the file's constant name strings.
    struct TCaso {
        const QString& Controlador;
        const char* Tabela;
        bool FlagPreenchida;
    };
    const TCaso casos[] = {{kVendedor, "VENDEDOR", true}, {kFormaPagamento, "NFE_FORMA_PAGAMENTO", false}};
    // A payment belongs to a sale, which must still be open for it to be deleted.
    const int venda = TQuorORM::Inserir(TNfeCabecalhoVO());
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Tabela);
        const QString tabela = QString::fromLatin1(caso.Tabela);
        const bool pagamento = tabela == QLatin1String("NFE_FORMA_PAGAMENTO");
        // Rows 5 and 6 are created; payments also need the sale id column filled.
        for (int id : {5, 6})
            banco.Sql(pagamento ? QStringLiteral("INSERT INTO %1 (ID, ID_NFE_CABECALHO) VALUES (%2, %3)")
                                      .arg(tabela)
                                      .arg(id)
                                      .arg(venda)
                                : QStringLiteral("INSERT INTO %1 (ID) VALUES (%2)").arg(tabela).arg(id));
        // The flag is reset to false first, so a true afterwards can only come from this Exclui.
        TController::TratarRetorno(false);
        // No result kind: a "Boolean" call would have the dispatcher answer with the operation's own result.
        TController::ExecutarMetodo(caso.Controlador, QStringLiteral("Exclui"), {5}, QStringLiteral("DELETE"),
                                    QString());
        EXPECT_EQ(TController::RetornoBoolean(), caso.FlagPreenchida);
        // Only row 6 remains, so Exclui deleted exactly the row with the given id.
        EXPECT_EQ(banco.Valor(QStringLiteral("SELECT ID FROM %1").arg(tabela)).toInt(), 6);
        EXPECT_EQ(banco.Contar(tabela), 1);
    }
    EXPECT_TRUE(box.Empty());
}

// The payment screen stores one payment at a time, as the dispatcher's caller does.
TEST_F(TesteCatalogo, PaymentInsereStoresTheRecord) {
    const int venda = TQuorORM::Inserir(TNfeCabecalhoVO());
    TNfeFormaPagamentoVO pagamento;
    pagamento.IdNfeCabecalho = venda;
    pagamento.IdNfceTipoPagamento = 2;
    pagamento.Forma = QStringLiteral("01");
    pagamento.Valor = 19.9L;
    // The record travels as an object pointer; "Boolean" asks for a boolean result.
    TController::ExecutarMetodo(kFormaPagamento, QStringLiteral("Insere"), {&pagamento}, QStringLiteral("PUT"),
                                QStringLiteral("Boolean"));
    EXPECT_TRUE(box.Empty());
    const std::vector<QVariantList> linhas = banco.Linhas(
        QStringLiteral("SELECT ID_NFE_CABECALHO, ID_NFCE_TIPO_PAGAMENTO, FORMA, VALOR FROM NFE_FORMA_PAGAMENTO"));
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0][0].toInt(), venda);
    EXPECT_EQ(linhas[0][1].toInt(), 2);
    EXPECT_EQ(linhas[0][2].toString(), QStringLiteral("01"));
    // Decimal renders the stored value as text with a dot, here 19.9.
    EXPECT_EQ(Catalogo::TBancoNovo::Decimal(linhas[0][3]), QStringLiteral("19.9"));
}

}  // namespace
