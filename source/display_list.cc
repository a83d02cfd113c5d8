// Display lists: the lines of a window, their three views, scrollback, holding, flushing,
// resizing, rebuilding and the release of a window.
#include "display_list.h"

#include <regex.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "alloc.h"
#include "debuglog.h"
#include "display_line.h"
#include "dstring.h"
#include "hook.h"
#include "irc.h"
#include "lastlog.h"
#include "list.h"
#include "output.h"
#include "output_context.h"
#include "panic.h"
#include "term.h"
#include "vars.h"
#include "window.h"

namespace {

// Bits or-ed into a window's update field; several may be pending at once, so they are set with |=
// and never assigned.
constexpr int kStatusUpdate = 2;
constexpr int kStatusRedraw = 4;
// A line count meaning "as far as it goes": the scrollback walks also stop at the oldest line and
// at the insertion point, so on a shorter list the count is never used up.
constexpr int kWholeList = 999999;

// One released line kept with its text buffer, so trimming the oldest line and appending a new
// one reuse a record and a buffer.
DisplayStru *recycle = nullptr;
// Source of unique_refnum for the lines of all windows. It is raised before use, so the first line
// made gets 2.
int32_t current_display_counter = 1;
// The compiled search expression; null until a search compiled one.
regex_t *last_regex = nullptr;

void beep() {
  if (term_beep) term_beep();
}

// The lines scrolled at once when output overflows the window: its own setting, else SET
// SCROLL_LINES (at least 1), never more than a screenful.
int scroll_step(const WindowStru *w) {
  // A window setting of 0 or less counts as unset and falls through to the SET value. With 24
  // lines on screen, a setting of 100 scrolls 24.
  int step = w->scroll_lines >= 1 ? w->scroll_lines : std::max(1, get_int_var(SCROLL_LINES_VAR));
  return std::min<int>(step, w->display_lines);
}

// Lines the held view advances: hold_slider percent of the window height, rounded down. A slider
// of 40 on 24 lines gives 960 / 100 = 9. A product under 100 gives 0, and walk_down then stays
// where it is, unlike page_lines, which moves at least one line.
int hold_step(const WindowStru *w) {
  int product = w->hold_slider * w->display_lines;
  return product <= 99 ? 0 : product / 100;
}

// Stops early at the insertion point. That is the last node of the list, so the walk can't run off
// the end however large the count is.
DisplayStru *walk_down(DisplayStru *line, const WindowStru *w, int lines) {
  for (int i = 0; i < lines && line != w->display_ip; i++) line = line->next;
  return line;
}

// After a view change: renumber, repaint the body, update the status bar.
void views_changed(WindowStru *w, int status_flag) {
  recalculate_window_cursor_and_display_ip(w->refnum);
  // This has to follow the recalculation, which sets the cursor to a row of its own and would
  // overwrite the -1.
  w->cursor = -1;
  w->update |= status_flag;
}

// Releases the record at once instead of keeping it for reuse. Only this function's copy of the
// pointer is cleared, so a caller walking a list must save the next line first.
void free_line(DisplayStru *line) {
  new_free(&line->line);
  new_free(&line);
}

// The pointers that may point at a line about to be removed from the middle or the top of the
// list; each one that does moves to `replacement`.
void move_views_off(WindowStru *w, const DisplayStru *gone, DisplayStru *replacement) {
  for (DisplayStru **view : {&w->scrolling_top_of_display, &w->holding_top_of_display,
                             &w->scrollback_top_of_display, &w->clear_point})
    if (*view == gone) *view = replacement;
}

// Each item is unlinked before it is freed, so the head never points at released memory and ends
// up null.
void free_list(list_stru **list) {
  while (*list) {
    list_stru *item = *list;
    *list = item->next;
    new_free(&item->name);
    if (item->d) new_free(&item->d);
    new_free(&item);
  }
}

void free_status_strings(status_stuff *status) {
  for (status_line &line : status->line) {
    new_free(&line.raw_format);
    new_free(&line.format);
    new_free(&line.result);
  }
  new_free(&status->special);
  new_free(&status->prefix_when_current);
  new_free(&status->prefix_when_not_current);
}

}  // namespace

