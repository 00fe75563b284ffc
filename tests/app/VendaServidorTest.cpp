#include <QLineEdit>
#include <QPdfDocument>
#include <QSqlDatabase>

#include "AppFixture.h"
#include "ServerProcess.h"
#include "util/Biblioteca.h"

namespace AppTeste {
namespace {

// The client in three tiers against a real quor-server process on loopback,
// with the server's own demo data in its SQLite file.
class TVendaServidor : public TAppTeste {
protected:
    void SetUp() override {
        servidor = NovoServidor();
        Iniciar(3, false, servidor->Port());
        // What the server stored, read beside it.
        banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("servidor"));
        banco.setDatabaseName(QDir(servidor->DataDir()).filePath(QStringLiteral("quor.sqlite")));
        banco.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(banco.open()) << qPrintable(banco.lastError().text());
    }
    void TearDown() override {
        TAppTeste::TearDown();
        banco.close();
        banco = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("servidor"));
        servidor.reset();
    }

    QVariant NoServidor(const QString& sql) {
        QSqlQuery query(banco);
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    std::unique_ptr<TServerProcess> servidor;
    QSqlDatabase banco;
};

// The server gone in the middle of a sale: the same red panel as at the
// start, no box, and the sale in memory kept for when it is back.
TEST_F(TVendaServidor, AServerGoneMidSaleShowsTheRedPanelAndKeepsTheSale) {
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    QTest::keyClicks(FMenu->EditEntrada(), QStringLiteral("2*000001"));
    QTest::keyClick(FMenu->EditEntrada(), Qt::Key_Return);
    ASSERT_EQ(FMenu->Venda().Items().size(), 1u) << qPrintable(FMenu->LblMensagem()->text());
    servidor->Stop();
    QTest::keyClicks(FMenu->EditEntrada(), QStringLiteral("000002"));
    QTest::keyClick(FMenu->EditEntrada(), Qt::Key_Return);
    EXPECT_FALSE(FMenu->Pronto());
    EXPECT_TRUE(FMenu->Motivo().contains(QStringLiteral("parou de responder"))) << qPrintable(FMenu->Motivo());
    EXPECT_TRUE(FMenu->BotaoTentarNovamente()->isVisible());
    EXPECT_FALSE(FMenu->EditEntrada()->isEnabled());
    EXPECT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);
    EXPECT_TRUE(avisos.textos.isEmpty()) << qPrintable(avisos.textos.join(QLatin1Char('\n')));
    ASSERT_NE(Sessao().VendaAtual(), nullptr);
    EXPECT_EQ(FMenu->Venda().Items().size(), 1u);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 1);
}

TEST_F(TVendaServidor, ThreeItemsACardPaymentTheDanfeAndTheNextSale) {
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    for (int produto : {1, 3, 5})
        IncluirProduto(produto);
    ASSERT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);
    ASSERT_TRUE(avisos.textos.isEmpty()) << qPrintable(avisos.textos.join(QLatin1Char('\n')));
    const TNfeCabecalhoVO* venda = Sessao().VendaAtual();
    ASSERT_NE(venda, nullptr);
    const int id = venda->Id;
    const QString chave = venda->ChaveAcesso;
    EXPECT_EQ(venda->Numero, QStringLiteral("000000001"));
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 3);

    // The demo's second payment type is the credit card, "03".
    Emitir(1);
    EXPECT_EQ(danfeVezes, 1);
    EXPECT_TRUE(danfeMostrado) << qPrintable(danfeMensagem);
    EXPECT_EQ(FDanfe->Documento()->pageCount(), 1);
    EXPECT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);

    const QString daVenda = QStringLiteral(" WHERE ID_NFE_CABECALHO = %1").arg(id);
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT COUNT(*) FROM NFE_CABECALHO")).toInt(), 1);
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(),
              5);  // closed and authorized
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT CHAVE_ACESSO FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toString(),
              chave);
    EXPECT_EQ(
        NoServidor(QStringLiteral("SELECT DIGITO_CHAVE_ACESSO FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toString(),
        DigitoModulo11(chave));
    const double itens = NoServidor(QStringLiteral("SELECT SUM(VALOR_TOTAL) FROM NFE_DETALHE") + daVenda).toDouble();
    EXPECT_GT(itens, 0);
    EXPECT_NEAR(NoServidor(QStringLiteral("SELECT VALOR_TOTAL FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toDouble(),
                itens, 1e-9);
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT GROUP_CONCAT(NUMERO_ITEM) FROM (SELECT NUMERO_ITEM FROM NFE_DETALHE") +
                         daVenda + QStringLiteral(" ORDER BY NUMERO_ITEM)"))
                  .toString(),
              QStringLiteral("1,2,3"));
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT COUNT(*) FROM NFE_FORMA_PAGAMENTO")).toInt(), 1);
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT FORMA FROM NFE_FORMA_PAGAMENTO") + daVenda).toString(),
              QStringLiteral("03"));
    EXPECT_NEAR(NoServidor(QStringLiteral("SELECT VALOR FROM NFE_FORMA_PAGAMENTO") + daVenda).toDouble(), itens, 1e-9);
    // The server's demo certificate signed the sale's invoice, kept once with its DANFE.
    EXPECT_TRUE(
        NoServidor(QStringLiteral("SELECT XML FROM QUOR_NFE_XML") + daVenda).toByteArray().contains("<Signature"));

    // The next "+ Item" starts the next sale, with the next number.
    IncluirProduto(2);
    venda = Sessao().VendaAtual();
    ASSERT_NE(venda, nullptr);
    EXPECT_NE(venda->Id, id);
    EXPECT_EQ(venda->Numero, QStringLiteral("000000002"));
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT COUNT(*) FROM NFE_DETALHE WHERE ID_NFE_CABECALHO = %1").arg(venda->Id))
                  .toInt(),
              1);
}

// The server gone before "+ Item": the operator is told, and no sale is believed made.
TEST_F(TVendaServidor, ServerStoppedBeforeTheFirstItem) {
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    ASSERT_EQ(servidor->Stop(), 0);
    // The picker opens with nothing to tap; it is closed without a product.
    IncluirItem(-1);
    EXPECT_FALSE(caixa.Empty() && avisos.textos.isEmpty());
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);
    EXPECT_EQ(NoServidor(QStringLiteral("SELECT COUNT(*) FROM NFE_DETALHE")).toInt(), 0);
}

}  // namespace
}  // namespace AppTeste
