/*
 * Drives one sale's NFC-e through the state authority and keeps the result in that sale's
 * QUOR_NFE_AUTORIZACAO row, whose state is stored as one letter. Authorize builds a TAuthorizer,
 * which loads the kept signed NFe, takes its key and tpAmb, and opens an AuthorityLink for the
 * key's state. Run reads the row, waits out a sending under way elsewhere and claims the row as
 * Sending. It then sends, or for a sending whose answer was lost, consults first. Send, AskReceipt
 * and Consult end in Settle, Reject, LeftPending or LeftUnknown, which write the row and return
 * the outcome.
 */
#include "fiscal/Authorization.h"

#include <QDateTime>
#include <QThread>

#include "fiscal/AccessKey.h"
#include "fiscal/AuthorityClient.h"
#include "fiscal/AuthorityLink.h"
#include "fiscal/AuthorityServices.h"
#include "fiscal/Contingency.h"
#include "fiscal/NfeXml.h"
#include "fiscal/Soap.h"
#include "fiscal/StatusNota.h"
#include "model/NfeCabecalhoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

namespace Authorization {

namespace {

using AuthorityLink::kNfeNamespace;
using AuthorityLink::NowMs;
using AuthorityLink::Tag;
using AuthorityLink::Wording;

const QString kTable = QStringLiteral("QUOR_NFE_AUTORIZACAO");

// One row per sale, keyed by ID_NFE_CABECALHO. The two extra columns are positional, RECEBIDA then
// RECIBO, and Write and Read both rely on that order for Received and Receipt.
AuthorityLink::TRow Row(int pIdVenda) {
    return {kTable,
            {QStringLiteral("ID_NFE_CABECALHO")},
            {pIdVenda},
            {QStringLiteral("RECEBIDA"), QStringLiteral("RECIBO")}};
}

// These letters are what the table stores, and StateOf must map each one back; the final return
// only covers a value outside the enum.
QChar Letter(TState pState) {
    switch (pState) {
    case TState::Pending:
        return QLatin1Char('P');
    case TState::Sending:
        return QLatin1Char('E');
    case TState::Sent:
        return QLatin1Char('U');
    case TState::Authorized:
        return QLatin1Char('A');
    case TState::Denied:
        return QLatin1Char('D');
    case TState::Rejected:
        return QLatin1Char('R');
    }
    return QLatin1Char('P');
}

// An empty or unknown letter reads as Pending, so a row with a blank state is treated as never
// sent.
TState StateOf(const QString& pLetter) {
    switch (pLetter.isEmpty() ? 'P' : pLetter.at(0).toLatin1()) {
    case 'E':
        return TState::Sending;
    case 'U':
        return TState::Sent;
    case 'A':
        return TState::Authorized;
    case 'D':
        return TState::Denied;
    case 'R':
        return TState::Rejected;
    default:
        return TState::Pending;
    }
}

// Settle and Consult accept a protocol only with one of these codes. In Settle, any other code in
// a protNFe except 204 becomes a rejection.
bool IsAuthorization(int pCStat) {
    return pCStat == 100 || pCStat == 150;
}
bool IsDenial(int pCStat) {
    return pCStat == 110 || pCStat == 301 || pCStat == 302;
}

// What a web service answered, read out of its message.
struct TAnswer {
    int CStat = 0;
    QString Reason;
    QByteArray Prot;  // protNFe, when the answer carries one
    QString Receipt;  // infRec/nRec of an asynchronous batch
};

// pRoot names the answer element inside the SOAP body, and callers treat an EQuorError from here
// as an answer without a verdict. A cStat that is not a number becomes 0, which no caller takes as
// authorization.
TAnswer ReadAnswer(const QByteArray& pEnvelope, const char* pRoot) {
    const QByteArray message = Soap::Message(pEnvelope, pRoot);
    TAnswer answer;
    answer.CStat = NfeXml::TextoDoElemento(message, "cStat").toInt();
    answer.Reason = NfeXml::TextoDoElemento(message, "xMotivo");
    answer.Prot = NfeXml::Elemento(message, "protNFe");
    answer.Receipt = NfeXml::TextoDoElemento(message, "nRec");
    return answer;
}

// One sale's conversation with the authority.
class TAuthorizer {
public:
    // Every check happens before any network call: a missing kept invoice or an invalid key
    // throws, so Run never starts for a document it cannot identify.
    TAuthorizer(int pIdVenda, const QString& pSettingsFile) : m_idVenda(pIdVenda) {
        TFDataModuleConexao& conexao = TFDataModuleConexao::Exigir();
        NfeXml::CriarTabelaGuardadas(conexao);
        const std::optional<QByteArray> kept = NfeXml::Guardada(pIdVenda);
        if (!kept)
            throw EQuorError(QStringLiteral("A venda %1 não tem NFC-e assinada para autorizar").arg(pIdVenda));
        m_nfe = NfeXml::Elemento(*kept, "NFe");
        // infNFe's Id is "NFe" and the key.
        const qsizetype at = m_nfe.indexOf("Id=\"NFe");
        m_key = at < 0 ? QString() : QString::fromLatin1(m_nfe.mid(at + 7, 44));
        if (!AccessKey::IsValid(m_key))
            throw EQuorError(
                QStringLiteral("A NFC-e guardada da venda %1 não tem chave de acesso válida").arg(pIdVenda));
        // tpAmb is taken from the signed document, so the environment asked is the one the invoice
        // was made for; a missing value gives 0.
        m_environment = NfeXml::TextoDoElemento(m_nfe, "tpAmb").toInt();
        // The state comes from the key's own fields rather than from settings, so the link targets
        // the issuing state's services.
        m_link = std::make_unique<AuthorityLink::TLink>(AccessKey::Parse(m_key).Uf, m_environment, pSettingsFile,
                                                        NfeXml::CertificadoDaVenda(pIdVenda));
        m_settings = m_link->Settings();
    }

