#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// The tax authority's content rules for the NFC-e (model 65, layout 4.00):
// the checks of the validation manual and its technical notes that a document
// passing the schema can still fail, each with the authority's rejection code.
// The till runs them before every signature, so that a broken rule keeps the
// sale open with the authority's own words instead of a rejection minutes
// later; the local test authority runs the same table.
namespace NfceRules {

// One broken rule: the authority's code and, in Portuguese for the operator,
// what is wrong (naming the item or the payment where it applies).
struct TRuleViolation {
    int Code = 0;
    QString Message;

    // "Rejeição 532: Total do ICMS difere do somatório dos itens (...)".
    QString Text() const;
};

// The checker's view of the world: the clock the document's time is judged
// by, and how far the issuer's clock may be off it.
struct TRuleContext {
    QDateTime Now;
    int ClockToleranceMinutes = 5;
};

// A row of the table, for listings (the local authority's page, the tests).
// Name is the authority's wording of the rejection, in UTF-8. Two rows carry
// 999, the authority's code for what it does not catalogue: they are checks of
// our own (an ICMS base, change without cash) that no authority code names.
struct TRuleInfo {
    int Code;
    const char* Name;
};

// Every row, in the order the checker walks them.
std::vector<TRuleInfo> Rules();

// Every broken rule of the document (the bytes of NFe, signed or not), in
// table order; empty when the document keeps them all. A rule that finds
// several faults (two items with a wrong GTIN) reports each. Throws
// EQuorError ("Rejeição 243: ...") for bytes that are not a well-formed NFe
// document, and when ctx.Now is not a valid time.
std::vector<TRuleViolation> CheckNfce(const QByteArray& pXml, const TRuleContext& pContext);

// Whether a payment of this tPag carries the card group (391).
bool NeedsCardGroup(const QString& pTPag);

// Throws EQuorError with the first violation's Text(), if there is one.
void RequireValidNfce(const QByteArray& pXml, const TRuleContext& pContext);

}  // namespace NfceRules
