// The cashier's sale: what the entry field sells, voids, discounts with and
// without a supervisor, payments removed and detailed, a sale given up.
#include "SaleFixture.h"
#include "fiscal/Identifiers.h"
#include "fiscal/Money.h"
#include "fiscal/NfceRules.h"
#include "fiscal/NfeXml.h"
#include "fiscal/StatusNota.h"

namespace SaleTeste {
namespace {

long double Reais(const char* pTexto) {
    return std::strtold(pTexto, nullptr);
}

::testing::AssertionResult Centavos(long double pObtido, const char* pEsperado) {
    if (Money::ToCents(pObtido) == Money::ToCents(Reais(pEsperado)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Money::Format(pObtido).toStdString() << " instead of " << pEsperado;
}

// The demo catalogue's GTIN of product n (its row), as the demo makes it.
QString Gtin(int pProduto) {
    const QString digitos = QStringLiteral("789100200%1").arg(pProduto, 3, 10, QLatin1Char('0'));
    return digitos + QString::number(Identifiers::GtinCheckDigit(digitos));
}

// A scale label of the five-digit layout: 2, the scale code, 0, the value, the check digit.
QString Etiqueta(int pCodigoBalanca, int pValor) {
    const QString digitos =
        QStringLiteral("2%1%2").arg(pCodigoBalanca, 5, 10, QLatin1Char('0')).arg(pValor, 6, 10, QLatin1Char('0'));
    return digitos + QString::number(Identifiers::GtinCheckDigit(digitos));
}

class TVendaNoCaixa : public TVendaTeste {
protected:
    void SetUp() override {
        TVendaTeste::SetUp();
        // Product 1 at 10.00 by the unit; 17 (Banana, KG) at 6.98 and 19 (Queijo, KG) at 49.90 on the scale.
        Produto(1, "10", "18");
        Sql(QStringLiteral("UPDATE PRODUTO SET CODIGO_BALANCA = 17 WHERE ID = 17"));
        Sql(QStringLiteral("UPDATE PRODUTO SET CODIGO_BALANCA = 19 WHERE ID = 19"));
    }

    // The item rows of the stored sale, "product:quantity in thousandths", in item order.
    QStringList ItensGravados(int pIdVenda) {
        QSqlQuery query(Banco());
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT ID_PRODUTO, QUANTIDADE_COMERCIAL FROM NFE_DETALHE WHERE "
                                              "ID_NFE_CABECALHO = %1 ORDER BY NUMERO_ITEM")
                                   .arg(pIdVenda)));
        QStringList itens;
        while (query.next())
            itens
                << QStringLiteral("%1:%2").arg(query.value(0).toInt()).arg(qRound64(query.value(1).toDouble() * 1000));
        return itens;
    }

    QByteArray XmlGuardado(int pIdVenda) {
        return Valor(QStringLiteral("SELECT XML FROM QUOR_NFE_XML WHERE ID_NFE_CABECALHO = %1").arg(pIdVenda))
            .toByteArray();
    }