    TOutcome Run();

private:
    std::optional<TRecord> ReadRecord() const;
    // Moves the record from the state read to pTo; false when another caller moved it first.
    bool Claim(const std::optional<TRecord>& pFrom, TState pTo);
    void Write(TRecord pRecord);
    TOutcome Outcome(const TRecord& pRecord) const;
    // Protocol, Received, Receipt and UpdatedMs stay empty, so a record written from this replaces
    // whatever the row held in those columns.
    TRecord Record(TState pState, int pCStat, const QString& pReason) const {
        TRecord record;
        record.State = pState;
        record.Key = m_key;
        record.CStat = pCStat;
        record.Reason = pReason;
        return record;
    }

    AuthorityClient::TReply Call(const QString& pService, const QByteArray& pMessage, const char* pSchema,
                                 QString& pRefusal) const {
        return m_link->Call(pService, pMessage, pSchema, pRefusal);
    }

    TOutcome Send();
    TOutcome Consult(const TRecord& pRecord);
    TOutcome AskReceipt(const QString& pReceipt);
    // The authority's word on the document (its protNFe), made final.
    TOutcome Settle(const QByteArray& pProt, const TAnswer& pAnswer);
    TOutcome Reject(int pCStat, const QString& pReason);
    TOutcome LeftPending(const QString& pWhy);
    TOutcome LeftUnknown(const QString& pWhy, const QString& pReceipt = {});

