// Stands for a file of a lower layer that reaches up to the session: it must
// not compile with that layer's include paths.
#include "session/SessaoUsuario.h"
