/*
 * Implements the sale arithmetic on whole cents. Each money value is turned into cents with
 * ToCents before it is added or compared, and back with FromCents afterwards. SituationForProduct
 * derives an ICMS situation from a product, and Normalized corrects one that a caller sent.
 * PriceItem fills an item from its inputs and that situation, and SituationOf reads the situation
 * back so that SpreadOverItems can price items again after Shift and Apportion have moved the
 * sale's discount and expenses onto them. Totals sums the priced items, WriteTotals copies the
 * sums to the header, and Change and Paid settle the payment.
 */
#include "fiscal/SaleMath.h"

#include <QStringList>
#include <algorithm>
#include <numeric>

#include "fiscal/Money.h"
#include "util/QuorError.h"

namespace SaleMathAux {

using Money::FromCents;
using Money::ToCents;

// The CSOSN groups that a consumer invoice carries without a tax of its own:
// 102 and 103 (taxed inside the Simples, no credit), 300 (immune), 400 (not
// taxed) and 500 (withheld earlier by substitution). 101 and the 2xx and 900
// groups need credit or substitution data that a till does not have.
const QStringList& SupportedCsosn() {
    // The list is a function-local static, so it is built once on first use and the returned
    // reference stays valid.
    static const QStringList codes = {QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("300"),
                                      QStringLiteral("400"), QStringLiteral("500")};
    return codes;
}

// The CST groups written here: 00 (taxed), 40 (exempt), 41 (not taxed), 50
// (suspended) and 60 (withheld earlier by substitution).
const QStringList& SupportedCst() {
    static const QStringList codes = {QStringLiteral("00"), QStringLiteral("40"), QStringLiteral("41"),
                                      QStringLiteral("50"), QStringLiteral("60")};
    return codes;
}

// The rate defaults to 0; only the CST 00 callers pass one.
SaleMath::TIcmsSituation Cst(const char* pCode, long double pRate = 0) {
    return {QString::fromLatin1(pCode), QString(), pRate};
}

SaleMath::TIcmsSituation Csosn(const char* pCode) {
    return {QString(), QString::fromLatin1(pCode), 0};
}

// [[noreturn]] lets Normalized end on a Refuse call with no return statement after it.
[[noreturn]] void Refuse(int pItem, const QString& pReason) {
    throw EQuorError(QStringLiteral("Item %1: %2").arg(pItem).arg(pReason));
}

// Moves each item's field by its share of pDelta cents: an increase is shared
// in proportion to pGrowWeights, a decrease in proportion to what each item
// already carries, so that no item's field goes below zero.
template <class Field>
void Shift(const std::vector<TNfeDetalheVO*>& pItems, qint64 pDelta, const std::vector<qint64>& pGrowWeights,
           Field pField) {
    // When there is nothing to move, the weights are never looked at.
    if (pDelta == 0)
        return;
    std::vector<qint64> weights = pGrowWeights;
    // On a decrease the weights become what each item already carries, so an item carrying nothing
    // gets no share. For example, taking 30 cents from items carrying 100 and 200 takes 10 and 20.
    if (pDelta < 0)
        for (std::size_t i = 0; i < pItems.size(); ++i)
            weights[i] = ToCents(pItems[i]->*pField);
    // Apportion is given the size of the change; the sign is put back when the share is added.
    const std::vector<qint64> parts = SaleMath::Apportion(pDelta < 0 ? -pDelta : pDelta, weights);
    for (std::size_t i = 0; i < pItems.size(); ++i)
        pItems[i]->*pField = FromCents(ToCents(pItems[i]->*pField) + (pDelta < 0 ? -parts[i] : parts[i]));
}

}  // namespace SaleMathAux

