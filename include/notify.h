// notify.h: the notify list (who of a list of nicks is on IRC).
//
// Each server keeps its own list of watched nicks with their last known state (`notify_list` and
// the ISON text `ison` in server.h's record). The NOTTIM system timer asks every registered server
// with one ISON every NOTIFY_INTERVAL seconds; the reply and the nicks seen in other traffic mark
// each nick present or absent, and each change raises NOTIFY_SIGNON or NOTIFY_SIGNOFF and says a
// line. A sign-on waits for the nick's user@host (batched USERHOST requests) unless SET
// NOTIFY_USERHOST_AUTOMATIC is off.
//
// Engine thread only.
#ifndef ZELK_NOTIFY_H
#define ZELK_NOTIFY_H

struct builtin_variable;

// The callback of the NOTTIM system timer: runs the notify check.
void notify_systimer();
// Change callbacks of SET NOTIFY and NOTIFY_INTERVAL: both re-arm the NOTTIM timer.
void set_notify(builtin_variable *cell);
void set_notify_interval(builtin_variable *cell);

// Sets up the notify list of a new server, copying (as absent) the nicks of the first server
// whose list is not empty, and asks ISON for them at once.
void make_notify_list(int refnum);
// Frees the server's notify entries, its ISON text and the list (server removal).
void destroy_notify_list(int refnum);
// Rebuilds the server's ISON text from its list.
void rebuild_notify_ison(int server);

// Records that nick was seen on (flag 1) or off (flag 0) server refnum; doit 1 when an ISON reply
// saw it (the USERHOST batch is then sent after the whole reply), 0 for other traffic.
void notify_mark(int refnum, const char *nick, int flag, int doit);
// The nicks whose flag is showon (all for -1), blank-separated: a new string, "" for none.
char *get_notify_nicks(int refnum, int showon);

// The NOTIFY command: [:] [+]nick, -nick, -, + ... (comma-separated pieces too); no arguments
// lists.
void notify(const char *command, char *args, const char *subargs);

#endif
