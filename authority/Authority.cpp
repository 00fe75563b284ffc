/*
 * Answers the NF-e web services locally. Handle maps a request path to one of six services, takes
 * the message out of the SOAP envelope, dispatches on its root element and wraps the answer in a
 * result envelope, or in a fault with status 404, 400 or 500. Each service runs AuthorityChecks
 * for its scope and builds the answer XML by string concatenation through the AuthorityAux
 * helpers. Decisions (documents, receipts, events, voidings) go into m_store, which later queries
 * read back. Every entry point that touches the store or the switches takes m_mutex, and Judge and
 * JudgeEvent run under their caller's lock.
 */
#include "authority/Authority.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "authority/AuthorityChecks.h"
#include "fiscal/AccessKey.h"
#include "fiscal/NfeXml.h"
#include "fiscal/Soap.h"
#include "util/QuorError.h"

namespace AuthorityAux {

const QString kNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
// The state whose code goes in an answer that has no document to take it from.
const QString kDefaultUf = QStringLiteral("35");

// The authority's clock as the manual writes it: Brasília's offset, which is
// the one the states' services answer with.
QString Timestamp(const QDateTime& pUtc) {
    // 15:00 UTC is written as 12:00:00 with the suffix -03:00 appended, on the same calendar day
    // or the day before.
    return pUtc.toOffsetFromUtc(-3 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00");
}

// A missing or unreadable element reads as an empty string rather than an error, and the callers'
// isEmpty defaults and Matching checks rely on that.
QString Field(const QByteArray& pXml, const char* pName) {
    try {
        return NfeXml::TextoDoElemento(pXml, pName);
    } catch (const EQuorError&) {
        return {};
    }
}

// The schema's strings take Latin-1 only: a rule's message may carry a typographic sign (the minus of a sum)
// that becomes its plain form.
QString Latin1(const QString& pText) {
    QString text = pText;
    for (QChar& c : text) {
        if (c.unicode() <= 0xFF)
            continue;
        // Characters at or below U+00FF are kept. For example, "10 − 2" becomes "10 - 2", and any
        // other character above U+00FF becomes '?'.
        c = c == QChar(0x2212) || c == QChar(0x2013) || c == QChar(0x2014) ? QLatin1Char('-') : QLatin1Char('?');
    }
    return text;
}

// An element with text, escaped; xMotivo is cut to the schema's 255.
QString Element(const char* pName, const QString& pText) {
    // The steps run in this order: simplified collapses runs of whitespace, left keeps 255
    // characters, and trimmed drops a space the cut may leave at the end. Escaping comes last, so
    // the 255 counts plain characters, not their &amp; forms.
    const QString text = qstrcmp(pName, "xMotivo") == 0 ? Latin1(pText).simplified().left(255).trimmed() : pText;
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(pName), text.toHtmlEscaped());
}

// The head every answer begins with: tpAmb, verAplic, then what the message puts between.
QString Head(int pEnvironment) {
    return Element("tpAmb", QString::number(pEnvironment)) +
           Element("verAplic", QString::fromLatin1(TAuthority::kVersion));
}

// Every root is opened in the portal namespace. The version defaults to 4.00, and event answers
// pass 1.00.
QString Open(const char* pRoot, const char* pVersion = "4.00") {
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"%3\">")
        .arg(QLatin1String(pRoot), kNamespace, QLatin1String(pVersion));
}

QString Close(const char* pRoot) {
    return QStringLiteral("</%1>").arg(QLatin1String(pRoot));
}

// The Id attribute and nProt appear only when a protocol was issued, and digVal only when a digest
// is given. A rejected document therefore gets an infProt with no Id.
QByteArray ProtNFe(int pEnvironment, const TAuthorityDocument& d, const QString& pDigest) {
    QString xml =
        Open("protNFe") +
        (d.Protocol.isEmpty() ? QStringLiteral("<infProt>") : QStringLiteral("<infProt Id=\"ID%1\">").arg(d.Protocol)) +
        Head(pEnvironment) + Element("chNFe", d.Key) + Element("dhRecbto", d.ReceivedAt);
    if (!d.Protocol.isEmpty())
        xml += Element("nProt", d.Protocol);
    if (!pDigest.isEmpty())
        xml += Element("digVal", pDigest);
    xml += Element("cStat", QString::number(d.Status)) + Element("xMotivo", d.Reason) + QStringLiteral("</infProt>") +
           Close("protNFe");
    return xml.toUtf8();
}

