#include "authority/AuthorityChecks.h"

#include "authority/AuthorityStore.h"
#include "fiscal/AccessKey.h"
#include "util/QuorError.h"

namespace AuthorityChecks {

namespace {

QString Field(const QByteArray& pXml, const char* pName) {
    try {
        return NfeXml::TextoDoElemento(pXml, pName);
    } catch (const EQuorError&) {
        return {};
    }
}

QString KeyOf(const QByteArray& pNfe) {
    try {
        const QByteArray infNFe = NfeXml::Elemento(pNfe, "infNFe");
        const int at = infNFe.indexOf("Id=\"NFe");
        return at < 0 ? QString() : QString::fromLatin1(infNFe.mid(at + 7, 44));
    } catch (const EQuorError&) {
        return {};
    }
}

// Who signs for the document: the invoice's issuer (emit's CNPJ, the first of the document: ide has none),
// or the author of an event (infEvento's own CNPJ).
QString IssuerCnpj(const QByteArray& pNfe) {
    try {
        const QByteArray issuer = NfeXml::Elemento(pNfe, "emit");
        return NfeXml::TextoDoElemento(issuer.isEmpty() ? pNfe : issuer, "CNPJ");
    } catch (const EQuorError&) {
        return {};
    }
}

std::optional<TRejection> Fail(int pCode, const QString& pDetail) {
    return TRejection{pCode, QStringLiteral("Rejeição: %1").arg(pDetail)};
}

std::optional<TRejection> CheckBatchSchema(TSubject& s, const TContext&) {
    try {
        NfeXml::ValidarSchema(s.Batch, QStringLiteral("enviNFe_v4.00.xsd"));
    } catch (const EQuorError& e) {
        return Fail(225, QStringLiteral("Falha no Schema XML do lote de NFe (%1)").arg(e.Message().left(180)));
    }
    return std::nullopt;
}

// A synchronous answer carries one protocol. The tills send one NFe per batch, and so this authority takes
// one only: a batch of several by receipt is refused as uncatalogued (999).
std::optional<TRejection> CheckOneDocument(TSubject& s, const TContext&) {
    const qsizetype documents = s.Batch.count("<NFe ") + s.Batch.count("<NFe>") + s.Batch.count(":NFe ");
    if (documents <= 1)
        return std::nullopt;
    if (Field(s.Batch, "indSinc") == QLatin1String("1"))
        return Fail(452, QStringLiteral("Solicitada resposta síncrona para Lote com mais de uma NF-e (indSinc=1)"));
    return Fail(999, QStringLiteral("Erro não catalogado (o autorizador local aceita uma NF-e por lote)"));
}

std::optional<TRejection> CheckEnvironment(TSubject& s, const TContext& c) {
    const QString tpAmb = Field(s.Nfe, "tpAmb");
    if (tpAmb != QString::number(c.Environment))
        return Fail(252, QStringLiteral("Ambiente informado diverge do Ambiente de recebimento (tpAmb %1, autorizador "
                                        "%2)")
                             .arg(tpAmb)
                             .arg(c.Environment));
    return std::nullopt;
}

std::optional<TRejection> CheckSignature(TSubject& s, const TContext&) {
    s.Signature = NfeXml::VerifySignature(s.Nfe);
    if (!s.Signature.Valid)
        return Fail(297, QStringLiteral("Assinatura difere do calculado (%1)").arg(s.Signature.Reason.left(150)));
    return std::nullopt;
}

// The certificate belongs to the issuer's company: any establishment of it (the first eight digits).
std::optional<TRejection> CheckCertificateCnpj(TSubject& s, const TContext&) {
    const QString issuer = IssuerCnpj(s.Nfe);
    if (s.Signature.Cnpj.size() != 14 || issuer.left(8) != s.Signature.Cnpj.left(8))
        return Fail(213, QStringLiteral("CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital (emitente "
                                        "%1, certificado %2)")
                             .arg(issuer, s.Signature.Cnpj.isEmpty() ? QStringLiteral("sem CNPJ") : s.Signature.Cnpj));
    return std::nullopt;
}

// An offline invoice's QR code of version 3 carries the issuer's signature of its fields: the consumer's
// proof, before the authority knew the invoice, that the issuer made it with this day, total and recipient.
std::optional<TRejection> CheckOfflineQrSignature(TSubject& s, const TContext&) {
    const QString qr = Field(s.Nfe, "qrCode");
    const qsizetype at = qr.indexOf(QLatin1String("?p="));
    const QStringList fields = at < 0 ? QStringList() : qr.mid(at + 3).split(QLatin1Char('|'));
    if (Field(s.Nfe, "tpEmis") != QLatin1String("9") || fields.size() != 8 || fields.at(1) != QLatin1String("3"))
        return std::nullopt;
    const QString signedText = fields.mid(0, 7).join(QLatin1Char('|'));
    const QString key = KeyOf(s.Nfe);
    const QString day = Field(s.Nfe, "dhEmi").mid(8, 2);
    if (fields.at(0) != key || fields.at(3) != day || fields.at(4) != Field(s.Nfe, "vNF") ||
        !NfeXml::ConfereAssinaturaTexto(s.Nfe, signedText.toUtf8(), QByteArray::fromBase64(fields.at(7).toLatin1())))
        return Fail(464, QStringLiteral("Código de Hash no QR-Code difere do calculado (assinatura do QR Code "
                                        "offline não confere com a NFC-e)"));
    return std::nullopt;
}

// The content rules are the till's own table (NfceRules), run once per document.
const std::vector<NfceRules::TRuleViolation>& ContentFindings(TSubject& s, const TContext& c) {
    if (!s.ContentFindings) {
        try {
            s.ContentFindings = NfceRules::CheckNfce(s.Nfe, NfceRules::TRuleContext{c.Now, 5});
        } catch (const EQuorError& e) {
            // "Rejeição 243: ..." for bytes that are no NFe: the code leads the message.
            const int code = e.Message().section(QLatin1Char(' '), 1, 1).remove(QLatin1Char(':')).toInt();
            s.ContentFindings = {{code != 0 ? code : 225, e.Message()}};
        }
    }
    return *s.ContentFindings;
}

template <int Code>
std::optional<TRejection> CheckContentCode(TSubject& s, const TContext& c) {
    for (const NfceRules::TRuleViolation& v : ContentFindings(s, c))
        if (v.Code == Code)
            return Fail(v.Code, v.Message);
    return std::nullopt;
}

std::optional<TRejection> CheckContent(TSubject& s, const TContext& c) {
    const std::vector<NfceRules::TRuleViolation>& findings = ContentFindings(s, c);
    if (findings.empty())
        return std::nullopt;
    return Fail(findings.front().Code, findings.front().Message);
}

std::optional<TRejection> CheckDuplicateKey(TSubject& s, const TContext& c) {
    const TAuthorityDocument* kept = c.Store->ByKey(KeyOf(s.Nfe));
    if (!kept || !kept->SpentNumber())
        return std::nullopt;
    if (kept->Status == 100)
        return Fail(204,
                    QStringLiteral("Duplicidade de NF-e [nProt:%1][dhAut:%2]").arg(kept->Protocol, kept->ReceivedAt));
    return TRejection{205, QStringLiteral("NF-e está denegada na base de dados da SEFAZ [nProt:%1][dhDeneg:%2]")
                               .arg(kept->Protocol, kept->ReceivedAt)};
}

std::optional<TRejection> CheckNumberSpent(TSubject& s, const TContext& c) {
    const QString key = KeyOf(s.Nfe);
    if (!AccessKey::IsValid(key))
        return std::nullopt;
    const TAccessKeyFields f = AccessKey::Parse(key);
    const TAuthorityDocument* kept = c.Store->ByNumber(f.Cnpj, f.Model, f.Series, f.Number);
    if (!kept || kept->Key == key)
        return std::nullopt;
    return Fail(539, QStringLiteral("Duplicidade de NF-e, com diferença na Chave de Acesso [chNFe:%1][nProt:%2]")
                         .arg(kept->Key, kept->Protocol));
}

// A number the issuer voided is no longer the issuer's to use.
std::optional<TRejection> CheckNumberVoided(TSubject& s, const TContext& c) {
    const QString key = KeyOf(s.Nfe);
    if (!AccessKey::IsValid(key))
        return std::nullopt;
    const TAccessKeyFields f = AccessKey::Parse(key);
    const TAuthorityVoiding* voided = c.Store->VoidingOf(f.Cnpj, f.Model, f.Series, f.Number);
    if (!voided)
        return std::nullopt;
    return Fail(206, QStringLiteral("NF-e já está inutilizada na Base de dados da SEFAZ [nProt:%1][dhInut:%2]")
                         .arg(voided->Protocol, voided->ReceivedAt));
}

// ---------------------------------------------------------------- events

std::optional<TRejection> CheckEventSchema(TSubject& s, const TContext&) {
    try {
        NfeXml::ValidarSchema(s.Batch, QStringLiteral("envEventoCancNFe_v1.00.xsd"));
    } catch (const EQuorError& e) {
        return Fail(215, QStringLiteral("Falha no schema XML (%1)").arg(e.Message().left(180)));
    }
    return std::nullopt;
}

std::optional<TRejection> CheckEventKeyDigit(TSubject& s, const TContext&) {
    if (AccessKey::IsValid(Field(s.Nfe, "chNFe")))
        return std::nullopt;
    return Fail(236, QStringLiteral("Chave de Acesso inválida (Dígito Verificador)"));
}

// Only the issuer cancels its own invoice: the event's author is the company the key names.
std::optional<TRejection> CheckEventAuthor(TSubject& s, const TContext&) {
    const QString author = Field(s.Nfe, "CNPJ");
    const QString issuer = AccessKey::Parse(Field(s.Nfe, "chNFe")).Cnpj;
    if (author == issuer)
        return std::nullopt;
    return Fail(
        574, QStringLiteral("O autor do evento diverge do emissor da NF-e (autor %1, emissor %2)").arg(author, issuer));
}

// The document of the event, in the base with a protocol: authorized or denied.
const TAuthorityDocument* EventDocument(const TSubject& s, const TContext& c) {
    const TAuthorityDocument* d = c.Store->ByKey(Field(s.Nfe, "chNFe"));
    return d && d->SpentNumber() ? d : nullptr;
}

std::optional<TRejection> CheckEventKeyKnown(TSubject& s, const TContext& c) {
    if (EventDocument(s, c))
        return std::nullopt;
    return Fail(494, QStringLiteral("Chave de Acesso inexistente"));
}

std::optional<TRejection> CheckEventNotDenied(TSubject& s, const TContext& c) {
    const TAuthorityDocument* d = EventDocument(s, c);
    if (d->Status == 100)
        return std::nullopt;
    return TRejection{205, QStringLiteral("NF-e está denegada na base de dados da SEFAZ [nProt:%1][dhDeneg:%2]")
                               .arg(d->Protocol, d->ReceivedAt)};
}

std::optional<TRejection> CheckEventProtocol(TSubject& s, const TContext& c) {
    if (Field(s.Nfe, "nProt") == EventDocument(s, c)->Protocol)
        return std::nullopt;
    return Fail(222, QStringLiteral("Protocolo de Autorização de Uso difere do cadastrado"));
}

std::optional<TRejection> CheckEventDuplicate(TSubject& s, const TContext& c) {
    const int type = Field(s.Nfe, "tpEvento").toInt();
    const int sequence = Field(s.Nfe, "nSeqEvento").toInt();
    for (const TAuthorityEvent& e : c.Store->EventsOf(Field(s.Nfe, "chNFe")))
        if (e.Type == type && e.Sequence == sequence)
            return Fail(573, QStringLiteral("Duplicidade de Evento [nProt:%1]").arg(e.Protocol));
    return std::nullopt;
}

std::optional<TRejection> CheckNotCancelled(TSubject& s, const TContext& c) {
    for (const TAuthorityEvent& e : c.Store->EventsOf(Field(s.Nfe, "chNFe")))
        if (e.Type == 110111)
            return Fail(218, QStringLiteral("NF-e já está cancelada na base de dados da SEFAZ [nProt:%1][dhCanc:%2]")
                                 .arg(e.Protocol, e.RegisteredAt));
    return std::nullopt;
}

// The deadline runs from the authorization, by the authority's clock; a deadline of 0 takes no cancellation.
std::optional<TRejection> CheckCancelDeadline(TSubject& s, const TContext& c) {
    const QDateTime authorized = QDateTime::fromString(EventDocument(s, c)->ReceivedAt, Qt::ISODate);
    if (!authorized.isValid() || c.Now < authorized.addSecs(qint64(c.CancelDeadlineMinutes) * 60))
        return std::nullopt;
    if (c.AcceptLateCancellation) {
        s.Late = true;
        return std::nullopt;
    }
    return Fail(501, QStringLiteral("Prazo de cancelamento superior ao previsto na Legislação (%1 minutos)")
                         .arg(c.CancelDeadlineMinutes));
}

// ---------------------------------------------------------------- voiding

struct TVoidedRange {
    QString Cnpj;
    int Model = 0;
    int Series = 0;
    int From = 0;
    int To = 0;
};

TVoidedRange RangeOf(const TSubject& s) {
    return {Field(s.Nfe, "CNPJ"), Field(s.Nfe, "mod").toInt(), Field(s.Nfe, "serie").toInt(),
            Field(s.Nfe, "nNFIni").toInt(), Field(s.Nfe, "nNFFin").toInt()};
}

std::optional<TRejection> CheckVoidingSchema(TSubject& s, const TContext&) {
    try {
        NfeXml::ValidarSchema(s.Batch, QStringLiteral("inutNFe_v4.00.xsd"));
    } catch (const EQuorError& e) {
        return Fail(215, QStringLiteral("Falha no schema XML (%1)").arg(e.Message().left(180)));
    }
    return std::nullopt;
}

// The Id repeats the fields it names: UF, year, CNPJ, model, series and range.
std::optional<TRejection> CheckVoidingId(TSubject& s, const TContext&) {
    const QByteArray infInut = NfeXml::Elemento(s.Nfe, "infInut");
    const qsizetype at = infInut.indexOf("Id=\"ID");
    const QString id = at < 0 ? QString() : QString::fromLatin1(infInut.mid(at + 6, 41));
    const TVoidedRange r = RangeOf(s);
    const QString expected = Field(s.Nfe, "cUF") + Field(s.Nfe, "ano") + r.Cnpj + QString::number(r.Model) +
                             QString::number(r.Series).rightJustified(3, QLatin1Char('0')) +
                             QString::number(r.From).rightJustified(9, QLatin1Char('0')) +
                             QString::number(r.To).rightJustified(9, QLatin1Char('0'));
    if (id == expected)
        return std::nullopt;
    return Fail(
        225,
        QStringLiteral("Falha no Schema XML (o Id %1 não corresponde aos campos, esperado ID%2)").arg(id, expected));
}

// Numbers of the current year, or of a past one since the NF-e began.
std::optional<TRejection> CheckVoidingYear(TSubject& s, const TContext& c) {
    const int year = 2000 + Field(s.Nfe, "ano").toInt();
    if (year > c.Now.date().year())
        return Fail(453, QStringLiteral("Ano de inutilização não pode ser superior ao Ano atual"));
    if (year < 2006)
        return Fail(454, QStringLiteral("Ano de inutilização não pode ser inferior a 2006"));
    return std::nullopt;
}

std::optional<TRejection> CheckVoidingRangeOrder(TSubject& s, const TContext&) {
    const TVoidedRange r = RangeOf(s);
    if (r.From <= r.To)
        return std::nullopt;
    return Fail(224, QStringLiteral("A faixa inicial é maior que a faixa final (%1 > %2)").arg(r.From).arg(r.To));
}

std::optional<TRejection> CheckVoidingUnused(TSubject& s, const TContext& c) {
    const TVoidedRange r = RangeOf(s);
    const std::optional<int> spent = c.Store->SpentIn(r.Cnpj, r.Model, r.Series, r.From, r.To);
    if (!spent)
        return std::nullopt;
    return Fail(241, QStringLiteral("Um número da faixa já foi utilizado (nNF %1)").arg(*spent));
}

std::optional<TRejection> CheckVoidingNotVoided(TSubject& s, const TContext& c) {
    const TVoidedRange r = RangeOf(s);
    for (const TAuthorityVoiding& v : c.Store->Voidings())
        if (v.Cnpj == r.Cnpj && v.Model == r.Model && v.Series == r.Series && v.From <= r.To && r.From <= v.To)
            return Fail(256, QStringLiteral("Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ "
                                            "[nProt:%1]")
                                 .arg(v.Protocol));
    return std::nullopt;
}

const std::vector<TRow> kRows = {
    // A batch the schema refuses is answered as a batch: no document in it is read.
    {225, "Rejeição: Falha no Schema XML do lote de NFe", TScope::Batch, CheckBatchSchema},
    {452, "Rejeição: Solicitada resposta síncrona para Lote com mais de uma NF-e (indSinc=1)", TScope::Batch,
     CheckOneDocument},
    // A test invoice never reaches production, nor a real one homologation.
    {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento", TScope::Document, CheckEnvironment},
    // The signature first, so that every later row judges what the issuer signed.
    {297, "Rejeição: Assinatura difere do calculado", TScope::Document, CheckSignature},
    {213, "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital", TScope::Document,
     CheckCertificateCnpj},
    // The key names the invoice everywhere: its fields, then its check digit.
    {502, "Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes",
     TScope::Document, CheckContentCode<502>},
    {253, "Rejeição: Digito Verificador da chave de acesso composta inválida", TScope::Document, CheckContentCode<253>},
    // Every content rule of the till's own table, with this authority's clock.
    {0, "Regras de conteúdo da NFC-e (NfceRules)", TScope::Document, CheckContent},
    // The offline QR code's proof, once the signature said who the issuer is.
    {464, "Rejeição: Código de Hash no QR-Code difere do calculado", TScope::Document, CheckOfflineQrSignature},
    // Only then the base: a document sent again, and a number spent by another key.
    {204, "Rejeição: Duplicidade de NF-e", TScope::Document, CheckDuplicateKey},
    {539, "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso", TScope::Document, CheckNumberSpent},
    {206, "Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ", TScope::Document, CheckNumberVoided},

    // An envEvento (of a cancellation) the schema refuses is answered whole, its justification's length included.
    {215, "Rejeição: Falha no schema XML", TScope::EventBatch, CheckEventSchema},
    // Each evento: who sends it first, as for an invoice.
    {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento", TScope::Event, CheckEnvironment},
    {297, "Rejeição: Assinatura difere do calculado", TScope::Event, CheckSignature},
    {213, "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital", TScope::Event,
     CheckCertificateCnpj},
    {236, "Rejeição: Chave de Acesso inválida (Dígito Verificador)", TScope::Event, CheckEventKeyDigit},
    {574, "Rejeição: O autor do evento diverge do emissor da NF-e", TScope::Event, CheckEventAuthor},
    // Then the document in the base: known, authorized, this protocol.
    {494, "Rejeição: Chave de Acesso inexistente", TScope::Event, CheckEventKeyKnown},
    {205, "Rejeição: NF-e está denegada na base de dados da SEFAZ", TScope::Event, CheckEventNotDenied},
    {222, "Rejeição: Protocolo de Autorização de Uso difere do cadastrado", TScope::Event, CheckEventProtocol},
    // The same event again, then another cancellation of a cancelled document, then the deadline.
    {573, "Rejeição: Duplicidade de Evento", TScope::Event, CheckEventDuplicate},
    {218, "Rejeição: NF-e já está cancelada na base de dados da SEFAZ", TScope::Event, CheckNotCancelled},
    {501, "Rejeição: Prazo de cancelamento superior ao previsto na Legislação", TScope::Event, CheckCancelDeadline},

    // An inutNFe: its form, who signs it, then the range against the base.
    {215, "Rejeição: Falha no schema XML", TScope::Voiding, CheckVoidingSchema},
    {225, "Rejeição: Falha no Schema XML (Id da inutilização)", TScope::Voiding, CheckVoidingId},
    {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento", TScope::Voiding, CheckEnvironment},
    {297, "Rejeição: Assinatura difere do calculado", TScope::Voiding, CheckSignature},
    {213, "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital", TScope::Voiding,
     CheckCertificateCnpj},
    {453, "Rejeição: Ano de inutilização não pode ser superior ao Ano atual", TScope::Voiding, CheckVoidingYear},
    {224, "Rejeição: A faixa inicial é maior que a faixa final", TScope::Voiding, CheckVoidingRangeOrder},
    {241, "Rejeição: Um número da faixa já foi utilizado", TScope::Voiding, CheckVoidingUnused},
    {256, "Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ", TScope::Voiding,
     CheckVoidingNotVoided},
};

}  // namespace

const std::vector<TRow>& Rows() {
    return kRows;
}

std::optional<TRejection> FirstFailure(TScope pScope, TSubject& pSubject, const TContext& pContext) {
    for (const TRow& row : kRows) {
        if (row.Scope != pScope)
            continue;
        if (std::optional<TRejection> failure = row.Check(pSubject, pContext))
            return failure;
    }
    return std::nullopt;
}

QString WordingOf(int pCode) {
    switch (pCode) {
    case 110:
        return QStringLiteral("Uso Denegado");
    case 301:
        return QStringLiteral("Uso Denegado: Irregularidade fiscal do emitente");
    case 302:
        return QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatário");
    default:
        break;
    }
    for (const TRow& row : kRows)
        if (row.Code == pCode)
            return QString::fromUtf8(row.Wording);
    for (const NfceRules::TRuleInfo& rule : NfceRules::Rules())
        if (rule.Code == pCode)
            return QStringLiteral("Rejeição: %1").arg(QString::fromUtf8(rule.Name));
    return QStringLiteral("Rejeição: código %1 forçado no autorizador local de teste").arg(pCode);
}

}  // namespace AuthorityChecks
