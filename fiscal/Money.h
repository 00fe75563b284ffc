#pragma once

#include <QString>
#include <QtGlobal>

// Money as the invoice counts it: whole cents. Every value of a sale (item
// values, taxes, discounts, totals, payments, change) is rounded here and
// nowhere else, half away from zero, so that the till's screen, the server's
// checks, the XML and the DANFE all show the same cent.
namespace Money {

// The value in cents, rounded half away from zero. Values arrive as decimal
// text read into long double, where 1.005 is stored a hair below 1.005; the
// rounding gives such a written half the cent that the operator expects.
qint64 ToCents(long double pValue);
long double FromCents(qint64 pCents);
// The value rounded to cents.
long double Round(long double pValue);
// Whether two values are the same amount of money once rounded to cents.
bool Same(long double pA, long double pB);

// A line's value: quantity times unit price, rounded to cents.
long double Times(long double pQuantity, long double pUnitPrice);
// pRate percent of pBase, rounded to cents (a tax on its base).
long double Percent(long double pBase, long double pRate);

// The pt-BR form: "." between thousands and "," before the cents ("1.234,56", "-0,50").
QString Format(long double pValue);
// The form of the invoice XML: no grouping, "." before the cents ("1234.50").
QString Xml(long double pValue);
// The pt-BR form with the currency sign: "R$ 1.234,56".
QString FormatReais(long double pValue);

}  // namespace Money