// A schema failure of a query message: the manual's code for it.
std::optional<QString> SchemaFailure(const QByteArray& pMessage, const char* pSchema) {
    try {
        NfeXml::ValidarSchema(pMessage, QString::fromLatin1(pSchema));
    } catch (const EQuorError& e) {
        // The validator's text is cut to 180 characters, so with the prefix and the closing
        // parenthesis the reason is about 212 characters and stays under xMotivo's 255.
        return QStringLiteral("Rejeição: Falha no schema XML (%1)").arg(e.Message().left(180));
    }
    return std::nullopt;
}

QString EnvironmentMismatch(const QString& pTpAmb, int pEnvironment) {
    return QStringLiteral("Rejeição: Ambiente informado diverge do Ambiente de recebimento (tpAmb %1, autorizador %2)")
        .arg(pTpAmb)
        .arg(pEnvironment);
}

struct TService {
    const char* Path;
    const char* Name;
    const char* Root;
};

// Path selects the service. Root is the element Soap::Message must find in the envelope, and
// Handle dispatches on it. Name is the service written into the answer envelope.
const TService kServices[] = {
    {"/NFeAutorizacao4", "NFeAutorizacao4", "enviNFe"},
    {"/NFeRetAutorizacao4", "NFeRetAutorizacao4", "consReciNFe"},
    {"/NFeConsultaProtocolo4", "NFeConsultaProtocolo4", "consSitNFe"},
    {"/NFeStatusServico4", "NFeStatusServico4", "consStatServ"},
    {"/NFeRecepcaoEvento4", "NFeRecepcaoEvento4", "envEvento"},
    {"/NFeInutilizacao4", "NFeInutilizacao4", "inutNFe"},
};

// The tpEvento that Situation reads as a cancellation of the document.
constexpr int kCancellation = 110111;

// A field of the message when it matches the schema's pattern, else empty: an answer that repeats a
// malformed field would itself fail its schema.
QString Matching(const QString& pText, const char* pPattern) {
    // The pattern is anchored at both ends, so "12345" and "1234567" both fail "[0-9]{6}" and both
    // give an empty string.
    const QRegularExpression pattern(QStringLiteral("^(?:%1)$").arg(QLatin1String(pPattern)));
    return pattern.match(pText).hasMatch() ? pText : QString();
}

// What the authority says of one evento.
struct TEventVerdict {
    int Status = 0;
    QString Reason;
    QString Protocol;  // nProt, only when registered
    QString RegisteredAt;
};

// The retEvento of the verdict (unsigned, as the schema allows); its own namespace declared, so that it can
// go whole into a procEventoNFe.
QByteArray RetEvento(int pEnvironment, const QString& pOrgao, const QByteArray& pEvento, const TEventVerdict& v) {
    // Each echoed field must match its pattern, and a failing one is left out rather than written
    // empty. nSeqEvento accepts 1 to 99, so "0" or "100" is dropped.
    const QString key = Matching(Field(pEvento, "chNFe"), "[0-9]{44}");
    const QString type = Matching(Field(pEvento, "tpEvento"), "[0-9]{6}");
    const QString sequence = Matching(Field(pEvento, "nSeqEvento"), "[1-9][0-9]?");
    QString xml = Open("retEvento", "1.00") +
                  (v.Protocol.isEmpty() ? QStringLiteral("<infEvento>")
                                        : QStringLiteral("<infEvento Id=\"ID%1\">").arg(v.Protocol)) +
                  Head(pEnvironment) + Element("cOrgao", pOrgao) + Element("cStat", QString::number(v.Status)) +
                  Element("xMotivo", v.Reason);
    if (!key.isEmpty())
        xml += Element("chNFe", key);
    if (!type.isEmpty())
        xml += Element("tpEvento", type);
    // xEvento appears only for a registered event, like the Id attribute and nProt.
    if (!v.Protocol.isEmpty())
        xml += Element("xEvento", QStringLiteral("Cancelamento"));
    if (!sequence.isEmpty())
        xml += Element("nSeqEvento", sequence);
    xml += Element("dhRegEvento", v.RegisteredAt);
    if (!v.Protocol.isEmpty())
        xml += Element("nProt", v.Protocol);
    return (xml + QStringLiteral("</infEvento>") + Close("retEvento")).toUtf8();
}