// ---- Lines --------------------------------------------------------------------------------------

DisplayStru *new_display_line(DisplayStru *prev, int window) {
  // The spare record is used first. Its text buffer stays attached, already emptied by
  // delete_display_line, so the next malloc_strcpy can reuse it if the new text fits.
  DisplayStru *line;
  if (recycle) {
    line = recycle;
    recycle = nullptr;
  } else {
    line = static_cast<DisplayStru *>(new_malloc(sizeof(DisplayStru)));
    // Fresh records need an explicit null here, because malloc_strcpy and free_line both look at
    // the old pointer.
    line->line = nullptr;
  }
  WindowStru *w = get_window_by_refnum_direct(window);
  // Takes the next number from the window's counter, or 0 if there is no such window. Numbers go
  // stale when lines are removed from the middle; recalculate_window_cursor_and_display_ip assigns
  // them afresh.
  line->count = w ? w->display_counter++ : 0;
  line->prev = prev;
  line->next = nullptr;
  line->unique_refnum = ++current_display_counter;
  // -1 means no lastlog item is tied to this line yet; add_to_display fills it in when the line
  // receives its text.
  line->linked_refnum = -1;
  line->when = static_cast<int32_t>(time(nullptr));
  return line;
}

// Takes ownership of a line that is already unlinked. The record becomes the spare and may come
// back from the very next new_display_line, so no view, clear point or neighbour may still point
// at it. Only one spare is kept; an earlier one is freed for good.
void delete_display_line(DisplayStru *line) {
  if (line == recycle) panic(1, "delete_display_line: Deleting the same line twice is invalid.");
  if (recycle) free_line(recycle);
  recycle = line;
  // The buffer is emptied but not freed, so a reused line starts blank.
  if (line->line) line->line[0] = '\0';
}

// ---- Appending and bounding ---------------------------------------------------------------------

int add_to_display(int window, const char *text, int64_t refnum) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) {
    debuglog("add_to_display: window %d does not exist", window);
    return 0;
  }
  DisplayStru *ip = w->display_ip;
  ip->next = new_display_line(ip, w->refnum);
  malloc_strcpy(&ip->line, text);
  ip->linked_refnum = refnum;
  w->display_ip = ip->next;
  w->display_buffer_size++;

  // Each distance is the number of lines from a view's top to the insertion point. The insertion
  // point just moved down by one, so every view that is set is now one line further away.
  w->scrolling_distance_from_display_ip++;
  if (w->scrollback_top_of_display) w->scrollback_distance_from_display_ip++;
  if (w->holding_top_of_display) {
    w->holding_distance_from_display_ip++;
    if (w->holding_distance_from_display_ip > w->display_lines) w->update |= kStatusUpdate;
  }
  if (w->scrollback_top_of_display && w->display_lines < w->scrollback_distance_from_display_ip)
    w->update |= kStatusUpdate;

  // The line is already stored at this point. Leaving here matters because scroll_step would
  // return 0 for a window without rows, and the loop below would then never end.
  if (w->display_lines == 0) {
    debuglog("window_ %d's display_lines was 0 -- punting", w->user_refnum);
    return 0;
  }
  // Example: 24 rows and a step of 5. The 25th line makes the distance 25, the top moves down 5
  // lines and the distance drops to 20, leaving room for four more lines before the next scroll.
  while (w->scrolling_distance_from_display_ip > w->display_lines) {
    int step = scroll_step(w);
    for (int moved = 0; moved < step; moved++) {
      if (!w->scrolling_top_of_display->next)
        panic(1, "add_to_display, Window %d tried to scroll %d lines but it is only %d lines tall",
              w->user_refnum, step, moved);
      w->scrolling_top_of_display = w->scrolling_top_of_display->next;
      w->scrolling_distance_from_display_ip--;
    }
  }
  return 1;
}

