#pragma once

#include <QDateTime>
#include <QString>

// The issuer's local time. An invoice's emission time is the wall clock of
// the issuer's state with that state's offset, whatever the zone of the till
// or of the server that signs it. Brazil keeps no daylight saving since 2019,
// so each state has one fixed offset.
namespace IssuerClock {

// The offset from UTC of the state with this IBGE code. Throws EQuorError for an unknown code.
int OffsetSeconds(int pUf);
// Now, in the state's offset.
QDateTime Now(int pUf);
// A wall-clock time of the state (as the database keeps it, without a zone) in the state's offset.
QDateTime FromIssuerWallClock(const QDateTime& pWallClock, int pUf);
// "2026-12-16T08:30:00-03:00": the form of the invoice's date-times.
QString Format(const QDateTime& pDateTime);

}  // namespace IssuerClock
