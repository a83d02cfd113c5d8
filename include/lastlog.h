// lastlog.h: the lastlog, one list (oldest first) of every line any window has shown, with the
// level, sender and time of each. The LASTLOG command and $lastlog()/$line() search and replay it,
// a window's display list is rebuilt from it, and it bounds how much each window keeps (SET
// LASTLOG, WINDOW LASTLOG). Entries may expire after the lifetime set for the output that made
// them. The module also holds the global level masks that SET LASTLOG_LEVEL, NOTIFY_LEVEL,
// CURRENT_WINDOW_LEVEL, NEW_SERVER_LASTLOG_LEVEL and OLD_SERVER_LASTLOG_LEVEL set.
//
// Routing a line into the lastlog and breaking it into display lines is routing.h's; the window
// record's lastlog fields are window.h's. Window arguments are refnums (0 = the current window).
// Engine thread only; the expiry callback runs from the main loop's timers.
#ifndef ZELK_LASTLOG_H
#define ZELK_LASTLOG_H

#include <cstdint>

#include "levels.h"

struct builtin_variable;

// One entry. Shared within the window layer only.
struct lastlog_stru {
  int32_t level;        // of the innermost output context when the line was shown
  char *target;         // copy of the context's sender or target; null when it had none
  char *msg;            // the line as handed to the window
  lastlog_stru *older;  // null at the oldest
  lastlog_stru *newer;  // null at the newest
  int32_t created;      // seconds since the epoch
  int32_t expires;      // removed after this time; 0 = never
  int32_t visible;      // the level was in the window's lastlog mask: counts and is searched
  int32_t needed;       // a display line still shows it: used by a rebuild
  int64_t refnum;       // serial over the whole run, stored in the display lines made from it
  int32_t window;       // internal refnum of the window it belongs to
  int32_t dead;         // set when released; releasing it again is an internal error
};

// ---- Global state -------------------------------------------------------------------------------

// Lifetime in seconds given to new entries; 0 = they never expire. Set around output that should
// expire.
extern double output_expires_after;
extern Mask lastlog_mask;         // SET LASTLOG_LEVEL; copied into new windows
extern Mask notify_mask;          // SET NOTIFY_LEVEL; copied into new windows
extern Mask current_window_mask;  // SET CURRENT_WINDOW_LEVEL; read by the output router
// SET NEW_SERVER_LASTLOG_LEVEL and OLD_SERVER_LASTLOG_LEVEL; null while the variable is unset.
// Owned here.
extern Mask *new_server_lastlog_mask;
extern Mask *old_server_lastlog_mask;

// ---- Entries ------------------------------------------------------------------------------------

// Appends a copy of `line` for the window (a refnum of no window: the current window) with the
// innermost output context's level and sender; visible when the level is in the window's lastlog
// mask, and the window is then trimmed. Returns the new entry's refnum.
int64_t add_to_lastlog(int window, const char *line);
// Unlinks and frees one entry. Panics for a dead entry or broken list ends.
void remove_lastlog_item(lastlog_stru *item);
// Removes the window's oldest entries while its visible count exceeds its bound.
void trim_lastlog(int window);
// Removes every entry of the window (the window is being destroyed).
void truncate_lastlog(int window);
// The window's entry with that refnum is no longer shown, so a rebuild leaves it out.
void dont_need_lastlog_item(int window, int64_t refnum);
// Remove the window's entries whose level is in the mask, or whose text matches the expression
// (POSIX extended, ignoring case; an expression that does not compile is yelled and removes
// nothing; null does nothing). The window is marked for a rebuild.
void clear_level_from_lastlog(int window, const Mask *levels);
void clear_regex_from_lastlog(int window, const char *regex);
// The number of the window's visible entries.
int recount_window_lastlog(int window);
// Gives the old window's entries (all, or those whose text contains the string ignoring case,
// whose target equals the name ignoring case, whose level is in the mask, or whose text matches
// the expression) to the new window, moving their visible counts; both are marked for a rebuild.
void move_all_lastlog(int oldwin, int newwin);
void move_lastlog_item_by_string(int oldwin, int newwin, const char *str);
void move_lastlog_item_by_target(int oldwin, int newwin, const char *target);
void move_lastlog_item_by_level(int oldwin, int newwin, const Mask *levels);
void move_lastlog_item_by_regex(int oldwin, int newwin, const char *regex);
// Hands the window's needed entries, oldest first, to the output router's scrollback entry point.
void reconstitute_scrollback(int window);
// Timer callback: removes every expired entry and marks its window for a rebuild. Returns 0.
int do_expire_lastlog_entries(void *ignored);

// The global masks new windows start with.
Mask real_lastlog_mask();
Mask real_notify_mask();

// ---- Script interface ---------------------------------------------------------------------------

// LASTLOG [options] [number [skip]] [pattern]: shows the current window's lastlog.
// Requires: args writable or null.
void lastlog(const char *command, char *args, const char *subargs);
// $lastlog(window pattern levels): the numbers (1 = newest) of the window's visible entries whose
// level is in the levels and whose text matches the pattern. $line(n [window] [-LEVEL] [-TIME]):
// the text of the window's n-th newest visible entry, with its level name and creation time when
// asked. Both return a new string (the caller frees it), "" when nothing fits; input writable.
char *function_lastlog(char *input);
char *function_line(char *input);

// ---- SET callbacks ------------------------------------------------------------------------------

// Parse the level list into the mask (warning about unknown names) and store the normalised text
// back. LASTLOG_LEVEL and NOTIFY_LEVEL also give the current window the new mask.
void set_lastlog_mask(builtin_variable *value);
void set_notify_mask(builtin_variable *value);
void set_current_window_mask(builtin_variable *value);
void set_new_server_lastlog_mask(builtin_variable *value);
void set_old_server_lastlog_mask(builtin_variable *value);
// SET LASTLOG: every window's bound becomes the value, but at least twice its body, and the
// window is trimmed to it and rebuilt; the value is raised likewise. The exit routine passes 0.
void set_lastlog_size(builtin_variable *value);

#endif