// Overwrites one row of the live view if change_line names one, and otherwise appends. The
// overwritten line keeps its linked_refnum; the refnum argument is used only when appending.
int add_to_scrollback(int window, const char *text, int64_t refnum) {
  WindowStru *w = get_window_by_refnum_direct(window);
  // -1 is "no scratch row"; no other negative value names a row either.
  if (!w || w->change_line < 0) return add_to_display(window, text, refnum);

  int row = w->change_line;
  // The row is good for one call. It is cleared before the padding and the early return, so later
  // output appends again.
  w->change_line = -1;
  if (w->display_lines == 0) return 0;
  // With row below display_lines, the padding that follows stops at a distance of row + 1, which
  // still fits the window, so it can't scroll the view. Example: row 5 at distance 3 adds three
  // blank lines and reaches 6.
  if (row >= w->display_lines) panic(1, "change_line is too big.");
  while (w->scrolling_distance_from_display_ip <= row) add_to_display(w->refnum, "", -1);

  DisplayStru *line = w->scrolling_top_of_display;
  for (int i = 0; i < row; i++) {
    line = line->next;
    if (line == w->display_ip) panic(1, "Can't change line [%d] -- doesn't exist", row);
  }
  malloc_strcpy(&line->line, text);
  w->cursor = static_cast<int16_t>(row);
  return 1;
}

// Drops the oldest lines until the list is within display_buffer_max. Returns 0 without trimming
// while a scrollback view is open or more than a screenful is held, so lines being read or waiting
// to be read stay. The insertion point is never removed.
int trim_scrollback(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return 0;
  if (w->scrollback_top_of_display || w->holding_distance_from_display_ip > w->display_lines)
    return 0;
  while (w->display_buffer_size > w->display_buffer_max && w->top_of_scrollback != w->display_ip) {
    DisplayStru *old = w->top_of_scrollback;
    w->top_of_scrollback = old->next;
    w->top_of_scrollback->prev = nullptr;
    // A bound below the window's height, or a clear long ago, must not leave a view or the clear
    // point on a freed line; on the new oldest line they mean the same as before.
    move_views_off(w, old, w->top_of_scrollback);
    // The link is cut only after the head has moved on; the old line then goes to
    // delete_display_line as a detached record.
    old->next = nullptr;
    delete_display_line(old);
    w->display_buffer_size--;
  }
  return 1;
}

// Rebuilds all derived numbers from the links alone: line counts, list size, the next counter and
// the distances. Call it after moving a view or unlinking lines, because add_to_display only
// adjusts these values step by step.
void recalculate_window_cursor_and_display_ip(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  if (!w->display_ip)
    panic(1, "recalculate_window_cursor_and_display_ip: window %d's display_ip is NULL",
          w->user_refnum);

  // -1 marks a view that isn't set. It is less than any real distance, so comparisons against the
  // window height come out as "not holding" and "not scrolled back".
  w->scrolling_distance_from_display_ip = -1;
  w->holding_distance_from_display_ip = -1;
  w->scrollback_distance_from_display_ip = -1;
  w->cursor = 0;
  uint32_t count = 0;
  // Lines are numbered from 1 at the oldest, so a distance is a plain subtraction: insertion point
  // 101 and a view top at 78 give 23.
  for (DisplayStru *line = w->top_of_scrollback; line; line = line->next) line->count = ++count;
  w->display_buffer_size = static_cast<int32_t>(count);
  w->display_counter = static_cast<int32_t>(count + 1);

  uint32_t ip = w->display_ip->count;
  if (w->holding_top_of_display)
    w->holding_distance_from_display_ip = ip - w->holding_top_of_display->count;
  if (w->scrollback_top_of_display)
    w->scrollback_distance_from_display_ip = ip - w->scrollback_top_of_display->count;
  // The live view can't stay unset; without a top it starts at the insertion point, which is a
  // distance of 0.
  if (!w->scrolling_top_of_display) w->scrolling_top_of_display = w->display_ip;
  w->scrolling_distance_from_display_ip = ip - w->scrolling_top_of_display->count;

  // Paging forward to or past the live view ends scrollback mode.
  if (std::max(w->holding_distance_from_display_ip, w->scrolling_distance_from_display_ip) >=
      w->scrollback_distance_from_display_ip) {
    // Example: a live distance of 23 and a scrollback distance of 21 mean the scrollback top is
    // below the live top, so the mode ends. At 51 it would stay.
    w->scrollback_top_of_display = nullptr;
    w->scrollback_distance_from_display_ip = -1;
  }

  if (w->holding_distance_from_display_ip >= w->display_lines)
    w->cursor = w->display_lines;
  else
    w->cursor = static_cast<int16_t>(
        std::min<int32_t>(w->display_lines, w->scrolling_distance_from_display_ip));
}

