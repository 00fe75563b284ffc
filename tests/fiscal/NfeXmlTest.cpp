/*
 * Tests that stored sales become NFC-e documents that pass the official schema and signature
 * checks and keep the authority's content rules. Venda writes a closed sale through the ORM.
 * NfeXml::Montar turns the stored sale into XML, NfeXml::Assinar signs it with a certificate file
 * and its password, and NfeXml::Gerar does both from the stored configuration and keeps the result
 * once. The fixture makes one certificate for the whole suite and a fresh database and temporary
 * folder for each test. Campos flattens the XML into element texts, so the tests can compare
 * fields and add up totals in cents.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "fiscal/AccessKey.h"
#include "fiscal/CertificadoDemonstracao.h"
#include "fiscal/CertificatePassword.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/NfeXml.h"
#include "fiscal/SaleMath.h"
#include "model/EmpresaEnderecoVO.h"
#include "model/NfeCabecalhoVO.h"
#include "model/NfeConfiguracaoVO.h"
#include "persistence/QuorORM.h"
#include "support/CertificadoTeste.h"
#include "support/TestDatabase.h"
#include "util/DataHora.h"
#include "util/QuorError.h"

// The signed NFC-e of stored sales, checked by tools that are not ours:
// xmllint against the official schema, xmlsec1 for the signature, with a
// certificate that the test makes with the openssl command.
namespace {

using CertificadoTeste::Rodar;
using CertificadoTeste::TCertificado;

// Every group and other permission bit; a file is owner-only when its permissions ANDed with this
// mask give 0.
const QFileDevice::Permissions kGrupoEOutros = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;

// Every element's texts by name, in document order.
std::multimap<QString, QString> Campos(const QByteArray& xml) {
    // Element or attribute name to text; a multimap keeps repeated names such as the vProd of each
    // item and of the total.
    std::multimap<QString, QString> campos;
    QXmlStreamReader leitor(xml);
    // Name of the element whose text may come next; it is empty when the last token was not a
    // start tag.
    QString aberto;
    while (!leitor.atEnd()) {
        switch (leitor.readNext()) {
        case QXmlStreamReader::StartElement:
            // The text that follows a start tag is credited to that element.
            aberto = leitor.name().toString();
            // Attributes are stored as element@attribute, so the Id of infNFe is found under
            // "infNFe@Id".
            for (const QXmlStreamAttribute& a : leitor.attributes())
                campos.emplace(aberto + QLatin1Char('@') + a.name().toString(), a.value().toString());
            break;
        case QXmlStreamReader::Characters:
            // Text that does not come right after a start tag is skipped, such as text after a
            // child's end tag.
            if (!aberto.isEmpty())
                campos.emplace(aberto, leitor.text().toString());
            break;
        default:
            // An end tag or any other token clears the name, so text after it is credited to no
            // element.
            aberto.clear();
        }
    }
    return campos;
}

// Collects every value of a name in document order, so for vProd the items come first and the
// total comes last.
QStringList Todos(const std::multimap<QString, QString>& campos, const QString& nome) {
    QStringList valores;
    // If the name is missing, both ends are the same and the list is empty.
    auto [de, ate] = campos.equal_range(nome);
    for (auto it = de; it != ate; ++it)
        valores << it->second;
    return valores;
}

// Returns the single value of a name. If the name is missing or repeated it returns a marker such
// as "<0 vezes>" or "<2 vezes>", which then fails any comparison with a real value and shows the
// count in the message.
QString Um(const std::multimap<QString, QString>& campos, const QString& nome) {
    const QStringList valores = Todos(campos, nome);
    return valores.size() == 1 ? valores.front() : QStringLiteral("<%1 vezes>").arg(valores.size());
}

// Cents, so that sums compare exactly.
long long Centavos(const QString& valor) {
    // Rounds the decimal text to whole cents, so "7.98" gives 798; text that is not a number gives
    // 0.
    return qRound64(valor.toDouble() * 100);
}

// Adds up values in cents, so a sum of items can be compared exactly with a total.
long long Soma(const QStringList& valores) {
    long long total = 0;
    for (const QString& v : valores)
        total += Centavos(v);
    return total;
}

// One sale item as the tests give it. The quantity, unit price and item discount go into SaleMath,
// and the two CST texts become the item's ICMS and PIS records.
struct TItem {
    QString nome;
    QString gtin;
    long double quantidade, unitario, desconto;
    const char* cstIcms;
    const char* cstPis;
};

// One payment: its type code is looked up in m_tipos, and the card fields are left empty unless a
// test gives them.
struct TPagamento {
    const char* codigo;
    long double valor;
    QString cnpjCartao = {};
    QString bandeira = {};
    QString autorizacao = {};
};

class NfeXml_ : public ::testing::Test {
public:
    // Makes the certificate once for the whole suite; every test signs with files from
    // certificado.
    static void SetUpTestSuite() {
        certificado = new TCertificado;
        certificado->Criar();
    }
    // Frees the shared certificate and clears the pointer after the last test.
    static void TearDownTestSuite() {
        delete certificado;
        certificado = nullptr;
    }

    void SetUp() override {
        // Stops each test at once if making the suite's certificate failed fatally, because
        // nothing after it could be signed.
        ASSERT_FALSE(HasFatalFailure());
        TEmpresaVO empresa;
        empresa.RazaoSocial = QStringLiteral("MERCADO QUOR & FILHOS LTDA");
        empresa.Cnpj = QStringLiteral("14.200.166/0001-66");
        empresa.InscricaoEstadual = QStringLiteral("0321234567");
        empresa.Crt = QStringLiteral("3");
        // State code 26 is the same one that Venda gives the header, the access key and
        // IssuerClock::Now; the tests treat it as Pernambuco.
        empresa.CodigoIbgeUf = 26;
        empresa.CodigoIbgeCidade = 2611606;
        m_empresa = TQuorORM::Inserir(empresa);
        TEmpresaEnderecoVO endereco;
        endereco.IdEmpresa = m_empresa;
        endereco.Logradouro = QStringLiteral("Rua da Aurora");
        endereco.Numero = QStringLiteral("325");
        endereco.Bairro = QStringLiteral("Boa Vista");
        endereco.Cidade = QStringLiteral("Recife");
        endereco.Uf = QStringLiteral("PE");
        endereco.Cep = QStringLiteral("50050-000");
        endereco.MunicipioIbge = 2611606;
        // Marks this address as the main one of the company.
        endereco.Principal = QStringLiteral("S");
        TQuorORM::Inserir(endereco);
        // Stores the two payment types the tests use and keeps each one's id by code, so that
        // Venda can link a payment to its type.
        for (const auto& [codigo, descricao] : {std::pair{"01", "Dinheiro"}, std::pair{"04", "Cartão de Débito"}}) {
            TNfceTipoPagamentoVO tipo;
            tipo.Codigo = QString::fromLatin1(codigo);
            tipo.Descricao = QString::fromUtf8(descricao);
            m_tipos[codigo] = TQuorORM::Inserir(tipo);
        }
        m_configuracao.IdCsc = QStringLiteral("000001");
        // A CSC is set so that QR codes which need it can be built;
        // OnlyAClosedPaidSaleHasAnInvoice clears it to check the error.
        m_configuracao.Csc = QStringLiteral("CSC-DE-TESTE");
    }

    // A closed sale as the server stores it: its key with a random cNF, its
    // items priced by the sale's arithmetic with the sale's discount spread
    // over them, its tax records, its recipient and its payments.
    int Venda(int numero, const std::vector<TItem>& itens, const std::vector<TPagamento>& pagamentos,
              const QString& cpf = QString(), long double descontoVenda = 0, int ambiente = 2) {
        TNfeCabecalhoVO venda;
        // The number is padded to nine digits, so 42 is stored as "000000042", while nNF in the
        // XML is "42".
        venda.Numero = QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'));
        venda.Serie = QStringLiteral("001");
        venda.IdEmpresa = m_empresa;
        venda.UfEmitente = 26;
        // 2 is the default and the tests treat it as homologation; tests that need production pass
        // 1.
        venda.Ambiente = ambiente;
        // The sale is stored as closed; OnlyAClosedPaidSaleHasAnInvoice sets this to 1 to make
        // Montar refuse it.
        venda.StatusNota = 4;
        // Emission time is the fixture's m_emissao, so a test can move it before calling Venda, as
        // the two-hours-ago case does.
        venda.DataHoraEmissao = DateTimeFromQDateTime(QDateTime(m_emissao.date(), m_emissao.time()));
        TAccessKeyFields chave;
        chave.Uf = 26;
        chave.Emission = m_emissao.date();
        chave.Cnpj = QStringLiteral("14200166000166");
        chave.Series = 1;
        chave.Number = numero;
        // The key's cNF is random for each sale, so the test checks it against the Id attribute
        // instead of a fixed value.
        chave.NumericCode = AccessKey::RandomNumericCode(numero);
        venda.ChaveAcesso = AccessKey::Build43(chave);
        // The check digit is kept apart from the 43-character key, and the same numeric code is
        // also stored on the header.
        venda.DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(venda.ChaveAcesso));
        venda.CodigoNumerico = chave.NumericCode;

        std::vector<std::unique_ptr<TNfeDetalheVO>> detalhes;
        // Collects the sale discount plus every item discount, which are spread over the items
        // after all of them are priced.
        long double descontos = descontoVenda;
        int n = 0;
        for (const TItem& i : itens) {
            auto item = std::make_unique<TNfeDetalheVO>();
            item->NumeroItem = ++n;
            item->CodigoProduto = QStringLiteral("P%1").arg(n);
            item->Gtin = i.gtin;
            item->NomeProduto = i.nome;
            item->Ncm = QStringLiteral("19053100");
            item->Cfop = 5102;
            item->UnidadeComercial = QStringLiteral("UN");
            item->QuantidadeComercial = i.quantidade;
            item->ValorUnitarioComercial = i.unitario;
            // The item's own discount is set before pricing so that SaleMath::PriceItem sees it.
            item->ValorDesconto = i.desconto;
            const QString cst = QString::fromLatin1(i.cstIcms);
            // The ICMS rate is 18 only for CST 00 and 0 for every other CST. The ICMS record that
            // PriceItem fills is what gets inserted below.
            SaleMath::PriceItem(*item, {cst, QString(), cst == QLatin1String("00") ? 18.0L : 0.0L});
            descontos += i.desconto;
            detalhes.push_back(std::move(item));
        }
        std::vector<TNfeDetalheVO*> todos;
        for (const auto& item : detalhes)
            todos.push_back(item.get());
        // Spreads the whole discount over the items, for example item 0.50 plus sale 1.00 gives
        // 1.50 over three items, so that the header total is still the sum of the items.
        SaleMath::SpreadOverItems(todos, descontos, 0);
        // Header totals come from the priced items, so vNF in the XML follows SaleMath and not the
        // test's own arithmetic.
        SaleMath::WriteTotals(venda, SaleMath::Totals({todos.begin(), todos.end()}));
        // The header is inserted first because its id is the foreign key of the recipient, items
        // and payments.
        const int id = TQuorORM::Inserir(venda);
        if (!cpf.isEmpty()) {
            TNfeDestinatarioVO destinatario;
            destinatario.IdNfeCabecalho = id;
            destinatario.CpfCnpj = cpf;
            // A name with an apostrophe and angle brackets, so the tests can check how the
            // recipient's name is escaped.
            destinatario.Nome = QStringLiteral("JOSÉ D'ÁVILA <CLIENTE>");
            TQuorORM::Inserir(destinatario);
        }
        for (std::size_t k = 0; k < detalhes.size(); ++k) {
            TNfeDetalheVO& item = *detalhes[k];
            item.IdNfeCabecalho = id;
            // Each item's id links its ICMS record and its PIS record; the PIS record only carries
            // the CST.
            const int idItem = TQuorORM::Inserir(item);
            item.NfeDetalheImpostoIcmsVO->IdNfeDetalhe = idItem;
            TQuorORM::Inserir(*item.NfeDetalheImpostoIcmsVO);
            TNfeDetalheImpostoPisVO pis;
            pis.IdNfeDetalhe = idItem;
            pis.CstPis = QString::fromLatin1(itens[k].cstPis);
            TQuorORM::Inserir(pis);
        }
        for (const TPagamento& p : pagamentos) {
            TNfeFormaPagamentoVO pagamento;
            pagamento.IdNfeCabecalho = id;
            pagamento.IdNfceTipoPagamento = m_tipos[p.codigo];
            pagamento.Valor = p.valor;
            pagamento.Estorno = QStringLiteral("N");
            pagamento.CnpjOperadoraCartao = p.cnpjCartao;
            pagamento.Bandeira = p.bandeira;
            pagamento.NumeroAutorizacao = p.autorizacao;
            TQuorORM::Inserir(pagamento);
        }
        // The header id, which Montar, Gerar and Guardada take to find the sale.
        return id;
    }

    QByteArray Assinada(int id, const char* arquivo = "a1.pfx") {
        // Builds the unsigned XML and signs it with the shared certificate; arquivo chooses which
        // certificate file of the suite is used.
        return NfeXml::Assinar(NfeXml::Montar(id, m_configuracao), certificado->Caminho(arquivo), certificado->senha);
    }

    // Writes the XML into the test's temporary folder for the external tools. A failed open is
    // reported without ending the test, and the path is returned either way.
    QString Gravar(const QByteArray& xml, const QString& nome) {
        const QString caminho = m_pasta.filePath(nome);
        QFile arquivo(caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(xml);
        return caminho;
    }

    static std::pair<int, QString> Xmllint(const QString& arquivo) {
        // Validates against nfe_v4.00.xsd in NfeXml's default schema folder; returns the exit code
        // (0 means valid) and the output.
        return Rodar(QStringLiteral("xmllint"),
                     {"--noout", "--schema", QDir(NfeXml::PastaSchemasPadrao()).filePath("nfe_v4.00.xsd"), arquivo});
    }

    static std::pair<int, QString> Xmlsec1(const QString& arquivo) {
        // Checks the signature with the shared certificate; the exit code is 0 when it verifies.
        return CertificadoTeste::Verificar(*certificado, arquivo);
    }

    // Shared by all tests and owned by the suite set-up and tear-down.
    static inline TCertificado* certificado = nullptr;
    TTestDatabase m_banco;
    QTemporaryDir m_pasta;
    int m_empresa = 0;
    std::map<std::string, int> m_tipos;
    // Passed to Montar and Gerar; SetUp fills only the CSC fields.
    TConfiguracaoDanfe m_configuracao;
    // The issuer's wall clock when the sales closed: now, as the authority expects.
    QDateTime m_emissao = IssuerClock::Now(26);
    // The recipient CPF for a sale; only the authority-refusal test sets it, and it clears it
    // before each case.
    QString m_cpf;
};

// Makes quantos items whose fields cycle. Index n gets a GTIN only when n is even, a quantity of
// 1.255 when n mod 4 is 3 and 2 otherwise, a unit price of 3.99, and the CST pair of column n mod
// 3 from the two tables. For example Itens(3) gives three items of 2 × 3.99 = 7.98, 23.94 in all.
std::vector<TItem> Itens(int quantos) {
    std::vector<TItem> itens;
    const char* csts[] = {"00", "60", "40"};
    // Column 0 has an empty PIS CST, which pairs with ICMS CST 00.
    const char* pis[] = {"", "07", "49"};
    for (int n = 0; n < quantos; ++n)
        itens.push_back({QStringLiteral("PRODUTO %1").arg(n + 1), n % 2 ? QString() : QStringLiteral("7891000100103"),
                         n % 4 == 3 ? 1.255L : 2, 3.99L, 0, csts[n % 3], pis[n % 3]});
    return itens;
}

TEST_F(NfeXml_, EachSaleIsValidSignedAndItsTotalsAddUp) {
    // The second item gets a 0.50 discount. With the sale's 1.00 discount, the "desconto" case
    // pays 23.94 − 1.50 = 22.44.
    std::vector<TItem> comDesconto = Itens(3);
    comDesconto[1].desconto = 0.5L;
    const struct {
        const char* nome;
        std::vector<TItem> itens;
        std::vector<TPagamento> pagamentos;
        QString cpf;
        long double descontoVenda;
    } casos[] = {
        {"um item", Itens(1), {{"01", 7.98L}}, {}, 0},
        {"tres itens", Itens(3), {{"01", 50}}, {}, 0},
        {"sessenta itens", Itens(60), {{"04", 1000}}, {}, 0},
        {"cpf", Itens(3), {{"01", 23.94L}}, QStringLiteral("123.456.789-09"), 0},
        {"desconto", comDesconto, {{"01", 22.44L}}, {}, 1},
        {"cartao",
         Itens(3),
         {{"04", 23.94L, QStringLiteral("11.222.333/0001-81"), QStringLiteral("2"), QStringLiteral("A1B2C3")}},
         {},
         0},
        {"dois pagamentos com troco", Itens(3), {{"04", 10}, {"01", 20}}, {}, 0},
    };
    // Each case stores a new sale with the next number, so nNF can be checked against the counter.
    int numero = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int id = Venda(++numero, caso.itens, caso.pagamentos, caso.cpf, caso.descontoVenda);
        const QByteArray xml = Assinada(id);
        // NfeXml's own validation must accept the signed document before the external tools are
        // run.
        ASSERT_NO_THROW(NfeXml::Validar(xml));
        const QString arquivo = Gravar(xml, QStringLiteral("venda%1.xml").arg(numero));
        const auto [rcSchema, saidaSchema] = Xmllint(arquivo);
        EXPECT_EQ(rcSchema, 0) << saidaSchema.toStdString();
        const auto [rcAssinatura, saidaAssinatura] = Xmlsec1(arquivo);
        EXPECT_EQ(rcAssinatura, 0) << saidaAssinatura.toStdString();

        // No line breaks or blanks between tags, nor around the certificate: the tax authority refuses them.
        EXPECT_FALSE(
            QString::fromUtf8(xml.mid(xml.indexOf("<NFe")).trimmed()).contains(QRegularExpression(">\\s|\\s<")));
        const auto campos = Campos(xml);
        const QStringList vProd = Todos(campos, QStringLiteral("vProd"));
        // One vProd for each item plus the one in the totals.
        ASSERT_EQ(vProd.size(), static_cast<qsizetype>(caso.itens.size()) + 1);
        // The last vProd is the total's; those before it are the items'.
        EXPECT_EQ(Soma(vProd.mid(0, vProd.size() - 1)), Centavos(vProd.back()));
        const QStringList vDesc = Todos(campos, QStringLiteral("vDesc"));
        const long long vNF = Centavos(Um(campos, QStringLiteral("vNF")));
        // The total must be products minus discount plus other charges, all in cents.
        EXPECT_EQ(vNF, Centavos(vProd.back()) - Centavos(vDesc.back()) + Centavos(Um(campos, "vOutro")));
        // The sale's own discount is spread over the items: the total is still the items' sum.
        long long descontos = qRound64(double(caso.descontoVenda) * 100);
        for (const TItem& item : caso.itens)
            descontos += qRound64(double(item.desconto) * 100);
        EXPECT_EQ(Centavos(vDesc.back()), descontos);
        EXPECT_EQ(Centavos(vDesc.back()), Soma(vDesc.mid(0, vDesc.size() - 1)));
        // The payments minus the change must equal vNF, for example 10 + 20 − 6.06 = 23.94 in the
        // two-payment case.
        EXPECT_EQ(Soma(Todos(campos, QStringLiteral("vPag"))) - Centavos(Um(campos, QStringLiteral("vTroco"))), vNF);
        const QString id44 = Um(campos, QStringLiteral("infNFe@Id"));
        // The Id attribute is 47 characters long; its last character is the check digit cDV.
        EXPECT_EQ(id44.size(), 47);
        EXPECT_EQ(Um(campos, QStringLiteral("cDV")), id44.right(1));
        // The eight characters from index 38 of the Id are the random cNF.
        EXPECT_EQ(Um(campos, QStringLiteral("cNF")), id44.mid(38, 8));
        // The signature must reference the Id of infNFe.
        EXPECT_EQ(Um(campos, QStringLiteral("Reference@URI")), QLatin1Char('#') + id44);
        EXPECT_EQ(Um(campos, QStringLiteral("nNF")), QString::number(numero));
    }
}

TEST_F(NfeXml_, FieldsHaveTheSchemasFormsAndTextsAreEscaped) {
    // A fixed emission time with a −03:00 offset, so dhEmi can be compared exactly whatever the
    // zone of the process.
    m_emissao = QDateTime(QDate(2026, 12, 15), QTime(19, 30, 5), Qt::OffsetFromUTC, -3 * 3600);
    std::vector<TItem> itens = Itens(2);
    // Quotes, an ampersand, angle brackets and blanks around the name, to check escaping and
    // trimming.
    itens[1].nome = QStringLiteral("  BISCOITO \"A&B\" <100G>  ");
    // A unit price with more than two decimals: 2 × 1.234567 = 2.469134, so vProd is 2.47 and the
    // total is 7.98 + 2.47 = 10.45.
    itens[1].unitario = 1.234567L;
    const int id = Venda(42, itens, {{"01", 50}}, QStringLiteral("12345678909"));
    // Not signed, because only field forms are checked here.
    const QByteArray xml = NfeXml::Montar(id, m_configuracao);
    const auto campos = Campos(xml);
    // Each expected value is the first value of the name, with every later one wrapped in angle
    // brackets, in the same form the loop below builds.
    const std::pair<const char*, QString> esperados[] = {
        {"cUF", "26"},
        {"mod", "65"},
        {"serie", "1"},
        {"nNF", "42"},
        {"tpImp", "4"},
        {"idDest", "1"},
        {"indFinal", "1"},
        {"tpAmb", "2"},
        {"cMunFG", "2611606"},
        {"CNPJ", "14200166000166"},
        {"xNome", "MERCADO QUOR & FILHOS LTDA<NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL>"},
        {"CPF", "12345678909"},
        {"indIEDest", "9"},
        {"cEAN", "7891000100103<SEM GTIN>"},
        {"cEANTrib", "7891000100103<SEM GTIN>"},
        {"xProd", "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL<BISCOITO \"A&B\" <100G>>"},
        {"qCom", "2.0000<2.0000>"},
        {"vUnCom", "3.9900000000<1.2345670000>"},
        {"vProd", "7.98<2.47><10.45>"},
        {"CST", "00<60><07>"},
        {"pICMS", "18.0000"},
        {"modFrete", "9"},
        {"tPag", "01"},
        {"vTroco", "39.55"},
        {"qrCode", QStringLiteral("https://nfce.sefaz.pe.gov.br/nfce/consulta?p=")},
    };
    for (const auto& [nome, esperado] : esperados) {
        const QStringList valores = Todos(campos, QString::fromLatin1(nome));
        QString juntos = valores.value(0);
        for (qsizetype i = 1; i < valores.size(); ++i)
            juntos += QLatin1Char('<') + valores[i] + QLatin1Char('>');
        // The QR code's text depends on the sale's random key, so only its form is checked.
        if (QLatin1String(nome) == QLatin1String("qrCode"))
            EXPECT_TRUE(juntos.contains(QStringLiteral("|"))) << juntos.toStdString();
        else
            EXPECT_EQ(juntos, esperado) << nome;
    }
    // The raw bytes must carry the entity-escaped name, although Campos reads it back unescaped.
    EXPECT_TRUE(xml.contains("BISCOITO &quot;A&amp;B&quot; &lt;100G&gt;")) << xml.constData();
    // The issuer's wall clock with its state's offset (Pernambuco: -03:00), whatever the zone of this process.
    EXPECT_EQ(Um(campos, QStringLiteral("dhEmi")), QStringLiteral("2026-12-15T19:30:05-03:00"));
}

TEST_F(NfeXml_, ALegacyEncryptedCertificateLoadsAndSigns) {
    // Signs with the suite's second certificate file, the legacy encrypted one, and checks that
    // xmlsec1 verifies the result.
    const QByteArray xml = Assinada(Venda(1, Itens(2), {{"01", 20}}), "legado.pfx");
    const auto [rc, saida] = Xmlsec1(Gravar(xml, QStringLiteral("legado.xml")));
    EXPECT_EQ(rc, 0) << saida.toStdString();
}

TEST_F(NfeXml_, AValueChangedAfterSigningFailsVerification) {
    const QByteArray xml = Assinada(Venda(1, Itens(2), {{"01", 20}}));
    // Two items of 7.98 give 15.96. The assertion makes sure the replace below really changes the
    // document.
    ASSERT_TRUE(xml.contains("<vNF>15.96</vNF>"));
    QByteArray alterado = xml;
    alterado.replace("<vNF>15.96</vNF>", "<vNF>1.96</vNF>");
    // The untouched copy must still verify, so the failure below comes from the changed value
    // alone.
    EXPECT_EQ(Xmlsec1(Gravar(xml, QStringLiteral("original.xml"))).first, 0);
    const auto [rc, saida] = Xmlsec1(Gravar(alterado, QStringLiteral("alterado.xml")));
    EXPECT_NE(rc, 0) << saida.toStdString();
}

TEST_F(NfeXml_, AWrongPasswordIsAClearErrorThatDoesNotShowIt) {
    const QByteArray xml = NfeXml::Montar(Venda(1, Itens(1), {{"01", 10}}), m_configuracao);
    // A random wrong password, so the message can be checked for any part of it.
    const QString errada = QStringLiteral("senha-errada-%1").arg(QUuid::createUuid().toString());
    try {
        NfeXml::Assinar(xml, certificado->Caminho("a1.pfx"), errada);
        // Reaching this line means Assinar accepted the wrong password.
        FAIL() << "assinou com a senha errada";
    } catch (const EQuorError& erro) {
        EXPECT_TRUE(erro.Message().contains(QStringLiteral("senha incorreta"))) << erro.what();
        // The error must not repeat the password it was given.
        EXPECT_FALSE(erro.Message().contains(errada));
    }
}

TEST_F(NfeXml_, BadDataGivesClearErrors) {
    const int venda = Venda(1, Itens(1), {{"01", 10}});
    const QByteArray assinada = Assinada(venda);
    QByteArray semCnpj = assinada;
    // A CNPJ of three digits breaks the schema's form for that field.
    semCnpj.replace("<CNPJ>14200166000166</CNPJ>", "<CNPJ>123</CNPJ>");
    try {
        NfeXml::Validar(semCnpj);
        FAIL() << "validou um CNPJ de 3 dígitos";
    } catch (const EQuorError& erro) {
        EXPECT_TRUE(erro.Message().contains(QStringLiteral("CNPJ"))) << erro.what();
    }
    // Unsigned, the document lacks the Signature that the schema asks for.
    EXPECT_THROW(NfeXml::Validar(NfeXml::Montar(venda, m_configuracao)), EQuorError);

    // CST 90 on every ICMS record makes Montar refuse the sale.
    m_banco.Sql(QStringLiteral("UPDATE NFE_DETALHE_IMPOSTO_ICMS SET CST_ICMS = '90'"));
    EXPECT_THROW(NfeXml::Montar(venda, m_configuracao), EQuorError);
    // Writes a wrong check digit: one more, modulo 10, than the digit of a fixed 43-digit key.
    m_banco.Sql(
        QStringLiteral("UPDATE NFE_CABECALHO SET DIGITO_CHAVE_ACESSO = '%1'")
            .arg((AccessKey::CheckDigit(QStringLiteral("2626121420016600016665001000000001100007919")) + 1) % 10));
    EXPECT_THROW(NfeXml::Montar(venda, m_configuracao), EQuorError);
    // An id with no stored sale must also be a clear error and not an empty document.
    EXPECT_THROW(NfeXml::Montar(venda + 100, m_configuracao), EQuorError);
}

TEST_F(NfeXml_, GerarKeepsTheSignedFileOnceAndAWrongPasswordKeepsNothing) {
    const int venda = Venda(1, Itens(3), {{"01", 30}});
    const QString pasta = m_pasta.filePath(QStringLiteral("notas"));
    // The wrong password comes first, so the folder and the kept copy are checked empty before the
    // right password keeps anything.
    const std::pair<QString, bool> casos[] = {{QStringLiteral("errada"), false}, {certificado->senha, true}};
    for (const auto& [senha, assina] : casos) {
        // Deletes the configuration rows left by the previous round, so one configuration row is
        // left after the insert below.
        m_banco.Sql(QStringLiteral("DELETE FROM NFE_CONFIGURACAO"));
        TNfeConfiguracaoVO configuracao;
        configuracao.IdEmpresa = m_empresa;
        configuracao.CertificadoDigitalCaminho = certificado->Caminho("a1.pfx");
        // The password is kept through CertificatePassword next to the certificate, not in the
        // configuration row.
        CertificatePassword::Store(configuracao.CertificadoDigitalCaminho, senha);
        configuracao.SalvarXml = QStringLiteral("S");
        configuracao.CaminhoSalvarXml = pasta;
        TQuorORM::Inserir(configuracao);
        if (!assina) {
            // Gerar takes the certificate from the stored configuration, so the wrong password
            // must fail with no file written and nothing kept.
            EXPECT_THROW(NfeXml::Gerar(venda, m_configuracao), EQuorError);
            EXPECT_TRUE(QDir(pasta).entryList(QDir::Files).isEmpty());
            EXPECT_FALSE(NfeXml::Guardada(venda));
            continue;
        }
        const QByteArray primeiro = NfeXml::Gerar(venda, m_configuracao);
        const QStringList arquivos = QDir(pasta).entryList(QDir::Files);
        ASSERT_EQ(arquivos.size(), 1);
        // The kept file is named by the 44-digit key followed by "-nfe.xml".
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{44}-nfe\\.xml$")).match(arquivos.front()).hasMatch())
            << arquivos.front().toStdString();
        QFile guardado(QDir(pasta).filePath(arquivos.front()));
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
        EXPECT_EQ(guardado.readAll(), primeiro);
        // The kept copy names the customer: its owner's alone.
        EXPECT_EQ(QFile::permissions(guardado.fileName()) & kGrupoEOutros, 0) << guardado.fileName().toStdString();
        EXPECT_EQ(Xmlsec1(guardado.fileName()).first, 0);
        EXPECT_EQ(NfeXml::Guardada(venda), primeiro);

        // Once kept, the document is the answer even when the sale or the certificate changes afterwards.
        CertificatePassword::Store(certificado->Caminho("a1.pfx"), QStringLiteral("outra"));
        m_banco.Sql(QStringLiteral("UPDATE NFE_DETALHE SET NOME_PRODUTO = 'OUTRO'"));
        EXPECT_EQ(NfeXml::Gerar(venda, m_configuracao), primeiro);
        EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), 1);
        // Still one kept row, and its key is the first 44 characters of the file name.
        EXPECT_EQ(m_banco.Contar(QStringLiteral("QUOR_NFE_XML")), 1);
        EXPECT_EQ(m_banco.Valor(QStringLiteral("SELECT CHAVE_ACESSO FROM QUOR_NFE_XML")).toString(),
                  arquivos.front().left(44));

        // A kept document whose key is not the sale's is refused, and stays as it was.
        m_banco.Sql(QStringLiteral("UPDATE NFE_CABECALHO SET CHAVE_ACESSO = '%1'")
                        .arg(arquivos.front().left(43).replace(34, 1, QLatin1Char('9'))));
        try {
            NfeXml::Gerar(venda, m_configuracao);
            ADD_FAILURE() << "a kept invoice with another key was handed out";
        } catch (const EQuorError& erro) {
            // The error names the key of the kept document.
            EXPECT_TRUE(erro.Message().contains(arquivos.front().left(44))) << erro.what();
        }
        // The refused call leaves the kept copy and its single row as they were.
        EXPECT_EQ(NfeXml::Guardada(venda), primeiro);
        EXPECT_EQ(m_banco.Contar(QStringLiteral("QUOR_NFE_XML")), 1);
    }
}

// The demo's own certificate, made with the OpenSSL library, signs a document that xmlsec1 verifies against it.
TEST_F(NfeXml_, TheDemoCertificateSignsAVerifiableInvoice) {
    const int venda = Venda(1, Itens(2), {{"01", 20}});
    const QString pasta = m_pasta.filePath(QStringLiteral("demo"));
    // Makes a demo certificate and its password file in the folder, and returns a configuration
    // that points to them.
    const std::unique_ptr<TNfeConfiguracaoVO> configuracao = CertificadoDemonstracao::Configuracao(
        m_empresa, QStringLiteral("MERCADO QUOR & FILHOS LTDA"), QStringLiteral("14200166000166"), "PE", pasta);
    const QString pfx = configuracao->CertificadoDigitalCaminho;
    // The password is beside the certificate, both for the owner's eyes only, and none is in the row.
    const QString senha = CertificatePassword::Read(*configuracao);
    EXPECT_TRUE(configuracao->CertificadoDigitalSenha.isEmpty());
    for (const QString& arquivo : {pfx, CertificatePassword::FileFor(pfx)}) {
        EXPECT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString();
        EXPECT_EQ(QFile::permissions(arquivo) & kGrupoEOutros, 0) << arquivo.toStdString();
    }
    // The generated password is at least 20 characters, and a second demo certificate gets a
    // different one.
    EXPECT_GE(senha.size(), 20);
    EXPECT_NE(CertificadoDemonstracao::Criar(m_pasta.filePath(QStringLiteral("outro.pfx")), "X", "1"), senha);
    // Only now is the configuration stored, so Gerar signs with the demo certificate.
    TQuorORM::Inserir(*configuracao);

    const QByteArray xml = NfeXml::Gerar(venda, m_configuracao);
    const QString arquivo =
        QDir(configuracao->CaminhoSalvarXml)
            .filePath(m_banco.Valor(QStringLiteral("SELECT CHAVE_ACESSO FROM QUOR_NFE_XML")).toString() + "-nfe.xml");
    ASSERT_TRUE(QFile::exists(arquivo));
    const QString pem = m_pasta.filePath(QStringLiteral("demo.pem"));
    const auto [rcPem, saidaPem] =
        Rodar(QStringLiteral("openssl"),
              {"pkcs12", "-in", pfx, "-nokeys", "-passin", "env:QUOR_TESTE_SENHA", "-out", pem}, senha);
    ASSERT_EQ(rcPem, 0) << saidaPem.toStdString();
    // Verifies against the demo certificate given as trusted, with infNFe's Id named as the ID
    // attribute for the reference.
    const auto [rc, saida] = Rodar(QStringLiteral("xmlsec1"), {"--verify", "--trusted-pem", pem, "--id-attr:Id",
                                                               "http://www.portalfiscal.inf.br/nfe:infNFe", arquivo});
    EXPECT_EQ(rc, 0) << saida.toStdString();
    EXPECT_EQ(Xmllint(arquivo).first, 0);
}

// The software's technical party goes to the states listed in the settings (to
// every state when none is listed) once it is set; one set in part is a clear error.
TEST_F(NfeXml_, TheTechnicalPartyGoesToTheStatesThatAskForIt) {
    const QString ini = m_pasta.filePath(QStringLiteral("QuorPDV.ini"));
    {
        QFile arquivo(ini);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        // The UF list is written with a space and in lower case, to check that Ler trims it and
        // makes it upper case.
        arquivo.write("[Fiscal]\nRespTecCnpj=11.222.333/0001-81\nRespTecContato=Suporte Quor\n"
                      "RespTecEmail=suporte@quor.com.br\nRespTecFone=(11) 3333-4444\nRespTecUfs=PR, pe\n");
    }
    const TConfiguracaoDanfe lida = TConfiguracaoDanfe::Ler(ini);
    EXPECT_EQ(lida.RespTecUfs, QStringList({QStringLiteral("PR"), QStringLiteral("PE")}));
    // The CNPJ and the phone number lose their punctuation in the XML.
    const QByteArray grupo = "<infRespTec><CNPJ>11222333000181</CNPJ><xContato>Suporte Quor</xContato>"
                             "<email>suporte@quor.com.br</email><fone>1133334444</fone></infRespTec>";
    const int venda = Venda(1, Itens(1), {{"01", 10}});
    const struct {
        const char* nome;
        QStringList ufs;
        bool definido;
        bool emitido;
    } casos[] = {
        {"listed state", lida.RespTecUfs, true, true},
        {"every state", {}, true, true},
        {"state not listed", {QStringLiteral("PR"), QStringLiteral("SC")}, true, false},
        {"not set", {}, false, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from the read settings, or from the fixture's settings that have no
        // technical party, and copies in the CSC so the QR code can be built.
        TConfiguracaoDanfe configuracao = caso.definido ? lida : m_configuracao;
        configuracao.IdCsc = m_configuracao.IdCsc;
        configuracao.Csc = m_configuracao.Csc;
        configuracao.RespTecUfs = caso.ufs;
        const QByteArray xml = NfeXml::Montar(venda, configuracao);
        EXPECT_EQ(xml.contains(grupo), caso.emitido) << xml.constData();
        // Whether or not the group is there, the signed document must still validate.
        EXPECT_NO_THROW(NfeXml::Validar(NfeXml::Assinar(xml, certificado->Caminho("a1.pfx"), certificado->senha)));
    }
    TConfiguracaoDanfe parcial = lida;
    // A technical party with its phone missing is set only in part, and Montar must refuse it.
    parcial.RespTecFone.clear();
    EXPECT_THROW(NfeXml::Montar(venda, parcial), EQuorError);
}

// The ICMS group is the one of the issuer's regime: CSOSN groups for the
// Simples Nacional (CRT 1), CST groups for the normal regime. A stored record
// of the other regime is refused rather than signed (the authority's 590).
TEST_F(NfeXml_, TheIcmsGroupFollowsTheIssuersRegime) {
    const int venda = Venda(1, Itens(3), {{"01", 30}});
    // Sets the company's CRT and every item's CST and CSOSN at once, then builds the XML again
    // from the stored data.
    const auto xmlCom = [&](const char* crt, const char* cst, const char* csosn) {
        m_banco.Sql(QStringLiteral("UPDATE EMPRESA SET CRT = '%1'").arg(QLatin1String(crt)));
        m_banco.Sql(QStringLiteral("UPDATE NFE_DETALHE_IMPOSTO_ICMS SET CST_ICMS = '%1', CSOSN = '%2'")
                        .arg(QLatin1String(cst), QLatin1String(csosn)));
        return NfeXml::Montar(venda, m_configuracao);
    };
    const QByteArray simples = xmlCom("1", "", "102");
    // One ICMSSN102 group for each of the three items, with origin 0.
    EXPECT_EQ(simples.count("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"), 3) << simples.constData();
    EXPECT_FALSE(simples.contains("<ICMS00>"));
    // Under CRT 1 the ICMS base and value totals are zero.
    EXPECT_TRUE(simples.contains("<vBC>0.00</vBC><vICMS>0.00</vICMS>")) << simples.constData();
    EXPECT_TRUE(simples.contains("<CRT>1</CRT>"));
    EXPECT_NO_THROW(NfeXml::Validar(NfeXml::Assinar(simples, certificado->Caminho("a1.pfx"), certificado->senha)));

    // Each pair is of the wrong regime: CRT 1 with a CST, CRT 4 with a CST, and CRT 3 with a
    // CSOSN.
    const struct { const char *crt, *cst, *csosn; } recusados[] = {{"1", "00", ""}, {"4", "60", ""}, {"3", "", "102"}};
    for (const auto& r : recusados) {
        try {
            xmlCom(r.crt, r.cst, r.csosn);
            ADD_FAILURE() << "CRT " << r.crt << " signed CST " << r.cst << " CSOSN " << r.csosn;
        } catch (const EQuorError& erro) {
            // The error must name the first item, in either case.
            EXPECT_TRUE(erro.Message().contains(QStringLiteral("Item 1")) ||
                        erro.Message().contains(QStringLiteral("item 1")))
                << erro.what();
        }
    }
}

// Card payments carry the card group (the authority's 391): not integrated
// with the terminal (tpIntegra 2), with the acquirer, brand and authorisation
// when the operator gave them.
TEST_F(NfeXml_, CardPaymentsCarryTheCardGroup) {
    const int venda =
        Venda(1, Itens(3),
              {{"04", 10, QStringLiteral("11.222.333/0001-81"), QStringLiteral("2"), QStringLiteral("A1B2C3")},
               {"04", 4},
               {"01", 10}});
    const QByteArray xml = Assinada(venda);
    // The CNPJ loses its punctuation and the brand "2" becomes "02".
    EXPECT_TRUE(xml.contains("<tPag>04</tPag><vPag>10.00</vPag><card><tpIntegra>2</tpIntegra><CNPJ>11222333000181"
                             "</CNPJ><tBand>02</tBand><cAut>A1B2C3</cAut></card>"))
        << xml.constData();
    EXPECT_TRUE(xml.contains("<tPag>04</tPag><vPag>4.00</vPag><card><tpIntegra>2</tpIntegra></card>"));
    EXPECT_TRUE(xml.contains("<tPag>01</tPag><vPag>10.00</vPag></detPag>"));
    EXPECT_EQ(Xmllint(Gravar(xml, QStringLiteral("cartao.xml"))).first, 0);
}

// The invoice records a finished sale: none for a sale still open, nor for
// one whose payments fall short of its total (the authority's 865), and none
// where the state asks for a CSC that the settings do not give.
TEST_F(NfeXml_, OnlyAClosedPaidSaleHasAnInvoice) {
    const int aberta = Venda(1, Itens(3), {{"01", 30}});
    // Status 1 reopens the sale, so Montar must refuse it.
    m_banco.Sql(QStringLiteral("UPDATE NFE_CABECALHO SET STATUS_NOTA = 1 WHERE ID = %1").arg(aberta));
    EXPECT_THROW(NfeXml::Montar(aberta, m_configuracao), EQuorError);

    // 23.93 is one cent short of the 23.94 total.
    const int curta = Venda(2, Itens(3), {{"01", 23.93L}});
    try {
        NfeXml::Montar(curta, m_configuracao);
        ADD_FAILURE() << "an invoice paid short was made";
    } catch (const EQuorError& erro) {
        EXPECT_TRUE(erro.Message().contains(QStringLiteral("865"))) << erro.what();
    }
    // A sale with no payments is refused too.
    const int semPagamento = Venda(3, Itens(1), {});
    EXPECT_THROW(NfeXml::Montar(semPagamento, m_configuracao), EQuorError);

    TConfiguracaoDanfe semCsc = m_configuracao;
    semCsc.Csc.clear();
    try {
        // Pernambuco's production asks for version 2.
        NfeXml::Montar(Venda(4, Itens(1), {{"01", 10}}, {}, 0, 1), semCsc);
        ADD_FAILURE() << "a version 2 QR code was made without the CSC";
    } catch (const EQuorError& erro) {
        EXPECT_TRUE(erro.Message().contains(QStringLiteral("IdCsc e Csc"))) << erro.what();
    }
}

// A GTIN whose check digit is wrong goes out as "SEM GTIN" (the authority's 611).
TEST_F(NfeXml_, AWrongGtinIsWrittenAsNone) {
    std::vector<TItem> itens = Itens(1);
    // The same GTIN as the one Itens gives, with the last digit one higher, so its check digit is
    // wrong.
    itens[0].gtin = QStringLiteral("7891000100104");
    const auto campos = Campos(NfeXml::Montar(Venda(1, itens, {{"01", 10}}), m_configuracao));
    EXPECT_EQ(Um(campos, QStringLiteral("cEAN")), QStringLiteral("SEM GTIN"));
    EXPECT_EQ(Um(campos, QStringLiteral("cEANTrib")), QStringLiteral("SEM GTIN"));
}

// A self-signed certificate (the demo's, or this test's) never signs for production.
TEST_F(NfeXml_, ASelfSignedCertificateNeverSignsForProduction) {
    // Production (ambiente 1) with a recipient, so the recipient's name keeps its own text.
    const int producao = Venda(1, Itens(1), {{"01", 10}}, QStringLiteral("12345678909"), 0, 1);
    const QByteArray xml = NfeXml::Montar(producao, m_configuracao);
    // In production the recipient keeps its name.
    EXPECT_TRUE(xml.contains("<xNome>JOSÉ D&apos;ÁVILA &lt;CLIENTE&gt;</xNome>") ||
                xml.contains("<xNome>JOSÉ D'ÁVILA &lt;CLIENTE&gt;</xNome>"))
        << xml.constData();
    try {
        // The test's certificate is self-signed, so Assinar must refuse to sign for production.
        NfeXml::Assinar(xml, certificado->Caminho("a1.pfx"), certificado->senha);
        ADD_FAILURE() << "signed a production invoice with a self-signed certificate";
    } catch (const EQuorError& erro) {
        EXPECT_TRUE(erro.Message().contains(QStringLiteral("autoassinado"))) << erro.what();
    }
}

// Before the signature the document passes the authority's content rules: one
// that breaks a rule is neither signed nor kept, and the error is the
// authority's code and reason.
TEST_F(NfeXml_, ADocumentTheAuthorityWouldRefuseIsNeitherSignedNorKept) {
    TNfeConfiguracaoVO configuracao;
    configuracao.IdEmpresa = m_empresa;
    configuracao.CertificadoDigitalCaminho = certificado->Caminho("a1.pfx");
    // Gerar reads this stored configuration and password. The right password is used, so only the
    // content rules can stop the document.
    CertificatePassword::Store(configuracao.CertificadoDigitalCaminho, certificado->senha);
    TQuorORM::Inserir(configuracao);
    const struct {
        const char* nome;
        std::function<void()> estragar;
        const char* codigo;
    } casos[] = {
        {"emitted two hours ago", [this] { m_emissao = m_emissao.addSecs(-2 * 3600); }, "Rejeição 704"},
        {"recipient's CPF with wrong check digits", [this] { m_cpf = QStringLiteral("123.456.789-00"); },
         "Rejeição 237"},
    };
    int numero = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Resets the clock and the CPF before each case, so one case's damage does not carry into
        // the next.
        m_emissao = IssuerClock::Now(26);
        m_cpf.clear();
        caso.estragar();
        const int venda = Venda(++numero, Itens(2), {{"01", 20}}, m_cpf);
        try {
            NfeXml::Gerar(venda, m_configuracao);
            ADD_FAILURE() << "signed and kept";
        } catch (const EQuorError& erro) {
            // The error starts with the authority's rejection code.
            EXPECT_TRUE(erro.Message().startsWith(QString::fromUtf8(caso.codigo))) << erro.what();
        }
        // Nothing is kept for a refused document.
        EXPECT_FALSE(NfeXml::Guardada(venda));
    }
}

}  // namespace
