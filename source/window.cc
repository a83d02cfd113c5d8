// Windows and the window lists: the refnum table, creation, traversal, lookup and unlinking.
#include "window.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "alloc.h"
#include "channel_windows.h"
#include "channels.h"
#include "compare.h"
#include "display_list.h"
#include "hook.h"
#include "irc.h"
#include "lastlog.h"
#include "output.h"
#include "panic.h"
#include "rng.h"
#include "screen.h"
#include "sessionlog.h"
#include "vars.h"
#include "words.h"

// A window sits in this table twice, under its internal refnum and under its user refnum, and both
// slots point at the same struct. Slots up to kMaxUserRefnum are checked against user_refnum and
// higher ones against refnum.
WindowStru *windows[kWindowTableSize];
// Holds an internal refnum. A lookup of 0 resolves through it, so while it is -1 looking up 0
// finds nothing.
int32_t current_window_ = -1;
// Head of the chain of windows that are on no screen, joined by the same _next_ and _prev_ fields
// the screen lists use; -1 when the chain is empty.
int32_t _invisible_list = -1;
// While nonzero, get_window_next and get_window_prev compare a visible window's link with the
// screen's own record and report a difference. The link they return is the window's own either
// way.
int32_t list_check = 1;
uint32_t current_window_priority = 1;

namespace {

WindowStru *window_of(int refnum) {
  return get_window_by_refnum_direct(refnum);
}


// The result is the internal refnum even when the window was found by its user refnum or by 0.
// Links, list heads and current_window_ are compared in that numbering.
int refnum_of(const WindowStru *win) {
  return win ? static_cast<int>(win->refnum) : -1;
}

// Every relinking goes through these two, so a self-link is caught where it is made.
void link_next(WindowStru *win, int next) {
  if (next != -1 && next == static_cast<int>(win->refnum))
    panic(1, "I can't set window->next to myself");
  win->_next_ = next;
}

void link_prev(WindowStru *win, int prev) {
  if (prev != -1 && prev == static_cast<int>(win->refnum))
    panic(1, "I can't set window->prev to myself");
  win->_prev_ = prev;
}

// The lowest value from `first` up to `last` that no window in traversal order uses (as user or
// internal refnum); -1 when all are taken. One traversal marks the used values.
int lowest_free_refnum(int first, int last) {
  // Index 0 stands for `first`, so a value is stored at value - first. With first 1 and the values
  // 1, 2 and 4 in use, the scan below returns 3.
  std::vector<bool> used(static_cast<size_t>(last - first + 1));
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *win = window_of(cursor);
    // Both numbers are offered for either range and the bounds test drops the one that does not
    // belong, so the same function serves internal and user refnums.
    for (int refnum : {static_cast<int>(win->refnum), static_cast<int>(win->user_refnum)})
      if (refnum >= first && refnum <= last) used[static_cast<size_t>(refnum - first)] = true;
  }
  for (int candidate = first; candidate <= last; candidate++)
    if (!used[static_cast<size_t>(candidate - first)]) return candidate;
  return -1;
}

// Takes an internal refnum, because it is compared with raw links. A user refnum or 0 has to go
// through refnum_of first, as the callers do.
bool on_invisible_list(int refnum) {
  for (int r = _invisible_list; r != -1;) {
    if (r == refnum) return true;
    WindowStru *win = window_of(r);
    if (!win) break;
    r = win->_next_;
  }
  return false;
}

// The first window of the live screens after `screen` (0 = from the first screen); -1 when none.
int first_window_after_screen(int screen) {
  int cursor = screen;
  while (traverse_all_screens(&cursor)) {
    if (!screen_is_valid(cursor)) continue;
    // A screen without windows is passed over. The test for a positive head matters because a
    // lookup of 0 would yield the current window instead of nothing.
    int head = get_screen_window_list(cursor);
    if (head > 0 && window_of(head)) return head;
  }
  return -1;
}

