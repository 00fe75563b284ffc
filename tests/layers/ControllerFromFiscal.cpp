// Stands for a file of the fiscal library that reaches up to the controller
// layer: it must not compile with that library's include paths.
#include "controller/Controller.h"
