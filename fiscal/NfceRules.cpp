#include "fiscal/NfceRules.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <optional>

#include "fiscal/AccessKey.h"
#include "fiscal/FormatoFiscal.h"
#include "fiscal/Identifiers.h"
#include "fiscal/IssuerClock.h"
#include "util/QuorError.h"

namespace NfceRules {

namespace {

const QString kNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString kHomologationRecipient = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
const QString kHomologationProduct =
    QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
// An NFe is a dozen levels deep; anything far deeper is not one, and the tree
// must not grow without bound on hostile bytes.
constexpr int kMaxDepth = 32;
// The authority's sums and products accept a cent either way: values rounded
// per item and per total cannot always meet exactly.
constexpr qint64 kCentTolerance = 1;
// The time an online NFC-e may take to reach the authority, on top of the
// clocks' own disagreement (ClockToleranceMinutes).
constexpr int kOnlineDelayMinutes = 5;

// The patterns below are thread_local: a till and the server's workers check
// documents at once, and a compiled pattern is not shared across threads.

// ---------------------------------------------------------------- the tree

struct TElement {
    QString Name;
    QString Text;
    QHash<QString, QString> Attributes;
    std::vector<TElement> Children;

    const TElement* Child(QStringView pName) const {
        for (const TElement& c : Children)
            if (c.Name == pName)
                return &c;
        return nullptr;
    }
    std::vector<const TElement*> All(QStringView pName) const {
        std::vector<const TElement*> found;
        for (const TElement& c : Children)
            if (c.Name == pName)
                found.push_back(&c);
        return found;
    }
    // The first element down "a/b/c", or null.
    const TElement* At(QStringView pPath) const {
        const TElement* e = this;
        for (const QStringView step : pPath.split(QLatin1Char('/'))) {
            e = e->Child(step);
            if (!e)
                return nullptr;
        }
        return e;
    }
};

// A missing element reads as empty text: the schema, not these rules, says
// what must be there, and a rule never trips over a hole.
QString Value(const TElement* pElement, QStringView pPath) {
    const TElement* e = pElement ? pElement->At(pPath) : nullptr;
    return e ? e->Text : QString();
}

bool Has(const TElement* pElement, QStringView pPath) {
    return pElement && pElement->At(pPath);
}

[[noreturn]] void Malformed(const QString& pWhy) {
    throw EQuorError(QStringLiteral("Rejeição 243: XML mal formado (%1)").arg(pWhy));
}

TElement ReadTree(const QByteArray& pXml) {
    QXmlStreamReader reader(pXml);
    TElement root;
    bool haveRoot = false;
    std::vector<TElement*> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Nothing of the NF-e needs one, and entities are a way to smuggle text in.
            Malformed(QStringLiteral("declaração DTD não é aceita"));
        case QXmlStreamReader::StartElement: {
            if (open.size() >= kMaxDepth)
                Malformed(QStringLiteral("mais de %1 níveis de elementos").arg(kMaxDepth));
            TElement* element = nullptr;
            if (open.empty()) {
                if (reader.name() != QLatin1String("NFe") || reader.namespaceUri() != kNamespace)
                    throw EQuorError(QStringLiteral("Rejeição 225: Falha no Schema XML da NFe (raiz <%1> em vez de "
                                                    "<NFe> de %2)")
                                         .arg(reader.qualifiedName().toString(), kNamespace));
                element = &root;
                haveRoot = true;
            } else {
                open.back()->Children.emplace_back();
                element = &open.back()->Children.back();
            }
            element->Name = reader.name().toString();
            for (const QXmlStreamAttribute& a : reader.attributes())
                element->Attributes.insert(a.name().toString(), a.value().toString());
            open.push_back(element);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.empty() && !reader.isWhitespace())
                open.back()->Text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        Malformed(QStringLiteral("linha %1, coluna %2: %3")
                      .arg(reader.lineNumber())
                      .arg(reader.columnNumber())
                      .arg(reader.errorString()));
    if (!haveRoot)
        Malformed(QStringLiteral("documento vazio"));
    return root;
}

// ---------------------------------------------------------------- the document

// The parts of the NFC-e the rules read, found once.
struct TNfce {
    const TElement* Inf = nullptr;
    const TElement* Ide = nullptr;
    const TElement* Emit = nullptr;
    const TElement* Dest = nullptr;
    const TElement* Totals = nullptr;  // total/ICMSTot
    const TElement* Transp = nullptr;
    const TElement* Pag = nullptr;
    std::vector<const TElement*> Items;     // det
    std::vector<const TElement*> Payments;  // pag/detPag
    QString Id;