void init_window_defaults(WindowStru *win, const WindowStru *current) {
  // These fields cannot keep the zero left by memset: a link of 0 would resolve to the current
  // window, and a screen_ of 0 would pass the `screen_ >= 0` tests for a visible window.
  win->_next_ = -1;
  win->_prev_ = -1;
  win->screen_ = -1;
  win->server = current ? current->server : -2;
  // The first window receives everything until others claim their levels.
  if (current)
    mask_unset(&win->window_mask, LEVEL_ALL);
  else
    mask_set(&win->window_mask, LEVEL_ALL);
  win->cursor = -1;
  win->change_line = -1;
  win->notify_mask = real_notify_mask();
  win->indent = static_cast<int16_t>(get_int_var(INDENT_VAR));
  win->swappable = 1;
  win->scrolladj = 1;
  win->killable = 1;
  win->scroll_lines = -1;
  win->status.number = 1;
  win->display_buffer_max = get_int_var(SCROLLBACK_VAR);
  win->scrolling_distance_from_display_ip = -1;
  win->holding_distance_from_display_ip = -1;
  win->scrollback_distance_from_display_ip = -1;
  win->display_counter = 1;
  win->hold_slider = static_cast<int16_t>(get_int_var(HOLD_SLIDER_VAR));
  win->hold_interval = 10;
  win->display_lines = 24;
  win->logical_size = 100;
  win->old_display_lines = 1;
  win->lastlog_mask = real_lastlog_mask();
  win->lastlog_max = get_int_var(LASTLOG_VAR);
}

}  // namespace

// ---- Lookup -------------------------------------------------------------------------------------

WindowStru *window_or_current(int refnum) {
  // An unknown refnum quietly becomes the current window, so callers that must notice a bad number
  // use the direct lookup. The result is still null when there is no current window.
  WindowStru *win = get_window_by_refnum_direct(refnum);
  return win ? win : get_window_by_refnum_direct(0);
}

WindowStru *get_window_by_refnum_direct(int refnum) {
  if (refnum == 0) refnum = current_window_;
  if (refnum < 1 || refnum >= kWindowTableSize) return nullptr;
  WindowStru *win = windows[refnum];
  if (!win) return nullptr;
  uint32_t found = refnum <= kMaxUserRefnum ? win->user_refnum : win->refnum;
  if (found != static_cast<uint32_t>(refnum)) {
    // The slot is emptied before the message goes out, so a further lookup of this number, even
    // one made while printing, finds nothing and does not report again.
    windows[refnum] = nullptr;
    yell("Refnum (direct) %d points at window %d. fixing", refnum, static_cast<int>(found));
    return nullptr;
  }
  return win;
}

// The order decides ties: uuid first, then name, then number. A window named "3" is therefore
// found before the window whose refnum is 3.
int get_window_by_desc(const char *desc) {
  if (!desc) return -1;
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *win = window_of(cursor);
    if (win->uuid && !my_stricmp(win->uuid, desc)) return cursor;
  }
  cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *win = window_of(cursor);
    if (win->name && !my_stricmp(win->name, desc)) return cursor;
  }
  if (!is_number(desc)) return -1;
  long number = strtol(desc, nullptr, 10);
  // The range is tested on the long, before narrowing to int, so an oversized number cannot wrap
  // round to a real refnum. Zero passes and means the current window.
  if (number < 0 || number >= kWindowTableSize) return -1;
  WindowStru *win = window_of(static_cast<int>(number));
  return refnum_of(win);
}

int lookup_window(const char *desc) {
  int refnum = get_window_by_desc(desc);
  return refnum < 1 ? -1 : refnum;
}

// Failure is reported to the user with `option` as prefix and gives 0, where lookup_window gives
// -1. Callers must test for it before using the result as a refnum, since 0 would select the
// current window.
int get_window2(const char *option, char **args) {
  char *word = universal_next_arg_count(*args, args, 1, 0, 0, "\"");
  if (!word || !*word) {
    say("%s: Please specify a window refnum or name", option);
    return 0;
  }
  int refnum = lookup_window(word);
  if (refnum < 1) {
    say("%s: No such window: %s", option, word);
    return 0;
  }
  return refnum;
}

int lookup_any_visible_window() {
  int cursor = 0;
  while (traverse_all_windows(&cursor))
    if (window_of(cursor)->screen_ >= 0) return cursor;
  return -1;
}

int count_fixed_windows(int screen) {
  int count = 0;
  // A negative screen selects the invisible list. Only windows with both fixed_size and skip
  // count, the same test unlink_window applies to the window it removes.
  int first = screen < 0 ? _invisible_list : get_screen_window_list(screen);
  // The walk ends at a link of -1 because the lookup rejects numbers below 1.
  for (WindowStru *win = window_of(first); win; win = window_of(win->_next_))
    if (win->fixed_size && win->skip) count++;
  return count;
}

