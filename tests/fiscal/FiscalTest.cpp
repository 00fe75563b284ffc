/*
 * Exercises the receipt code that needs no database. It builds NFC-e QR contents, offline forms
 * included, reads the address table and the settings file, and formats money, quantities and
 * documents the Brazilian way. Receipt tests build sales with Venda and Item, lay them out with
 * Diagramar or render a PDF with GerarPdf, and decode the PDF through DanfeProbe into text, page
 * count, page size and QR content. A table of TCaso entries drives one parameterised test per
 * sale. Each entry lists the texts that must and must not appear and the values expected after
 * given labels.
 */
#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "fiscal/AccessKey.h"
#include "fiscal/ConfiguracaoDanfe.h"
#include "fiscal/DanfeNfce.h"
#include "fiscal/FormatoFiscal.h"
#include "fiscal/NfeXml.h"
#include "fiscal/QrCodeNfce.h"
#include "fiscal/TabelaNfce.h"
#include "support/DanfeProbe.h"
#include "util/QuorError.h"

// The DANFE NFC-e without a database: QR content, the state table, number
// forms, the laid-out receipt and the PDF read back with poppler and zbar.
namespace {

const QString kChave = QStringLiteral("35261214200166000187650010000000011000000012");
// TheCscNeverReachesThePdf searches the PDF for this exact string, so it must not occur anywhere
// else the receipt prints.
const QString kCsc = QStringLiteral("CSC-DE-TESTE-0123456789ABCDEF");

TEST(QrCodeNfce, KnownVectorsOfVersionsTwoAndThree) {
    // Version 2 ends with the environment, the CSC id stripped of leading zeros (000001 becomes 1)
    // and a 40-character hex digest. The two vectors show that the digest changes with the
    // environment. Version 3 carries only the key, the 3 and the environment, and uses no CSC.
    EXPECT_EQ(QrCodeNfce::ParametroV2(kChave, 2, QStringLiteral("000001"), kCsc),
              kChave + QStringLiteral("|2|2|1|E9BDA6CF0A5ACBE0833E75EA1D5F7CDE4306BB26"));
    EXPECT_EQ(QrCodeNfce::ParametroV2(kChave, 1, QStringLiteral("1"), kCsc),
              kChave + QStringLiteral("|2|1|1|9D9B7D8B96153E54123E919291706AD7F56B22EC"));
    EXPECT_EQ(QrCodeNfce::ParametroV3(kChave, 2), kChave + QStringLiteral("|3|2"));
}

// The offline forms against the patterns the NFe schema itself gives them (an XSD pattern matches whole).
TEST(QrCodeNfce, OfflineContentsMatchTheSchemasOfflinePatterns) {
    QFile schema(NfeXml::PastaSchemasPadrao() + QStringLiteral("/leiauteNFe_v4.00.xsd"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    const QString xsd = QString::fromUtf8(schema.readAll());
    const auto pattern = [&](const char* pComment) {
        const qsizetype comment = xsd.indexOf(QLatin1String(pComment));
        // Adding 7 skips the characters of value=" so the slice starts at the pattern and ends
        // before its closing quote. The ^(?:...)$ wrapper is needed because QRegularExpression
        // otherwise accepts a match anywhere in the subject.
        const qsizetype start = xsd.indexOf(QLatin1String("value=\""), comment) + 7;
        return QRegularExpression(
            QStringLiteral("^(?:%1)$").arg(xsd.mid(start, xsd.indexOf(QLatin1Char('"'), start) - start)));
    };
    const QRegularExpression v2 = pattern("QRCODE V2 OFFLINE");
    const QRegularExpression v3 = pattern("QRCODE V3 OFFLINE");
    ASSERT_TRUE(v2.isValid() && v3.isValid());

    TAccessKeyFields fields;
    fields.Uf = 35;
    fields.Emission = QDate(2026, 12, 16);
    fields.Cnpj = QStringLiteral("14200166000187");
    fields.Series = 1;
    fields.Number = 1234;
    fields.EmissionType = 9;
    fields.NumericCode = QStringLiteral("48213579");
    // Emission type 9 produces the key that the offline patterns accept. The normal key below
    // differs only in type 1, and each gets its own check digit from its 43 digits.
    const QString offline =
        AccessKey::Build43(fields) + QString::number(AccessKey::CheckDigit(AccessKey::Build43(fields)));
    fields.EmissionType = 1;
    const QString normal =
        AccessKey::Build43(fields) + QString::number(AccessKey::CheckDigit(AccessKey::Build43(fields)));
    const QString url = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=");
    const QString signature = QStringLiteral("q83vEjRWeJA+/w==");

    // One payload names a consumer by CPF and one names nobody. Their days, 6 and 16, label the
    // failing case in the trace.
    QrCodeNfce::TOffline withCpf{6, QStringLiteral("25.49"), QStringLiteral("q1w2e3r4t5y6u7i8o9p0a1s2d3f="), 2,
                                 QStringLiteral("52998224725")};
    QrCodeNfce::TOffline anonymous{16, QStringLiteral("0.50"), QStringLiteral("q1w2e3r4t5y6u7i8o9p0a1s2d3f="), 0, {}};
    for (const QrCodeNfce::TOffline& data : {withCpf, anonymous}) {
        SCOPED_TRACE(data.Day);
        const QString v2Offline =
            url + QrCodeNfce::ParametroV2Offline(offline, 2, data, QStringLiteral("000001"), kCsc);
        EXPECT_TRUE(v2.match(v2Offline).hasMatch()) << v2Offline.toStdString();
        // The version 3 text is followed by a bar and a fixed Base64 signature. The pattern checks
        // only the shape, so any well-formed signature serves.
        const QString v3Offline = url + QrCodeNfce::TextoV3Offline(offline, 2, data) + QLatin1Char('|') + signature;
        EXPECT_TRUE(v3.match(v3Offline).hasMatch()) << v3Offline.toStdString();
        // The same forms for a key of a normal emission are no offline QR code.
        EXPECT_FALSE(
            v2.match(url + QrCodeNfce::ParametroV2Offline(normal, 2, data, QStringLiteral("1"), kCsc)).hasMatch());
        EXPECT_FALSE(
            v3.match(url + QrCodeNfce::TextoV3Offline(normal, 2, data) + QLatin1Char('|') + signature).hasMatch());
    }
}

TEST(QrCodeNfce, CscIdLosesOnlyItsLeadingZeros) {
    // Only leading zeros are removed. Inner and trailing zeros stay, an all-zero id keeps a single
    // 0, and an empty id stays empty.
    const std::pair<const char*, const char*> casos[] = {
        {"000001", "1"}, {"000120", "120"}, {"7", "7"}, {"0000", "0"}, {"", ""}};
    for (const auto& [id, esperado] : casos)
        EXPECT_EQ(QrCodeNfce::IdCscSemZeros(QString::fromLatin1(id)), QString::fromLatin1(esperado)) << id;
}

TEST(QrCodeNfce, VersionAndAddressesComeFromTheTableUnlessTheSettingsSayOtherwise) {
    TConfiguracaoDanfe csc;
    csc.IdCsc = QStringLiteral("000001");
    csc.Csc = kCsc;
    TConfiguracaoDanfe v2 = csc;
    v2.VersaoQrCode = 2;
    TConfiguracaoDanfe urls;
    urls.UrlQrCode = QStringLiteral("https://qr.example/q");
    urls.UrlConsulta = QStringLiteral("https://qr.example/c");
    const QString spHom = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=");
    // With a CSC and no version set, the table decides: version 3 in homologation, version 2 with
    // the digest in production. v2 forces version 2 in homologation. Settings URLs replace the
    // table's addresses. The production case with the CSC gives the same digest as the ParametroV2
    // vector for environment 1.
    const struct {
        int uf, ambiente;
        TConfiguracaoDanfe configuracao;
        int versao;
        QString conteudo, consulta;
        bool semCsc;
    } casos[] = {
        {35, 2, csc, 3, spHom + kChave + QStringLiteral("|3|2"),
         QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"), false},
        {35, 1, csc, 2,
         QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode?p=") + kChave +
             QStringLiteral("|2|1|1|9D9B7D8B96153E54123E919291706AD7F56B22EC"),
         QStringLiteral("https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"), false},
        {35, 2, v2, 2, spHom + kChave + QStringLiteral("|2|2|1|E9BDA6CF0A5ACBE0833E75EA1D5F7CDE4306BB26"),
         QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"), false},
        // Version 2 without a CSC: the query page with the key, and a note on the receipt.
        {35, 1, TConfiguracaoDanfe(), 2,
         QStringLiteral("https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica?p=") + kChave,
         QStringLiteral("https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"), true},
        {35, 2, urls, 3, QStringLiteral("https://qr.example/q?p=") + kChave + QStringLiteral("|3|2"),
         QStringLiteral("https://qr.example/c"), false},
        // A state missing from the table is served by the settings' addresses.
        {99, 2, urls, 3, QStringLiteral("https://qr.example/q?p=") + kChave + QStringLiteral("|3|2"),
         QStringLiteral("https://qr.example/c"), false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.conteudo.toStdString());
        const QrCodeNfce::TQrCode qr =
            QrCodeNfce::Montar(kChave, caso.uf, caso.ambiente, caso.configuracao, TTabelaNfce::Padrao());
        EXPECT_EQ(qr.Versao, caso.versao);
        EXPECT_EQ(qr.Conteudo, caso.conteudo);
        EXPECT_EQ(qr.UrlConsulta, caso.consulta);
        EXPECT_EQ(qr.SemCsc, caso.semCsc);
    }
    // Without addresses in the settings, a state the table lacks has no address to use, and Montar
    // throws instead of building a content.
    EXPECT_THROW(QrCodeNfce::Montar(kChave, 99, 2, csc, TTabelaNfce::Padrao()), EQuorError);
}

TEST(TabelaNfce, EveryStateHasBothEnvironmentsWithVersionTwoInProductionAndThreeInHomologation) {
    const TTabelaNfce& tabela = TTabelaNfce::Padrao();
    // Two rows per state code, one per environment. Because Buscar must return each row itself, no
    // two rows can share a state code and environment.
    EXPECT_EQ(tabela.Linhas().size(), 54u);
    for (const TEnderecoNfce& linha : tabela.Linhas()) {
        SCOPED_TRACE(linha.Uf.toStdString());
        EXPECT_EQ(linha.VersaoQrCode, linha.Ambiente == 1 ? 2 : 3);
        EXPECT_TRUE(linha.UrlQrCode.startsWith(QLatin1String("http")));
        EXPECT_TRUE(linha.UrlConsulta.startsWith(QLatin1String("http")));
        EXPECT_EQ(tabela.Buscar(linha.CodigoIbge, linha.Ambiente), &linha);
    }
    const struct {
        int ibge, ambiente;
        const char *uf, *qr, *consulta;
    } amostras[] = {
        {12, 1, "AC", "http://www.sefaznet.ac.gov.br/nfce/qrcode", "http://www.sefaznet.ac.gov.br/nfce/consulta"},
        {29, 2, "BA", "http://hnfe.sefaz.ba.gov.br/servicos/nfce/qrcode.aspx",
         "http://hinternet.sefaz.ba.gov.br/nfce/consulta"},
        {31, 1, "MG", "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
         "https://portalsped.fazenda.mg.gov.br/portalnfce"},
        {17, 2, "TO", "http://homologacao.sefaz.to.gov.br/nfce/qrcode",
         "http://homologacao.sefaz.to.gov.br/nfce/consulta.jsf"},
    };
    for (const auto& a : amostras) {
        const TEnderecoNfce* linha = tabela.Buscar(a.ibge, a.ambiente);
        ASSERT_NE(linha, nullptr) << a.uf;
        EXPECT_EQ(linha->Uf, QLatin1String(a.uf));
        EXPECT_EQ(linha->UrlQrCode, QLatin1String(a.qr));
        EXPECT_EQ(linha->UrlConsulta, QLatin1String(a.consulta));
    }
    // Only environments 1 and 2 exist. Environment 3 yields nullptr instead of an exception.
    EXPECT_EQ(tabela.Buscar(35, 3), nullptr);
}

TEST(TabelaNfce, ARowThatDoesNotFitIsRefusedByItsLine) {
    // Each text breaks one rule. The first row has five fields instead of six. A second row has a
    // non-numeric state code after a good first row. One row uses environment 3, and one uses
    // version 400 where the valid rows here use 200 or 300. One bad row makes the whole read
    // throw.
    const char* const textos[] = {
        "uf,ibge,ambiente,versao_qr,url_qrcode,url_consulta\nSP,35,1,200,http://a\n",
        "uf,ibge,ambiente,versao_qr,url_qrcode,url_consulta\nSP,35,1,200,http://a,http://b\nSP,x,2,300,http://a,http://"
        "b\n",
        "uf,ibge,ambiente,versao_qr,url_qrcode,url_consulta\nSP,35,3,200,http://a,http://b\n",
        "uf,ibge,ambiente,versao_qr,url_qrcode,url_consulta\nSP,35,1,400,http://a,http://b\n",
    };
    for (const char* texto : textos)
        EXPECT_THROW(TTabelaNfce::Ler(QString::fromLatin1(texto)), EQuorError) << texto;
}

TEST(ConfiguracaoDanfe, ReadsTheFiscalGroupAndIgnoresAnUnknownVersion) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("QuorPDV.ini"));
    QFile ini(arquivo);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // VersaoQrCode=7 is read as 0, the same value unread settings have, and under that value
    // Montar takes the table's version. A missing file gives empty settings instead of an error.
    ini.write("[Fiscal]\nIdCsc=000002\nCsc=SEGREDO\nVersaoQrCode=7\nUrlQrCode=https://q\nUrlConsulta=https://c\n");
    ini.close();
    const TConfiguracaoDanfe lida = TConfiguracaoDanfe::Ler(arquivo);
    EXPECT_EQ(lida.IdCsc, QLatin1String("000002"));
    EXPECT_EQ(lida.Csc, QLatin1String("SEGREDO"));
    EXPECT_EQ(lida.VersaoQrCode, 0);
    EXPECT_EQ(lida.UrlQrCode, QLatin1String("https://q"));
    EXPECT_EQ(lida.UrlConsulta, QLatin1String("https://c"));
    const TConfiguracaoDanfe vazia = TConfiguracaoDanfe::Ler(pasta.filePath(QStringLiteral("nenhum.ini")));
    EXPECT_TRUE(vazia.Csc.isEmpty());
    EXPECT_EQ(vazia.VersaoQrCode, 0);
}

TEST(FormatoFiscal, MoneyQuantitiesAndDocumentsInTheBrazilianForm) {
    // Rounding is to two places with halves going away from zero: 1.005 gives 1,01 and -1234.565
    // gives -1.234,57. A carry can add a group, so 999.999 becomes 1.000,00. A result that rounds
    // to zero prints without a minus sign.
    const std::pair<long double, const char*> moedas[] = {
        {0, "0,00"},
        {0.5L, "0,50"},
        {1.005L, "1,01"},
        {1234.56L, "1.234,56"},
        {-1234.565L, "-1.234,57"},
        {1234567.891L, "1.234.567,89"},
        {999.999L, "1.000,00"},
        {-0.001L, "0,00"},
    };
    for (const auto& [valor, texto] : moedas)
        EXPECT_EQ(FormatoFiscal::Moeda(valor), QString::fromLatin1(texto)) << texto;
    // The second argument sets the decimal places, so a quantity always shows three, thousands
    // groups included.
    EXPECT_EQ(FormatoFiscal::Quantidade(1, 3), QLatin1String("1,000"));
    EXPECT_EQ(FormatoFiscal::Quantidade(1234.5L, 3), QLatin1String("1.234,500"));
    EXPECT_EQ(FormatoFiscal::CpfCnpj(QStringLiteral("12345678909")), QLatin1String("123.456.789-09"));
    EXPECT_EQ(FormatoFiscal::CpfCnpj(QStringLiteral("14200166000187")), QLatin1String("14.200.166/0001-87"));
    // Eleven digits get the CPF mask and fourteen the CNPJ mask. Text already masked, or of any
    // other length, comes back unchanged.
    EXPECT_EQ(FormatoFiscal::CpfCnpj(QStringLiteral("14.200.166/0001-87")), QLatin1String("14.200.166/0001-87"));
    EXPECT_EQ(FormatoFiscal::CpfCnpj(QStringLiteral("123")), QLatin1String("123"));
    EXPECT_EQ(FormatoFiscal::ChaveAgrupada(kChave),
              QLatin1String("3526 1214 2001 6600 0187 6500 1000 0000 0110 0000 0012"));
}

// ---- the receipt ----------------------------------------------------------------------------

TItemDanfe Item(int n, long double quantidade = 1, long double unitario = 10) {
    // The code is 789 followed by n zero-padded to ten digits, so item 1 is 7890000000001, as the
    // first case expects. With the defaults the total is 1 x 10 = 10, and the ICMS is 18% of that,
    // 1.8.
    TItemDanfe item;
    item.Codigo = QStringLiteral("789%1").arg(n, 10, 10, QLatin1Char('0'));
    item.Descricao = QStringLiteral("PRODUTO %1").arg(n);
    item.Unidade = QStringLiteral("UN");
    item.Quantidade = quantidade;
    item.ValorUnitario = unitario;
    item.ValorTotal = quantidade * unitario;
    item.ValorIcms = item.ValorTotal * 18 / 100;
    return item;
}

TDadosDanfe Venda(int itens) {
    // Every sale is a homologation emission (environment 2) in state 35. That is why most cases
    // expect the homologation banner and kQrHom.
    TDadosDanfe dados;
    dados.RazaoSocial = QStringLiteral("MERCADO EXEMPLO LTDA");
    dados.Cnpj = QStringLiteral("14200166000187");
    dados.InscricaoEstadual = QStringLiteral("111222333444");
    dados.Endereco = QStringLiteral("Rua das Flores, 100, Centro, São Paulo - SP, CEP 01001-000");
    dados.Chave = kChave;
    dados.Numero = QStringLiteral("000000001");
    dados.Serie = QStringLiteral("001");
    dados.DataHoraEmissao = QDateTime(QDate(2026, 12, 15), QTime(14, 5, 9), Qt::UTC);
    dados.Ambiente = 2;
    dados.CodigoIbgeUf = 35;
    for (int i = 1; i <= itens; ++i)
        dados.Itens.push_back(Item(i));
    // A single cash payment equal to the products' total makes the change 0,00. Cases that change
    // items or totals reset the payments themselves.
    dados.Pagamentos.push_back({QStringLiteral("Dinheiro"), dados.TotalProdutos()});
    return dados;
}

TConfiguracaoDanfe ComCsc() {
    // No QR version is set, so the table chooses. Homologation gets version 3, which ignores the
    // CSC, and production gets version 2 with the digest computed from kCsc.
    TConfiguracaoDanfe configuracao;
    configuracao.IdCsc = QStringLiteral("000001");
    configuracao.Csc = kCsc;
    return configuracao;
}

// The value on the line of a label, as pdftotext -layout lays the line out.
QString ValorDaLinha(const QString& texto, const QString& rotulo) {
    // Captures the last number on the label's line, after at least one space. A missing label
    // returns a marker text that cannot equal an expected value, so the failure message names the
    // absent label.
    const QRegularExpression linha(QRegularExpression::escape(rotulo) + QStringLiteral(" +([-0-9.,]+)\\s*$"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch achado = linha.match(texto);
    return achado.hasMatch() ? achado.captured(1) : QStringLiteral("<sem linha %1>").arg(rotulo);
}

// preparar builds the sale from scratch. qrCode is the content the decoder must read from the
// printed QR code.
struct TCaso {
    const char* nome;
    std::function<void(TDadosDanfe&)> preparar;
    // Texts that must appear, labels with their values, and texts that must not appear.
    QStringList presentes;
    std::vector<std::pair<QString, QString>> valores;
    QStringList ausentes;
    QString qrCode;
};

// Homologation in state 35 yields version 3, with the key and the environment only.
const QString kQrHom =
    QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + kChave + QStringLiteral("|3|2");
const QString kHomologacao = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
const QString kAnonimo = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");

std::vector<TCaso> Casos() {
    // INSTANTIATE_TEST_SUITE_P sizes its range from this list, and each test picks its case by
    // index. Cases are therefore found by position: adding one extends the range, and reordering
    // changes which index runs which sale.
    return {
        {"um item",
         [](TDadosDanfe& d) { d = Venda(1); },
         {QStringLiteral("MERCADO EXEMPLO LTDA"),
          QStringLiteral("CNPJ: 14.200.166/0001-87"),
          QStringLiteral("Inscrição Estadual: 111222333444"),
          QStringLiteral("Rua das Flores, 100"),
          QStringLiteral("DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
          QStringLiteral("Código"),
          QStringLiteral("Descrição"),
          QStringLiteral("Qtde"),
          QStringLiteral("Vl Unit"),
          QStringLiteral("Vl Total"),
          QStringLiteral("PRODUTO 1"),
          QStringLiteral("7890000000001"),
          QStringLiteral("1,000"),
          QStringLiteral("FORMA PAGAMENTO"),
          QStringLiteral("VALOR PAGO R$"),
          QStringLiteral("Consulte pela Chave de Acesso em"),
          QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"),
          QStringLiteral("3526 1214 2001 6600 0187 6500 1000 0000 0110 0000 0012"),
          kAnonimo,
          QStringLiteral("NFC-e nº 000000001"),
          QStringLiteral("Série 001"),
          QStringLiteral("15/12/2026 14:05:09"),
          QStringLiteral("Via Consumidor"),
          kHomologacao,
          QStringLiteral("Consulta via leitor de QR Code")},
         {{QStringLiteral("Qtde. total de itens"), QStringLiteral("1")},
          {QStringLiteral("Valor total R$"), QStringLiteral("10,00")},
          {QStringLiteral("Valor a Pagar R$"), QStringLiteral("10,00")},
          {QStringLiteral("Dinheiro"), QStringLiteral("10,00")},
          {QStringLiteral("Troco R$"), QStringLiteral("0,00")}},
         // Without the approximate-tax table there is no figure for Lei 12.741: no line, not the ICMS in its place.
         {QStringLiteral("Desconto R$"), QStringLiteral("Acréscimos R$"), QStringLiteral("CSC não configurado"),
          QStringLiteral("12.741"), QStringLiteral("Trib. aprox.")},
         kQrHom},
        {"três itens",
         [](TDadosDanfe& d) { d = Venda(3); },
         {QStringLiteral("PRODUTO 1"), QStringLiteral("PRODUTO 2"), QStringLiteral("PRODUTO 3")},
         {{QStringLiteral("Qtde. total de itens"), QStringLiteral("3")},
          {QStringLiteral("Valor total R$"), QStringLiteral("30,00")},
          {QStringLiteral("Valor a Pagar R$"), QStringLiteral("30,00")}},
         {},
         kQrHom},
        {"tributos aproximados",
         [](TDadosDanfe& d) {
             d = Venda(3);
             // Item 1 has no figures. Summing items 0 and 2 gives 1.35 + 0.5 = 1,85 federal, 1.8 +
             // 0.25 = 2,05 state and 0 + 0.1 = 0,10 municipal. These are the values the expected
             // line shows.
             d.Itens[0].TributosAproximados = ApproximateTaxes::TItemTaxes{.Federal = 1.35L,
                                                                           .State = 1.8L,
                                                                           .Municipal = 0,
                                                                           .Total = 3.15L,
                                                                           .Source = QStringLiteral("IBPT"),
                                                                           .Version = QStringLiteral("25.1.A")};
             // An item whose NCM the table lacks adds nothing; the source is cited once.
             d.Itens[2].TributosAproximados = ApproximateTaxes::TItemTaxes{.Federal = 0.5L,
                                                                           .State = 0.25L,
                                                                           .Municipal = 0.1L,
                                                                           .Total = 0.85L,
                                                                           .Source = QStringLiteral("IBPT"),
                                                                           .Version = QStringLiteral("25.1.A")};
         },
         {QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012)"),
          QStringLiteral("Trib. aprox. R$: 1,85 Federal, 2,05 Estadual, 0,10 Municipal"),
          QStringLiteral("Fonte: IBPT 25.1.A")},
         {},
         {QStringLiteral("IBPT 25.1.A; IBPT")},
         kQrHom},
        {"sessenta itens",
         [](TDadosDanfe& d) {
             d = Venda(60);
             // Fifty-nine items at 10 make 590, and 12345 more give 12.935,00. The payment is
             // recomputed after the change, so the change stays at zero.
             d.Itens[59].Quantidade = 1234.5L;
             d.Itens[59].ValorUnitario = 10;
             d.Itens[59].ValorTotal = 12345;
             d.Pagamentos = {{QStringLiteral("Dinheiro"), d.TotalProdutos()}};
         },
         {QStringLiteral("PRODUTO 60"), QStringLiteral("1.234,500"), QStringLiteral("12.345,00")},
         {{QStringLiteral("Qtde. total de itens"), QStringLiteral("60")},
          {QStringLiteral("Valor total R$"), QStringLiteral("12.935,00")},
          {QStringLiteral("Valor a Pagar R$"), QStringLiteral("12.935,00")}},
         {},
         kQrHom},
        {"nome longo",
         [](TDadosDanfe& d) {
             d = Venda(1);
             d.Itens[0].Descricao = QStringLiteral("BISCOITO RECHEADO SABOR CHOCOLATE COM MORANGO EMBALAGEM "
                                                   "FAMILIA 400 GRAMAS");
         },
         {QStringLiteral("BISCOITO"), QStringLiteral("MORANGO"), QStringLiteral("GRAMAS")},
         {{QStringLiteral("Valor a Pagar R$"), QStringLiteral("10,00")}},
         {},
         kQrHom},
        {"destinatário com CPF",
         [](TDadosDanfe& d) {
             d = Venda(1);
             d.DestinatarioCpfCnpj = QStringLiteral("12345678909");
             d.DestinatarioNome = QStringLiteral("MARIA DA SILVA");
         },
         {QStringLiteral("CONSUMIDOR - CPF: 123.456.789-09"), QStringLiteral("MARIA DA SILVA")},
         {},
         {kAnonimo},
         kQrHom},
        {"desconto",
         [](TDadosDanfe& d) {
             d = Venda(2);
             // The sale discount 1.5 and the item discount 0.25 add up to 1,75 off 20,00, which
             // leaves 18,25, paid exactly.
             d.DescontoVenda = 1.5L;
             d.Itens[1].Desconto = 0.25L;
             d.Pagamentos = {{QStringLiteral("Dinheiro"), 18.25L}};
         },
         {},
         {{QStringLiteral("Valor total R$"), QStringLiteral("20,00")},
          {QStringLiteral("Desconto R$"), QStringLiteral("1,75")},
          {QStringLiteral("Valor a Pagar R$"), QStringLiteral("18,25")}},
         {QStringLiteral("Acréscimos R$")},
         kQrHom},
        {"acréscimo",
         [](TDadosDanfe& d) {
             d = Venda(1);
             // One item of 10 plus a surcharge of 2 makes 12,00 to pay, and no discount line
             // appears.
             d.AcrescimoVenda = 2;
             d.Pagamentos = {{QStringLiteral("Dinheiro"), 12}};
         },
         {},
         {{QStringLiteral("Acréscimos R$"), QStringLiteral("2,00")},
          {QStringLiteral("Valor a Pagar R$"), QStringLiteral("12,00")}},
         {QStringLiteral("Desconto R$")},
         kQrHom},
        {"dois pagamentos com troco",
         [](TDadosDanfe& d) {
             d = Venda(3);
             // Three items owe 30. Paying 20 by card and 50 in cash gives 40,00 change.
             d.Pagamentos = {{QStringLiteral("Cartão de Débito"), 20}, {QStringLiteral("Dinheiro"), 50}};
         },
         {},
         {{QStringLiteral("Cartão de Débito"), QStringLiteral("20,00")},
          {QStringLiteral("Dinheiro"), QStringLiteral("50,00")},
          {QStringLiteral("Troco R$"), QStringLiteral("40,00")}},
         {},
         kQrHom},
        {"produção",
         [](TDadosDanfe& d) {
             d = Venda(1);
             // Production switches to version 2 with the digest and to the production query
             // address. Neither the banner nor the word homologacao may appear anywhere.
             d.Ambiente = 1;
         },
         {QStringLiteral("https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica")},
         {},
         {kHomologacao, QStringLiteral("homologacao")},
         QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode?p=") + kChave +
             QStringLiteral("|2|1|1|9D9B7D8B96153E54123E919291706AD7F56B22EC")},
    };
}

// pdftotext -layout keeps each line together but spreads words; compare with single spaces.
QString Compacto(QString texto) {
    // Only spaces and tabs are collapsed, so line breaks stay and ValorDaLinha can still anchor a
    // value at its line's end.
    return texto.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

class DanfeRenderizado : public ::testing::TestWithParam<size_t> {};

TEST_P(DanfeRenderizado, ShowsItsBlocksAndValuesAndAQrCodeThatDecodesToTheExpectedContent) {
    const TCaso caso = Casos()[GetParam()];
    SCOPED_TRACE(caso.nome);
    TDadosDanfe dados;
    caso.preparar(dados);
    const DanfeProbe::TLeitura leitura = DanfeProbe::Ler(TDanfeNfce::GerarPdf(dados, ComCsc()));
    const QString texto = Compacto(leitura.Texto);
    // A text that the receipt wraps is looked for with its line breaks as spaces.
    const QString corrido = leitura.Texto.simplified();
    EXPECT_EQ(leitura.Paginas, 1);
    for (const QString& esperado : caso.presentes)
        EXPECT_TRUE(corrido.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    for (const auto& [rotulo, valor] : caso.valores)
        EXPECT_EQ(ValorDaLinha(texto, rotulo), valor) << rotulo.toStdString() << "\n" << texto.toStdString();
    for (const QString& ausente : caso.ausentes)
        EXPECT_FALSE(corrido.contains(ausente)) << ausente.toStdString();
    EXPECT_EQ(leitura.QrCode, caso.qrCode);
}

// One instance per entry of Casos(), numbered by index.
INSTANTIATE_TEST_SUITE_P(Vendas, DanfeRenderizado, ::testing::Range<size_t>(0, Casos().size()));

TEST(DanfeNfce, ThePageIsEightyMillimetresWideAndAsTallAsItsContent) {
    const TLayoutDanfe um = TDanfeNfce::Diagramar(Venda(1), ComCsc());
    const TLayoutDanfe sessenta = TDanfeNfce::Diagramar(Venda(60), ComCsc());
    // The width in pixels divided by the resolution gives inches. Times 25.4 that is 80 mm.
    EXPECT_NEAR(um.Largura * 25.4 / um.Resolucao, 80.0, 0.01);
    // Fifty-nine more items must make the page more than 2 mm taller for each extra item.
    EXPECT_GT(sessenta.AlturaMm(), um.AlturaMm() + 59 * 2.0);
    // Nothing is placed outside the 72 mm print width or below the page's end.
    for (const TLayoutDanfe* layout : {&um, &sessenta}) {
        // The 4 mm margin on each side is (80 - 72) / 2, converted to pixels. Half a pixel of
        // tolerance allows for rounding.
        const qreal margem = 4 * layout->Resolucao / 25.4;
        for (const TElementoDanfe& e : layout->Elementos) {
            EXPECT_GE(e.Area.left(), margem - 0.5);
            EXPECT_LE(e.Area.right(), layout->Largura - margem + 0.5);
            EXPECT_LE(e.Area.bottom(), layout->Altura);
        }
    }
    // The QR code is square and at least 25 mm wide.
    for (const TElementoDanfe& e : um.Elementos)
        if (e.Tipo == TElementoDanfe::TTipo::QrCode) {
            EXPECT_NEAR(e.Area.width(), e.Area.height(), 0.01);
            EXPECT_GE(e.Area.width() * 25.4 / um.Resolucao, TDanfeNfce::LadoMinimoQrMm);
        }
    // The PDF's page has that size, in points.
    const DanfeProbe::TLeitura leitura = DanfeProbe::Ler(TDanfeNfce::GerarPdf(Venda(60), ComCsc()));
    // 80 mm is 80 x 72 / 25.4, about 226.8 points.
    EXPECT_NEAR(leitura.LarguraPt, 80 * 72 / 25.4, 0.5);
    EXPECT_NEAR(leitura.AlturaPt, sessenta.AlturaMm() * 72 / 25.4, 0.5);
}

TEST(DanfeNfce, BlocksComeInTheirOrder) {
    TDadosDanfe dados = Venda(2);
    // A recipient CNPJ checks that the CNPJ mask, not the CPF one, appears in the consumer line.
    dados.DestinatarioCpfCnpj = QStringLiteral("14200166000187");
    dados.DestinatarioNome = QStringLiteral("EMPRESA CLIENTE");
    dados.Itens[0].TributosAproximados = ApproximateTaxes::TItemTaxes{
        .Federal = 1, .State = 2, .Municipal = 0, .Total = 3, .Source = QStringLiteral("IBPT"), .Version = {}};
    const QStringList textos = TDanfeNfce::Diagramar(dados, TConfiguracaoDanfe()).Textos();
    const QStringList ordem = {
        QStringLiteral("MERCADO EXEMPLO LTDA"),
        QStringLiteral("DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
        QStringLiteral("Código"),
        QStringLiteral("PRODUTO 2"),
        QStringLiteral("Qtde. total de itens"),
        QStringLiteral("Valor a Pagar R$"),
        QStringLiteral("FORMA PAGAMENTO"),
        QStringLiteral("Troco R$"),
        QStringLiteral("Consulte pela Chave de Acesso em"),
        QStringLiteral("CONSUMIDOR - CNPJ: 14.200.166/0001-87"),
        QStringLiteral("EMPRESA CLIENTE"),
        QStringLiteral("Via Consumidor"),
        kHomologacao,
        QStringLiteral("Consulta via leitor de QR Code"),
        QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012)"),
        QStringLiteral("Trib. aprox. R$: 1,00 Federal, 2,00 Estadual, 0,00 Municipal"),
        QStringLiteral("Fonte: IBPT"),
    };
    qsizetype anterior = -1;
    for (const QString& bloco : ordem) {
        // A missing block gives -1, which can never exceed the previous index, so an absent block
        // fails as surely as a misplaced one.
        const qsizetype posicao = textos.indexOf(bloco);
        EXPECT_GT(posicao, anterior) << bloco.toStdString();
        anterior = posicao;
    }
}

TEST(DanfeNfce, VersionTwoWithoutACscStillDrawsTheReceiptAndSaysSo) {
    TDadosDanfe dados = Venda(1);
    dados.Ambiente = 1;
    // Production with empty settings means version 2 without a CSC. The QR code then points to the
    // query address with the key, and the receipt prints the note.
    const DanfeProbe::TLeitura leitura = DanfeProbe::Ler(TDanfeNfce::GerarPdf(dados, TConfiguracaoDanfe()));
    EXPECT_TRUE(Compacto(leitura.Texto).contains(QStringLiteral("CSC não configurado"))) << leitura.Texto.toStdString();
    EXPECT_EQ(leitura.QrCode, QStringLiteral("https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica?p=") + kChave);
}

TEST(DanfeNfce, TheCscNeverReachesThePdf) {
    const QByteArray pdf = TDanfeNfce::GerarPdf(Venda(1), ComCsc());
    const DanfeProbe::TLeitura leitura = DanfeProbe::Ler(pdf);
    // Both the raw PDF bytes and the extracted text are searched.
    EXPECT_FALSE(pdf.contains(kCsc.toLatin1()));
    EXPECT_FALSE(leitura.Texto.contains(kCsc));
}

TEST(DanfeNfce, ALogoThatExistsIsDrawnAndAMissingOneIsSkipped) {
    QTemporaryDir pasta;
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString caminho = pasta.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(caminho));
    const auto temLogo = [](const TLayoutDanfe& layout) {
        for (const TElementoDanfe& e : layout.Elementos)
            if (e.Tipo == TElementoDanfe::TTipo::Logo)
                return true;
        return false;
    };
    TDadosDanfe dados = Venda(1);
    dados.CaminhoLogomarca = caminho;
    EXPECT_TRUE(temLogo(TDanfeNfce::Diagramar(dados, ComCsc())));
    // A path to a file that does not exist still lays out the receipt, only without a logo
    // element.
    dados.CaminhoLogomarca = pasta.filePath(QStringLiteral("nenhum.png"));
    EXPECT_FALSE(temLogo(TDanfeNfce::Diagramar(dados, ComCsc())));
}

TEST(DanfeNfce, WorkerThreadsRenderAtTheSameTime) {
    const QByteArray referencia = TDanfeNfce::GerarPdf(Venda(5), ComCsc());
    std::vector<QByteArray> resultados(4);
    std::vector<std::thread> trabalhadores;
    for (size_t t = 0; t < resultados.size(); ++t)
        trabalhadores.emplace_back([&resultados, t] {
            for (int i = 0; i < 5; ++i)
                resultados[t] = TDanfeNfce::GerarPdf(Venda(5), ComCsc());
        });
    for (std::thread& t : trabalhadores)
        t.join();
    for (const QByteArray& pdf : resultados) {
        const DanfeProbe::TLeitura leitura = DanfeProbe::Ler(pdf);
        EXPECT_TRUE(Compacto(leitura.Texto).contains(QStringLiteral("PRODUTO 5")));
        EXPECT_EQ(leitura.QrCode, kQrHom);
    }
}

}  // namespace
