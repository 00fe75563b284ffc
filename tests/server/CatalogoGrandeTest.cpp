// The till's reads of a 50,000-product catalogue through a real quor-server:
// a scanned code is one call that finds its product, the search brings one
// page, and a list of the whole catalogue is past the server's limit. On the
// embedded SQLite and on PostgreSQL (QUOR_TEST_BANCO).
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ServerProcess.h"
#include "controller/CallContext.h"
#include "controller/Controller.h"
#include "controller/HttpClient.h"
#include "controller/ProdutoController.h"
#include "controller/RegisterControllers.h"
#include "model/JSonVO.h"
#include "model/ProdutoVO.h"
#include "model/UnidadeProdutoVO.h"
#include "persistence/DataModuleConexao.h"
#include "support/DbFixture.h"
#include "support/LargeCatalogue.h"
#include "support/LoadDatabase.h"
#include "support/RecordingErrorBox.h"

namespace {

const QString kBanco = QStringLiteral(QUOR_TEST_BANCO);
const QString kProduto = TProdutoController::NomeQualificado();
constexpr int kProdutos = 50000;
constexpr int kPagina = TProdutoController::TamanhoPagina;

bool Embedded() {
    return kBanco == QLatin1String("SQLite");
}

// The server of the program, its catalogue, and the test's own connection to its database.
struct TCatalogo {
    QTemporaryDir Pasta;
    std::unique_ptr<TFDataModuleConexao> Sqlite;
    std::unique_ptr<TServerProcess> Servidor;