// ---- Scrollback ---------------------------------------------------------------------------------

int window_scroll_lines_tester(int, DisplayStru *, void *data) {
  // Uses the caller's counter as its state. With 3, the first three lines tested each take one off
  // and return 0, and the fourth returns 1, so the view ends exactly three lines away. The counter
  // is spent afterwards.
  int *count = static_cast<int *>(data);
  if (*count <= 0) return 1;
  (*count)--;
  return 0;
}

int window_scroll_regex_tester(int, DisplayStru *line, void *data) {
  // A line that never got text has a null pointer and is matched as an empty string. The converted
  // copy belongs to this function and is freed after the match.
  char *plain = normalized_string_to_plain_text(line->line ? line->line : "");
  int matched = regexec(static_cast<regex_t *>(data), plain, 0, nullptr, 0) == 0;
  new_free(&plain);
  return matched;
}

// Walks towards older lines until the tester accepts one, then makes it the top of the scrollback
// view. With must_match, a walk that reaches the oldest line beeps and leaves the view alone;
// without it, the oldest line is a valid place to stop. Paging uses the second form, searching the
// first.
void window_scrollback_backwards(int window, int skip_first, int must_match, ScrollTester tester,
                                 void *data) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  if (w->scrollback_top_of_display == w->top_of_scrollback) {
    beep();
    return;
  }
  // The start is the top of what is in view: an open scrollback view, else the held or the live
  // view, whichever reaches further back.
  DisplayStru *line;
  if (w->scrollback_top_of_display)
    line = w->scrollback_top_of_display;
  else if (w->holding_distance_from_display_ip > w->scrolling_distance_from_display_ip)
    line = w->holding_top_of_display;
  else
    line = w->scrolling_top_of_display;

  // Nothing lies behind the oldest line: paging back there (an empty window too) is refused.
  if (line == w->top_of_scrollback) {
    beep();
    return;
  }
  // Steps off the current top so that a repeated search doesn't find the same line again. A
  // previous line exists, since the oldest line was refused just above.
  if (skip_first) line = line->prev;
  // The oldest line is never tested: reaching it ends the walk there.
  while (line != w->top_of_scrollback && !tester(w->refnum, line, data)) line = line->prev;
  if (line == w->top_of_scrollback && must_match) {
    beep();
    return;
  }
  w->scrollback_top_of_display = line;
  views_changed(w, kStatusUpdate);
}

