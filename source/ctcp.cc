// CTCP.
#include "ctcp.h"

// The CTCP tables are not built yet.
void init_ctcp() {}
