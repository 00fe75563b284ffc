#include "fiscal/Money.h"

#include <cmath>

namespace Money {

namespace {

// The cents as units and cents, with the thousands of the units grouped by pGroup when it is set.
QString Text(qint64 pCents, QChar pDecimal, QChar pGroup) {
    const qint64 magnitude = pCents < 0 ? -pCents : pCents;
    const QString units = QString::number(magnitude / 100);
    QString text;
    text.reserve(units.size() + units.size() / 3 + 4);
    if (pCents < 0)
        text += QLatin1Char('-');
    for (qsizetype i = 0; i < units.size(); ++i) {
        if (!pGroup.isNull() && i > 0 && (units.size() - i) % 3 == 0)
            text += pGroup;
        text += units[i];
    }
    text += pDecimal;
    text += QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
    return text;
}

}  // namespace

qint64 ToCents(long double pValue) {
    // The nudge is far below any real fraction of a cent and far above the
    // error of reading a two- to four-decimal text into an 80-bit long double.
    const long double scaled = std::fabs(pValue) * 100 + 1e-9L;
    const qint64 cents = static_cast<qint64>(std::llroundl(scaled));
    return pValue < 0 ? -cents : cents;
}

long double FromCents(qint64 pCents) {
    return static_cast<long double>(pCents) / 100;
}

long double Round(long double pValue) {
    return FromCents(ToCents(pValue));
}

bool Same(long double pA, long double pB) {
    return ToCents(pA) == ToCents(pB);
}

long double Times(long double pQuantity, long double pUnitPrice) {
    return Round(pQuantity * pUnitPrice);
}

long double Percent(long double pBase, long double pRate) {
    return Round(pBase * pRate / 100);
}

QString Format(long double pValue) {
    return Text(ToCents(pValue), QLatin1Char(','), QLatin1Char('.'));
}

QString Xml(long double pValue) {
    return Text(ToCents(pValue), QLatin1Char('.'), QChar());
}

QString FormatReais(long double pValue) {
    return QStringLiteral("R$ ") + Format(pValue);
}

}  // namespace Money