    TFDataModuleConexao& Conexao() { return Sqlite ? *Sqlite : DbFixture::Banco(kBanco).Conexao(); }
};

TCatalogo* g_catalogo = nullptr;

void EscreverParametros(const QString& caminho, const QStringList& linhas) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw EQuorError(QStringLiteral("Não foi possível escrever %1").arg(caminho));
    arquivo.write((linhas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

class CatalogoGrande : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterControllers();
        g_catalogo = new TCatalogo;
        const QString parametros = g_catalogo->Pasta.filePath(TFDataModuleConexao::ArquivoParametros(kBanco));
        if (Embedded()) {
            // The first start stores the demo data; the catalogue goes into the same file beside the server.
            g_catalogo->Servidor = std::make_unique<TServerProcess>(QStringList{});
            EscreverParametros(parametros,
                               {QStringLiteral("Database=") +
                                    QDir(g_catalogo->Servidor->DataDir()).filePath(QStringLiteral("quor.sqlite")),
                                QStringLiteral("ConnectOptions=QSQLITE_BUSY_TIMEOUT=10000")});
            g_catalogo->Sqlite = std::make_unique<TFDataModuleConexao>(TFDataModuleConexao::TCriacao::SemConexao,
                                                                       g_catalogo->Pasta.path());
            g_catalogo->Sqlite->Conectar(kBanco);
            LargeCatalogue::Inserir(g_catalogo->Conexao().getConexao(), kBanco, 1, kProdutos);
        } else {
            TFDataModuleConexao& conexao = g_catalogo->Conexao();
            LoadDatabase::Reset(conexao, g_catalogo->Pasta.path());
            LargeCatalogue::Inserir(conexao.getConexao(), kBanco, 1, kProdutos);
            EscreverParametros(parametros, DbFixture::LinhasParametros(kBanco));
            g_catalogo->Servidor = std::make_unique<TServerProcess>(
                QStringList{QStringLiteral("--database"), kBanco, QStringLiteral("--database-params"), parametros});
        }
    }

    static void TearDownTestSuite() {
        delete g_catalogo;
        g_catalogo = nullptr;
    }

    void SetUp() override {
        m_contexto.Tiers = 3;
        m_contexto.BaseUrl = g_catalogo->Servidor->BaseUrl();
        m_contexto.Http = &m_http;
        TFDataModuleConexao::SetAtual(&g_catalogo->Conexao());
    }

    // The same call in two tiers, on the test's own connection to the server's database.
    template <class F>
    auto DuasCamadas(F&& chamada) {
        m_contexto.Tiers = 2;
        auto resultado = chamada();
        m_contexto.Tiers = 3;
        return resultado;
    }

    static std::unique_ptr<TProdutoVO> PorCodigo(const QString& codigo) {
        return TController::BuscarObjetoAs<TProdutoVO>(kProduto, QStringLiteral("ConsultaPorCodigo"), {codigo},
                                                       QStringLiteral("GET"));
    }
    static std::unique_ptr<TVOList> Pesquisa(int pagina, const QString& texto) {
        return TController::BuscarLista(kProduto, QStringLiteral("Pesquisa"), {pagina, texto}, QStringLiteral("GET"));
    }
    static QStringList Nomes(const TVOList* lista) {
        QStringList nomes;
        for (int i = 0; lista && i < lista->Count(); ++i)
            nomes << dynamic_cast<const TProdutoVO&>(*lista->ItemAt(i)).Nome;
        return nomes;
    }
    static QStringList Itens(int primeiro, int ultimo) {
        QStringList nomes;
        for (int i = primeiro; i <= ultimo; ++i)
            nomes << LargeCatalogue::Nome(i);
        return nomes;
    }

    RecordingErrorBox m_caixa;
    THttpClient m_http;
    TCallContext m_contexto;
    TCallContextScope m_escopo{m_contexto};
};

TEST_F(CatalogoGrande, AScannedCodeIsOneCallThatFindsItsProduct) {
    constexpr int kNumero = kProdutos - 1;
    for (const QString& codigo : {LargeCatalogue::Gtin(kNumero), LargeCatalogue::CodigoInterno(kNumero)}) {
        SCOPED_TRACE(codigo.toStdString());
        const std::unique_ptr<TProdutoVO> produto = PorCodigo(codigo);
        ASSERT_TRUE(m_caixa.Empty()) << m_caixa.shown.front().text.toStdString();
        ASSERT_NE(produto, nullptr);
        EXPECT_EQ(produto->Nome, LargeCatalogue::Nome(kNumero));
        EXPECT_EQ(produto->Gtin, LargeCatalogue::Gtin(kNumero));
        // Read complete: the unit travels with it.
        EXPECT_EQ(produto->UnidadeProdutoVO->Id, produto->IdUnidadeProduto);
        EXPECT_GT(produto->IdUnidadeProduto, 0);
        EXPECT_FALSE(produto->UnidadeProdutoVO->Sigla.isEmpty());
        // Both deployments give the same product.
        EXPECT_EQ(produto->ToJSONString(), DuasCamadas([&] { return PorCodigo(codigo); })->ToJSONString());
    }
    EXPECT_EQ(PorCodigo(LargeCatalogue::Gtin(kProdutos + 1)), nullptr);
    EXPECT_TRUE(m_caixa.Empty());
}

TEST_F(CatalogoGrande, TheSearchBringsOnePageNotTheCatalogue) {
    const QString texto = QStringLiteral("item catalogo");
    const std::unique_ptr<TVOList> primeira = Pesquisa(1, texto);
    ASSERT_TRUE(m_caixa.Empty()) << m_caixa.shown.front().text.toStdString();
    EXPECT_EQ(Nomes(primeira.get()), Itens(1, kPagina));
    EXPECT_EQ(Nomes(Pesquisa(2, texto).get()), Itens(kPagina + 1, 2 * kPagina));
    EXPECT_EQ(Nomes(Pesquisa(kProdutos / kPagina, texto).get()), Itens(kProdutos - kPagina + 1, kProdutos));
    EXPECT_TRUE(Nomes(Pesquisa(kProdutos / kPagina + 1, texto).get()).isEmpty());
    // A GTIN's start; the empty text (which leaves nothing in the URL) pages through the whole catalogue.
    EXPECT_EQ(Nomes(Pesquisa(1, LargeCatalogue::Gtin(49999).left(12)).get()), Itens(49990, 49999));
    EXPECT_EQ(Pesquisa(1, QString())->Count(), kPagina);
    // A text with the URL's separator and a "%" arrive whole and match themselves.
    EXPECT_TRUE(Nomes(Pesquisa(1, QStringLiteral("ITEM|CATALOGO")).get()).isEmpty());
    EXPECT_TRUE(Nomes(Pesquisa(1, QStringLiteral("ITEM%CATALOGO")).get()).isEmpty());
    EXPECT_TRUE(m_caixa.Empty()) << m_caixa.shown.front().text.toStdString();
    // The same page in two tiers.
    EXPECT_EQ(Nomes(primeira.get()), Nomes(DuasCamadas([&] { return Pesquisa(1, texto); }).get()));
}

// What the picker used to ask: the whole catalogue in one list, which the server refuses.
TEST_F(CatalogoGrande, AListOfTheWholeCatalogueIsPastTheServersLimit) {
    const std::unique_ptr<TVOList> todos = TController::BuscarLista(kProduto, QStringLiteral("ConsultaLista"),
                                                                    {QStringLiteral("ID>0")}, QStringLiteral("GET"));
    EXPECT_TRUE(!todos || todos->Count() == 0);
    ASSERT_EQ(m_caixa.shown.size(), 1u);
    EXPECT_TRUE(m_caixa.shown.front().text.contains(QStringLiteral("Peça o resultado em páginas")))
        << m_caixa.shown.front().text.toStdString();
}

}  // namespace
