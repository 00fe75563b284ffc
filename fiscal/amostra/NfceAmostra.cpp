// Renders a demo sale's signed NFC-e and its DANFE, for review:
//   nfce_amostra PASTA
// The sale lives in a throwaway SQLite database and is signed with a demo
// certificate made for the run; the folder gets the invoice as <key>-nfe.xml,
// the DANFE as nfce-amostra.pdf and the certificate (public part) as
// nfce-amostra-certificado.pem, whose paths are printed.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>

#include "fiscal/AccessKey.h"
#include "fiscal/CertificadoDemonstracao.h"
#include "fiscal/DanfeNfce.h"
#include "fiscal/NfeXml.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/RegisterClasses.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/QuorORM.h"
#include "persistence/Schema.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

namespace {

void Gravar(const QString& pCaminho, const QByteArray& pConteudo) {
    QFile arquivo(pCaminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pConteudo) != pConteudo.size())
        throw EQuorError(QStringLiteral("Não foi possível gravar %1").arg(pCaminho));
}

int Empresa(const QString& pPasta) {
    TEmpresaVO empresa;
    empresa.RazaoSocial = QStringLiteral("MERCADO DEMONSTRAÇÃO LTDA");
    empresa.Cnpj = QStringLiteral("14200166000187");
    empresa.InscricaoEstadual = QStringLiteral("111222333444");
    empresa.Crt = QStringLiteral("3");
    empresa.CodigoIbgeUf = 35;
    empresa.CodigoIbgeCidade = 3550308;
    const int id = TQuorORM::Inserir(empresa);
    TEmpresaEnderecoVO endereco;
    endereco.IdEmpresa = id;
    endereco.Logradouro = QStringLiteral("Rua das Flores");
    endereco.Numero = QStringLiteral("100");
    endereco.Complemento = QStringLiteral("Sala 2");
    endereco.Bairro = QStringLiteral("Centro");
    endereco.Cidade = QStringLiteral("São Paulo");
    endereco.Uf = QStringLiteral("SP");
    endereco.Cep = QStringLiteral("01001000");
    endereco.MunicipioIbge = 3550308;
    endereco.Principal = QStringLiteral("S");
    TQuorORM::Inserir(endereco);
    std::unique_ptr<TNfeConfiguracaoVO> configuracao =
        CertificadoDemonstracao::Configuracao(id, empresa.RazaoSocial, empresa.Cnpj, QStringLiteral("SP"), pPasta);
    configuracao->SalvarXml = QStringLiteral("N");
    TQuorORM::Inserir(*configuracao);
    return id;
}

