// Renders a demo sale's signed NFC-e and its DANFE, for review:
//   nfce_amostra PASTA
// The sale lives in a throwaway SQLite database with the demo store's data
// (company, catalogue, payment types) and is signed with its demo certificate; the folder gets the invoice as
// <key>-nfe.xml, the DANFE as nfce-amostra.pdf and the certificate (public part) as nfce-amostra-certificado.pem, whose
// paths are printed.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

#include "fiscal/AccessKey.h"
#include "fiscal/DadosDemonstracao.h"
#include "fiscal/DanfeNfce.h"
#include "fiscal/NfeXml.h"
#include "fiscal/SaleMath.h"
#include "model/EmpresaVO.h"
#include "model/NfceTipoPagamentoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeDestinatarioVO.h"
#include "model/RegisterClasses.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/QuorORM.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

namespace {

// QIODevice::WriteOnly truncates an existing file; a failed open, such as when the output folder
// is missing, or a short write both raise EQuorError naming the path.
void Gravar(const QString& pCaminho, const QByteArray& pConteudo) {
    QFile arquivo(pCaminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pConteudo) != pConteudo.size())
        throw EQuorError(QStringLiteral("Não foi possível gravar %1").arg(pCaminho));
}

// The demo store that a till or a server starts with; its certificate is made in pPasta.
int Empresa(TFDataModuleConexao& pConexao, const QString& pPasta) {
    DadosDemonstracao::TDemoOptions opcoes;
    opcoes.CertificateFolder = pPasta;
    opcoes.CreateSchema = true;
    DadosDemonstracao::Criar(pConexao, opcoes);
    // With an empty filter this is the smallest id in the company table, which in the new database
    // is the demo store that Criar has just inserted.
    return TQuorORM::SelectMin(TEmpresaVO::StaticClassInfo().TableName(), {});
}

int TipoPagamento(const char* pCodigo) {
    // The code is pasted into the filter text; callers here pass only fixed two-digit literals.
    const std::unique_ptr<TNfceTipoPagamentoVO> tipo = TQuorORM::ConsultarUmObjeto<TNfceTipoPagamentoVO>(
        QStringLiteral("CODIGO = '%1'").arg(QLatin1String(pCodigo)), false);
    // A missing payment type stops the sample with a message naming the code instead of storing a
    // payment with no type.
    if (!tipo)
        throw EQuorError(QStringLiteral("Os dados de demonstração não têm a forma de pagamento %1").arg(pCodigo));
    return tipo->Id;
}

// Four products of the demo catalogue (one sold by weight, one exempt), a CPF
// recipient, a discount spread over the items, and two payments with change.
int Venda(int pIdEmpresa) {
    const DadosDemonstracao::TDemoCompany& empresa = DadosDemonstracao::Company();
    const std::vector<DadosDemonstracao::TDemoProduct> produtos = DadosDemonstracao::Products();
    const QDateTime agora = QDateTime::currentDateTime();
    TNfeCabecalhoVO venda;
    venda.IdEmpresa = pIdEmpresa;
    venda.Numero = QStringLiteral("000000001");
    venda.Serie = QStringLiteral("001");
    venda.Ambiente = 2;
    venda.StatusNota = 4;
    venda.DataHoraEmissao = DateTimeFromQDateTime(agora);
    TAccessKeyFields chave;
    chave.Uf = empresa.CodigoIbgeUf;
    chave.Emission = agora.date();
    chave.Cnpj = empresa.Cnpj;
    // Series and Number must match the Serie "001" and Numero "000000001" stored on the header,
    // because they go into the access key.
    chave.Series = 1;
    chave.Number = 1;
    chave.NumericCode = AccessKey::RandomNumericCode(chave.Number);
    venda.ChaveAcesso = AccessKey::Build43(chave);
    // The key is stored without its check digit, which is kept in a separate field; the XML file
    // name later joins the two.
    venda.DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(venda.ChaveAcesso));
    // The header keeps the same numeric code that went into the key.
    venda.CodigoNumerico = chave.NumericCode;

    // Rice, filled biscuits, bananas by weight (exempt) and cola: rows of the catalogue.
    const std::pair<std::size_t, long double> escolhidos[] = {{0, 1}, {9, 3}, {16, 1.255L}, {10, 2}};
    // itens owns the items, and ponteiros holds non-owning pointers in the same order for SaleMath
    // and the inserts below.
    std::vector<std::unique_ptr<TNfeDetalheVO>> itens;
    std::vector<TNfeDetalheVO*> ponteiros;
    for (const auto& [linha, quantidade] : escolhidos) {
        const DadosDemonstracao::TDemoProduct& produto = produtos.at(linha);
        auto item = std::make_unique<TNfeDetalheVO>();
        // The product id and code are the catalogue row plus one, so row 9 gives product 10.
        item->IdProduto = static_cast<int>(linha) + 1;
        item->NumeroItem = static_cast<int>(itens.size()) + 1;
        item->CodigoProduto = QString::number(item->IdProduto);
        item->Gtin = produto.Gtin;
        item->NomeProduto = produto.Nome;
        item->Ncm = produto.Ncm;
        item->Cfop = 5102;
        item->UnidadeComercial = produto.Unidade;
        item->QuantidadeComercial = quantidade;
        item->ValorUnitarioComercial = produto.Preco;
        // Each item is priced before the discount is spread and before the totals are taken,
        // because both of those read the item values.
        SaleMath::PriceItem(*item, SaleMath::SituationForProduct(QStringLiteral("3"), QString(), produto.AliquotaIcms));
        ponteiros.push_back(item.get());
        itens.push_back(std::move(item));
    }
    // Spreads a discount of 2.50 across the four priced items, so the totals written next already
    // include it.
    SaleMath::SpreadOverItems(ponteiros, 2.5L, 0);
    SaleMath::WriteTotals(venda, SaleMath::Totals({ponteiros.begin(), ponteiros.end()}));
    // The header goes in first because its returned id is the foreign key of the recipient, items
    // and payments.
    const int id = TQuorORM::Inserir(venda);

    TNfeDestinatarioVO destinatario;
    destinatario.IdNfeCabecalho = id;
    destinatario.CpfCnpj = QStringLiteral("12345678909");
    destinatario.Nome = QStringLiteral("MARIA DA SILVA");
    TQuorORM::Inserir(destinatario);

    for (TNfeDetalheVO* item : ponteiros) {
        item->IdNfeCabecalho = id;
        TNfeDetalheImpostoIcmsVO& icms = *item->NfeDetalheImpostoIcmsVO;
        // The item row is inserted first so that its new id can link the ICMS row inserted after
        // it.
        icms.IdNfeDetalhe = TQuorORM::Inserir(*item);
        TQuorORM::Inserir(icms);
    }
    // Payments of 40.00 and 50.00 are looked up by their type codes; TipoPagamento throws if the
    // demo data lacks either code.
    for (const auto& [codigo, valor] : {std::pair{"04", 40.0L}, std::pair{"01", 50.0L}}) {
        TNfeFormaPagamentoVO pagamento;
        pagamento.IdNfeCabecalho = id;
        pagamento.IdNfceTipoPagamento = TipoPagamento(codigo);
        pagamento.Forma = QString::fromLatin1(codigo);
        pagamento.Valor = valor;
        pagamento.Estorno = QStringLiteral("N");
        TQuorORM::Inserir(pagamento);
    }
    return id;
}

