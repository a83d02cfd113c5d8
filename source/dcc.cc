// DCC is not offered.
#include "dcc.h"

void close_all_dcc() {}
