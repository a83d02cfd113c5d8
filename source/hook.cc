// ON hooks.
#include "hook.h"

// No hooks can be defined yet, so none ever runs.
int do_hook(int, const char *, ...) { return -1; }
void flush_on_hooks() {}
