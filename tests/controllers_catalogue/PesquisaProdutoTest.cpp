// The till's reads of the catalogue: a product by the code scanned or typed,
// by a scale's code, and the picker's search a page at a time, through the
// dispatcher as the client calls them.
#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "CatalogoFixture.h"
#include "model/ProdutoVO.h"
#include "model/UnidadeProdutoVO.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"

namespace {

using Catalogo::TesteCatalogo;

const QString kProduto = QStringLiteral("ProdutoController.TProdutoController");
constexpr int kPagina = TProdutoController::TamanhoPagina;
// "ITEM 001" ... "ITEM 120": two full pages and a short one.
constexpr int kItens = 2 * kPagina + 20;

struct TProdutoTeste {
    int Id;
    const char* Nome;
    const char* Gtin;
    const char* CodigoInterno;
    int Balanca;
    const char* Excluido;
    const char* Inativo;
};

// Names in capitals and ASCII, whose order is the same in every kind's collation,
// except the one that shows that the name is matched in any case.
const TProdutoTeste kCatalogo[] = {
    {1, "ARROZ TIPO 1", "7891000100103", "000101", 0, "N", "N"},
    {2, "arroz integral", "7891000100110", "000102", 0, "N", "N"},
    {3, "FEIJAO INATIVO", "7891000100127", "000103", 43, "N", "S"},
    {4, "FEIJAO EXCLUIDO", "7891000100134", "000104", 44, "S", "N"},
    // The same GTIN as an excluded record of it: the product sold is the active one.
    {5, "CAFE ANTIGO", "7891000100141", "000105", 0, "S", "N"},
    {6, "CAFE 500G", "7891000100141", "000106", 0, "N", "N"},
    // An internal code that is another product's GTIN: the GTIN wins.
    {7, "ACUCAR 1KG", "7891000100158", "7891000100103", 0, "N", "N"},
    {8, "BANANA PRATA", "", "2001", 42, "N", "N"},
    {9, "SABAO 50% OFF", "7891000100165", "000109", 0, "N", "N"},
    {10, "SABAO 500G", "7891000100172", "000110", 0, "N", "N"},
    {11, "COD_X", "7891000100189", "000111", 0, "N", "N"},
    {12, "CODEX", "7891000100196", "000112", 0, "N", "N"},
    {13, "PROMO!", "7891000100202", "000113", 0, "N", "N"},
    {14, "PROMO", "7891000100219", "000114", 0, "N", "N"},
};

class PesquisaProduto : public TesteCatalogo {
protected:
    void SetUp() override {
        TesteCatalogo::SetUp();
        banco.Sql(QStringLiteral("INSERT INTO UNIDADE_PRODUTO (ID, SIGLA, PODE_FRACIONAR) VALUES (3, 'KG', 'S')"));
        TTransacao transacao;
        for (const TProdutoTeste& linha : kCatalogo) {
            TProdutoVO produto;
            produto.Id = linha.Id;
            produto.Nome = QString::fromUtf8(linha.Nome);
            produto.Gtin = QString::fromUtf8(linha.Gtin);
            produto.CodigoInterno = QString::fromUtf8(linha.CodigoInterno);
            produto.CodigoBalanca = linha.Balanca;
            produto.Excluido = QString::fromUtf8(linha.Excluido);
            produto.Inativo = QString::fromUtf8(linha.Inativo);
            produto.IdUnidadeProduto = 3;
            TQuorORM::Inserir(produto);
        }
        // The higher the number, the lower the id: the name orders the pages, not the id.
        for (int i = kItens; i >= 1; --i) {
            TProdutoVO produto;
            produto.Id = 100 + kItens - i;
            produto.Nome = QStringLiteral("ITEM %1").arg(i, 3, 10, QLatin1Char('0'));
            produto.Gtin = QStringLiteral("789200%1").arg(i, 7, 10, QLatin1Char('0'));
            produto.Excluido = QStringLiteral("N");
            produto.Inativo = QStringLiteral("N");
            TQuorORM::Inserir(produto);
        }
        transacao.Commit();
        // Flags never set, as rows that other programs stored may have them.
        banco.Sql(QStringLiteral("INSERT INTO PRODUTO (ID, NOME, GTIN, EXCLUIDO, INATIVO, CODIGO_BALANCA) "
                                 "VALUES (15, 'SEM MARCAS', '7891000100226', NULL, NULL, 45)"));
        m_produtos = banco.Contar(QStringLiteral("PRODUTO"));
    }

