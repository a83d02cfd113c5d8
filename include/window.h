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
// Makes the window current (0 re-establishes the current window).
void make_window_current_by_refnum(int refnum);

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
