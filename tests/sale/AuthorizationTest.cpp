// The sale's invoice authorized by a real local authority over mutual TLS, in
// the tier of the program: what the authority said is what the database, the
// kept file, the DANFE and the operator's message say.
#include <QFileInfo>
#include <QRegularExpression>

#include "SaleFixture.h"
#include "fiscal/AccessKey.h"
#include "fiscal/Authorization.h"
#include "fiscal/CertificadoDemonstracao.h"
#include "fiscal/CertificatePassword.h"
#include "fiscal/NfeXml.h"
#include "model/NfeConfiguracaoVO.h"
#include "support/DanfeProbe.h"

namespace SaleTeste {
namespace {

class TAutorizacao : public TVendaTeste {
public:
    QString Registro(int pId, const char* pColuna) {
        return Valor(QStringLiteral("SELECT %1 FROM QUOR_NFE_AUTORIZACAO WHERE ID_NFE_CABECALHO = %2")
                         .arg(QLatin1String(pColuna))
                         .arg(pId))
            .toString()
            .trimmed();
    }
    QByteArray Guardado(int pId) {
        return Valor(QStringLiteral("SELECT XML FROM QUOR_NFE_XML WHERE ID_NFE_CABECALHO = %1").arg(pId)).toByteArray();
    }

    // An authorized sale as everyone sees it: the database, the kept nfeProc (schema, signature), its file, the
    // DANFE's protocol line, and the authority's own record.
    void ConferirAutorizada(int pId, const QString& pDanfe) {
        const QString chave = Chave(pId);
        EXPECT_EQ(Status(pId), 5);
        EXPECT_EQ(Registro(pId, "SITUACAO"), QStringLiteral("A"));
        EXPECT_EQ(Registro(pId, "CSTAT"), QStringLiteral("100"));
        const QString protocolo = Registro(pId, "PROTOCOLO");
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{15}$")).match(protocolo).hasMatch())
            << qPrintable(protocolo);
        const std::vector<TLocalAuthority::TDocument> registrados = DaAutoridade(chave);
        ASSERT_EQ(registrados.size(), 1u);
        EXPECT_EQ(registrados.front().Status, 100);
        EXPECT_EQ(registrados.front().Protocol, protocolo);

        const QByteArray proc = Guardado(pId);
        ASSERT_TRUE(proc.contains("<nfeProc")) << proc.left(200).constData();
        EXPECT_NO_THROW(NfeXml::ValidarSchema(proc, QStringLiteral("procNFe_v4.00.xsd")));
        EXPECT_EQ(NfeXml::TextoDoElemento(proc, "nProt"), protocolo);
        EXPECT_TRUE(AssinaturaConfere(proc, "infNFe"));

        // The copy the company keeps is the authorized one, under its key; the draft's copy is gone.
        const QString copias =
            Valor(QStringLiteral("SELECT CAMINHO_SALVAR_XML FROM NFE_CONFIGURACAO")).toString().trimmed();
        QFile copia(QDir(copias).filePath(chave + QStringLiteral("-procNFe.xml")));
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly)) << qPrintable(copia.fileName());
        EXPECT_EQ(copia.readAll(), proc);
        EXPECT_FALSE(QFileInfo::exists(QDir(copias).filePath(chave + QStringLiteral("-nfe.xml"))));

        QFile danfe(pDanfe);
        ASSERT_TRUE(danfe.open(QIODevice::ReadOnly)) << qPrintable(pDanfe);
        const QString texto = DanfeProbe::Ler(danfe.readAll()).Texto.simplified();
        EXPECT_TRUE(texto.contains(QStringLiteral("Protocolo de autorização: ") + protocolo)) << qPrintable(texto);
        EXPECT_TRUE(texto.contains(QStringLiteral("HOMOLOGAÇÃO"))) << qPrintable(texto);
    }
};