// Visits the windows of the live screens, then the invisible list. With A and B on a screen and C
// invisible, a cursor starting at 0 becomes A, B, C, and the next call returns false. Each step
// reads the links of the window under the cursor, so removing that window in mid-walk means
// starting again from 0.
bool traverse_all_windows(int *cursor) {
  int next;
  if (*cursor == 0) {
    next = first_window_after_screen(0);
    if (next == -1) next = _invisible_list;
  } else {
    WindowStru *win = window_of(*cursor);
    if (!win) return false;
    next = win->_next_;
    // Only a visible window leads on to another screen. An invisible window with no next link is
    // the end of the whole traversal.
    if (next == -1 && win->screen_ >= 0) {
      next = first_window_after_screen(win->screen_);
      if (next == -1) next = _invisible_list;
    }
  }
  // On false the cursor is left as it was, still naming the last window visited.
  if (next < 1 || !window_of(next)) return false;
  *cursor = next;
  return true;
}

bool traverse_all_windows2(int *cursor) {
  if (!cursor) panic(1, "traverse_all_windows2: refnum_ is NULL!");
  // A negative cursor starts from the beginning here, while traverse_all_windows would find no
  // window for it and stop.
  if (*cursor < 1) *cursor = 0;
  return traverse_all_windows(cursor) && *cursor > 0;
}

// ---- Links --------------------------------------------------------------------------------------

int get_window_next(int refnum) {
  WindowStru *win = window_of(refnum);
  if (!win) return -1;
  if (win->screen_ >= 0 && list_check) {
    int says = screen_get_window_next(win->screen_, static_cast<int>(win->refnum));
    if (says != win->_next_)
      yell("for window %d, screen says next is %d, window thinks it's %d",
           static_cast<int>(win->refnum), says, win->_next_);
  }
  return win->_next_;
}

int get_window_prev(int refnum) {
  WindowStru *win = window_of(refnum);
  if (!win) return -1;
  if (win->screen_ >= 0 && list_check) {
    int says = screen_get_window_prev(win->screen_, static_cast<int>(win->refnum));
    if (says != win->_prev_)
      yell("for window %d, screen says prev is %d, window thinks it's %d",
           static_cast<int>(win->refnum), says, win->_prev_);
  }
  return win->_prev_;
}

// Changes one direction of one link. The caller also has to set the neighbour's link back and,
// where the first window changes, the head of the list.
int set_window_next(int refnum, int next) {
  WindowStru *win = window_of(refnum);
  if (!win) return -1;
  link_next(win, next);
  return 0;
}

int set_window_prev(int refnum, int prev) {
  WindowStru *win = window_of(refnum);
  if (!win) return -1;
  link_prev(win, prev);
  return 0;
}

// ---- Creation -----------------------------------------------------------------------------------

int new_window(int screen) {
  WindowStru *current = window_of(0);
  // Dumb mode gets by with a single window, so a second one is refused.
  if (dumb_mode && current) return -1;

  // Both numbers are secured before anything is allocated, so running out of either leaves nothing
  // to undo.
  int refnum = lowest_free_refnum(kFirstInternalRefnum, kWindowTableSize - 1);
  int user_refnum = lowest_free_refnum(1, kMaxUserRefnum);
  if (refnum == -1 || user_refnum == -1) {
    yell("window new: All refnums in use, sorry");
    return -1;
  }

  WindowStru *win = static_cast<WindowStru *>(new_malloc(sizeof(WindowStru)));
  memset(win, 0, sizeof *win);
  win->refnum = static_cast<uint32_t>(refnum);
  win->user_refnum = static_cast<uint32_t>(user_refnum);
  // The window must be in the table before the calls below, because add_to_window_list and
  // add_to_invisible_list find it by refnum.
  windows[refnum] = win;
  windows[user_refnum] = win;
  win->uuid = uuid4_generate_no_dashes();
  init_window_defaults(win, current);

  compile_status(refnum, &win->status);
  make_status(refnum, &win->status);
  win->update |= 2 | 4;

  win->scrollback_indicator = new_display_line(nullptr, -1);
  win->display_ip = new_display_line(nullptr, refnum);
  // The scrollback starts as one empty line that is at once its top, the top of the display and
  // the insertion point, hence a size of 1.
  win->top_of_scrollback = win->display_ip;
  win->scrolling_top_of_display = win->display_ip;
  win->display_buffer_size = 1;

  // A negative screen must be tested first, as add_to_window_list panics on it. When that function
  // returns 0, for instance for lack of room, the window is still created and goes to the
  // invisible list.
  if (screen >= 0 && add_to_window_list(screen, refnum)) {
    set_screens_current_window(screen, refnum);
  } else {
    win->screen_ = -1;
    add_to_invisible_list(refnum);
  }

  if (!dumb_mode) resize_window_display(refnum);
  win->update |= 4;
  // The hook is given the user refnum, while the caller gets the internal one.
  do_hook(kHookWindowCreate, "%d", user_refnum);
  return refnum;
}

