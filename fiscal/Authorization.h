#pragma once

#include <QString>
#include <optional>

#include "fiscal/NfeXml.h"

class TFDataModuleConexao;

// The authorization of a sale's invoice by the state's tax authority, and
// what it came to, kept with the sale in QUOR_NFE_AUTORIZACAO:
//   Pending     nothing reached the authority (no connection, the handshake
//               refused, or nowhere this process may send); sending again is safe;
//   Sending     a process is sending it now (waited for, up to the time-out);
//   Sent        sent, and the answer was lost: a consultation by key settles
//               it before anything else is sent for the sale;
//   Authorized  cStat 100 (150 when late): the kept invoice is now the
//               nfeProc, the signed NFe with the authority's protNFe;
//   Denied      cStat 110, 301 or 302: the number is spent, the sale is kept as denied;
//   Rejected    any other cStat: the code and reason are kept, the draft is
//               dropped and the sale is open again under a new key (a new
//               cNF), to be fixed and closed once more with the same number.
//               An offline invoice (tpEmis 9) rejected after the sale is kept
//               as it is, its sale closed: the customer has its DANFE, and
//               the store must act on it (Contingency::RejectedAfterIssue).
namespace Authorization {

enum class TState { Pending, Sending, Sent, Authorized, Denied, Rejected };

struct TRecord {
    TState State = TState::Pending;
    QString Key;
    int CStat = 0;
    QString Reason;    // xMotivo, or why nothing was sent
    QString Protocol;  // nProt
    QString Received;  // dhRecbto as the authority wrote it
    QString Receipt;   // nRec of an asynchronous batch
    qint64 UpdatedMs = 0;
};

// Creates QUOR_NFE_AUTORIZACAO when it is missing.
void CreateTable(TFDataModuleConexao& pConexao);

// The record of the sale, if anything was ever tried for it.
std::optional<TRecord> Read(int pIdVenda);
// The sale's invoice was made again under pKey (offline, see Contingency):
// its record starts over, pending, with pWhy as the reason.
void Restart(int pIdVenda, const QString& pKey, const QString& pWhy);

struct TOutcome {
    TRecord Record;
    // For the operator: the authority's code and reason, or why the invoice
    // is not authorized yet. Empty when authorized.
    QString Message;
    // Nothing was sent because nothing may be (no address for the state, a demo certificate bound for a real
    // server): a setup to fix, not an authority that is down.
    bool NothingMaySend = false;
    bool Authorized() const { return Record.State == TState::Authorized; }
};

// Authorizes the kept signed invoice of the closed sale (NfeXml::Gerar made
// it), with the [Autorizador] settings of pSettingsFile. Settles a sending
// whose answer was lost by consulting its key first, and waits for a
// sending under way elsewhere. Never sends a document with another key for a
// sale whose invoice may have been authorized. Throws EQuorError only for
// faults of this side (no kept invoice, a database that refuses).
TOutcome Authorize(int pIdVenda, const QString& pSettingsFile);

// The authority's status service (NFeStatusServico4) of a state (its IBGE
// code) and environment, asked with the issuer's certificate: 107 when it is
// in operation. Not answered, with the reason, when it cannot be reached or
// nothing may be sent to it.
struct TServiceStatus {
    bool Answered = false;
    int CStat = 0;
    QString Reason;
};
TServiceStatus ServiceStatus(int pUf, int pEnvironment, const NfeXml::TCertificado& pCertificado,
                             const QString& pSettingsFile);

// The authorization protocol of an authorized sale, for the DANFE: nProt, and
// dhRecbto as "dd/mm/aaaa hh:mm:ss" in the authority's offset. None otherwise.
struct TProtocol {
    QString Number;
    QString Received;
};
std::optional<TProtocol> Protocol(int pIdVenda);

}  // namespace Authorization