TEST_F(TAutorizacao, AuthorizedOverMutualTlsAndKeptAsTheNfeProc) {
    const int id = Encerrar();
    QString danfe;
    const TSaleResult entregue = Venda().Danfe(danfe);
    ASSERT_TRUE(entregue) << qPrintable(entregue.Message() + " / " + Mensagem());
    ConferirAutorizada(id, danfe);
    // Asked again, the same invoice: nothing more goes to the authority.
    QString outra;
    ASSERT_TRUE(Venda().Danfe(outra));
    EXPECT_EQ(DaAutoridade(Chave(id)).size(), 1u);
    EXPECT_EQ(autoridade->State().size(), 1u);
}

TEST_F(TAutorizacao, ByReceiptWhenTheAuthorityAnswersLater) {
    autoridade->Async(true);
    const int id = Encerrar();
    QString danfe;
    const TSaleResult entregue = Venda().Danfe(danfe);
    ASSERT_TRUE(entregue) << qPrintable(entregue.Message() + " / " + Mensagem());
    ConferirAutorizada(id, danfe);
}

TEST_F(TAutorizacao, RejectedKeepsTheCodeAndOpensTheSaleAgainUnderANewKey) {
    autoridade->RejectNext(778);
    const int id = Encerrar();
    const QString numero = Venda().Header()->Numero;
    const QString primeira = Chave(id);
    QString danfe;
    EXPECT_FALSE(Venda().Danfe(danfe));
    EXPECT_TRUE(danfe.isEmpty());
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("Rejeição 778"))) << qPrintable(Mensagem());
    EXPECT_EQ(Registro(id, "SITUACAO"), QStringLiteral("R"));
    EXPECT_EQ(Registro(id, "CSTAT"), QStringLiteral("778"));
    EXPECT_FALSE(Registro(id, "XMOTIVO").isEmpty());
    EXPECT_EQ(Status(id), 0);
    EXPECT_TRUE(Guardado(id).isEmpty());
    // Open here and there, same number, another key, the items and the payment kept.
    ASSERT_TRUE(Venda().InProgress());
    EXPECT_EQ(Venda().Header()->Numero, numero);
    const QString segunda = Chave(id);
    EXPECT_NE(segunda, primeira);
    EXPECT_EQ(Venda().Header()->ChaveAcesso + Venda().Header()->DigitoChaveAcesso, segunda);
    EXPECT_EQ(Venda().Items().size(), 1u);
    EXPECT_TRUE(Venda().Covered());

    // Closed again, it is authorized under the new key.
    const TSaleResult encerrada = Venda().Close();
    ASSERT_TRUE(encerrada) << qPrintable(encerrada.Message());
    const TSaleResult entregue = Venda().Danfe(danfe);
    ASSERT_TRUE(entregue) << qPrintable(entregue.Message() + " / " + Mensagem());
    EXPECT_EQ(Chave(id), segunda);
    ConferirAutorizada(id, danfe);
}

TEST_F(TAutorizacao, DeniedSpendsTheNumberAndKeepsTheSaleAsDenied) {
    autoridade->RejectNext(110);
    const int id = Encerrar();
    QString danfe;
    EXPECT_FALSE(Venda().Danfe(danfe));
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("Uso denegado 110"))) << qPrintable(Mensagem());
    EXPECT_EQ(Status(id), 6);
    EXPECT_EQ(Registro(id, "SITUACAO"), QStringLiteral("D"));
    EXPECT_FALSE(Registro(id, "PROTOCOLO").isEmpty());
    // The denial is the invoice's fate, kept with its protocol; the sale does not open again.
    const QByteArray proc = Guardado(id);
    EXPECT_TRUE(proc.contains("<nfeProc"));
    EXPECT_NO_THROW(NfeXml::ValidarSchema(proc, QStringLiteral("procNFe_v4.00.xsd")));
    EXPECT_FALSE(Venda().InProgress());
    EXPECT_FALSE(Venda().Danfe(danfe));
    EXPECT_EQ(DaAutoridade(Chave(id)).size(), 1u);
}

