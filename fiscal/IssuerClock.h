#pragma once

#include <QDateTime>
#include <QString>

// The issuer's clock: the time an NFC-e carries in dhEmi is the wall clock of
// the issuer's state with that state's offset, whatever zone the till or the
// server runs in. Brazil has had no daylight saving since 2019, so each state
// has one fixed offset and no zone database is consulted: a host with an old
// tzdata (or TZ set to anything) cannot move an invoice's time.
namespace IssuerClock {

// The state's offset from UTC in seconds (-10800 for SP), by its IBGE code.
// Throws EQuorError for a code that is no Brazilian state.
int OffsetSeconds(int pUfIbge);

// The current instant shown in the state's offset (Qt::OffsetFromUTC).
QDateTime Now(int pUfIbge);

// The instant shown in the state's offset.
QDateTime InState(const QDateTime& pInstant, int pUfIbge);

// A wall-clock time of the state, as the database keeps it (without a zone),
// given the state's offset.
QDateTime FromIssuerWallClock(const QDateTime& pWallClock, int pUfIbge);

// "2026-12-16T08:30:00-03:00": the wall clock of the value's own offset and
// that offset, as the schema's TDateTimeUTC writes it. The value must carry its
// offset (OffsetFromUTC, UTC or a named zone): a local time would depend on the host's zone,
// so it throws EQuorError, as it does for an invalid value or an offset that is
// not whole hours.
QString Format(const QDateTime& pDateTime);

// The reverse of Format: "yyyy-MM-ddThh:mm:ss±hh:mm" into a value with that
// offset. Throws EQuorError naming the text when it is not in that form (no
// offset, "Z", fractions of a second, an impossible date).
QDateTime Parse(const QString& pText);

}  // namespace IssuerClock
