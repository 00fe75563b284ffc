/*
 * Cancels an authorized NFC-e by event 110111 and keeps what came of it in a QUOR_NFE_EVENTO row
 * keyed by the sale and the event type. Cancel checks the justification, then either queues the
 * request, when the invoice is closed but not yet authorized, or builds a TDocument for
 * TCanceller; CancelDocument does the same for a document that is not the sale's invoice, and
 * SendQueued replays a queued request through Cancel. TCanceller::Run reads the row, claims it as
 * Sending and then calls Send, or Consult when an earlier sending may have reached the authority.
 * Send and Consult end in Leave, Refuse or Settle, each of which writes the row before it builds
 * the operator's message. Settle also keeps the procEventoNFe and, for the sale's own invoice,
 * marks the sale cancelled and reverses its payments in the same transaction.
 */
#include "fiscal/Cancellation.h"

#include <QDebug>
#include <QThread>

#include "fiscal/AccessKey.h"
#include "fiscal/AuthorityLink.h"
#include "fiscal/Authorization.h"
#include "fiscal/IssuerClock.h"
#include "fiscal/NfeXml.h"
#include "fiscal/Soap.h"
#include "fiscal/StatusNota.h"
#include "model/NfeCabecalhoVO.h"
#include "persistence/DataModuleConexao.h"
#include "persistence/FilterBuilder.h"
#include "persistence/QuorORM.h"
#include "persistence/Transacao.h"
#include "util/QuorError.h"