// Returns refnum on success and 0 when the window could not be placed. The window must not be on a
// list when it comes in, because its links are overwritten.
int add_to_window_list(int screen, int refnum) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (screen < 0)
    panic(1, "add_to_window_list: Cannot add window [%d] to NULL screen.",
          static_cast<int>(win->user_refnum));

  win->notified = 0;
  win->current_activity = 0;

  // The first window on a screen has nothing to split, so it becomes the list head and takes its
  // size from recalculate_windows, or a flat 24 lines in dumb mode.
  if (get_screen_visible_windows(screen) <= 0 || get_screen_window_list(screen) < 1) {
    set_screen_visible_windows_incr(screen);
    win->screen_ = screen;
    set_screen_window_list(screen, refnum);
    win->my_columns = static_cast<int16_t>(get_screen_columns(screen));
    if (!screen_add_window_first(screen, refnum))
      yell("screen_add_window_first(%d, %d) failed!", screen, refnum);
    if (dumb_mode) {
      win->display_lines = 24;
      set_screens_current_window(screen, refnum);
    } else {
      recalculate_windows(screen);
    }
    return refnum;
  }

  // The biggest window, looking at the windows of unfixed size first.
  WindowStru *biggest = nullptr;
  // The second pass runs only if the first found nothing but fixed windows. The comparison is
  // strict, so among windows of equal height the first in the list wins.
  for (int pass = 0; pass < 2 && !biggest; pass++) {
    int first = get_screen_window_list(screen);
    for (WindowStru *w = window_of(first); w; w = window_of(w->_next_)) {
      if (pass == 0 && w->fixed_size) continue;
      if (!biggest || w->display_lines > biggest->display_lines) biggest = w;
    }
  }
  if (!biggest) {
    say("I couldn't find a window to split -- sorry");
    return 0;
  }

  // The least the new window takes up: its top lines plus its status lines, with no room for text.
  int need = win->toplines_showing + win->status.number;
  if (biggest->display_lines < need) {
    say("Not enough room for another window!");
    return 0;
  }

  WindowStru *split = biggest;
  WindowStru *current = window_of(get_screen_input_window(screen));
  // The screen's input window is split in place of the biggest one if it has more than `need`
  // lines, unless ALWAYS_SPLIT_BIGGEST_VAR is set.
  if (current && current->screen_ == screen && current->display_lines > need &&
      !get_int_var(ALWAYS_SPLIT_BIGGEST_VAR))
    split = current;

  // Linked directly above the window being split.
  link_prev(win, split->_prev_);
  link_next(win, refnum_of(split));
  // split->_prev_ still names the old neighbour here, so this has to come before split is linked
  // back to the new window. With no neighbour above, the new window becomes the list head.
  if (WindowStru *above = window_of(split->_prev_))
    link_next(above, refnum);
  else
    set_screen_window_list(screen, refnum);
  link_prev(split, refnum);
  if (!screen_add_window_before(screen, refnum_of(split), refnum))
    yell("screen_add_window_before(%d, %d, %d) failed", screen, refnum_of(split), refnum);

  int size = biggest->display_lines - need;
  if (size < 0) panic(1, "add_to_window_list: orig_size is %d, need is %d", size, need);
  // An odd size leaves the extra line with the new window: 21 gives 10 to split and 11 to win.
  split->display_lines = static_cast<int16_t>(size / 2);
  win->display_lines = static_cast<int16_t>(size - size / 2);

  win->screen_ = screen;
  set_screen_visible_windows_incr(screen);
  win->my_columns = static_cast<int16_t>(get_screen_columns(screen));
  // Comes last because the list, the visible count and the line counts have to agree before the
  // screen is laid out again.
  recalculate_windows(screen);
  return refnum;
}