namespace SaleMath {

using namespace SaleMathAux;

bool IsSimplesNacional(const QString& pCrt) {
    const QString crt = pCrt.trimmed();
    // The CRT is trimmed first, so " 1 " counts as Simples Nacional.
    return crt == QLatin1String("1") || crt == QLatin1String("4");
}

TIcmsSituation SituationForProduct(const QString& pCrt, const QString& pTotalizador, long double pRate) {
    const QString totalizador = pTotalizador.trimmed().toUpper();
    // Only the first letter of the totaliser counts, after trimming and upper-casing. F and N are
    // checked before the rate, so such goods are never taxed at pRate.
    const QChar kind = totalizador.isEmpty() ? QChar() : totalizador.front();
    const bool simples = IsSimplesNacional(pCrt);
    if (kind == QLatin1Char('F'))
        return simples ? Csosn("500") : Cst("60");
    if (kind == QLatin1Char('N'))
        return simples ? Csosn("400") : Cst("41");
    // A rate of zero or below makes the goods exempt even when the totaliser does not start with
    // I.
    if (kind == QLatin1Char('I') || pRate <= 0)
        return simples ? Csosn("400") : Cst("40");
    return simples ? Csosn("102") : Cst("00", pRate);
}

TIcmsSituation Normalized(const QString& pCrt, const TIcmsSituation& pSent, int pItem) {
    const QString cst = pSent.Cst.trimmed();
    const QString csosn = pSent.Csosn.trimmed();
    if (IsSimplesNacional(pCrt)) {
        // For a Simples issuer a CSOSN that was sent wins over any CST; its rate is dropped.
        if (!csosn.isEmpty()) {
            if (!SupportedCsosn().contains(csosn))
                Refuse(pItem, QStringLiteral("o CSOSN %1 não é emitido em NFC-e por este sistema").arg(csosn));
            return {QString(), csosn, 0};
        }
        // CST 20 is not in SupportedCst, but it still maps to 102 here.
        if (cst == QLatin1String("00") || cst == QLatin1String("20"))
            return Csosn("102");
        if (cst == QLatin1String("40") || cst == QLatin1String("41") || cst == QLatin1String("50"))
            return Csosn("400");
        if (cst == QLatin1String("60"))
            return Csosn("500");
        // Refuse throws, so every path of this branch ends in a return or an exception.
        if (cst.isEmpty())
            Refuse(pItem, QStringLiteral("sem CST nem CSOSN de ICMS"));
        Refuse(pItem, QStringLiteral("o CST %1 não tem CSOSN correspondente em NFC-e do Simples Nacional").arg(cst));
    }
    // For the normal regime a CST that was sent wins over any CSOSN.
    if (!cst.isEmpty()) {
        if (!SupportedCst().contains(cst))
            Refuse(pItem, QStringLiteral("o CST de ICMS %1 não é emitido em NFC-e por este sistema").arg(cst));
        // A taxed group at no rate writes a tax of zero that the goods do not owe: they are exempt.
        if (cst == QLatin1String("00") && pSent.Rate <= 0)
            return Cst("40");
        // The rate is kept only for 00, so {"40", "", 18} comes back as {"40", "", 0}.
        return {cst, QString(), cst == QLatin1String("00") ? pSent.Rate : 0};
    }
    if (csosn == QLatin1String("500"))
        return Cst("60");
    if (csosn == QLatin1String("300") || csosn == QLatin1String("400"))
        return Cst("41");
    // CSOSN 102, 103 and any other unmapped code reach the refusal that asks for the product's
    // CST. A blank CRT is named as 3 in that message.
    if (csosn.isEmpty())
        Refuse(pItem, QStringLiteral("sem CST nem CSOSN de ICMS"));
    Refuse(pItem, QStringLiteral("o CSOSN %1 é do Simples Nacional, e a empresa é do regime normal (CRT %2): "
                                 "informe o CST do produto")
                      .arg(csosn, pCrt.trimmed().isEmpty() ? QStringLiteral("3") : pCrt.trimmed()));
}

long double NetValue(const TNfeDetalheVO& pItem) {
    // The sum is taken in cents so the parts cannot drift: 10.00 - 1.50 + 0.25 gives 8.75 exactly.
    return FromCents(ToCents(pItem.ValorBrutoProduto) - ToCents(pItem.ValorDesconto) +
                     ToCents(pItem.ValorOutrasDespesas) + ToCents(pItem.ValorFrete) + ToCents(pItem.ValorSeguro));
}

void PriceItem(TNfeDetalheVO& pItem, const TIcmsSituation& pSituation) {
    const int n = pItem.NumeroItem;
    if (!(pItem.QuantidadeComercial > 0))
        Refuse(n, QStringLiteral("a quantidade deve ser maior que zero"));
    if (pItem.ValorUnitarioComercial < 0)
        Refuse(n, QStringLiteral("o preço unitário não pode ser negativo"));
    // The gross value is always recomputed from quantity and price, so a gross value passed in is
    // overwritten.
    pItem.ValorBrutoProduto = Money::Times(pItem.QuantidadeComercial, pItem.ValorUnitarioComercial);
    // The four adjustments are rounded before the sign and discount checks, so those checks see
    // the values that will be written.
    pItem.ValorDesconto = Money::Round(pItem.ValorDesconto);
    pItem.ValorOutrasDespesas = Money::Round(pItem.ValorOutrasDespesas);
    pItem.ValorFrete = Money::Round(pItem.ValorFrete);
    pItem.ValorSeguro = Money::Round(pItem.ValorSeguro);
    if (pItem.ValorDesconto < 0 || pItem.ValorOutrasDespesas < 0 || pItem.ValorFrete < 0 || pItem.ValorSeguro < 0)
        Refuse(n, QStringLiteral("desconto, despesas, frete e seguro não podem ser negativos"));
    // The comparison is in cents, so differences below a cent do not matter.
    if (ToCents(pItem.ValorDesconto) > ToCents(pItem.ValorBrutoProduto))
        Refuse(n, QStringLiteral("o desconto de %1 passa do valor do item, %2")
                      .arg(Money::Format(pItem.ValorDesconto), Money::Format(pItem.ValorBrutoProduto)));
    pItem.ValorSubtotal = pItem.ValorBrutoProduto;
    pItem.ValorTotal = NetValue(pItem);
    pItem.EntraTotal = 1;

    // The taxable unit is the commercial one unless the item names another with its own quantity.
    const QString tributavel = pItem.UnidadeTributavel.trimmed();
    // With the same unit, an empty one, or no taxable quantity above zero, the taxable fields copy
    // the commercial ones. Otherwise the unit value is derived: a gross of 10.00 over a taxable
    // quantity of 4 gives 2.5, not rounded here.
    if (tributavel.isEmpty() || tributavel == pItem.UnidadeComercial.trimmed() || !(pItem.QuantidadeTributavel > 0)) {
        pItem.UnidadeTributavel = pItem.UnidadeComercial;
        pItem.QuantidadeTributavel = pItem.QuantidadeComercial;
        pItem.ValorUnitarioTributavel = pItem.ValorUnitarioComercial;
    } else {
        pItem.ValorUnitarioTributavel = pItem.ValorBrutoProduto / pItem.QuantidadeTributavel;
    }

    // The record is created when it is missing, so every priced item has one for SituationOf and
    // Totals to read.
    if (!pItem.NfeDetalheImpostoIcmsVO)
        pItem.NfeDetalheImpostoIcmsVO = std::make_unique<TNfeDetalheImpostoIcmsVO>();
    TNfeDetalheImpostoIcmsVO& icms = *pItem.NfeDetalheImpostoIcmsVO;
    icms.CstIcms = pSituation.Cst;
    icms.Csosn = pSituation.Csosn;
    // Only CST 00 gets a base and a tax; every other CST and every CSOSN has both zeroed.
    if (pSituation.Cst == QLatin1String("00")) {
        // The base is what the customer pays for the line: its discount is not taxed, its expenses are.
        icms.ModalidadeBcIcms = 3;
        icms.AliquotaIcms = pSituation.Rate;
        icms.BaseCalculoIcms = pItem.ValorTotal;
        icms.ValorIcms = Money::Percent(icms.BaseCalculoIcms, icms.AliquotaIcms);
    } else {
        icms.ModalidadeBcIcms = 0;
        icms.AliquotaIcms = 0;
        icms.BaseCalculoIcms = 0;
        icms.ValorIcms = 0;
    }
}

std::vector<qint64> Apportion(qint64 pAmount, const std::vector<qint64>& pWeights) {
    std::vector<qint64> parts(pWeights.size(), 0);
    // The total is the plain sum of the weights.
    const qint64 total = std::accumulate(pWeights.begin(), pWeights.end(), qint64{0});
    if (pWeights.empty() || pAmount == 0)
        return parts;
    // With weights that add up to nothing, the whole amount goes to the first item: {0, 0} gives
    // {amount, 0}.
    if (total <= 0) {
        parts.front() = pAmount;
        return parts;
    }
    std::vector<std::pair<qint64, std::size_t>> remainders;
    qint64 given = 0;
    for (std::size_t i = 0; i < pWeights.size(); ++i) {
        // 128 bits: a sale of millions in cents times a weight of millions overflows 64.
        const __int128 share = static_cast<__int128>(pAmount) * pWeights[i];
        // Each part is the floor of its exact share, and the remainder is kept to rank the cents
        // that are left over.
        parts[i] = static_cast<qint64>(share / total);
        remainders.emplace_back(static_cast<qint64>(share % total), i);
        given += parts[i];
    }
    // The sort is stable and descending, so equal remainders keep their item order and the first
    // item wins a tie.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // For example, 100 cents over weights {1, 1, 1} gives floors of 33 each; the one cent left
    // goes to the first item, which makes {34, 33, 33}.
    for (std::size_t k = 0; given < pAmount; ++k, ++given)
        ++parts[remainders[k % remainders.size()].second];
    return parts;
}

TIcmsSituation SituationOf(const TNfeDetalheVO& pItem) {
    const TNfeDetalheImpostoIcmsVO* icms = pItem.NfeDetalheImpostoIcmsVO.get();
    // With no ICMS record the situation is empty, and PriceItem then writes no CST, no CSOSN and
    // no tax.
    if (!icms)
        return {};
    return {icms->CstIcms.trimmed(), icms->Csosn.trimmed(), icms->AliquotaIcms};
}

void SpreadOverItems(const std::vector<TNfeDetalheVO*>& pItems, long double pDiscount, long double pExpenses) {
    if (pItems.empty())
        return;
    const qint64 discount = ToCents(pDiscount);
    const qint64 expenses = ToCents(pExpenses);
    // The check comes before any item is touched, so a refusal leaves the items unchanged.
    if (discount < 0 || expenses < 0)
        throw EQuorError(QStringLiteral("O desconto e as despesas da venda não podem ser negativos"));
    std::vector<qint64> gross, undiscounted;
    qint64 carriedDiscount = 0, carriedExpenses = 0, grossTotal = 0;
    for (const TNfeDetalheVO* item : pItems) {
        // The gross value is computed from quantity and price, not read from ValorBrutoProduto, so
        // items that were never priced still weigh correctly.
        gross.push_back(ToCents(Money::Times(item->QuantidadeComercial, item->ValorUnitarioComercial)));
        // A discount increase is weighted by what each item has left after its own discount. For
        // example, items of 100.00 and 50.00 with no discount, under a sale discount of 15.00, get
        // 10.00 and 5.00.
        undiscounted.push_back(gross.back() - ToCents(item->ValorDesconto));
        carriedDiscount += ToCents(item->ValorDesconto);
        carriedExpenses += ToCents(item->ValorOutrasDespesas);
        grossTotal += gross.back();
    }
    // The whole sale discount is compared with the gross total, not just the change; a discount
    // equal to the total is refused as well.
    if (discount >= grossTotal)
        throw EQuorError(QStringLiteral("O desconto de %1 alcança o valor da venda, %2")
                             .arg(Money::Format(FromCents(discount)), Money::Format(FromCents(grossTotal))));
    // The discount is moved first; expenses are weighted by the gross value, not the value net of
    // discount.
    Shift(pItems, discount - carriedDiscount, undiscounted, &TNfeDetalheVO::ValorDesconto);
    Shift(pItems, expenses - carriedExpenses, gross, &TNfeDetalheVO::ValorOutrasDespesas);
    // Each item is priced again with its own situation, so its net total and ICMS base reflect its
    // new discount and expenses.
    for (TNfeDetalheVO* item : pItems)
        PriceItem(*item, SituationOf(*item));
}

TTotals Totals(const std::vector<const TNfeDetalheVO*>& pItems) {
    qint64 products = 0, discount = 0, other = 0, freight = 0, insurance = 0, base = 0, icms = 0, exempted = 0, pis = 0,
           cofins = 0, approximate = 0;
    for (const TNfeDetalheVO* item : pItems) {
        products += ToCents(item->ValorBrutoProduto);
        discount += ToCents(item->ValorDesconto);
        other += ToCents(item->ValorOutrasDespesas);
        freight += ToCents(item->ValorFrete);
        insurance += ToCents(item->ValorSeguro);
        // Approximate taxes are summed for the receipt but have no part in vNF.
        approximate += ToCents(item->ValorTotalTributos);
        if (const TNfeDetalheImpostoIcmsVO* record = item->NfeDetalheImpostoIcmsVO.get()) {
            // Only CST 00 records add to vBC and vICMS, so CSOSN items never count here.
            if (record->CstIcms.trimmed() == QLatin1String("00")) {
                base += ToCents(record->BaseCalculoIcms);
                icms += ToCents(record->ValorIcms);
            }
            // The desonerated ICMS is summed from any record and is subtracted from vNF below.
            exempted += ToCents(record->ValorIcmsDesonerado);
        }
        if (const auto* record = item->NfeDetalheImpostoPisVO.get())
            pis += ToCents(record->ValorPis);
        if (const auto* record = item->NfeDetalheImpostoCofinsVO.get())
            cofins += ToCents(record->ValorCofins);
    }
    TTotals t;
    t.Products = FromCents(products);
    t.Discount = FromCents(discount);
    t.Other = FromCents(other);
    t.Freight = FromCents(freight);
    t.Insurance = FromCents(insurance);
    t.IcmsBase = FromCents(base);
    t.Icms = FromCents(icms);
    t.IcmsExempted = FromCents(exempted);
    t.Pis = FromCents(pis);
    t.Cofins = FromCents(cofins);
    t.ApproximateTaxes = FromCents(approximate);
    // Products 150.00, discount 15.00 and expenses 2.00, with nothing desonerated, give 137.00.
    // PIS, COFINS and the base stay out of vNF.
    t.Invoice = FromCents(products - discount - exempted + other + freight + insurance);
    return t;
}

void WriteTotals(TNfeCabecalhoVO& pHeader, const TTotals& pTotals) {
    pHeader.ValorTotalProdutos = pTotals.Products;
    pHeader.ValorDesconto = pTotals.Discount;
    pHeader.ValorDespesasAcessorias = pTotals.Other;
    pHeader.ValorFrete = pTotals.Freight;
    pHeader.ValorSeguro = pTotals.Insurance;
    pHeader.BaseCalculoIcms = pTotals.IcmsBase;
    pHeader.ValorIcms = pTotals.Icms;
    pHeader.ValorIcmsDesonerado = pTotals.IcmsExempted;
    pHeader.ValorPis = pTotals.Pis;
    pHeader.ValorCofins = pTotals.Cofins;
    // ApproximateTaxes is not copied to the header here.
    pHeader.ValorTotal = pTotals.Invoice;
}

long double Change(long double pPaid, long double pDue) {
    // Paid 50.00 on 37.25 due gives 12.75; paid 30.00 gives 0.
    return FromCents(std::max<qint64>(0, ToCents(pPaid) - ToCents(pDue)));
}

long double Paid(const std::vector<const TNfeFormaPagamentoVO*>& pPayments) {
    qint64 paid = 0;
    for (const TNfeFormaPagamentoVO* payment : pPayments)
        if (payment->Estorno.trimmed() != QLatin1String("S"))
            paid += ToCents(payment->Valor);
    return FromCents(paid);
}

}  // namespace SaleMath
