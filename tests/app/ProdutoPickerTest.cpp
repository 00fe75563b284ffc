// The product picker in three tiers against a real quor-server whose catalogue
// is larger than the server lets one list call bring: the picker searches on
// the server as the operator types, a page at a time, and a code with Enter
// picks the product at once.
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSqlDatabase>

#include "AppFixture.h"
#include "ServerProcess.h"
#include "controller/ProdutoController.h"
#include "support/LargeCatalogue.h"

namespace AppTeste {
namespace {

constexpr int kPagina = TProdutoController::TamanhoPagina;
// Two full pages and a short one of products named "ITEM CATALOGO ...", beside the 20 of the demo.
constexpr int kCatalogo = 2 * kPagina + 30;
// Below the catalogue's size: a call for the whole catalogue would be refused.
constexpr int kLimiteDaLista = 100;

class TSeletorProduto : public TAppTeste {
protected:
    void SetUp() override {
        servidor = NovoServidor({QStringLiteral("--list-limit"), QString::number(kLimiteDaLista)});
        {
            QSqlDatabase banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("catalogo"));
            banco.setDatabaseName(QDir(servidor->DataDir()).filePath(QStringLiteral("quor.sqlite")));
            banco.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            ASSERT_TRUE(banco.open()) << qPrintable(banco.lastError().text());
            LargeCatalogue::Inserir(banco, QStringLiteral("SQLite"), 1, kCatalogo);
            banco.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("catalogo"));
        Iniciar(3, false, servidor->Port());
    }
    void TearDown() override {
        TAppTeste::TearDown();
        servidor.reset();
    }

    static int Linhas() { return FProduto->ListViewProduto()->model()->rowCount(); }
    static QStringList Nomes() {
        QStringList nomes;
        const MemTable& tabela = FProduto->FDMemTableProduto();
        for (int i = 0; i < tabela.RecordCount(); ++i)
            nomes << tabela.Value(i, tabela.FieldIndex(QStringLiteral("NOME"))).toString();
        return nomes;
    }
    // Types as the operator does and waits for the pause's search.
    static void Digitar(const QString& texto) {
        QTest::keyClicks(FProduto->Busca(), texto);
        EXPECT_TRUE(FProduto->PesquisaPendente()) << "the search waits for the pause";
        EXPECT_TRUE(QTest::qWaitFor([] { return !FProduto->PesquisaPendente(); }, 5000));
    }

    std::unique_ptr<TServerProcess> servidor;
};

TEST_F(TSeletorProduto, SearchesOnTheServerAPageAtATimeAndACodeWithEnterPicks) {
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    int aoAbrir = -1;
    bool maisAoAbrir = false;
    QStringList arroz;
    QStringList paginas[3];
    bool maisNoFim = true;
    Roteiro::QuandoVisivel(FProduto, [&] {
        // The whole catalogue is more than a list call may bring: the first page only.
        aoAbrir = Linhas();
        maisAoAbrir = FProduto->HaMaisProdutos();

        // A part of a name, in another case.
        Digitar(QStringLiteral("aRRo"));
        arroz = Nomes();

        // Scrolled to its end, the list brings the next page below the rows shown.
        FProduto->Busca()->clear();
        Digitar(QStringLiteral("item catalogo"));
        for (QStringList& pagina : paginas) {
            pagina = Nomes();
            FProduto->ListViewProduto()->scrollToBottom();
            QScrollBar* barra = FProduto->ListViewProduto()->verticalScrollBar();
            barra->setValue(barra->maximum());
        }
        maisNoFim = FProduto->HaMaisProdutos();

        // A scanned GTIN and Enter: the product is picked at once.
        FProduto->Busca()->clear();
        QTest::keyClicks(FProduto->Busca(), LargeCatalogue::Gtin(kCatalogo - 1));
        QTest::keyClick(FProduto->Busca(), Qt::Key_Return);
    });
    Clicar(FMenu->BotaoIncluirItem());
    ASSERT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);

    EXPECT_EQ(aoAbrir, kPagina);
    EXPECT_TRUE(maisAoAbrir);
    EXPECT_EQ(arroz, QStringList{QStringLiteral("Arroz Tipo 1 5 kg")});

    QStringList itens;
    for (int i = 1; i <= kCatalogo; ++i)
        itens << LargeCatalogue::Nome(i);
    EXPECT_EQ(paginas[0], itens.mid(0, kPagina));
    EXPECT_EQ(paginas[1], itens.mid(0, 2 * kPagina));
    EXPECT_EQ(paginas[2], itens);
    EXPECT_FALSE(maisNoFim);

    ASSERT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 1);
    const MemTable& itensDaVenda = FMenu->CDSVendaDetalhe();
    EXPECT_EQ(itensDaVenda.Value(0, itensDaVenda.FieldIndex(QStringLiteral("NOME_PRODUTO"))).toString(),
              LargeCatalogue::Nome(kCatalogo - 1));
}

// The picker closed before the pause ends runs no search; nor does it when shown without typing.
TEST_F(TSeletorProduto, ClosingBeforeThePauseSendsNoSearch) {
    Mostrar();
    bool pendente = false;
    Roteiro::QuandoVisivel(FProduto, [&] {
        QTest::keyClicks(FProduto->Busca(), QStringLiteral("arroz"));
        pendente = FProduto->PesquisaPendente();
        Clicar(FProduto->BotaoSelecionar());
    });
    Clicar(FMenu->BotaoIncluirItem());
    EXPECT_TRUE(pendente);
    EXPECT_FALSE(FProduto->PesquisaPendente());
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);
    EXPECT_TRUE(caixa.Empty());
}

}  // namespace
}  // namespace AppTeste