// ---- The invisible list -------------------------------------------------------------------------

void add_to_invisible_list(int refnum) {
  // Puts the window at the head of the list; one already there is left alone. It has to be off its
  // screen's list by now, since both links are replaced.
  WindowStru *win = window_of(refnum);
  if (!win || on_invisible_list(refnum_of(win))) return;
  link_prev(win, -1);
  link_next(win, _invisible_list);
  if (WindowStru *head = window_of(_invisible_list)) link_prev(head, refnum_of(win));
  _invisible_list = refnum_of(win);
  // Reads the width of the screen the window is leaving, so it must run before screen_ is cleared
  // below.
  win->my_columns = static_cast<int16_t>(win->screen_ >= 0 ? get_screen_columns(win->screen_)
                                                           : current_term->TI_cols);
  win->screen_ = -1;
}

void remove_from_invisible_list(int refnum) {
  WindowStru *win = window_of(refnum);
  if (!win) return;
  if (!on_invisible_list(refnum_of(win)))
    panic(1, "remove_from_invisible_list: This window is _not_ invisible");
  // A window without a predecessor is the head, so the head moves on to its successor.
  if (WindowStru *before = window_of(win->_prev_))
    link_next(before, win->_next_);
  else
    _invisible_list = win->_next_;
  if (WindowStru *after = window_of(win->_next_)) link_prev(after, win->_prev_);
  // Cleared only after both neighbours have been joined, which needs the old values.
  win->_next_ = -1;
  win->_prev_ = -1;
}

// ---- Unlinking ----------------------------------------------------------------------------------

int unlink_window(int refnum) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  // The caller may have passed 0 or a user refnum. The comparisons with current_window_ and the
  // screen's list head below need the internal number.
  refnum = refnum_of(win);
  int screen = win->screen_;
  int fixed = screen >= 0 ? count_fixed_windows(screen) : 0;
  bool is_fixed = win->fixed_size && win->skip;

  if (!dead && screen >= 0) {
    int visible = get_screen_visible_windows(screen);
    // A fixed window may go if anything else is visible. Another window needs a second unfixed one
    // beside it or an invisible one to take its place: with three visible and two fixed, 3 - 2 is
    // not above 1, so the invisible list decides.
    bool may_go = is_fixed ? visible > 1 : (visible - fixed > 1 || _invisible_list != -1);
    if (!may_go) {
      say("You can't kill the only window!");
      return 0;
    }
  }

  // Runs while the window is still linked and in the table, so the hook can still refer to it.
  do_hook(kHookWindowBeforekill, "%d", static_cast<int>(win->user_refnum));
  win->deceased = 1;

  // When exiting, the last window has no successor, so the screen is emptied by hand. The checks
  // first confirm that this window is the list's only entry and that the input window is this one
  // or none.
  if (dead && screen >= 0 && get_screen_visible_windows(screen) <= 1) {
    int input = get_screen_input_window(screen);
    if (get_screen_window_list(screen) != refnum || win->_next_ != -1 ||
        (input != -1 && input != refnum))
      panic(1,
            "unlink_window: My screen says there is only one window on it, and I don't "
            "agree.");
    screen_remove_window(screen, refnum);
    set_screen_window_list(screen, -1);
    set_screen_visible_windows(screen, 0);
    set_screen_input_window(screen, -1);
    win->screen_ = -1;
    if (current_window_ == refnum) current_window_ = -1;
    return 1;
  }

  reassign_window_channels(refnum);

  if (screen < 0) {
    remove_from_invisible_list(refnum);
  } else if (dead || is_fixed || get_screen_visible_windows(screen) > fixed + 1) {
    // While exiting nothing needs to take the window's place, and with only fixed windows left
    // beside it there would be nothing to swap in: it just leaves the screen.
    window_remove_from_screen(refnum, 0, 1);
  } else if (_invisible_list != -1) {
    int incoming = -1;
    // Prefers the first swappable invisible window. If none is swappable, the head of the list is
    // used anyway, because the screen must not be left without a window.
    for (WindowStru *w = window_of(_invisible_list); w; w = window_of(w->_next_))
      if (w->swappable) {
        incoming = refnum_of(w);
        break;
      }
    win->swappable = 1;
    swap_window(refnum, incoming == -1 ? _invisible_list : incoming);
  } else {
    // The check at the top already refuses this case, so it is reached only if the lists or counts
    // changed after that check.
    yell("I don't know how to kill window [%d]", static_cast<int>(win->user_refnum));
    return 0;
  }

  if (dead) return 1;
  // The current window has just gone or was never set, so another must take over; lookups of 0
  // depend on it.
  if (current_window_ == refnum || current_window_ < 1) {
    make_window_current_by_refnum(0);
    if (current_window_ == refnum)
      panic(1,
            "unlink_window: window == current_window -- I was unable to find another "
            "window, but I already checked that, so this is a bug.");
  }
  return 1;
}