namespace Cancellation {

namespace {

using AuthorityLink::kNfeNamespace;
using AuthorityLink::NowMs;
using AuthorityLink::Tag;
using AuthorityLink::Wording;

// Every cancellation row lives in this one table, whether it belongs to a sale's invoice or to
// another document; only the key values differ.
const QString kTable = QStringLiteral("QUOR_NFE_EVENTO");

// The row is keyed by the sale and the event type, and REGISTRADO is its one extra column: Write
// stores dhRegEvento there and Read returns it as Extra[0].
AuthorityLink::TRow Row(int pIdVenda) {
    return {kTable,
            {QStringLiteral("ID_NFE_CABECALHO"), QStringLiteral("TP_EVENTO")},
            {pIdVenda, kEventType},
            {QStringLiteral("REGISTRADO")}};
}

// The single letter stored for each state; Letter and StateOf both translate through this table,
// so two states must never share a letter.
constexpr AuthorityLink::TStateLetter<TState> kLetters[] = {{TState::Queued, 'Q'},     {TState::Pending, 'P'},
                                                            {TState::Sending, 'E'},    {TState::Sent, 'U'},
                                                            {TState::Registered, 'A'}, {TState::Refused, 'R'}};

QChar Letter(TState pState) {
    return AuthorityLink::LetterOf(kLetters, pState);
}

// An empty stored letter is read as 'P', and Pending is passed as the state for a letter the table
// does not hold.
TState StateOf(const QString& pLetter) {
    return AuthorityLink::StateOf(kLetters, pLetter.isEmpty() ? QLatin1Char('P') : pLetter.at(0), TState::Pending);
}

// Only these two cStat values settle the event; Outcome adds the late-homologation remark for 155.
bool IsRegistration(int pCStat) {
    return pCStat == 135 || pCStat == 155;
}

// Times in the operator's messages are shown on the clock of the issuer's state (the UF taken from
// the key), not on the machine's clock.
QString Moment(const QDateTime& pInstant, int pUf) {
    return IssuerClock::InState(pInstant, pUf).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Outcome's Queued case and Queue both use this text, so a queued request reads the same whichever
// path reports it.
QString QueuedMessage(const QString& pNumero) {
    return QStringLiteral("A NFC-e nº %1 está pendente de autorização: o cancelamento foi registrado e será enviado "
                          "ao autorizador assim que ela for autorizada.")
        .arg(pNumero);
}

// One sale's cancellation, from the claim to the kept answer.
class TCanceller {
public:
    // The UF comes from the key. An environment other than 1 or 2 stops here, before any
    // connection is made: Cancel sets 0 when no kept authorization XML is found.
    TCanceller(const TDocument& pDocument, const QString& pJustification, const QString& pSettingsFile)
        : m_document(pDocument), m_idVenda(pDocument.IdVenda), m_justification(pJustification),
          m_numero(pDocument.Numero), m_key(pDocument.Key), m_protocol(pDocument.Protocol),
          m_authorizedAt(pDocument.AuthorizedAt), m_uf(AccessKey::Parse(pDocument.Key).Uf),
          m_environment(pDocument.Environment) {
        if (m_environment != 1 && m_environment != 2)
            throw EQuorError(QStringLiteral("A NFC-e nº %1 autorizada não está guardada").arg(m_numero));
        // Only the sale's own invoice reads StatusNota. For any other document m_status stays 0,
        // and a sale that cannot be found also leaves it at 0.
        if (m_document.OfTheSale) {
            const std::unique_ptr<TNfeCabecalhoVO> venda = TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(
                Filter::Build::c(&TNfeCabecalhoVO::Id) == m_idVenda, false);
            m_status = venda ? venda->StatusNota : 0;
        }
        // The certificate is loaded once and shared: Send signs with it, and the link uses it for
        // every call that Send and Consult make.
        m_certificate = NfeXml::CertificadoDaVenda(m_idVenda);
        m_link = std::make_unique<AuthorityLink::TLink>(m_uf, m_environment, pSettingsFile, m_certificate);
    }

    TOutcome Run();

private:
    // The state letter and update time that Run last read go along with the target letter; when
    // Claim returns false, Run goes back and reads the row again instead of sending.
    bool Claim(const std::optional<TRecord>& pFrom, TState pTo) {
        std::optional<AuthorityLink::TReadState> from;
        if (pFrom)
            from = AuthorityLink::TReadState{Letter(pFrom->State), pFrom->UpdatedMs};
        return AuthorityLink::Claim(m_document.Row, m_key, from, Letter(pTo));
    }
    void Write(TRecord pRecord);
    // The record is built without a protocol or registration time; Settle fills those in from the
    // authority's retEvento.
    TRecord Record(TState pState, int pCStat, const QString& pReason) const {
        TRecord record;
        record.State = pState;
        record.Key = m_key;
        record.CStat = pCStat;
        record.Reason = pReason;
        return record;
    }
    // Why the deadline refuses a new sending now; empty within it.
    QString PastDeadline() const;
    TOutcome Outcome(const TRecord& pRecord) const;
    // A cStat of 0 marks a state the authority did not decide, such as a failed delivery or an
    // unknown answer.
    TOutcome Leave(TState pState, const QString& pWhy) {
        const TRecord record = Record(pState, 0, pWhy);
        Write(record);
        return Outcome(record);
    }
    TOutcome Refuse(int pCStat, const QString& pReason) {
        const TRecord record = Record(TState::Refused, pCStat, pReason);
        Write(record);
        return Outcome(record);
    }

    TOutcome Send();
    TOutcome Consult(int pCStat, const QString& pReason);
    // The authority registered the event: the procEventoNFe is kept and the sale is cancelled, together.
    TOutcome Settle(const QByteArray& pEvento, const QByteArray& pRetEvento);

    TDocument m_document;
    int m_idVenda;
    QString m_justification;
    QString m_numero;
    // Run compares this against CanceladaAposAutorizacao and Autorizada to refuse a sale that is
    // already cancelled or was never authorized.
    int m_status = 0;
    QString m_key;
    QString m_protocol;
    // When this is invalid, PastDeadline refuses every new sending, since there is no
    // authorization time to count the deadline from.
    QDateTime m_authorizedAt;
    int m_uf = 0;
    int m_environment = 0;
    NfeXml::TCertificado m_certificate;
    std::unique_ptr<AuthorityLink::TLink> m_link;
};

// The record's fields go into the row in Write's fixed order, and Registered is written to the
// row's single extra column.
void TCanceller::Write(TRecord pRecord) {
    AuthorityLink::Write(
        m_document.Row,
        {pRecord.Key, Letter(pRecord.State), pRecord.CStat, pRecord.Reason, pRecord.Protocol, 0, {pRecord.Registered}});
}

// Worked example: authorized at 10:00:00 UTC with a 30-minute deadline, end is 10:30:00. At
// 10:29:59 the result is empty; from 10:30:00 on it is the refusal text.
QString TCanceller::PastDeadline() const {
    const int minutes = m_link->Settings().CancelDeadlineMinutes;
    if (!m_authorizedAt.isValid())
        return QStringLiteral("A NFC-e nº %1 não tem a hora da autorização para contar o prazo de cancelamento.")
            .arg(m_numero);
    // The minutes are widened to qint64 before they are multiplied by 60.
    const QDateTime end = m_authorizedAt.addSecs(qint64(minutes) * 60);
    // As the authority counts it: a deadline of 0 takes no cancellation at all.
    if (QDateTime::currentDateTimeUtc() < end)
        return {};
    return QStringLiteral("O prazo de cancelamento da NFC-e nº %1 terminou às %2 (%3 minutos depois da autorização, "
                          "às %4). Nada foi enviado e a NFC-e continua autorizada.")
        .arg(m_numero, Moment(end, m_uf))
        .arg(minutes)
        .arg(Moment(m_authorizedAt, m_uf));
}

// The switch covers all six states, so every record gets a message; Sending and Sent share one,
// because the answer to either is still unknown.
TOutcome TCanceller::Outcome(const TRecord& pRecord) const {
    TOutcome outcome;
    outcome.Record = pRecord;
    switch (pRecord.State) {
    case TState::Queued:
        outcome.Message = QueuedMessage(m_numero);
        break;
    case TState::Registered:
        outcome.Message = QStringLiteral("NFC-e nº %1 cancelada: protocolo %2%3.")
                              .arg(m_numero, pRecord.Protocol,
                                   pRecord.CStat == 155 ? QStringLiteral(" (homologado fora de prazo)") : QString());
        break;
    case TState::Refused:
        outcome.Message = QStringLiteral("Rejeição %1: %2. A NFC-e nº %3 continua autorizada.")
                              .arg(pRecord.CStat)
                              .arg(Wording(pRecord.Reason), m_numero);
        break;
    case TState::Pending:
        outcome.Message =
            QStringLiteral("O cancelamento da NFC-e nº %1 não foi enviado: %2. A NFC-e continua autorizada.")
                .arg(m_numero, pRecord.Reason);
        break;
    case TState::Sending:
    case TState::Sent:
        outcome.Message = QStringLiteral("O cancelamento da NFC-e nº %1 foi enviado ao autorizador e a resposta ainda "
                                         "não é conhecida (%2). Ele será consultado antes de qualquer novo envio.")
                              .arg(m_numero, pRecord.Reason);
        break;
    }
    return outcome;
}

TOutcome TCanceller::Settle(const QByteArray& pEvento, const QByteArray& pRetEvento) {
    // cStat is read before the checks below so that a registration which does not belong to this
    // cancellation can still be named in the Sent reason.
    const int cStat = NfeXml::TextoDoElemento(pRetEvento, "cStat").toInt();
    // A registration of another document's event, or of another authorization, is none of ours.
    if (NfeXml::TextoDoElemento(pRetEvento, "chNFe") != m_key ||
        NfeXml::TextoDoElemento(pRetEvento, "tpEvento") != QString::number(kEventType) ||
        NfeXml::TextoDoElemento(pEvento, "chNFe") != m_key || NfeXml::TextoDoElemento(pEvento, "nProt") != m_protocol)
        return Leave(TState::Sent, QStringLiteral("o registro recebido (%1) não é deste cancelamento").arg(cStat));
    // The kept procEventoNFe is the signed evento followed by the retEvento, wrapped with the XML
    // declaration and the NFe namespace; it is checked against the procEventoCancNFe schema before
    // the transaction opens.
    const QByteArray proc = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"") +
                            kNfeNamespace + "\" versao=\"1.00\">" + pEvento + pRetEvento + "</procEventoNFe>";
    NfeXml::ValidarSchema(proc, QStringLiteral("procEventoCancNFe_v1.00.xsd"));
    TRecord record = Record(TState::Registered, cStat, NfeXml::TextoDoElemento(pRetEvento, "xMotivo"));
    record.Protocol = NfeXml::TextoDoElemento(pRetEvento, "nProt");
    record.Registered = NfeXml::TextoDoElemento(pRetEvento, "dhRegEvento");
    {
        using Filter::Build::PropertyOf;
        // The row's Registered state, its XML and, for the sale's invoice, the sale's status and
        // payments are all written inside this transaction, with Commit as its last step.
        TTransacao transacao;
        Write(record);
        // The WHERE clause repeats the row's key columns, here "ID_NFE_CABECALHO = ? AND TP_EVENTO
        // = ?". The parameters are proc followed by the key values in that same order.
        TQuorORM::ComandoSQLOuErro(
            QStringLiteral("UPDATE %1 SET XML = ? WHERE %2 = ?")
                .arg(m_document.Row.Table, m_document.Row.KeyColumns.join(QStringLiteral(" = ? AND "))),
            QVariantList{proc} + m_document.Row.KeyValues);
        // Another document of the sale (one an offline invoice replaced) leaves the sale and its payments
        // standing on that invoice.
        if (m_document.OfTheSale) {
            TQuorORM::ComandoSQLOuErro(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                           .arg(TNfeCabecalhoVO::StaticClassInfo().TableName(),
                                                PropertyOf(&TNfeCabecalhoVO::StatusNota).ColumnName(),
                                                PropertyOf(&TNfeCabecalhoVO::Id).ColumnName()),
                                       {StatusNota::CanceladaAposAutorizacao, m_idVenda});
            // The money goes back to the customer: every payment of the sale is reversed.
            TQuorORM::ComandoSQLOuErro(QStringLiteral("UPDATE %1 SET %2 = 'S' WHERE %3 = ?")
                                           .arg(TNfeFormaPagamentoVO::StaticClassInfo().TableName(),
                                                PropertyOf(&TNfeFormaPagamentoVO::Estorno).ColumnName(),
                                                PropertyOf(&TNfeFormaPagamentoVO::IdNfeCabecalho).ColumnName()),
                                       {m_idVenda});
        }
        transacao.Commit();
    }
    // The copy beside the invoices' copies, once the cancellation is registered: a copy that cannot be written
    // does not undo it, and the kept procEventoNFe remains the record.
    try {
        // The copy is filed under the sequence number read back from the evento's nSeqEvento,
        // which Send leaves at TEventFields' default of 1.
        NfeXml::GravarCopiaEvento(m_idVenda, m_key, kEventType, NfeXml::TextoDoElemento(pEvento, "nSeqEvento").toInt(),
                                  proc);
    } catch (const EQuorError& e) {
        qWarning().noquote() << e.Message();
    }
    return Outcome(record);
}

// Builds the evento with the issuer's current time and the CNPJ taken from the key, signs it with
// the sale's certificate, and keeps only the evento element for the envelope and for Settle.
TOutcome TCanceller::Send() {
    TEventFields fields;
    fields.Key = m_key;
    fields.Cnpj = AccessKey::Parse(m_key).Cnpj;
    fields.Protocol = m_protocol;
    fields.Justification = m_justification;
    fields.When = IssuerClock::Now(m_uf);
    fields.Environment = m_environment;
    const QByteArray evento =
        NfeXml::Elemento(NfeXml::Assinar(Evento(fields), m_certificate.Caminho, m_certificate.Senha), "evento");
    QString refusal;
    // The lot number is the current time in milliseconds reduced modulo 10^15, so it never has
    // more than 15 digits.
    const AuthorityClient::TReply reply =
        m_link->Call(QStringLiteral("NFeRecepcaoEvento4"), EnvEvento(evento, NowMs() % 1000000000000000LL),
                     "envEventoCancNFe_v1.00.xsd", refusal);
    // A non-empty refusal means Call did not send anything, so the request stays Pending and can
    // simply be asked again.
    if (!refusal.isEmpty())
        return Leave(TState::Pending, refusal);
    if (reply.Delivery == AuthorityClient::TDelivery::NotDelivered)
        return Leave(TState::Pending, reply.Failure);
    // When delivery is unknown the event may have reached the authority, so the row is left as
    // Sent and Run will consult before any new sending.
    if (reply.Delivery == AuthorityClient::TDelivery::Unknown)
        return Leave(TState::Sent, reply.Failure);
    QByteArray answer;
    try {
        answer = Soap::Message(reply.Body, "retEnvEvento");
    } catch (const EQuorError& e) {
        // An answer that carries no verdict (a SOAP fault, an error page) says the event was not taken.
        return Leave(TState::Pending, QStringLiteral("HTTP %1: %2").arg(reply.HttpStatus).arg(e.Message()));
    }
    // Without a retEvento the whole lot was rejected, so the lot's own cStat and xMotivo become
    // the refusal.
    const QByteArray retEvento = NfeXml::Elemento(answer, "retEvento");
    if (retEvento.isEmpty())
        return Refuse(NfeXml::TextoDoElemento(answer, "cStat").toInt(), NfeXml::TextoDoElemento(answer, "xMotivo"));
    const int cStat = NfeXml::TextoDoElemento(retEvento, "cStat").toInt();
    const QString reason = NfeXml::TextoDoElemento(retEvento, "xMotivo");
    if (IsRegistration(cStat))
        return Settle(evento, retEvento);
    // The same cancellation already there (an earlier answer lost), or the invoice already cancelled: what is
    // registered is the consultation's to say.
    if (cStat == 573 || cStat == 218)
        return Consult(cStat, reason);
    return Refuse(cStat, reason);
}

// pCStat is 0 when Run calls this to settle an earlier sending, and nonzero when Send calls it
// after a 573 or 218 answer.
TOutcome TCanceller::Consult(int pCStat, const QString& pReason) {
    QString refusal;
    const AuthorityClient::TReply reply =
        m_link->Call(QStringLiteral("NFeConsultaProtocolo4"), AuthorityLink::Consultation(m_environment, m_key),
                     "consSitNFe_v4.00.xsd", refusal);
    // Any failure to get an answer leaves the row Sent, so the question is asked again next time
    // rather than being treated as an event that never arrived.
    if (!refusal.isEmpty() || reply.Delivery != AuthorityClient::TDelivery::Answered)
        return Leave(TState::Sent,
                     QStringLiteral("consulta sem resposta: %1").arg(refusal.isEmpty() ? reply.Failure : refusal));
    QByteArray answer;
    try {
        answer = Soap::Message(reply.Body, "retConsSitNFe");
    } catch (const EQuorError& e) {
        return Leave(TState::Sent, e.Message());
    }
    // Only a procEventoNFe of this event type, carrying this invoice's authorization protocol and
    // a registering cStat, settles the cancellation; the first such one found wins.
    for (const QByteArray& proc : NfeXml::Filhos(answer, "procEventoNFe")) {
        const QByteArray evento = NfeXml::Elemento(proc, "evento");
        const QByteArray retEvento = NfeXml::Elemento(proc, "retEvento");
        if (NfeXml::TextoDoElemento(evento, "tpEvento") == QString::number(kEventType) &&
            NfeXml::TextoDoElemento(evento, "nProt") == m_protocol &&
            IsRegistration(NfeXml::TextoDoElemento(retEvento, "cStat").toInt()))
            return Settle(evento, retEvento);
    }
    const int situation = NfeXml::TextoDoElemento(answer, "cStat").toInt();
    // Authorized and not cancelled: the event never got there, and sending it now is safe.
    if (situation == 100 && pCStat == 0) {
        if (const QString late = PastDeadline(); !late.isEmpty())
            return Leave(TState::Pending, late);
        return Send();
    }
    if (pCStat != 0)
        return Refuse(pCStat, pReason);
    // Any other situation is left as Sent, with the consultation's cStat and reason, for a later
    // attempt to settle.
    return Leave(TState::Sent,
                 QStringLiteral("consulta: %1 %2").arg(situation).arg(NfeXml::TextoDoElemento(answer, "xMotivo")));
}

TOutcome TCanceller::Run() {
    // Worked example: with TimeoutSeconds 30, patience is (30 + 5) × 1000 = 35000 ms and the loop
    // gives up after 70 s. A timeout of 0 counts as 1, which gives 6000 ms.
    const qint64 patienceMs = 1000LL * (std::max(1, m_link->Settings().TimeoutSeconds) + 5);
    const qint64 giveUp = NowMs() + 2 * patienceMs;
    while (NowMs() < giveUp) {
        const std::optional<AuthorityLink::TRowFields> fields = AuthorityLink::Read(m_document.Row);
        std::optional<TRecord> record;
        if (fields)
            record = AuthorityLink::RecordOf<TRecord>(*fields, [](QChar l) { return StateOf(QString(l)); });
        const TState state = record ? record->State : TState::Pending;
        // A document that is not the sale's invoice answers with its final record as it stands
        // instead of failing, as CancelDocument promises.
        if (!m_document.OfTheSale && state == TState::Registered)
            return Outcome(*record);
        if (!m_document.OfTheSale && state == TState::Refused)
            return Outcome(*record);
        if (state == TState::Registered || m_status == StatusNota::CanceladaAposAutorizacao)
            throw EQuorError(QStringLiteral("A NFC-e nº %1 já está cancelada%2.")
                                 .arg(m_numero, record && !record->Protocol.isEmpty()
                                                    ? QStringLiteral(" (protocolo %1)").arg(record->Protocol)
                                                    : QString()));
        if (m_document.OfTheSale && m_status != StatusNota::Autorizada)
            throw EQuorError(
                QStringLiteral("A NFC-e nº %1 não está autorizada e não é cancelada por evento.").arg(m_numero));
        // Another process claimed the row less than one patience ago, so this one waits 200 ms and
        // reads again. The record always exists here, because Sending is only ever read from a
        // stored row.
        if (state == TState::Sending && NowMs() - record->UpdatedMs < patienceMs) {
            QThread::msleep(200);
            continue;
        }
        // A sending that may have reached the authority is settled first, whatever the clock says now.
        const bool settle = state == TState::Sending || state == TState::Sent;
        // The deadline is checked only before a fresh sending; a sending that may already have
        // arrived is consulted even after the deadline has passed.
        if (!settle)
            if (const QString late = PastDeadline(); !late.isEmpty())
                throw EQuorError(late);
        // A lost claim means another process changed the row after it was read, so the loop reads
        // it again.
        if (!Claim(record, TState::Sending))
            continue;
        return settle ? Consult(0, QString()) : Send();
    }
    // Reached only when another process kept the row in Sending for the whole time, or kept
    // winning the claim, for two patience periods.
    throw EQuorError(
        QStringLiteral("O cancelamento da NFC-e nº %1 está sendo enviado por outro processo há mais de %2 s; tente "
                       "de novo")
            .arg(m_numero)
            .arg(patienceMs / 1000));
}

}  // namespace

// The text is trimmed before it is checked, so surrounding spaces neither count toward the length
// nor reach xJust.
QString Justification(const QString& pText) {
    const QString text = pText.trimmed();
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            throw EQuorError(QStringLiteral("A justificativa do cancelamento não pode ter quebras de linha, "
                                            "tabulações nem outros caracteres de controle."));
        // Anything above U+00FF is refused, so every accepted character is Latin-1 and size()
        // counts real characters.
        if (c.unicode() > 0xFF)
            throw EQuorError(QStringLiteral("A justificativa do cancelamento tem o caractere \"%1\", que o "
                                            "autorizador não aceita: use só letras, números e pontuação comuns.")
                                 .arg(c));
    }
    // Worked example: "venda duplicada" is 5 + 1 + 9 = 15 characters and is accepted; one
    // character fewer is refused.
    if (text.size() < 15 || text.size() > 255)
        throw EQuorError(QStringLiteral("A justificativa do cancelamento deve ter de 15 a 255 caracteres (tem %1).")
                             .arg(text.size()));
    return text;
}

