// The lastlog.
#include "lastlog.h"

// Nothing is kept in a lastlog yet.
void set_lastlog_size(builtin_variable *) {}
