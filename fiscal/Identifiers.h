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
// 14 digits with both check digits right, and not one digit repeated.
bool IsValidCnpj(const QString& pCnpj);
// 11 digits with both check digits right, and not one digit repeated.
bool IsValidCpf(const QString& pCpf);

}  // namespace Identifiers
