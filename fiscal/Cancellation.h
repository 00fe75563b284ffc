#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

#include "fiscal/AuthorityLink.h"

// The cancellation of an authorized invoice by the tax authority's event
// 110111, and what it came to, kept with the sale in QUOR_NFE_EVENTO. The same
// discipline as the authorization's: the row is claimed before anything goes,
// so that two processes never send the event at once, and an event whose
// answer was lost is settled by consulting the key before it is sent again.
//   Queued      asked for an invoice not authorized yet (issued offline, or its
//               answer unknown): XMOTIVO holds the justification, and the
//               transmitter sends it once the invoice is authorized;
//   Pending     nothing reached the authority; asking again sends it;
//   Sending     a process is sending it now;
//   Sent        sent, and the answer was lost;
//   Registered  cStat 135 (155 when the state took it late): the kept XML is
//               the procEventoNFe, the sale's StatusNota is
//               CanceladaAposAutorizacao and its payments are reversed;
//   Refused     any other cStat, kept with its reason: the invoice stands.
namespace Cancellation {

inline constexpr int kEventType = 110111;

// The justification as the authority takes it (xJust): trimmed, 15 to 255
// characters, no control characters, and only characters of the schema's
// Latin-1 text. Throws EQuorError saying what is wrong.
QString Justification(const QString& pText);

// What the cancellation's evento says.
struct TEventFields {
    QString Key;            // chNFe
    QString Cnpj;           // the issuer's, who is the event's author
    QString Protocol;       // nProt of the authorization
    QString Justification;  // xJust
    QDateTime When;         // dhEvento, with the issuer's state offset
    int Environment = 2;    // tpAmb
    int Sequence = 1;       // nSeqEvento
};
// The unsigned evento, its cOrgao the state of the key.
QByteArray Evento(const TEventFields& pFields);
// The envEvento of lot pLot carrying one signed evento.
QByteArray EnvEvento(const QByteArray& pSignedEvento, qint64 pLot);

enum class TState { Queued, Pending, Sending, Sent, Registered, Refused };

struct TRecord {
    TState State = TState::Pending;
    QString Key;
    int CStat = 0;
    QString Reason;      // xMotivo, or why nothing was sent
    QString Protocol;    // nProt of the event
    QString Registered;  // dhRegEvento as the authority wrote it
    qint64 UpdatedMs = 0;
};

// The record of the sale's cancellation, if one was ever tried.
std::optional<TRecord> Read(int pIdVenda);

struct TOutcome {
    TRecord Record;
    // For the operator: how it ended.
    QString Message;
    bool Cancelled() const { return Record.State == TState::Registered; }
};

// Cancels the authorized invoice of the sale with the justification, through
// the [Autorizador] settings of pSettingsFile. An invoice still pending
// authorization gets its cancellation queued (the outcome says so) and sent
// after the authorization. Refuses (EQuorError, nothing written) a sale whose
// invoice is not authorized nor pending, one already cancelled,
// and, before anything is sent, one past [Autorizador]
// PrazoCancelamentoMinutos after its authorization. Throws EQuorError only
// for those and for faults of this side; what the authority said is the outcome.
TOutcome Cancel(int pIdVenda, const QString& pJustificativa, const QString& pSettingsFile);

// An authorized document of a sale that is not (or no longer) the sale's
// invoice: the normal attempt that a contingency invoice replaced. Its
// cancellation is kept in its own row (pDocument.Row, shaped as the
// authority link's rows with an XML column) and leaves the sale as it is.
struct TDocument {
    int IdVenda = 0;
    QString Numero;
    QString Key;
    QString Protocol;  // nProt of its authorization
    QDateTime AuthorizedAt;
    int Environment = 2;
    AuthorityLink::TRow Row;
    bool OfTheSale = false;
};
// Cancels it as Cancel does (same deadline, same settling of a lost answer);
// one already registered or refused answers as it stood.
TOutcome CancelDocument(const TDocument& pDocument, const QString& pJustificativa, const QString& pSettingsFile);

// Sends the cancellation queued for the sale, once its invoice is authorized; nothing when none is queued.
std::optional<TOutcome> SendQueued(int pIdVenda, const QString& pSettingsFile);

}  // namespace Cancellation
