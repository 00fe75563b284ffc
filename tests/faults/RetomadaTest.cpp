// The client ended in the middle of a sale and started again on the same
// settings: the till finds its open sale, offers it, and goes on with the same
// sale and number; the server knows it as the new session's sale. In two
// tiers and against a real quor-server.

#include <QSqlDatabase>

#include "AppFixture.h"
#include "ServerProcess.h"
#include "controller/CallContext.h"
#include "controller/Controller.h"
#include "controller/HttpClient.h"
#include "sale/VendaEmAndamento.h"
#include "util/Biblioteca.h"

namespace AppTeste {
namespace {

const QString kVenda = QStringLiteral("VendaController.TVendaController");

class TRetomada : public TAppTeste, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        if (GetParam() == 3) {
            servidor = NovoServidor();
            banco = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("servidor"));
            banco.setDatabaseName(QDir(servidor->DataDir()).filePath(QStringLiteral("quor.sqlite")));
            banco.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            ASSERT_TRUE(banco.open()) << qPrintable(banco.lastError().text());
        }
        Iniciar(GetParam(), false, servidor ? servidor->Port() : 8080);
        Pergunta::Instalar([this](const QString&, const QString& texto) {
            perguntas << texto;
            return resposta;
        });
    }
    void TearDown() override {
        Pergunta::Instalar(nullptr);
        TAppTeste::TearDown();
        if (servidor) {
            banco.close();
            banco = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("servidor"));
        }
        servidor.reset();
    }

    // What the database of the tier in use holds.
    QVariant NoBanco(const QString& sql) {
        if (!servidor)
            return Valor(sql);
        QSqlQuery query(banco);
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    QString Ini() const { return pasta.filePath(QStringLiteral("QuorPDV.ini")); }

    std::unique_ptr<TServerProcess> servidor;
    QSqlDatabase banco;
    QStringList perguntas;
    bool resposta = true;
};

TEST_P(TRetomada, TheTillTakesItsOpenSaleBackAfterANewStart) {
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    EXPECT_TRUE(perguntas.isEmpty());
    IncluirItem(0);
    IncluirItem(2);
    ASSERT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);
    const TNfeCabecalhoVO* venda = Sessao().VendaAtual();
    ASSERT_NE(venda, nullptr);
    const int id = venda->Id;
    const QString numero = venda->Numero;
    const QString chave = venda->ChaveAcesso;
    const long double total = venda->ValorTotal;
    const QString sessaoAnterior = Sessao().IdSessao();

    // The run ends here: what it left is the settings file and the stored sale.
    Reiniciar();
    Mostrar();
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas.front().contains(numero)) << qPrintable(perguntas.front());
    ASSERT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);
    EXPECT_NE(Sessao().IdSessao(), sessaoAnterior);
    venda = Sessao().VendaAtual();
    ASSERT_NE(venda, nullptr);
    EXPECT_EQ(venda->Id, id);
    EXPECT_EQ(venda->Numero, numero);
    EXPECT_EQ(venda->ChaveAcesso, chave);
    EXPECT_EQ(Sessao().StatusCaixa(), scVendaEmAndamento);
    EXPECT_EQ(FMenu->ContadorItens(), 2);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 2);
    EXPECT_NEAR(static_cast<double>(venda->ValorTotal), static_cast<double>(total), 1e-9);
    EXPECT_TRUE(FMenu->LblTitle5()->text().endsWith(numero));

    // The same sale goes on: the next item is the third of it.
    IncluirItem(4);
    ASSERT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);
    ASSERT_EQ(Sessao().VendaAtual()->ListaNfeDetalheVO->Count(), 3);
    EXPECT_EQ(FMenu->ItemAtual()->NumeroItem, 3);
    const QString daVenda = QStringLiteral(" FROM NFE_DETALHE WHERE ID_NFE_CABECALHO = %1").arg(id);
    EXPECT_EQ(NoBanco(QStringLiteral("SELECT COUNT(*)") + daVenda).toInt(), 3);

    // The sale is the new session's own: the cancellation of an item finds it.
    TController::ExecutarMetodo(kVenda, QStringLiteral("CancelaItemVenda"), {3}, QStringLiteral("DELETE"),
                                QStringLiteral("Boolean"));
    EXPECT_TRUE(TController::RetornoBoolean());
    EXPECT_EQ(NoBanco(QStringLiteral("SELECT COUNT(*)") + daVenda).toInt(), 2);

    // And so does the DANFE; once closed, nothing is kept to be offered again.
    Emitir(0);
    EXPECT_TRUE(danfeMostrado) << qPrintable(danfeMensagem);
    EXPECT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);
    EXPECT_EQ(NoBanco(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(),
              5);  // closed and authorized
    EXPECT_FALSE(TVendaEmAndamento::Ler(Ini()));
    EXPECT_EQ(NoBanco(QStringLiteral("SELECT COUNT(*) FROM NFE_CABECALHO")).toInt(), 1);
}

TEST_P(TRetomada, AnOfferDeclinedIsForgottenAndTheNextItemStartsANewSale) {
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    IncluirItem(0);
    ASSERT_NE(Sessao().VendaAtual(), nullptr);
    const QString numero = Sessao().VendaAtual()->Numero;

    resposta = false;
    Reiniciar();
    Mostrar();
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_EQ(Sessao().VendaAtual(), nullptr);
    EXPECT_EQ(Sessao().StatusCaixa(), scAberto);
    EXPECT_FALSE(TVendaEmAndamento::Ler(Ini()));
    IncluirItem(1);
    ASSERT_NE(Sessao().VendaAtual(), nullptr);
    EXPECT_NE(Sessao().VendaAtual()->Numero, numero);
    EXPECT_EQ(FMenu->ItemAtual()->NumeroItem, 1);
}

