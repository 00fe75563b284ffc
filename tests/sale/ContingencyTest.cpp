// Selling through the authority's outages, in the tier of the program, against
// a real local authority: the sale closes offline (tpEmis 9) at once, its
// DANFE says so, and the transmitter (the server's thread in three tiers, the
// till's pass in two) has every invoice authorized when the authority is
// back, with no sale left with two standing invoices and none dropped.
#include <QElapsedTimer>
#include <QThread>
#include <functional>

#include "SaleFixture.h"
#include "fiscal/Contingency.h"
#include "fiscal/NfeXml.h"
#include "fiscal/StatusNota.h"
#include "fiscal/Voiding.h"
#include "sale/AuthorityStatus.h"
#include "support/DanfeProbe.h"

namespace SaleTeste {
namespace {

class TContingencia : public TVendaTeste {
public:
    QString Coluna(const char* pTabela, int pId, const char* pColuna) {
        return Valor(QStringLiteral("SELECT %1 FROM %2 WHERE ID_NFE_CABECALHO = %3")
                         .arg(QLatin1String(pColuna), QLatin1String(pTabela))
                         .arg(pId))
            .toString()
            .trimmed();
    }
    QByteArray Guardado(int pId) {
        return Valor(QStringLiteral("SELECT XML FROM QUOR_NFE_XML WHERE ID_NFE_CABECALHO = %1").arg(pId)).toByteArray();
    }
    int Numero(int pId) {
        return Valor(QStringLiteral("SELECT NUMERO FROM NFE_CABECALHO WHERE ID = %1").arg(pId)).toInt();
    }

    // The closed sale's DANFE, as the till gets it: its text.
    QString Danfe() {
        QString caminho;
        const TSaleResult entregue = Venda().Danfe(caminho);
        EXPECT_TRUE(entregue) << qPrintable(entregue.Message() + " / " + Mensagem());
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::ReadOnly))
            return QString();
        Venda().Finish();
        return DanfeProbe::Ler(arquivo.readAll()).Texto.simplified();
    }

    // The transmitter's work once the authority is back: the server's own thread in three tiers, a pass of
    // the till's in two. True when pDone came true.
    bool Transmitido(const std::function<bool()>& pDone) {
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 40000) {
#if QUOR_SALE_CAMADAS == 2
            Contingency::Transmit(ArquivoFiscal());
#endif
            if (pDone())
                return true;
            QThread::msleep(200);
        }
        return false;
    }

    // An offline invoice as issued: the key says tpEmis 9, the document says when and why, its QR code is the
    // offline one, and it passes the schema and xmlsec1 with the store's certificate.
    void ConferirOffline(int pId) {
        const QString chave = Chave(pId);
        EXPECT_TRUE(Contingency::IsOffline(chave)) << qPrintable(chave);
        const QByteArray xml = Guardado(pId);
        EXPECT_EQ(NfeXml::TextoDoElemento(xml, "tpEmis"), QStringLiteral("9"));
        EXPECT_FALSE(NfeXml::TextoDoElemento(xml, "dhCont").isEmpty());
        EXPECT_GE(NfeXml::TextoDoElemento(xml, "xJust").size(), 15);
        EXPECT_TRUE(NfeXml::TextoDoElemento(xml, "qrCode").contains(QStringLiteral("?p=") + chave + QLatin1Char('|')));
        EXPECT_NO_THROW(NfeXml::Validar(xml));
        EXPECT_TRUE(AssinaturaConfere(xml, "infNFe"));
    }
};

