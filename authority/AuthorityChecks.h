#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "fiscal/NfceRules.h"
#include "fiscal/NfeXml.h"

class TAuthorityStore;

// The authority's checks, in the order it runs them; the first that fails
// decides the answer: the authorization service's of a batch and of each of
// its NFe, the event service's of an envEvento and of its cancellation, and
// the voiding service's of an inutNFe.
namespace AuthorityChecks {

// What the authority is and knows when it judges.
struct TContext {
    int Environment = 2;  // tpAmb it serves
    QDateTime Now;        // its clock
    const TAuthorityStore* Store = nullptr;
    // How long after its authorization a document may be cancelled, and whether
    // the state still takes a later cancellation (registered as 155).
    int CancelDeadlineMinutes = 30;
    bool AcceptLateCancellation = false;
};

// One NFe (or one evento) under judgement, with what the checks learn on the way.
struct TSubject {
    QByteArray Batch;  // the enviNFe (envEvento) message
    QByteArray Nfe;    // its NFe (evento), as a document of its own; the inutNFe itself
    // Filled by the checks that read them, for the later ones.
    NfeXml::TSignatureCheck Signature;
    std::optional<std::vector<NfceRules::TRuleViolation>> ContentFindings;
    // A cancellation past the deadline that the state still takes.
    bool Late = false;
};

// A failed check: the code and wording of the answer.
struct TRejection {
    int Code = 0;
    QString Reason;
};

using TCheck = std::optional<TRejection> (*)(TSubject&, const TContext&);

enum class TScope { Batch, Document, EventBatch, Event, Voiding };

// A row: the code it answers (0: the failing content rule's own code), the
// authority's wording, whether it judges the batch or each document.
struct TRow {
    int Code;
    const char* Wording;
    TScope Scope;
    TCheck Check;
};

// Every row, in order.
const std::vector<TRow>& Rows();

// The first failing row of the scope, if any.
std::optional<TRejection> FirstFailure(TScope pScope, TSubject& pSubject, const TContext& pContext);

// The authority's wording of a code it can answer (for a forced rejection);
// a generic one for a code it does not know.
QString WordingOf(int pCode);

}  // namespace AuthorityChecks