// Four items, a CPF recipient, a discount, and two payments with change.
int Venda(int pIdEmpresa) {
    const QDateTime agora = QDateTime::currentDateTime();
    TNfeCabecalhoVO venda;
    venda.IdEmpresa = pIdEmpresa;
    venda.Numero = QStringLiteral("000000001");
    venda.Serie = QStringLiteral("001");
    venda.Ambiente = 2;
    venda.DataHoraEmissao = DateTimeFromQDateTime(agora);
    venda.ChaveAcesso = QStringLiteral("35") + agora.toString(QStringLiteral("yyMM")) +
                        QStringLiteral("14200166000187650010000000011") + QStringLiteral("00000001");
    venda.DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(venda.ChaveAcesso));
    venda.CodigoNumerico = QStringLiteral("00000001");
    venda.ValorDesconto = 2.5L;
    const int id = TQuorORM::Inserir(venda);

    TNfeDestinatarioVO destinatario;
    destinatario.IdNfeCabecalho = id;
    destinatario.CpfCnpj = QStringLiteral("12345678909");
    destinatario.Nome = QStringLiteral("MARIA DA SILVA");
    TQuorORM::Inserir(destinatario);

    const struct {
        const char* gtin;
        const char* nome;
        const char* unidade;
        long double quantidade, unitario;
    } itens[] = {
        {"7891000100103", "ARROZ BRANCO TIPO 1 5KG", "UN", 1, 27.9L},
        {"7896005800016", "BISCOITO RECHEADO SABOR CHOCOLATE 400 GRAMAS", "UN", 3, 4.35L},
        {"", "BANANA PRATA", "KG", 1.255L, 6.99L},
        {"7894900011517", "REFRIGERANTE COLA 2L", "UN", 2, 9.49L},
    };
    int numero = 0;
    long double total = 0;
    for (const auto& i : itens) {
        TNfeDetalheVO item;
        item.IdNfeCabecalho = id;
        item.NumeroItem = ++numero;
        item.CodigoProduto = QString::number(numero);
        item.Gtin = QString::fromUtf8(i.gtin);
        item.NomeProduto = QString::fromUtf8(i.nome);
        item.Ncm = QStringLiteral("19053100");
        item.Cfop = 5102;
        item.UnidadeComercial = QString::fromUtf8(i.unidade);
        item.QuantidadeComercial = i.quantidade;
        item.ValorUnitarioComercial = i.unitario;
        item.ValorBrutoProduto = static_cast<long double>(qRound64(double(i.quantidade * i.unitario * 100))) / 100;
        item.ValorSubtotal = item.ValorBrutoProduto;
        item.ValorTotal = item.ValorBrutoProduto;
        total += item.ValorTotal;
        TNfeDetalheImpostoIcmsVO icms;
        icms.IdNfeDetalhe = TQuorORM::Inserir(item);
        icms.CstIcms = QStringLiteral("00");
        icms.ModalidadeBcIcms = 3;
        icms.BaseCalculoIcms = item.ValorTotal;
        icms.AliquotaIcms = 18;
        icms.ValorIcms = static_cast<long double>(qRound64(double(item.ValorTotal * 18))) / 100;
        TQuorORM::Inserir(icms);
    }
    for (const auto& [codigo, valor] : {std::pair{"04", 40.0L}, std::pair{"01", 50.0L}}) {
        TNfceTipoPagamentoVO tipo;
        tipo.Codigo = QString::fromLatin1(codigo);
        tipo.Descricao = QLatin1String(codigo) == QLatin1String("01") ? QStringLiteral("Dinheiro")
                                                                      : QStringLiteral("Cartão de Débito");
        TNfeFormaPagamentoVO pagamento;
        pagamento.IdNfeCabecalho = id;
        pagamento.IdNfceTipoPagamento = TQuorORM::Inserir(tipo);
        pagamento.Forma = tipo.Codigo;
        pagamento.Valor = valor;
        pagamento.Estorno = QStringLiteral("N");
        TQuorORM::Inserir(pagamento);
    }
    return id;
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
    if (argc != 2) {
        std::fprintf(stderr, "uso: nfce_amostra PASTA\n");
        return 2;
    }
    try {
        const QDir saida(QString::fromLocal8Bit(argv[1]));
        QTemporaryDir temporaria;
        QFile parametros(QDir(temporaria.path()).filePath(TFDataModuleConexao::ArquivoParametros("SQLite")));
        if (!temporaria.isValid() || !parametros.open(QIODevice::WriteOnly) ||
            parametros.write("Database=amostra.sqlite\n") < 0)
            throw EQuorError(QStringLiteral("Não foi possível preparar o banco da amostra"));
        parametros.close();
        TFDataModuleConexao conexao(TFDataModuleConexao::TCriacao::SemConexao, temporaria.path());
        conexao.Conectar(QStringLiteral("SQLite"));
        TFDataModuleConexao::SetAtual(&conexao);
        TSchema::CriarEsquema(conexao);
        const int venda = Venda(Empresa(temporaria.path()));

        TConfiguracaoDanfe configuracao;
        // A made-up CSC, as a homologation till would have: it only feeds a version-2 hash.
        configuracao.IdCsc = QStringLiteral("000001");
        configuracao.Csc = QStringLiteral("CSC-DE-TESTE-0123456789ABCDEF");
        const QByteArray xml = NfeXml::Gerar(venda, configuracao);
        const std::unique_ptr<TNfeCabecalhoVO> cabecalho =
            TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(venda), false);
        const QString caminhoXml =
            saida.absoluteFilePath(cabecalho->ChaveAcesso + cabecalho->DigitoChaveAcesso + QStringLiteral("-nfe.xml"));
        const QString caminhoPdf = saida.absoluteFilePath(QStringLiteral("nfce-amostra.pdf"));
        const QString caminhoPem = saida.absoluteFilePath(QStringLiteral("nfce-amostra-certificado.pem"));
        Gravar(caminhoXml, xml);
        Gravar(caminhoPdf, TDanfeNfce::GerarPdf(venda, configuracao));
        Gravar(caminhoPem, CertificadoPem(xml));
        for (const QString& caminho : {caminhoXml, caminhoPdf, caminhoPem})
            std::printf("%s\n", QFile::encodeName(caminho).constData());
    } catch (const EQuorError& erro) {
        std::fprintf(stderr, "nfce_amostra: %s\n", erro.Message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
