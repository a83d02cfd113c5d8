// window_listing.h: showing windows to the user: the one-line listing of a window (WINDOW LIST,
// LISTER and STACK), the WINDOW LIST and LISTER options, and the description of one window
// (WINDOW DESCRIBE, and WINDOW without options).
// Engine thread only.
#ifndef ZELK_WINDOW_LISTING_H
#define ZELK_WINDOW_LISTING_H

// Says the window's line (refnum, nick, name in a field of name_width, channel, query, server,
// level, hidden mark); "Window %d does not exist" for a refnum of no window.
void list_a_window(int refnum, int name_width);
// Says the window's description, one property a line.
void windowcmd_describe(int refnum);

// WINDOW options (acted-on refnum, argument cursor or null for the minus form; the refnum to go
// on with, 0 to stop).
int windowopt_list(int refnum, char **args);
int windowopt_lister(int refnum, char **args);

#endif
