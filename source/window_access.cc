// Single window properties by refnum for modules outside the window layer.
#include "window_access.h"

#include "alloc.h"
#include "display_line.h"
#include "dstring.h"
#include "panic.h"
#include "screen.h"
#include "window.h"

namespace {

// get_window_nicks and the two current-activity getters go through here, so for them a missing
// window is a panic. Their neighbours report it through the return value instead, as
// get_window_topline does with null.
WindowStru *existing(int refnum) {
  WindowStru *win = get_window_by_refnum_direct(refnum);
  if (!win) panic(1, "window [%d] does not exist", refnum);
  return win;
}

// Falls back from the current entry to entry 0 and then to "", so the result is never null. With
// current 3 and entry 3 null or empty, entry 0 is returned if it has text. `current` must be a
// valid index into `entries`.
const char *activity_entry(char *const entries[], int current) {
  if (entries[current] && *entries[current]) return entries[current];
  if (entries[0] && *entries[0]) return entries[0];
  return "";
}

}  // namespace

// Accepts -1 for "on no screen" besides the valid screens. Just the field is written: the list
// links and the screen's own window list stay as they were, so this alone does not move a window.
// Returns 1 on success and 0 when the window or screen is refused.
int set_window_screennum(int window, int screen) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win || (screen != -1 && !screen_is_valid(screen))) return 0;
  win->screen_ = screen;
  return 1;
}

// Null covers three cases: no such window, n outside 0 to number - 1, and a line that has no text.
char *get_window_status_line(int window, int n) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win || n < 0 || n >= win->status.number) return nullptr;
  // A window with two status lines keeps them in slots 1 and 2, while a single line sits in slot
  // 0. With number 2, n = 0 therefore reads line[1] and n = 1 reads line[2].
  const char *text = win->status.line[win->status.number == 2 ? n + 1 : n].result;
  return text ? denormalize_string(text) : nullptr;
}

// The pointer leads into the window itself, so writes through it change the window and it must not
// outlive the window.
status_stuff *get_window_status(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? &win->status : nullptr;
}

// Null means either that the window is missing or that the field is unset. The string still
// belongs to the window, so a later change of the field can invalidate the pointer.
#define STRING_GETTER(NAME, FIELD)       \
  const char *NAME(int window) {         \
    WindowStru *win = get_window_by_refnum_direct(window); \
    return win ? win->FIELD : nullptr;   \
  }
STRING_GETTER(get_window_name, name)
STRING_GETTER(get_window_uuid, uuid)
STRING_GETTER(get_window_notify_name, notify_name)
STRING_GETTER(get_window_log_rewrite, log_rewrite)
#undef STRING_GETTER

FILE *get_window_log_fp(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? win->log_fp : nullptr;
}

// A null rewrite removes the stored string instead of storing an empty one.
void set_window_log_rewrite(int window, const char *rewrite) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return;
  if (rewrite)
    malloc_strcpy(&win->log_rewrite, rewrite);
  else
    new_free(&win->log_rewrite);
}

int get_window_log_mangle(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? win->log_mangle : 0;
}

void set_window_log_mangle(int window, int mangle) {
  if (WindowStru *win = get_window_by_refnum_direct(window)) win->log_mangle = mangle;
}

// The -1 keeps a missing window apart from one whose body has been squeezed to 0 lines.
int get_window_display_lines(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? win->display_lines : -1;
}

// Neighbouring windows are not adjusted, so the rows of the screen may no longer add up until a
// layout pass runs. The value has to fit 16 bits.
void set_window_display_lines(int window, int lines) {
  if (WindowStru *win = get_window_by_refnum_direct(window)) win->display_lines = static_cast<int16_t>(lines);
}

int get_window_change_line(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? win->change_line : -1;
}

int set_window_change_line(int window, int line) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return -1;
  win->change_line = static_cast<int16_t>(line);
  return 0;
}

// On -1 the caller's mask is left untouched, so test the result before reading it.
int get_window_lastlog_mask(int window, Mask *mask) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return -1;
  *mask = win->lastlog_mask;
  return 0;
}

int set_window_lastlog_mask(int window, const Mask *mask) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return -1;
  win->lastlog_mask = *mask;
  return 0;
}

int clear_window_lastlog_mask(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return -1;
  mask_unset(&win->lastlog_mask, LEVEL_ALL);
  return 0;
}

