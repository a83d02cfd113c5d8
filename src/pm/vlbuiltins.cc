// The front end's own script functions and commands. None is built yet, so there is nothing to
// register.
#include "functions.h"

void vintrel_register_builtins() {}