// The signer's certificate as the invoice carries it, in PEM: what xmlsec1 is given to trust.
QByteArray CertificadoPem(const QByteArray& pXml) {
    // Only the first X509Certificate element is used.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<X509Certificate>([^<]+)</X509Certificate>")).match(QString::fromUtf8(pXml));
    if (!m.hasMatch())
        throw EQuorError(QStringLiteral("A NFC-e não traz o certificado"));
    // Removes the line breaks and spaces that the base64 text may carry, so the text can be cut
    // into even lines.
    const QByteArray base64 = m.captured(1).remove(QRegularExpression(QStringLiteral("\\s"))).toLatin1();
    QByteArray pem = "-----BEGIN CERTIFICATE-----\n";
    // Splits the base64 text into lines of 64 characters; for example, 1300 characters give 20
    // full lines and a last line of 20.
    for (qsizetype i = 0; i < base64.size(); i += 64)
        pem += base64.mid(i, 64) + '\n';
    return pem + "-----END CERTIFICATE-----\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is constructed, since it reads the platform then; offscreen lets
    // the PDF be rendered without a display, and a value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Done before any ORM call, and also before the usage check.
    RegisterClasses();
    // A wrong argument count exits with 2, while an EQuorError later exits with 1.
    if (argc != 2) {
        std::fprintf(stderr, "uso: nfce_amostra PASTA\n");
        return 2;
    }
    try {
        const QDir saida(QString::fromLocal8Bit(argv[1]));
        // The temporary folder, and the database inside it, is removed when this scope ends, so
        // nothing from the sale outlives the run.
        QTemporaryDir temporaria;
        // The parameters file for the SQLite kind names the database file that Conectar then opens
        // in the temporary folder.
        QFile parametros(QDir(temporaria.path()).filePath(TFDataModuleConexao::ArquivoParametros("SQLite")));
        if (!temporaria.isValid() || !parametros.open(QIODevice::WriteOnly) ||
            parametros.write("Database=amostra.sqlite\n") < 0)
            throw EQuorError(QStringLiteral("Não foi possível preparar o banco da amostra"));
        parametros.close();
        TFDataModuleConexao conexao(TFDataModuleConexao::TCriacao::SemConexao, temporaria.path());
        conexao.Conectar(QStringLiteral("SQLite"));
        // Made the current connection before Empresa and Venda, which run their ORM calls without
        // being passed the connection.
        TFDataModuleConexao::SetAtual(&conexao);
        const int venda = Venda(Empresa(conexao, temporaria.path()));

        TConfiguracaoDanfe configuracao;
        // A made-up CSC, as a homologation till would have: it only feeds a version-2 hash.
        configuracao.IdCsc = QStringLiteral("000001");
        configuracao.Csc = QStringLiteral("CSC-DE-TESTE-0123456789ABCDEF");
        const QByteArray xml = NfeXml::Gerar(venda, configuracao);
        // The header is read back to build the XML file name from the key and check digit that
        // Venda stored.
        const std::unique_ptr<TNfeCabecalhoVO> cabecalho =
            TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(venda), false);
        const QString caminhoXml =
            saida.absoluteFilePath(cabecalho->ChaveAcesso + cabecalho->DigitoChaveAcesso + QStringLiteral("-nfe.xml"));
        const QString caminhoPdf = saida.absoluteFilePath(QStringLiteral("nfce-amostra.pdf"));
        const QString caminhoPem = saida.absoluteFilePath(QStringLiteral("nfce-amostra-certificado.pem"));
        Gravar(caminhoXml, xml);
        Gravar(caminhoPdf, TDanfeNfce::GerarPdf(venda, configuracao));
        // The PEM is cut from the generated XML, so it is the certificate that the signature
        // actually carries.
        Gravar(caminhoPem, CertificadoPem(xml));
        for (const QString& caminho : {caminhoXml, caminhoPdf, caminhoPem})
            std::printf("%s\n", QFile::encodeName(caminho).constData());
    } catch (const EQuorError& erro) {
        std::fprintf(stderr, "nfce_amostra: %s\n", erro.Message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