int get_window_mask(int window, Mask *mask) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return -1;
  *mask = win->window_mask;
  return 0;
}

int set_window_notify_mask(int window, const Mask *mask) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return -1;
  win->notify_mask = *mask;
  return 0;
}

// Unlike get_window_lastlog_mask, which copies, this gives the window's own mask, and edits
// through the pointer take effect at once.
Mask *get_window_notify_mask(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? &win->notify_mask : nullptr;
}

int get_window_lastlog_size(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? win->lastlog_size : -1;
}

// The 0 for a missing window can also be a stored priority, so it does not prove that the window
// is absent.
uint32_t get_window_priority(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? win->priority : 0;
}

int set_window_priority(int window, uint32_t priority) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return -1;
  win->priority = priority;
  return 0;
}

int get_window_notified(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? win->notified : 0;
}

int set_window_notified(int window, int notified) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return -1;
  win->notified = static_cast<int16_t>(notified);
  return 0;
}

// These getters cannot tell a missing window from a field that holds 0.
#define FLAG_GETTER(NAME, FIELD)         \
  int NAME(int window) {                 \
    WindowStru *win = get_window_by_refnum_direct(window); \
    return win ? win->FIELD : 0;         \
  }
FLAG_GETTER(get_window_skip, skip)
FLAG_GETTER(get_window_fixed_size, fixed_size)
FLAG_GETTER(get_window_swappable, swappable)
FLAG_GETTER(get_window_beep_always, beep_always)
FLAG_GETTER(get_window_notify_when_hidden, notify_when_hidden)
FLAG_GETTER(get_window_hold_interval, hold_interval)
FLAG_GETTER(get_window_cursor, cursor)
FLAG_GETTER(get_window_top, top)
FLAG_GETTER(get_window_bottom, bottom)
FLAG_GETTER(get_window_my_columns, my_columns)
FLAG_GETTER(get_window_scroll_lines, scroll_lines)
FLAG_GETTER(get_window_toplines_showing, toplines_showing)
FLAG_GETTER(get_window_current_activity, current_activity)
#undef FLAG_GETTER

#define FLAG_SETTER(NAME, FIELD)                                                       \
  void NAME(int window, int value) {                                                   \
    if (WindowStru *win = get_window_by_refnum_direct(window)) win->FIELD = static_cast<int16_t>(value); \
  }
FLAG_SETTER(set_window_swappable, swappable)
FLAG_SETTER(set_window_my_columns, my_columns)
FLAG_SETTER(set_window_cursor, cursor)
FLAG_SETTER(set_window_scroll_lines, scroll_lines)
#undef FLAG_SETTER

int set_window_cursor_incr(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  // The returned value is the new one: a cursor at 4 gives 5. A cursor at -1, the value a layout
  // pass leaves behind, gives 0, the same result as a missing window.
  return win ? ++win->cursor : 0;
}

int set_window_cursor_decr(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? --win->cursor : 0;
}

list_stru *get_window_nicks(int window) {
  return existing(window)->nicks;
}

// Holding has no flag of its own: a window holds exactly while holding_top_of_display is set.
bool get_window_hold_mode(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win && win->holding_top_of_display;
}

bool get_window_scrollback_top_of_display_exists(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win && win->scrollback_top_of_display;
}

// Both ends of n are checked against the fixed array, so an index out of range gives null, as a
// missing window does.
const char *get_window_topline(int window, int n) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win && n >= 0 && n < kTopLines ? win->topline[n] : nullptr;
}

const char *get_window_current_activity_format(int window) {
  WindowStru *win = existing(window);
  return activity_entry(win->activity_format, win->current_activity);
}

const char *get_window_current_activity_data(int window) {
  WindowStru *win = existing(window);
  return activity_entry(win->activity_data, win->current_activity);
}

// Looks the window up through window_or_current, not by refnum alone. The size is that of the
// whole screen, not of the window's share. A hidden window has no screen, so it gives -1 and
// leaves both outputs unwritten.
int get_window_geometry(int window, int *columns, int *lines) {
  WindowStru *win = window_or_current(window);
  if (!win || win->screen_ < 0) return -1;
  *columns = get_screen_columns(win->screen_);
  *lines = get_screen_lines(win->screen_);
  return 0;
}