bool IsDenial(int pCode) {
    // Judge gives a forced rejection with one of these three codes a protocol number.
    return pCode == 110 || pCode == 301 || pCode == 302;
}

}  // namespace AuthorityAux

using namespace AuthorityAux;

// The store file lives in the data directory. The start deadline is kept separately so Reset can
// restore it after SetCancelDeadline.
TAuthority::TAuthority(const QString& pDataDir, int pEnvironment, int pCancelDeadlineMinutes)
    : m_environment(pEnvironment), m_store(QDir(pDataDir).filePath(QStringLiteral("autoridade.jsonl"))),
      m_startCancelDeadline(pCancelDeadlineMinutes), m_cancelDeadline(pCancelDeadlineMinutes) {}

TAuthority::TAnswer TAuthority::Handle(const QString& pPath, const QByteArray& pEnvelope) {
    const TService* service = nullptr;
    // There is no break, so the last matching path wins; the paths in kServices are all different.
    for (const TService& s : kServices)
        if (pPath == QLatin1String(s.Path))
            service = &s;
    // The unknown path is cut to 100 characters before it goes into the fault.
    if (!service)
        return {404, Soap::Fault(QStringLiteral("Serviço desconhecido: %1").arg(pPath.left(100))), false};
    QByteArray message;
    try {
        message = Soap::Message(pEnvelope, service->Root);
    } catch (const EQuorError& e) {
        return {400,
                Soap::Fault(QStringLiteral("Envelope SOAP sem %1 legível: %2")
                                .arg(QLatin1String(service->Root), e.Message().left(200))),
                false};
    }
    try {
        bool drop = false;
        QByteArray answer;
        // Status is the fallback because consStatServ is the only root left after these five
        // tests.
        if (qstrcmp(service->Root, "enviNFe") == 0)
            answer = Authorize(message, drop);
        else if (qstrcmp(service->Root, "consReciNFe") == 0)
            answer = ReceiptResult(message);
        else if (qstrcmp(service->Root, "consSitNFe") == 0)
            answer = Situation(message);
        else if (qstrcmp(service->Root, "envEvento") == 0)
            answer = Event(message, drop);
        else if (qstrcmp(service->Root, "inutNFe") == 0)
            answer = Void(message, drop);
        else
            answer = Status(message);
        // Only a 200 answer carries the drop flag; every fault answer carries false.
        return {200, Soap::Envelope(QString::fromLatin1(service->Name), answer, "nfeResultMsg"), drop};
    } catch (const EQuorError& e) {
        return {500, Soap::Fault(e.Message(), false), false};
    }
}