void delete_all_windows() {
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    // A refusal has to end the loop. The cursor restarts at 0, so the same window would otherwise
    // come up again for ever.
    if (!unlink_window(cursor)) break;
    if (WindowStru *win = get_window_by_refnum_direct(cursor); win && win->log_fp)
      do_log(0, "", &win->log_fp);  // the log gets its closing line
    delete_window_contents(cursor);
    // The window under the cursor has been unlinked and its links no longer lead on, so the walk
    // starts afresh with whatever is first now.
    cursor = 0;
  }
}

// ---- Accessors ----------------------------------------------------------------------------------

int get_window_refnum(int window) {
  WindowStru *win = window_or_current(window);
  return win ? refnum_of(win) : 0;
}

int get_window_user_refnum(int window) {
  WindowStru *win = window_or_current(window);
  return win ? static_cast<int>(win->user_refnum) : 0;
}

// Passing 0 asks whether there is a current window.
int window_is_valid(int window) {
  return window_of(window) != nullptr;
}

int get_window_server(int window) {
  // -2 is returned when there is no window at all, but it is also the server value the very first
  // window starts with.
  WindowStru *win = window_or_current(window);
  return win ? win->server : -2;
}

int set_window_server(int window, int server) {
  // The setters use the direct lookup, so an unknown refnum fails with -1 instead of changing the
  // current window; 0 still selects that window on purpose.
  WindowStru *win = window_of(window);
  if (!win) return -1;
  win->server = server;
  return 0;
}

int get_window_screennum(int window) {
  WindowStru *win = window_or_current(window);
  // -1 means either an invisible window or no window.
  return win ? win->screen_ : -1;
}

int get_window_killable(int window) {
  WindowStru *win = window_of(window);
  return win ? win->killable : -1;
}

int set_window_killable(int window, int value) {
  WindowStru *win = window_of(window);
  // Values other than 0 and 1 are refused, which keeps -1 free as the getter's sign for a missing
  // window.
  if (!win || (value != 0 && value != 1)) return -1;
  win->killable = static_cast<int16_t>(value);
  return 0;
}

int get_window_lastlog_max(int window) {
  WindowStru *win = window_of(window);
  return win ? win->lastlog_max : -1;
}

int set_window_lastlog_max(int window, int value) {
  WindowStru *win = window_of(window);
  if (!win) return -1;
  win->lastlog_max = value;
  return 0;
}

int set_window_lastlog_size_incr(int window) {
  WindowStru *win = window_of(window);
  if (!win) return -1;
  win->lastlog_size++;
  return 0;
}

int set_window_lastlog_size_decr(int window) {
  WindowStru *win = window_of(window);
  if (!win) return -1;
  win->lastlog_size--;
  return 0;
}

int get_window_indent(int window) {
  WindowStru *win = window_of(window);
  // Without a window the global setting applies, the same one new windows copy when they are
  // created.
  return win ? win->indent : get_int_var(INDENT_VAR);
}

int set_window_indent(int window, int indent) {
  WindowStru *win = window_of(window);
  if (!win) return -1;
  win->indent = static_cast<int16_t>(indent);
  return 0;
}

void window_check_channels() {
  channel_check_windows();
}
