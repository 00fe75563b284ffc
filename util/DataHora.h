#pragma once

#include <QDateTime>

// Conversions between QDateTime and the OLE Automation day count that VOs keep
// (whole days since 30 December 1899, time of day as the fraction). A day
// count is a wall-clock time with no zone: the QDateTime is given in UTC so
// that no daylight-saving rule of the local zone can move it.
double DateTimeFromQDateTime(const QDateTime& pDataHora);
QDateTime QDateTimeFromDateTime(double pDataHora);
