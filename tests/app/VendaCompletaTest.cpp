#include <QPdfDocument>

#include "AppFixture.h"
#include "fiscal/AccessKey.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/Money.h"

namespace AppTeste {
namespace {

using TVendaCompleta = TAppTeste;

// A whole sale through the screens: three products, a card payment, the DANFE
// on screen; then what the database holds, and the next sale.
TEST_F(TVendaCompleta, ThreeItemsACardPaymentTheDanfeAndTheNextSale) {
    EscreverDanfe();
    Mostrar();
    ASSERT_TRUE(FMenu->Pronto()) << qPrintable(FMenu->Motivo());
    for (int produto : {1, 3, 5})
        IncluirProduto(produto);
    ASSERT_TRUE(caixa.Empty()) << qPrintable(caixa.shown.front().text);
    ASSERT_TRUE(avisos.textos.isEmpty()) << qPrintable(avisos.textos.join(QLatin1Char('\n')));

    const TNfeCabecalhoVO* venda = Sessao().VendaAtual();
    ASSERT_NE(venda, nullptr);
    const int id = venda->Id;
    const QString numero = venda->Numero;
    const QString chave = venda->ChaveAcesso;
    EXPECT_EQ(numero, QStringLiteral("000000001"));
    EXPECT_EQ(FMenu->LblTitle5()->text(), QStringLiteral("NFC-e nº 000000001"));
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 3);
    const double esperado =
        Valor(QStringLiteral("SELECT SUM(ROUND(VALOR_VENDA, 2)) FROM PRODUTO WHERE ID IN (1, 3, 5)")).toDouble();
    EXPECT_NEAR(static_cast<double>(venda->ValorTotal), esperado, 1e-9);
    EXPECT_EQ(FMenu->LblTotal()->text(), FormataMoeda(esperado));
    // The key: state, year and month, issuer, model, series, number, emission type, then a
    // numeric code that is not the number.
    const QString cnpj = Valor(QStringLiteral("SELECT CNPJ FROM EMPRESA")).toString();
    EXPECT_EQ(chave.left(35), QStringLiteral("35") + IssuerClock::Now(35).toString(QStringLiteral("yyMM")) + cnpj +
                                  QStringLiteral("650010000000011"));
    EXPECT_TRUE(AccessKey::IsAcceptableNumericCode(chave.mid(35, 8), 1)) << qPrintable(chave);
    EXPECT_EQ(venda->CodigoNumerico, chave.mid(35, 8));

    Emitir(1);
    EXPECT_EQ(danfeVezes, 1);
    EXPECT_TRUE(danfeMostrado) << qPrintable(danfeMensagem);
    EXPECT_EQ(FDanfe->Documento()->pageCount(), 1);
    EXPECT_TRUE(avisos.textos.isEmpty()) << qPrintable(avisos.textos.join(QLatin1Char('\n')));
    EXPECT_TRUE(caixa.Empty());

