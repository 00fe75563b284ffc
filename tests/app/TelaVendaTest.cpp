/*
 * Drives the till's sale screen through the shared TAppTeste fixture: it shows the menu, clicks
 * its buttons and scripts the product picker, payment and DANFE dialogs with
 * Roteiro::QuandoVisivel callbacks, each set before the click that opens its modal dialog. The
 * tests then check the screen, the session and the stored rows. Failures are provoked in several
 * ways: by breaking rows with SQL, by Recusar and Liberar on a table operation, by a port where
 * nothing listens, or by a loopback HttpTestServer that answers by request path. Operator warnings
 * collect in avisos and message boxes in caixa, and the tests count each to tell which layer
 * spoke. Parameterised suites cover missing main data, price rounding and discount against expense
 * netting.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include "AppFixture.h"
#include "app/ULogin.h"
#include "controller/Controller.h"
#include "controller/NfceOperadorController.h"
#include "controller/RestProtocol.h"
#include "fiscal/Money.h"
#include "model/NfeNumeroVO.h"
#include "model/ProdutoVO.h"
#include "support/HttpTestServer.h"
#include "util/Constantes.h"

namespace AppTeste {
namespace {

using TTelaVenda = TAppTeste;

// The session id must be exactly 32 lowercase hex digits, the form of a 128-bit value written in
// hex.
TEST_F(TTelaVenda, StartsReadyWithTheConfiguredDecimalsAndATillSessionId) {
    const QString id = Sessao().IdSessao();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch()) << qPrintable(id);
    Mostrar();
    // The configuration changes only after the screen is shown, so the hide and show below must
    // reload it before the new decimals take effect.
    Sql(QStringLiteral("UPDATE NFCE_CONFIGURACAO SET DECIMAIS_QUANTIDADE = 4, DECIMAIS_VALOR = 3"));
    FMenu->hide();
    FMenu->show();
    EXPECT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    EXPECT_TRUE(FMenu->BotaoIncluirItem()->isEnabled());
    EXPECT_TRUE(FMenu->BotaoEmitirNFCe()->isEnabled());
    EXPECT_EQ(CasasDecimaisQuantidade, 4);
    EXPECT_EQ(CasasDecimaisValor, 3);
    EXPECT_EQ(FMenu->LblTitle5()->text(), QStringLiteral("Emissão de NFC-e"));
    EXPECT_TRUE(caixa.Empty());

    // Another start of the client is another till: another id.
    Iniciar(2, false);
    EXPECT_NE(Sessao().IdSessao(), id);
}

// One way the sale screen's main data can go missing: nome names the generated test, quebra is the
// SQL that breaks the data, conserto is the SQL that restores it, and motivo is a piece of text
// the screen's reason must contain.
struct TCasoFalta {
    const char* nome;
    const char* quebra;
    const char* conserto;
    const char* motivo;
};

// Runs the same test body once for each TCasoFalta listed in INSTANTIATE_TEST_SUITE_P below.
class TFaltaPrincipal : public TAppTeste, public ::testing::WithParamInterface<TCasoFalta> {};

TEST_P(TFaltaPrincipal, DisablesTheButtonsSaysWhyAndRetries) {
    const TCasoFalta& caso = GetParam();
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto());
    // The break is applied only after the first show succeeded, so the test proves that a reload
    // notices the loss and not just a bad start.
    Sql(QString::fromUtf8(caso.quebra));
    FMenu->hide();
    FMenu->show();
    EXPECT_FALSE(FMenu->Pronto());
    EXPECT_FALSE(FMenu->BotaoIncluirItem()->isEnabled());
    EXPECT_FALSE(FMenu->BotaoEmitirNFCe()->isEnabled());
    EXPECT_TRUE(FMenu->BotaoTentarNovamente()->isVisible());
    EXPECT_TRUE(FMenu->Motivo().contains(QString::fromUtf8(caso.motivo))) << qPrintable(FMenu->Motivo());
    // The defaults stand while there is no configuration.
    EXPECT_EQ(CasasDecimaisQuantidade, 3);
    EXPECT_EQ(CasasDecimaisValor, 2);
    // Nothing to sell with: "+ Item" opens nothing.
    Clicar(FMenu->BotaoIncluirItem());
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);

    // A retry with the data still broken must stay disabled; only the retry after conserto may
    // enable the buttons and hide the retry button again.
    Clicar(FMenu->BotaoTentarNovamente());
    EXPECT_FALSE(FMenu->Pronto()) << "the retry cannot succeed before the data is back";
    Sql(QString::fromUtf8(caso.conserto));
    Clicar(FMenu->BotaoTentarNovamente());
    EXPECT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    EXPECT_TRUE(FMenu->BotaoIncluirItem()->isEnabled());
    EXPECT_FALSE(FMenu->BotaoTentarNovamente()->isVisible());
}

// The lambda names each case after its nome field, so the generated tests read
// Casos/TFaltaPrincipal.DisablesTheButtonsSaysWhyAndRetries/empresa and so on.
INSTANTIATE_TEST_SUITE_P(
    Casos, TFaltaPrincipal,
    ::testing::Values(TCasoFalta{"configuracao", "UPDATE NFCE_CONFIGURACAO SET ID = 2",
                                 "UPDATE NFCE_CONFIGURACAO SET ID = 1", "configuração deste caixa"},
                      TCasoFalta{"empresa", "UPDATE NFCE_CONFIGURACAO SET ID_EMPRESA = 99",
                                 "UPDATE NFCE_CONFIGURACAO SET ID_EMPRESA = 1", "empresa emitente"},
                      TCasoFalta{"movimento", "UPDATE NFCE_MOVIMENTO SET STATUS_MOVIMENTO = 'F'",
                                 "UPDATE NFCE_MOVIMENTO SET STATUS_MOVIMENTO = 'A'", "movimento de caixa aberto"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(TTelaVenda, ServerThatDoesNotAnswerLeavesTheScreenDisabled) {
    // A port where nothing listens: the server was stopped before "+ Item".
    QTcpServer livre;
    // Listening on port 0 lets the system pick a free port, and closing it at once leaves a port
    // that is known to have no listener.
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
    const int porta = livre.serverPort();
    livre.close();
    Iniciar(3, false, porta);
    Mostrar();
    EXPECT_FALSE(FMenu->Pronto());
    EXPECT_TRUE(FMenu->Motivo().contains(QStringLiteral("não responde"))) << qPrintable(FMenu->Motivo());
    EXPECT_FALSE(FMenu->BotaoIncluirItem()->isEnabled());
    EXPECT_FALSE(FMenu->BotaoEmitirNFCe()->isEnabled());
    // No sale may start when the server cannot be reached.
    EXPECT_EQ(Sessao().VendaAtual(), nullptr);
}

// Three tiers against a server on loopback that serves the start-up loads and
// the catalogue, answers "ERRO" to the sale's "Insere", and is then stopped.
TEST_F(TTelaVenda, ThreeTiersInsereAnsweringErroAndAStoppedServerAddNothing) {
    // The objects below are the only data this server ever returns; each is written into the
    // answer by the handler when a request path names its controller.
    TNfceMovimentoVO movimento;
    movimento.Id = 1;
    movimento.StatusMovimento = QStringLiteral("A");
    TNfceConfiguracaoVO configuracao;
    configuracao.Id = 1;
    configuracao.Cfop = 5102;
    configuracao.DecimaisQuantidade = 3;
    configuracao.DecimaisValor = 2;
    if (!configuracao.EmpresaVO)
        configuracao.EmpresaVO = std::make_unique<TEmpresaVO>();
    configuracao.EmpresaVO->Id = 1;
    configuracao.EmpresaVO->Cnpj = QStringLiteral("11222333000181");
    configuracao.EmpresaVO->CodigoIbgeUf = 35;
    TObjectList<TNfceTipoPagamentoVO> tipos;
    auto dinheiro = std::make_unique<TNfceTipoPagamentoVO>();
    dinheiro->Id = 1;
    dinheiro->Codigo = QStringLiteral("01");
    dinheiro->Descricao = QStringLiteral("Dinheiro");
    tipos.Add(std::move(dinheiro));
    TObjectList<TProdutoVO> produtos;
    auto cafe = std::make_unique<TProdutoVO>();
    cafe->Id = 1;
    cafe->Nome = QStringLiteral("Café");
    cafe->ValorVenda = 10;
    produtos.Add(std::move(cafe));
    TNfeNumeroVO numero;
    numero.Id = 1;
    numero.Serie = QStringLiteral("001");
    numero.Numero = 7;

    auto servidor = std::make_unique<HttpTestServer>();
    servidor->SetHandler([&](const HttpTestServer::Request& pedido) {
        // The answers are chosen by substring tests on the path, tried in order; any path that
        // matches none of them gets an empty answer.
        const auto tem = [&](const char* texto) { return pedido.path.find(texto) != std::string::npos; };
        QByteArray resposta = RestProtocol::WriteEmptyAnswer();
        if (tem("NfceMovimentoController"))
            resposta = RestProtocol::WriteObjectAnswer(&movimento);
        else if (tem("NfceConfiguracaoController"))
            resposta = RestProtocol::WriteObjectAnswer(&configuracao);
        else if (tem("NfceTipoPagamentoController"))
            resposta = RestProtocol::WriteListAnswer(tipos);
        else if (tem("ProdutoController"))
            resposta = tem("ConsultaLista") ? RestProtocol::WriteListAnswer(produtos)
                                            : RestProtocol::WriteObjectAnswer(produtos.ItemAt(0));
        else if (tem("NfeNumeroController"))
            resposta = RestProtocol::WriteObjectAnswer(&numero);
        else if (tem("VendaController"))
            resposta = RestProtocol::WriteErrorAnswer(QStringLiteral("venda recusada pelo servidor"));
        return resposta.toStdString();
    });
    Iniciar(3, false, servidor->Port());
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());

    // The header's Insere is refused, so the error text reaches caixa and the operator also gets
    // one warning that the sale was not stored.
    IncluirItem(0);
    ASSERT_EQ(caixa.shown.size(), 1u);
    EXPECT_TRUE(caixa.shown[0].text.contains(QStringLiteral("venda recusada pelo servidor")));
    ASSERT_EQ(avisos.textos.size(), 1);
    EXPECT_TRUE(avisos.textos[0].contains(QStringLiteral("não foi registrada")));
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);
    EXPECT_EQ(Sessao().VendaAtual(), nullptr);
    EXPECT_EQ(Sessao().StatusCaixa(), scAberto);
    int insercoes = 0;
    // The status line's question at the start is no sale's call.
    for (const HttpTestServer::Request& pedido : servidor->Requests())
        insercoes += pedido.path.find("VendaController") != std::string::npos &&
                     pedido.path.find("SituacaoAutorizador") == std::string::npos;
    EXPECT_EQ(insercoes, 1) << "no item is sent for a sale that was not stored";

    // The server stops: the picker lists nothing and nothing is added.
    servidor.reset();
    // Cleared so that the single message expected below is the one caused by the stopped server.
    caixa.Clear();
    int listados = -1;
    Roteiro::QuandoVisivel(FProduto, [&listados] {
        listados = FProduto->ListViewProduto()->model()->rowCount();
        Clicar(FProduto->BotaoSelecionar());
    });
    Clicar(FMenu->BotaoIncluirItem());
    EXPECT_EQ(listados, 0);
    // The failed list call reports exactly one message, and the picker still opens, only empty.
    EXPECT_EQ(caixa.shown.size(), 1u);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);
    EXPECT_EQ(Sessao().VendaAtual(), nullptr);
}

TEST_F(TTelaVenda, PickerClosedWithoutATapAddsNothing) {
    Mostrar();
    // Two ways of closing with no pick: IncluirItem with -1, then Escape on the picker itself.
    IncluirItem(-1);
    Roteiro::QuandoVisivel(FProduto, [] { QTest::keyClick(FProduto, Qt::Key_Escape); });
    Clicar(FMenu->BotaoIncluirItem());
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);
    EXPECT_EQ(Sessao().VendaAtual(), nullptr);
    EXPECT_EQ(Sessao().StatusCaixa(), scAberto);
    // Closing the picker must not start a sale as a side effect: no header and no detail row are
    // written.
    EXPECT_EQ(Contar(QStringLiteral("NFE_CABECALHO")), 0);
    EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE")), 0);
    EXPECT_TRUE(avisos.textos.isEmpty());

    // After a sale has items, closing the picker does not add the last product again.
    IncluirItem(0);
    // Closing the picker after a real pick must not repeat that pick, so the count, the stored
    // rows and the item counter all stay at 1.
    IncluirItem(-1);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 1);
    EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE")), 1);
    EXPECT_EQ(FMenu->ContadorItens(), 1);
}

TEST_F(TTelaVenda, PickerListsEachProductOnceAndFindsByNameOrGtin) {
    Mostrar();
    const int produtos = Contar(QStringLiteral("PRODUTO"));
    int listados[2] = {0, 0};
    // The picker is opened twice so that a second open cannot repeat rows that the first open left
    // behind; both counts must equal the PRODUTO table.
    for (int& n : listados) {
        Roteiro::QuandoVisivel(FProduto, [&n] {
            n = FProduto->ListViewProduto()->model()->rowCount();
            Clicar(FProduto->BotaoSelecionar());
        });
        Clicar(FMenu->BotaoIncluirItem());
    }
    EXPECT_EQ(listados[0], produtos);
    EXPECT_EQ(listados[1], produtos);

    // Typing part of a name searches once the typing pauses; a GTIN and Enter (a barcode reader) picks at once.
    const QString gtin = Valor(QStringLiteral("SELECT GTIN FROM PRODUTO WHERE ID = 3")).toString();
    int filtrados = -1;
    Roteiro::QuandoVisivel(FProduto, [&] {
        QTest::keyClicks(FProduto->Busca(), QStringLiteral("FEIJ"));
        // The search runs only after the typing pause, so the row count is read only once no
        // search is pending.
        EXPECT_TRUE(QTest::qWaitFor([] { return !FProduto->PesquisaPendente(); }, 5000));
        filtrados = FProduto->ListViewProduto()->model()->rowCount();
        FProduto->Busca()->clear();
        QTest::keyClicks(FProduto->Busca(), gtin);
        QTest::keyClick(FProduto->Busca(), Qt::Key_Return);
    });
    Clicar(FMenu->BotaoIncluirItem());
    // Exactly one product matches FEIJ.
    EXPECT_EQ(filtrados, 1);
    ASSERT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 1);
    // The Enter pick added product 3, the product whose GTIN was typed.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID_PRODUTO FROM NFE_DETALHE")).toInt(), 3);
}

TEST_F(TTelaVenda, EmitirWithoutASaleOrWithoutItemsOpensNothing) {
    Mostrar();
    bool pagamentoAberto = false;
    // Set before both clicks on Emitir, so pagamentoAberto becomes true if the payment screen ever
    // opens in either case.
    Roteiro::QuandoVisivel(FPagamento, [&] {
        pagamentoAberto = true;
        FPagamento->reject();
    });
    Clicar(FMenu->BotaoEmitirNFCe());
    ASSERT_EQ(avisos.textos.size(), 1);
    EXPECT_TRUE(avisos.textos[0].contains(QStringLiteral("Não há venda em andamento")));

    // A sale whose only product vanished from the catalogue after it was listed: started, no items.
    Roteiro::QuandoVisivel(FProduto, [] {
        // The product is deleted while the picker is already showing it, so the listed row points
        // at a product that no longer exists.
        Sql(QStringLiteral("DELETE FROM PRODUTO WHERE ID = 1"));
        ClicarLinha(FProduto->ListViewProduto(), 0);
    });
    Clicar(FMenu->BotaoIncluirItem());
    ASSERT_NE(Sessao().VendaAtual(), nullptr);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);
    Clicar(FMenu->BotaoEmitirNFCe());
    // The vanished product adds a warning of its own, so the no-items warning is the third one and
    // not the second.
    ASSERT_EQ(avisos.textos.size(), 3);
    EXPECT_TRUE(avisos.textos[2].contains(QStringLiteral("não tem itens"))) << qPrintable(avisos.textos[2]);
    EXPECT_FALSE(pagamentoAberto);
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO")), 0);
    // The sale stays stored with status 0 and no payment rows, because Emitir stopped before
    // payment.
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO")).toInt(), 0);
}

TEST_F(TTelaVenda, FailedInsereStartsNoSaleAndTheNextTryGetsANewNumber) {
    Mostrar();
    // From here on, inserts into NFE_CABECALHO are refused until Liberar is called with the same
    // name.
    Recusar(QStringLiteral("recusa_venda"), QStringLiteral("INSERT"), QStringLiteral("NFE_CABECALHO"));
    IncluirItem(0);
    // The refusal shows up both as a message from the controller layer in caixa and as the
    // screen's own warning in avisos.
    EXPECT_FALSE(caixa.Empty()) << "the controller layer reports the failure";
    ASSERT_EQ(avisos.textos.size(), 1);
    EXPECT_TRUE(avisos.textos[0].contains(QStringLiteral("não foi registrada")));
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);
    EXPECT_EQ(Sessao().VendaAtual(), nullptr);
    EXPECT_EQ(Sessao().StatusCaixa(), scAberto);
    EXPECT_EQ(FMenu->LblTitle5()->text(), QStringLiteral("Emissão de NFC-e"));
    EXPECT_EQ(Contar(QStringLiteral("NFE_CABECALHO")), 0);

    Liberar(QStringLiteral("recusa_venda"));
    IncluirItem(0);
    ASSERT_NE(Sessao().VendaAtual(), nullptr);
    // The number drawn for the refused sale is not used again.
    EXPECT_EQ(Sessao().VendaAtual()->Numero, QStringLiteral("000000002"));
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 1);
}

TEST_F(TTelaVenda, FailedInsereItemAddsNothingToTheListOrTheTotals) {
    Mostrar();
    IncluirItem(0);
    // The total after one stored item is the baseline that a refused second item must leave
    // unchanged everywhere: on screen, in the session and in the stored rows.
    const long double total = FMenu->SubtotalVenda();
    ASSERT_GT(total, 0);
    Recusar(QStringLiteral("recusa_item"), QStringLiteral("INSERT"), QStringLiteral("NFE_DETALHE"));
    IncluirItem(1);
    ASSERT_EQ(avisos.textos.size(), 1);
    EXPECT_TRUE(avisos.textos[0].contains(QStringLiteral("não foi registrado")));
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 1);
    EXPECT_EQ(FMenu->SubtotalVenda(), total);
    EXPECT_EQ(Sessao().VendaAtual()->ValorTotal, total);
    EXPECT_EQ(Sessao().VendaAtual()->ListaNfeDetalheVO->Count(), 1);
    EXPECT_EQ(FMenu->ContadorItens(), 1);
    EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE")), 1);

    Liberar(QStringLiteral("recusa_item"));
    IncluirItem(1);
    // The refused item took no item number: once it is stored after the release, it is item 2.
    EXPECT_EQ(Valor(QStringLiteral("SELECT MAX(NUMERO_ITEM) FROM NFE_DETALHE")).toInt(), 2);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 2);
}

TEST_F(TTelaVenda, FailedPaymentKeepsTheSaleOpenUntilATapSucceeds) {
    Mostrar();
    IncluirItem(0);
    const int idVenda = Sessao().VendaAtual()->Id;
    Recusar(QStringLiteral("recusa_pagamento"), QStringLiteral("INSERT"), QStringLiteral("NFE_FORMA_PAGAMENTO"));
    // The refused payment leaves the sale open with status 0 and prints no DANFE.
    Emitir(1);
    ASSERT_EQ(avisos.textos.size(), 1);
    EXPECT_TRUE(avisos.textos[0].contains(QStringLiteral("pagamento não foi registrado")));
    EXPECT_EQ(danfeVezes, 0);
    ASSERT_NE(Sessao().VendaAtual(), nullptr);
    EXPECT_EQ(Sessao().StatusCaixa(), scVendaEmAndamento);
    EXPECT_GT(FMenu->SubtotalVenda(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toInt(), 0);
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO")), 0);

    Liberar(QStringLiteral("recusa_pagamento"));
    // The same sale can be paid again once the refusal is lifted, and that closes it with a single
    // payment row.
    Emitir(1);
    EXPECT_EQ(danfeVezes, 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toInt(),
              5);  // closed and authorized
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO")), 1);
}

TEST_F(TTelaVenda, FailedClosingUpdateIsSentAgainBeforeTheNextSale) {
    Mostrar();
    IncluirItem(0);
    const int idVenda = Sessao().VendaAtual()->Id;
    // Only the closing UPDATE of the header is refused; the inserts still work.
    Recusar(QStringLiteral("recusa_fechamento"), QStringLiteral("UPDATE"), QStringLiteral("NFE_CABECALHO"));
    Emitir(0);
    ASSERT_EQ(avisos.textos.size(), 1);
    EXPECT_TRUE(avisos.textos[0].contains(QStringLiteral("será enviada de novo")));
    EXPECT_EQ(FMenu->SubtotalVenda(), 0) << "the running totals are cleared in any case";
    // The sale whose closing failed is held as pending, to be sent again before the next sale
    // starts.
    ASSERT_NE(FMenu->VendaPendente(), nullptr);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toInt(), 0);

    // Still refused: no new sale starts, and the operator is told.
    IncluirItem(0);
    ASSERT_EQ(avisos.textos.size(), 2);
    EXPECT_TRUE(avisos.textos[1].contains(QStringLiteral("ainda não foi gravada")));
    EXPECT_EQ(Contar(QStringLiteral("NFE_CABECALHO")), 1);

    Liberar(QStringLiteral("recusa_fechamento"));
    // With the update now allowed, this +Item stores the pending sale, clears VendaPendente, and
    // only then starts the second sale with its item.
    IncluirItem(0);
    EXPECT_EQ(FMenu->VendaPendente(), nullptr);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toInt(), 4);
    EXPECT_EQ(Contar(QStringLiteral("NFE_CABECALHO")), 2);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 1);
}

// What the screen shows of an item is what the sale stored: its price to the
// cent, or the sale's refusal and no row (the arithmetic itself is the sale's,
// tests/sale).
struct TCasoPreco {
    // The product's price as SQL text, put straight into the UPDATE.
    const char* preco;
    const char* mostrado;  // the total on screen; nullptr: refused
};

// Runs the rounding body once for each TCasoPreco listed below.
class TArredondamento : public TAppTeste, public ::testing::WithParamInterface<TCasoPreco> {};

TEST_P(TArredondamento, TheScreenShowsThePriceThatTheSaleStored) {
    Mostrar();
    // An ICMS rate is set as well, so the item goes through the tax arithmetic before it is
    // stored.
    Sql(QStringLiteral("UPDATE PRODUTO SET VALOR_VENDA = %1, ALIQUOTA_ICMS_PAF = 18 WHERE ID = 1")
            .arg(QString::fromUtf8(GetParam().preco)));
    IncluirItem(0);
    // A nullptr mostrado means a refused case: the warning must mention negativo, nothing is
    // stored and the total on screen stays at zero.
    if (!GetParam().mostrado) {
        ASSERT_EQ(avisos.textos.size(), 1);
        EXPECT_TRUE(avisos.textos[0].contains(QStringLiteral("negativo"))) << qPrintable(avisos.textos[0]);
        EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);
        EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE")), 0);
        EXPECT_EQ(FMenu->LblTotal()->text(), FormataMoeda(0));
        return;
    }
    ASSERT_TRUE(avisos.textos.isEmpty()) << qPrintable(avisos.textos.join(QLatin1Char('\n')));
    ASSERT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 1);
    const double armazenado = Valor(QStringLiteral("SELECT VALOR_TOTAL FROM NFE_DETALHE")).toDouble();
    // The stored value, the total label and the model's row must all format to the same text.
    EXPECT_EQ(FormataMoeda(armazenado), QString::fromUtf8(GetParam().mostrado));
    EXPECT_EQ(FMenu->LblTotal()->text(), QString::fromUtf8(GetParam().mostrado));
    EXPECT_EQ(FormataMoeda(FMenu->CDSVendaDetalhe()
                               .Value(0, FMenu->CDSVendaDetalhe().FieldIndex(QStringLiteral("VALOR_TOTAL")))
                               .toDouble()),
              QString::fromUtf8(GetParam().mostrado));
}

// 0.125 rounds half up to R$ 0,13, 10 stays R$ 10,00, and -0.125 is refused.
INSTANTIATE_TEST_SUITE_P(Casos, TArredondamento,
                         ::testing::Values(TCasoPreco{"0.125", "R$ 0,13"}, TCasoPreco{"10", "R$ 10,00"},
                                           TCasoPreco{"-0.125", nullptr}));

// Two payments on the payment screen: a card for part of the sale, then cash
// above what is left; the picker stays open in between, the change is told
// before the DANFE, and an amount that is no amount pays nothing.
TEST_F(TTelaVenda, SeveralPaymentsOnTheScreenAndTheChange) {
    Mostrar();
    IncluirItem(0);
    const int idVenda = Sessao().VendaAtual()->Id;
    const long double devido = FMenu->Venda().Due();
    // The amount due must be above one real, since one real is paid by card and the rest must
    // still be left for cash.
    ASSERT_GT(Money::ToCents(devido), 100);
    QString antes;
    QString depois;
    QString concluida;
    Roteiro::QuandoVisivel(FPagamento, [&] {
        // Set inside the payment callback, because the DANFE opens only once the cash payment
        // closes the sale while the payment screen is still showing.
        Roteiro::QuandoVisivel(FDanfe, [&] {
            danfeMostrado = FDanfe->MostrandoDocumento();
            concluida = FMenu->PainelConcluida()->isVisible() ? FMenu->LblConcluida()->text() : QString();
            ++danfeVezes;
            FDanfe->accept();
        });
        antes = FPagamento->LblValor()->text();
        // The text 1,0x is not an amount: tapping the card row gives the not-a-value warning and
        // records no payment, so the editor is cleared and 1,00 is typed instead.
        QTest::keyClicks(FPagamento->EditValor(), QStringLiteral("1,0x"));
        // Row 1 is the card and row 0 is the cash, as the file's comment above the test describes
        // them.
        ClicarLinha(FPagamento->ListView1(), 1);
        FPagamento->EditValor()->clear();
        QTest::keyClicks(FPagamento->EditValor(), QStringLiteral("1,00"));
        ClicarLinha(FPagamento->ListView1(), 1);
        depois = FPagamento->LblValor()->text();
        // What is left, and five reais more, in cash.
        QTest::keyClicks(FPagamento->EditValor(), Money::Format(devido - 1 + 5));
        ClicarLinha(FPagamento->ListView1(), 0);
        // Closes the payment screen only if the cash payment did not close it already, so a failed
        // sale cannot leave the test waiting.
        if (FPagamento->isVisible())
            FPagamento->reject();
    });
    Clicar(FMenu->BotaoEmitirNFCe());
    EXPECT_EQ(antes, QStringLiteral("Total a pagar ") + FormataMoeda(devido));
    // After the card's one real, the label shows the amount due minus 1.
    EXPECT_EQ(depois, QStringLiteral("Total a pagar ") + FormataMoeda(devido - 1));
    ASSERT_EQ(avisos.textos.size(), 1) << qPrintable(avisos.textos.join(QLatin1Char('\n')));
    EXPECT_TRUE(avisos.textos[0].contains(QStringLiteral("não é um valor"))) << qPrintable(avisos.textos[0]);
    // "Venda concluída" and the change stand on the sale screen while the DANFE is shown, and then the screen clears.
    EXPECT_TRUE(concluida.startsWith(QStringLiteral("Venda concluída"))) << qPrintable(concluida);
    EXPECT_TRUE(concluida.contains(QStringLiteral("Troco: R$ 5,00"))) << qPrintable(concluida);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 0);
    EXPECT_EQ(FMenu->LblTotal()->text(), FormataMoeda(0));
    EXPECT_EQ(danfeVezes, 1);
    EXPECT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);
    // Two payment rows are stored for this sale, the card and the cash, and the change saved is 5.
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(idVenda)), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toInt(),
              5);  // closed and authorized
    EXPECT_NEAR(Valor(QStringLiteral("SELECT TROCO FROM NFE_CABECALHO WHERE ID = %1").arg(idVenda)).toDouble(), 5,
                1e-9);
}

// The discount and expenses that are given, what the header must hold after netting, and the
// change expected in the sale's total.
struct TCasoNetting {
    long double desconto;
    long double despesas;
    long double descontoCabecalho;
    long double despesasCabecalho;
    long double variacaoTotal;
};

class TCompensacao : public TAppTeste, public ::testing::WithParamInterface<TCasoNetting> {};

TEST_P(TCompensacao, DiscountIsNettedAgainstTheExpenses) {
    const TCasoNetting& caso = GetParam();
    Mostrar();
    IncluirItem(0);
    const long double subtotal = FMenu->SubtotalVenda();
    // Both totals are set before AtualizaTotais, which nets the two against each other.
    FMenu->SetTotalDesconto(caso.desconto);
    FMenu->SetTotalDespesasAcessorias(caso.despesas);
    FMenu->AtualizaTotais();
    const TNfeCabecalhoVO& venda = *Sessao().VendaAtual();
    EXPECT_EQ(venda.ValorDesconto, caso.descontoCabecalho);
    EXPECT_EQ(venda.ValorDespesasAcessorias, caso.despesasCabecalho);
    // The total is compared within 1e-9 as a double, while the label must match the formatted
    // total exactly.
    EXPECT_NEAR(static_cast<double>(venda.ValorTotal), static_cast<double>(subtotal + caso.variacaoTotal), 1e-9);
    EXPECT_EQ(FMenu->LblTotal()->text(), FormataMoeda(subtotal + caso.variacaoTotal));
}

// 3 off and 1 extra net to a discount of 2 and a total down by 2; 1 off and 3 extra net to
// expenses of 2 and a total up by 2; zero and zero change nothing.
INSTANTIATE_TEST_SUITE_P(Casos, TCompensacao,
                         ::testing::Values(TCasoNetting{3, 1, 2, 0, -2}, TCasoNetting{1, 3, 0, 2, 2},
                                           TCasoNetting{0, 0, 0, 0, 0}));

TEST_F(TTelaVenda, LoginDialogOpensWhenTheSettingsAskForIt) {
    Iniciar(2, true);
    const QString idInicial = Sessao().IdSessao();
    QString mensagemRecusa;
    // The dialog is the application's modal widget once it opens.
    QTimer relogio;
    relogio.setInterval(10);
    int passo = 0;
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        auto* login = qobject_cast<TFLogin*>(QApplication::activeModalWidget());
        if (!login)
            return;
        if (passo == 0) {
            // The operator is stored only once the dialog is open, so the wrong password is
            // checked against a login that exists.
            TNfceOperadorVO operador;
            operador.Login = QStringLiteral("maria");
            operador.Senha = QStringLiteral("s3nha-forte");
            TNfceOperadorController::Insere(&operador);
            QTest::keyClicks(login->EditLogin(), QStringLiteral("maria"));
            QTest::keyClicks(login->EditSenha(), QStringLiteral("errada"));
            Clicar(login->BotaoEntrar());
            // The message is read right after the refused attempt, before the second step types
            // the right password.
            mensagemRecusa = login->LblMensagem()->text();
            ++passo;
        } else if (passo == 1) {
            QTest::keyClicks(login->EditSenha(), QStringLiteral("s3nha-forte"));
            Clicar(login->BotaoEntrar());
            // The timer stops after the second attempt, so no later tick can type into the dialog
            // again.
            relogio.stop();
        }
    });
    relogio.start();
    EXPECT_TRUE(app->Login());
    EXPECT_TRUE(mensagemRecusa.contains(QStringLiteral("não conferem"))) << qPrintable(mensagemRecusa);
    ASSERT_TRUE(Sessao().Autenticado());
    EXPECT_EQ(Sessao().Usuario()->Login, QStringLiteral("maria"));
    // A successful login gives the session a new id.
    EXPECT_NE(Sessao().IdSessao(), idInicial);
    Mostrar();
    EXPECT_TRUE(FMenu->Pronto());
}

TEST_F(TTelaVenda, NoLoginDialogByDefault) {
    bool abriu = false;
    QTimer relogio;
    relogio.setInterval(10);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (auto* login = qobject_cast<TFLogin*>(QApplication::activeModalWidget())) {
            abriu = true;
            login->reject();
        }
    });
    relogio.start();
    EXPECT_TRUE(app->Login());
    // Lets the 10 ms timer fire a few times after Login returns, so a dialog opened late would
    // still be noticed.
    QTest::qWait(30);
    EXPECT_FALSE(abriu);
}

// The questions the till asks ("Deseja retomá-la?") and the print dialog speak the operator's language.
TEST(TTraducoes, TheStandardDialogsSayTheirButtonsInPortuguese) {
    // Qt's own button texts are English, so these checks pass only if Portuguese Qt translations
    // are loaded for the whole test run; this test has no fixture and loads none itself.
    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Quor PDV"), QStringLiteral("Retomar?"),
                         QMessageBox::Yes | QMessageBox::No);
    // Mnemonic ampersands are removed so that only the words are compared.
    EXPECT_EQ(pergunta.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sim"));
    EXPECT_EQ(pergunta.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Não"));
    QDialogButtonBox botoes(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(botoes.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
}

}  // namespace
}  // namespace AppTeste
