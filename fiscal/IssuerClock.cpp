#include "fiscal/IssuerClock.h"

#include <QTimeZone>

#include "util/QuorError.h"

namespace IssuerClock {

int OffsetSeconds(int pUf) {
    constexpr int hour = 3600;
    switch (pUf) {
    case 12:  // AC
        return -5 * hour;
    case 11:  // RO
    case 13:  // AM
    case 14:  // RR
    case 50:  // MS
    case 51:  // MT
        return -4 * hour;
    case 15:
    case 16:
    case 17:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 31:
    case 32:
    case 33:
    case 35:
    case 41:
    case 42:
    case 43:
    case 52:
    case 53:
        return -3 * hour;
    default:
        throw EQuorError(QStringLiteral("Código de UF %1 desconhecido").arg(pUf));
    }
}

QDateTime Now(int pUf) {
    return QDateTime::currentDateTimeUtc().toOffsetFromUtc(OffsetSeconds(pUf));
}

QDateTime FromIssuerWallClock(const QDateTime& pWallClock, int pUf) {
    return QDateTime(pWallClock.date(), pWallClock.time(), Qt::OffsetFromUTC, OffsetSeconds(pUf));
}

QString Format(const QDateTime& pDateTime) {
    const int offset = pDateTime.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return pDateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace IssuerClock
