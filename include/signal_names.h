// signal_names.h: the names of signals (without the SIG prefix) under the numbers this platform
// gives them, for the SIGNAL hooks and for commands that take a signal by name or number.
// Catching signals is the signal-handling module's.
//
// init_signal_names runs once at start-up, before any other call; after that the table is only
// read. get_signal_name writes a static buffer: engine thread only.
#ifndef ZELK_SIGNAL_NAMES_H
#define ZELK_SIGNAL_NAMES_H

// Fills the table for signals 1 to 64.
void init_signal_names();

// The name of signal n, such as "INT", or "SIG%d" for a number without a name. The result is a
// constant or a static buffer that the next call overwrites; never null.
const char *get_signal_name(int n);

// The number of the signal whose name equals name without regard to case; -1 when none does.
int get_signal_by_name(const char *name);

// 1 when n is a signal number of this platform (1 to 64), else 0.
int is_signal_valid(int n);

#endif
