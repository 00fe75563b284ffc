#pragma once

#include <QChar>

// The decimal separator used when reals are shown to and read from the operator.
// It is per thread: the server runs each till's controllers on a worker thread of its own,
// and one till's setting must not leak into another's. A new thread starts with ','.
QChar DecimalSeparator();
void SetDecimalSeparator(QChar separador);
