/*
 * Turns the text of the sale screen's entry field into a TEntry, and reads quantities, amounts of
 * money and discounts as the cashier types them. Parse splits an optional quantity typed before
 * "*" from the code, checks it with ParseQuantity, and tells a scale label from an ordinary code
 * by the store's label setting, read through TScaleLabels::FromSettings. ParseDiscount strips a
 * trailing "%" and hands the rest to ParseMoney. Numbers are built from regular-expression
 * captures, digit by digit, so no locale decides the decimal point.
 */
#include "sale/TillEntry.h"

#include <QRegularExpression>
#include <QSettings>
#include <algorithm>

#include "fiscal/Identifiers.h"

namespace TillEntry {

namespace {

constexpr long double kMaximumQuantity = 9999;

QString InvalidQuantity(const QString& pText) {
    return QStringLiteral("\"%1\" não é uma quantidade: use até três casas decimais, maior que zero e até 9999 "
                          "(por exemplo 3 ou 0,350).")
        .arg(pText);
}

}  // namespace

TScaleLabels TScaleLabels::FromSettings(const QString& pSettingsFile) {
    TScaleLabels labels;
    if (pSettingsFile.isEmpty())
        return labels;
    const QSettings settings(pSettingsFile, QSettings::IniFormat);
    const QString value = settings.value(QStringLiteral("Balanca/Etiqueta")).toString().trimmed().toLower();
    // Any other value, or none, leaves Value at None, so codes starting with 2 stay ordinary
    // codes.
    if (value == QLatin1String("preco") || value == QLatin1String("preço"))
        labels.Value = TValue::Price;
    else if (value == QLatin1String("peso"))
        labels.Value = TValue::Weight;
    // A missing key gives 5; a value outside 4..6 is pulled into range, and text that is not a
    // number reads as 0 and so becomes 4.
    labels.CodeDigits = std::clamp(settings.value(QStringLiteral("Balanca/DigitosCodigo"), 5).toInt(), 4, 6);
    return labels;
}

long double ParseQuantity(const QString& pText) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,4})(?:[.,]([0-9]{1,3}))?$"));
    const QRegularExpressionMatch match = form.match(pText.trimmed());
    if (!match.hasMatch())
        return -1;
    // Digit by digit: the decimals are exact thousandths, whatever the locale.
    long double quantity = match.capturedView(1).toInt();
    // Padding on the right makes the decimals thousandths: "0,35" captures "35", padded to "350",
    // so 350/1000 = 0.35; no decimals gives "000", so 0.
    const QString decimals = match.captured(2).leftJustified(3, QLatin1Char('0'));
    quantity += static_cast<long double>(decimals.toInt()) / 1000;
    // Four integer digits allow up to 9999.999, so the upper bound still refuses some matches; "0"
    // and "0,000" match but are refused as zero.
    return quantity > 0 && quantity <= kMaximumQuantity ? quantity : -1;
}

long double ParseMoney(const QString& pText) {
    QString text = pText;
    text.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
    // With a comma, the dots group thousands; without one, a dot is the decimal point ("12.50").
    if (text.contains(QLatin1Char(','))) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    // Checked after "R$" and spaces are gone, so "R$ " alone is also 0.
    if (text.isEmpty())
        return 0;
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})(?:\\.([0-9]{1,2}))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return -1;
    // In cents, digit by digit: the amount typed is the amount kept.
    const qint64 cents =
        match.capturedView(1).toLongLong() * 100 + match.captured(2).leftJustified(2, QLatin1Char('0')).toLongLong();
    // Example: "12.5" gives 12 * 100 + "50" = 1250 cents, so 12.50.
    return static_cast<long double>(cents) / 100;
}

TDiscountEntry ParseDiscount(const QString& pText) {
    QString text = pText.trimmed();
    TDiscountEntry discount;
    discount.Percent = text.endsWith(QLatin1Char('%'));
    if (discount.Percent)
        text.chop(1);
    // Empty text, or "%" alone, is not a discount (-1) rather than ParseMoney's 0 for empty.
    discount.Amount = text.trimmed().isEmpty() ? -1 : ParseMoney(text);
    return discount;
}

TEntry Parse(const QString& pText, const TScaleLabels& pLabels) {
    TEntry entry;
    QString text = pText.trimmed();
    // Inner spaces go too, so "3 * 789" reads as "3*789".
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return entry;
    // Only the first "*" splits; any later one stays in the code and fails the code pattern below.
    const qsizetype star = text.indexOf(QLatin1Char('*'));
    if (star >= 0) {
        const QString typed = text.left(star);
        entry.Quantity = ParseQuantity(typed);
        if (entry.Quantity < 0) {
            entry.Kind = TEntry::TKind::Invalid;
            entry.Error = InvalidQuantity(typed);
            return entry;
        }
        text = text.mid(star + 1);
        // Quantity stays set for the code that follows; ParseQuantity never returns 0, so 0 in
        // Quantity always means none was typed.
        if (text.isEmpty()) {
            entry.Kind = TEntry::TKind::Multiplier;
            return entry;
        }
    }
    static const QRegularExpression code(QStringLiteral("^[0-9A-Za-z.\\-]{1,60}$"));
    if (!code.match(text).hasMatch()) {
        entry.Kind = TEntry::TKind::Invalid;
        entry.Error = QStringLiteral("\"%1\" não é um código de produto.").arg(text);
        return entry;
    }
    // A label needs the store's labels set, 13 characters starting with 2 and a check digit that
    // Identifiers::IsValidGtin accepts; anything else falls through as an ordinary code.
    const bool label = pLabels.Value != TScaleLabels::TValue::None && text.size() == 13 &&
                       text.startsWith(QLatin1Char('2')) && Identifiers::IsValidGtin(text);
    if (label) {
        if (star >= 0) {
            entry.Kind = TEntry::TKind::Invalid;
            entry.Error = QStringLiteral("A etiqueta da balança já traz o %1: leia-a sem quantidade.")
                              .arg(pLabels.Value == TScaleLabels::TValue::Price ? QStringLiteral("preço")
                                                                                : QStringLiteral("peso"));
            return entry;
        }
        entry.Kind = TEntry::TKind::ScaleLabel;
        entry.Code = text;
        // With CodeDigits 5, characters 1 to 5 "00123" give ScaleCode 123; the value always comes
        // from characters 7 to 11, before the check digit, whatever CodeDigits is, so "01234"
        // gives 1234 (R$ 12,34 or 1234 g).
        entry.ScaleCode = text.mid(1, pLabels.CodeDigits).toInt();
        entry.LabelValue = text.mid(7, 5).toLongLong();
        // A label carrying zero is refused; Code and ScaleCode stay filled in but Kind becomes
        // Invalid.
        if (entry.LabelValue <= 0) {
            entry.Kind = TEntry::TKind::Invalid;
            entry.Error = QStringLiteral("A etiqueta %1 não traz %2.")
                              .arg(text, pLabels.Value == TScaleLabels::TValue::Price ? QStringLiteral("preço")
                                                                                      : QStringLiteral("peso"));
        }
        return entry;
    }
    entry.Kind = TEntry::TKind::Code;
    entry.Code = text;
    return entry;
}

}  // namespace TillEntry
