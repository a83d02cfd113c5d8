// window_access.h: reading and setting single window properties by refnum (0 = the current
// window), for modules outside the window layer. Each getter says what it answers when no window
// has the refnum: "current" ones answer for the current window instead. Setters return 0, or -1
// when no window has the refnum, unless said otherwise. Strings are borrowed from the window
// unless said otherwise. Included by window.h; engine thread only.
#ifndef ZELK_WINDOW_ACCESS_H
#define ZELK_WINDOW_ACCESS_H

#include <cstdint>
#include <cstdio>

#include "levels.h"

struct status_stuff;
struct list_stru;

// Puts the window on screen number `screen` when that is -1 or a valid screen: 1 when set, 0
// otherwise (also for no such window).
int set_window_screennum(int window, int screen);

// A new string (the caller frees it) with the denormalised text of the window's status line n
// (0 = the first line shown); null when n is not below the number of lines shown or no window.
char *get_window_status_line(int window, int n);
// The window's status-bar record; null when none.
status_stuff *get_window_status(int window);

// Null when none.
const char *get_window_name(int window);
const char *get_window_uuid(int window);
const char *get_window_notify_name(int window);
FILE *get_window_log_fp(int window);
const char *get_window_log_rewrite(int window);
// Stores a copy (null unsets); nothing for no window.
void set_window_log_rewrite(int window, const char *rewrite);
// 0 / nothing for no window.
int get_window_log_mangle(int window);
void set_window_log_mangle(int window, int mangle);

// Body rows: -1 / nothing for no window.
int get_window_display_lines(int window);
void set_window_display_lines(int window, int lines);
// The body row the next output replaces (-1 = none): -1 for no window.
int get_window_change_line(int window);
int set_window_change_line(int window, int line);

// The level masks, copied out or in: -1 for no window.
int get_window_lastlog_mask(int window, Mask *mask);
int set_window_lastlog_mask(int window, const Mask *mask);
int clear_window_lastlog_mask(int window);
int get_window_mask(int window, Mask *mask);
int set_window_notify_mask(int window, const Mask *mask);
// The window's own notify mask; null for no window.
Mask *get_window_notify_mask(int window);
// -1 for no window.
int get_window_lastlog_size(int window);

// 0 for no window.
uint32_t get_window_priority(int window);
int set_window_priority(int window, uint32_t priority);
int get_window_notified(int window);
int set_window_notified(int window, int notified);

// The 16-bit flags and counters: 0 for no window.
int get_window_skip(int window);
int get_window_fixed_size(int window);
int get_window_swappable(int window);
int get_window_beep_always(int window);
int get_window_notify_when_hidden(int window);
int get_window_hold_interval(int window);
int get_window_cursor(int window);
int get_window_top(int window);
int get_window_bottom(int window);
int get_window_my_columns(int window);
int get_window_scroll_lines(int window);
int get_window_toplines_showing(int window);
int get_window_current_activity(int window);
// Nothing for no window.
void set_window_swappable(int window, int value);
void set_window_my_columns(int window, int value);
void set_window_cursor(int window, int value);
void set_window_scroll_lines(int window, int value);
// The cursor plus or minus one; the new value, 0 for no window.
int set_window_cursor_incr(int window);
int set_window_cursor_decr(int window);

// The head of the window's query list. Requires: the window exists.
list_stru *get_window_nicks(int window);
// Whether the window holds (a holding top is set) / is scrolled back: false for no window.
bool get_window_hold_mode(int window);
bool get_window_scrollback_top_of_display_exists(int window);
// Top line n (0-based, below 10); null when unset or no window.
const char *get_window_topline(int window, int n);
// The activity format / data of the window's current activity level, else of level 0, else "".
// Requires: the window exists.
const char *get_window_current_activity_format(int window);
const char *get_window_current_activity_data(int window);
// The columns and lines of the window's screen into *columns and *lines: 0, or -1 when the window
// (a bad refnum: the current one) or its screen is missing.
int get_window_geometry(int window, int *columns, int *lines);

#endif