QByteArray TAuthority::Authorize(const QByteArray& pMessage, bool& pDrop) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // m_loseNext is read and cleared under the lock, so LoseNextAnswer applies to exactly one of
    // the next authorization, event or voiding messages, whichever arrives first.
    pDrop = m_loseNext;
    m_loseNext = false;

    AuthorityChecks::TSubject batch{pMessage, {}, {}, {}};
    const AuthorityChecks::TContext context{m_environment, now, &m_store};
    const QString uf = Field(pMessage, "cUF").isEmpty() ? kDefaultUf : Field(pMessage, "cUF");
    const QString head = Open("retEnviNFe") + Head(m_environment);
    // A batch-level failure is answered with its code and no protocol, and nothing is recorded.
    if (const auto failure = AuthorityChecks::FirstFailure(AuthorityChecks::TScope::Batch, batch, context))
        return (head + Element("cStat", QString::number(failure->Code)) + Element("xMotivo", failure->Reason) +
                Element("cUF", uf) + Element("dhRecbto", Timestamp(now)) + Close("retEnviNFe"))
            .toUtf8();

    const QByteArray nfe = NfeXml::Elemento(pMessage, "NFe");
    // With the switch on, the batch is asynchronous whatever indSinc says. With it off, only
    // indSinc "0" makes it asynchronous, and any other or missing value is answered at once.
    const bool async = m_async || Field(pMessage, "indSinc") == QLatin1String("0");
    if (!async) {
        // The synchronous answer is always 104 and embeds the document's protNFe whatever its
        // verdict, so a rejected document still arrives inside a processed batch.
        const TAuthorityDocument judged = Judge(pMessage, nfe, now, QString());
        return (head + Element("cStat", QStringLiteral("104")) + Element("xMotivo", QStringLiteral("Lote processado")) +
                Element("cUF", uf) + Element("dhRecbto", Timestamp(now)) + QString::fromUtf8(judged.ProtNFe) +
                Close("retEnviNFe"))
            .toUtf8();
    }
    // The batch is judged at once; its result waits for the receipt's query.
    TAuthorityReceipt receipt{m_store.NextReceipt(uf, now.date().year()), uf, Timestamp(now), {}};
    receipt.Keys << Judge(pMessage, nfe, now, receipt.Number).Key;
    m_store.Record(receipt);
    return (head + Element("cStat", QStringLiteral("103")) +
            Element("xMotivo", QStringLiteral("Lote recebido com sucesso")) + Element("cUF", uf) +
            Element("dhRecbto", receipt.ReceivedAt) + QStringLiteral("<infRec>") + Element("nRec", receipt.Number) +
            Element("tMed", QStringLiteral("1")) + QStringLiteral("</infRec>") + Close("retEnviNFe"))
        .toUtf8();
}

TAuthorityDocument TAuthority::Judge(const QByteArray& pBatch, const QByteArray& pNfe, const QDateTime& pNow,
                                     const QString& pReceipt) {
    AuthorityChecks::TSubject subject{pBatch, pNfe, {}, {}};
    const AuthorityChecks::TContext context{m_environment, pNow, &m_store};
    const std::optional<AuthorityChecks::TRejection> failure =
        AuthorityChecks::FirstFailure(AuthorityChecks::TScope::Document, subject, context);

    TAuthorityDocument d;
    const QByteArray infNFe = NfeXml::Elemento(pNfe, "infNFe");
    // "Id=\"NFe" is 7 characters, so mid(at + 7, 44) takes the 44 characters after it. A missing
    // Id leaves the key empty, which fails IsValid below.
    const qsizetype at = infNFe.indexOf("Id=\"NFe");
    d.Key = at < 0 ? QString() : QString::fromLatin1(infNFe.mid(at + 7, 44));
    if (AccessKey::IsValid(d.Key)) {
        const TAccessKeyFields fields = AccessKey::Parse(d.Key);
        d.Cnpj = fields.Cnpj;
        d.Model = fields.Model;
        d.Series = fields.Series;
        d.Number = fields.Number;
    } else {
        // Without a valid key, the identification comes from the XML, and a missing number field
        // reads as 0.
        d.Cnpj = Field(NfeXml::Elemento(pNfe, "emit"), "CNPJ");
        d.Model = Field(pNfe, "mod").toInt();
        d.Series = Field(pNfe, "serie").toInt();
        d.Number = Field(pNfe, "nNF").toInt();
    }
    d.ReceivedAt = Timestamp(pNow);
    d.Receipt = pReceipt;
    const QString uf = Field(pNfe, "cUF").isEmpty() ? kDefaultUf : Field(pNfe, "cUF");
    if (failure) {
        d.Status = failure->Code;
        d.Reason = failure->Reason;
    } else if (m_rejectNext != 0) {
        d.Status = m_rejectNext;
        d.Reason = AuthorityChecks::WordingOf(m_rejectNext);
        // A denial is a decision on the document: it has a protocol, and its number is spent.
        if (IsDenial(m_rejectNext))
            d.Protocol = m_store.NextProtocol(uf, pNow.date().year());
        m_rejectNext = 0;
    } else {
        d.Status = 100;
        d.Reason = QStringLiteral("Autorizado o uso da NF-e");
        // Only an authorization or a denial takes a protocol number from the store's per-UF,
        // per-year sequence; a failed check leaves Protocol empty.
        d.Protocol = m_store.NextProtocol(uf, pNow.date().year());
    }
    // The digest is the document's only once its signature holds.
    const QString digest = subject.Signature.Valid ? subject.Signature.DigestValue : QString();
    // A document sent again keeps its first answer in the base: this one is answered, not kept.
    const bool duplicate = failure && (failure->Code == 204 || failure->Code == 205);
    d.ProtNFe = ProtNFe(m_environment, d, digest);
    // Every verdict except the two duplicate codes is recorded, rejections included.
    if (!duplicate)
        m_store.Record(d);
    return d;
}

