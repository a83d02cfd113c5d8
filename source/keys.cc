// Key bindings.
#include "keys.h"

// No key functions exist yet.
void init_binds() {}
void init_keys() {}
void init_termkeys() {}
void remove_bindings() {}
