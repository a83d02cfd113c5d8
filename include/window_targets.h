// window_targets.h: the targets a window talks to (its queries and channels) and the WINDOW
// options that change them. So far only what the window layer and the QUERY command call exists.
// Engine thread only.
#ifndef ZELK_WINDOW_TARGETS_H
#define ZELK_WINDOW_TARGETS_H

// The window's current query (0 = the current window), borrowed; null when it has none.
const char *get_window_equery(int refnum);

// Empties the window's list of channels waiting to be joined; nothing for a refnum of no window.
void destroy_window_waiting_channels(int refnum);
// Empties the waiting lists of every window on the server (the server is closing).
void destroy_waiting_channels(int server);

// WINDOW QUERY on the window (a refnum, 0 = the current window) with the targets of *args (null
// for the minus form). Returns the refnum later options act on, 0 to stop the command.
int windowcmd_query(int refnum, char **args);

#endif
