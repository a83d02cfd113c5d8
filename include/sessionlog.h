// sessionlog.h: the session log (SET LOG and LOGFILE).
//
// So far only the entry point that the exit routine calls exists.
// Engine thread only.
#ifndef ZELK_SESSIONLOG_H
#define ZELK_SESSIONLOG_H

struct builtin_variable;

// The change callback of SET LOG: opens (cell->integer 1) or closes (0) the session log.
void logger(builtin_variable *cell);

#endif