// The Id is "ID", the event type, the 44-digit key and a sequence padded to two digits (sequence 1
// gives "01"). When the key does not validate, cOrgao falls back to the key's first two digits.
QByteArray Evento(const TEventFields& pFields) {
    const QString sequence = QString::number(pFields.Sequence);
    return QByteArrayLiteral("<evento xmlns=\"") + kNfeNamespace + "\" versao=\"1.00\"><infEvento Id=\"ID" +
           QString::number(kEventType).toUtf8() + pFields.Key.toUtf8() +
           sequence.rightJustified(2, QLatin1Char('0')).toUtf8() + "\">" +
           Tag("cOrgao", QString::number(AccessKey::IsValid(pFields.Key) ? AccessKey::Parse(pFields.Key).Uf
                                                                         : pFields.Key.left(2).toInt())) +
           Tag("tpAmb", QString::number(pFields.Environment)) + Tag("CNPJ", pFields.Cnpj) + Tag("chNFe", pFields.Key) +
           Tag("dhEvento", IssuerClock::Format(pFields.When)) + Tag("tpEvento", QString::number(kEventType)) +
           Tag("nSeqEvento", sequence) + Tag("verEvento", "1.00") + "<detEvento versao=\"1.00\">" +
           Tag("descEvento", "Cancelamento") + Tag("nProt", pFields.Protocol) +
           Tag("xJust", pFields.Justification.toHtmlEscaped()) + "</detEvento></infEvento></evento>";
}