TEST_F(TContingencia, AuthorityDownSalesCloseOfflineAndAreAuthorizedWhenItIsBack) {
    autoridade->Down(120);
    // The first sale finds the authority silent: its attempt may have reached it, so the offline invoice takes
    // a new number and the attempt waits to be settled.
    const int primeira = Encerrar();
    const int numeroTentado = Numero(primeira);
    const QString chaveTentada = Chave(primeira);
    const QString textoPrimeira = Danfe();
    EXPECT_TRUE(textoPrimeira.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA"))) << qPrintable(textoPrimeira);
    EXPECT_TRUE(textoPrimeira.contains(QStringLiteral("Pendente de autorização"))) << qPrintable(textoPrimeira);
    EXPECT_FALSE(textoPrimeira.contains(QStringLiteral("Protocolo de autorização")));
    ConferirOffline(primeira);
    EXPECT_NE(Numero(primeira), numeroTentado);
    EXPECT_EQ(Coluna("QUOR_NFE_SUBSTITUIDA", primeira, "CHAVE_ACESSO"), chaveTentada);
    EXPECT_EQ(Coluna("QUOR_NFE_SUBSTITUIDA", primeira, "SITUACAO"), QStringLiteral("Q"));
    EXPECT_EQ(Coluna("QUOR_NFE_AUTORIZACAO", primeira, "SITUACAO"), QStringLiteral("P"));
    EXPECT_EQ(Status(primeira), StatusNota::Encerrada);

    // The next sale knows the authority is down: offline at once, its own number kept.
    const int segunda = Encerrar();
    const int numeroSegunda = Venda().Header()->Numero.toInt();
    EXPECT_TRUE(Danfe().contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA")));
    ConferirOffline(segunda);
    EXPECT_EQ(Numero(segunda), numeroSegunda);
    EXPECT_TRUE(Coluna("QUOR_NFE_SUBSTITUIDA", segunda, "SITUACAO").isEmpty());
    // The till's status line, as the process that transmits sees it.
    const TAuthorityStatus fora = TAuthorityStatus::Ask();
    EXPECT_TRUE(fora.Known && fora.Down) << qPrintable(Mensagem());
    EXPECT_EQ(fora.Pending, 2);
    EXPECT_TRUE(fora.Text().startsWith(QStringLiteral("Contingência desde"))) << qPrintable(fora.Text());
    EXPECT_TRUE(fora.Text().contains(QStringLiteral("2 NFC-e pendentes"))) << qPrintable(fora.Text());
    EXPECT_TRUE(autoridade->State().empty());

    autoridade->Down(0);
    ASSERT_TRUE(Transmitido([&] {
        return Status(primeira) == StatusNota::Autorizada && Status(segunda) == StatusNota::Autorizada &&
               Coluna("QUOR_NFE_SUBSTITUIDA", primeira, "SITUACAO") == QLatin1String("N");
    })) << qPrintable(Coluna("QUOR_NFE_AUTORIZACAO", primeira, "XMOTIVO"));
    for (const int id : {primeira, segunda}) {
        const QByteArray proc = Guardado(id);
        EXPECT_TRUE(proc.contains("<nfeProc"));
        EXPECT_NO_THROW(NfeXml::ValidarSchema(proc, QStringLiteral("procNFe_v4.00.xsd")));
        ASSERT_EQ(DaAutoridade(Chave(id)).size(), 1u);
        EXPECT_EQ(DaAutoridade(Chave(id)).front().Status, 100);
    }
    // The attempt never reached the authority: its number is unused, for the voiding.
    EXPECT_TRUE(DaAutoridade(chaveTentada).empty());
    EXPECT_EQ(autoridade->State().size(), 2u);
#if QUOR_SALE_CAMADAS == 2
    const std::vector<Voiding::TRange> lacunas = Voiding::FindGaps(0);
    EXPECT_TRUE(std::any_of(lacunas.begin(), lacunas.end(), [&](const Voiding::TRange& r) {
        return r.From <= numeroTentado && numeroTentado <= r.To;
    }));
#endif
    const TAuthorityStatus online = TAuthorityStatus::Ask();
    EXPECT_TRUE(online.Known && !online.Down && !online.Alert());
    EXPECT_EQ(online.Pending, 0);
    EXPECT_EQ(online.Text(), QStringLiteral("Autorizador: online"));
}

TEST_F(TContingencia, AnAnswerLostThenAnOutageLeavesOneStandingInvoice) {
    // Authorized, the answer lost, and the authority gone before the consultation could settle it.
    autoridade->LoseNextAnswerThenDown(120);
    const int id = Encerrar();
    const QString chaveNormal = Chave(id);
    const int numeroNormal = Numero(id);
    EXPECT_TRUE(Danfe().contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA")));
    ConferirOffline(id);
    EXPECT_NE(Numero(id), numeroNormal);
    ASSERT_EQ(DaAutoridade(chaveNormal).size(), 1u);
    EXPECT_EQ(DaAutoridade(chaveNormal).front().Status, 100);

    autoridade->Down(0);
    ASSERT_TRUE(Transmitido([&] {
        return Status(id) == StatusNota::Autorizada &&
               Coluna("QUOR_NFE_SUBSTITUIDA", id, "SITUACAO") == QLatin1String("A");
    })) << qPrintable(Coluna("QUOR_NFE_SUBSTITUIDA", id, "XMOTIVO"));
    // Both were authorized; the normal one, whose DANFE nobody holds, is cancelled by the authority's event.
    EXPECT_EQ(DaAutoridade(Chave(id)).front().Status, 100);
    bool canceladaNormal = false;
    for (const TLocalAuthority::TEvent& evento : autoridade->Events())
        canceladaNormal |= evento.Key == chaveNormal && evento.Type == 110111 && evento.Status == 135;
    EXPECT_TRUE(canceladaNormal);
    EXPECT_FALSE(Coluna("QUOR_NFE_SUBSTITUIDA", id, "PROTOCOLO").isEmpty());
    const QByteArray proc =
        Valor(QStringLiteral("SELECT XML FROM QUOR_NFE_SUBSTITUIDA WHERE ID_NFE_CABECALHO = %1").arg(id)).toByteArray();
    EXPECT_NO_THROW(NfeXml::ValidarSchema(proc, QStringLiteral("procEventoCancNFe_v1.00.xsd")));
    // The sale stands on its offline invoice: its payments are not reversed.
    EXPECT_EQ(Contar(QStringLiteral("NFE_FORMA_PAGAMENTO"),
                     QStringLiteral("ID_NFE_CABECALHO = %1 AND ESTORNO = 'S'").arg(id)),
              0);
}

TEST_F(TContingencia, AnOfflineInvoiceRejectedAfterTheSaleIsKeptAndListed) {
    autoridade->Down(120);
    const int id = Encerrar();
    EXPECT_TRUE(Danfe().contains(QStringLiteral("Pendente de autorização")));
    const QByteArray emitida = Guardado(id);
    autoridade->RejectNext(778);
    autoridade->Down(0);
    ASSERT_TRUE(Transmitido([&] { return Coluna("QUOR_NFE_AUTORIZACAO", id, "SITUACAO") == QLatin1String("R"); }));
    EXPECT_EQ(Coluna("QUOR_NFE_AUTORIZACAO", id, "CSTAT"), QStringLiteral("778"));
    // Never dropped: the sale stays closed with the invoice the customer holds.
    EXPECT_EQ(Status(id), StatusNota::Encerrada);
    EXPECT_EQ(Guardado(id), emitida);
    EXPECT_FALSE(Venda().InProgress());
#if QUOR_SALE_CAMADAS == 2
    const std::vector<Contingency::TRejected> lista = Contingency::RejectedAfterIssue();
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista.front().IdVenda, id);
    EXPECT_EQ(lista.front().CStat, 778);
    EXPECT_EQ(Contingency::Situation().Rejected, 1);
#endif
}

}  // namespace
}  // namespace SaleTeste