// The mirror of the backward walk, towards newer lines. Without an open scrollback view it moves
// the held view instead, provided that one lies further back than the live view; otherwise there
// is nothing newer to show.
void window_scrollback_forwards(int window, int skip_first, int must_match, ScrollTester tester,
                                void *data) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  DisplayStru **view = &w->scrollback_top_of_display;
  if (!*view) {
    if (w->holding_distance_from_display_ip <= w->scrolling_distance_from_display_ip) {
      beep();
      return;
    }
    view = &w->holding_top_of_display;
  }
  DisplayStru *line = *view;
  if (line != w->display_ip) {
    if (skip_first) line = line->next;
    // The insertion point is never tested: reaching it ends the walk there.
    while (line != w->display_ip && !tester(w->refnum, line, data)) line = line->next;
  }
  if (line == w->display_ip && must_match) {
    beep();
    return;
  }
  *view = line;
  // The recalculation also closes the scrollback view once it has caught up. After scrollback_end
  // its top is the insertion point at distance 0, which no live view is below, so the window
  // returns to live output.
  views_changed(w, kStatusUpdate);
}

void window_scrollback_backwards_lines(int window, int lines) {
  // The address of the local parameter is passed, so the tester counts down a private copy.
  window_scrollback_backwards(window, 0, 0, window_scroll_lines_tester, &lines);
}

void window_scrollback_forwards_lines(int window, int lines) {
  window_scrollback_forwards(window, 0, 0, window_scroll_lines_tester, &lines);
}

// SET SCROLLBACK_RATIO percent of the body, clamped to 1..100; at least one line.
static int page_lines(const WindowStru *w) {
  int ratio = std::clamp(get_int_var(SCROLLBACK_RATIO_VAR), 1, 100);
  int product = ratio * w->display_lines;
  // Example: a ratio of 50 on 24 rows gives 1200 / 100 = 12 lines. A ratio of 3 gives 72, which
  // would round to 0, so one line is used and paging still moves.
  return product <= 99 ? 1 : product / 100;
}

void window_scrollback_backward(int window) {
  if (WindowStru *w = get_window_by_refnum_direct(window))
    window_scrollback_backwards_lines(w->refnum, page_lines(w));
}

void window_scrollback_forward(int window) {
  if (WindowStru *w = get_window_by_refnum_direct(window))
    window_scrollback_forwards_lines(w->refnum, page_lines(w));
}

void scrollback_backwards(uint32_t, char *) {
  window_scrollback_backward(0);
}
void scrollback_forwards(uint32_t, char *) {
  window_scrollback_forward(0);
}
void scrollback_start(uint32_t, char *) {
  window_scrollback_backwards_lines(0, kWholeList);
}
void scrollback_end(uint32_t, char *) {
  window_scrollback_forwards_lines(0, kWholeList);
}

// Compiles a case-insensitive extended expression into the single pattern shared by all windows.
// Returns 0, or -1 after telling the user why it failed. The regex_t block is kept between
// searches, but its old contents must go through regfree before each new regcomp.
int new_search_term(const char *expr) {
  if (last_regex)
    regfree(last_regex);
  else
    last_regex = static_cast<regex_t *>(new_malloc(sizeof(regex_t)));
  int error = regcomp(last_regex, expr, REG_EXTENDED | REG_ICASE | REG_NOSUB);
  if (error) {
    char why[1024];
    // The message is fetched while the regex_t still exists. The block is then dropped, so after a
    // bad expression the search functions ask for a new one instead of using a half-built pattern.
    regerror(error, last_regex, why, sizeof why);
    say("The regex [%s] isn't acceptable because [%s]", expr, why);
    new_free(&last_regex);
    return -1;
  }
  return 0;
}

void window_search_backwards(int window) {
  if (!last_regex) {
    say("Need to know what to search for");
    return;
  }
  // Skips the current top line and insists on a match, so a failed search leaves the view where it
  // was.
  window_scrollback_backwards(window, 1, 1, window_scroll_regex_tester, last_regex);
}

void window_search_forwards(int window) {
  if (!last_regex) {
    say("Need to know what to search for");
    return;
  }
  window_scrollback_forwards(window, 1, 1, window_scroll_regex_tester, last_regex);
}

// ---- Holding ------------------------------------------------------------------------------------

bool window_is_holding(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  return w && w->display_lines < w->holding_distance_from_display_ip;
}

bool window_is_scrolled_back(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  return w && w->display_lines < w->scrollback_distance_from_display_ip;
}

