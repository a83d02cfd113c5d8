// The built-in expandos.
#include "expando.h"

// The expando table is not built yet.
void init_expandos() {}
