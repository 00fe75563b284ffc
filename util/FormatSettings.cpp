/*
 * A per-thread decimal separator, a comma until the thread sets another.
 */
#include "util/FormatSettings.h"

namespace {
thread_local constinit QChar g_separador{u','};
}

QChar DecimalSeparator() {
    return g_separador;
}

void SetDecimalSeparator(QChar separador) {
    g_separador = separador;
}