    int m_idVenda;
    QByteArray m_nfe;
    QString m_key;
    int m_environment = 2;
    AuthorityServices::TSettings m_settings;
    std::unique_ptr<AuthorityLink::TLink> m_link;
};

std::optional<TRecord> TAuthorizer::ReadRecord() const {
    return Read(m_idVenda);
}

// Rewrites the whole row; Received and Receipt go in the order that Row lists the extra columns.
void TAuthorizer::Write(TRecord pRecord) {
    AuthorityLink::Write(Row(m_idVenda), {pRecord.Key,
                                          Letter(pRecord.State),
                                          pRecord.CStat,
                                          pRecord.Reason,
                                          pRecord.Protocol,
                                          0,
                                          {pRecord.Received, pRecord.Receipt}});
}

// The state letter and UpdatedMs read earlier are what AuthorityLink::Claim compares against, and
// no record means the row must still be absent. A false return means the row changed since
// ReadRecord, and Run reads it again.
bool TAuthorizer::Claim(const std::optional<TRecord>& pFrom, TState pTo) {
    std::optional<AuthorityLink::TReadState> from;
    if (pFrom)
        from = AuthorityLink::TReadState{Letter(pFrom->State), pFrom->UpdatedMs};
    return AuthorityLink::Claim(Row(m_idVenda), m_key, from, Letter(pTo));
}

// Authorized leaves Message empty. Sending and Sent share one text because both mean the answer is
// not known.
TOutcome TAuthorizer::Outcome(const TRecord& pRecord) const {
    TOutcome outcome;
    outcome.Record = pRecord;
    switch (pRecord.State) {
    case TState::Authorized:
        break;
    case TState::Denied:
        outcome.Message = QStringLiteral("Uso denegado %1: %2. O número da NFC-e foi usado e a venda fica denegada.")
                              .arg(pRecord.CStat)
                              .arg(Wording(pRecord.Reason));
        break;
    case TState::Rejected:
        outcome.Message = QStringLiteral("Rejeição %1: %2. A venda voltou a ficar aberta: corrija e encerre de novo.")
                              .arg(pRecord.CStat)
                              .arg(Wording(pRecord.Reason));
        break;
    case TState::Pending:
        outcome.Message = QStringLiteral("A NFC-e está assinada e pendente de autorização: %1").arg(pRecord.Reason);
        break;
    case TState::Sending:
    case TState::Sent:
        outcome.Message = QStringLiteral("A NFC-e foi enviada ao autorizador e a resposta ainda não é conhecida (%1). "
                                         "Ela será consultada antes de qualquer novo envio.")
                              .arg(pRecord.Reason);
        break;
    }
    return outcome;
}

// Pending with cStat 0 and no receipt means nothing reached the authority, so a later Run sends
// again.
TOutcome TAuthorizer::LeftPending(const QString& pWhy) {
    TRecord record = Record(TState::Pending, 0, pWhy);
    Write(record);
    return Outcome(record);
}

// Sent makes the next Run consult before sending. The receipt, when there is one, lets Consult ask
// by receipt first.
TOutcome TAuthorizer::LeftUnknown(const QString& pWhy, const QString& pReceipt) {
    TRecord record = Record(TState::Sent, 0, pWhy);
    record.Receipt = pReceipt;
    Write(record);
    return Outcome(record);
}

TOutcome TAuthorizer::Reject(int pCStat, const QString& pReason) {
    TRecord record = Record(TState::Rejected, pCStat, pReason);
    // An offline invoice keeps its sale closed and its kept document; only the record changes.
    if (Contingency::IsOffline(m_key)) {
        // Issued offline: the sale happened and its DANFE is with the customer. Nothing is dropped.
        Write(record);
        TOutcome outcome = Outcome(record);
        outcome.Message = QStringLiteral("Rejeição %1: %2. A NFC-e foi emitida em contingência e fica na lista das "
                                         "rejeitadas, para a loja resolver.")
                              .arg(pCStat)
                              .arg(Wording(pReason));
        return outcome;
    }
    {
        // The record, the dropped draft and the reopened sale commit together, so a failure leaves
        // none of them half done.
        TTransacao transacao;
        Write(record);
        NfeXml::DescartarGuardada(m_idVenda);
        // Open again under a new cNF, so the corrected document has a key of its own.
        std::unique_ptr<TNfeCabecalhoVO> venda =
            TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(QStringLiteral("ID = %1").arg(m_idVenda), false);
        // Without a sale row, the record and the discard still commit.
        if (venda) {
            TAccessKeyFields campos = AccessKey::Parse(m_key);
            // A new numeric code gives a new key for the same number. Build43 makes the key
            // without its check digit, which is stored apart in DigitoChaveAcesso.
            campos.NumericCode = AccessKey::RandomNumericCode(campos.Number);
            venda->CodigoNumerico = campos.NumericCode;
            venda->ChaveAcesso = AccessKey::Build43(campos);
            venda->DigitoChaveAcesso = QString::number(AccessKey::CheckDigit(venda->ChaveAcesso));
            venda->StatusNota = StatusNota::Aberta;
            TQuorORM::Alterar(*venda);
        }
        transacao.Commit();
    }
    return Outcome(record);
}

TOutcome TAuthorizer::Settle(const QByteArray& pProt, const TAnswer& pAnswer) {
    // The verdict is read from the protNFe rather than from the outer answer, whose cStat belongs
    // to the batch.
    const int cStat = NfeXml::TextoDoElemento(pProt, "cStat").toInt();
    const QString reason = NfeXml::TextoDoElemento(pProt, "xMotivo");
    if (!IsAuthorization(cStat) && !IsDenial(cStat)) {
        // The document is already there under this key: what became of it is the consultation's to say.
        if (cStat == 204)
            return Consult(Record(TState::Sent, cStat, reason));
        // Any other code rejects the document. The key and digest check below applies only to an
        // authorizing or denying protocol; a mismatch leaves the record Sent, so the next Run
        // consults.
        return Reject(cStat, reason);
    }
    // A protocol for another document would make our invoice a forgery of theirs.
    if (NfeXml::TextoDoElemento(pProt, "chNFe") != m_key ||
        NfeXml::TextoDoElemento(pProt, "digVal") != NfeXml::TextoDoElemento(m_nfe, "DigestValue"))
        return LeftUnknown(QStringLiteral("o protocolo recebido (%1) não é deste documento").arg(pAnswer.CStat));
    // The nfeProc wraps the signed NFe and the protNFe as received, in that order, and is checked
    // against its schema before anything is written.
    const QByteArray proc = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"") +
                            kNfeNamespace + "\" versao=\"4.00\">" + m_nfe + pProt + "</nfeProc>";
    NfeXml::ValidarSchema(proc, QStringLiteral("procNFe_v4.00.xsd"));
    // A denial also keeps the nfeProc, since the number is spent either way.
    TRecord record = Record(IsAuthorization(cStat) ? TState::Authorized : TState::Denied, cStat, reason);
    record.Protocol = NfeXml::TextoDoElemento(pProt, "nProt");
    record.Received = NfeXml::TextoDoElemento(pProt, "dhRecbto");
    {
        // The record, the kept nfeProc and the sale's STATUS_NOTA commit together; the authorized
        // copy is written only after the commit.
        TTransacao transacao;
        Write(record);
        NfeXml::SubstituirGuardada(m_idVenda, m_key, proc);
        TQuorORM::ComandoSQLOuErro(
            QStringLiteral("UPDATE %1 SET STATUS_NOTA = ? WHERE ID = ?")
                .arg(TNfeCabecalhoVO::StaticClassInfo().TableName()),
            {record.State == TState::Authorized ? StatusNota::Autorizada : StatusNota::Denegada, m_idVenda});
        transacao.Commit();
    }
    NfeXml::GravarCopiaAutorizada(m_idVenda, m_key, proc);
    return Outcome(record);
}

TOutcome TAuthorizer::Send() {
    // idLote is the clock in milliseconds modulo 10^15, so it has at most 15 digits; indSinc 1
    // asks for the verdict in the same call.
    const QByteArray batch = QByteArrayLiteral("<enviNFe xmlns=\"") + kNfeNamespace + "\" versao=\"4.00\">" +
                             Tag("idLote", QString::number(NowMs() % 1000000000000000LL)) + Tag("indSinc", "1") +
                             m_nfe + "</enviNFe>";
    QString refusal;
    const AuthorityClient::TReply reply = Call(QStringLiteral("NFeAutorizacao4"), batch, "enviNFe_v4.00.xsd", refusal);
    // A refusal means no address this process may send to, so the outcome is flagged as a setup to
    // fix rather than an outage.
    if (!refusal.isEmpty()) {
        TOutcome outcome = LeftPending(refusal);
        outcome.NothingMaySend = true;
        return outcome;
    }
    // An undelivered batch is pending; it counts as a setup fault only when the handshake refused
    // the certificate.
    if (reply.Delivery == AuthorityClient::TDelivery::NotDelivered) {
        TOutcome outcome = LeftPending(reply.Failure);
        outcome.NothingMaySend = reply.CertificateRefused;
        return outcome;
    }
    // With delivery unknown, the authority may hold the batch, so the record becomes Sent and the
    // next Run consults.
    if (reply.Delivery == AuthorityClient::TDelivery::Unknown)
        return LeftUnknown(reply.Failure);
    TAnswer answer;
    try {
        answer = ReadAnswer(reply.Body, "retEnviNFe");
    } catch (const EQuorError& e) {
        // An answer that carries no verdict (a SOAP fault, an error page) says the batch was not taken.
        return LeftPending(QStringLiteral("HTTP %1: %2").arg(reply.HttpStatus).arg(e.Message()));
    }
    // A 103 carries a receipt to poll, and a 104 with a protNFe is settled now; every other answer
    // is taken as a rejection with the batch's code.
    if (answer.CStat == 103)
        return AskReceipt(answer.Receipt);
    if (answer.CStat == 104 && !answer.Prot.isEmpty())
        return Settle(answer.Prot, answer);
    return Reject(answer.CStat, answer.Reason);
}

TOutcome TAuthorizer::AskReceipt(const QString& pReceipt) {
    const QByteArray question = QByteArrayLiteral("<consReciNFe xmlns=\"") + kNfeNamespace + "\" versao=\"4.00\">" +
                                Tag("tpAmb", QString::number(m_environment)) + Tag("nRec", pReceipt) + "</consReciNFe>";
    // The authority asks for a moment before the receipt is asked; a customer waits at most the time-out.
    const qint64 deadline = NowMs() + 1000LL * std::max(1, m_settings.TimeoutSeconds);
    QString why = QStringLiteral("lote %1 em processamento").arg(pReceipt);
    // The do-while always makes at least one ask, each after a 500 ms pause, even when the
    // deadline has already passed.
    do {
        QThread::msleep(500);
        QString refusal;
        const AuthorityClient::TReply reply =
            Call(QStringLiteral("NFeRetAutorizacao4"), question, "consReciNFe_v4.00.xsd", refusal);
        // Transport failures and unreadable answers only update why and retry until the deadline.
        if (!refusal.isEmpty() || reply.Delivery != AuthorityClient::TDelivery::Answered) {
            why = refusal.isEmpty() ? reply.Failure : refusal;
            continue;
        }
        TAnswer answer;
        try {
            answer = ReadAnswer(reply.Body, "retConsReciNFe");
        } catch (const EQuorError& e) {
            why = e.Message();
            continue;
        }
        if (answer.CStat == 104 && !answer.Prot.isEmpty())
            return Settle(answer.Prot, answer);
        // A 105 keeps polling; any other code without a settled protocol rejects.
        if (answer.CStat != 105)
            return Reject(answer.CStat, answer.Reason);
    } while (NowMs() < deadline);
    // The receipt is kept so that a later Consult asks by it first.
    return LeftUnknown(why, pReceipt);
}

TOutcome TAuthorizer::Consult(const TRecord& pRecord) {
    // AskReceipt writes its own record. Only a result still Sent, because its deadline passed,
    // falls through to the consultation by key.
    if (!pRecord.Receipt.isEmpty()) {
        TOutcome byReceipt = AskReceipt(pRecord.Receipt);
        if (byReceipt.Record.State != TState::Sent)
            return byReceipt;
    }
    QString refusal;
    const AuthorityClient::TReply reply =
        Call(QStringLiteral("NFeConsultaProtocolo4"), AuthorityLink::Consultation(m_environment, m_key),
             "consSitNFe_v4.00.xsd", refusal);
    // With no answer the document stays Sent, with its receipt, for the next Run.
    if (!refusal.isEmpty() || reply.Delivery != AuthorityClient::TDelivery::Answered)
        return LeftUnknown(QStringLiteral("consulta sem resposta: %1").arg(refusal.isEmpty() ? reply.Failure : refusal),
                           pRecord.Receipt);
    TAnswer answer;
    try {
        answer = ReadAnswer(reply.Body, "retConsSitNFe");
    } catch (const EQuorError& e) {
        return LeftUnknown(e.Message(), pRecord.Receipt);
    }
    if ((IsAuthorization(answer.CStat) || IsDenial(answer.CStat)) && !answer.Prot.isEmpty())
        return Settle(answer.Prot, answer);
    // Not in the authority's base: it never took the document, so sending it now is safe.
    if (answer.CStat == 217)
        return Send();
    // Any other code leaves the document's fate unknown rather than sending it again.
    return LeftUnknown(QStringLiteral("consulta: %1 %2").arg(answer.CStat).arg(answer.Reason), pRecord.Receipt);
}

TOutcome TAuthorizer::Run() {
    // A sending under way elsewhere is waited for as long as its answer may take; past that, the sender is
    // taken to have died and the document's fate is asked of the authority.
    const qint64 patienceMs = 1000LL * (std::max(1, m_settings.TimeoutSeconds) + 5);
    const qint64 giveUp = NowMs() + 2 * patienceMs;
    while (NowMs() < giveUp) {
        const std::optional<TRecord> record = ReadRecord();
        const TState state = record ? record->State : TState::Pending;
        // The record speaks for the kept document only while it carries its key: one of an earlier key (a
        // rejected document, a database whose sale ids started over) leaves this document to be sent.
        const bool ofThisDocument = record && record->Key == m_key;
        // Final states of this key are returned as stored, without contacting the authority.
        if (ofThisDocument && (state == TState::Authorized || state == TState::Denied || state == TState::Rejected))
            return Outcome(*record);
        if (!ofThisDocument && (state == TState::Authorized || state == TState::Denied))
            throw EQuorError(QStringLiteral("A venda %1 tem um registro de autorização de outra chave de acesso (%2), "
                                            "mas a NFC-e guardada tem a chave %3. Confira a venda antes de enviar.")
                                 .arg(m_idVenda)
                                 .arg(record->Key, m_key));
        // record is present here, since only a stored row yields Sending. A Sending row older than
        // patienceMs falls through to be claimed.
        if (state == TState::Sending && NowMs() - record->UpdatedMs < patienceMs) {
            QThread::msleep(200);
            continue;
        }
        // Losing the claim means another process changed the row, so the loop reads it again.
        if (!Claim(record, TState::Sending))
            continue;
        // A claimed Sending or Sent row may have reached the authority, so it is consulted. An
        // absent row, a Pending one, or one left by an older key is sent.
        if (state == TState::Sending || state == TState::Sent)
            return Consult(*record);
        return Send();
    }
    throw EQuorError(
        QStringLiteral("A NFC-e da venda %1 está sendo enviada por outro processo há mais de %2 s; tente de novo")
            .arg(m_idVenda)
            .arg(patienceMs / 1000));
}

}  // namespace

