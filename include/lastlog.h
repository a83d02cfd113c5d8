// lastlog.h: the lastlog, the scrollback of everything shown.
//
// So far only the entry point that the exit routine calls exists.
// Engine thread only.
#ifndef ZELK_LASTLOG_H
#define ZELK_LASTLOG_H

struct builtin_variable;

// The change callback of SET LASTLOG: trims the lastlog to cell->integer entries.
void set_lastlog_size(builtin_variable *cell);

#endif
