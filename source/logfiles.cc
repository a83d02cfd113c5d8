// The LOG log files.
#include "logfiles.h"

// No log file exists yet, so no line is written.
void add_to_logs(int, int, const char *, int, const char *) {}