QByteArray TAuthority::ReceiptResult(const QByteArray& pMessage) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString number = Field(pMessage, "nRec");
    const TAuthorityReceipt* receipt = m_store.Receipt(number);
    const auto answer = [&](int pCode, const QString& pReason, const QString& pProtocols) {
        // A receipt number is echoed only when it has 15 characters and reads as a positive
        // number; anything else, empty included, becomes fifteen zeros.
        const bool readable = number.size() == 15 && number.toLongLong() > 0;
        return (Open("retConsReciNFe") + Head(m_environment) +
                Element("nRec", readable ? number : QString(15, QLatin1Char('0'))) +
                Element("cStat", QString::number(pCode)) + Element("xMotivo", pReason) +
                Element("cUF", receipt ? receipt->Uf : kDefaultUf) + Element("dhRecbto", Timestamp(now)) + pProtocols +
                Close("retConsReciNFe"))
            .toUtf8();
    };
    // The checks run in this order: schema (215), then environment (252), then receipt lookup
    // (106).
    if (const auto schema = SchemaFailure(pMessage, "consReciNFe_v4.00.xsd"))
        return answer(215, *schema, {});
    if (Field(pMessage, "tpAmb") != QString::number(m_environment))
        return answer(252, EnvironmentMismatch(Field(pMessage, "tpAmb"), m_environment), {});
    if (!receipt)
        return answer(106, QStringLiteral("Lote não localizado"), {});
    QString protocols;
    // A key with no stored document is skipped, so the answer holds only the protNFe elements
    // found.
    for (const QString& key : receipt->Keys)
        if (const TAuthorityDocument* d = m_store.ByKey(key))
            protocols += QString::fromUtf8(d->ProtNFe);
    return answer(104, QStringLiteral("Lote processado"), protocols);
}