    // One closed header with its totals and key.
    EXPECT_EQ(Contar(QStringLiteral("NFE_CABECALHO")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(),
              5);  // closed and authorized
    EXPECT_NEAR(Valor(QStringLiteral("SELECT VALOR_TOTAL FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toDouble(),
                esperado, 1e-9);
    EXPECT_NEAR(
        Valor(QStringLiteral("SELECT VALOR_TOTAL_PRODUTOS FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toDouble(),
        esperado, 1e-9);
    // Each item's ICMS at its product's rate, in cents, and the header's as their sum.
    long double icms = 0;
    for (int produto : {1, 3, 5})
        icms += Money::Percent(
            Money::Round(
                Valor(QStringLiteral("SELECT VALOR_VENDA FROM PRODUTO WHERE ID = %1").arg(produto)).toDouble()),
            Valor(QStringLiteral("SELECT ALIQUOTA_ICMS_PAF FROM PRODUTO WHERE ID = %1").arg(produto)).toDouble());
    ASSERT_GT(icms, 0);
    EXPECT_NEAR(Valor(QStringLiteral("SELECT VALOR_ICMS FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toDouble(),
                static_cast<double>(icms), 1e-6);
    // The header's ICMS is the sum of the items' ICMS, each rounded when the item was made.
    EXPECT_NEAR(Valor(QStringLiteral("SELECT VALOR_ICMS FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toDouble(),
                Valor(QStringLiteral("SELECT SUM(VALOR_ICMS) FROM NFE_DETALHE_IMPOSTO_ICMS")).toDouble(), 1e-9);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CHAVE_ACESSO FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toString(), chave);
    const QString digito =
        Valor(QStringLiteral("SELECT DIGITO_CHAVE_ACESSO FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toString();
    EXPECT_TRUE(AccessKey::IsValid(chave + digito)) << qPrintable(chave + digito);
    // Three items numbered 1, 2, 3 with their ICMS.
    EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(id)), 3);
    EXPECT_EQ(Valor(QStringLiteral("SELECT GROUP_CONCAT(NUMERO_ITEM) FROM (SELECT NUMERO_ITEM FROM NFE_DETALHE "
                                   "ORDER BY NUMERO_ITEM)"))
                  .toString(),
              QStringLiteral("1,2,3"));
    EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE_IMPOSTO_ICMS"), QStringLiteral("CST_ICMS = '00'")), 3);
    // One payment of the tapped type (the second row: a card, form "03"), for the whole sale.
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID_NFCE_TIPO_PAGAMENTO FROM NFE_FORMA_PAGAMENTO")).toInt(), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT FORMA FROM NFE_FORMA_PAGAMENTO")).toString(), QStringLiteral("03"));
    EXPECT_NEAR(Valor(QStringLiteral("SELECT VALOR FROM NFE_FORMA_PAGAMENTO")).toDouble(), esperado, 1e-9);
    // The demo's certificate signed the sale's invoice, authorized and kept once with its DANFE and as a file.
    EXPECT_EQ(Contar(QStringLiteral("QUOR_NFE_XML"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(id)), 1);
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("dados/nfce/%1%2-procNFe.xml").arg(chave, digito))));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ID_NFE_CABECALHO FROM NFE_FORMA_PAGAMENTO")).toInt(), id);

    // Closed: no sale in progress, totals at zero.
    EXPECT_EQ(Sessao().VendaAtual(), nullptr);
    EXPECT_EQ(FMenu->SubtotalVenda(), 0);

    // The next "+ Item" starts a fresh sale: new number and key, counter and totals from zero.
    IncluirProduto(2);
    venda = Sessao().VendaAtual();
    ASSERT_NE(venda, nullptr);
    EXPECT_NE(venda->Id, id);
    EXPECT_EQ(venda->Numero, QStringLiteral("000000002"));
    EXPECT_NE(venda->ChaveAcesso, chave);
    EXPECT_EQ(FMenu->ContadorItens(), 1);
    EXPECT_EQ(FMenu->CDSVendaDetalhe().RecordCount(), 1);
    EXPECT_EQ(Sessao().StatusCaixa(), scVendaEmAndamento);
    EXPECT_NEAR(static_cast<double>(venda->ValorTotal),
                Valor(QStringLiteral("SELECT ROUND(VALOR_VENDA, 2) FROM PRODUTO WHERE ID = 2")).toDouble(), 1e-9);
    EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(venda->Id)), 1);
    EXPECT_EQ(
        Valor(QStringLiteral("SELECT NUMERO_ITEM FROM NFE_DETALHE WHERE ID_NFE_CABECALHO = %1").arg(venda->Id)).toInt(),
        1);
}

TEST_F(TVendaCompleta, ViewerSaysWhyWhenThereIsNoDanfe) {
    Mostrar();
    // No file where the controller said it would be.
    EXPECT_FALSE(FDanfe->Exibir(pasta.filePath(QStringLiteral("nenhum/DANFeNFCe.pdf"))));
    EXPECT_TRUE(FDanfe->LblMensagem()->text().startsWith(QStringLiteral("DANFE indisponível")))
        << qPrintable(FDanfe->LblMensagem()->text());
    EXPECT_FALSE(FDanfe->MostrandoDocumento());

    // A file that is not a PDF.
    const QString caminho = TVendaController::CaminhoDanfePadrao();
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("isto nao e um pdf");
    arquivo.close();
    EXPECT_FALSE(FDanfe->Exibir(caminho));
    EXPECT_TRUE(FDanfe->LblMensagem()->text().startsWith(QStringLiteral("DANFE indisponível")));
    EXPECT_FALSE(FDanfe->MostrandoDocumento());
}

}  // namespace
}  // namespace AppTeste
