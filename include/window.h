// window.h: windows and the window list. Other modules name a window by its refnum, 0 being the
// current window; accessors given a bad refnum fall back to the current window or return 0, -1,
// -2 or null as each says. The window layer also runs the per-pass server check and window update
// that the main loop calls.
//
// So far only the entry points that start-up, the main loop and the timers call exist; with no
// windows yet, every lookup misses.
// Engine thread only.
#ifndef ZELK_WINDOW_H
#define ZELK_WINDOW_H

// Creates a window on the screen; returns its refnum, or -1 when none could be made.
int new_window(int screen);
// Frees every window (the exit routine).
void delete_all_windows();

// The refnum of the window (0 = the current window); 0 when there is none.
int get_window_refnum(int window);
// The user-visible refnum (1-1000) of the window (0 = the current window; a bad refnum falls back
// to the current window); 0 when there is no current window either.
int get_window_user_refnum(int window);
// Non-zero when the window exists.
int window_is_valid(int window);
// The window's server refnum; -2 when none.
int get_window_server(int window);
// Gives the window (0 = current) the server. Returns 0, or -1 for a bad window.
int set_window_server(int window, int server);
// The window most recently current for the server; -1 when none.
int get_server_current_window(int server);
// The refnum of the window named or numbered by `name`; -1 when none.
int lookup_window(const char *name);
// The current channel of the window (0 = the current window), borrowed; null when it has none.
const char *get_window_echannel(int window);
// The window's query target, else its current channel (0 = current window); null when it has
// neither. Borrowed from the window.
const char *get_window_target(int window);
// Makes the window current (0 re-establishes the current window).
void make_window_current_by_refnum(int refnum);

// Steps through all windows: *cursor 0 starts, each call stores the next refnum and returns
// true; false at the end (*cursor back to 0). Panics for a null cursor.
bool traverse_all_windows2(int *cursor);
// Whether the window's continuation lines are indented; SET INDENT when there is no such window.
int get_window_indent(int window);
// Sets the window's indent flag; -1 when there is no such window.
int set_window_indent(int window, int indent);

// The per-pass server check: lookups, connects, reconnects, closing unused servers, the primary
// server.
void window_check_servers();
// The per-pass check of channel-to-window bindings.
void window_check_channels();
// Carries out every redraw that the pass only marked.
void update_all_windows();
// Marks every status bar for redraw.
void update_all_status();

#endif
