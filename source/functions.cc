// The built-in function table.
#include "functions.h"

// The function table is not built yet.
void init_functions() {}
