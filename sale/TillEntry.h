#pragma once

#include <QString>
#include <QtGlobal>

// What the cashier typed or the scanner read into the sale screen's one entry
// field, before anything is looked up:
//   "7891000100103"      a code (GTIN or the store's own code), one of it;
//   "3*7891000100103"    three of it ("0,350*..." for a weighed product);
//   "3*"                 the quantity for the next code read;
//   "2001230012340" ...  a scale label, when the store's labels are set.
//
// A scale label is an EAN-13 from the store's own range (it starts with 2):
// after the 2 come the product's scale code (4, 5 or 6 digits), then the
// label's value in the five digits before the check digit, either the price
// in cents or the weight in grams. Which of the two is a setting of the
// store, as scales print one or the other.
namespace TillEntry {

struct TScaleLabels {
    enum class TValue { None, Price, Weight };
    // None: codes starting with 2 are ordinary codes.
    TValue Value = TValue::None;
    // How many digits of the scale code follow the leading 2.
    int CodeDigits = 5;

    // From the till's settings ([Balanca] Etiqueta = preco | peso, DigitosCodigo = 4..6).
    static TScaleLabels FromSettings(const QString& pSettingsFile);
};

struct TEntry {
    enum class TKind {
        Empty,       // nothing typed
        Multiplier,  // "3*": a quantity waiting for its code
        Code,        // a code, with or without its quantity
        ScaleLabel,  // a label: ScaleCode and the value it carries
        Invalid      // Error says why
    };
    TKind Kind = TKind::Empty;
    QString Code;
    // The quantity typed before "*"; 0 when none was typed.
    long double Quantity = 0;
    int ScaleCode = 0;
    // The label's price in cents, or its weight in grams.
    qint64 LabelValue = 0;
    QString Error;
};

// Reads one entry. Quantities take "," or "." as the decimal point and up to
// three decimals, above zero and up to 9999.
TEntry Parse(const QString& pText, const TScaleLabels& pLabels);

// A quantity as the cashier types it ("3", "0,350", "1.5"), or a negative
// number when the text is none.
long double ParseQuantity(const QString& pText);

// An amount of money as the cashier types it: "50", "12,50", "1.234,56",
// "12.50" or "R$ 12,5"; empty is 0. A negative number when the text is no
// amount in reais (more than two decimals, letters).
long double ParseMoney(const QString& pText);

// A discount as typed: "5" or "5,00" is R$ 5,00 and "10%" is ten percent.
struct TDiscountEntry {
    long double Amount = -1;  // negative: not a discount
    bool Percent = false;
};
TDiscountEntry ParseDiscount(const QString& pText);

}  // namespace TillEntry
