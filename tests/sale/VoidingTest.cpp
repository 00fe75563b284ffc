// Numbers taken and never used, voided with the local authority (NFeInutilizacao4) through
// VendaController/InutilizaNumeracao in the tier of the program: a till killed right after taking a
// number and a sale given up before it closed leave gaps; the gaps are voided in one range, the
// procInutNFe is kept, and nothing is sent twice.
#include <QFile>

#include "SaleFixture.h"
#include "controller/NfeNumeroController.h"
#include "controller/VendaController.h"
#include "fiscal/NfeXml.h"
#include "fiscal/StatusNota.h"
#include "fiscal/Voiding.h"
#include "model/NfeNumeroVO.h"

namespace SaleTeste {
namespace {

class TInutilizacao : public TVendaTeste {
public:
    void SetUp() override {
        TVendaTeste::SetUp();
        // Every sale of a case is older than the quiet period.
        QFile fiscal(ArquivoFiscal());
        ASSERT_TRUE(fiscal.open(QIODevice::ReadOnly));
        QByteArray texto = fiscal.readAll();
        fiscal.close();
        texto.replace("IntervaloTransmissaoSegundos=", "InutilizacaoCarenciaMinutos=0\nIntervaloTransmissaoSegundos=");
        ASSERT_TRUE(fiscal.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fiscal.write(texto);
    }

    // A sale closed and authorized: its number.
    int Autorizada() {
        const int id = Encerrar();
        QString danfe;
        EXPECT_TRUE(Venda().Danfe(danfe)) << qPrintable(Mensagem());
        Venda().Finish();
        EXPECT_EQ(Status(id), StatusNota::Autorizada);
        return Numero(id);
    }
    int Numero(int pId) {
        return Valor(QStringLiteral("SELECT NUMERO FROM NFE_CABECALHO WHERE ID = %1").arg(pId)).toInt();
    }

    // What a till killed right after taking its number leaves: the number, taken and never stored.
    int NumeroTomado() {
        const std::unique_ptr<TNfeNumeroVO> numero = TController::BuscarObjetoAs<TNfeNumeroVO>(
            TNfeNumeroController::NomeQualificado(), QStringLiteral("ConsultaObjeto"), {QStringLiteral("1=1")},
            QStringLiteral("POST"));
        EXPECT_NE(numero, nullptr);
        return numero ? numero->Numero : 0;
    }

    // InutilizaNumeracao as the operator pLogin asks it (in two tiers, the till's own session).
    bool Inutilizar(const char* pLogin = "super") {
        box.Clear();
        const std::unique_ptr<TCaixa> sessao = SessaoDe(pLogin);
        TController::ExecutarMetodo(TVendaController::NomeQualificado(), QStringLiteral("InutilizaNumeracao"), {},
                                    QStringLiteral("POST"), QStringLiteral("Boolean"));
        return box.Empty() && TController::RetornoBoolean();
    }

    int Faixas() { return Valor(QStringLiteral("SELECT COUNT(*) FROM QUOR_NFE_INUTILIZACAO")).toInt(); }
    QString Faixa(const char* pColuna) {
        return Valor(QStringLiteral("SELECT %1 FROM QUOR_NFE_INUTILIZACAO").arg(QLatin1String(pColuna)))
            .toString()
            .trimmed();
    }
};

TEST_F(TInutilizacao, TheNumbersOfAKilledTillAndOfAGivenUpSaleAreVoidedInOneRangeOnce) {
    SupervisorNoCadastro();
    const int primeira = Autorizada();
    const int perdido = NumeroTomado();
    ASSERT_EQ(perdido, primeira + 1);
    ASSERT_TRUE(Venda().AddItem(1, 1));
    const int desistida = Venda().Header()->Id;
    ASSERT_TRUE(Venda().Cancel(QStringLiteral("cliente desistiu da compra")));
    ASSERT_EQ(Numero(desistida), perdido + 1);
    const int depois = Autorizada();
    ASSERT_EQ(depois, perdido + 2);

#if QUOR_SALE_CAMADAS == 3
    // Only a supervisor voids: a cashier's call changes nothing.
    EXPECT_FALSE(Inutilizar("caixa2"));
    EXPECT_TRUE(autoridade->Voidings().empty());
#endif
    ASSERT_TRUE(Inutilizar()) << qPrintable(Mensagem());
    const std::vector<TLocalAuthority::TVoiding> anuladas = autoridade->Voidings();
    ASSERT_EQ(anuladas.size(), 1u);
    EXPECT_EQ(anuladas.front().From, perdido);
    EXPECT_EQ(anuladas.front().To, perdido + 1);

    // Kept as the authority answered it, with the request it answers.
    ASSERT_EQ(Faixas(), 1);
    EXPECT_EQ(Faixa("SITUACAO"), QStringLiteral("A"));
    EXPECT_EQ(Faixa("CSTAT"), QStringLiteral("102"));
    EXPECT_EQ(Faixa("PROTOCOLO"), anuladas.front().Protocol);
    const QByteArray proc = Valor(QStringLiteral("SELECT XML FROM QUOR_NFE_INUTILIZACAO")).toByteArray();
    EXPECT_NO_THROW(NfeXml::ValidarSchema(proc, QStringLiteral("procInutNFe_v4.00.xsd")));
    EXPECT_TRUE(AssinaturaConfere(proc, "infInut"));
    EXPECT_EQ(NfeXml::TextoDoElemento(proc, "nNFIni").toInt(), perdido);

    // Asked again, nothing is left to void and nothing goes twice.
    EXPECT_TRUE(Inutilizar()) << qPrintable(Mensagem());
    EXPECT_EQ(autoridade->Voidings().size(), 1u);
    EXPECT_EQ(Faixas(), 1);
}

TEST_F(TInutilizacao, ARangeLeftWhileTheAuthorityIsSilentGoesWhenItAnswersAgain) {
    SupervisorNoCadastro();
    Autorizada();
    const int perdido = NumeroTomado();
    Autorizada();
    autoridade->Down(120);
    // The authority silent: the range is kept to be sent again, and the operator is told.
    EXPECT_FALSE(Inutilizar());
    EXPECT_TRUE(Mensagem().contains(QString::number(perdido))) << qPrintable(Mensagem());
    EXPECT_TRUE(Faixa("SITUACAO") == QStringLiteral("U") || Faixa("SITUACAO") == QStringLiteral("P"))
        << qPrintable(Faixa("SITUACAO"));
    EXPECT_TRUE(autoridade->Voidings().empty());
    autoridade->Down(0);
    // Sent again once it answers: the range is voided.
    EXPECT_TRUE(Inutilizar()) << qPrintable(Mensagem());
    EXPECT_EQ(Faixa("SITUACAO"), QStringLiteral("A"));
    ASSERT_EQ(autoridade->Voidings().size(), 1u);
    EXPECT_EQ(autoridade->Voidings().front().From, perdido);
}

}  // namespace
}  // namespace SaleTeste
