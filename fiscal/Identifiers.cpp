#include "fiscal/Identifiers.h"

namespace IdentifiersAux {

bool AllDigits(const QString& pText) {
    for (const QChar c : pText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !pText.isEmpty();
}

bool OneDigitRepeated(const QString& pText) {
    return pText.count(pText.front()) == pText.size();
}

// The modulo 11 digit of the Brazilian registers: weights from 2 rising to pMaxWeight from the right.
int Modulo11(QStringView pDigits, int pMaxWeight) {
    int sum = 0;
    int weight = 2;
    for (qsizetype i = pDigits.size() - 1; i >= 0; --i) {
        sum += pDigits[i].digitValue() * weight;
        weight = weight == pMaxWeight ? 2 : weight + 1;
    }
    const int rest = sum % 11;
    return rest < 2 ? 0 : 11 - rest;
}

bool TwoCheckDigits(const QString& pText, int pSize, int pMaxWeight) {
    if (pText.size() != pSize || !AllDigits(pText) || OneDigitRepeated(pText))
        return false;
    const QStringView view(pText);
    return Modulo11(view.left(pSize - 2), pMaxWeight) == pText[pSize - 2].digitValue() &&
           Modulo11(view.left(pSize - 1), pMaxWeight) == pText[pSize - 1].digitValue();
}

}  // namespace IdentifiersAux

namespace Identifiers {

using namespace IdentifiersAux;

int GtinCheckDigit(const QString& pDigits) {
    int sum = 0;
    for (qsizetype i = 0; i < pDigits.size(); ++i)
        sum += pDigits[pDigits.size() - 1 - i].digitValue() * (i % 2 == 0 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

bool IsValidGtin(const QString& pGtin) {
    const qsizetype n = pGtin.size();
    if ((n != 8 && n != 12 && n != 13 && n != 14) || !AllDigits(pGtin))
        return false;
    return GtinCheckDigit(pGtin.left(n - 1)) == pGtin[n - 1].digitValue();
}

bool IsValidCnpj(const QString& pCnpj) {
    return TwoCheckDigits(pCnpj, 14, 9);
}

bool IsValidCpf(const QString& pCpf) {
    // The CPF's weights rise from 2 without wrapping: 11 digits never reach a weight of 12.
    return TwoCheckDigits(pCpf, 11, 12);
}

}  // namespace Identifiers
