// load.h: loading script files (the LOAD command) and the script package being loaded.
//
// So far only the entry points that start-up and the timers call exist.
// Engine thread only.
#ifndef ZELK_LOAD_H
#define ZELK_LOAD_H

// The LOAD command: loads the file named by args, searched along LOAD_PATH.
// Requires: args writable or null; subargs may be null.
void load(const char *command, char *args, const char *subargs);

// The name of the script package being loaded (borrowed); null when no LOAD runs.
const char *current_package();

#endif
