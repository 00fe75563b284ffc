/*
 * Computes and checks the check digits of GTINs, CNPJs and CPFs. Each validator first matches the
 * allowed form with a per-thread pattern and rejects a CNPJ or CPF made of one repeated place. It
 * then compares the last places with Modulo11 or GtinCheckDigit.
 */
#include "fiscal/Identifiers.h"

#include <QRegularExpression>
#include <algorithm>

namespace IdentifiersAux {

// The Receita's value of a place: its character code less 48 ('0' is 0, 'A' is 17).
int Place(QChar pChar) {
    return pChar.unicode() - '0';
}

bool AllSame(const QString& pText) {
    return std::all_of(pText.begin(), pText.end(), [&pText](QChar c) { return c == pText.front(); });
}

}  // namespace IdentifiersAux

namespace Identifiers {

using namespace IdentifiersAux;

int Modulo11(QStringView pPlaces, int pMaxWeight) {
    int sum = 0, weight = 2;
    for (qsizetype i = pPlaces.size() - 1; i >= 0; --i) {
        sum += Place(pPlaces[i]) * weight;
        // Weights run 2, 3, and so on up to pMaxWeight from the rightmost place, then restart at
        // 2. A remainder of 0 or 1 gives 0, and any other remainder r gives 11 - r, from 1 to 9.
        weight = weight == pMaxWeight ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

int GtinCheckDigit(const QString& pDigits) {
    int sum = 0;
    // From the place left of the check digit: weights 3, 1, 3, 1, ...
    for (qsizetype i = pDigits.size() - 1, weight = 3; i >= 0; --i, weight = 4 - weight)
        sum += Place(pDigits[i]) * static_cast<int>(weight);
    // Example: for "123", the digits 3, 2 and 1 take weights 3, 1 and 3, giving 9 + 2 + 3 = 14, so
    // the digit is (10 - 4) % 10 = 6. The outer % 10 turns a sum ending in 0 into 0.
    return (10 - sum % 10) % 10;
}

bool IsValidGtin(const QString& pGtin) {
    thread_local const QRegularExpression kForm(QStringLiteral("^([0-9]{8}|[0-9]{12,14})$"));
    return kForm.match(pGtin).hasMatch() && GtinCheckDigit(pGtin.left(pGtin.size() - 1)) == Place(pGtin.back());
}

bool IsValidCnpj(const QString& pCnpj) {
    thread_local const QRegularExpression kForm(QStringLiteral("^[0-9A-Z]{12}[0-9]{2}$"));
    if (!kForm.match(pCnpj).hasMatch() || AllSame(pCnpj))
        return false;
    const QStringView places(pCnpj);
    return Modulo11(places.left(12), 9) == Place(pCnpj[12]) && Modulo11(places.left(13), 9) == Place(pCnpj[13]);
}

bool IsValidCpf(const QString& pCpf) {
    thread_local const QRegularExpression kForm(QStringLiteral("^[0-9]{11}$"));
    if (!kForm.match(pCpf).hasMatch() || AllSame(pCpf))
        return false;
    // Weights 2 to 10 and 2 to 11 from the right, with no wrapping.
    const QStringView places(pCpf);
    return Modulo11(places.left(9), 10) == Place(pCpf[9]) && Modulo11(places.left(10), 11) == Place(pCpf[10]);
}

}  // namespace Identifiers
