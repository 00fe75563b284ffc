#include "util/DataHora.h"

#include <cmath>

namespace {

const QDate kDiaZero(1899, 12, 30);
constexpr double kMsPorDia = 86400000.0;

}  // namespace

QDateTime OleParaDateTime(double diasOle) {
    // Negative counts run backwards by whole days but forwards within the day.
    double dias = std::trunc(diasOle);
    qint64 ms = std::llround(std::fabs(diasOle - dias) * kMsPorDia);
    if (ms >= static_cast<qint64>(kMsPorDia)) {  // rounded up to the next midnight
        ms = 0;
        dias += diasOle >= 0 ? 1 : -1;
    }
    // Built from date and time of day, never by adding milliseconds, so that
    // a daylight-saving change in the local zone cannot shift the wall clock.
    return QDateTime(kDiaZero.addDays(static_cast<qint64>(dias)), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

double DateTimeParaOle(const QDateTime& dataHora) {
    const double dias = static_cast<double>(kDiaZero.daysTo(dataHora.date()));
    const double fracao = dataHora.time().msecsSinceStartOfDay() / kMsPorDia;
    return dias >= 0 ? dias + fracao : dias - fracao;
}
