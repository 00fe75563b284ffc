#pragma once

#include <QDate>
#include <QString>

// The 44-digit access key of an NF-e/NFC-e: cUF(2) AAMM(4) CNPJ(14) mod(2)
// serie(3) nNF(9) tpEmis(1) cNF(8) cDV(1). The one place where a key is made
// or taken apart; the till, the server and the XML all use it.
struct TAccessKeyFields {
    int Uf = 0;      // IBGE code of the issuer's state
    QDate Emission;  // only its year and month enter the key
    QString Cnpj;
    int Model = 65;
    int Series = 0;
    int Number = 0;
    int EmissionType = 1;  // tpEmis: 1 normal, 9 offline contingency
    QString NumericCode;   // cNF
};

namespace AccessKey {

// The first 43 digits. Throws EQuorError naming the field that does not fit
// (a CNPJ that is not 14 digits, a number above 999999999, a cNF that
// IsAcceptableNumericCode refuses, ...).
QString Build43(const TAccessKeyFields& pFields);
// The check digit of the first 43 digits (modulo 11, weights 2 to 9 from the right).
int CheckDigit(const QString& pFirst43);
// Whether the text is 44 digits whose last is the check digit of the others.
bool IsValid(const QString& pKey);
// The fields of a valid key. Throws EQuorError when IsValid refuses it.
TAccessKeyFields Parse(const QString& pKey);

// A fresh cNF for the invoice numbered pNumber: 8 random digits that the
// authority accepts. The code keeps the key from being guessed from the
// number, so it is never the number itself nor a run like 12345678.
QString RandomNumericCode(int pNumber);
// Whether a cNF is 8 digits, differs from the invoice's number and is not a
// trivial sequence (one repeated digit, or consecutive digits up or down).
bool IsAcceptableNumericCode(const QString& pCode, int pNumber);

}  // namespace AccessKey
