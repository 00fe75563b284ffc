#pragma once

#include <QDateTime>

// Conversions between QDateTime and the OLE Automation day count that VOs
// keep (whole days since 30 December 1899, time of day as the fraction).
// Times are local wall-clock times without a zone, rounded to the millisecond.
QDateTime OleParaDateTime(double diasOle);
double DateTimeParaOle(const QDateTime& dataHora);