    std::unique_ptr<TProdutoVO> PorCodigo(const QString& codigo) {
        return TController::BuscarObjetoAs<TProdutoVO>(kProduto, QStringLiteral("ConsultaPorCodigo"), {codigo},
                                                       QStringLiteral("GET"));
    }
    std::unique_ptr<TProdutoVO> PorBalanca(int codigo) {
        return TController::BuscarObjetoAs<TProdutoVO>(kProduto, QStringLiteral("ConsultaPorBalanca"), {codigo},
                                                       QStringLiteral("GET"));
    }
    // The names of one page, in the order they came.
    QStringList Pesquisa(int pagina, const QString& texto) {
        const std::unique_ptr<TVOList> lista =
            TController::BuscarLista(kProduto, QStringLiteral("Pesquisa"), {pagina, texto}, QStringLiteral("GET"));
        QStringList nomes;
        for (int i = 0; lista && i < lista->Count(); ++i)
            nomes << dynamic_cast<const TProdutoVO&>(*lista->ItemAt(i)).Nome;
        return nomes;
    }

    int m_produtos = 0;
};

TEST_F(PesquisaProduto, ACodeFindsTheProductSoldUnderItReadComplete) {
    struct TCaso {
        const char* Codigo;
        int Esperado;  // 0: none
    };
    const TCaso casos[] = {
        {"7891000100103", 1},    // GTIN
        {" 7891000100103 ", 1},  // as a reader may send it
        {"000102", 2},           // internal code
        {"2001", 8},             // internal code of a product without GTIN
        {"7891000100127", 0},    // inactive
        {"000103", 0},           // inactive, by its internal code
        {"7891000100134", 0},    // excluded
        {"7891000100141", 6},    // an excluded record and the active one share the GTIN
        {"7891000100226", 15},   // flags never set
        {"7891000100158", 7},    // a GTIN that is also another product's internal code
        {"789100010010", 0},     // a prefix is not the code
        {"78910001001033", 0},
        {"9999999999999", 0},
        {"' OR '1'='1", 0},
        {"%", 0},
        {"7891000100103' --", 0},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Codigo);
        const std::unique_ptr<TProdutoVO> produto = PorCodigo(QString::fromUtf8(caso.Codigo));
        EXPECT_TRUE(box.Empty()) << (box.Empty() ? std::string() : box.shown.front().text.toStdString());
        box.Clear();
        if (caso.Esperado == 0) {
            EXPECT_EQ(produto, nullptr);
            continue;
        }
        ASSERT_NE(produto, nullptr);
        EXPECT_EQ(produto->Id, caso.Esperado);
        if (caso.Esperado != 15) {
            EXPECT_EQ(produto->UnidadeProdutoVO->Sigla, QStringLiteral("KG"));
            EXPECT_EQ(produto->UnidadeProdutoVO->PodeFracionar, QStringLiteral("S"));
        }
    }
    EXPECT_EQ(banco.Contar(QStringLiteral("PRODUTO")), m_produtos);
}

TEST_F(PesquisaProduto, ABlankOrOverlongCodeFailsWithAMessage) {
    const std::pair<QString, const char*> casos[] = {
        {QString(), "Informe o código do produto"},
        {QStringLiteral("   "), "Informe o código do produto"},
        {QString(TProdutoController::TamanhoMaximoTexto + 1, QLatin1Char('7')), "passa de 100 caracteres"},
    };
    for (const auto& [codigo, mensagem] : casos) {
        SCOPED_TRACE(codigo.toStdString());
        box.Clear();
        EXPECT_EQ(PorCodigo(codigo), nullptr);
        EXPECT_TRUE(ErroUnico().contains(QString::fromUtf8(mensagem))) << ErroUnico().toStdString();
    }
}

TEST_F(PesquisaProduto, AScaleCodeFindsTheProductSoldUnderIt) {
    const std::pair<int, int> casos[] = {{42, 8}, {43, 0}, {44, 0}, {45, 15}, {46, 0}, {0, 0}, {-42, 0}};
    for (const auto& [codigo, esperado] : casos) {
        SCOPED_TRACE(codigo);
        const std::unique_ptr<TProdutoVO> produto = PorBalanca(codigo);
        EXPECT_EQ(produto ? produto->Id : 0, esperado);
        if (produto && esperado == 8) {
            EXPECT_EQ(produto->UnidadeProdutoVO->Sigla, QStringLiteral("KG"));
        }
    }
    EXPECT_TRUE(box.Empty());
}