// Turning hold on anchors the held view at the live top, moved down by hold_step; turning it off
// just forgets the anchor. Asking for the state already in force returns without a repaint.
void window_hold_mode(int window, int on) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  if (on && !w->holding_top_of_display)
    w->holding_top_of_display = walk_down(w->scrolling_top_of_display, w, hold_step(w));
  else if (!on && w->holding_top_of_display)
    w->holding_top_of_display = nullptr;
  else
    return;
  views_changed(w, kStatusUpdate);
}

// Advances the held view by one hold_step, stopping at the insertion point. The view stays set, so
// hold mode remains on even when nothing is left to release.
int unhold_a_window(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w || !w->holding_top_of_display) return 0;
  w->holding_top_of_display = walk_down(w->holding_top_of_display, w, hold_step(w));
  views_changed(w, kStatusUpdate);
  return 0;
}

// Discards the lines held beyond the current screenful, keeping the screenful and the insertion
// point. The held view is left in place and the live view joins it.
void window_flush_held(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  if (!w->holding_top_of_display) {
    say("/WINDOW FLUSH doesn't do anything unless you're in hold mode");
    return;
  }
  // The last line of the screenful kept; nothing is held beyond it when the walk meets the
  // insertion point.
  DisplayStru *last = w->holding_top_of_display;
  if (last == w->display_ip) return;
  // The held top is itself the first visible line, so 24 rows take 23 steps to reach the last one.
  for (int i = 0; i < w->display_lines - 1; i++) {
    last = last->next;
    if (last == w->display_ip) return;
  }
  for (DisplayStru *line = last->next; line != w->display_ip;) {
    // The link is read first, because the line is detached below and its record handed over for
    // reuse.
    DisplayStru *next = line->next;
    dont_need_lastlog_item(w->refnum, line->linked_refnum);
    // A scrollback view or clear point among the discarded lines goes to where they were.
    move_views_off(w, line, w->display_ip);
    line->prev = line->next = nullptr;
    delete_display_line(line);
    w->display_buffer_size--;
    line = next;
  }
  // Closes the gap in both directions; the insertion point still pointed back at a discarded line.
  last->next = w->display_ip;
  w->display_ip->prev = last;
  // The live top may have been among the discarded lines, so it is set to a line known to be kept
  // before distances are computed.
  w->scrolling_top_of_display = w->holding_top_of_display;
  recalculate_window_cursor_and_display_ip(w->refnum);
}

// ---- Marks --------------------------------------------------------------------------------------

void window_scrollback_needs_rebuild(int window) {
  if (WindowStru *w = get_window_by_refnum_direct(window)) w->rebuild_scrollback = 1;
}

void window_statusbar_needs_update(int window) {
  if (WindowStru *w = get_window_by_refnum_direct(window)) w->update |= kStatusUpdate;
}

// ---- Whole lists --------------------------------------------------------------------------------

void flush_scrollback(int window, int release) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  DisplayStru *detached = w->top_of_scrollback;
  w->scrolling_top_of_display = w->holding_top_of_display = nullptr;
  w->scrollback_top_of_display = w->clear_point = nullptr;
  w->scrolling_distance_from_display_ip = -1;
  w->holding_distance_from_display_ip = -1;
  w->scrollback_distance_from_display_ip = -1;
  // Reset before the new line is made, since new_display_line takes its count from here.
  w->display_counter = 1;
  w->display_buffer_size = 0;
  w->display_ip = new_display_line(nullptr, w->refnum);
  w->top_of_scrollback = w->scrolling_top_of_display = w->display_ip;
  w->display_buffer_size = 1;

  // The old list is freed only after the window has its new one, so the window never refers to a
  // freed line.
  while (detached) {
    DisplayStru *next = detached->next;
    if (release) dont_need_lastlog_item(w->refnum, detached->linked_refnum);
    free_line(detached);
    detached = next;
  }
  views_changed(w, kStatusUpdate);
}