QByteArray TAuthority::Situation(const QByteArray& pMessage) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString key = Field(pMessage, "chNFe");
    // The first two characters of a 44-character key give the cUF; for example, a key starting
    // "41" answers with cUF 41.
    const QString uf = key.size() == 44 ? key.left(2) : kDefaultUf;
    const auto answer = [&](int pCode, const QString& pReason, const QByteArray& pProtocol) {
        return (Open("retConsSitNFe") + Head(m_environment) + Element("cStat", QString::number(pCode)) +
                Element("xMotivo", pReason) + Element("cUF", uf) + Element("dhRecbto", Timestamp(now)) +
                Element("chNFe", key.size() == 44 ? key : QString(44, QLatin1Char('0'))) +
                QString::fromUtf8(pProtocol) + Close("retConsSitNFe"))
            .toUtf8();
    };
    if (const auto schema = SchemaFailure(pMessage, "consSitNFe_v4.00.xsd"))
        return answer(215, *schema, {});
    if (Field(pMessage, "tpAmb") != QString::number(m_environment))
        return answer(252, EnvironmentMismatch(Field(pMessage, "tpAmb"), m_environment), {});
    // Key validity is checked only after schema and environment, so a malformed key in a bad
    // envelope reports 215 first.
    if (!AccessKey::IsValid(key))
        return answer(236, QStringLiteral("Rejeição: Chave de Acesso inválida (Dígito Verificador)"), {});
    // Only a decision (authorized or denied) is in the base; a rejected document never entered it.
    const TAuthorityDocument* d = m_store.ByKey(key);
    // A stored document whose SpentNumber is false is answered as absent, the same as no document
    // at all.
    if (!d || !d->SpentNumber())
        return answer(217, QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"), {});
    // The document's events follow its protocol; a cancellation is what the document now is.
    QByteArray protocols = d->ProtNFe;
    int status = d->Status;
    QString reason = d->Reason;
    for (const TAuthorityEvent& e : m_store.EventsOf(key)) {
        protocols += "<procEventoNFe versao=\"1.00\">" + e.Evento + e.RetEvento + "</procEventoNFe>";
        if (e.Type == kCancellation) {
            // A cancellation registered late (155) makes the situation 151, and any other
            // cancellation makes it 101. With several, the last one in EventsOf's order decides.
            status = e.Status == 155 ? 151 : 101;
            reason = e.Status == 155 ? QStringLiteral("Cancelamento de NF-e homologado fora de prazo")
                                     : QStringLiteral("Cancelamento de NF-e homologado");
        }
    }
    return answer(status, reason, protocols);
}

QByteArray TAuthority::Event(const QByteArray& pMessage, bool& pDrop) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    pDrop = m_loseNext;
    m_loseNext = false;
    const QString orgao = Matching(Field(pMessage, "cOrgao"), "[0-9]{2}");
    const QString head =
        Open("retEnvEvento", "1.00") +
        Element("idLote", Matching(Field(pMessage, "idLote"), "[0-9]{1,15}").isEmpty() ? QStringLiteral("0")
                                                                                       : Field(pMessage, "idLote")) +
        Head(m_environment) + Element("cOrgao", orgao.isEmpty() ? kDefaultUf : orgao);
    AuthorityChecks::TSubject batch{pMessage, {}, {}, {}};
    const AuthorityChecks::TContext context{m_environment, now, &m_store, m_cancelDeadline, m_acceptLate};
    // A batch-level failure judges no evento and records nothing.
    if (const auto failure = AuthorityChecks::FirstFailure(AuthorityChecks::TScope::EventBatch, batch, context))
        return (head + Element("cStat", QString::number(failure->Code)) + Element("xMotivo", failure->Reason) +
                Close("retEnvEvento"))
            .toUtf8();
    QByteArray answers;
    // Each evento child is judged on its own and answered in its own retEvento, in order; a
    // rejected one does not stop the others.
    for (const QByteArray& evento : NfeXml::Filhos(pMessage, "evento"))
        answers += JudgeEvent(pMessage, evento, now);
    return (head + Element("cStat", QStringLiteral("128")) +
            Element("xMotivo", QStringLiteral("Lote de Evento Processado")))
               .toUtf8() +
           answers + Close("retEnvEvento").toUtf8();
}

