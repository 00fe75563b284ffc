/*
 * Maps a Brazilian state's IBGE code to its fixed UTC offset. It uses that offset to show
 * instants, to attach offsets to stored wall-clock times, and to write or read dhEmi text. Each
 * function throws EQuorError instead of returning an invalid value. Format and Parse round-trip
 * for whole-hour offsets.
 */
#include "fiscal/IssuerClock.h"

#include <QRegularExpression>
#include <cstdlib>

#include "util/QuorError.h"

namespace IssuerClock {

namespace {

constexpr int kHour = 3600;

}  // namespace

int OffsetSeconds(int pUfIbge) {
    switch (pUfIbge) {
    // Acre.
    case 12:
        return -5 * kHour;
    // Rondônia, Amazonas, Roraima, Mato Grosso do Sul, Mato Grosso.
    case 11:
    case 13:
    case 14:
    case 50:
    case 51:
        return -4 * kHour;
    // Brasília's time: the other states of the North and all of the Northeast,
    // Southeast, South and Goiás and the Federal District.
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
        return -3 * kHour;
    default:
        throw EQuorError(QStringLiteral("UF %1: não é um código IBGE de estado brasileiro").arg(pUfIbge));
    }
}

QDateTime Now(int pUfIbge) {
    return InState(QDateTime::currentDateTimeUtc(), pUfIbge);
}

QDateTime InState(const QDateTime& pInstant, int pUfIbge) {
    const int offset = OffsetSeconds(pUfIbge);
    // The state code is checked before the instant, so an unknown UF is reported even when the
    // time is also invalid.
    if (!pInstant.isValid())
        throw EQuorError(QStringLiteral("Data e hora inválida para o horário da UF %1").arg(pUfIbge));
    return pInstant.toOffsetFromUtc(offset);
}

QDateTime FromIssuerWallClock(const QDateTime& pWallClock, int pUfIbge) {
    if (!pWallClock.isValid())
        throw EQuorError(QStringLiteral("Data e hora inválida para o horário da UF %1").arg(pUfIbge));
    // The date and time fields are kept as they are and only labelled with the offset, not
    // converted: 08:30 for São Paulo (35) becomes 08:30-03:00.
    return QDateTime(pWallClock.date(), pWallClock.time(), Qt::OffsetFromUTC, OffsetSeconds(pUfIbge));
}

QString Format(const QDateTime& pDateTime) {
    if (!pDateTime.isValid())
        throw EQuorError(QStringLiteral("Data e hora inválida para a NFC-e"));
    if (pDateTime.timeSpec() == Qt::LocalTime)
        throw EQuorError(QStringLiteral("Data e hora sem fuso próprio (%1): use o horário da UF do emitente")
                             .arg(pDateTime.toString(Qt::ISODate)));
    const int offset = pDateTime.offsetFromUtc();
    // The text carries only whole hours, so an offset with leftover seconds is refused instead of
    // being truncated.
    if (offset % kHour != 0)
        throw EQuorError(QStringLiteral("Fuso de %1 segundos não é de horas inteiras").arg(offset));
    const int hours = std::abs(offset) / kHour;
    // Example: an offset of -10800 gives 3 hours and the sign '-', so the text ends in -03:00; a
    // UTC value ends in +00:00.
    return pDateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:00").arg(hours, 2, 10, QLatin1Char('0'));
}

QDateTime Parse(const QString& pText) {
    thread_local const QRegularExpression kForm(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})([+-])(\d{2}):(\d{2})$)"));
    const QRegularExpressionMatch m = kForm.match(pText);
    const auto field = [&m](int pIndex) { return m.capturedView(pIndex).toInt(); };
    const QDate date = m.hasMatch() ? QDate(field(1), field(2), field(3)) : QDate();
    const QTime time = m.hasMatch() ? QTime(field(4), field(5), field(6)) : QTime();
    const int offsetMinutes = m.hasMatch() ? field(8) * 60 + field(9) : 0;
    // Without a match, every capture reads as 0 and the date and time are invalid, so one check
    // covers both cases. Offsets beyond 14:59 are refused even when the date is good.
    if (!date.isValid() || !time.isValid() || field(8) > 14 || field(9) > 59)
        throw EQuorError(
            QStringLiteral("Data e hora \"%1\" fora da forma AAAA-MM-DDThh:mm:ss±hh:mm").arg(pText.left(40)));
    // Example: -03:00 gives 180 minutes with sign -1, an offset of -10800 seconds.
    const int sign = m.capturedView(7) == QLatin1String("-") ? -1 : 1;
    return QDateTime(date, time, Qt::OffsetFromUTC, sign * offsetMinutes * 60);
}

}  // namespace IssuerClock