TEST_F(PesquisaProduto, TheSearchMatchesANamePartInAnyCaseOrACodePrefix) {
    struct TCaso {
        const char* Texto;
        QStringList Nomes;
    };
    const TCaso casos[] = {
        {"arroz", {"ARROZ TIPO 1", "arroz integral"}},
        {"ARROZ", {"ARROZ TIPO 1", "arroz integral"}},
        {"rOz Ti", {"ARROZ TIPO 1"}},
        {"feijao", {}},                   // inactive and excluded
        {"789100010014", {"CAFE 500G"}},  // GTIN prefix; the excluded record left out
        // A prefix of many GTINs, and of many internal codes: every product sold that has one.
        {"78910001001",
         {"ARROZ TIPO 1", "arroz integral", "CAFE 500G", "ACUCAR 1KG", "SABAO 50% OFF", "SABAO 500G", "COD_X",
          "CODEX"}},
        {"0001",
         {"ARROZ TIPO 1", "arroz integral", "CAFE 500G", "SABAO 50% OFF", "SABAO 500G", "COD_X", "CODEX", "PROMO!",
          "PROMO"}},
        {"200", {"BANANA PRATA"}},   // internal code prefix
        {"100103", {}},              // a GTIN's middle is no prefix
        {"50%", {"SABAO 50% OFF"}},  // "%" is itself, not "anything"
        {"D_X", {"COD_X"}},          // "_" is itself, not "any one"
        {"O!", {"PROMO!"}},          // so is the escape character
        {"%", {"SABAO 50% OFF"}},
        {"_", {"COD_X"}},
        {"' OR '1'='1", {}},
        {"SEM", {"SEM MARCAS"}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Texto);
        QStringList achados = Pesquisa(1, QString::fromUtf8(caso.Texto));
        QStringList esperados = caso.Nomes;
        // The order of names that differ only in case is the kind's collation's.
        achados.sort(Qt::CaseInsensitive);
        esperados.sort(Qt::CaseInsensitive);
        EXPECT_EQ(achados, esperados);
    }
    EXPECT_TRUE(box.Empty()) << (box.Empty() ? std::string() : box.shown.front().text.toStdString());
}

TEST_F(PesquisaProduto, PagesFollowTheNameWithoutOverlapAndTheLastIsShort) {
    QStringList itens;
    for (int i = 1; i <= kItens; ++i)
        itens << QStringLiteral("ITEM %1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(Pesquisa(1, QStringLiteral("item")), itens.mid(0, kPagina));
    EXPECT_EQ(Pesquisa(2, QStringLiteral("item")), itens.mid(kPagina, kPagina));
    EXPECT_EQ(Pesquisa(3, QStringLiteral("item")), itens.mid(2 * kPagina));
    EXPECT_TRUE(Pesquisa(4, QStringLiteral("item")).isEmpty());

    // The empty text pages through every product sold, in the database's order of names.
    QStringList todos;
    for (int pagina = 1;; ++pagina) {
        const QStringList nomes = Pesquisa(pagina, QString());
        ASSERT_LE(nomes.size(), kPagina);
        todos += nomes;
        if (nomes.size() < kPagina)
            break;
    }
    QStringList esperados;
    for (const QVariantList& linha :
         banco.Linhas(QStringLiteral("SELECT NOME FROM PRODUTO WHERE (EXCLUIDO IS NULL OR EXCLUIDO <> 'S') AND "
                                     "(INATIVO IS NULL OR INATIVO <> 'S') ORDER BY NOME, ID")))
        esperados << linha.at(0).toString();
    EXPECT_EQ(esperados.size(), m_produtos - 3);
    EXPECT_EQ(todos, esperados);
    EXPECT_TRUE(box.Empty()) << (box.Empty() ? std::string() : box.shown.front().text.toStdString());
}

TEST_F(PesquisaProduto, ABadPageOrAnOverlongTextFailsWithAMessage) {
    const std::tuple<int, QString, const char*> casos[] = {
        {0, QString(), "as páginas da pesquisa vão de 1"},
        {-1, QStringLiteral("ARROZ"), "as páginas da pesquisa vão de 1"},
        {std::numeric_limits<int>::max(), QString(), "as páginas da pesquisa vão de 1"},
        {1, QString(TProdutoController::TamanhoMaximoTexto + 1, QLatin1Char('A')), "passa de 100 caracteres"},
    };
    for (const auto& [pagina, texto, mensagem] : casos) {
        SCOPED_TRACE(pagina);
        box.Clear();
        EXPECT_TRUE(Pesquisa(pagina, texto).isEmpty());
        EXPECT_TRUE(ErroUnico().contains(QString::fromUtf8(mensagem))) << ErroUnico().toStdString();
    }
}

}  // namespace