// Called only from Event, which already holds m_mutex.
QByteArray TAuthority::JudgeEvent(const QByteArray& pEnvelope, const QByteArray& pEvento, const QDateTime& pNow) {
    AuthorityChecks::TSubject subject{pEnvelope, pEvento, {}, {}};
    const AuthorityChecks::TContext context{m_environment, pNow, &m_store, m_cancelDeadline, m_acceptLate};
    const std::optional<AuthorityChecks::TRejection> failure =
        AuthorityChecks::FirstFailure(AuthorityChecks::TScope::Event, subject, context);
    const QString orgao = Field(pEvento, "cOrgao");
    TEventVerdict verdict;
    verdict.RegisteredAt = Timestamp(pNow);
    if (failure) {
        verdict.Status = failure->Code;
        verdict.Reason = failure->Reason;
        // A rejected event is answered but not recorded, and takes no protocol.
        return RetEvento(m_environment, orgao, pEvento, verdict);
    }
    // The subject's Late flag, as left by the checks, chooses between 155 and 135.
    verdict.Status = subject.Late ? 155 : 135;
    verdict.Reason = subject.Late ? QStringLiteral("Cancelamento homologado fora de prazo")
                                  : QStringLiteral("Evento registrado e vinculado a NF-e");
    // The protocol sequence is keyed by the raw cOrgao of this evento, not by the matched value
    // used in the batch head.
    verdict.Protocol = m_store.NextEventProtocol(orgao, pNow.date().year());
    TAuthorityEvent registered;
    registered.Key = Field(pEvento, "chNFe");
    registered.Type = Field(pEvento, "tpEvento").toInt();
    registered.Sequence = Field(pEvento, "nSeqEvento").toInt();
    registered.Status = verdict.Status;
    registered.Protocol = verdict.Protocol;
    registered.RegisteredAt = verdict.RegisteredAt;
    registered.Evento = pEvento;
    // The stored RetEvento is the same bytes returned here, so Situation later repeats exactly
    // this answer inside procEventoNFe.
    registered.RetEvento = RetEvento(m_environment, orgao, pEvento, verdict);
    m_store.Record(registered);
    return registered.RetEvento;
}

QByteArray TAuthority::Void(const QByteArray& pMessage, bool& pDrop) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    pDrop = m_loseNext;
    m_loseNext = false;
    // The whole message fills both the batch slot and the document slot, since inutNFe carries a
    // single request.
    AuthorityChecks::TSubject subject{pMessage, pMessage, {}, {}};
    const AuthorityChecks::TContext context{m_environment, now, &m_store};
    const std::optional<AuthorityChecks::TRejection> failure =
        AuthorityChecks::FirstFailure(AuthorityChecks::TScope::Voiding, subject, context);
    // A cUF that is not exactly two digits is replaced by the default, both for the protocol
    // sequence and in the answer.
    const QString uf = Matching(Field(pMessage, "cUF"), "[0-9]{2}");
    TAuthorityVoiding voiding;
    voiding.ReceivedAt = Timestamp(now);
    if (!failure) {
        voiding.Cnpj = Field(pMessage, "CNPJ");
        voiding.Model = Field(pMessage, "mod").toInt();
        voiding.Series = Field(pMessage, "serie").toInt();
        voiding.From = Field(pMessage, "nNFIni").toInt();
        voiding.To = Field(pMessage, "nNFFin").toInt();
        voiding.Protocol = m_store.NextVoidingProtocol(uf.isEmpty() ? kDefaultUf : uf, now.date().year());
    }
    // The range is echoed only when it was read as the schema has it.
    QString xml = Open("retInutNFe") +
                  (voiding.Protocol.isEmpty() ? QStringLiteral("<infInut>")
                                              : QStringLiteral("<infInut Id=\"ID%1\">").arg(voiding.Protocol)) +
                  Head(m_environment) + Element("cStat", failure ? QString::number(failure->Code) : "102") +
                  Element("xMotivo", failure ? failure->Reason : QStringLiteral("Inutilização de número homologado")) +
                  Element("cUF", uf.isEmpty() ? kDefaultUf : uf);
    // On success the numbers are echoed as parsed, so a serie of "001" is written as "1"; ano is
    // echoed as received.
    if (!failure)
        xml += Element("ano", Field(pMessage, "ano")) + Element("CNPJ", voiding.Cnpj) +
               Element("mod", QString::number(voiding.Model)) + Element("serie", QString::number(voiding.Series)) +
               Element("nNFIni", QString::number(voiding.From)) + Element("nNFFin", QString::number(voiding.To));
    xml += Element("dhRecbto", voiding.ReceivedAt);
    if (!failure)
        xml += Element("nProt", voiding.Protocol);
    const QByteArray answer = (xml + QStringLiteral("</infInut>") + Close("retInutNFe")).toUtf8();
    // Only a homologated voiding is recorded, together with its request and answer.
    if (!failure) {
        voiding.InutNFe = pMessage;
        voiding.RetInutNFe = answer;
        m_store.Record(voiding);
    }
    return answer;
}