// Moves the live top back from the insertion point by up to a screenful. It stops early at the
// oldest line or at the clear point, so cleared text stays out of view.
void unclear_window(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  DisplayStru *line = w->display_ip;
  for (int i = 0; i < w->display_lines; i++) {
    // Tested before stepping back, so the missing predecessor of the oldest line is never
    // followed.
    if (line == w->top_of_scrollback || line == w->clear_point) break;
    line = line->prev;
  }
  w->scrolling_top_of_display = line;
  views_changed(w, kStatusRedraw);
}

void unclear_window_by_refnum(int refnum, int force) {
  if (dumb_mode) return;
  WindowStru *w = get_window_by_refnum_direct(refnum);
  if (!w) w = get_window_by_refnum_direct(0);
  if (!w) return;
  // Forgetting the clear point lets the walk go past it and show cleared lines again.
  if (force) w->clear_point = nullptr;
  unclear_window(w->refnum);
}

// Adapts the views after display_lines has changed; old_display_lines holds the height of the
// previous call. Growing with scrolladj pulls older lines in at the top, up to the clear point.
// Shrinking moves the top down just enough: from 24 to 20 rows at distance 24, by 4 lines.
void resize_window_display(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  int delta = w->display_lines - w->old_display_lines;
  if (delta > 0 && w->scrolladj) {
    DisplayStru *line = w->scrolling_top_of_display;
    for (int i = 0; i < delta && line->prev && line != w->clear_point; i++) line = line->prev;
    w->scrolling_top_of_display = line;
  } else if (delta < 0 && w->scrolling_distance_from_display_ip > w->display_lines) {
    w->scrolling_top_of_display = walk_down(
        w->scrolling_top_of_display, w, w->scrolling_distance_from_display_ip - w->display_lines);
  }
  // Keeps room for at least two screenfuls, the same lower bound that set_scrollback_size applies.
  if (w->display_buffer_max < 2 * w->display_lines) w->display_buffer_max = 2 * w->display_lines;
  recalculate_window_cursor_and_display_ip(w->refnum);
  // A full window shows its last screenful.
  if (w->scrolling_distance_from_display_ip >= w->display_lines && !dumb_mode)
    unclear_window(w->refnum);
  w->cursor = -1;
  w->update |= kStatusRedraw;
  // Recorded last, because the difference above is measured against the old value.
  w->old_display_lines = w->display_lines;
}

// Makes the list again through reconstitute_scrollback and puts the views back. The old line
// records are freed on the way, so the views are remembered by linked_refnum rather than by
// pointer.
void rebuild_scrollback(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  int refnum = static_cast<int>(w->refnum);
  DisplayStru **views[] = {&w->scrolling_top_of_display, &w->holding_top_of_display,
                           &w->scrollback_top_of_display, &w->clear_point};
  int64_t kept[4];
  // -1 covers both an unset view and one on a line without a lastlog item, such as the blank
  // insertion point; neither is looked up again.
  for (int i = 0; i < 4; i++) kept[i] = *views[i] ? (*views[i])->linked_refnum : -1;

  flush_scrollback(refnum, 0);
  reconstitute_scrollback(refnum);

  for (DisplayStru **view : views) *view = nullptr;
  // If several lines carry the same refnum, the first one wins, because a view that is already set
  // isn't changed.
  for (DisplayStru *line = w->top_of_scrollback; line != w->display_ip; line = line->next)
    for (int i = 0; i < 4; i++)
      if (!*views[i] && kept[i] != -1 && line->linked_refnum == kept[i]) *views[i] = line;
  // A remembered item that no longer appears in the new list sends its view to the oldest line.
  for (int i = 0; i < 4; i++)
    if (kept[i] != -1 && !*views[i]) *views[i] = w->top_of_scrollback;

  if (!w->scrolling_top_of_display && !dumb_mode) clear_window_by_refnum(refnum);
  recalculate_window_cursor_and_display_ip(refnum);
  if (w->scrolling_distance_from_display_ip < w->display_lines && !w->scrolladj) {
    w->cursor = -1;
    w->update |= kStatusRedraw;
  } else if (!dumb_mode) {
    unclear_window(refnum);
  }
  w->rebuild_scrollback = 0;
  do_hook(kHookWindowRebuilt, "%d", w->user_refnum);
}

