/*
 * Converts between QDateTime and a day count from 30 December 1899, with whole days and the
 * millisecond fraction of the day handled apart.
 */
#include "util/DataHora.h"

#include <cmath>

namespace {

const QDate kDiaZero(1899, 12, 30);
constexpr qint64 kMsPorDia = 86400000;

}  // namespace

double DateTimeFromQDateTime(const QDateTime& pDataHora) {
    if (!pDataHora.isValid())
        return 0;
    const qint64 dias = kDiaZero.daysTo(pDataHora.date());
    const double fracao = static_cast<double>(pDataHora.time().msecsSinceStartOfDay()) / kMsPorDia;
    // Before day 0 the fraction still counts forward from midnight of the day.
    return dias >= 0 ? static_cast<double>(dias) + fracao : static_cast<double>(dias) - fracao;
}

QDateTime QDateTimeFromDateTime(double pDataHora) {
    double inteiro = 0;
    // The fraction is taken as positive because, before day 0, it counts forward from midnight:
    // -1.25 is 29 December at 06:00.
    const double fracao = std::fabs(std::modf(pDataHora, &inteiro));
    qint64 dias = static_cast<qint64>(inteiro);
    qint64 ms = std::llround(fracao * kMsPorDia);
    // Rounding can reach a whole day, as 0.9999999999 gives 86400000 ms, so that day carries into
    // the count.
    if (ms >= kMsPorDia) {
        ms -= kMsPorDia;
        dias += pDataHora < 0 ? -1 : 1;
    }
    return QDateTime(kDiaZero.addDays(dias), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}
