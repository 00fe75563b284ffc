// Sells a demo sale through the till's sale (sale/Sale.h), in two tiers on a
// throwaway SQLite database with the till's demo data, and writes its signed
// NFC-e and its DANFE, for review:
//   nfce_amostra PASTA
// The sale has four items, a CPF recipient, a discount and two payments with
// change; it is signed with the demo certificate made for the run. The folder
// gets the invoice as <key>-nfe.xml, the DANFE as nfce-amostra.pdf and the
// certificate (public part) as nfce-amostra-certificado.pem, whose paths are
// printed.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "controller/ErrorBox.h"
#include "controller/RegisterControllers.h"
#include "fiscal/CertificatePassword.h"
#include "fiscal/DadosDemonstracao.h"
#include "fiscal/Money.h"
#include "fiscal/NfeXml.h"
#include "model/RegisterClasses.h"
#include "persistence/DataModuleConexao.h"
#include "sale/Sale.h"
#include "session/SessaoUsuario.h"
#include "util/QuorError.h"

namespace {

void Gravar(const QString& pCaminho, const QByteArray& pConteudo) {
    QFile arquivo(pCaminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pConteudo) != pConteudo.size())
        throw EQuorError(QStringLiteral("Não foi possível gravar %1").arg(pCaminho));
}

