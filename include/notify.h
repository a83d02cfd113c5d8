// notify.h: the notify list (who of a list of nicks is on IRC).
//
// So far only the entry point that the system timers call exists.
// Engine thread only.
#ifndef ZELK_NOTIFY_H
#define ZELK_NOTIFY_H

struct builtin_variable;

// The callback of the NOTTIM system timer: runs the notify check.
void notify_systimer();
// Change callbacks of SET NOTIFY and NOTIFY_INTERVAL: both re-arm the NOTTIM timer.
void set_notify(builtin_variable *cell);
void set_notify_interval(builtin_variable *cell);

// Sets up the notify list of a new server (its notify_list in server.h's record).
void make_notify_list(int refnum);
// Frees the server's notify entries, its ISON text and the list (server removal).
void destroy_notify_list(int refnum);

// Records that nick was seen on (flag 1) or off (flag 0) server refnum; doit 1 when an ISON reply
// saw it. Until the notify list exists there is nobody to record.
void notify_mark(int refnum, const char *nick, int flag, int doit);

#endif
