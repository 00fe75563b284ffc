/*
 * Exercises NfceRules::CheckNfce and RequireValidNfce against one NFC-e built by
 * NfceDeTeste::Document from a TSale, and also tests the identifier check digits and IssuerClock
 * that the rules rely on. Each table case starts from the fixture, changes TSale fields before the
 * XML is built and then rewrites exact text snippets in the XML, so a case differs from the valid
 * document only in what it names. CheckNfce returns every violation in rule order, and
 * RequireValidNfce throws an EQuorError carrying the first violation's text. Input that is not an
 * NFe document makes CheckNfce throw instead. Every check runs against the fixed instant from
 * Context, not the host clock.
 */
#include <QTemporaryDir>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

#include "fiscal/AccessKey.h"
#include "fiscal/CertificadoDemonstracao.h"
#include "fiscal/Identifiers.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/NfceRules.h"
#include "fiscal/NfeXml.h"
#include "support/NfceDeTeste.h"
#include "util/QuorError.h"

// The authority's content rules on one small NFC-e that keeps them all: each
// case breaks one rule of the table and must get exactly that rule's code.
namespace {

using NfceRules::TRuleContext;
using NfceRules::TRuleViolation;

using NfceDeTeste::Document;
using NfceDeTeste::Key;
using NfceDeTeste::TSale;

// The authority's clock for every case: one minute after the sale, in UTC.
TRuleContext Context() {
    // 11:31 UTC is 08:31 at -03:00, so the fixture's 08:30-03:00 sale is one minute old. The
    // tables bracket a forward limit: 08:36-03:00 (five minutes ahead) is kept, while 08:37-03:00
    // gets 703.
    return TRuleContext{QDateTime(QDate(2026, 12, 16), QTime(11, 31, 0), Qt::UTC), 5};
}

// Collapses violations into their distinct codes, so a rule reported for two items counts once,
// and comparing with a one-element set asserts that no other rule fired.
std::set<int> Codes(const std::vector<TRuleViolation>& pViolations) {
    std::set<int> codes;
    for (const TRuleViolation& v : pViolations)
        codes.insert(v.Code);
    return codes;
}

// Joins each violation's Text on its own line; used only as gtest failure output.
std::string Listed(const std::vector<TRuleViolation>& pViolations) {
    QStringList texts;
    for (const TRuleViolation& v : pViolations)
        texts << v.Text();
    return texts.join(QLatin1Char('\n')).toStdString();
}

// The process's zone, set for a scope: TZ and tzset, as a host configured so would have it.
class TZone {
public:
    // Records whether TZ was set and its old value before overwriting it, so the destructor can
    // tell an empty TZ from an absent one; tzset makes the C library's local-time functions reread
    // TZ at once.
    explicit TZone(const char* pZone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", pZone);
        tzset();
    }
    // Puts the old TZ back if there was one and otherwise removes it, then calls tzset again so
    // later tests run under the host's original zone.
    ~TZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    // Copying is deleted so each zone change is undone by exactly one destructor.
    TZone(const TZone&) = delete;
    TZone& operator=(const TZone&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

TEST(NfceRules, TheFixtureIsASchemaValidNfceThatKeepsEveryRule) {
    const QByteArray xml = Document(TSale()).toUtf8();
    // CheckNfce runs a second time only to list the violations if the first expectation fails.
    EXPECT_TRUE(NfceRules::CheckNfce(xml, Context()).empty()) << Listed(NfceRules::CheckNfce(xml, Context()));

    // The schema wants the signature; the rules take the document either way.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("a1.pfx"));
    // Creates a certificate file at that path for the issuer's name and CNPJ and returns the
    // password that Assinar then uses to open it.
    const QString password =
        CertificadoDemonstracao::Criar(file, QStringLiteral("MERCADO QUOR LTDA"), QStringLiteral("11222333000181"));
    // The unsigned XML passed the rules above; the signed one must pass the schema, the rules and
    // RequireValidNfce, so the signature brings in nothing the rules reject.
    const QByteArray signed_ = NfeXml::Assinar(xml, file, password);
    EXPECT_NO_THROW(NfeXml::Validar(signed_));
    EXPECT_TRUE(NfceRules::CheckNfce(signed_, Context()).empty()) << Listed(NfceRules::CheckNfce(signed_, Context()));
    EXPECT_NO_THROW(NfceRules::RequireValidNfce(signed_, Context()));
}

// A change to the fixture's text. A total's edit applies inside ICMSTot only,
// where its field occurs once; any other edit's text must occur once in the
// whole document, so that a change of the fixture cannot make a case test
// something else quietly.
struct TEdit {
    // From is the exact text to find and To its replacement; an empty To deletes the text.
    QString From, To;
    // When set, the search and the uniqueness count are limited to the span from <ICMSTot> to
    // </ICMSTot>, because total fields such as vBC and vICMS also occur inside the items' ICMS
    // groups.
    bool InTotals = false;
};

// One rejected case. Sale adjusts the TSale before the document is built, so derived parts such as
// the access key follow the change. Edits then patch the XML text, and Code is the only rule code
// allowed.
struct TMutation {
    const char* Name;
    // Empty when the case needs only text edits; the test calls it only when it is set.
    std::function<void(TSale&)> Sale;
    std::vector<TEdit> Edits;
    // Must be the only distinct code among the violations, and RequireValidNfce's message must
    // begin with "Rejeição <Code>: ".
    int Code;
    const char* Names;  // what the first violation's message must name
};

// Builds both snippets as <field>value</field> and marks the edit as lying inside ICMSTot; for
// example, Total("vPIS", "0.21", "0.23") rewrites <vPIS>0.21</vPIS> there only.
TEdit Total(const char* pField, const char* pFrom, const char* pTo) {
    return {QStringLiteral("<%1>%2</%1>").arg(QLatin1String(pField), QLatin1String(pFrom)),
            QStringLiteral("<%1>%2</%1>").arg(QLatin1String(pField), QLatin1String(pTo)), true};
}

// vTroco lies outside ICMSTot, so its snippet must be unique in the whole document.
TEdit Change(const char* pFrom, const char* pTo) {
    return {QStringLiteral("<vTroco>%1</vTroco>").arg(QLatin1String(pFrom)),
            QStringLiteral("<vTroco>%1</vTroco>").arg(QLatin1String(pTo))};
}

// A total that counts in vNF moved by 0.05, and vNF and the change with it, so
// that only the sum under test is off.
std::vector<TEdit> TotalInInvoice(const char* pField, const char* pFrom, const char* pTo) {
    // The fixture's payments add up to 30.00 (10.00 plus 20.00) and its vNF is 25.49, which gives
    // change of 4.51. Moving vNF to 25.54 makes the change 30.00 − 25.54 = 4.46, so vNF and vTroco
    // stay consistent and only the field's own sum is broken. For vDesc the field falls from 0.77
    // to 0.72, which raises vNF by the same 0.05.
    return {Total(pField, pFrom, pTo), Total("vNF", "25.49", "25.54"), Change("4.51", "4.46")};
}

// Item ICMS is base × rate: 13.00 × 18% = 2.34, so pICMS 17 gives 2.21 and code 528. Moving the
// base to 13.77 at 17% gives 2.3409, which rounds back to 2.34, and the vBC total moves with it,
// so only 999 remains. A total moved by 0.02 is rejected, while the kept table accepts a one-cent
// move of vPIS. For the time rows, 08:20:59-03:00 is 11:20:59 UTC, ten minutes and one second
// before 11:31, which gives 704.
const TMutation kMutations[] = {
    // Identity of the document.
    {"modelo 55", [](TSale& s) { s.Model = QStringLiteral("55"); }, {}, 775, "65"},
    {"Id sem a literal NFe", {}, {{QStringLiteral("Id=\"NFe"), QStringLiteral("Id=\"NFE")}}, 227, "Id"},
    {"Id curto", {}, {{QStringLiteral("\"><ide>"), QStringLiteral("0\"><ide>")}}, 227, "Id"},
    {"dígito da chave errado nos dois lugares", [](TSale& s) { s.CheckDigit = QStringLiteral("5"); }, {}, 253, "é 5"},
    {"chave com outro número", [](TSale& s) { s.NumberInKey = QStringLiteral("1235"); }, {}, 502, "nNF"},
    {"cNF difere da chave",
     {},
     {{QStringLiteral("<cNF>48213579</cNF>"), QStringLiteral("<cNF>48213570</cNF>")}},
     502,
     "cNF"},
    {"cNF sequência", [](TSale& s) { s.RandomCode = QStringLiteral("12345678"); }, {}, 897, "12345678"},
    {"cNF igual ao nNF", [](TSale& s) { s.RandomCode = QStringLiteral("00001234"); }, {}, 897, "nNF"},
    // Parties.
    {"CNPJ do emitente", [](TSale& s) { s.Issuer = QStringLiteral("11222333000182"); }, {}, 207, "11222333000182"},
    {"emitente pessoa física",
     [](TSale& s) { s.Issuer = QStringLiteral("00052998224725"); },
     {{QStringLiteral("<emit><CNPJ>00052998224725</CNPJ>"), QStringLiteral("<emit><CPF>52998224725</CPF>")}},
     337,
     "52998224725"},
    {"CNPJ do destinatário",
     {},
     {{QStringLiteral("<CPF>52998224725</CPF>"), QStringLiteral("<CNPJ>11222333000180</CNPJ>")}},
     208,
     "11222333000180"},
    {"CPF do destinatário",
     {},
     {{QStringLiteral("<CPF>52998224725</CPF>"), QStringLiteral("<CPF>52998224726</CPF>")}},
     237,
     "52998224726"},
    // Time.
    {"dhEmi sem fuso", [](TSale& s) { s.IssuedAt = QStringLiteral("2026-12-16T08:30:00"); }, {}, 225, "dhEmi"},
    {"dhEmi 6 minutos à frente",
     [](TSale& s) { s.IssuedAt = QStringLiteral("2026-12-16T08:37:00-03:00"); },
     {},
     703,
     "16/12/2026 11:37:00"},
    {"dhEmi 10 minutos e 1 segundo atrás",
     [](TSale& s) { s.IssuedAt = QStringLiteral("2026-12-16T08:20:59-03:00"); },
     {},
     704,
     "10 minutos"},
    {"mesmo instante com fuso -02:00 em SP",
     [](TSale& s) { s.IssuedAt = QStringLiteral("2026-12-16T09:30:00-02:00"); },
     {},
     703,
     "-03:00"},
    {"mesmo instante com fuso -04:00 em SP",
     [](TSale& s) { s.IssuedAt = QStringLiteral("2026-12-16T07:30:00-04:00"); },
     {},
     704,
     "-04:00"},
    {"mesmo instante com fuso -03:00 no AM",
     [](TSale& s) { s.Uf = QStringLiteral("13"); },
     {{QStringLiteral("<UF>SP</UF>"), QStringLiteral("<UF>AM</UF>")}},
     703,
     "-04:00"},
    // What an NFC-e is.
    {"interestadual", {}, {{QStringLiteral("<idDest>1</idDest>"), QStringLiteral("<idDest>2</idDest>")}}, 707, "2"},
    {"não consumidor final",
     {},
     {{QStringLiteral("<indFinal>1</indFinal>"), QStringLiteral("<indFinal>0</indFinal>")}},
     716,
     "indFinal"},
    {"com frete", {}, {{QStringLiteral("<modFrete>9</modFrete>"), QStringLiteral("<modFrete>0</modFrete>")}}, 753, "0"},
    // Homologation.
    {"nome do destinatário em homologação",
     {},
     {{QStringLiteral("<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"),
       QStringLiteral("<xNome>MARIA DA SILVA</xNome>")}},
     598,
     "MARIA DA SILVA"},
    {"primeiro item em homologação",
     {},
     {{QStringLiteral("<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>"),
       QStringLiteral("<xProd>REFRIGERANTE LATA</xProd>")}},
     373,
     "Item 1"},
    // The regime and the ICMS table.
    {"CST no Simples", [](TSale& s) { s.Regime = QStringLiteral("1"); }, {}, 590, "Item 1"},
    {"CST no MEI", [](TSale& s) { s.Regime = QStringLiteral("4"); }, {}, 590, "CRT 4"},
    {"CSOSN no regime normal",
     {},
     {{QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"),
       QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>")}},
     591,
     "Item 2"},
    {"CSOSN com excesso de sublimite",
     [](TSale& s) { s.Regime = QStringLiteral("2"); },
     {{QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"),
       QStringLiteral("<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN></ICMSSN500>")}},
     591,
     "CRT 2"},
    // Items.
    {"cEAN com dígito errado",
     {},
     {{QStringLiteral("<cEAN>7891000315507</cEAN>"), QStringLiteral("<cEAN>7891000315508</cEAN>")}},
     611,
     "Item 1"},
    {"cEAN vazio", {}, {{QStringLiteral("<cEAN>SEM GTIN</cEAN>"), QStringLiteral("<cEAN></cEAN>")}}, 883, "Item 2"},
    {"cEANTrib com dígito errado",
     {},
     {{QStringLiteral("<cEANTrib>7891000315507</cEANTrib>"), QStringLiteral("<cEANTrib>7891000315500</cEANTrib>")}},
     612,
     "Item 1"},
    {"cEANTrib vazio",
     {},
     {{QStringLiteral("<cEANTrib>SEM GTIN</cEANTrib>"), QStringLiteral("<cEANTrib></cEANTrib>")}},
     888,
     "Item 2"},
    {"quantidade que não dá o valor",
     {},
     {{QStringLiteral("<qCom>0.7500</qCom>"), QStringLiteral("<qCom>0.7520</qCom>")}},
     629,
     "Item 2"},
    {"ICMS que não é base × alíquota",
     {},
     {{QStringLiteral("<pICMS>18.0000</pICMS>"), QStringLiteral("<pICMS>17.0000</pICMS>")}},
     528,
     "Item 1"},
    {"base do CST 00 sem o desconto",
     {},
     {{QStringLiteral("<vBC>13.00</vBC><pICMS>18.0000</pICMS>"),
       QStringLiteral("<vBC>13.77</vBC><pICMS>17.0000</pICMS>")},
      Total("vBC", "13.00", "13.77")},
     999,
     "Item 1"},
    // Totals.
    {"total vBC", {}, {Total("vBC", "13.00", "13.02")}, 531, "vBC"},
    {"total vICMS", {}, {Total("vICMS", "2.34", "2.36")}, 532, "vICMS"},
    {"total vICMSDeson", {}, {Total("vICMSDeson", "0.00", "0.05")}, 795, "vICMSDeson"},
    {"total vBCST", {}, {Total("vBCST", "0.00", "1.00")}, 533, "vBCST"},
    {"total vST", {}, TotalInInvoice("vST", "0.00", "0.05"), 534, "vST"},
    {"total vFCPST", {}, TotalInInvoice("vFCPST", "0.00", "0.05"), 862, "vFCPST"},
    {"total vProd", {}, TotalInInvoice("vProd", "25.76", "25.81"), 564, "vProd"},
    {"total vFrete", {}, TotalInInvoice("vFrete", "0.00", "0.05"), 535, "vFrete"},
    {"total vSeg", {}, TotalInInvoice("vSeg", "0.00", "0.05"), 536, "vSeg"},
    {"total vDesc", {}, TotalInInvoice("vDesc", "0.77", "0.72"), 537, "vDesc"},
    {"total vOutro", {}, TotalInInvoice("vOutro", "0.50", "0.55"), 604, "vOutro"},
    {"total vPIS", {}, {Total("vPIS", "0.21", "0.23")}, 602, "vPIS"},
    {"total vCOFINS", {}, {Total("vCOFINS", "0.99", "1.01")}, 603, "vCOFINS"},
    {"total vTotTrib", {}, {Total("vTotTrib", "4.60", "4.62")}, 685, "vTotTrib"},
    {"vNF", {}, {Total("vNF", "25.49", "25.59"), Change("4.51", "4.41")}, 610, "25,59"},
    // Contingency: said only of an offline invoice, and then when and why, never after the authority got it.
    {"contingência numa emissão normal",
     {},
     {{QStringLiteral("</verProc></ide>"),
       QStringLiteral("</verProc><dhCont>2026-12-16T08:20:00-03:00</dhCont><xJust>Sem resposta do "
                      "autorizador</xJust></ide>")}},
     556,
     "tpEmis 1"},
    {"offline sem dhCont nem xJust", [](TSale& s) { s.EmissionType = QStringLiteral("9"); }, {}, 557, "tpEmis 9"},
    {"offline com justificativa curta",
     [](TSale& s) { s.EmissionType = QStringLiteral("9"); },
     {{QStringLiteral("</verProc></ide>"),
       QStringLiteral("</verProc><dhCont>2026-12-16T08:20:00-03:00</dhCont><xJust>Sem rede</xJust></ide>")}},
     557,
     "xJust"},
    {"offline com dhCont depois da recepção",
     [](TSale& s) { s.EmissionType = QStringLiteral("9"); },
     {{QStringLiteral("</verProc></ide>"),
       QStringLiteral("</verProc><dhCont>2026-12-16T09:30:00-03:00</dhCont><xJust>Sem resposta do "
                      "autorizador</xJust></ide>")}},
     558,
     "dhCont"},
    // Payments.
    {"sem pagamento",
     {},
     {{QStringLiteral("<detPag><tPag>01</tPag>"),
       QStringLiteral("<detPag><tPag>90</tPag><vPag>0.00</vPag></detPag><detPag><tPag>01</tPag>")}},
     899,
     "Pagamento 2"},
    {"cartão sem card",
     {},
     {{QStringLiteral("<card><tpIntegra>1</tpIntegra><CNPJ>01234567000195</CNPJ><tBand>01</tBand>"
                      "<cAut>A1B2C3</cAut></card>"),
       QString()}},
     391,
     "Pagamento 1"},
    {"PIX sem card",
     {},
     {{QStringLiteral("<tPag>03</tPag><vPag>20.00</vPag><card><tpIntegra>1</tpIntegra><CNPJ>01234567000195</CNPJ>"
                      "<tBand>01</tBand><cAut>A1B2C3</cAut></card>"),
       QStringLiteral("<tPag>17</tPag><vPag>20.00</vPag>")}},
     391,
     "tPag 17"},
    {"TEF sem autorização", {}, {{QStringLiteral("<cAut>A1B2C3</cAut>"), QString()}}, 392, "Pagamento 1"},
    {"pago a menos",
     {},
     {{QStringLiteral("<vPag>10.00</vPag>"), QStringLiteral("<vPag>5.00</vPag>")}, Change("4.51", "0.00")},
     865,
     "25,00"},
    {"troco ausente", {}, {{QStringLiteral("<vTroco>4.51</vTroco>"), QString()}}, 866, "30,00"},
    {"troco errado", {}, {Change("4.51", "4.50")}, 869, "4,51"},
    {"troco sem dinheiro",
     {},
     {{QStringLiteral("<tPag>01</tPag>"), QStringLiteral("<tPag>02</tPag>")}},
     999,
     "tPag 01"},
};

// gtest names a failing case by its row.
void PrintTo(const TMutation& pMutation, std::ostream* pOut) {
    *pOut << pMutation.Name;
}

// Parameterized over kMutations. The fixture holds no state, and each test rebuilds its document
// from a fresh TSale.
class NfceRuleBroken : public ::testing::TestWithParam<TMutation> {};

TEST_P(NfceRuleBroken, GetsItsOwnCodeOnly) {
    const TMutation& m = GetParam();
    TSale sale;
    if (m.Sale)
        m.Sale(sale);
    QString xml = Document(sale);
    for (const TEdit& edit : m.Edits) {
        // For a totals edit the window runs from <ICMSTot> to </ICMSTot>; for any other edit it is
        // the whole document.
        const qsizetype start = edit.InTotals ? xml.indexOf(QStringLiteral("<ICMSTot>")) : 0;
        const qsizetype end = edit.InTotals ? xml.indexOf(QStringLiteral("</ICMSTot>")) : xml.size();
        // The From text must occur exactly once in the window, so a fixture change that duplicates
        // or drops it stops the case before it can patch the wrong place. ASSERT leaves the test
        // at once.
        ASSERT_EQ(QStringView(xml).mid(start, end - start).count(edit.From), 1) << edit.From.toStdString();
        // Replaces the first occurrence at or after start. Inside a totals window this is the
        // occurrence just counted, since the count showed it is the only one there.
        xml.replace(xml.indexOf(edit.From, start), edit.From.size(), edit.To);
    }
    const std::vector<TRuleViolation> violations = NfceRules::CheckNfce(xml.toUtf8(), Context());
    // Exactly one distinct code must appear; several violations that share that code would still
    // pass.
    EXPECT_EQ(Codes(violations), std::set<int>{m.Code}) << Listed(violations);
    // Guards front() below; with no violations, the set comparison above has already failed.
    ASSERT_FALSE(violations.empty());
    // Only the first violation's message is matched against Names. Examples are "é 5" for the
    // changed check digit and "25,00" for the underpayment, whose amount is written with a decimal
    // comma.
    EXPECT_TRUE(violations.front().Message.contains(QString::fromUtf8(m.Names))) << Listed(violations);
    try {
        // RequireValidNfce must throw for the same document; ADD_FAILURE records a failure if it
        // returns normally.
        NfceRules::RequireValidNfce(xml.toUtf8(), Context());
        ADD_FAILURE() << "RequireValidNfce aceitou";
    } catch (const EQuorError& e) {
        // For the model-55 row, for example, the message must start with "Rejeição 775: ".
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Rejeição %1: ").arg(m.Code))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NfceRuleBroken, ::testing::ValuesIn(kMutations));

// Documents at the edge of a rule keep it: the window is inclusive and the
// rules look only where they apply.
struct TKept {
    const char* Name;
    std::function<void(TSale&)> Sale;
    std::vector<TEdit> Edits;
};

// Each row must produce no violation at all. Many rows sit just on the accepted side of a
// kMutations row: vPIS 0.22 against 0.23, and five minutes ahead against six.
const TKept kKept[] = {
    {"dhEmi 5 minutos à frente", [](TSale& s) { s.IssuedAt = QStringLiteral("2026-12-16T08:36:00-03:00"); }, {}},
    {"dhEmi 10 minutos atrás", [](TSale& s) { s.IssuedAt = QStringLiteral("2026-12-16T08:21:00-03:00"); }, {}},
    {"contingência off-line de uma hora atrás",
     [](TSale& s) {
         // With tpEmis 9, an emission from 10:30 UTC, an hour before the context, is accepted. A
         // normal emission more than ten minutes behind gets 704.
         s.EmissionType = QStringLiteral("9");
         // dhCont 07:25 precedes dhEmi 07:30, and both come before the context's 08:31 at -03:00;
         // a dhCont of 09:30-03:00 gets 558 in the other table.
         s.IssuedAt = QStringLiteral("2026-12-16T07:30:00-03:00");
     },
     {{QStringLiteral("</verProc></ide>"),
       QStringLiteral("</verProc><dhCont>2026-12-16T07:25:00-03:00</dhCont><xJust>Sem resposta do "
                      "autorizador</xJust></ide>")}}},
    {"no AM com o fuso do AM",
     [](TSale& s) {
         // UF 13 has the offset -04:00 in the IssuerClock table below, so 07:30-04:00 is the same
         // 11:30 UTC that the fixture uses.
         s.Uf = QStringLiteral("13");
         s.IssuedAt = QStringLiteral("2026-12-16T07:30:00-04:00");
     },
     {}},
    {"produção com o nome do cliente e do produto",
     [](TSale& s) { s.Environment = QStringLiteral("1"); },
     {{QStringLiteral("<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"),
       QStringLiteral("<xNome>MARIA DA SILVA</xNome>")},
      {QStringLiteral("<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd>"),
       QStringLiteral("<xProd>REFRIGERANTE LATA</xProd>")}}},
    {"destinatário sem nome em homologação",
     {},
     {{QStringLiteral("<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"), QString()}}},
    {"sem destinatário",
     {},
     {{QStringLiteral("<dest><CPF>52998224725</CPF><xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR "
                      "FISCAL</xNome><indIEDest>9</indIEDest></dest>"),
       QString()}}},
    {"destinatário com CNPJ alfanumérico",
     {},
     {{QStringLiteral("<CPF>52998224725</CPF>"), QStringLiteral("<CNPJ>12ABC34501DE35</CNPJ>")}}},
    {"Simples com CSOSN",
     [](TSale& s) { s.Regime = QStringLiteral("1"); },
     {{QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"),
       QStringLiteral("<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN></ICMSSN500>")},
      {QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>13.00</vBC><pICMS>18.0000</pICMS>"
                      "<vICMS>2.34</vICMS></ICMS00>"),
       QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>")},
      Total("vBC", "13.00", "0.00"),
      Total("vICMS", "2.34", "0.00")}},
    // The relieved ICMS may be taken off vNF or left in it.
    {"ICMS desonerado fora do total",
     {},
     {{QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"),
       QStringLiteral("<ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>0.10</vICMSDeson><motDesICMS>9</motDesICMS>"
                      "</ICMS40>")},
      Total("vICMSDeson", "0.00", "0.10")}},
    {"ICMS desonerado tirado do total",
     {},
     {{QStringLiteral("<ICMS60><orig>0</orig><CST>60</CST></ICMS60>"),
       QStringLiteral("<ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>0.10</vICMSDeson><motDesICMS>9</motDesICMS>"
                      "</ICMS40>")},
      Total("vICMSDeson", "0.00", "0.10"),
      Total("vNF", "25.49", "25.39"),
      Change("4.51", "4.61")}},
    {"um centavo de diferença no total", {}, {Total("vPIS", "0.21", "0.22")}},
    {"pagamento exato sem troco",
     {},
     {{QStringLiteral("<vPag>10.00</vPag>"), QStringLiteral("<vPag>5.49</vPag>")}, Change("4.51", "0.00")}},
    {"pagamento exato sem vTroco",
     {},
     {{QStringLiteral("<vPag>10.00</vPag>"), QStringLiteral("<vPag>5.49</vPag>")},
      {QStringLiteral("<vTroco>4.51</vTroco>"), QString()}}},
    {"cartão não integrado sem autorização",
     {},
     {{QStringLiteral("<tpIntegra>1</tpIntegra><CNPJ>01234567000195</CNPJ><tBand>01</tBand><cAut>A1B2C3</cAut>"),
       QStringLiteral("<tpIntegra>2</tpIntegra>")}}},
    {"entrega em domicílio com frete",
     {},
     {{QStringLiteral("<indPres>1</indPres>"), QStringLiteral("<indPres>4</indPres>")},
      {QStringLiteral("<modFrete>9</modFrete>"), QStringLiteral("<modFrete>0</modFrete>")}}},
};

void PrintTo(const TKept& pKept, std::ostream* pOut) {
    *pOut << pKept.Name;
}

class NfceRuleKept : public ::testing::TestWithParam<TKept> {};

// Parameterized over kKept; a row passes only if CheckNfce returns an empty list.
TEST_P(NfceRuleKept, HasNoViolation) {
    const TKept& k = GetParam();
    TSale sale;
    if (k.Sale)
        k.Sale(sale);
    QString xml = Document(sale);
    for (const TEdit& edit : k.Edits) {
        const qsizetype start = edit.InTotals ? xml.indexOf(QStringLiteral("<ICMSTot>")) : 0;
        // Only presence is asserted, not uniqueness, and the first occurrence at or after start is
        // replaced. For a totals edit no end bound applies, so the first match after <ICMSTot> is
        // used.
        ASSERT_GE(xml.indexOf(edit.From, start), 0) << edit.From.toStdString();
        xml.replace(xml.indexOf(edit.From, start), edit.From.size(), edit.To);
    }
    const std::vector<TRuleViolation> violations = NfceRules::CheckNfce(xml.toUtf8(), Context());
    // Any violation fails the row, and all of them are listed in the output.
    EXPECT_TRUE(violations.empty()) << Listed(violations);
}

INSTANTIATE_TEST_SUITE_P(Table, NfceRuleKept, ::testing::ValuesIn(kKept));

TEST(NfceRules, TheRandomCodeIsNeitherTheNumberNorATrivialRun) {
    // The rejected codes are runs of one repeated digit, digits that rise by one with 9 wrapping
    // to 0 (90123456, 89012345), and 00001234, which the "cNF igual ao nNF" row ties to nNF.
    // Descending runs and near misses such as 12345679 or 11111112 pass.
    const std::pair<const char*, bool> cases[] = {
        {"00000000", true},  {"11111111", true},  {"99999999", true},  {"01234567", true},  {"12345678", true},
        {"23456789", true},  {"90123456", true},  {"89012345", true},  {"00001234", true},  {"87654321", false},
        {"12345679", false}, {"48213579", false}, {"11111112", false}, {"00012340", false},
    };
    for (const auto& [code, rejected] : cases) {
        TSale sale;
        sale.RandomCode = QString::fromLatin1(code);
        // Document rebuilds the whole sale, so the new RandomCode also goes into the access key
        // and no key mismatch is reported.
        const std::set<int> codes = Codes(NfceRules::CheckNfce(Document(sale).toUtf8(), Context()));
        EXPECT_EQ(codes.count(897), rejected ? 1u : 0u) << code;
        // The size check makes sure that no other rule fires alongside 897, or in its place.
        EXPECT_EQ(codes.size(), rejected ? 1u : 0u) << code;
    }
}

TEST(NfceRules, EveryBrokenRuleIsReportedInTableOrderAndTheFirstIsThrown) {
    TSale sale;
    // 11111111 is a trivial run, which gives code 897.
    sale.RandomCode = QStringLiteral("11111111");
    QString xml = Document(sale);
    // The following <vICMSDeson> picks out the ICMSTot occurrence of vICMS, not the item's, so
    // only the total becomes 2.40 and 532 fires.
    xml.replace(QStringLiteral("<vICMS>2.34</vICMS><vICMSDeson>"), QStringLiteral("<vICMS>2.40</vICMS><vICMSDeson>"));
    // "123" is too short for a GTIN, so item 1 gets 611.
    xml.replace(QStringLiteral("<cEAN>7891000315507</cEAN>"), QStringLiteral("<cEAN>123</cEAN>"));
    // Item 2's SEM GTIN becomes a 13-digit code with a wrong check digit, so item 2 also gets 611.
    xml.replace(QStringLiteral("<cEAN>SEM GTIN</cEAN>"), QStringLiteral("<cEAN>7891000315508</cEAN>"));
    const std::vector<TRuleViolation> violations = NfceRules::CheckNfce(xml.toUtf8(), Context());
    // Four violations show that checking goes on after the first one. The order 897, 611 (item 1),
    // 611 (item 2), 532 puts identity rules before item rules before totals, with items in
    // document order.
    ASSERT_EQ(violations.size(), 4u) << Listed(violations);
    EXPECT_EQ(violations[0].Code, 897);
    EXPECT_EQ(violations[1].Code, 611);
    EXPECT_TRUE(violations[1].Message.startsWith(QStringLiteral("Item 1"))) << Listed(violations);
    EXPECT_EQ(violations[2].Code, 611);
    EXPECT_TRUE(violations[2].Message.startsWith(QStringLiteral("Item 2"))) << Listed(violations);
    EXPECT_EQ(violations[3].Code, 532);
    EXPECT_EQ(violations[3].Text(), QStringLiteral("Rejeição 532: ") + violations[3].Message);
    try {
        NfceRules::RequireValidNfce(xml.toUtf8(), Context());
        ADD_FAILURE() << "RequireValidNfce aceitou";
    } catch (const EQuorError& e) {
        // RequireValidNfce throws only the first violation's full text, not a combined list.
        EXPECT_EQ(e.Message(), violations[0].Text());
    }
}

TEST(NfceRules, BytesThatAreNoNfeDocumentAreAClearError) {
    const QString valid = Document(TSale());
    // Empty, non-XML, truncated or entity-declaring input, and 5000 unclosed nested elements, all
    // get 243. Well-formed XML without NFe content gets 225: an unqualified NFe, a nfeProc root,
    // or an empty NFe.
    std::vector<std::pair<QByteArray, const char*>> cases = {
        {QByteArray(), "Rejeição 243"},
        {QByteArray("not xml at all"), "Rejeição 243"},
        {QByteArray("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe>"), "Rejeição 243"},
        {QByteArray("<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x \"y\">]>"
                    "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>"),
         "Rejeição 243"},
        {QByteArray("<NFe/>"), "Rejeição 225"},
        {QByteArray("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>"), "Rejeição 225"},
        {QByteArray("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>"), "Rejeição 225"},
        {QByteArray("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">") + QByteArray("<a>").repeated(5000),
         "Rejeição 243"},
    };
    // Every prefix of the document is cut short somewhere.
    for (qsizetype cut = 1; cut < valid.size(); cut += 97)
        cases.emplace_back(valid.left(cut).toUtf8(), "Rejeição 243");
    // Every case must throw; if CheckNfce returns, a failure is recorded that quotes the first 120
    // bytes of the input.
    for (const auto& [bytes, start] : cases) {
        try {
            NfceRules::CheckNfce(bytes, Context());
            ADD_FAILURE() << "aceitou: " << bytes.left(120).toStdString();
        } catch (const EQuorError& e) {
            // Only the message's prefix is compared, so the detail after the code is free to
            // change.
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(start))) << e.what();
        }
    }
    // A default-constructed TRuleContext is refused with an error even for the valid document.
    EXPECT_THROW(NfceRules::CheckNfce(valid.toUtf8(), TRuleContext{}), EQuorError);
}

// Any byte of the document changed: the checker answers with violations or a
// clear error, never a crash (the sanitizers watch) nor another exception.
TEST(NfceRules, AnyCorruptionIsAnsweredNeverACrash) {
    const QByteArray valid = Document(TSale()).toUtf8();
    // Each replacement overwrites one byte with markup characters, a letter, a digit, punctuation
    // or a very long number; the empty one deletes the byte.
    const QByteArray replacements[] = {"<", ">", "&", "\"", "x", "9", "-", ".", "999999999999999.9999999999", ""};
    int errors = 0, answered = 0;
    // Every 13th byte is hit with each replacement, so a run checks roughly size/13 × 10
    // documents.
    for (qsizetype at = 0; at < valid.size(); at += 13) {
        for (const QByteArray& with : replacements) {
            QByteArray bytes = valid;
            bytes.replace(at, 1, with);
            // Only EQuorError is caught, so any other exception escapes and fails the test.
            try {
                NfceRules::CheckNfce(bytes, Context());
                ++answered;
            } catch (const EQuorError&) {
                ++errors;
            }
        }
    }
    // Both kinds of answer happen: the loop reached the rules and the parser's refusals.
    EXPECT_GT(answered, 0);
    EXPECT_GT(errors, 0);
}

TEST(NfceRules, CheckDigitsOfTheIdentifiers) {
    // An alphanumeric CNPJ passes only in upper case. Punctuated forms, 13- or 15-character forms
    // and all zeros fail.
    const std::pair<const char*, bool> cnpjs[] = {
        {"11222333000181", true},   {"01234567000195", true},  {"12ABC34501DE35", true},      {"11222333000182", false},
        {"11222333000191", false},  {"12ABC34501DE36", false}, {"00000000000000", false},     {"1122233300018", false},
        {"112223330001811", false}, {"12abc34501DE35", false}, {"11.222.333/0001-81", false},
    };
    for (const auto& [cnpj, valid] : cnpjs)
        EXPECT_EQ(Identifiers::IsValidCnpj(QString::fromLatin1(cnpj)), valid) << cnpj;
    // CPFs have eleven digits. A run of one digit fails, as do ten- and twelve-digit forms.
    const std::pair<const char*, bool> cpfs[] = {
        {"52998224725", true},  {"11144477735", true}, {"52998224726", false},  {"52998224715", false},
        {"11111111111", false}, {"5299822472", false}, {"529982247250", false},
    };
    for (const auto& [cpf, valid] : cpfs)
        EXPECT_EQ(Identifiers::IsValidCpf(QString::fromLatin1(cpf)), valid) << cpf;
    // GTINs of 8, 12, 13 and 14 digits pass with the right final digit. SEM GTIN, a letter, a
    // truncated code and the empty string fail.
    const std::pair<const char*, bool> gtins[] = {
        {"7891000315507", true},  {"96385074", true},  {"036000291452", true},   {"17891000315504", true},
        {"7891000315508", false}, {"96385075", false}, {"036000291453", false},  {"17891000315505", false},
        {"789100031550", false},  {"SEM GTIN", false}, {"789100031550A", false}, {"", false},
    };
    for (const auto& [gtin, valid] : gtins)
        EXPECT_EQ(Identifiers::IsValidGtin(QString::fromLatin1(gtin)), valid) << gtin;
    // Keys of invoices the authority authorized.
    for (const char* key :
         {"31191024634140000180650020000013551000007517", "43161025447992000120650010000000051127099985"}) {
        const QString k = QString::fromLatin1(key);
        // An access key has 44 digits; CheckDigit takes the first 43 and must return the 44th.
        EXPECT_EQ(AccessKey::CheckDigit(k.left(43)), k.right(1).toInt()) << key;
    }
}

// ---------------------------------------------------------------- the issuer's clock

TEST(IssuerClock, EachStateHasItsFixedOffset) {
    // The offsets are in hours, so the test multiplies by 3600 because OffsetSeconds returns
    // seconds. Codes outside the table, including zero and negatives, throw.
    const std::pair<int, int> states[] = {
        {11, -4}, {12, -5}, {13, -4}, {14, -4}, {15, -3}, {16, -3}, {17, -3}, {21, -3}, {22, -3},
        {23, -3}, {24, -3}, {25, -3}, {26, -3}, {27, -3}, {28, -3}, {29, -3}, {31, -3}, {32, -3},
        {33, -3}, {35, -3}, {41, -3}, {42, -3}, {43, -3}, {50, -4}, {51, -4}, {52, -3}, {53, -3},
    };
    for (const auto& [uf, hours] : states)
        EXPECT_EQ(IssuerClock::OffsetSeconds(uf), hours * 3600) << uf;
    for (int notAState : {0, -35, 10, 18, 20, 30, 34, 36, 40, 44, 54, 99})
        EXPECT_THROW(IssuerClock::OffsetSeconds(notAState), EQuorError) << notAState;
}

TEST(IssuerClock, TheHostZoneNeverMatters) {
    for (const char* zone : {"UTC", "Asia/Tokyo", "America/Sao_Paulo", "America/Rio_Branco"}) {
        // Each host zone is set for one pass of the loop body and restored when host goes out of
        // scope.
        const TZone host(zone);
        for (const auto& [uf, offset] :
             {std::pair{35, -3 * 3600}, std::pair{12, -5 * 3600}, std::pair{51, -4 * 3600}}) {
            // The readings taken before and after bracket Now to the second, and Now must carry
            // the state's fixed offset, never the host's.
            const qint64 before = QDateTime::currentSecsSinceEpoch();
            const QDateTime now = IssuerClock::Now(uf);
            const qint64 after = QDateTime::currentSecsSinceEpoch();
            EXPECT_EQ(now.timeSpec(), Qt::OffsetFromUTC) << zone;
            EXPECT_EQ(now.offsetFromUtc(), offset) << zone << " UF " << uf;
            EXPECT_GE(now.toSecsSinceEpoch(), before) << zone;
            EXPECT_LE(now.toSecsSinceEpoch(), after) << zone;
            const QString text = IssuerClock::Format(now);
            // The schema's form has whole seconds.
            EXPECT_EQ(IssuerClock::Parse(text), now.addMSecs(-now.time().msec())) << text.toStdString();
            // The wall clock written is UTC plus the state's offset.
            const QDateTime utc = now.toUTC();
            // For state 12 at 14:05:07 UTC, for example, the written wall clock is 09:05:07.
            EXPECT_EQ(text.left(19), utc.addSecs(offset).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))) << zone;
        }
        // The same instant, written by each state.
        const QDateTime instant(QDate(2027, 1, 1), QTime(2, 30, 0), Qt::UTC);
        // 02:30 UTC on 1 January is still 31 December in all three states: 23:30 at -03:00, 22:30
        // at -04:00 and 21:30 at -05:00.
        EXPECT_EQ(IssuerClock::Format(IssuerClock::InState(instant, 35)), QStringLiteral("2026-12-31T23:30:00-03:00"));
        EXPECT_EQ(IssuerClock::Format(IssuerClock::InState(instant, 13)), QStringLiteral("2026-12-31T22:30:00-04:00"));
        EXPECT_EQ(IssuerClock::Format(IssuerClock::InState(instant, 12)), QStringLiteral("2026-12-31T21:30:00-05:00"));
        // Parsing any of these texts yields the same UTC instant, whatever the offset written.
        EXPECT_EQ(IssuerClock::Parse(QStringLiteral("2026-12-31T21:30:00-05:00")), instant) << zone;
        // A document checked under any host zone gets the same verdict.
        EXPECT_TRUE(NfceRules::CheckNfce(Document(TSale()).toUtf8(), Context()).empty()) << zone;
    }
}

TEST(IssuerClock, TextOutsideTheSchemasFormIsRefused) {
    // Refused forms: no offset, Z, fractional seconds, an impossible date, hour 24, a space
    // separator, a day-first layout, an offset without a colon, and empty text.
    for (const char* text : {"2026-12-16T08:30:00", "2026-12-16T08:30:00Z", "2026-12-16T08:30:00.000-03:00",
                             "2026-02-30T08:30:00-03:00", "2026-12-16T24:00:00-03:00", "2026-12-16 08:30:00-03:00",
                             "16/12/2026 08:30:00", "2026-12-16T08:30:00-0300", ""})
        EXPECT_THROW(IssuerClock::Parse(QString::fromLatin1(text)), EQuorError) << text;
    // A leap day is accepted, and +00:00 is a valid offset.
    EXPECT_EQ(IssuerClock::Parse(QStringLiteral("2024-02-29T23:59:59+00:00")).toUTC(),
              QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC));
    // A local time would be written with the host's offset.
    EXPECT_THROW(IssuerClock::Format(QDateTime(QDate(2026, 12, 16), QTime(8, 30), Qt::LocalTime)), EQuorError);
    // An invalid QDateTime is refused instead of being formatted.
    EXPECT_THROW(IssuerClock::Format(QDateTime()), EQuorError);
    // UTC is written with the numeric offset +00:00, never Z, which Parse refuses.
    EXPECT_EQ(IssuerClock::Format(QDateTime(QDate(2026, 12, 16), QTime(11, 30), Qt::UTC)),
              QStringLiteral("2026-12-16T11:30:00+00:00"));
}

}  // namespace
