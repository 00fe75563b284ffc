/*
 * Per-thread decimal places: three for quantities and two for values until the till configuration
 * sets them.
 */
#include "util/Constantes.h"

thread_local constinit int CasasDecimaisQuantidade = 3;
thread_local constinit int CasasDecimaisValor = 2;