// Extra values are positional, in the order Row lists them.
std::optional<TRecord> Read(int pIdVenda) {
    const std::optional<AuthorityLink::TRowFields> fields = AuthorityLink::Read(Row(pIdVenda));
    if (!fields)
        return std::nullopt;
    TRecord record = AuthorityLink::RecordOf<TRecord>(*fields, [](QChar l) { return StateOf(QString(l)); });
    record.Received = fields->Extra.value(0);
    record.Receipt = fields->Extra.value(1);
    return record;
}

void Restart(int pIdVenda, const QString& pKey, const QString& pWhy) {
    // When no row exists, a Claim from no state creates it. Write then overwrites it as Pending
    // with pKey, clearing the protocol, received time and receipt.
    if (!AuthorityLink::Read(Row(pIdVenda)))
        AuthorityLink::Claim(Row(pIdVenda), pKey, std::nullopt, Letter(TState::Pending));
    AuthorityLink::Write(Row(pIdVenda), {pKey, Letter(TState::Pending), 0, pWhy, QString(), 0, {QString(), QString()}});
}

TOutcome Authorize(int pIdVenda, const QString& pSettingsFile) {
    TAuthorizer authorizer(pIdVenda, pSettingsFile);
    return authorizer.Run();
}

// Writes no record. Answered is set only when the answer parses, and Reason then holds the
// authority's xMotivo; otherwise it holds the refusal, the transport failure or the parse error.
TServiceStatus ServiceStatus(int pUf, int pEnvironment, const NfeXml::TCertificado& pCertificado,
                             const QString& pSettingsFile) {
    const AuthorityLink::TLink link(pUf, pEnvironment, pSettingsFile, pCertificado);
    const QByteArray question = QByteArrayLiteral("<consStatServ xmlns=\"") + kNfeNamespace + "\" versao=\"4.00\">" +
                                Tag("tpAmb", QString::number(pEnvironment)) + Tag("cUF", QString::number(pUf)) +
                                Tag("xServ", "STATUS") + "</consStatServ>";
    TServiceStatus status;
    QString refusal;
    const AuthorityClient::TReply reply =
        link.Call(QStringLiteral("NFeStatusServico4"), question, "consStatServ_v4.00.xsd", refusal);
    if (!refusal.isEmpty() || reply.Delivery != AuthorityClient::TDelivery::Answered) {
        status.Reason = refusal.isEmpty() ? reply.Failure : refusal;
        return status;
    }
    try {
        const TAnswer answer = ReadAnswer(reply.Body, "retConsStatServ");
        status.Answered = true;
        status.CStat = answer.CStat;
        status.Reason = answer.Reason;
    } catch (const EQuorError& e) {
        status.Reason = e.Message();
    }
    return status;
}

// Only an Authorized record yields a protocol. A dhRecbto in ISO form is shown as day/month/year
// with time in its own offset; text that does not parse is returned as stored.
std::optional<TProtocol> Protocol(int pIdVenda) {
    NfeXml::CriarTabelaGuardadas(TFDataModuleConexao::Exigir());
    const std::optional<TRecord> record = Read(pIdVenda);
    if (!record || record->State != TState::Authorized)
        return std::nullopt;
    const QDateTime received = QDateTime::fromString(record->Received, Qt::ISODate);
    return TProtocol{record->Protocol,
                     received.isValid() ? received.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : record->Received};
}

}  // namespace Authorization
