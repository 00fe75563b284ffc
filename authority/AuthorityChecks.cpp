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

// The issuer's CNPJ: emit's, the first CNPJ of the document (ide has none).
QString IssuerCnpj(const QByteArray& pNfe) {
    try {
        return NfeXml::TextoDoElemento(NfeXml::Elemento(pNfe, "emit"), "CNPJ");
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
    // Only then the base: a document sent again, and a number spent by another key.
    {204, "Rejeição: Duplicidade de NF-e", TScope::Document, CheckDuplicateKey},
    {539, "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso", TScope::Document, CheckNumberSpent},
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