// The signed evento's XML declaration is cut off, since the evento is embedded inside envEvento.
QByteArray EnvEvento(const QByteArray& pSignedEvento, qint64 pLot) {
    QByteArray evento = pSignedEvento;
    if (evento.startsWith("<?xml"))
        evento = evento.mid(evento.indexOf("?>") + 2).trimmed();
    return QByteArrayLiteral("<envEvento xmlns=\"") + kNfeNamespace + "\" versao=\"1.00\">" +
           Tag("idLote", QString::number(pLot)) + evento + "</envEvento>";
}

// Returns nothing when the sale has no row; otherwise the record comes with its registration time
// taken from the extra column.
std::optional<TRecord> Read(int pIdVenda) {
    const std::optional<AuthorityLink::TRowFields> fields = AuthorityLink::Read(Row(pIdVenda));
    if (!fields)
        return std::nullopt;
    TRecord record = AuthorityLink::RecordOf<TRecord>(*fields, [](QChar l) { return StateOf(QString(l)); });
    record.Registered = fields->Extra.value(0);
    return record;
}

namespace {

// The cancellation of an invoice that is not authorized yet, kept to be sent after it: once per sale.
TOutcome Queue(int pIdVenda, const QString& pNumero, const QString& pKey, const QString& pJustification) {
    // The row is created only when none exists, and only by the process that wins the claim. The
    // justification is kept in the record's Reason until the invoice is authorized.
    const AuthorityLink::TRow row = Row(pIdVenda);
    if (!Read(pIdVenda) && AuthorityLink::Claim(row, pKey, std::nullopt, Letter(TState::Queued)))
        AuthorityLink::Write(row, {pKey, Letter(TState::Queued), 0, pJustification, QString(), 0, {QString()}});
    // The row is read again after the write attempt. A row already in the Queued state returns its
    // earlier outcome with the first justification kept, and any other state means a cancellation
    // is already under way.
    const std::optional<TRecord> record = Read(pIdVenda);
    if (!record || record->State != TState::Queued)
        throw EQuorError(
            QStringLiteral("O cancelamento da NFC-e nº %1 já foi pedido e está em andamento.").arg(pNumero));
    TOutcome outcome;
    outcome.Record = *record;
    outcome.Message = QueuedMessage(pNumero);
    return outcome;
}

}  // namespace

