// window.h: windows and the window lists. A window is the unit all output is routed to: it has a
// level mask, a server, a display list with its scrollback, status bars and optional top lines.
// Every window sits either on a screen's top-to-bottom list (sharing the screen's rows) or on the
// one invisible list of hidden windows. This module owns the record, the refnum table, the two
// kinds of list, traversal, lookup by description, creation and the unlinking of windows.
//
// Outside the window layer (window, window_layout, window_update, display_list, routing, screen,
// lastlog, status) a window is named by its refnum, 0 being the current window, and reached only
// through the functions below; modules outside the layer include this header alone, which brings
// the accessors, the layout and the update entry points with it. Layout, hiding and swapping are
// window_layout.h's, the per-pass update and server checks window_update.h's, the display list
// display_list.h's, the screens' own slot lists screen.h's.
//
// Engine thread only; nothing here is locked.
#ifndef ZELK_WINDOW_H
#define ZELK_WINDOW_H

#include <cstdint>
#include <cstdio>

#include "levels.h"
#include "status.h"

struct DisplayStru;
struct list_stru;

// The number of table slots: user refnums 1..1000 and internal refnums 1001..2002; slot 0 unused.
inline constexpr int kWindowTableSize = 2003;
inline constexpr int kMaxUserRefnum = 1000;
inline constexpr int kFirstInternalRefnum = 1001;
inline constexpr int kTopLines = 10;
inline constexpr int kActivityLevels = 11;

// One window. Refnums are internal (1001..2002) unless said otherwise. Shared within the window
// layer only.
struct WindowStru {
  int32_t _next_;            // next window of the same list (screen or invisible); -1 at the end
  int32_t _prev_;            // previous window; -1 at the head
  int32_t screen_;           // screen number; -1 = hidden (on the invisible list)
  int16_t deceased;          // being killed; never made current
  uint32_t refnum;           // internal refnum
  uint32_t user_refnum;      // 1..1000, the number scripts, hooks and messages show
  char *name;                // null when unnamed; unique ignoring case, never a number
  char *uuid;                // 32 hex digits, no dashes
  uint32_t priority;         // current_window_priority when last made its screen's current window
  int32_t server;            // -2 = none
  Mask window_mask;          // levels routed here
  list_stru *waiting_chans;  // channels to show here once joined
  list_stru *nicks;          // query targets
  int32_t query_counter;
  char *claimed_channel;

  int16_t top;          // screen row of the first body line
  int16_t bottom;       // screen row below the body (the first status row)
  int16_t cursor;       // body row of the next display line; -1 = repaint the whole body
  int16_t change_line;  // body row the next output replaces; -1 = none
  int16_t update;       // 2 = rebuild status text, 4 = redraw status, 8 = draw status this pass
  int16_t rebuild_scrollback;  // rebuild the display list from the lastlog in the next pass

  int16_t notify_when_hidden;
  int16_t notified;
  char *notify_name;
  int16_t beep_always;
  Mask notify_mask;

  int16_t skip;        // passed over by the next/previous-window keys
  int16_t old_co;      // columns seen at the last column check
  int16_t my_columns;  // taken from the screen
  int16_t indent;
  int16_t swappable;
  int16_t scrolladj;
  int16_t killable;      // 0 or 1
  int16_t scroll_lines;  // -1 = SET SCROLL_LINES
  char *original_server_string;
  char *prompt;

  status_stuff status;

  DisplayStru *top_of_scrollback;
  DisplayStru *display_ip;      // the empty insertion point, always last
  int32_t display_buffer_size;  // entries, the insertion point included
  int32_t display_buffer_max;
  DisplayStru *scrolling_top_of_display;
  int32_t scrolling_distance_from_display_ip;   // -1 until the first renumbering
  DisplayStru *holding_top_of_display;          // null = not holding
  int32_t holding_distance_from_display_ip;     // -1 = not holding
  DisplayStru *scrollback_top_of_display;       // null = not scrolled back
  int32_t scrollback_distance_from_display_ip;  // -1 = not scrolled back
  DisplayStru *clear_point;
  int32_t display_counter;  // count of the next new line
  int16_t hold_slider;      // percent of the body, 0..100
  DisplayStru *scrollback_indicator;

  int16_t display_lines;      // body rows
  int16_t logical_size;       // 100; nothing reads it
  int16_t fixed_size;         // layout leaves the size alone while others can give or take rows
  int16_t old_display_lines;  // body size the display list was last laid out for
  int16_t hold_interval;

  Mask lastlog_mask;
  int32_t lastlog_size;
  int32_t lastlog_max;

  int16_t log;
  char *logfile;
  FILE *log_fp;
  char *log_rewrite;
  int32_t log_mangle;
  char *log_mangle_str;

  int16_t toplines_wanted;
  int16_t toplines_showing;
  char *topline[kTopLines];

  int16_t current_activity;
  char *activity_data[kActivityLevels];
  char *activity_format[kActivityLevels];
};