// Frees everything the window owns and then the window itself; its pointer is invalid afterwards.
// The name and both numbers are copied first because the closing hook needs them after the
// release.
void delete_window_contents(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  char kept_name[2049];
  if (w->name)
    snprintf(kept_name, sizeof kept_name, "%s", w->name);
  else
    snprintf(kept_name, sizeof kept_name, "%u", w->user_refnum);
  uint32_t user_refnum = w->user_refnum;
  uint32_t refnum = w->refnum;

  free_status_strings(&w->status);
  for (char *&topline : w->topline) new_free(&topline);
  w->toplines_wanted = w->toplines_showing = 0;
  for (char *&data : w->activity_data) new_free(&data);
  for (char *&format : w->activity_format) new_free(&format);
  for (char **text : {&w->logfile, &w->name, &w->uuid, &w->original_server_string, &w->notify_name,
                      &w->claimed_channel, &w->prompt, &w->log_rewrite, &w->log_mangle_str})
    new_free(text);

  // The indicator is freed only if it stands alone. One with neighbours is part of a list, and
  // freeing it here would leave them pointing at released memory.
  if (w->scrollback_indicator && !w->scrollback_indicator->prev && !w->scrollback_indicator->next)
    free_line(w->scrollback_indicator);
  w->scrollback_indicator = nullptr;

  while (w->top_of_scrollback) {
    DisplayStru *next = w->top_of_scrollback->next;
    free_line(w->top_of_scrollback);
    w->top_of_scrollback = next;
    w->display_buffer_size--;
  }
  w->display_ip = nullptr;
  // Counting down once per freed line checks the bookkeeping: a remainder means the size and the
  // links had drifted apart.
  if (w->display_buffer_size != 0)
    panic(1, "delete_window_contents: display_buffer_size is %d, should be 0",
          w->display_buffer_size);

  w->lastlog_max = 0;
  truncate_lastlog(static_cast<int>(refnum));

  free_list(&w->nicks);
  free_list(&w->waiting_chans);

  if (current_window_ < 1) {
    output_context_retarget(static_cast<int>(refnum), current_window_);
    output_context_retarget(static_cast<int>(user_refnum), current_window_);
  }

  // A window can be listed under two numbers. Each slot is cleared only if it still holds this
  // window, so another window there stays reachable.
  if (windows[refnum] == w) windows[refnum] = nullptr;
  if (windows[user_refnum] == w) windows[user_refnum] = nullptr;
  new_free(&w);

  if (!dead) do_hook(kHookWindowKill, "%d %s", user_refnum, kept_name);
}

// ---- SET callbacks ------------------------------------------------------------------------------

void set_scrollback_size(builtin_variable *value) {
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *w = get_window_by_refnum_direct(cursor);
    // Example: a value of 30 in a window of 24 rows becomes 48. This only sets the limit;
    // trim_scrollback removes the lines.
    w->display_buffer_max = std::max<int32_t>(value->integer, 2 * w->display_lines);
  }
}

void set_scroll_lines(builtin_variable *value) {
  if (value->integer == 0) {
    say("You cannot turn SCROLL off.  Gripe at me.");
    return;
  }
  WindowStru *current = get_window_by_refnum_direct(0);
  int lines = current ? current->display_lines : -1;
  if (value->integer > lines) {
    say("Maximum lines that may be scrolled is %d [%d]", lines, value->integer);
    // The setting is cut to the current window's height; scroll_step limits it again for each
    // window, whose height may differ.
    value->integer = lines;
  }
}
