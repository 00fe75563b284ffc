#pragma once

#include <QString>

// The check digits of the identifiers that an invoice carries. The tax
// authority refuses a document whose CNPJ, CPF or GTIN does not add up, so
// they are checked before anything is signed.
namespace Identifiers {

// The GS1 check digit (modulo 10, weights 3 and 1 from the right) of a GTIN's other digits.
int GtinCheckDigit(const QString& pDigits);
// A GTIN-8, 12, 13 or 14 whose last digit is its check digit.
bool IsValidGtin(const QString& pGtin);
// 14 places with both check digits right, and not one place repeated. The
// first twelve may be letters (the Receita's alphanumeric CNPJ), each counting
// as its character code less 48.
bool IsValidCnpj(const QString& pCnpj);
// 11 digits with both check digits right, and not one digit repeated.
bool IsValidCpf(const QString& pCpf);

// The modulo 11 check digit of the Brazilian registers and of the access key:
// weights from 2 rising to pMaxWeight from the right (then 2 again), a
// remainder of 0 or 1 giving 0; each place counts as its character code less 48.
int Modulo11(QStringView pPlaces, int pMaxWeight);

}  // namespace Identifiers
