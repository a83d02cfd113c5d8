// irc.h: the engine's main routine and its exit routine.
// Engine thread only, unless a declaration says otherwise.
#ifndef ZELK_IRC_H
#define ZELK_IRC_H

// Re-entry counter of irc_exit: non-zero while the client shuts down.
extern int dead;

// The engine's main routine; the process ends through irc_exit.
int zelk_engine_main(int argc, char **argv);

// Ends the client. `format` (may be null) gives the quit reason; `really_quit` 0 dumps core.
[[noreturn]] void irc_exit(int really_quit, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

#endif
