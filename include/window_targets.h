// window_targets.h: the targets a window talks to. Each window keeps a list of query targets
// (nicknames, chat peers, other targets) with one of them current, and a list of channels it is
// waiting to be given once the server confirms the join. Typed text goes to the current query,
// else to the window's current channel. Also the WINDOW options that change these (ADD, CHANNEL,
// CLAIM, QUERY, REJOIN, REMOVE) and the SWITCH_QUERY key function.
//
// Which window shows a joined channel is channel_windows.h's; this module only asks it and tells
// it. Window arguments are refnums (0 = the current window).
// Engine thread only.
#ifndef ZELK_WINDOW_TARGETS_H
#define ZELK_WINDOW_TARGETS_H

#include <cstdint>

// The next stamp handed to a query target made current; grows by one per use.
extern int32_t current_query_counter;

// ---- Special target words -----------------------------------------------------------------------

// "." = the last nick messaged on the server, "," = the last nick that messaged us there, "*" =
// the window's current channel; any other word is returned as it is. A special word without a
// value says why and gives null. Borrowed (from the server, the channel or word itself).
const char *get_target_special(int window, int server, const char *word);

// ---- Queries ------------------------------------------------------------------------------------

// The window's current query target; null when none. Panics for a non-zero refnum of no window.
const char *get_window_equery(int window);
// A new blank-separated list of the window's query targets; "" when none or no such window.
char *get_nicklist_by_window(int window);
// The internal refnum of the first window (traversal order) on server whose target list holds
// target; for a target beginning with '%', '/', '=' or '@' any server. 0 when none.
int get_window_for_target(int server, const char *target);
// Adds target to the window's list (taking it from another window of the server), as the current
// query when as_current. Nothing when the window is not on server.
void add_window_target(int window, const char *target, int server, int as_current);
// Removes target from the window's list: 1 when removed, 0 when the window is not on server or
// the list does not hold it.
int remove_window_target(int window, int server, const char *target);
// Makes the target with the highest stamp current (none for an empty list) and marks the status.
void recheck_queries(int window);
// Key function: the current window's least recent query target becomes current, raising
// SWITCH_QUERY. Both arguments are ignored.
void switch_query(uint32_t key, char *string);

// ---- Waiting channels ---------------------------------------------------------------------------

// Every window on server waiting for channel stops waiting; returns the last of them (traversal
// order), -1 when none. Called when the channel is joined or the join failed.
int claim_waiting_channel(const char *channel, int server);
// Empties the waiting lists of every window on server (the server closed).
void destroy_waiting_channels(int server);
// Empties one window's waiting list; nothing for a refnum of no window.
void destroy_window_waiting_channels(int refnum);
// New blank-separated list of the channels the window waits for; null when none.
char *get_window_waiting_channels(int window);

// ---- WINDOW options -----------------------------------------------------------------------------
// Each takes the acted-on window's refnum and the argument cursor (null for the minus form) and
// returns the refnum later options act on, 0 to stop the command.

int windowopt_add(int refnum, char **args);
int windowopt_channel(int refnum, char **args);
int windowopt_claim(int refnum, char **args);
int windowopt_query(int refnum, char **args);
int windowopt_rejoin(int refnum, char **args);
int windowopt_remove(int refnum, char **args);

// WINDOW QUERY, also the QUERY command.
int windowcmd_query(int refnum, char **args);
// WINDOW REJOIN, also the JOIN command: joins the comma list of channels of *args (keys in the
// following word) for the window, so that each joined channel comes to it.
int windowcmd_rejoin(int refnum, char **args);

#endif
