/*
 * Turns numbers and identifiers into their printed Brazilian forms. Moeda hands money to
 * Money::Format. Quantidade and Xml share one routine that scales to whole units, rounds half away
 * from zero, and splits the integer and the fraction with integer division. Digitos, Documento,
 * CpfCnpj and ChaveAgrupada only filter or regroup characters, and CpfCnpj masks what Documento
 * keeps.
 */
#include "fiscal/FormatoFiscal.h"

#include <cmath>

#include "fiscal/Money.h"

namespace FormatoFiscal {

namespace {

// The integer digits with a "." every three from the right.
QString Milhares(unsigned long long pInteiro) {
    const QString digitos = QString::number(pInteiro);
    QString texto;
    texto.reserve(digitos.size() + digitos.size() / 3);
    // A dot goes before each digit whose count of digits to its right is a multiple of three:
    // 1234567 has seven digits, so dots fall before the second and the fifth, giving 1.234.567.
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            texto += QLatin1Char('.');
        texto += digitos[i];
    }
    return texto;
}

// pMilhares: group the integer part as 1.234; otherwise plain digits and "." before the decimals.
QString Decimal(long double pValor, int pCasas, bool pMilhares = true) {
    long double escala = 1;
    for (int i = 0; i < pCasas; ++i)
        escala *= 10;
    // Values come from decimal text (1.005 is stored a hair below 1.005), so a tiny nudge away
    // from zero lets a written half round up as the operator expects.
    const long double escalado = std::fabs(pValor) * escala + 1e-9L;
    // Example with two decimals: 1.005 scales to about 100.5, and the nudge makes it round to 101,
    // which splits into 1 and 01, so "1,01".
    const unsigned long long unidades = static_cast<unsigned long long>(std::llroundl(escalado));
    const unsigned long long fator = static_cast<unsigned long long>(escala);
    QString texto = pMilhares ? Milhares(unidades / fator) : QString::number(unidades / fator);
    if (pCasas > 0)
        texto += QLatin1Char(pMilhares ? ',' : '.') +
                 QString::number(unidades % fator).rightJustified(pCasas, QLatin1Char('0'));
    // The sign follows the input only when something nonzero is left after rounding, so -0.001 at
    // two decimals prints "0,00", not "-0,00".
    return (pValor < 0 && unidades != 0 ? QStringLiteral("-") : QString()) + texto;
}

}  // namespace

QString Moeda(long double pValor) {
    return Money::Format(pValor);
}

QString Quantidade(long double pValor, int pCasas) {
    return Decimal(pValor, qBound(0, pCasas, 9));
}

QString Xml(long double pValor, int pCasas) {
    return Decimal(pValor, qBound(0, pCasas, 10), false);
}

QString Digitos(const QString& pTexto) {
    QString digitos;
    digitos.reserve(pTexto.size());
    for (const QChar c : pTexto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos;
}

QString Documento(const QString& pTexto) {
    QString documento;
    documento.reserve(pTexto.size());
    for (const QChar c : pTexto.toUpper())
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            documento += c;
    return documento;
}

QString CpfCnpj(const QString& pTexto) {
    const QString d = Documento(pTexto);
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    // Any length other than 11 or 14 returns the caller's text unchanged, punctuation included.
    return pTexto;
}

QString ChaveAgrupada(const QString& pChave) {
    if (pChave.size() != 44)
        return pChave;
    QString texto;
    texto.reserve(54);
    for (int i = 0; i < 44; i += 4) {
        if (i > 0)
            texto += QLatin1Char(' ');
        texto += QStringView(pChave).mid(i, 4);
    }
    return texto;
}

}  // namespace FormatoFiscal