    explicit TNfce(const TElement& pRoot) {
        Inf = pRoot.Child(u"infNFe");
        if (!Inf)
            throw EQuorError(QStringLiteral("Rejeição 225: Falha no Schema XML da NFe (sem infNFe)"));
        Id = Inf->Attributes.value(QStringLiteral("Id"));
        Ide = Inf->Child(u"ide");
        Emit = Inf->Child(u"emit");
        Dest = Inf->Child(u"dest");
        Totals = Inf->At(u"total/ICMSTot");
        Transp = Inf->Child(u"transp");
        Pag = Inf->Child(u"pag");
        Items = Inf->All(u"det");
        if (Pag)
            Payments = Pag->All(u"detPag");
    }
};

// The item's own number (nItem), which is what the operator sees on the DANFE.
QString ItemName(const TElement* pItem, std::size_t pIndex) {
    const QString number = pItem->Attributes.value(QStringLiteral("nItem"));
    return QStringLiteral("Item %1").arg(number.isEmpty() ? QString::number(pIndex + 1) : number);
}

QString PaymentName(std::size_t pIndex, const QString& pType) {
    return QStringLiteral("Pagamento %1 (tPag %2)").arg(pIndex + 1).arg(pType);
}

// The ICMS group of the item (ICMS00, ICMS60, ICMSSN102, ...), or null.
const TElement* IcmsGroup(const TElement* pItem) {
    const TElement* icms = pItem->At(u"imposto/ICMS");
    return icms && !icms->Children.empty() ? &icms->Children.front() : nullptr;
}

// A decimal as the schema writes it ("-12.3456"), or nothing. Parsed by hand:
// strtod and friends follow the process's locale, which Qt sets from the
// environment, and a pt_BR locale reads "12.34" as 12.
std::optional<long double> Number(const QString& pText) {
    thread_local const QRegularExpression kForm(QStringLiteral(R"(^(-?)(\d{1,15})(?:\.(\d{1,10}))?$)"));
    const QRegularExpressionMatch m = kForm.match(pText);
    if (!m.hasMatch())
        return std::nullopt;
    long double value = static_cast<long double>(m.capturedView(2).toLongLong());
    const QStringView fraction = m.capturedView(3);
    if (!fraction.isEmpty())
        value += static_cast<long double>(fraction.toLongLong()) / std::pow(10.0L, fraction.size());
    return m.capturedView(1).isEmpty() ? value : -value;
}

// The schema's money has at most 13 integer digits; a value beyond that (only
// in hostile bytes) is held there, so that sums over 990 items stay exact.
constexpr long double kMaxCents = 1e15L;

qint64 Cents(long double pValue) {
    const long double cents = std::clamp(pValue * 100, -kMaxCents, kMaxCents);
    return static_cast<qint64>(std::llroundl(std::isnan(cents) ? 0 : cents));
}

// A money field in cents; absent or unreadable counts as zero (the schema
// rejects the latter on its own).
qint64 CentsAt(const TElement* pElement, QStringView pPath) {
    return Cents(Number(Value(pElement, pPath)).value_or(0));
}

QString Money(qint64 pCents) {
    return FormatoFiscal::Moeda(static_cast<long double>(pCents) / 100);
}

// ---------------------------------------------------------------- findings

struct TFinding {
    int Code;  // 0: the row's own code
    QString Reason;
};

using TFindings = std::vector<TFinding>;

void Add(TFindings& pFindings, const QString& pReason) {
    pFindings.push_back({0, pReason});
}

// ---------------------------------------------------------------- the rules

const QRegularExpression& KeyForm() {
    thread_local const QRegularExpression kForm(QStringLiteral("^NFe([0-9]{6}[0-9A-Z]{12}[0-9]{26})$"));
    return kForm;
}

// The 44 places of the key in infNFe/@Id, or empty when Id is not in form.
QString KeyOf(const TNfce& pDoc) {
    const QRegularExpressionMatch m = KeyForm().match(pDoc.Id);
    return m.hasMatch() ? m.captured(1) : QString();
}

void CheckModel(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const QString model = Value(pDoc.Ide, u"mod");
    if (model != QLatin1String("65"))
        Add(pFindings, QStringLiteral("Modelo %1 informado; a NFC-e é o modelo 65").arg(model));
}

void CheckIdForm(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (KeyOf(pDoc).isEmpty())
        Add(pFindings, QStringLiteral("Id \"%1\" não é \"NFe\" seguido dos 44 caracteres da chave de acesso")
                           .arg(pDoc.Id.left(60)));
}

void CheckKeyDigit(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const QString key = KeyOf(pDoc);
    if (key.isEmpty())
        return;
    const int right = AccessKey::CheckDigit(key.left(43));
    if (key.back().digitValue() != right)
        Add(pFindings,
            QStringLiteral("Dígito verificador da chave de acesso é %1; o calculado é %2").arg(key.back()).arg(right));
}

// The text of a numeric field with the zeros the key gives it on the left.
QString Padded(const QString& pValue, int pWidth) {
    return pValue.rightJustified(pWidth, QLatin1Char('0'));
}

void CheckKeyFields(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const QString key = KeyOf(pDoc);
    if (key.isEmpty())
        return;
    const QString issued = Value(pDoc.Ide, u"dhEmi");
    const QString yearMonth = issued.size() >= 7 ? issued.mid(2, 2) + issued.mid(5, 2) : issued;
    struct TPart {
        const char* Field;
        qsizetype At, Size;
        QString Expected;
    };
    const TPart parts[] = {
        {"cUF", 0, 2, Padded(Value(pDoc.Ide, u"cUF"), 2)},
        {"AAMM de dhEmi", 2, 4, yearMonth},
        // An issuer by CPF (refused on its own by 337) has it in the key with zeros on the left.
        {"CNPJ do emitente", 6, 14,
         Has(pDoc.Emit, u"CPF") ? Padded(Value(pDoc.Emit, u"CPF"), 14) : Value(pDoc.Emit, u"CNPJ")},
        {"mod", 20, 2, Value(pDoc.Ide, u"mod")},
        {"serie", 22, 3, Padded(Value(pDoc.Ide, u"serie"), 3)},
        {"nNF", 25, 9, Padded(Value(pDoc.Ide, u"nNF"), 9)},
        {"tpEmis", 34, 1, Value(pDoc.Ide, u"tpEmis")},
        {"cNF", 35, 8, Padded(Value(pDoc.Ide, u"cNF"), 8)},
        {"cDV", 43, 1, Value(pDoc.Ide, u"cDV")},
    };
    QStringList differences;
    for (const TPart& part : parts) {
        const QString inKey = key.mid(part.At, part.Size);
        if (inKey != part.Expected)
            differences << QStringLiteral("%1 (chave %2, documento %3)")
                               .arg(QLatin1String(part.Field), inKey,
                                    part.Expected.isEmpty() ? QStringLiteral("vazio") : part.Expected);
    }
    if (!differences.isEmpty())
        Add(pFindings, QStringLiteral("Chave de acesso do Id difere dos campos da nota: %1")
                           .arg(differences.join(QStringLiteral("; "))));
}

void CheckRandomCode(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const QString code = Value(pDoc.Ide, u"cNF");
    thread_local const QRegularExpression kEight(QStringLiteral("^[0-9]{8}$"));
    if (!kEight.match(code).hasMatch()) {
        Add(pFindings, QStringLiteral("cNF \"%1\" não tem 8 dígitos").arg(code.left(20)));
        return;
    }
    bool ok = false;
    const qlonglong number = Value(pDoc.Ide, u"nNF").toLongLong(&ok);
    if (ok && number == code.toLongLong()) {
        Add(pFindings, QStringLiteral("cNF %1 igual ao número da nota (nNF)").arg(code));
        return;
    }
    // The authority's list: a digit repeated eight times, or a run where each
    // digit is the one before plus one (9 wrapping to 0), as 12345678 and 90123456.
    bool repeated = true, ascending = true;
    for (qsizetype i = 1; i < code.size(); ++i) {
        const int step = (code[i].digitValue() - code[i - 1].digitValue() + 10) % 10;
        repeated = repeated && step == 0;
        ascending = ascending && step == 1;
    }
    if (repeated || ascending)
        Add(pFindings, QStringLiteral("cNF %1 é uma sequência óbvia; use um número aleatório").arg(code));
}

void CheckIssuerCnpj(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (Has(pDoc.Emit, u"CPF"))
        pFindings.push_back(
            {337, QStringLiteral("Emitente com CPF %1: a NFC-e é emitida só por CNPJ").arg(Value(pDoc.Emit, u"CPF"))});
    else if (!Has(pDoc.Emit, u"CNPJ"))
        Add(pFindings, QStringLiteral("Emitente sem CNPJ"));
    else if (!Identifiers::IsValidCnpj(Value(pDoc.Emit, u"CNPJ")))
        Add(pFindings,
            QStringLiteral("CNPJ do emitente %1 com dígitos verificadores errados").arg(Value(pDoc.Emit, u"CNPJ")));
}

void CheckRecipientCnpj(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (Has(pDoc.Dest, u"CNPJ") && !Identifiers::IsValidCnpj(Value(pDoc.Dest, u"CNPJ")))
        Add(pFindings,
            QStringLiteral("CNPJ do destinatário %1 com dígitos verificadores errados").arg(Value(pDoc.Dest, u"CNPJ")));
}

void CheckRecipientCpf(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (Has(pDoc.Dest, u"CPF") && !Identifiers::IsValidCpf(Value(pDoc.Dest, u"CPF")))
        Add(pFindings,
            QStringLiteral("CPF do destinatário %1 com dígitos verificadores errados").arg(Value(pDoc.Dest, u"CPF")));
}

// dhEmi as the instant it names, or nothing when it is not in the schema's form.
std::optional<QDateTime> Issued(const TNfce& pDoc) {
    try {
        return IssuerClock::Parse(Value(pDoc.Ide, u"dhEmi"));
    } catch (const EQuorError&) {
        return std::nullopt;
    }
}

QString Shown(const QDateTime& pTime) {
    return pTime.toUTC().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss 'UTC'"));
}

void CheckIssueTimeForm(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (!Issued(pDoc))
        Add(pFindings, QStringLiteral("dhEmi \"%1\" fora da forma AAAA-MM-DDThh:mm:ss±hh:mm (com o fuso)")
                           .arg(Value(pDoc.Ide, u"dhEmi").left(40)));
}

void CheckIssueTimeAhead(const TNfce& pDoc, const TRuleContext& pContext, TFindings& pFindings) {
    const std::optional<QDateTime> issued = Issued(pDoc);
    if (issued && *issued > pContext.Now.addSecs(60LL * pContext.ClockToleranceMinutes))
        Add(pFindings, QStringLiteral("dhEmi %1 está à frente do relógio de recepção (%2); acerte o relógio do caixa")
                           .arg(Shown(*issued), Shown(pContext.Now)));
}

void CheckIssueTimeLate(const TNfce& pDoc, const TRuleContext& pContext, TFindings& pFindings) {
    // Only the online NFC-e must arrive at once; an offline one (tpEmis 9) is
    // sent when the link is back.
    if (Value(pDoc.Ide, u"tpEmis") != QLatin1String("1"))
        return;
    const std::optional<QDateTime> issued = Issued(pDoc);
    const int minutes = kOnlineDelayMinutes + pContext.ClockToleranceMinutes;
    if (issued && *issued < pContext.Now.addSecs(-60LL * minutes))
        Add(pFindings, QStringLiteral("dhEmi %1 mais de %2 minutos antes da recepção (%3); emita a nota de novo")
                           .arg(Shown(*issued))
                           .arg(minutes)
                           .arg(Shown(pContext.Now)));
}

// Online, nothing is said of a contingency; offline, both when and why.
void CheckContingencyNotForNormal(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (Value(pDoc.Ide, u"tpEmis") == QLatin1String("1") &&
        (!Value(pDoc.Ide, u"dhCont").isEmpty() || !Value(pDoc.Ide, u"xJust").isEmpty()))
        Add(pFindings, QStringLiteral("dhCont/xJust informados numa NFC-e de emissão normal (tpEmis 1)"));
}

void CheckContingencyJustified(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (Value(pDoc.Ide, u"tpEmis") != QLatin1String("1") &&
        (Value(pDoc.Ide, u"dhCont").isEmpty() || Value(pDoc.Ide, u"xJust").trimmed().size() < 15))
        Add(pFindings, QStringLiteral("NFC-e em contingência (tpEmis %1) sem dhCont ou sem xJust de 15 caracteres")
                           .arg(Value(pDoc.Ide, u"tpEmis")));
}

void CheckContingencyStart(const TNfce& pDoc, const TRuleContext& pContext, TFindings& pFindings) {
    const QString text = Value(pDoc.Ide, u"dhCont");
    if (text.isEmpty())
        return;
    std::optional<QDateTime> started;
    try {
        started = IssuerClock::Parse(text);
    } catch (const EQuorError&) {
        return;
    }
    if (*started > pContext.Now.addSecs(60LL * pContext.ClockToleranceMinutes))
        Add(pFindings,
            QStringLiteral("dhCont %1 é posterior à recepção (%2)").arg(Shown(*started), Shown(pContext.Now)));
}

void CheckIssueTimeZone(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const std::optional<QDateTime> issued = Issued(pDoc);
    bool known = false;
    const int uf = Value(pDoc.Ide, u"cUF").toInt(&known);
    int offset = 0;
    try {
        offset = known ? IssuerClock::OffsetSeconds(uf) : 0;
    } catch (const EQuorError&) {
        known = false;
    }
    if (!issued || !known || issued->offsetFromUtc() == offset)
        return;
    // The authority reads the wall clock in its own zone: an offset east of
    // the state's makes the time read as later than it is (703), one west of
    // it as earlier (704), whatever instant the pair names.
    const QString written = Value(pDoc.Ide, u"dhEmi").right(6);
    const QString stateOffset = IssuerClock::Format(issued->toOffsetFromUtc(offset)).right(6);
    pFindings.push_back({issued->offsetFromUtc() > offset ? 703 : 704,
                         QStringLiteral("dhEmi com fuso %1; a UF %2 usa %3").arg(written).arg(uf).arg(stateOffset)});
}

void CheckDestination(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const QString destination = Value(pDoc.Ide, u"idDest");
    if (destination != QLatin1String("1"))
        Add(pFindings, QStringLiteral("idDest %1: a NFC-e é só de operação interna (1)").arg(destination));
}

void CheckFinalConsumer(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const QString final = Value(pDoc.Ide, u"indFinal");
    if (final != QLatin1String("1"))
        Add(pFindings, QStringLiteral("indFinal %1: a NFC-e é só para consumidor final (1)").arg(final));
}

void CheckFreight(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    // A home delivery (indPres 4) may carry its transport; a sale at the counter has none.
    const QString freight = Value(pDoc.Transp, u"modFrete");
    if (Value(pDoc.Ide, u"indPres") != QLatin1String("4") && freight != QLatin1String("9"))
        Add(pFindings, QStringLiteral("modFrete %1: venda presencial sem transporte usa 9").arg(freight));
}

bool Homologation(const TNfce& pDoc) {
    return Value(pDoc.Ide, u"tpAmb") == QLatin1String("2");
}

void CheckHomologationRecipient(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (Homologation(pDoc) && Has(pDoc.Dest, u"xNome") && Value(pDoc.Dest, u"xNome") != kHomologationRecipient)
        Add(pFindings, QStringLiteral("Em homologação o nome do destinatário deve ser \"%1\"; veio \"%2\"")
                           .arg(kHomologationRecipient, Value(pDoc.Dest, u"xNome").left(60)));
}

void CheckHomologationProduct(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (!Homologation(pDoc) || pDoc.Items.empty())
        return;
    const QString name = Value(pDoc.Items.front(), u"prod/xProd");
    if (name != kHomologationProduct)
        Add(pFindings, QStringLiteral("%1: em homologação a descrição deve ser \"%2\"; veio \"%3\"")
                           .arg(ItemName(pDoc.Items.front(), 0), kHomologationProduct, name.left(60)));
}

bool SimpleNational(const TNfce& pDoc) {
    const QString regime = Value(pDoc.Emit, u"CRT");
    return regime == QLatin1String("1") || regime == QLatin1String("4");
}

void CheckCstForSimple(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (!SimpleNational(pDoc))
        return;
    for (std::size_t i = 0; i < pDoc.Items.size(); ++i) {
        const TElement* group = IcmsGroup(pDoc.Items[i]);
        if (group && !group->Name.startsWith(QLatin1String("ICMSSN")))
            Add(pFindings,
                QStringLiteral("%1: CST %2 (%3) para emitente do Simples Nacional (CRT %4); use um CSOSN")
                    .arg(ItemName(pDoc.Items[i], i), Value(group, u"CST"), group->Name, Value(pDoc.Emit, u"CRT")));
    }
}

void CheckCsosnForNormal(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (SimpleNational(pDoc))
        return;
    for (std::size_t i = 0; i < pDoc.Items.size(); ++i) {
        const TElement* group = IcmsGroup(pDoc.Items[i]);
        if (group && group->Name.startsWith(QLatin1String("ICMSSN")))
            Add(pFindings, QStringLiteral("%1: CSOSN %2 para emitente fora do Simples Nacional (CRT %3); use um CST")
                               .arg(ItemName(pDoc.Items[i], i), Value(group, u"CSOSN"), Value(pDoc.Emit, u"CRT")));
    }
}

// cEAN or cEANTrib: "SEM GTIN" or a GTIN with its check digit; empty has its own code.
void CheckGtin(const TNfce& pDoc, TFindings& pFindings, QStringView pField, int pEmptyCode) {
    for (std::size_t i = 0; i < pDoc.Items.size(); ++i) {
        const QString gtin = Value(pDoc.Items[i], QStringLiteral("prod/%1").arg(pField));
        if (gtin.isEmpty())
            pFindings.push_back({pEmptyCode, QStringLiteral("%1: %2 vazio; informe o GTIN ou \"SEM GTIN\"")
                                                 .arg(ItemName(pDoc.Items[i], i), pField.toString())});
        else if (gtin != QLatin1String("SEM GTIN") && !Identifiers::IsValidGtin(gtin))
            Add(pFindings, QStringLiteral("%1: %2 %3 não é um GTIN com dígito verificador certo")
                               .arg(ItemName(pDoc.Items[i], i), pField.toString(), gtin.left(20)));
    }
}

void CheckGtinCommercial(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckGtin(pDoc, pFindings, u"cEAN", 883);
}

void CheckGtinTaxable(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckGtin(pDoc, pFindings, u"cEANTrib", 888);
}

void CheckItemValue(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    for (std::size_t i = 0; i < pDoc.Items.size(); ++i) {
        const TElement* prod = pDoc.Items[i]->Child(u"prod");
        const long double product =
            Number(Value(prod, u"qCom")).value_or(0) * Number(Value(prod, u"vUnCom")).value_or(0);
        const qint64 value = CentsAt(prod, u"vProd");
        if (std::llabs(value - Cents(product)) > kCentTolerance)
            Add(pFindings, QStringLiteral("%1: vProd %2 difere de qCom × vUnCom = %3")
                               .arg(ItemName(pDoc.Items[i], i), Money(value), Money(Cents(product))));
    }
}

// The CSTs whose ICMS is the base times the rate.
bool RatedCst(const QString& pCst) {
    return pCst == QLatin1String("00") || pCst == QLatin1String("10") || pCst == QLatin1String("20") ||
           pCst == QLatin1String("70");
}

void CheckItemIcms(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    // A complementary or adjusting invoice carries differences, not products.
    if (Value(pDoc.Ide, u"finNFe") != QLatin1String("1"))
        return;
    for (std::size_t i = 0; i < pDoc.Items.size(); ++i) {
        const TElement* group = IcmsGroup(pDoc.Items[i]);
        if (!group || !RatedCst(Value(group, u"CST")))
            continue;
        // In cents: base (cents) × rate (%) / 100.
        const long double expected =
            static_cast<long double>(CentsAt(group, u"vBC")) * Number(Value(group, u"pICMS")).value_or(0) / 100;
        const qint64 tax = CentsAt(group, u"vICMS");
        if (std::fabs(static_cast<long double>(tax) - expected) > kCentTolerance + 1e-6L)
            Add(pFindings, QStringLiteral("%1: vICMS %2 difere de vBC %3 × pICMS %4% = %5")
                               .arg(ItemName(pDoc.Items[i], i), Money(tax), Money(CentsAt(group, u"vBC")),
                                    Value(group, u"pICMS"), Money(std::llroundl(expected))));
    }
}

void CheckItemIcmsBase(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    for (std::size_t i = 0; i < pDoc.Items.size(); ++i) {
        const TElement* group = IcmsGroup(pDoc.Items[i]);
        if (!group || group->Name != QLatin1String("ICMS00"))
            continue;
        const TElement* prod = pDoc.Items[i]->Child(u"prod");
        const qint64 expected = CentsAt(prod, u"vProd") - CentsAt(prod, u"vDesc") + CentsAt(prod, u"vOutro") +
                                CentsAt(prod, u"vFrete") + CentsAt(prod, u"vSeg");
        const qint64 base = CentsAt(group, u"vBC");
        if (std::llabs(base - expected) > kCentTolerance)
            Add(pFindings, QStringLiteral("%1: base do ICMS (CST 00) %2 difere de vProd − vDesc + vOutro + vFrete + "
                                          "vSeg = %3")
                               .arg(ItemName(pDoc.Items[i], i), Money(base), Money(expected)));
    }
}

// A total of ICMSTot against the sum of the items' field. pOfItem gives the
// element of the item the field is read from (its prod, its ICMS group, ...).
template <typename TOfItem>
void CheckTotal(const TNfce& pDoc, TFindings& pFindings, QStringView pTotal, QStringView pField, TOfItem pOfItem) {
    qint64 sum = 0;
    for (const TElement* item : pDoc.Items)
        sum += CentsAt(pOfItem(item), pField);
    const qint64 total = CentsAt(pDoc.Totals, pTotal);
    if (std::llabs(total - sum) > kCentTolerance)
        Add(pFindings, QStringLiteral("%1 do total %2 difere da soma dos itens %3")
                           .arg(pTotal.toString(), Money(total), Money(sum)));
}

const TElement* Prod(const TElement* pItem) {
    return pItem->Child(u"prod");
}

// The prod of an item that counts in the invoice's total (indTot 1), else null.
const TElement* ProdInTotal(const TElement* pItem) {
    const TElement* prod = Prod(pItem);
    return Value(prod, u"indTot") == QLatin1String("1") ? prod : nullptr;
}

// The contribution's group with its value (PISAliq, PISOutr, ...): the
// first child of imposto/PIS or imposto/COFINS.
const TElement* ContributionGroup(const TElement* pItem, QStringView pTax) {
    const TElement* tax = pItem->At(QStringLiteral("imposto/%1").arg(pTax));
    return tax && !tax->Children.empty() ? &tax->Children.front() : nullptr;
}

void CheckTotalIcmsBase(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vBC", u"vBC", IcmsGroup);
}
void CheckTotalIcms(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vICMS", u"vICMS", IcmsGroup);
}
void CheckTotalIcmsRelief(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vICMSDeson", u"vICMSDeson", IcmsGroup);
}
void CheckTotalStBase(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vBCST", u"vBCST", IcmsGroup);
}
void CheckTotalSt(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vST", u"vICMSST", IcmsGroup);
}
void CheckTotalFcpSt(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vFCPST", u"vFCPST", IcmsGroup);
}
void CheckTotalProducts(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vProd", u"vProd", ProdInTotal);
}
void CheckTotalFreight(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vFrete", u"vFrete", Prod);
}
void CheckTotalInsurance(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vSeg", u"vSeg", Prod);
}
void CheckTotalDiscount(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vDesc", u"vDesc", Prod);
}
void CheckTotalOther(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vOutro", u"vOutro", Prod);
}
void CheckTotalPis(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vPIS", u"vPIS", [](const TElement* i) { return ContributionGroup(i, u"PIS"); });
}
void CheckTotalCofins(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    CheckTotal(pDoc, pFindings, u"vCOFINS", u"vCOFINS",
               [](const TElement* i) { return ContributionGroup(i, u"COFINS"); });
}
void CheckTotalTaxBurden(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    // The approximate tax burden is optional; when the total carries it, it is the items' sum.
    if (Has(pDoc.Totals, u"vTotTrib"))
        CheckTotal(pDoc, pFindings, u"vTotTrib", u"vTotTrib", [](const TElement* i) { return i->Child(u"imposto"); });
}

void CheckInvoiceTotal(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const auto t = [&pDoc](QStringView pField) { return CentsAt(pDoc.Totals, pField); };
    const qint64 withRelief = t(u"vProd") - t(u"vDesc") - t(u"vICMSDeson") + t(u"vST") + t(u"vFCPST") + t(u"vFrete") +
                              t(u"vSeg") + t(u"vOutro") + t(u"vII") + t(u"vIPI") + t(u"vIPIDevol") +
                              CentsAt(pDoc.Inf, u"total/ISSQNtot/vServ");
    const qint64 invoice = t(u"vNF");
    // The manual also takes a total that leaves the relieved ICMS in.
    const qint64 withoutRelief = withRelief + t(u"vICMSDeson");
    if (std::llabs(invoice - withRelief) > kCentTolerance && std::llabs(invoice - withoutRelief) > kCentTolerance)
        Add(pFindings, QStringLiteral("vNF %1 difere de vProd − vDesc − vICMSDeson + vST + vFCPST + vFrete + vSeg + "
                                      "vOutro + vII + vIPI + vIPIDevol = %2")
                           .arg(Money(invoice), Money(withRelief)));
}

QString PaymentType(const TElement* pPayment) {
    return Value(pPayment, u"tPag");
}

void CheckNoPaymentType(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    for (std::size_t i = 0; i < pDoc.Payments.size(); ++i)
        if (PaymentType(pDoc.Payments[i]) == QLatin1String("90"))
            Add(pFindings, QStringLiteral("%1: \"sem pagamento\" não é aceito em NFC-e")
                               .arg(PaymentName(i, PaymentType(pDoc.Payments[i]))));
}

void CheckCardGroup(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    for (std::size_t i = 0; i < pDoc.Payments.size(); ++i) {
        const QString type = PaymentType(pDoc.Payments[i]);
        if (NeedsCardGroup(type) && !Has(pDoc.Payments[i], u"card/tpIntegra"))
            Add(pFindings, QStringLiteral("%1: sem o grupo card (tpIntegra)").arg(PaymentName(i, type)));
    }
}

void CheckIntegratedCard(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    for (std::size_t i = 0; i < pDoc.Payments.size(); ++i) {
        const TElement* card = pDoc.Payments[i]->Child(u"card");
        if (Value(card, u"tpIntegra") == QLatin1String("1") &&
            (Value(card, u"CNPJ").isEmpty() || Value(card, u"cAut").isEmpty()))
            Add(pFindings, QStringLiteral("%1: pagamento integrado (tpIntegra 1) sem CNPJ da credenciadora ou sem cAut")
                               .arg(PaymentName(i, PaymentType(pDoc.Payments[i]))));
    }
}

qint64 Paid(const TNfce& pDoc) {
    qint64 paid = 0;
    for (const TElement* payment : pDoc.Payments)
        paid += CentsAt(payment, u"vPag");
    return paid;
}

void CheckUnderpaid(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const qint64 paid = Paid(pDoc), invoice = CentsAt(pDoc.Totals, u"vNF");
    if (paid < invoice)
        Add(pFindings,
            QStringLiteral("Soma dos pagamentos %1 menor que o total da nota %2").arg(Money(paid), Money(invoice)));
}

void CheckChangeMissing(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const qint64 paid = Paid(pDoc), invoice = CentsAt(pDoc.Totals, u"vNF");
    if (paid > invoice && !Has(pDoc.Pag, u"vTroco"))
        Add(pFindings, QStringLiteral("Pagamentos %1 acima do total %2 sem vTroco").arg(Money(paid), Money(invoice)));
}

void CheckChangeValue(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    if (!Has(pDoc.Pag, u"vTroco"))
        return;
    const qint64 paid = Paid(pDoc), invoice = CentsAt(pDoc.Totals, u"vNF");
    const qint64 expected = std::max<qint64>(0, paid - invoice), change = CentsAt(pDoc.Pag, u"vTroco");
    if (change != expected)
        Add(pFindings, QStringLiteral("vTroco %1 difere de pagamentos %2 − total %3 = %4")
                           .arg(Money(change), Money(paid), Money(invoice), Money(expected)));
}

void CheckChangeInCash(const TNfce& pDoc, const TRuleContext&, TFindings& pFindings) {
    const qint64 change = CentsAt(pDoc.Pag, u"vTroco");
    if (change <= 0)
        return;
    for (const TElement* payment : pDoc.Payments)
        if (PaymentType(payment) == QLatin1String("01"))
            return;
    Add(pFindings, QStringLiteral("Troco de %1 sem pagamento em dinheiro (tPag 01): o excedente de cartão ou PIX "
                                  "não volta em espécie")
                       .arg(Money(change)));
}

// ---------------------------------------------------------------- the table

using TCheck = void (*)(const TNfce&, const TRuleContext&, TFindings&);

struct TRule {
    int Code;
    const char* Name;
    TCheck Check;
};

// One row per rule, in the order the operator should fix them: who and when
// first, then the items, their sums and the payment. Where the manual has
// two codes for one fault, the row names the one the authorization service
// returns.
const TRule kRules[] = {
    // Another model is judged by another service and other rules: here it is a
    // setup error, not a sale.
    {775, "Modelo da NFC-e diferente de 65", CheckModel},
    // The key is the invoice's name everywhere (QR code, DANFE, queries): a
    // malformed Id is unfindable. (Without the literal "NFe" the manual also
    // names 546; 227 covers every malformed Id.)
    {227, "Erro na Chave de Acesso - Campo Id", CheckIdForm},
    // A mistyped key read from a DANFE fails its check digit before it reaches
    // a query. (236 is the query service's answer to the same fault.)
    {253, "Dígito verificador da chave de acesso composta inválido", CheckKeyDigit},
    // A key that names another invoice than its fields (a reused number, a
    // month turned over between numbering and signing) points the consumer at
    // the wrong document.
    {502, "Chave de acesso não corresponde à concatenação dos campos", CheckKeyFields},
    // cNF keeps keys from being guessed from the invoice number (NT 2019.001).
    {897, "Código numérico em formato inválido", CheckRandomCode},
    // A CNPJ typed into the company's settings with a wrong digit fails every
    // sale; better named here than by the authority. (An issuer by CPF answers
    // 337: the NFC-e is for companies only.)
    {207, "CNPJ do emitente inválido", CheckIssuerCnpj},
    // The customer's document on the receipt must be one the Receita knows.
    {208, "CNPJ do destinatário inválido", CheckRecipientCnpj},
    {237, "CPF do destinatário inválido", CheckRecipientCpf},
    // dhEmi needs its offset: a bare wall clock is an instant nobody can place.
    {225, "Falha no Schema XML: dhEmi fora de TDateTimeUTC", CheckIssueTimeForm},
    // A till clock running ahead would issue invoices from the future.
    {703, "Data-Hora de Emissão posterior ao horário de recebimento", CheckIssueTimeAhead},
    // The NFC-e is authorized as the sale happens: one signed long before was
    // left waiting and must be issued again (or in offline contingency).
    {704, "NFC-e com Data-Hora de emissão atrasada", CheckIssueTimeLate},
    // An offline invoice says when the till entered contingency and why; an online one says neither.
    {556, "Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal",
     CheckContingencyNotForNormal},
    {557, "A Justificativa de entrada em contingência deve ser informada", CheckContingencyJustified},
    {558, "Data de entrada em contingência posterior a data de recebimento", CheckContingencyStart},
    // The offset must be the issuer's state's (Brazil has no daylight saving
    // since 2019): a host zone leaking into dhEmi shows as a time the authority
    // reads an hour off, so the row answers with the code of the side it
    // falls on (703 ahead, 704 behind).
    {703, "Fuso horário de dhEmi diferente do da UF do emitente", CheckIssueTimeZone},
    // The NFC-e is for a sale inside the state...
    {707, "NFC-e para operação interestadual ou com o exterior", CheckDestination},
    // ...to its final consumer...
    {716, "NFC-e em operação não destinada a consumidor final", CheckFinalConsumer},
    // ...who carries the goods away.
    {753, "NFC-e com frete diferente de sem frete (modFrete 9)", CheckFreight},
    // Test invoices must say so on their face, so that none passes for a real sale.
    {598, "NF-e emitida em ambiente de homologação com razão social do destinatário diferente",
     CheckHomologationRecipient},
    {373, "Descrição do primeiro item diferente de NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO",
     CheckHomologationProduct},
    // The issuer's regime decides the ICMS table: a CST under the Simples
    // (CRT 1 or 4, MEI) or a CSOSN outside it declares the wrong tax.
    {590, "Informado CST para emissor do Simples Nacional", CheckCstForSimple},
    {591, "Informado CSOSN para emissor que não é do Simples Nacional", CheckCsosnForNormal},
    // A barcode with a wrong digit is a product nobody can find in the GTIN
    // register (an empty one answers 883/888).
    {611, "cEAN inválido", CheckGtinCommercial},
    {612, "cEANTrib inválido", CheckGtinTaxable},
    // The line's value is its quantity times its price: a rounding bug or a
    // price changed after weighing shows here.
    {629, "Valor do Produto difere do produto Valor Unitário de Comercialização e Quantidade Comercial",
     CheckItemValue},
    {528, "Valor do ICMS difere do produto BC e Alíquota", CheckItemIcms},
    // No authority code: ours, under the authority's "uncatalogued" 999. A
    // full-rate item (CST 00) has its whole value as base; a base that is not
    // catches a discount or expense spread wrongly before the ICMS is
    // computed on it.
    {999, "Base do ICMS do item CST 00 difere de vProd - vDesc + vOutro + vFrete + vSeg", CheckItemIcmsBase},
    // Each total is the sum of its items: the authority recomputes them all.
    {531, "Total da BC ICMS difere do somatório dos itens", CheckTotalIcmsBase},
    {532, "Total do ICMS difere do somatório dos itens", CheckTotalIcms},
    {795, "Total do ICMS desonerado difere do somatório dos itens", CheckTotalIcmsRelief},
    {533, "Total da BC ICMS-ST difere do somatório dos itens", CheckTotalStBase},
    {534, "Total do ICMS-ST difere do somatório dos itens", CheckTotalSt},
    {862, "Total do FCP ST difere do somatório dos itens", CheckTotalFcpSt},
    {564, "Total do Produto / Serviço difere do somatório dos itens", CheckTotalProducts},
    {535, "Total do Frete difere do somatório dos itens", CheckTotalFreight},
    {536, "Total do Seguro difere do somatório dos itens", CheckTotalInsurance},
    {537, "Total do Desconto difere do somatório dos itens", CheckTotalDiscount},
    {604, "Total do vOutro difere do somatório dos itens", CheckTotalOther},
    {602, "Total do PIS difere do somatório dos itens sujeitos ao ICMS", CheckTotalPis},
    {603, "Total do COFINS difere do somatório dos itens sujeitos ao ICMS", CheckTotalCofins},
    {685, "Total do Valor Aproximado dos Tributos difere do somatório dos itens", CheckTotalTaxBurden},
    // What the consumer pays is what the invoice adds up to.
    {610, "Total da NF difere do somatório dos Valores compõe o valor Total da NF", CheckInvoiceTotal},
    // A consumer sale is always paid somehow.
    {899, "Informado incorretamente o campo meio de pagamento", CheckNoPaymentType},
    // Card and PIX payments name how they were taken (NT 2015.002; PIX joined later).
    {391, "Não informados os dados do cartão de crédito / débito nas Formas de Pagamento", CheckCardGroup},
    // A payment taken by the till's own terminal (TEF) names its acquirer and authorization.
    {392, "Não informados os dados da operação de pagamento por cartão de crédito / débito", CheckIntegratedCard},
    // The sale closes paid: not a cent short...
    {865, "Total dos pagamentos menor que o total da nota", CheckUnderpaid},
    // ...and what was tendered above the total went back as change...
    {866, "Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota",
     CheckChangeMissing},
    {869, "Valor do troco incorreto", CheckChangeValue},
    // ...in cash. No authority code: ours, under 999. Change with no cash
    // tendered means a card or PIX amount was typed over the total.
    {999, "Troco sem pagamento em dinheiro", CheckChangeInCash},
};

}  // namespace

QString TRuleViolation::Text() const {
    return QStringLiteral("Rejeição %1: %2").arg(Code).arg(Message);
}

std::vector<TRuleInfo> Rules() {
    std::vector<TRuleInfo> rules;
    for (const TRule& rule : kRules)
        rules.push_back({rule.Code, rule.Name});
    return rules;
}

std::vector<TRuleViolation> CheckNfce(const QByteArray& pXml, const TRuleContext& pContext) {
    if (!pContext.Now.isValid())
        throw EQuorError(QStringLiteral("Validação da NFC-e sem relógio de referência"));
    const TElement root = ReadTree(pXml);
    const TNfce doc(root);
    std::vector<TRuleViolation> violations;
    for (const TRule& rule : kRules) {
        TFindings findings;
        rule.Check(doc, pContext, findings);
        for (TFinding& finding : findings)
            violations.push_back({finding.Code != 0 ? finding.Code : rule.Code, std::move(finding.Reason)});
    }
    return violations;
}

bool NeedsCardGroup(const QString& pTPag) {
    // Credit, debit and PIX: the authority wants to know how the money came in.
    return pTPag == QLatin1String("03") || pTPag == QLatin1String("04") || pTPag == QLatin1String("17");
}

void RequireValidNfce(const QByteArray& pXml, const TRuleContext& pContext) {
    const std::vector<TRuleViolation> violations = CheckNfce(pXml, pContext);
    if (!violations.empty())
        throw EQuorError(violations.front().Text());
}

}  // namespace NfceRules