TOutcome Cancel(int pIdVenda, const QString& pJustificativa, const QString& pSettingsFile) {
    const QString justification = Justification(pJustificativa);
    // The table of kept XML is ensured before the kept authorization is read below.
    NfeXml::CriarTabelaGuardadas(TFDataModuleConexao::Exigir());
    const std::unique_ptr<TNfeCabecalhoVO> venda =
        TQuorORM::ConsultarUmObjeto<TNfeCabecalhoVO>(Filter::Build::c(&TNfeCabecalhoVO::Id) == pIdVenda, false);
    if (!venda)
        throw EQuorError(QStringLiteral("A venda %1 não foi encontrada.").arg(pIdVenda));
    const std::optional<Authorization::TRecord> authorization = Authorization::Read(pIdVenda);
    // Closed and not answered yet (issued in contingency, or its answer still unknown): the event can only
    // follow the authorization, since the authority knows no invoice to cancel before it.
    const int status = venda->StatusNota;
    // Issued means closed and neither cancelled nor denied; only such a sale can have its
    // cancellation queued.
    const bool issued =
        status >= StatusNota::Encerrada && status != StatusNota::Cancelada && status != StatusNota::Denegada;
    // Without an authorization record, the queued row gets an empty key.
    if (issued &&
        (!authorization || authorization->State == Authorization::TState::Pending ||
         authorization->State == Authorization::TState::Sending || authorization->State == Authorization::TState::Sent))
        return Queue(pIdVenda, venda->Numero, authorization ? authorization->Key : QString(), justification);
    if (!authorization || authorization->State != Authorization::TState::Authorized) {
        throw EQuorError(QStringLiteral("A NFC-e nº %1 não está autorizada: só uma NFC-e autorizada é cancelada "
                                        "junto ao autorizador.")
                             .arg(venda->Numero));
    }
    TDocument document;
    document.IdVenda = pIdVenda;
    document.Numero = venda->Numero;
    document.Key = authorization->Key;
    document.Protocol = authorization->Protocol;
    // An unparseable Received time gives an invalid AuthorizedAt, and PastDeadline then refuses
    // any new sending.
    document.AuthorizedAt = QDateTime::fromString(authorization->Received, Qt::ISODate);
    const std::optional<QByteArray> kept = NfeXml::Guardada(pIdVenda);
    // With no kept XML the environment is 0, which TCanceller's constructor rejects.
    document.Environment = kept ? NfeXml::TextoDoElemento(*kept, "tpAmb").toInt() : 0;
    document.Row = Row(pIdVenda);
    document.OfTheSale = true;
    TCanceller canceller(document, justification, pSettingsFile);
    return canceller.Run();
}

// Cancel validates the stored justification again. If the invoice is still not authorized, Cancel
// reaches Queue, which finds the Queued row and reports it as queued once more.
std::optional<TOutcome> SendQueued(int pIdVenda, const QString& pSettingsFile) {
    const std::optional<TRecord> record = Read(pIdVenda);
    if (!record || record->State != TState::Queued)
        return std::nullopt;
    return Cancel(pIdVenda, record->Reason, pSettingsFile);
}

TOutcome CancelDocument(const TDocument& pDocument, const QString& pJustificativa, const QString& pSettingsFile) {
    // The justification is checked before TCanceller is built, so a bad text fails before any
    // certificate or connection is touched.
    TCanceller canceller(pDocument, Justification(pJustificativa), pSettingsFile);
    return canceller.Run();
}

}  // namespace Cancellation