    // Closes the sale paid in cash and checks that its invoice passes the authority's content rules.
    void EncerrarEConferir() {
        const int id = Venda().Header()->Id;
        if (!Venda().Covered()) {
            ASSERT_TRUE(Venda().AddPayment(Tipo("01")));
        }
        const TSaleResult encerrada = Venda().Close();
        ASSERT_TRUE(encerrada) << qPrintable(encerrada.Message());
        const QByteArray xml = XmlGuardado(id);
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_NO_THROW(NfeXml::Validar(xml));
        NfceRules::TRuleContext agora;
        agora.Now = QDateTime::currentDateTimeUtc();
        for (const NfceRules::TRuleViolation& violacao : NfceRules::CheckNfce(xml, agora))
            ADD_FAILURE() << qPrintable(violacao.Text());
        QString danfe;
        const TSaleResult impresso = Venda().Danfe(danfe);
        EXPECT_TRUE(impresso) << qPrintable(impresso.Message());
    }
};

// ---------------------------------------------------------------------------
// The entry field: one code, one product, one call.

struct TCasoLeitura {
    const char* nome;
    TillEntry::TScaleLabels::TValue etiquetas;
    std::vector<QString> entradas;
    const char* itens;   // "product:thousandths,..." stored, in order
    const char* recusa;  // a piece of the last refusal, or "" when every entry went through
    bool esperaPeso;     // a weighed product waits for its weight at the end
};

class TLeitura : public TVendaNoCaixa, public ::testing::WithParamInterface<TCasoLeitura> {};

TEST_P(TLeitura, SellsWhatWasReadOrSaysWhyNot) {
    const TCasoLeitura& caso = GetParam();
    TillEntry::TScaleLabels etiquetas;
    etiquetas.Value = caso.etiquetas;
    Venda().SetScaleLabels(etiquetas);
    TSaleResult ultimo = TSaleResult::Done();
    for (const QString& entrada : caso.entradas)
        ultimo = Venda().Enter(entrada);
    if (*caso.recusa) {
        ASSERT_FALSE(ultimo);
        EXPECT_TRUE(ultimo.Message().contains(QString::fromUtf8(caso.recusa))) << qPrintable(ultimo.Message());
    } else {
        EXPECT_TRUE(ultimo) << qPrintable(ultimo.Message());
    }
    EXPECT_EQ(Venda().AwaitingWeight() != nullptr, caso.esperaPeso);
    const QString esperado = QString::fromUtf8(caso.itens);
    if (esperado.isEmpty()) {
        // Nothing sold: no number was taken for it either.
        EXPECT_EQ(Venda().State(), TSale::TState::None);
        EXPECT_EQ(Contar(QStringLiteral("NFE_CABECALHO")), 0);
        return;
    }
    ASSERT_EQ(Venda().State(), TSale::TState::Open);
    EXPECT_EQ(ItensGravados(Venda().Header()->Id).join(QLatin1Char(',')), esperado);
    EncerrarEConferir();
}

using V = TillEntry::TScaleLabels::TValue;

INSTANTIATE_TEST_SUITE_P(
    Casos, TLeitura,
    ::testing::Values(
        TCasoLeitura{"Gtin", V::None, {Gtin(1)}, "1:1000", "", false},
        TCasoLeitura{"CodigoDaLoja", V::None, {QStringLiteral("000002")}, "2:1000", "", false},
        TCasoLeitura{"TresVezes", V::None, {QStringLiteral("3*") + Gtin(1)}, "1:3000", "", false},
        TCasoLeitura{
            "TresVezesEntaoLeitura", V::None, {QStringLiteral("3*"), Gtin(1), Gtin(2)}, "1:3000,2:1000", "", false},
        TCasoLeitura{"Desconhecido",
                     V::None,
                     {QStringLiteral("7890000000000")},
                     "",
                     "Código 7890000000000 não encontrado",
                     false},
        TCasoLeitura{
            "FracaoDeUnidade", V::None, {QStringLiteral("1,5*") + Gtin(1)}, "", "quantidade deve ser inteira", false},
        TCasoLeitura{"PesadoPedeOPeso", V::None, {Gtin(17)}, "", "", true},
        TCasoLeitura{"PesadoComOPeso", V::None, {Gtin(17), QStringLiteral("0,350")}, "17:350", "", false},
        TCasoLeitura{"PesadoPesoErrado", V::None, {Gtin(17), QStringLiteral("abc")}, "", "Informe o peso", true},
        TCasoLeitura{"PesadoComMultiplicador", V::None, {QStringLiteral("1,250*") + Gtin(17)}, "17:1250", "", false},
        // 350 g of banana.
        TCasoLeitura{"EtiquetaDePeso", V::Weight, {Etiqueta(17, 350)}, "17:350", "", false},
        // R$ 12,34 of cheese at 49,90/kg: 0,247 kg is 12,33 and 0,248 is 12,38; the nearest is taken.
        TCasoLeitura{"EtiquetaDePreco", V::Price, {Etiqueta(19, 1234)}, "19:247", "", false},
        // R$ 4,99 of cheese: 0,100 kg is exactly 4,99.
        TCasoLeitura{"EtiquetaDePrecoExato", V::Price, {Etiqueta(19, 499)}, "19:100", "", false},
        TCasoLeitura{"EtiquetaSemProduto", V::Weight, {Etiqueta(55, 350)}, "", "código de balança 55", false}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------------------
// Voids, and the sale given up.

TEST_F(TVendaNoCaixa, AVoidedItemLeavesTheTotalsAndTheInvoiceButStaysListed) {
    Produto(2, "5", "18");
    for (const QString& codigo : {Gtin(1), Gtin(2), Gtin(1)})
        ASSERT_TRUE(Venda().Enter(codigo));
    ASSERT_TRUE(Centavos(Venda().Due(), "25.00"));
    const int id = Venda().Header()->Id;

    ASSERT_TRUE(Venda().VoidItem(2));
    EXPECT_TRUE(Centavos(Venda().Due(), "20.00"));
    ASSERT_EQ(Venda().VoidedItems().size(), 1u);
    EXPECT_EQ(Venda().VoidedItems().front()->IdProduto, 2);
    EXPECT_EQ(ItensGravados(id).join(QLatin1Char(',')), QStringLiteral("1:1000,1:1000"));
    // The same item again, or one the sale never had, is refused and changes nothing.
    EXPECT_FALSE(Venda().VoidItem(2));
    EXPECT_FALSE(Venda().VoidItem(99));

    // Once paid, the items are settled: a void would leave the payments over the total.
    ASSERT_TRUE(Venda().AddPayment(Tipo("03"), Reais("5")));
    const TSaleResult depoisDoPagamento = Venda().VoidItem(1);
    EXPECT_FALSE(depoisDoPagamento);
    EXPECT_TRUE(depoisDoPagamento.Message().contains(QStringLiteral("remova")))
        << qPrintable(depoisDoPagamento.Message());
    EXPECT_EQ(ItensGravados(id).size(), 2);

    EncerrarEConferir();
    const QByteArray xml = XmlGuardado(id);
    EXPECT_TRUE(xml.contains("nItem=\"1\"") && xml.contains("nItem=\"2\"") && !xml.contains("nItem=\"3\""))
        << "the invoice numbers its items without the void's gap";
    EXPECT_TRUE(xml.contains("<vNF>20.00</vNF>"));
    EXPECT_TRUE(Venda().VoidedItems().empty()) << "the next sale starts with no voids listed";
}

TEST_F(TVendaNoCaixa, ASaleGivenUpIsStoredCancelledWithItsPaymentsReversedAndTheNextTakesTheNextNumber) {
    ASSERT_TRUE(Venda().Enter(Gtin(1)));
    ASSERT_TRUE(Venda().AddPayment(Tipo("03"), Reais("4")));
    const int id = Venda().Header()->Id;
    const QString numero = Venda().Header()->Numero;

    ASSERT_TRUE(Venda().Cancel(QStringLiteral("cliente desistiu")));
    EXPECT_EQ(Venda().State(), TSale::TState::None);
    EXPECT_FALSE(Venda().KeptSale()) << "nothing is offered back at the next start";
    EXPECT_EQ(Valor(QStringLiteral("SELECT STATUS_NOTA FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toInt(),
              StatusNota::Cancelada);
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO"),
                     QStringLiteral("ID_NFE_CABECALHO = %1 AND ESTORNO = 'S'").arg(id)),
              1);
    EXPECT_EQ(Contar(QStringLiteral("QUOR_NFE_XML"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(id)), 0);
    EXPECT_FALSE(Venda().Cancel(QStringLiteral("de novo")));

    ASSERT_TRUE(Venda().Enter(Gtin(1)));
    EXPECT_EQ(Venda().Header()->Numero.toInt(), numero.toInt() + 1);
    EncerrarEConferir();
}

// ---------------------------------------------------------------------------
// Discounts: within the till's limit, past it with a supervisor, never past the server's rule.

struct TCasoDescontoCaixa {
    const char* nome;
    bool noItem;  // on item 1, or on the sale
    const char* valor;
    bool percentual;
    const char* login;  // who approves when a supervisor is asked ("" nobody)
    const char* senha;
    bool aceito;
    const char* total;  // the sale's total after it (2 × 10.00 before)
};

class TDescontoCaixa : public TVendaNoCaixa, public ::testing::WithParamInterface<TCasoDescontoCaixa> {};

TEST_P(TDescontoCaixa, WithinTheLimitOrWithASupervisorsApprovalAndSpreadOverTheItems) {
    const TCasoDescontoCaixa& caso = GetParam();
    SupervisorNoCadastro();
    Venda().SetDiscountLimitPercent(10);
    ASSERT_TRUE(Venda().Enter(QStringLiteral("2*") + Gtin(1)));
    const int id = Venda().Header()->Id;
    const auto dar = [&] {
        return caso.noItem ? Venda().SetItemDiscount(1, Reais(caso.valor), caso.percentual)
                           : Venda().SetSaleDiscount(Reais(caso.valor), caso.percentual);
    };
    TSaleResult resultado = dar();
    if (!resultado && resultado.NeedsSupervisor() && *caso.login) {
        const TSaleResult aprovado = Venda().ApproveDiscount(QString::fromUtf8(caso.login),
                                                             QString::fromUtf8(caso.senha), Venda().DiscountAsked());
        if (aprovado)
            resultado = dar();
        else
            resultado = aprovado;
    }
    EXPECT_EQ(resultado.Ok(), caso.aceito) << qPrintable(resultado.Message());
    EXPECT_TRUE(Centavos(Venda().Due(), caso.total));
    EncerrarEConferir();
    EXPECT_TRUE(Centavos(
        Valor(QStringLiteral("SELECT VALOR_TOTAL FROM NFE_CABECALHO WHERE ID = %1").arg(id)).toDouble(), caso.total));
    EXPECT_TRUE(XmlGuardado(id).contains(QByteArray("<vNF>") + Money::Xml(Reais(caso.total)).toUtf8()));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TDescontoCaixa,
    ::testing::Values(
        TCasoDescontoCaixa{"ItemDentroDoLimite", true, "1.50", false, "", "", true, "18.50"},
        TCasoDescontoCaixa{"ItemPercentual", true, "10", true, "", "", true, "18.00"},
        TCasoDescontoCaixa{"VendaDentroDoLimite", false, "2", false, "", "", true, "18.00"},
        TCasoDescontoCaixa{"VendaPercentual", false, "5", true, "", "", true, "19.00"},
        TCasoDescontoCaixa{"ItemAcimaSemSupervisor", true, "5", false, "", "", false, "20.00"},
        TCasoDescontoCaixa{"ItemAcimaComSupervisor", true, "5", false, "super", "senha-super", true, "15.00"},
        TCasoDescontoCaixa{"VendaAcimaComSupervisor", false, "30", true, "super", "senha-super", true, "14.00"},
        TCasoDescontoCaixa{"SenhaErrada", false, "5", false, "super", "errada", false, "20.00"},
        TCasoDescontoCaixa{"CaixaNaoAprova", false, "5", false, "caixa2", "senha-caixa2", false, "20.00"},
        TCasoDescontoCaixa{"ItemInteiro", true, "20", false, "super", "senha-super", false, "20.00"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(TVendaNoCaixa, TheServersLimitHoldsWhateverTheTillsOwnLimitSays) {
    // A till set to let cashiers give anything still meets the store's rule
    // where the server is the authority; in two tiers the till is its own.
    Venda().SetDiscountLimitPercent(100);
    ASSERT_TRUE(Venda().Enter(QStringLiteral("2*") + Gtin(1)));
    const TSaleResult item = Venda().SetItemDiscount(1, Reais("5"), false);
    EXPECT_EQ(item.Ok(), Camadas() == 2) << qPrintable(item.Message());
    EXPECT_TRUE(Centavos(Venda().Due(), Camadas() == 2 ? "15.00" : "20.00"));
}

// ---------------------------------------------------------------------------
// Payments: removed before the closing, and a card's details on the invoice.

TEST_F(TVendaNoCaixa, APaymentRemovedLeavesTheBalanceAndACardsDetailsReachTheInvoice) {
    ASSERT_TRUE(Venda().Enter(QStringLiteral("3*") + Gtin(1)));
    const int id = Venda().Header()->Id;
    ASSERT_TRUE(Venda().AddPayment(Tipo("01"), Reais("10")));
    ASSERT_EQ(Venda().ActivePayments().size(), 1u);
    const int dinheiro = Venda().ActivePayments().front()->Id;
    ASSERT_GT(dinheiro, 0);
    ASSERT_TRUE(Venda().RemovePayment(dinheiro));
    EXPECT_TRUE(Centavos(Venda().Remaining(), "30.00"));
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO"), QStringLiteral("ID_NFE_CABECALHO = %1").arg(id)), 0);
    EXPECT_FALSE(Venda().RemovePayment(dinheiro));

    EXPECT_FALSE(Venda().AddPayment(Tipo("03"), Reais("10"), {QStringLiteral("Visa"), QString()}))
        << "the brand is the invoice's two-digit code";
    ASSERT_TRUE(Venda().AddPayment(Tipo("03"), Reais("10"), {QStringLiteral("02"), QStringLiteral("AUT123")}));
    ASSERT_TRUE(Venda().AddPayment(Tipo("17"), Reais("5")));
    ASSERT_TRUE(Venda().AddPayment(Tipo("01"), Reais("20")));
    EXPECT_TRUE(Centavos(Venda().Change(), "5.00"));
    EncerrarEConferir();
    const QByteArray xml = XmlGuardado(id);
    EXPECT_TRUE(xml.contains("<tBand>02</tBand>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<cAut>AUT123</cAut>"));
    EXPECT_TRUE(xml.contains("<vTroco>5.00</vTroco>"));
}

}  // namespace
}  // namespace SaleTeste
