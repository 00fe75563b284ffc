#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

#include "model/NfeCabecalhoVO.h"
#include "model/NfeDetalheVO.h"
#include "model/NfeFormaPagamentoVO.h"

// The arithmetic of a sale, once for the till, the server, the XML and the
// DANFE: an item's values and ICMS, the ICMS situation that the issuer's
// regime allows, the sale's discount spread over its items, the totals and
// the change. Everything is in cents (fiscal/Money.h) and is computed when an
// item is made, so the totals are always the sums of what the items carry.
namespace SaleMath {

// The ICMS situation of an item: a CST for an issuer of the normal regime, a
// CSOSN for one of the Simples Nacional; the rate applies to CST 00 only.
struct TIcmsSituation {
    QString Cst;
    QString Csosn;
    long double Rate = 0;
};

// CRT "1" (Simples Nacional) and "4" (MEI) declare ICMS by CSOSN; "2" and "3" by CST.
bool IsSimplesNacional(const QString& pCrt);

// The situation of a product for an issuer of regime pCrt. The product's
// partial totaliser tells the goods apart: "F..." had the tax withheld earlier
// in the chain (substitution), "I..." is exempt, "N..." is not taxed, and
// anything else is taxed at pRate (a rate of 0 is taken as exempt).
TIcmsSituation SituationForProduct(const QString& pCrt, const QString& pTotalizador, long double pRate);

// The situation that a caller sent, made right for the issuer's regime: a CST
// of the normal regime becomes the CSOSN of the same treatment for a Simples
// issuer and the other way round, and CST 00 at a rate of 0 becomes exempt.
// Throws EQuorError naming the item when the situation has no group that a
// consumer invoice may carry here.
TIcmsSituation Normalized(const QString& pCrt, const TIcmsSituation& pSent, int pItem);

// Completes an item from its quantity, unit price, discount, expenses,
// freight and insurance: the line's gross value (quantity x price in cents),
// its net total, the taxable unit, and its ICMS record from pSituation, with
// the base net of the discount and the tax rounded to cents. Throws EQuorError
// (naming the item) for a quantity that is not above zero, a negative price,
// or a discount that is negative or not below the line's value.
void PriceItem(TNfeDetalheVO& pItem, const TIcmsSituation& pSituation);
// The situation that a priced item carries in its ICMS record: what pricing it
// again (a new discount, a share of the sale's) keeps.
TIcmsSituation SituationOf(const TNfeDetalheVO& pItem);
// The item's net value: gross - discount + expenses + freight + insurance.
long double NetValue(const TNfeDetalheVO& pItem);

// pAmount (in cents) split in proportion to the weights, each part rounded
// down and the cents left over given, one each, to the largest remainders
// (the first item on ties), so the parts always add up to the amount.
std::vector<qint64> Apportion(qint64 pAmount, const std::vector<qint64>& pWeights);

// Spreads the change from what the items carry to the sale's discount and
// expenses over the items, in proportion to their values, and prices them
// again. Afterwards the items' discounts add up to pDiscount and their
// expenses to pExpenses. Throws EQuorError when the discount would reach the
// whole value of the sale.
void SpreadOverItems(const std::vector<TNfeDetalheVO*>& pItems, long double pDiscount, long double pExpenses);

struct TTotals {
    long double Products = 0;      // vProd
    long double Discount = 0;      // vDesc
    long double Other = 0;         // vOutro
    long double Freight = 0;       // vFrete
    long double Insurance = 0;     // vSeg
    long double IcmsBase = 0;      // vBC
    long double Icms = 0;          // vICMS
    long double IcmsExempted = 0;  // vICMSDeson
    long double Pis = 0;
    long double Cofins = 0;
    long double ApproximateTaxes = 0;  // vTotTrib
    long double Invoice = 0;           // vNF
};
// The sums of the items as they are written.
TTotals Totals(const std::vector<const TNfeDetalheVO*>& pItems);
// The header's totals set to pTotals.
void WriteTotals(TNfeCabecalhoVO& pHeader, const TTotals& pTotals);

// What the customer handed over above the amount due; never below zero.
long double Change(long double pPaid, long double pDue);
// The sum of the payments that were not reversed.
long double Paid(const std::vector<const TNfeFormaPagamentoVO*>& pPayments);

}  // namespace SaleMath
