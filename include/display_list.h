// display_list.h: the lines a window has shown, kept in a doubly linked list oldest first that
// always ends in one empty entry, the insertion point. Three views look into the list, each a
// top line and its distance from the insertion point: the scrolling view (following output), the
// holding view (hold mode) and the scrollback view (the user paging back). Distances are kept up
// to date on every insertion, so whether a window is full, holding or scrolled back is known in
// constant time. This module appends, trims, renumbers, scrolls, holds, searches, flushes,
// un-clears, resizes and rebuilds the list from the lastlog, and releases everything a window owns
// when it is destroyed.
//
// Drawing the lines is routing.h's, the window record and its table are window.h's, the lastlog
// entries the lines point at are lastlog.h's. Every operation takes a window refnum (0 = the
// current window) and does nothing for a refnum of no window unless it says otherwise.
// Engine thread only.
#ifndef ZELK_DISPLAY_LIST_H
#define ZELK_DISPLAY_LIST_H

#include <cstdint>

// One display line of a window.
struct DisplayStru {
  DisplayStru *prev;      // older neighbour; null at the oldest line
  DisplayStru *next;      // newer neighbour; null at the insertion point
  uint32_t count;         // position in the window's list, the oldest being 1 after a renumbering
  char *line;             // display-line encoding, owned; null in a freshly made insertion point
  int64_t linked_refnum;  // the lastlog entry the line came from; -1 for none
  int32_t unique_refnum;  // serial over all windows
  int32_t when;           // creation time, seconds since the epoch
};

struct builtin_variable;

// ---- Lines --------------------------------------------------------------------------------------

// A new empty line behind `prev` (may be null), numbered with the window's display counter (0
// when no window has the refnum). Reuses the one recycled line when there is one. Never fails;
// the line is the caller's to link and later to give back with delete_display_line.
DisplayStru *new_display_line(DisplayStru *prev, int window);
// Gives a line back: it is kept for reuse and the line kept before is freed. Panics when the
// line is the one already kept (a second release). Requires: the line is unlinked.
void delete_display_line(DisplayStru *line);

// ---- Appending and bounding ---------------------------------------------------------------------

// Appends a copy of text (display-line encoding) with its lastlog refnum and lets the scrolling
// view follow. Returns 1, or 0 when no window has the refnum or the window has no body rows (the
// line is kept all the same in the second case).
int add_to_display(int window, const char *text, int64_t refnum);
// The output router's entry point: in a scratch window (change_line set) replaces the text of
// that body row, padding the window with empty lines down to it; else add_to_display. Returns 1
// done, 0 refused.
int add_to_scrollback(int window, const char *text, int64_t refnum);
// Drops the oldest lines beyond the window's bound (display_buffer_max). Returns 0 and keeps
// everything while the window is scrolled back or holds more than a screenful, else 1.
int trim_scrollback(int window);
// Renumbers the list and recomputes the three distances and the cursor; a scrollback view that
// reached the live view is switched off. Panics for a window without insertion point.
void recalculate_window_cursor_and_display_ip(int window);

// ---- Scrollback ---------------------------------------------------------------------------------

// Decides where a walk of the scrollback view stops: non-zero stops at `line`.
using ScrollTester = int (*)(int window, DisplayStru *line, void *data);
// Stops once *(int *)data lines were passed (counting down): a count of n moves n lines.
int window_scroll_lines_tester(int window, DisplayStru *line, void *data);
// Stops at the first line whose plain text matches the compiled expression (regex_t *) data.
int window_scroll_regex_tester(int window, DisplayStru *line, void *data);

// Walks the scrollback view back (to older lines) or forward from its current top, testing each
// line; skip_first steps once before the first test, must_match beeps and keeps the view when
// the walk ends without a stop. Forward while not scrolled back moves the holding view instead;
// nothing ahead or behind beeps.
void window_scrollback_backwards(int window, int skip_first, int must_match, ScrollTester tester,
                                 void *data);
void window_scrollback_forwards(int window, int skip_first, int must_match, ScrollTester tester,
                                void *data);
// One page (SET SCROLLBACK_RATIO percent of the body, at least one line) back or forward.
void window_scrollback_backward(int window);
void window_scrollback_forward(int window);
// By `lines` lines; 999999 reaches the oldest line or the live view.
void window_scrollback_backwards_lines(int window, int lines);
void window_scrollback_forwards_lines(int window, int lines);

// The key functions on the current window: page back, page forward, to the oldest line, to the
// newest. Both arguments are ignored.
void scrollback_backwards(uint32_t key, char *string);
void scrollback_forwards(uint32_t key, char *string);
void scrollback_start(uint32_t key, char *string);
void scrollback_end(uint32_t key, char *string);

// Compiles expr (POSIX extended, ignoring case) as the search expression of every later search.
// Returns 0, or -1 after saying why it does not compile (no expression is left then).
int new_search_term(const char *expr);
// Moves the scrollback view to the next older / newer line that matches the search expression;
// beeps and stays when none does. Says "Need to know what to search for" without an expression.
void window_search_backwards(int window);
void window_search_forwards(int window);

// ---- Holding ------------------------------------------------------------------------------------

// True when the held output exceeds the window's body (display_lines < holding distance).
bool window_is_holding(int window);
// True when the scrollback view lies more than a screenful back.
bool window_is_scrolled_back(int window);
// Hold mode on (the holding view starts one hold step below the scrolling top) or off. A window
// already in that mode is left alone.
void window_hold_mode(int window, int on);
// Releases one hold step. Returns 0.
int unhold_a_window(int window);
// Discards what is held beyond one screenful; says why not when the window is not holding.
void window_flush_held(int window);

// ---- Marks --------------------------------------------------------------------------------------

// Asks the next window update pass to rebuild the list from the lastlog. Requires: the window
// exists.
void window_scrollback_needs_rebuild(int window);
// Marks the window's status bar for update. Requires: the window exists.
void window_statusbar_needs_update(int window);

// ---- Whole lists --------------------------------------------------------------------------------

// Empties the list; with `release` the lastlog entries of the lines are no longer needed for a
// rebuild either.
void flush_scrollback(int window, int release);
// Shows the last screenful again after a clear (never above the clear point).
void unclear_window(int window);
// The same for the window with that refnum (the current window when there is none); `force`
// forgets the clear point first. Nothing in dumb mode.
void unclear_window_by_refnum(int refnum, int force);
// Adapts the views to a changed display_lines; run when it differs from old_display_lines.
void resize_window_display(int window);
// Rebuilds the list from the window's needed lastlog entries, keeping the views on the lines
// they showed, then raises WINDOW_REBUILT. Run by the window update pass.
void rebuild_scrollback(int window);
// Releases everything the window owns and the record itself, clears its table slots and, unless
// the client is exiting, raises WINDOW_KILL. Requires: the window is unlinked from every list.
void delete_window_contents(int window);

// ---- SET callbacks ------------------------------------------------------------------------------

// SET SCROLLBACK: every window's bound becomes the larger of the value and twice its body.
void set_scrollback_size(builtin_variable *value);
// SET SCROLL_LINES: 0 is complained about and kept (windows then scroll one line at a time); a
// value above the current window's body is lowered to it.
void set_scroll_lines(builtin_variable *value);

#endif