QByteArray TAuthority::Status(const QByteArray& pMessage) {
    // No lock is taken here: the method reads only m_environment, which the constructor sets and
    // no other method changes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString requested = Field(pMessage, "cUF");
    // cUF is echoed only when it is two characters long.
    const QString uf = requested.size() == 2 ? requested : kDefaultUf;
    const auto answer = [&](int pCode, const QString& pReason) {
        return (Open("retConsStatServ") + Head(m_environment) + Element("cStat", QString::number(pCode)) +
                Element("xMotivo", pReason) + Element("cUF", uf) + Element("dhRecbto", Timestamp(now)) +
                Element("tMed", QStringLiteral("1")) + Close("retConsStatServ"))
            .toUtf8();
    };
    if (const auto schema = SchemaFailure(pMessage, "consStatServ_v4.00.xsd"))
        return answer(215, *schema);
    if (Field(pMessage, "tpAmb") != QString::number(m_environment))
        return answer(252, EnvironmentMismatch(Field(pMessage, "tpAmb"), m_environment));
    return answer(107, QStringLiteral("Serviço em Operação"));
}

// The async switch stays on until it is changed again or Reset runs.
void TAuthority::SetAsync(bool pAsync) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_async = pAsync;
}

// The code waits until a document passes every check, and Judge then spends it; 0 means no forced
// rejection.
void TAuthority::RejectNext(int pCode) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_rejectNext = pCode;
}

// Spent by the next authorization, event or voiding message, whichever arrives first.
void TAuthority::LoseNextAnswer() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_loseNext = true;
}

// Passed to the event checks through their context on each later event message; Reset restores the
// constructor's value.
void TAuthority::SetCancelDeadline(int pMinutes) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_cancelDeadline = pMinutes;
}

void TAuthority::AcceptLateCancellation(bool pAccept) {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_acceptLate = pAccept;
}

// Empties the store and returns every switch to its starting value, the deadline included.
void TAuthority::Reset() {
    const std::lock_guard<std::mutex> guard(m_mutex);
    m_store.Reset();
    m_async = false;
    m_rejectNext = 0;
    m_loseNext = false;
    m_cancelDeadline = m_startCancelDeadline;
    m_acceptLate = false;
}

QByteArray TAuthority::SwitchesJson() const {
    const std::lock_guard<std::mutex> guard(m_mutex);
    return QJsonDocument(QJsonObject{{"async", m_async},
                                     {"reject", m_rejectNext},
                                     {"loseAnswer", m_loseNext},
                                     {"cancelDeadline", m_cancelDeadline},
                                     {"lateCancel", m_acceptLate}})
        .toJson(QJsonDocument::Compact);
}

// nProtNFe is the nProt quoted inside the event request, not the event's own protocol.
QByteArray TAuthority::StateJson() const {
    const std::lock_guard<std::mutex> guard(m_mutex);
    QJsonArray documents;
    for (const TAuthorityDocument& d : m_store.Documents())
        documents.append(QJsonObject{{"chNFe", d.Key},
                                     {"nNF", d.Number},
                                     {"serie", d.Series},
                                     {"cStat", d.Status},
                                     {"xMotivo", d.Reason},
                                     {"nProt", d.Protocol}});
    QJsonArray voidings;
    for (const TAuthorityVoiding& v : m_store.Voidings())
        voidings.append(QJsonObject{{"serie", v.Series}, {"nNFIni", v.From}, {"nNFFin", v.To}, {"nProt", v.Protocol}});
    QJsonArray events;
    for (const TAuthorityEvent& e : m_store.Events())
        events.append(QJsonObject{{"chNFe", e.Key},
                                  {"tpEvento", e.Type},
                                  {"nSeqEvento", e.Sequence},
                                  {"cStat", e.Status},
                                  {"nProt", e.Protocol},
                                  {"nProtNFe", Field(e.Evento, "nProt")}});
    return QJsonDocument(QJsonObject{{"documentos", documents}, {"eventos", events}, {"inutilizacoes", voidings}})
        .toJson(QJsonDocument::Compact);
}