TEST_F(TAutorizacao, AnAnswerLostAfterTheAuthorizationIsFoundByConsultationNotSentAgain) {
    autoridade->LoseNextAnswer();
    const int id = Encerrar();
    // The authority did authorize it, and the answer was lost: the consultation settles it before anything is
    // issued offline, and the customer gets the authorized invoice.
    QString danfe;
    const TSaleResult entregue = Venda().Danfe(danfe);
    ASSERT_TRUE(entregue) << qPrintable(entregue.Message() + " / " + Mensagem());
    ConferirAutorizada(id, danfe);
    EXPECT_EQ(autoridade->State().size(), 1u);
    EXPECT_EQ(Contar(QStringLiteral("QUOR_NFE_SUBSTITUIDA")), 0);
}

TEST_F(TAutorizacao, ACertificateTheAuthorityRefusesLeavesTheInvoicePendingUntilTheRightOne) {
    // The demo's self-signed certificate is no child of the authority's CA: the handshake fails.
    const QString propria = pasta.filePath(QStringLiteral("autoassinado.pfx"));
    CertificatePassword::Store(propria,
                               CertificadoDemonstracao::Criar(propria, DadosDemonstracao::Company().RazaoSocial,
                                                              DadosDemonstracao::Company().Cnpj));
    // Signed at the closing with the store's A1; presented at the handshake with the other one.
    const int id = Encerrar();
    Sql(QStringLiteral("UPDATE NFE_CONFIGURACAO SET CERTIFICADO_DIGITAL_CAMINHO = '%1'").arg(propria));
    QString danfe;
    EXPECT_FALSE(Venda().Danfe(danfe));
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("certificado"))) << qPrintable(Mensagem());
    EXPECT_EQ(Registro(id, "SITUACAO"), QStringLiteral("P"));
    EXPECT_TRUE(autoridade->State().empty());

    Sql(QStringLiteral("UPDATE NFE_CONFIGURACAO SET CERTIFICADO_DIGITAL_CAMINHO = '%1'").arg(CertificadoDaLoja()));
    const TSaleResult entregue = Venda().Danfe(danfe);
    ASSERT_TRUE(entregue) << qPrintable(entregue.Message() + " / " + Mensagem());
    ConferirAutorizada(id, danfe);
}

TEST_F(TAutorizacao, WithTheDemoCertificateAndNoLocalAuthorityNothingIsSent) {
    // Without [Autorizador] Url the table's real addresses would be used: never with a test certificate.
    QFile fiscal(ArquivoFiscal());
    ASSERT_TRUE(fiscal.open(QIODevice::WriteOnly | QIODevice::Truncate));
    fiscal.write(QStringLiteral("[Fiscal]\nCaminhoDanfe=%1\n")
                     .arg(pasta.filePath(QStringLiteral("danfe/DANFeNFCe.pdf")))
                     .toUtf8());
    fiscal.close();
    const int id = Encerrar();
    QString danfe;
    EXPECT_FALSE(Venda().Danfe(danfe));
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("pendente"))) << qPrintable(Mensagem());
    EXPECT_TRUE(Mensagem().contains(QStringLiteral("[Autorizador] Url"))) << qPrintable(Mensagem());
    EXPECT_EQ(Registro(id, "SITUACAO"), QStringLiteral("P"));
    EXPECT_EQ(Status(id), 4);
    EXPECT_TRUE(autoridade->State().empty());
}

TEST_F(TAutorizacao, TheStatusServiceSaysWhetherTheAuthorityIsInOperation) {
    TNfeConfiguracaoVO configuracao;
    configuracao.CertificadoDigitalCaminho = CertificadoDaLoja();
    const NfeXml::TCertificado certificado{CertificadoDaLoja(), CertificatePassword::Read(configuracao)};
    const int uf = AccessKey::Parse(Chave(Encerrar())).Uf;
    const Authorization::TServiceStatus emOperacao = Authorization::ServiceStatus(uf, 2, certificado, ArquivoFiscal());
    EXPECT_TRUE(emOperacao.Answered) << qPrintable(emOperacao.Reason);
    EXPECT_EQ(emOperacao.CStat, 107);

    autoridade->Down(60);
    const Authorization::TServiceStatus fora = Authorization::ServiceStatus(uf, 2, certificado, ArquivoFiscal());
    autoridade->Down(0);
    EXPECT_FALSE(fora.Answered);
    EXPECT_FALSE(fora.Reason.isEmpty());
}

}  // namespace
}  // namespace SaleTeste
