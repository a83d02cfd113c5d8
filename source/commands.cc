// The built-in command table.
#include "commands.h"

// The command table is not built yet.
void init_commands() {}
