/*
 * Tests the sale's money arithmetic without a database: cent rounding and pt-BR or XML text in
 * Money, building and checking the access key in AccessKey, and pricing, totals, apportioning and
 * change in SaleMath. Every figure enters as text through L, so the expected cents depend only on
 * the decimal written in each case. The SaleMath tests build on one another in the order a sale
 * does: an item is priced by PriceItem from a situation, Totals sums the priced items, and
 * SpreadOverItems and the later re-pricing only work on items priced first.
 */
#include <functional>
#include <gtest/gtest.h>
#include <set>

#include "fiscal/AccessKey.h"
#include "fiscal/Money.h"
#include "fiscal/SaleMath.h"
#include "util/QuorError.h"

// The sale's arithmetic without a database: cents, the access key, the ICMS
// situation by regime, an item's values and taxes, the sale's discount spread
// over its items, the totals and the change.
namespace {

// Parses the decimal text straight into long double, so a case such as "1.005" never passes
// through a double literal first.
long double L(const char* pText) {
    return std::strtold(pText, nullptr);
}

// Each row gives the value as text, its expected cents, the pt-BR display with thousands dots and
// decimal comma, and the XML form with a point and no grouping; a negative half cent rounds away
// from zero, to -1.
TEST(Money, RoundsHalfAwayFromZeroToTheCentAndFormatsInPtBr) {
    const struct {
        const char* value;
        qint64 cents;
        const char* shown;
        const char* xml;
    } cases[] = {
        {"1.005", 101, "1,01", "1.01"},
        {"2.675", 268, "2,68", "2.68"},  // the double 2.675 lies below the half: still 2,68
        {"1.953", 195, "1,95", "1.95"},
        {"0.125", 13, "0,13", "0.13"},
        {"-0.005", -1, "-0,01", "-0.01"},
        {"-0.504", -50, "-0,50", "-0.50"},
        {"0", 0, "0,00", "0.00"},
        {"1234.5", 123450, "1.234,50", "1234.50"},
        {"1000000", 100000000, "1.000.000,00", "1000000.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Money::ToCents(L(c.value)), c.cents) << c.value;
        EXPECT_EQ(Money::Format(L(c.value)), QString::fromLatin1(c.shown)) << c.value;
        EXPECT_EQ(Money::Xml(L(c.value)), QString::fromLatin1(c.xml)) << c.value;
    }
    // FormatReais is Format with the currency prefix, so it shows the same rounding.
    EXPECT_EQ(Money::FormatReais(L("2.675")), QStringLiteral("R$ 2,68"));
}

TEST(Money, ALineIsQuantityTimesPriceAndATaxIsItsRateOfTheBase) {
    const struct {
        const char *quantity, *price;
        qint64 cents;
    } lines[] = {{"3", "8.49", 2547}, {"0.335", "16.90", 566}, {"1.5", "0.99", 149}, {"2", "1.005", 201}};
    for (const auto& l : lines)
        EXPECT_EQ(Money::ToCents(Money::Times(L(l.quantity), L(l.price))), l.cents) << l.quantity << " x " << l.price;
    // Percent takes the rate as a percentage of the base: 27.90 x 7 / 100 = 1.953 gives 195, and
    // 9.00 x 18 / 100 = 1.62 gives 162.
    EXPECT_EQ(Money::ToCents(Money::Percent(L("27.90"), 7)), 195);
    EXPECT_EQ(Money::ToCents(Money::Percent(L("9.00"), 18)), 162);
}

// Build43 makes the key without its check digit; CheckDigit computes the 44th character, and Parse
// reads the fields back from a full key.
TEST(AccessKey, BuildsAKeyWhoseFieldsComeBackAndWhoseCheckDigitHolds) {
    TAccessKeyFields f;
    f.Uf = 35;
    f.Emission = QDate(2026, 12, 16);
    f.Cnpj = QStringLiteral("11222333000181");
    f.Series = 1;
    f.Number = 42;
    f.NumericCode = QStringLiteral("48201937");
    const QString first43 = AccessKey::Build43(f);
    ASSERT_EQ(first43, QStringLiteral("3526121122233300018165001000000042148201937"));
    // The full key is the 43 characters plus the single check digit appended as text.
    const QString key = first43 + QString::number(AccessKey::CheckDigit(first43));
    EXPECT_TRUE(AccessKey::IsValid(key));
    const TAccessKeyFields back = AccessKey::Parse(key);
    EXPECT_EQ(back.Uf, 35);
    // The key keeps only the emission's year and month, so the day comes back as the first of the
    // month.
    EXPECT_EQ(back.Emission, QDate(2026, 12, 1));
    EXPECT_EQ(back.Cnpj, f.Cnpj);
    EXPECT_EQ(back.Series, 1);
    EXPECT_EQ(back.Number, 42);
    // EmissionType is never set in f, yet Parse reports 1 for a key built from these fields.
    EXPECT_EQ(back.EmissionType, 1);
    EXPECT_EQ(back.NumericCode, f.NumericCode);
    // Every digit other than the computed one must fail IsValid, so a single wrong final digit is
    // always detected.
    for (int wrong = 0; wrong < 10; ++wrong) {
        if (wrong != key[43].digitValue()) {
            EXPECT_FALSE(AccessKey::IsValid(first43 + QString::number(wrong))) << wrong;
        }
    }
    // A 43-character string lacks the check digit and Parse refuses it with EQuorError.
    EXPECT_THROW(AccessKey::Parse(key.left(43)), EQuorError);
}

TEST(AccessKey, RefusesFieldsThatDoNotFitTheKey) {
    TAccessKeyFields good;
    good.Uf = 35;
    good.Emission = QDate(2026, 12, 16);
    good.Cnpj = QStringLiteral("11222333000181");
    good.Series = 1;
    good.Number = 42;
    good.NumericCode = QStringLiteral("48201937");
    // Each case spoils one field of a known-good set; the last-but-one shows that a numeric code
    // equal to the zero-padded invoice number is refused at build time too.
    const std::pair<const char*, std::function<void(TAccessKeyFields&)>> cases[] = {
        {"uf", [](TAccessKeyFields& f) { f.Uf = 99; }},
        {"cnpj short", [](TAccessKeyFields& f) { f.Cnpj = QStringLiteral("1122233300018"); }},
        {"cnpj punctuated", [](TAccessKeyFields& f) { f.Cnpj = QStringLiteral("11.222.333/0001-81"); }},
        {"number", [](TAccessKeyFields& f) { f.Number = 1000000000; }},
        {"series", [](TAccessKeyFields& f) { f.Series = 1000; }},
        {"cNF is the number", [](TAccessKeyFields& f) { f.NumericCode = QStringLiteral("00000042"); }},
        {"no date", [](TAccessKeyFields& f) { f.Emission = QDate(); }},
    };
    // Each case copies the good fields before spoiling them, so one case's change never leaks into
    // the next.
    for (const auto& [name, spoil] : cases) {
        TAccessKeyFields f = good;
        spoil(f);
        EXPECT_THROW(AccessKey::Build43(f), EQuorError) << name;
    }
}

// A code is acceptable only with exactly eight digits, not equal to the padded number, not one
// repeated digit, and not a run ascending or descending with wrap-around, as "90123456" and
// "10987654" show.
TEST(AccessKey, NumericCodeIsEightRandomDigitsThatAreNeitherTheNumberNorARun) {
    const struct {
        const char* code;
        int number;
        bool acceptable;
    } cases[] = {
        {"48201937", 42, true}, {"00000042", 42, false}, {"00000043", 42, true}, {"00000000", 1, false},
        {"99999999", 1, false}, {"12345678", 1, false},  {"90123456", 1, false}, {"87654321", 1, false},
        {"10987654", 1, false}, {"1234567", 1, false},   {"1234567A", 1, false}, {"123456789", 1, false},
        {"12345679", 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessKey::IsAcceptableNumericCode(QString::fromLatin1(c.code), c.number), c.acceptable) << c.code;
    // Draws 200 codes for number 7; each must pass the same acceptance check, and more than 190
    // distinct values rule out a fixed or short-cycled generator.
    std::set<QString> drawn;
    for (int i = 0; i < 200; ++i) {
        const QString code = AccessKey::RandomNumericCode(7);
        EXPECT_TRUE(AccessKey::IsAcceptableNumericCode(code, 7)) << code.toStdString();
        drawn.insert(code);
    }
    EXPECT_GT(drawn.size(), 190u) << "the code must not be predictable";
}

TEST(SaleMath, TheIcmsSituationFollowsTheIssuersRegimeAndTheProduct) {
    const struct {
        const char *crt, *totalizador, *rate, *cst, *csosn;
    } cases[] = {
        {"3", "", "18", "00", ""},   {"3", "T18", "7", "00", ""}, {"3", "", "0", "40", ""},
        {"3", "I1", "18", "40", ""}, {"3", "N1", "18", "41", ""}, {"3", "F1", "18", "60", ""},
        {"2", "F", "0", "60", ""},   {"1", "", "18", "", "102"},  {"1", "F1", "18", "", "500"},
        {"4", "I", "0", "", "400"},  {"1", "N", "7", "", "400"},  {"", "", "12", "00", ""},
    };
    for (const auto& c : cases) {
        const SaleMath::TIcmsSituation s =
            SaleMath::SituationForProduct(QString::fromLatin1(c.crt), QString::fromLatin1(c.totalizador), L(c.rate));
        EXPECT_EQ(s.Cst, QString::fromLatin1(c.cst)) << c.crt << " " << c.totalizador << " " << c.rate;
        EXPECT_EQ(s.Csosn, QString::fromLatin1(c.csosn)) << c.crt << " " << c.totalizador << " " << c.rate;
    }
}

// Normalized maps a situation the caller sent into the issuer's regime: a CST under CRT "1"
// becomes its CSOSN, and a CSOSN under CRT "3" becomes a CST, with 00 turning into 40 at a zero
// rate. Codes with no mapping, or no code at all, are refused.
TEST(SaleMath, WhatACallerSentIsMappedToTheRegimeOrRefused) {
    const struct {
        const char *crt, *cst, *csosn, *rate;
        const char *cst2, *csosn2;  // null: refused
    } cases[] = {
        {"1", "00", "", "18", "", "102"},        {"1", "60", "", "0", "", "500"},
        {"1", "40", "", "0", "", "400"},         {"1", "", "102", "0", "", "102"},
        {"1", "", "101", "0", nullptr, nullptr}, {"1", "", "", "0", nullptr, nullptr},
        {"3", "00", "", "18", "00", ""},         {"3", "00", "", "0", "40", ""},
        {"3", "", "500", "0", "60", ""},         {"3", "", "102", "0", nullptr, nullptr},
        {"3", "10", "", "18", nullptr, nullptr}, {"3", "", "", "18", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const SaleMath::TIcmsSituation sent{QString::fromLatin1(c.cst), QString::fromLatin1(c.csosn), L(c.rate)};
        if (!c.cst2) {
            // The third argument is the item number, which the refusal names in its message.
            EXPECT_THROW(SaleMath::Normalized(QString::fromLatin1(c.crt), sent, 3), EQuorError)
                << c.crt << " " << c.cst << "/" << c.csosn;
            continue;
        }
        const SaleMath::TIcmsSituation s = SaleMath::Normalized(QString::fromLatin1(c.crt), sent, 3);
        EXPECT_EQ(s.Cst, QString::fromLatin1(c.cst2)) << c.crt << " " << c.cst << "/" << c.csosn;
        EXPECT_EQ(s.Csosn, QString::fromLatin1(c.csosn2)) << c.crt << " " << c.cst << "/" << c.csosn;
    }
    // A CSOSN that has no CST counterpart under CRT "3" is refused, and the message names the item
    // passed in.
    try {
        SaleMath::Normalized(QStringLiteral("3"), {QString(), QStringLiteral("102"), 0}, 3);
    } catch (const EQuorError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Item 3"))) << e.Message().toStdString();
    }
}

// Builds a one-unit-of-measure item under CRT "3" with no totalizer, so a positive rate prices it
// as CST 00 and a zero rate as CST 40.
std::unique_ptr<TNfeDetalheVO> Item(int pNumber, const char* pQuantity, const char* pPrice, const char* pRate) {
    auto item = std::make_unique<TNfeDetalheVO>();
    item->NumeroItem = pNumber;
    item->UnidadeComercial = QStringLiteral("UN");
    item->QuantidadeComercial = L(pQuantity);
    item->ValorUnitarioComercial = L(pPrice);
    SaleMath::PriceItem(*item, SaleMath::SituationForProduct(QStringLiteral("3"), QString(), L(pRate)));
    return item;
}

TEST(SaleMath, EachItemsTaxIsRoundedWhenItIsMadeAndTheTotalsAreTheirSums) {
    // Unrounded, 1.953 + 0.3493 + 0.5243 would total 2.83; the items carry 1.95 + 0.35 + 0.52.
    const auto a = Item(1, "1", "27.90", "7");
    const auto b = Item(2, "1", "4.99", "7");
    const auto c = Item(3, "1", "7.49", "7");
    EXPECT_EQ(Money::ToCents(a->NfeDetalheImpostoIcmsVO->ValorIcms), 195);
    EXPECT_EQ(Money::ToCents(b->NfeDetalheImpostoIcmsVO->ValorIcms), 35);
    EXPECT_EQ(Money::ToCents(c->NfeDetalheImpostoIcmsVO->ValorIcms), 52);
    // Totals adds the cents already stored on each item: the ICMS total is 195 + 35 + 52 = 282,
    // and the base is 27.90 + 4.99 + 7.49 = 40.38.
    const SaleMath::TTotals t = SaleMath::Totals({a.get(), b.get(), c.get()});
    EXPECT_EQ(Money::ToCents(t.Icms), 282);
    EXPECT_EQ(Money::ToCents(t.IcmsBase), 4038);
    EXPECT_EQ(Money::ToCents(t.Products), 4038);
    EXPECT_EQ(Money::ToCents(t.Invoice), 4038);
    // WriteTotals copies the totals into the header's fields.
    TNfeCabecalhoVO header;
    SaleMath::WriteTotals(header, t);
    EXPECT_EQ(Money::ToCents(header.ValorIcms), 282);
    EXPECT_EQ(Money::ToCents(header.ValorTotal), 4038);
}

// ValorBrutoProduto is quantity times price, 2 x 5 = 10.00; ValorTotal and the base take off the
// discount, giving 9.00; the ICMS is 18% of 9.00, 1.62.
TEST(SaleMath, TheIcmsBaseIsTheLineNetOfItsDiscountAndOnlyTaxedGroupsCarryIt) {
    auto item = std::make_unique<TNfeDetalheVO>();
    item->NumeroItem = 1;
    item->QuantidadeComercial = 2;
    item->ValorUnitarioComercial = 5;
    item->ValorDesconto = 1;
    SaleMath::PriceItem(*item, {QStringLiteral("00"), QString(), 18});
    EXPECT_EQ(Money::ToCents(item->ValorBrutoProduto), 1000);
    EXPECT_EQ(Money::ToCents(item->ValorTotal), 900);
    EXPECT_EQ(Money::ToCents(item->NfeDetalheImpostoIcmsVO->BaseCalculoIcms), 900);
    EXPECT_EQ(Money::ToCents(item->NfeDetalheImpostoIcmsVO->ValorIcms), 162);

    // The same line withheld by substitution carries no base nor tax of its own.
    SaleMath::PriceItem(*item, {QStringLiteral("60"), QString(), 0});
    // Pricing the same item again replaces its ICMS record's values, so the CST 60 pass leaves
    // zeros rather than the earlier 9.00 and 1.62.
    EXPECT_EQ(item->NfeDetalheImpostoIcmsVO->BaseCalculoIcms, 0);
    EXPECT_EQ(item->NfeDetalheImpostoIcmsVO->ValorIcms, 0);
    const SaleMath::TTotals t = SaleMath::Totals({item.get()});
    EXPECT_EQ(t.IcmsBase, 0);
    EXPECT_EQ(Money::ToCents(t.Invoice), 900);
}

// Each case spoils an otherwise valid one-unit, ten-reais line; a discount of 10.01 exceeds the
// 10.00 line. PriceItem must throw EQuorError starting with "Item 4".
TEST(SaleMath, AnItemThatCannotBeSoldIsRefusedWithItsNumber) {
    const std::pair<const char*, std::function<void(TNfeDetalheVO&)>> cases[] = {
        {"no quantity", [](TNfeDetalheVO& i) { i.QuantidadeComercial = 0; }},
        {"negative quantity", [](TNfeDetalheVO& i) { i.QuantidadeComercial = -1; }},
        {"negative price", [](TNfeDetalheVO& i) { i.ValorUnitarioComercial = -1; }},
        {"discount above the line", [](TNfeDetalheVO& i) { i.ValorDesconto = L("10.01"); }},
        {"negative discount", [](TNfeDetalheVO& i) { i.ValorDesconto = -1; }},
    };
    // A fresh item is built per case so only one defect is present in each.
    for (const auto& [name, spoil] : cases) {
        TNfeDetalheVO item;
        item.NumeroItem = 4;
        item.QuantidadeComercial = 1;
        item.ValorUnitarioComercial = 10;
        spoil(item);
        try {
            SaleMath::PriceItem(item, {QStringLiteral("00"), QString(), 18});
            ADD_FAILURE() << name << ": accepted";
        } catch (const EQuorError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Item 4"))) << name;
        }
    }
}

// Apportion splits whole cents in proportion to the weights and hands the leftover cents out by
// largest remainder: 100 over 2790, 499 and 749 gives 69.09, 12.36 and 18.55, floored to 69, 12
// and 18, and the one cent left goes to the 0.55, making 19. Equal remainders favour the first
// item; zero weights put everything on the first.
TEST(SaleMath, ApportionGivesEveryCentAndNoPartAboveItsWeight) {
    const struct {
        qint64 amount;
        std::vector<qint64> weights, parts;
    } cases[] = {
        {100, {1000, 1000, 1000}, {34, 33, 33}},
        {1, {2790, 499, 749}, {1, 0, 0}},
        {100, {2790, 499, 749}, {69, 12, 19}},
        {5, {0, 0}, {5, 0}},
        {0, {10, 20}, {0, 0}},
        {30, {10, 20}, {10, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaleMath::Apportion(c.amount, c.weights), c.parts) << c.amount;
}

// SpreadOverItems sets each item's discount and other expenses from the sale's figures and
// re-prices it, so a taxed item's base stays its net value and its ICMS is recomputed from that
// base.
TEST(SaleMath, TheSalesDiscountIsSpreadOverTheItemsAndTheirTaxFollows) {
    auto a = Item(1, "1", "27.90", "7");
    auto b = Item(2, "3", "8.49", "18");
    auto c = Item(3, "1", "4.99", "0");
    const std::vector<TNfeDetalheVO*> items = {a.get(), b.get(), c.get()};
    SaleMath::SpreadOverItems(items, L("5.00"), L("0.30"));
    const SaleMath::TTotals t = SaleMath::Totals({a.get(), b.get(), c.get()});
    EXPECT_EQ(Money::ToCents(t.Discount), 500);
    EXPECT_EQ(Money::ToCents(t.Other), 30);
    // The invoice is products minus discount plus other expenses: 58.36 - 5.00 + 0.30.
    EXPECT_EQ(Money::ToCents(t.Invoice), 2790 + 2547 + 499 - 500 + 30);
    qint64 icms = 0;
    for (const TNfeDetalheVO* item : items) {
        const auto& record = *item->NfeDetalheImpostoIcmsVO;
        // NetValue must agree with the ValorTotal that the spread wrote; only CST 00 items are
        // checked for base equal to net, since the zero-rate item is CST 40 with no base.
        EXPECT_EQ(Money::ToCents(item->ValorTotal), Money::ToCents(SaleMath::NetValue(*item)));
        if (record.CstIcms == QLatin1String("00")) {
            EXPECT_EQ(Money::ToCents(record.BaseCalculoIcms), Money::ToCents(item->ValorTotal)) << item->NumeroItem;
            EXPECT_EQ(record.ValorIcms, Money::Percent(record.BaseCalculoIcms, record.AliquotaIcms));
        }
        icms += Money::ToCents(record.ValorIcms);
    }
    EXPECT_EQ(Money::ToCents(t.Icms), icms);

    // Spread again with the same figures: nothing moves. Taken back to zero: nothing is left.
    const long double before = a->ValorDesconto;
    SaleMath::SpreadOverItems(items, L("5.00"), L("0.30"));
    EXPECT_EQ(a->ValorDesconto, before);
    SaleMath::SpreadOverItems(items, 0, 0);
    for (const TNfeDetalheVO* item : items) {
        EXPECT_EQ(item->ValorDesconto, 0);
        EXPECT_EQ(item->ValorOutrasDespesas, 0);
    }
    // The three lines sum to 58.36, so a discount of the whole sale is refused, as is a negative
    // one.
    EXPECT_THROW(SaleMath::SpreadOverItems(items, L("58.36"), 0), EQuorError);
    EXPECT_THROW(SaleMath::SpreadOverItems(items, L("-1"), 0), EQuorError);
}

// Change is paid minus due when positive, otherwise zero; 0.10 - 0.07 gives exactly 3 cents once
// rounded.
TEST(SaleMath, ChangeIsWhatWasPaidAboveTheDueAmountAndReversedPaymentsPayNothing) {
    const struct {
        const char *paid, *due, *change;
    } cases[] = {{"50", "42.37", "7.63"}, {"42.37", "42.37", "0"}, {"40", "42.37", "0"}, {"0.1", "0.07", "0.03"}};
    for (const auto& c : cases)
        EXPECT_EQ(Money::ToCents(SaleMath::Change(L(c.paid), L(c.due))), Money::ToCents(L(c.change))) << c.paid;
    TNfeFormaPagamentoVO cash, reversed;
    cash.Valor = L("20.10");
    reversed.Valor = 100;
    reversed.Estorno = QStringLiteral("S");
    // Paid adds only payments whose Estorno is not "S", so the 100.00 reversed payment adds
    // nothing.
    EXPECT_EQ(Money::ToCents(SaleMath::Paid({&cash, &reversed})), 2010);
}

}  // namespace
