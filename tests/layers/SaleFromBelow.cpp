// Stands for a file of the session layer that reaches up to the till's sale:
// it must not compile with that layer's include paths.
#include "sale/Sale.h"
