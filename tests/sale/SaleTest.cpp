/*
 * Runs the till's sale object through whole sales against the database the fixture reaches, and
 * checks each step against what was stored and the invoice XML kept at the closing. Each test
 * works on Venda(): AddItem sells an item and opens a sale when none is open, AddPayment records
 * payments, Close ends the sale, and only after that do Danfe and Finish apply. The fixture
 * helpers read rows back (Valor, Contar), set product rows (Produto, Sql), and rebuild the till
 * (caixa, NovoCaixa) to test resuming. Recusar registers the refusal of an operation on a table
 * under a name, and Liberar with that name lifts it. Parameterised suites give amounts as text,
 * parsed with Dinheiro and compared to the cent with MesmoValor.
 */
#include <QFileInfo>

#include "SaleFixture.h"
#include "fiscal/AccessKey.h"
#include "fiscal/Money.h"
#include "fiscal/NfceRules.h"
#include "fiscal/NfeXml.h"

namespace SaleTeste {
namespace {

using TVenda = TVendaTeste;

// Parses an amount written as text into long double, so the cases can keep amounts as text and
// print them as written. strtold gets no end pointer, so text that does not start with a number
// gives 0 and no error.
long double Dinheiro(const char* pTexto) {
    return std::strtold(pTexto, nullptr);
}

// The same amount of money, to the cent.
::testing::AssertionResult MesmoValor(long double pObtido, const char* pEsperado) {
    // Both sides go through Money::ToCents, so the check passes whenever the two cent counts are
    // equal. The expected text is parsed only here, and a failure prints the obtained value in
    // Money::Format next to the text as written.
    if (Money::ToCents(pObtido) == Money::ToCents(Dinheiro(pEsperado)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Money::Format(pObtido).toStdString() << " instead of " << pEsperado;
}

// ---------------------------------------------------------------------------
// The totals are the sums of the stored items, and the invoice says the same.

struct TCasoTotais {
    const char* nome;
    // One product of a case, all as text. Price, rate and totalizador go to Produto, and an empty
    // totalizador marks the products that carry their own ICMS in the cases below. A quantity
    // containing a dot also moves the product to the KG unit before it is sold.
    struct TProduto {
        const char* preco;
        const char* aliquota;
        const char* totalizador;
        const char* quantidade;
    } produtos[3];
    const char* total;  // vNF
    const char* icms;   // vICMS: the items' ICMS, each rounded when the item is made
    // Only items with their own ICMS make up this base, so it can be lower than vNF: in
    // SemIcmsProprio it is 2.00 out of 10.00.
    const char* base;   // vBC
};

// Pairs the sale fixture with a TCasoTotais parameter, which the test reads back through GetParam.
class TTotais : public TVendaTeste, public ::testing::WithParamInterface<TCasoTotais> {};

TEST_P(TTotais, AreTheSumsOfTheStoredItemsOnScreenInTheDatabaseAndInTheInvoice) {
    const TCasoTotais& caso = GetParam();
    for (int i = 0; i < 3; ++i) {
        // Product ids 1 to 3 get the case's price, rate and totalizador before any item is sold,
        // so the second loop sells the products exactly as set here.
        Produto(i + 1, caso.produtos[i].preco, caso.produtos[i].aliquota, caso.produtos[i].totalizador);
        // A fraction is sold of what is sold by weight.
        if (QString::fromLatin1(caso.produtos[i].quantidade).contains(QLatin1Char('.')))
            Sql(QStringLiteral("UPDATE PRODUTO SET ID_UNIDADE_PRODUTO = (SELECT ID FROM UNIDADE_PRODUTO WHERE SIGLA = "
                               "'KG') WHERE ID = %1")
                    .arg(i + 1));
    }
    for (int i = 0; i < 3; ++i) {
        // Each product is sold once with the case's quantity. The first AddItem also opens the
        // sale whose header the checks below read.
        const TSaleResult incluido = Venda().AddItem(i + 1, Dinheiro(caso.produtos[i].quantidade));
        ASSERT_TRUE(incluido) << qPrintable(incluido.Message());
    }
    // The text after << is built only when the assertion fails, so front() is read only when box
    // holds a message.
    ASSERT_TRUE(box.Empty()) << qPrintable(box.shown.front().text);
    // The header id ties every query below to this sale's rows.
    const int id = Venda().Header()->Id;
    const QString daVenda = QStringLiteral("ID_NFE_CABECALHO = %1").arg(id);

    // What the sale holds is what the server stored, item by item.
    const SaleMath::TTotals totais = Venda().Totals();
    // Invoice, Icms and IcmsBase are the sale's own totals. They must equal the per-item sums
    // stored by the server, which the queries just below read back.
    EXPECT_TRUE(MesmoValor(totais.Invoice, caso.total));
    EXPECT_TRUE(MesmoValor(totais.Icms, caso.icms));
    EXPECT_TRUE(MesmoValor(totais.IcmsBase, caso.base));
    EXPECT_TRUE(MesmoValor(Venda().Header()->ValorTotal, caso.total));
    EXPECT_TRUE(MesmoValor(Venda().Due(), caso.total));
    EXPECT_TRUE(MesmoValor(
        Valor(QStringLiteral("SELECT SUM(VALOR_TOTAL) FROM NFE_DETALHE WHERE ") + daVenda).toString().toDouble(),
        caso.total));
    // ICMS rows hang off the items, so the sum runs over the items of this header. This sum is the
    // per-item rounding that the case's icms describes.
    EXPECT_TRUE(
        MesmoValor(Valor(QStringLiteral("SELECT SUM(VALOR_ICMS) FROM NFE_DETALHE_IMPOSTO_ICMS WHERE ID_NFE_DETALHE IN "
                                        "(SELECT ID FROM NFE_DETALHE WHERE %1)")
                             .arg(daVenda))
                       .toDouble(),
                   caso.icms));
    // Three stored items numbered from 1, so the last one carries 3.
    ASSERT_EQ(Venda().Items().size(), 3u);
    EXPECT_EQ(Venda().LastItem()->NumeroItem, 3);

    // Paid and closed: the stored header and the signed invoice carry the same cents.
    ASSERT_TRUE(Venda().AddPayment(Tipo("01")));
    // A payment with no amount given covers the whole total here, since Close must then succeed.
    const TSaleResult encerrada = Venda().Close();
    ASSERT_TRUE(encerrada) << qPrintable(encerrada.Message());
    ASSERT_TRUE(box.Empty()) << qPrintable(box.shown.front().text);
    const QString doCabecalho = QStringLiteral(" FROM NFE_CABECALHO WHERE ID = %1").arg(id);
    // STATUS_NOTA reads 4 once the closing is stored. Other tests read 0 while the sale is open or
    // its closing was not stored.
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA") + doCabecalho).toInt(), 4);
    EXPECT_TRUE(MesmoValor(Valor(QStringLiteral("SELECT VALOR_TOTAL") + doCabecalho).toDouble(), caso.total));
    EXPECT_TRUE(MesmoValor(Valor(QStringLiteral("SELECT VALOR_ICMS") + doCabecalho).toDouble(), caso.icms));
    EXPECT_TRUE(MesmoValor(Venda().Header()->ValorTotal, caso.total));
    // QUOR_NFE_XML holds the invoice kept at the closing, and it must be present before its
    // content is checked.
    const QByteArray xml = Valor(QStringLiteral("SELECT XML FROM QUOR_NFE_XML WHERE ") + daVenda).toByteArray();
    ASSERT_FALSE(xml.isEmpty());
    // The expected tags are built with Money::Xml, so each amount is matched as the exact element
    // text the invoice holds rather than parsed back into a number.
    const QByteArray total = QByteArray("<vNF>") + Money::Xml(Dinheiro(caso.total)).toUtf8() + "</vNF>";
    const QByteArray icms = QByteArray("<vICMS>") + Money::Xml(Dinheiro(caso.icms)).toUtf8() + "</vICMS>";
    EXPECT_TRUE(xml.contains(total)) << total.constData();
    EXPECT_TRUE(xml.contains(icms)) << icms.constData();
    // The kept invoice passes the schema and every content rule of the authority, in the issuer's zone.
    EXPECT_NO_THROW(NfeXml::Validar(xml));
    // The content rules are checked as of the current UTC time, which TRuleContext takes in Now.
    NfceRules::TRuleContext agora;
    agora.Now = QDateTime::currentDateTimeUtc();
    for (const NfceRules::TRuleViolation& violacao : NfceRules::CheckNfce(xml, agora))
        ADD_FAILURE() << qPrintable(violacao.Text());
    // The emission time in the kept invoice is written with the -03:00 offset.
    EXPECT_TRUE(xml.contains("-03:00</dhEmi>"));
}

// Pesados sums to 3.68 + 7.50 + 1.98 = 13.16, with ICMS 0.66 + 1.35 + 0.24 = 2.25. In
// SemIcmsProprio only the 2.00 item is taxed, so ICMS is 0.36. Each case's nome becomes part of
// the gtest name, so it must stay a plain identifier.
INSTANTIATE_TEST_SUITE_P(Casos, TTotais,
                         ::testing::Values(
                             // 0.294 each: three times 0.29, where 7% of the 12.60 would be 0.88.
                             TCasoTotais{"TresItensA7PorCento",
                                         {{"4.20", "7", "", "1"}, {"4.20", "7", "", "1"}, {"4.20", "7", "", "1"}},
                                         "12.60",
                                         "0.87",
                                         "12.60"},
                             // Weighed goods: 0.335 kg x 10.99 = 3.68165, the line is 3.68 and its tax 0.6624,
                             // 0.66; 1.98 at 12% is 0.2376, 0.24.
                             TCasoTotais{
                                 "Pesados",
                                 {{"10.99", "18", "", "0.335"}, {"2.50", "18", "", "3"}, {"0.99", "12", "", "2"}},
                                 "13.16",
                                 "2.25",
                                 "13.16"},
                             // Substitution, exempt and not taxed goods carry no ICMS of their own.
                             TCasoTotais{"SemIcmsProprio",
                                         {{"5.00", "18", "F", "1"}, {"3.00", "18", "I", "1"}, {"2.00", "18", "", "1"}},
                                         "10.00",
                                         "0.36",
                                         "2.00"}),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------------------
// The access key: the number in it, a random cNF that is not the number, a
// right check digit; the stored header has the same.

TEST_F(TVenda, StartsWithTheNextNumberAndAKeyWithARandomNumericCode) {
    // Collects the numeric code of both sales, compared at the end.
    QStringList codigos;
    // The sales are expected to be numbered 1 and 2, so the fixture's database starts with no
    // sale.
    for (int venda = 1; venda <= 2; ++venda) {
        ASSERT_TRUE(Venda().Start());
        const TNfeCabecalhoVO& cabecalho = *Venda().Header();
        // Numero is the sale number padded with zeros to nine digits, e.g. 000000001 for the first
        // sale.
        EXPECT_EQ(cabecalho.Numero, QString::number(venda).rightJustified(9, QLatin1Char('0')));
        // The header keeps the key without its check digit, which sits apart in DigitoChaveAcesso.
        // Only the two joined make a key that IsValid accepts.
        const QString chave = cabecalho.ChaveAcesso + cabecalho.DigitoChaveAcesso;
        ASSERT_TRUE(AccessKey::IsValid(chave)) << qPrintable(chave);
        const TAccessKeyFields campos = AccessKey::Parse(chave);
        // Parse reads the number and model 65 back out of the key. The numeric code must differ
        // from the number, pass IsAcceptableNumericCode for it, and match the header's
        // CodigoNumerico.
        EXPECT_EQ(campos.Number, venda);
        EXPECT_EQ(campos.Model, 65);
        EXPECT_NE(campos.NumericCode.toInt(), venda);
        EXPECT_TRUE(AccessKey::IsAcceptableNumericCode(campos.NumericCode, venda));
        EXPECT_EQ(cabecalho.CodigoNumerico, campos.NumericCode);
        // The stored key equals the one held, both without the check digit.
        EXPECT_EQ(
            Valor(QStringLiteral("SELECT CHAVE_ACESSO FROM NFE_CABECALHO WHERE ID = %1").arg(cabecalho.Id)).toString(),
            cabecalho.ChaveAcesso);
        codigos << campos.NumericCode;
        // The next sale may start only once this one is done with.
        EXPECT_FALSE(Venda().Start());
        // Item, payment, Close and Finish end this sale so the next round's Start can succeed.
        ASSERT_TRUE(Venda().AddItem(1));
        ASSERT_TRUE(Venda().AddPayment(Tipo("01")));
        ASSERT_TRUE(Venda().Close());
        Venda().Finish();
    }
    // The codes drawn for the two sales must differ.
    EXPECT_NE(codigos[0], codigos[1]);
    EXPECT_TRUE(box.Empty()) << qPrintable(box.shown.front().text);
}

// ---------------------------------------------------------------------------
// Prices and quantities that the sale refuses, and those it rounds.

struct TCasoItem {
    const char* nome;
    // Price and quantity as text. The price goes to product 1 at 18 percent.
    const char* preco;
    const char* quantidade;
    const char* unitario;  // nullptr: refused
    const char* motivo;    // part of the refusal
};

class TItem : public TVendaTeste, public ::testing::WithParamInterface<TCasoItem> {};

TEST_P(TItem, IsPricedToTheCentOrRefusedLeavingTheSaleAsItWas) {
    const TCasoItem& caso = GetParam();
    // Product 2 is sold first, so a refusal can be seen to leave that item, its rows and the due
    // amount as they were.
    ASSERT_TRUE(Venda().AddItem(2));
    const long double antes = Venda().Due();
    // Product 1 gets the case's price only after the sale is open.
    Produto(1, caso.preco, "18");
    const TSaleResult incluido = Venda().AddItem(1, Dinheiro(caso.quantidade));
    // A null unitario marks a case the sale must refuse, and motivo must appear in the refusal
    // message.
    if (!caso.unitario) {
        ASSERT_FALSE(incluido);
        EXPECT_TRUE(incluido.Message().contains(QString::fromUtf8(caso.motivo))) << qPrintable(incluido.Message());
        // The refused item leaves nothing behind: one item held, the counter at 1, the due amount
        // unchanged to the cent, and one row in each item table.
        EXPECT_EQ(Venda().Items().size(), 1u);
        EXPECT_EQ(Venda().ItemCounter(), 1);
        EXPECT_EQ(Money::ToCents(Venda().Due()), Money::ToCents(antes));
        EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE")), 1);
        EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE_IMPOSTO_ICMS")), 1);
        // The next item gets the number the refused one did not take.
        ASSERT_TRUE(Venda().AddItem(2));
        EXPECT_EQ(Venda().LastItem()->NumeroItem, 2);
        return;
    }
    ASSERT_TRUE(incluido) << qPrintable(incluido.Message());
    // Kept to the cent itself, not only shown so: the invoice writes the unit price with more decimals.
    const TNfeDetalheVO& item = *Venda().LastItem();
    // The held unit price and the stored one must both equal the rounded value within 1e-9, e.g.
    // 0.125 becomes 0.13 and is not kept as 0.125.
    EXPECT_NEAR(static_cast<double>(item.ValorUnitarioComercial), static_cast<double>(Dinheiro(caso.unitario)), 1e-9);
    EXPECT_NEAR(
        Valor(QStringLiteral("SELECT VALOR_UNITARIO_COMERCIAL FROM NFE_DETALHE WHERE ID = %1").arg(item.Id)).toDouble(),
        static_cast<double>(Dinheiro(caso.unitario)), 1e-9);
    // The due amount grows by exactly the new line's total, counted in cents.
    EXPECT_EQ(Money::ToCents(Venda().Due()), Money::ToCents(antes) + Money::ToCents(item.ValorTotal));
}

// Half a cent rounds up in MeioCentavoParaCima. The refusals are a negative price, a zero quantity
// and a negative quantity, each matched by one word of its message.
INSTANTIATE_TEST_SUITE_P(Casos, TItem,
                         ::testing::Values(TCasoItem{"MeioCentavoParaCima", "0.125", "1", "0.13", nullptr},
                                           TCasoItem{"Inteiro", "10", "1", "10.00", nullptr},
                                           TCasoItem{"PrecoNegativo", "-0.125", "1", nullptr, "negativo"},
                                           TCasoItem{"QuantidadeZero", "10", "0", nullptr, "quantidade"},
                                           TCasoItem{"QuantidadeNegativa", "10", "-1", nullptr, "quantidade"}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(TVenda, AProductNotInTheCatalogueAddsNothing) {
    ASSERT_TRUE(Venda().AddItem(1));
    // The id 999999 is expected to be absent from the catalogue. The refusal says it was not
    // found, and the sale keeps only its first item and one item row.
    const TSaleResult incluido = Venda().AddItem(999999);
    ASSERT_FALSE(incluido);
    EXPECT_TRUE(incluido.Message().contains(QStringLiteral("não foi encontrado"))) << qPrintable(incluido.Message());
    EXPECT_EQ(Venda().Items().size(), 1u);
    EXPECT_EQ(Contar(QStringLiteral("NFE_DETALHE")), 1);
}

// ---------------------------------------------------------------------------
// Payments: what is due, what is paid, the change; below the total the sale
// does not close.

struct TCasoPagamento {
    const char* nome;
    struct TPagamento {
        const char* forma;
        const char* valor;  // "0": what is left
        // Whether AddPayment must accept this entry; only accepted entries count as recorded.
        bool aceito;
    } pagamentos[3];
    // How many entries of pagamentos the case uses. Aggregate initialisation leaves the unused
    // entries null and false.
    int quantos;
    // pago is the sum of the accepted payments, and troco is how far they pass the 37.40 due.
    const char* pago;
    const char* troco;
};

class TPagamentos : public TVendaTeste, public ::testing::WithParamInterface<TCasoPagamento> {};

TEST_P(TPagamentos, RecordWhatIsPaidAndTheChangeAndCloseOnceTheTotalIsCovered) {
    const TCasoPagamento& caso = GetParam();
    // A sale of 37.40.
    Produto(1, "18.70", "18");
    ASSERT_TRUE(Venda().AddItem(1, 2));
    ASSERT_TRUE(MesmoValor(Venda().Due(), "37.40"));
    const int id = Venda().Header()->Id;
    int registrados = 0;
    for (int i = 0; i < caso.quantos; ++i) {
        const TCasoPagamento::TPagamento& pagamento = caso.pagamentos[i];
        // Payments are tried in order, and acceptance is checked entry by entry. Only accepted
        // ones are counted for the row checks below.
        const TSaleResult pago = Venda().AddPayment(Tipo(pagamento.forma), Dinheiro(pagamento.valor));
        EXPECT_EQ(pago.Ok(), pagamento.aceito) << i << ": " << qPrintable(pago.Message());
        registrados += pago.Ok();
    }
    EXPECT_TRUE(MesmoValor(Venda().Paid(), caso.pago));
    EXPECT_TRUE(MesmoValor(Venda().Change(), caso.troco));
    // Stored payment rows and held payments both equal the accepted count, so a refused payment
    // writes nothing.
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(id)),
              registrados);
    EXPECT_EQ(Venda().Payments().size(), static_cast<std::size_t>(registrados));
    // Every case ends covered, so Close must succeed.
    ASSERT_TRUE(Venda().Covered());

    const TSaleResult encerrada = Venda().Close();
    ASSERT_TRUE(encerrada) << qPrintable(encerrada.Message());
    EXPECT_TRUE(box.Empty()) << qPrintable(box.shown.front().text);
    EXPECT_EQ(Venda().State(), TSale::TState::Closed);
    // The change is stored on the header, held on the sale, and written as vTroco in the invoice.
    EXPECT_TRUE(MesmoValor(Valor(QStringLiteral("SELECT TROCO FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toDouble(),
                           caso.troco));
    EXPECT_TRUE(MesmoValor(Venda().Header()->Troco, caso.troco));
    const QByteArray xml =
        Valor(QStringLiteral("SELECT XML FROM QUOR_NFE_XML WHERE ID_NFE_CABECALHO = %1").arg(id)).toByteArray();
    const QByteArray troco = QByteArray("<vTroco>") + Money::Xml(Dinheiro(caso.troco)).toUtf8() + "</vTroco>";
    EXPECT_TRUE(xml.contains(troco)) << troco.constData();
}

// With 37.40 due, 50 in cash gives 12.60 change, and 20 by card plus 20 in cash gives 2.60. In
// CartaoAcimaDoQueFalta, a card of 40 is refused, a card of 30 leaves 7.40, and 10 in cash gives
// 2.60 change. An amount of 0 pays what is left; after that and for a negative amount, payments
// are refused.
INSTANTIATE_TEST_SUITE_P(
    Casos, TPagamentos,
    ::testing::Values(
        TCasoPagamento{"UmCartaoDoTotal", {{"03", "0", true}}, 1, "37.40", "0.00"},
        TCasoPagamento{"DinheiroComTroco", {{"01", "50", true}}, 1, "50.00", "12.60"},
        TCasoPagamento{"CartaoEDinheiroComTroco", {{"03", "20", true}, {"01", "20", true}}, 2, "40.00", "2.60"},
        // A card gives no change: what passes the amount left is refused, the rest paid in cash.
        TCasoPagamento{
            "CartaoAcimaDoQueFalta", {{"03", "40", false}, {"03", "30", true}, {"01", "10", true}}, 3, "40.00", "2.60"},
        // Once covered there is nothing left to pay.
        TCasoPagamento{"PagoDuasVezes", {{"01", "0", true}, {"01", "5", false}}, 2, "37.40", "0.00"},
        TCasoPagamento{"ValorNegativo", {{"01", "-5", false}, {"01", "0", true}}, 2, "37.40", "0.00"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(TVenda, APaymentBelowTheTotalLeavesTheSaleOpenAndWithoutADanfe) {
    Produto(1, "18.70", "18");
    ASSERT_TRUE(Venda().AddItem(1, 2));
    const int id = Venda().Header()->Id;
    // Paying 30 in cash against 37.40 leaves 7.40 to pay, and the sale is not covered.
    ASSERT_TRUE(Venda().AddPayment(Tipo("01"), Dinheiro("30")));
    EXPECT_TRUE(MesmoValor(Venda().Remaining(), "7.40"));
    EXPECT_FALSE(Venda().Covered());

    // Close refuses with its message. The sale stays open with STATUS_NOTA 0, no DANFE path and no
    // kept XML.
    const TSaleResult encerrada = Venda().Close();
    ASSERT_FALSE(encerrada);
    EXPECT_TRUE(encerrada.Message().contains(QStringLiteral("não cobrem"))) << qPrintable(encerrada.Message());
    EXPECT_EQ(Venda().State(), TSale::TState::Open);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(), 0);
    QString danfe;
    EXPECT_FALSE(Venda().Danfe(danfe));
    EXPECT_TRUE(danfe.isEmpty());
    EXPECT_EQ(Contar(QStringLiteral("QUOR_NFE_XML")), 0);

    // The rest paid, the same sale closes.
    ASSERT_TRUE(Venda().AddPayment(Tipo("03")));
    // A card payment with no amount given pays the 7.40 left, and the same sale now closes with
    // status 4.
    ASSERT_TRUE(Venda().Close());
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(), 4);
    EXPECT_TRUE(box.Empty()) << qPrintable(box.shown.front().text);
}

// ---------------------------------------------------------------------------
// The order: items, payments, the closing, and only then the DANFE.

TEST_F(TVenda, TheDanfeComesOnlyAfterTheServerClosedTheSale) {
    // Danfe fills the given string with a file path. Asked while no sale exists, it fails.
    QString danfe;
    const TSaleResult semVenda = Venda().Danfe(danfe);
    EXPECT_FALSE(semVenda);
    ASSERT_TRUE(Venda().AddItem(1));
    const int id = Venda().Header()->Id;
    ASSERT_TRUE(Venda().AddPayment(Tipo("01")));
    // With an item and a payment but no closing, Danfe is refused with a message about closing. No
    // XML is kept and box stays empty.
    const TSaleResult aberta = Venda().Danfe(danfe);
    ASSERT_FALSE(aberta);
    EXPECT_TRUE(aberta.Message().contains(QStringLiteral("encerrada"))) << qPrintable(aberta.Message());
    EXPECT_EQ(Contar(QStringLiteral("QUOR_NFE_XML")), 0);
    EXPECT_TRUE(box.Empty()) << "nothing was asked of the server";

    // Closing stores exactly one kept XML for this header, and only then does Danfe succeed.
    ASSERT_TRUE(Venda().Close());
    EXPECT_EQ(Contar(QStringLiteral("QUOR_NFE_XML"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(id)), 1);
    const TSaleResult entregue = Venda().Danfe(danfe);
    ASSERT_TRUE(entregue) << qPrintable(entregue.Message());
    // The path names a PDF file, whose first five bytes are the %PDF- header.
    QFile arquivo(danfe);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << qPrintable(danfe);
    EXPECT_TRUE(arquivo.read(5).startsWith("%PDF-"));
    EXPECT_TRUE(box.Empty()) << qPrintable(box.shown.front().text);

    // Done with, the till is free, and the next sale takes the next number.
    Venda().Finish();
    // Finish clears the state and the header. The next AddItem opens sale number 2, whose item
    // numbers start again at 1.
    EXPECT_EQ(Venda().State(), TSale::TState::None);
    EXPECT_EQ(Venda().Header(), nullptr);
    ASSERT_TRUE(Venda().AddItem(2));
    EXPECT_EQ(Venda().Header()->Numero, QStringLiteral("000000002"));
    EXPECT_EQ(Venda().LastItem()->NumeroItem, 1);
}

// ---------------------------------------------------------------------------
// The closing that the server did not confirm.

TEST_F(TVenda, AClosingNotConfirmedIsSentAgainBeforeTheNextSale) {
    ASSERT_TRUE(Venda().AddItem(1));
    const int id = Venda().Header()->Id;
    const QString numero = Venda().Header()->Numero;
    ASSERT_TRUE(Venda().AddPayment(Tipo("01")));
    // From here the UPDATE of NFE_CABECALHO is refused under this name, so the closing cannot be
    // stored.
    Recusar(QStringLiteral("recusa_fechamento"), QStringLiteral("UPDATE"), QStringLiteral("NFE_CABECALHO"));

    // Close fails, saying the sale will be sent again. The till's state goes to None, but the sale
    // is held in PendingClosing with its id, and the stored status stays 0.
    const TSaleResult encerrada = Venda().Close();
    ASSERT_FALSE(encerrada);
    EXPECT_TRUE(encerrada.Message().contains(QStringLiteral("será enviada de novo")))
        << qPrintable(encerrada.Message());
    EXPECT_FALSE(box.Empty()) << "the controller layer reports the failure";
    EXPECT_EQ(Venda().State(), TSale::TState::None);
    ASSERT_NE(Venda().PendingClosing(), nullptr);
    EXPECT_EQ(Venda().PendingClosing()->Id, id);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(), 0);
    // Still kept in the till's settings: a till ended now finds the sale open.
    const std::optional<TVendaEmAndamento> guardada = TVendaEmAndamento::Ler(ArquivoCaixa());
    ASSERT_TRUE(guardada);
    EXPECT_EQ(guardada->Id, id);
    // A closing that was not stored gives no DANFE.
    QString danfe;
    EXPECT_FALSE(Venda().Danfe(danfe));

    // Still refused: no new sale starts.
    const TSaleResult recusada = Venda().AddItem(1);
    ASSERT_FALSE(recusada);
    EXPECT_TRUE(recusada.Message().contains(QStringLiteral("ainda não foi gravada"))) << qPrintable(recusada.Message());
    EXPECT_EQ(Contar(QStringLiteral("NFE_CABECALHO")), 1);

    // With the refusal lifted and box emptied, the next AddItem completes the pending closing
    // (status 4, one kept XML) and opens a new sale with another number. The settings file then
    // names the new sale.
    Liberar(QStringLiteral("recusa_fechamento"));
    box.Clear();
    ASSERT_TRUE(Venda().AddItem(2));
    EXPECT_EQ(Venda().PendingClosing(), nullptr);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(), 4);
    EXPECT_EQ(Contar(QStringLiteral("QUOR_NFE_XML"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(id)), 1);
    EXPECT_NE(Venda().Header()->Numero, numero);
    EXPECT_EQ(Contar(QStringLiteral("NFE_CABECALHO")), 2);
    EXPECT_EQ(TVendaEmAndamento::Ler(ArquivoCaixa())->Id, Venda().Header()->Id);
    EXPECT_TRUE(box.Empty()) << qPrintable(box.shown.front().text);
}

TEST_F(TVenda, AHeaderNotStoredStartsNoSaleAndTheNextTryTakesANewNumber) {
    // The INSERT of a header is refused, so AddItem cannot open a sale. No header row is written,
    // the state stays None, and nothing is kept in the till's settings.
    Recusar(QStringLiteral("recusa_venda"), QStringLiteral("INSERT"), QStringLiteral("NFE_CABECALHO"));
    const TSaleResult recusada = Venda().AddItem(1);
    ASSERT_FALSE(recusada);
    EXPECT_TRUE(recusada.Message().contains(QStringLiteral("não foi registrada"))) << qPrintable(recusada.Message());
    EXPECT_EQ(Venda().State(), TSale::TState::None);
    EXPECT_EQ(Contar(QStringLiteral("NFE_CABECALHO")), 0);
    EXPECT_FALSE(TVendaEmAndamento::Ler(ArquivoCaixa()));

    // Once the refusal is lifted, the new sale gets number 2, because the refused try used number
    // 1 and it is not given out again.
    Liberar(QStringLiteral("recusa_venda"));
    ASSERT_TRUE(Venda().AddItem(1));
    EXPECT_EQ(Venda().Header()->Numero, QStringLiteral("000000002"));
}

// ---------------------------------------------------------------------------
// The sale's discount and expenses: netted on the header, spread by the
// server over the items, and the total shown before the closing is the one
// stored after it.

struct TCasoDesconto {
    const char* nome;
    // desconto and despesas are what SetDiscountAndExpenses is asked for. The Cabecalho fields are
    // what the header keeps after netting: the smaller amount is taken from the larger and zeroed.
    const char* desconto;
    const char* despesas;
    const char* descontoCabecalho;
    const char* despesasCabecalho;
    // The total is the items' 20.01 less the net discount or plus the net expenses.
    const char* total;
};

class TDesconto : public TVendaTeste, public ::testing::WithParamInterface<TCasoDesconto> {};

TEST_P(TDesconto, IsNettedAgainstTheExpensesAndTheTotalShownIsTheTotalStored) {
    const TCasoDesconto& caso = GetParam();
    // 10.00 + 10.00 + 0.01 at 18%.
    Produto(1, "10", "18");
    Produto(2, "10", "18");
    Produto(3, "0.01", "18");
    // Items of 10.00, 10.00 and 0.01 make 20.01.
    for (int produto : {1, 2, 3})
        ASSERT_TRUE(Venda().AddItem(produto));
    const int id = Venda().Header()->Id;
    // Discount and expenses are netted. For MaisDesconto, asking for 3 and 1 leaves a discount of
    // 2.00, no expenses, and 18.01 due.
    const TSaleResult aceito = Venda().SetDiscountAndExpenses(Dinheiro(caso.desconto), Dinheiro(caso.despesas));
    ASSERT_TRUE(aceito) << qPrintable(aceito.Message());
    EXPECT_TRUE(MesmoValor(Venda().Discount(), caso.descontoCabecalho));
    EXPECT_TRUE(MesmoValor(Venda().Expenses(), caso.despesasCabecalho));
    EXPECT_TRUE(MesmoValor(Venda().Header()->ValorDesconto, caso.descontoCabecalho));
    EXPECT_TRUE(MesmoValor(Venda().Due(), caso.total));
    // Subtotals stays at the items' 20.01, before the discount and expenses.
    EXPECT_TRUE(MesmoValor(Venda().Subtotals().Invoice, "20.01"));
    // Totals taken before the closing, to compare with the ICMS stored after it.
    const SaleMath::TTotals antes = Venda().Totals();

    ASSERT_TRUE(Venda().AddPayment(Tipo("01")));
    const TSaleResult encerrada = Venda().Close();
    ASSERT_TRUE(encerrada) << qPrintable(encerrada.Message());
    const QString doCabecalho = QStringLiteral(" FROM NFE_CABECALHO WHERE ID = %1").arg(id);
    EXPECT_TRUE(MesmoValor(Valor(QStringLiteral("SELECT VALOR_TOTAL") + doCabecalho).toDouble(), caso.total));
    EXPECT_TRUE(
        MesmoValor(Valor(QStringLiteral("SELECT VALOR_DESCONTO") + doCabecalho).toDouble(), caso.descontoCabecalho));
    EXPECT_EQ(Money::ToCents(Valor(QStringLiteral("SELECT VALOR_ICMS") + doCabecalho).toDouble()),
              Money::ToCents(antes.Icms))
        << "the ICMS shown before the closing is the one stored";
    // The discount spread over the items sums back to the header's discount. In
    // UmCentavoEmTresItens, the single cent still sums to 0.01 across the three items.
    EXPECT_TRUE(MesmoValor(
        Valor(QStringLiteral("SELECT SUM(VALOR_DESCONTO) FROM NFE_DETALHE WHERE ID_NFE_CABECALHO = %1").arg(id))
            .toDouble(),
        caso.descontoCabecalho));
    // The closed sale that the module holds is the stored one.
    long double itens = 0;
    // The items held after the closing sum to the stored total, e.g. 18.01 once a 2.00 discount is
    // spread.
    for (const TNfeDetalheVO* item : Venda().Items())
        itens += item->ValorTotal;
    EXPECT_TRUE(MesmoValor(itens, caso.total));
}

// Asking for 1 and 3 leaves 2.00 of expenses, for 22.01. Equal amounts cancel out to 20.01, and a
// single cent of discount gives 20.00.
INSTANTIATE_TEST_SUITE_P(Casos, TDesconto,
                         ::testing::Values(TCasoDesconto{"MaisDesconto", "3", "1", "2.00", "0.00", "18.01"},
                                           TCasoDesconto{"MaisDespesas", "1", "3", "0.00", "2.00", "22.01"},
                                           TCasoDesconto{"Iguais", "1", "1", "0.00", "0.00", "20.01"},
                                           TCasoDesconto{"UmCentavoEmTresItens", "0.01", "0", "0.01", "0.00", "20.00"}),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(TVenda, ADiscountThatReachesTheWholeSaleIsRefused) {
    Produto(1, "10", "18");
    ASSERT_TRUE(Venda().AddItem(1));
    // A discount of the whole 10.00, or more, is refused each time, and the due amount stays
    // 10.00. A negative discount is refused too.
    for (const char* desconto : {"10", "11"}) {
        const TSaleResult recusado = Venda().SetDiscountAndExpenses(Dinheiro(desconto), 0);
        ASSERT_FALSE(recusado) << desconto;
        EXPECT_TRUE(MesmoValor(Venda().Due(), "10.00"));
    }
    EXPECT_FALSE(Venda().SetDiscountAndExpenses(-1, 0));
}

// ---------------------------------------------------------------------------
// Resuming: a till started again takes its open sale back with its items,
// what was paid and its item count.

TEST_F(TVenda, ATillStartedAgainTakesItsOpenSaleBackAndGoesOn) {
    Produto(1, "18.70", "18");
    ASSERT_TRUE(Venda().AddItem(1));
    // Two separate items of 18.70 and then 20 by card, leaving 17.40 to pay.
    ASSERT_TRUE(Venda().AddItem(1));
    const int id = Venda().Header()->Id;
    const QString numero = Venda().Header()->Numero;
    const QString chave = Venda().Header()->ChaveAcesso;
    ASSERT_TRUE(Venda().AddPayment(Tipo("03"), Dinheiro("20")));
    // The session id is kept to check that the rebuilt till runs a new session.
    const QString sessaoAnterior = caixa->Sessao().IdSessao();

    // The run ends: what it leaves is the settings file and the stored sale.
    caixa.reset();
    // NovoCaixa builds a till with a new session, and KeptSale then offers the kept sale with its
    // id and number.
    caixa = NovoCaixa();
    EXPECT_NE(caixa->Sessao().IdSessao(), sessaoAnterior);
    const std::optional<TVendaEmAndamento> guardada = Venda().KeptSale();
    ASSERT_TRUE(guardada);
    EXPECT_EQ(guardada->Id, id);
    EXPECT_EQ(guardada->Numero, numero);
    // Resume restores the header and key, both items with the counter at 2, and the 20.00 paid, so
    // 17.40 remains. KeptSale offers nothing while the sale is open.
    const TSaleResult retomada = Venda().Resume(*guardada);
    ASSERT_TRUE(retomada) << qPrintable(retomada.Message());
    EXPECT_EQ(Venda().State(), TSale::TState::Open);
    EXPECT_EQ(Venda().Header()->Id, id);
    EXPECT_EQ(Venda().Header()->ChaveAcesso, chave);
    EXPECT_EQ(Venda().Items().size(), 2u);
    EXPECT_EQ(Venda().ItemCounter(), 2);
    EXPECT_TRUE(MesmoValor(Venda().Due(), "37.40"));
    EXPECT_TRUE(MesmoValor(Venda().Paid(), "20.00"));
    EXPECT_TRUE(MesmoValor(Venda().Remaining(), "17.40"));
    EXPECT_FALSE(Venda().KeptSale()) << "nothing to offer while the sale is open";

    // The same sale goes on: the third item, the rest paid, closed.
    ASSERT_TRUE(Venda().AddItem(1));
    // The third item is numbered 3, continuing the resumed counter. Three items of 18.70 make
    // 56.10 due, and 20 + 40 paid gives 3.90 change.
    EXPECT_EQ(Venda().LastItem()->NumeroItem, 3);
    ASSERT_TRUE(Venda().AddPayment(Tipo("01"), Dinheiro("40")));
    EXPECT_TRUE(MesmoValor(Venda().Change(), "3.90"));
    ASSERT_TRUE(Venda().Close());
    EXPECT_TRUE(box.Empty()) << qPrintable(box.shown.front().text);
    // The sale closes with status 4 and both payments stored, and the settings file no longer
    // keeps a sale.
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(), 4);
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(id)), 2);
    EXPECT_FALSE(TVendaEmAndamento::Ler(ArquivoCaixa()));

    // Closed, it is not taken back again.
    caixa.reset();
    caixa = NovoCaixa();
    EXPECT_FALSE(Venda().KeptSale());
    // Resuming the old kept value after its sale was closed fails with the sale's number in the
    // message, and no sale is left open.
    const TSaleResult outraVez = Venda().Resume(*guardada);
    ASSERT_FALSE(outraVez);
    EXPECT_TRUE(outraVez.Message().contains(numero)) << qPrintable(outraVez.Message());
    EXPECT_EQ(Venda().State(), TSale::TState::None);
}

TEST_F(TVenda, ASaleTakenBackWhosePaymentsCoverItClosesWithoutAnotherPayment) {
    ASSERT_TRUE(Venda().AddItem(1));
    const int id = Venda().Header()->Id;
    // Paid in full before the till is rebuilt.
    ASSERT_TRUE(Venda().AddPayment(Tipo("01")));
    caixa.reset();
    caixa = NovoCaixa();
    const std::optional<TVendaEmAndamento> guardada = Venda().KeptSale();
    ASSERT_TRUE(guardada);
    // The resumed sale is already covered, so a further payment is refused. Close then works with
    // the one payment row stored.
    ASSERT_TRUE(Venda().Resume(*guardada));
    EXPECT_TRUE(Venda().Covered());
    EXPECT_FALSE(Venda().AddPayment(Tipo("01")));
    ASSERT_TRUE(Venda().Close());
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(id)), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(), 4);
}

// ---------------------------------------------------------------------------
// What cannot be paid or closed.

TEST_F(TVenda, WithoutASaleOrWithoutItemsThereIsNothingToPayOrClose) {
    // Close with no sale open fails with the no-sale message, and a payment is refused as well.
    const TSaleResult semVenda = Venda().Close();
    ASSERT_FALSE(semVenda);
    EXPECT_TRUE(semVenda.Message().contains(QStringLiteral("Não há venda em andamento")));
    EXPECT_FALSE(Venda().AddPayment(Tipo("01")));

    // Start opens a header with no items. ReadyToPay, AddPayment and Close all refuse it, leaving
    // no payment rows and the header at status 0.
    ASSERT_TRUE(Venda().Start());
    const TSaleResult semItens = Venda().ReadyToPay();
    ASSERT_FALSE(semItens);
    EXPECT_TRUE(semItens.Message().contains(QStringLiteral("não tem itens")));
    EXPECT_FALSE(Venda().AddPayment(Tipo("01")));
    EXPECT_FALSE(Venda().Close());
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO")), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO")).toInt(), 0);
}

// ---------------------------------------------------------------------------
// The customer named on the invoice.

struct TCasoDestinatario {
    const char* nome;
    // The document as typed, punctuation included.
    const char* documento;
    const char* gravado;  // nullptr: refused
};

class TDestinatario : public TVendaTeste, public ::testing::WithParamInterface<TCasoDestinatario> {};

TEST_P(TDestinatario, IsSentWithTheClosingOrRefusedAsTyped) {
    const TCasoDestinatario& caso = GetParam();
    ASSERT_TRUE(Venda().AddItem(1));
    const int id = Venda().Header()->Id;
    // SetRecipient takes a document and a name. Whether it is accepted must match whether the case
    // gives a stored form.
    const TSaleResult aceito =
        Venda().SetRecipient(QString::fromUtf8(caso.documento), QStringLiteral("MARIA DA SILVA"));
    ASSERT_EQ(aceito.Ok(), caso.gravado != nullptr) << qPrintable(aceito.Message());
    // A refusal quotes the document as typed.
    if (!aceito) {
        EXPECT_TRUE(aceito.Message().contains(QString::fromUtf8(caso.documento))) << qPrintable(aceito.Message());
    }
    ASSERT_TRUE(Venda().AddPayment(Tipo("01")));
    // A refused recipient does not block the sale, which still pays and closes.
    const TSaleResult encerrada = Venda().Close();
    ASSERT_TRUE(encerrada) << qPrintable(encerrada.Message());
    const QString filtro = QStringLiteral("ID_NFE_CABECALHO = %1").arg(id);
    const QByteArray xml = Valor(QStringLiteral("SELECT XML FROM QUOR_NFE_XML WHERE ") + filtro).toByteArray();
    if (!caso.gravado) {
        // Only rows with a document are counted, so a recipient row with an empty CPF_CNPJ still
        // passes. The invoice must also have no dest element.
        EXPECT_EQ(Contar(QStringLiteral("NFE_DESTINATARIO"), filtro + QStringLiteral(" AND CPF_CNPJ <> ''")), 0);
        EXPECT_FALSE(xml.contains("<dest>"));
        return;
    }
    // An accepted document is stored, and written into the invoice, in its stored form without
    // dots, slash or dash.
    EXPECT_EQ(Valor(QStringLiteral("SELECT CPF_CNPJ FROM NFE_DESTINATARIO WHERE ") + filtro).toString(),
              QString::fromUtf8(caso.gravado));
    EXPECT_TRUE(xml.contains(QByteArray(caso.gravado))) << xml.constData();
}

// Accepted documents drop their punctuation and keep the letters of an alphanumeric CNPJ. Refused
// are a ten-digit CPF, a CPF and a CNPJ differing from accepted ones only in their last digits, a
// CPF of one repeated digit, and a CPF ending in a letter.
INSTANTIATE_TEST_SUITE_P(Casos, TDestinatario,
                         ::testing::Values(TCasoDestinatario{"CpfComPontos", "123.456.789-09", "12345678909"},
                                           TCasoDestinatario{"Cnpj", "11.222.333/0001-81", "11222333000181"},
                                           TCasoDestinatario{"CpfCurto", "1234567890", nullptr},
                                           TCasoDestinatario{"CpfDigitoErrado", "123.456.789-00", nullptr},
                                           TCasoDestinatario{"CpfRepetido", "111.111.111-11", nullptr},
                                           TCasoDestinatario{"CnpjDigitoErrado", "11.222.333/0001-80", nullptr},
                                           TCasoDestinatario{"CnpjAlfanumerico", "12.ABC.345/01DE-35",
                                                             "12ABC34501DE35"},
                                           TCasoDestinatario{"Letras", "123.456.789-0X", nullptr}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace SaleTeste