// ---- Global state of the window layer -----------------------------------------------------------

// Indexed by refnum; each window occupies its user and its internal slot.
extern WindowStru *windows[kWindowTableSize];
extern int32_t current_window_;           // internal refnum; -1 = none
extern int32_t _invisible_list;           // first hidden window; -1 = none
extern int32_t list_check;                // compare links with the screens' slot lists
extern uint32_t current_window_priority;  // stamped into a window made its screen's current one

// ---- Lookup -------------------------------------------------------------------------------------

// The window of a refnum (0 = the current window; user or internal); null when none. A slot that
// points at a window of another number is cleared (with a yell) and gives null. Borrowed.
WindowStru *get_window_by_refnum_direct(int refnum);
// The window of a refnum, or the current one when the refnum names none (the accessors'
// fallback); null when there is no current window either. Borrowed.
WindowStru *window_or_current(int refnum);
// The internal refnum of the window described by desc: its UUID, else its name, else its number
// (user or internal; "0" = the current window). -1 when none matches.
int get_window_by_desc(const char *desc);
// As get_window_by_desc, any result below 1 being -1.
int lookup_window(const char *desc);
// Takes the next word off *args and resolves it as a description; says why and returns 0 when
// there is no word or no such window. `option` names the caller in the messages.
int get_window2(const char *option, char **args);
// The first window on a screen in traversal order; -1 when none.
int lookup_any_visible_window();
// The windows of the screen's list (the invisible list for a negative screen) that are both fixed
// and skipped.
int count_fixed_windows(int screen);

// Steps through all windows (the live screens' windows top to bottom, then the invisible list):
// *cursor 0 starts, each call stores the next internal refnum and returns true; false at the end.
bool traverse_all_windows(int *cursor);
// The same for callers outside the window layer: a null cursor panics, a cursor below 1 starts
// again, and true only while a positive refnum was stored.
bool traverse_all_windows2(int *cursor);

// ---- Links --------------------------------------------------------------------------------------

// The window's next/previous link (-1 at the end); -1 when no window has the refnum.
int get_window_next(int refnum);
int get_window_prev(int refnum);
// Sets the link; -1 when no window has the refnum, 0 otherwise. Linking to itself panics.
int set_window_next(int refnum, int next);
int set_window_prev(int refnum, int prev);

// ---- Creation and removal -----------------------------------------------------------------------

// Creates a window on the screen (a negative screen: hidden); returns its internal refnum, or -1
// in dumb mode with a window already there or when every user refnum is taken.
int new_window(int screen);
// Puts the (unlinked) window on the screen, splitting a window there; returns the refnum, 0 when
// there was no room (said to the user). Requires: screen >= 0 (else panic).
int add_to_window_list(int screen, int refnum);
// Pushes the window at the head of the invisible list (nothing when it is there already).
void add_to_invisible_list(int refnum);
// Takes the window off the invisible list; panics when it is not there.
void remove_from_invisible_list(int refnum);
// Takes the window off its list so that it can be deleted: 1 when it left, 0 when it must stay
// (the only window; said to the user).
int unlink_window(int refnum);
// Unlinks and deletes every window (the exit routine).
void delete_all_windows();

// ---- Accessors (0 = the current window) ---------------------------------------------------------

// The internal refnum (a bad refnum: the current window's); 0 when there is none.
int get_window_refnum(int window);
// The user refnum (a bad refnum: the current window's); 0 when there is no current window either.
int get_window_user_refnum(int window);
// Non-zero when the window exists.
int window_is_valid(int window);
// The window's server (a bad refnum: the current window's); -2 when none.
int get_window_server(int window);
// Gives the window the server. Returns 0, or -1 for a bad window.
int set_window_server(int window, int server);
// The screen the window is on (a bad refnum: the current window's); -1 when hidden or none.
int get_window_screennum(int window);
// The window's killable flag; -1 for a bad window. The setter takes 0 or 1 only (else -1).
int get_window_killable(int window);
int set_window_killable(int window, int value);
// The lastlog counters (no fallback to the current window): the getter gives -1 and the setters
// do nothing and give -1 for a bad window; 0 otherwise.
int get_window_lastlog_max(int window);
int set_window_lastlog_max(int window, int value);
int set_window_lastlog_size_incr(int window);
int set_window_lastlog_size_decr(int window);
// The current channel of the window (0 = the current window), borrowed; null when it has none.
const char *get_window_echannel(int window);
// The window's query target, else its current channel (0 = current window); null when it has
// neither. Borrowed from the window.
const char *get_window_target(int window);
// Whether the window's continuation lines are indented; SET INDENT when there is no such window.
int get_window_indent(int window);
// Sets the window's indent flag; -1 when there is no such window.
int set_window_indent(int window, int indent);

// The per-pass check of channel-to-window bindings.
void window_check_channels();

#include "window_access.h"
#include "window_layout.h"
#include "window_update.h"

#endif