QByteArray Ler(const QString& pCaminho) {
    QFile arquivo(pCaminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EQuorError(QStringLiteral("Não foi possível ler %1").arg(pCaminho));
    return arquivo.readAll();
}

// What the controller layer would have shown, told with the step that failed.
class TErros final : public TErrorBox {
public:
    void ShowError(const QString& caption, const QString& text) override {
        Textos << caption + QStringLiteral(": ") + text;
    }
    QStringList Textos;
};

TErros& Erros() {
    static TErros erros;
    return erros;
}

void Exigir(const TSaleResult& pResultado) {
    if (!pResultado)
        throw EQuorError((QStringList{pResultado.Message()} + Erros().Textos).join(QLatin1Char('\n')));
}

const TNfceTipoPagamentoVO& Tipo(const TSessaoUsuario& pSessao, const QString& pCodigo) {
    if (const TObjectList<TNfceTipoPagamentoVO>* tipos = pSessao.ListaTipoPagamento())
        for (const TNfceTipoPagamentoVO* tipo : *tipos)
            if (tipo->Codigo == pCodigo)
                return *tipo;
    throw EQuorError(QStringLiteral("A forma de pagamento %1 não está nos dados de demonstração").arg(pCodigo));
}

// Four items of the demo catalogue, a CPF recipient, a discount, and a debit
// card for half of the total with the rest in cash, rounded up to the next ten.
void Vender(TSale& pVenda, const TSessaoUsuario& pSessao) {
    const struct {
        int produto;
        long double quantidade;
    } itens[] = {{1, 1}, {2, 3}, {3, 1}, {4, 2}};
    for (const auto& item : itens)
        Exigir(pVenda.AddItem(item.produto, item.quantidade));
    Exigir(pVenda.SetRecipient(QStringLiteral("123.456.789-09"), QStringLiteral("MARIA DA SILVA")));
    Exigir(pVenda.SetDiscountAndExpenses(2.5L, 0));
    Exigir(pVenda.AddPayment(Tipo(pSessao, QStringLiteral("04")), Money::Round(pVenda.Due() / 2)));
    const long double dinheiro = std::ceil(static_cast<double>(pVenda.Remaining()) / 10) * 10;
    Exigir(pVenda.AddPayment(Tipo(pSessao, QStringLiteral("01")), dinheiro));
    Exigir(pVenda.Close());
}

// The signer's certificate as the invoice carries it, in PEM: what xmlsec1 is given to trust.
QByteArray CertificadoPem(const QByteArray& pXml) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<X509Certificate>([^<]+)</X509Certificate>")).match(QString::fromUtf8(pXml));
    if (!m.hasMatch())
        throw EQuorError(QStringLiteral("A NFC-e não traz o certificado"));
    const QByteArray base64 = m.captured(1).remove(QRegularExpression(QStringLiteral("\\s"))).toLatin1();
    QByteArray pem = "-----BEGIN CERTIFICATE-----\n";
    for (qsizetype i = 0; i < base64.size(); i += 64)
        pem += base64.mid(i, 64) + '\n';
    return pem + "-----END CERTIFICATE-----\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    RegisterClasses();
    RegisterControllers();
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "uso: nfce_amostra PASTA [URL_AUTORIZADOR CA_PEM CERTIFICADO_PFX]\n");
        return 2;
    }
    ErrorBox::Install(&Erros());
    try {
        const QDir saida(QString::fromLocal8Bit(argv[1]));
        QTemporaryDir temporaria;
        QFile parametros(QDir(temporaria.path()).filePath(TFDataModuleConexao::ArquivoParametros("SQLite")));
        if (!temporaria.isValid() || !parametros.open(QIODevice::WriteOnly) ||
            parametros.write("Database=amostra.sqlite\n") < 0)
            throw EQuorError(QStringLiteral("Não foi possível preparar o banco da amostra"));
        parametros.close();
        // The till's settings: a made-up CSC, as a homologation till would have (it only feeds a
        // version-2 hash), and where the DANFE is written.
        const QString ini = QDir(temporaria.path()).filePath(QStringLiteral("QuorPDV.ini"));
        const QString danfe = QDir(temporaria.path()).filePath(QStringLiteral("DANFeNFCe.pdf"));
        QByteArray configuracao =
            QStringLiteral("[Fiscal]\nIdCsc=000001\nCsc=CSC-DE-TESTE-0123456789ABCDEF\nCaminhoDanfe=%1\n")
                .arg(danfe)
                .toUtf8();
        if (argc == 5) {
            // Authorized by the local authority given, with a certificate of its CA (and its password beside
            // it) put where the demo data looks for its own.
            configuracao += QStringLiteral("[Autorizador]\nUrl=%1\nCertificadoCA=%2\n")
                                .arg(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]))
                                .toUtf8();
            const QString certificado = QString::fromLocal8Bit(argv[4]);
            const QString destino = QDir(temporaria.path()).filePath(QStringLiteral("certificado-demonstracao.pfx"));
            if (!QFile::copy(certificado, destino) ||
                !QFile::copy(CertificatePassword::FileFor(certificado), CertificatePassword::FileFor(destino)))
                throw EQuorError(QStringLiteral("Não foi possível copiar o certificado %1").arg(certificado));
        }
        Gravar(ini, configuracao);
        TFDataModuleConexao conexao(TFDataModuleConexao::TCriacao::SemConexao, temporaria.path());
        conexao.Conectar(QStringLiteral("SQLite"));
        TFDataModuleConexao::SetAtual(&conexao);
        DadosDemonstracao::PrepararSeVazio(conexao, temporaria.path());

        TSessaoUsuario sessao;
        sessao.SetCamadas(2);
        sessao.Contexto().SettingsFile = ini;
        const TCallContextScope escopo(sessao.Contexto());
        sessao.NovoIdSessao();
        sessao.PopulaObjetosPrincipais();
        TSale venda(sessao);
        Vender(venda, sessao);

        const TNfeCabecalhoVO& cabecalho = *venda.Header();
        QString caminhoDanfe;
        Exigir(venda.Danfe(caminhoDanfe));
        const std::optional<QByteArray> xml = NfeXml::Guardada(cabecalho.Id);
        if (!xml)
            throw EQuorError(QStringLiteral("A NFC-e da venda não foi guardada no encerramento"));
        const QString caminhoXml = saida.absoluteFilePath(
            cabecalho.ChaveAcesso + cabecalho.DigitoChaveAcesso +
            (xml->contains("<nfeProc") ? QStringLiteral("-procNFe.xml") : QStringLiteral("-nfe.xml")));
        const QString caminhoPdf = saida.absoluteFilePath(QStringLiteral("nfce-amostra.pdf"));
        const QString caminhoPem = saida.absoluteFilePath(QStringLiteral("nfce-amostra-certificado.pem"));
        Gravar(caminhoXml, *xml);
        Gravar(caminhoPdf, Ler(caminhoDanfe));
        Gravar(caminhoPem, CertificadoPem(*xml));
        for (const QString& caminho : {caminhoXml, caminhoPdf, caminhoPem})
            std::printf("%s\n", QFile::encodeName(caminho).constData());
        venda.Finish();
        TFDataModuleConexao::SetAtual(nullptr);
    } catch (const EQuorError& erro) {
        ErrorBox::Install(nullptr);
        std::fprintf(stderr, "nfce_amostra: %s\n", erro.Message().toLocal8Bit().constData());
        return 1;
    }
    ErrorBox::Install(nullptr);
    return 0;
}
