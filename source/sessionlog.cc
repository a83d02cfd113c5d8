// The session log.
#include "sessionlog.h"

// No session log is written yet.
void logger(builtin_variable *) {}
