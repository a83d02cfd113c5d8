// window_update.h: the once-per-pass work of the window layer. The main loop calls
// window_check_servers, then the channel check, then update_all_windows, which carries out what
// the rest of the pass only marked (rebuilt scrollback, resized displays, rebuilt and redrawn
// status bars, repainted bodies). Also binding windows to servers and the operations on all
// windows at once. Connecting and closing servers is server.h's, drawing routing.h's and
// status.h's.
//
// Engine thread only; update_all_windows refuses reentry (from hooks or output during a pass) by
// asking the running pass to notice.
#ifndef ZELK_WINDOW_UPDATE_H
#define ZELK_WINDOW_UPDATE_H

#include <cstdint>

// The redraw pass.
void update_all_windows();
// The server check: starts lookups and connects, closes servers no window uses, picks the primary
// server, recounts connected_to_server.
void window_check_servers();
// The server's window that was made current last (the first in traversal order on ties); -1 when
// the server has no window.
int get_server_current_window(int server);
// Moves every window of server old to server new (raising WINDOW_SERVER for each).
void change_window_server(int old_server, int new_server);
// Marks every window's status for rebuilding; the second is the key-binding form.
void update_all_status();
void update_all_status_kb(uint32_t key, char *string);
// Marks every window's body and status for redraw (after a resize). Nothing in dumb mode.
void redraw_all_windows();
// Clears a window's display (0 or a bad refnum: the current window); nothing in dumb mode.
void clear_window_by_refnum(int refnum);
// (1, 0) clears the visible windows only, (0, 1) the hidden ones only, anything else all.
void clear_all_windows(int visible, int hidden);
// Undoes clearing for the same choice of windows; force also forgets the clear point.
void unclear_all_windows(int visible, int hidden, int force);

// WINDOW options (acted-on refnum, argument cursor or null for the minus form; the refnum to go
// on with, 0 to stop).
int windowopt_check(int refnum, char **args);
int windowopt_clear(int refnum, char **args);
int windowopt_discon(int refnum, char **args);
int windowopt_refresh(int refnum, char **args);
int windowopt_server(int refnum, char **args);

#endif