// Ended after the payment was stored but before the sale was closed: the sale
// taken back closes on that payment instead of taking a second one.
TEST_P(TRetomada, APaidSaleTakenBackClosesOnItsPayment) {
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    IncluirItem(0);
    IncluirItem(3);
    ASSERT_NE(Sessao().VendaAtual(), nullptr);
    const int id = Sessao().VendaAtual()->Id;
    TNfeFormaPagamentoVO pagamento;
    pagamento.IdNfeCabecalho = id;
    pagamento.IdNfceTipoPagamento = 1;
    pagamento.Forma = QStringLiteral("01");
    pagamento.Valor = FMenu->Venda().Due();
    pagamento.Estorno = QStringLiteral("N");
    TController::ExecutarMetodo(QStringLiteral("NfeFormaPagamentoController.TNfeFormaPagamentoController"),
                                QStringLiteral("Insere"), {&pagamento}, QStringLiteral("PUT"),
                                QStringLiteral("Boolean"));
    ASSERT_TRUE(TController::RetornoBoolean());

    Reiniciar();
    Mostrar();
    ASSERT_NE(Sessao().VendaAtual(), nullptr);
    ASSERT_EQ(Sessao().VendaAtual()->Id, id);
    bool escolheuPagamento = false;
    Roteiro::QuandoVisivel(FPagamento, [&escolheuPagamento] {
        escolheuPagamento = true;
        FPagamento->reject();
    });
    Roteiro::QuandoVisivel(FDanfe, [this] {
        danfeMostrado = FDanfe->MostrandoDocumento();
        FDanfe->accept();
    });
    Clicar(FMenu->BotaoEmitirNFCe());
    EXPECT_FALSE(escolheuPagamento);
    EXPECT_TRUE(danfeMostrado);
    EXPECT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);
    EXPECT_EQ(NoBanco(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(),
              5);  // closed and authorized
    EXPECT_EQ(
        NoBanco(QStringLiteral("SELECT COUNT(*) FROM NFE_FORMA_PAGAMENTO WHERE ID_NFE_CABECALHO = %1").arg(id)).toInt(),
        1);
    EXPECT_NEAR(NoBanco(QStringLiteral("SELECT VALOR_TOTAL FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toDouble(),
                static_cast<double>(pagamento.Valor), 1e-9);
}

// What stops a till from taking a sale that is not its own, or one that is closed.
TEST_P(TRetomada, TheServerHandsASaleOnlyToTheTillThatStartedItAndOnlyWhileOpen) {
    if (!servidor)
        GTEST_SKIP() << "two tiers: the till's own settings are the only record";
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    IncluirItem(0);
    const std::optional<TVendaEmAndamento> registrada = TVendaEmAndamento::Ler(Ini());
    ASSERT_TRUE(registrada);
    const QString dono =
        QStringLiteral("SELECT ID_SESSAO FROM QUOR_SERVIDOR_VENDA WHERE ID_NFE_CABECALHO = %1").arg(registrada->Id);
    const QString sessao = NoBanco(dono).toString();
    ASSERT_EQ(sessao, Sessao().IdSessao());

    // Another till, with a session of its own.
    THttpClient http;
    TCallContext outro;
    outro.Tiers = 3;
    outro.BaseUrl = servidor->BaseUrl();
    outro.SessionId = GeraHashMd5(GeraGuidTexto());
    outro.Http = &http;
    const auto retomar = [&](const QString& prova) {
        TCallContextScope escopo(outro);
        caixa.shown.clear();
        TController::ExecutarMetodo(kVenda, QStringLiteral("RetomaVenda"), {registrada->Id, prova},
                                    QStringLiteral("POST"), QStringLiteral("Objeto"));
        return TController::TakeObjetoRetorno();
    };

    // Its own proof, or none, does not open this till's sale.
    for (const QString& prova : {TVendaController::ProvaRetomada(outro.SessionId), QString()}) {
        EXPECT_FALSE(retomar(prova));
        ASSERT_FALSE(caixa.Empty());
        EXPECT_TRUE(caixa.shown.front().text.contains(QStringLiteral("não foi iniciada por este caixa")))
            << qPrintable(caixa.shown.front().text);
    }
    EXPECT_EQ(NoBanco(dono).toString(), sessao);

    // Closed, the sale is taken by no one, not even with the right proof.
    caixa.shown.clear();
    Emitir(0);
    ASSERT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);
    EXPECT_FALSE(retomar(registrada->Prova));
    ASSERT_FALSE(caixa.Empty());
    EXPECT_TRUE(caixa.shown.front().text.contains(QStringLiteral("encerrada"))) << qPrintable(caixa.shown.front().text);
    EXPECT_EQ(NoBanco(dono).toString(), sessao);
}

INSTANTIATE_TEST_SUITE_P(Camadas, TRetomada, ::testing::Values(2, 3), [](const ::testing::TestParamInfo<int>& info) {
    return info.param == 2 ? std::string("DuasCamadas") : std::string("TresCamadas");
});

}  // namespace
}  // namespace AppTeste
