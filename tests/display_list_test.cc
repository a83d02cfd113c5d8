// Display lists: the scrolling view following output, trimming, paging, holding, flushing,
// searching, scratch rows, un-clearing, resizing and the rebuild from the lastlog, on hidden
// windows whose body size the tests set.
#include "display_list.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc.h"
#include "display_line.h"
#include "irc.h"
#include "lastlog.h"
#include "levels.h"
#include "output_context.h"
#include "panic.h"
#include "pm_test_window.h"
#include "vars.h"
#include "window.h"

namespace {

// Callers use the result at once without a null check, so the number must belong to a live window.
WindowStru *win(int refnum) {
  return get_window_by_refnum_direct(refnum);
}

// The line without its attribute records.
std::string text(const DisplayStru *line) {
  if (!line || !line->line) return "<none>";
  char *plain = normalized_string_to_plain_text(line->line);
  std::string result = plain;
  new_free(&plain);
  return result;
}

class DisplayList : public testing::Test {
 protected:
  void SetUp() override {
    init_levels();
    init_variables_stage1();
    // Pushes an output context that TearDown pops by the number kept here, so each test leaves the
    // context stack as it found it.
    context_ = MESSAGE_FROM(nullptr, LEVEL_OTHER);
  }
  void TearDown() override {
    pop_message_from(context_);
    // The flag is global and raised only while the windows are deleted. It must go back to 0, or
    // the next test would start with it set.
    dead = 1;
    delete_all_windows();
    dead = 0;
  }

  // A hidden window whose body has `lines` rows.
  static int make_window(int lines) {
    int refnum = new_window(-1);
    // The body size has to be set before resize_window_display, which adapts the views and the
    // scrollback limit to it. Tests that want a smaller display_buffer_max set it after this call,
    // since resizing raises it to at least twice the rows.
    win(refnum)->display_lines = static_cast<int16_t>(lines);
    win(refnum)->my_columns = 80;  // a rebuild breaks the lines again at this width
    resize_window_display(refnum);
    return refnum;
  }

  // Appends "line 1" .. "line n", each also entered in the lastlog.
  static void append(int refnum, int n) {
    // Numbering starts again at 1 on each call, so a window filled in several steps holds repeated
    // texts, and a match on the text alone may not tell which batch a line came from.
    for (int i = 1; i <= n; i++) {
      std::string line = "line " + std::to_string(i);
      // The value returned by add_to_lastlog ties the display line to its lastlog entry, which a
      // later rebuild works from. Tests that pass -1 instead add lines with no such entry.
      add_to_display(refnum, line.c_str(), add_to_lastlog(refnum, line.c_str()));
    }
  }

  int context_ = -1;
};

// An empty list still has one node, the insertion point, so display_buffer_size is always one more
// than the number of lines in these tests. A distance of -1 marks a view that is not in use, while
// the scrolling view always exists and starts at 0.
TEST_F(DisplayList, NewWindowHoldsOnlyTheInsertionPoint) {
  WindowStru *w = win(make_window(24));
  EXPECT_EQ(w->display_buffer_size, 1);
  EXPECT_EQ(w->top_of_scrollback, w->display_ip);
  EXPECT_EQ(w->scrolling_top_of_display, w->display_ip);
  EXPECT_EQ(w->display_ip->line, nullptr);
  EXPECT_EQ(w->scrolling_distance_from_display_ip, 0);
  EXPECT_EQ(w->holding_distance_from_display_ip, -1);
  EXPECT_EQ(w->scrollback_distance_from_display_ip, -1);
}

TEST_F(DisplayList, ScrollingTopFollowsOutput) {
  struct Case {
    const char *what;
    // A window's own scroll_lines of -1 falls back to the SET value, and a SET value of 0 then
    // acts as a step of 1.
    int lines, scroll_lines;
    const char *set_scroll_lines;
    int appended;
    int want_distance;
    const char *want_top;
  } cases[] = {
      {"a full window does not scroll", 5, 3, "1", 5, 5, "line 1"},
      {"overflow scrolls by the window's step", 5, 3, "1", 6, 3, "line 4"},
      {"the next line fits below", 5, 3, "1", 7, 4, "line 4"},
      {"SET SCROLL_LINES 0 scrolls one line at a time", 5, -1, "0", 6, 5, "line 2"},
      {"a step is at most a screenful", 2, 10, "1", 3, 1, "line 3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Setting SCROLL_LINES to 0 prints a complaint, which is swallowed here and checked in
    // SetCallbacks.
    testing::internal::CaptureStdout();
    set_var_value(SCROLL_LINES_VAR, c.set_scroll_lines, 0);
    testing::internal::GetCapturedStdout();
    int refnum = make_window(c.lines);
    win(refnum)->scroll_lines = static_cast<int16_t>(c.scroll_lines);
    append(refnum, c.appended);
    WindowStru *w = win(refnum);
    EXPECT_EQ(w->scrolling_distance_from_display_ip, c.want_distance);
    EXPECT_EQ(text(w->scrolling_top_of_display), c.want_top);
    EXPECT_EQ(w->display_buffer_size, c.appended + 1);
  }
}

// A return of 0 does not mean that the line was lost: with no rows it is stored and the view rests
// on it, while an unknown window number stores nothing and returns 0 as well.
TEST_F(DisplayList, WindowWithoutRowsKeepsLinesButRefuses) {
  int refnum = make_window(0);
  EXPECT_EQ(add_to_display(refnum, "kept", -1), 0);
  WindowStru *w = win(refnum);
  EXPECT_EQ(w->display_buffer_size, 2);
  EXPECT_EQ(text(w->scrolling_top_of_display), "kept");
  EXPECT_EQ(add_to_display(9999, "nowhere", -1), 0);
}

TEST_F(DisplayList, TrimWaitsWhileScrolledBack) {
  int refnum = make_window(2);
  WindowStru *w = win(refnum);
  w->display_buffer_max = 4;
  append(refnum, 10);
  EXPECT_EQ(trim_scrollback(refnum), 1);
  EXPECT_EQ(w->display_buffer_size, 4);
  EXPECT_EQ(text(w->top_of_scrollback), "line 8");
  // The new oldest node must not point back at a freed one, or walking backwards would run into
  // released memory.
  EXPECT_EQ(w->top_of_scrollback->prev, nullptr);

  window_scrollback_backwards_lines(refnum, 1);
  ASSERT_NE(w->scrollback_top_of_display, nullptr);
  // Trimming now could free the line the user is looking at, so the list may grow past its limit,
  // to 7 nodes here, until the scrollback view ends.
  append(refnum, 3);
  EXPECT_EQ(trim_scrollback(refnum), 0);
  EXPECT_EQ(w->display_buffer_size, 7);

  window_scrollback_forwards_lines(refnum, 999999);
  EXPECT_EQ(w->scrollback_top_of_display, nullptr);
  EXPECT_EQ(trim_scrollback(refnum), 1);
  EXPECT_EQ(w->display_buffer_size, 4);
}

TEST_F(DisplayList, TrimNeverLeavesAViewOnAFreedLine) {
  int refnum = make_window(6);
  WindowStru *w = win(refnum);
  append(refnum, 3);
  w->clear_point = w->top_of_scrollback;
  w->display_buffer_max = 2;  // below the window's height
  EXPECT_EQ(trim_scrollback(refnum), 1);
  EXPECT_EQ(w->scrolling_top_of_display, w->top_of_scrollback);
  EXPECT_EQ(w->clear_point, w->top_of_scrollback);
  append(refnum, 1);
  recalculate_window_cursor_and_display_ip(refnum);
  EXPECT_EQ(w->scrolling_distance_from_display_ip, 2);
}

// A page is the given percentage of the rows, but at least one line: 50% of one row would round
// down to 0 and paging would never move. The difference between the two distances is the number of
// lines that the scrollback view moved above the live one.
TEST_F(DisplayList, PageSizeFollowsScrollbackRatio) {
  struct Case {
    const char *ratio;
    int rows;
    int want_lines;
  } cases[] = {{"50", 24, 12}, {"50", 1, 1}, {"0", 24, 1}, {"100", 24, 24}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("ratio ") + c.ratio + ", rows " + std::to_string(c.rows));
    set_var_value(SCROLLBACK_RATIO_VAR, c.ratio, 0);
    int refnum = make_window(c.rows);
    append(refnum, 100);
    window_scrollback_backward(refnum);
    WindowStru *w = win(refnum);
    EXPECT_EQ(w->scrollback_distance_from_display_ip - w->scrolling_distance_from_display_ip,
              c.want_lines);
    EXPECT_EQ(w->cursor, -1);
    window_scrollback_forward(refnum);
    EXPECT_EQ(w->scrollback_top_of_display, nullptr) << "paging forward ends scrollback";
  }
}

TEST_F(DisplayList, ImpossibleMovesBeepAndChangeNothing) {
  // Stands for the terminal while the moves run, so their beeps can be counted.
  PmTestWindow terminal(20, 5);
  int refnum = make_window(5);
  WindowStru *w = win(refnum);
  struct Case {
    const char *what;
    void (*move)(int);
  } cases[] = {
      {"back in an empty window", window_scrollback_backward},
      {"forward while following", window_scrollback_forward},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The alarm count is a running total, so it is read before each move and compared by
    // difference.
    int alarms = pm_headless_alarms();
    c.move(refnum);
    EXPECT_EQ(pm_headless_alarms(), alarms + 1);
    EXPECT_EQ(w->scrollback_top_of_display, nullptr);
  }

  append(refnum, 20);
  scrollback_start(0, nullptr);  // not the current window: nothing happens
  EXPECT_EQ(w->scrollback_top_of_display, nullptr);
  // A move larger than the list stops at the oldest line instead of failing. Only the next move
  // back, which cannot go anywhere, beeps.
  window_scrollback_backwards_lines(refnum, 999999);
  EXPECT_EQ(w->scrollback_top_of_display, w->top_of_scrollback);
  int alarms = pm_headless_alarms();
  window_scrollback_backward(refnum);
  EXPECT_EQ(pm_headless_alarms(), alarms + 1) << "back at the oldest line";
  EXPECT_EQ(w->scrollback_top_of_display, w->top_of_scrollback);
}

// The step is the percentage rounded down, with no minimum: 30% of 24 rows is 7.2 and gives 7,
// while 4% gives 0.96 and the view stays put. Paging differs here, as it moves by at least one
// line.
TEST_F(DisplayList, HoldStepIsSliderPercentOfTheBody) {
  struct Case {
    int slider, rows, want_step;
  } cases[] = {{30, 24, 7}, {4, 24, 0}, {100, 5, 5}, {0, 24, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.slider) + "% of " + std::to_string(c.rows));
    int refnum = make_window(c.rows);
    WindowStru *w = win(refnum);
    w->hold_slider = static_cast<int16_t>(c.slider);
    window_hold_mode(refnum, 1);
    // Three screenfuls leave more lines held than the largest step, 100% of the rows, so the end
    // of the list does not cut the step short.
    append(refnum, 3 * c.rows);
    uint32_t before = w->holding_top_of_display->count;
    unhold_a_window(refnum);
    EXPECT_EQ(w->holding_top_of_display->count - before, static_cast<uint32_t>(c.want_step));
  }
}

// In hold mode output is stored but the view does not follow it. Trimming is refused while lines
// are held, since it could drop text the user has not yet seen.
TEST_F(DisplayList, HoldingKeepsOutputBack) {
  int refnum = make_window(4);
  WindowStru *w = win(refnum);
  append(refnum, 4);
  window_hold_mode(refnum, 1);
  append(refnum, 4);
  EXPECT_FALSE(window_is_holding(refnum)) << "a screenful is not yet held back";
  append(refnum, 3);
  EXPECT_TRUE(window_is_holding(refnum));
  recalculate_window_cursor_and_display_ip(refnum);
  EXPECT_EQ(w->cursor, 4) << "a holding window is full";
  EXPECT_EQ(trim_scrollback(refnum), 0);
  EXPECT_NE(w->update & 2, 0) << "held output shows on the status bar";

  // Moving forward beeps in a window that merely follows its output, but in hold mode there are
  // held lines to move into, so the alarm count must stay the same.
  int alarms = pm_headless_alarms();
  window_scrollback_forwards_lines(refnum, 2);  // forward while following moves the hold
  EXPECT_EQ(pm_headless_alarms(), alarms);
  EXPECT_EQ(w->holding_distance_from_display_ip, 5);
  window_hold_mode(refnum, 0);
  EXPECT_FALSE(window_is_holding(refnum));
  EXPECT_EQ(w->holding_top_of_display, nullptr);
}

// A flush keeps one screenful from the top of the holding view and drops what lies beyond it.
// Outside hold mode it only prints a message.
TEST_F(DisplayList, FlushDiscardsOnlyWhatIsHeldBeyondAScreenful) {
  int refnum = make_window(3);
  WindowStru *w = win(refnum);
  testing::internal::CaptureStdout();
  window_flush_held(refnum);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "/WINDOW FLUSH doesn't do anything unless you're in hold mode"),
            std::string::npos);

  append(refnum, 1);
  // A slider of 0 makes the hold step 0 lines, so the holding view stays on the first line and the
  // counts below are exact.
  w->hold_slider = 0;
  window_hold_mode(refnum, 1);
  append(refnum, 1);
  window_flush_held(refnum);
  EXPECT_EQ(w->display_buffer_size, 3) << "less than a screenful held: nothing goes";

  append(refnum, 3);  // the holding view now holds five lines
  window_flush_held(refnum);
  EXPECT_EQ(w->display_buffer_size, 4);
  EXPECT_EQ(w->scrolling_top_of_display, w->holding_top_of_display);
  EXPECT_EQ(text(w->display_ip->prev), "line 1");
  EXPECT_EQ(w->display_ip->prev->next, w->display_ip);
  EXPECT_EQ(w->holding_distance_from_display_ip, 3);

  // The discarded lines are no longer needed: a rebuild does not bring them back.
  rebuild_scrollback(refnum);
  EXPECT_EQ(w->display_buffer_size, 4);
}

// The search term is not tied to a window, so the rejected expression is tried first: the search
// that follows still finds no term, which shows that a failed one is not kept.
TEST_F(DisplayList, SearchMovesToMatchingLines) {
  PmTestWindow terminal(20, 5);
  testing::internal::CaptureStdout();
  EXPECT_EQ(new_search_term("("), -1);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("The regex [(] isn't acceptable because ["), std::string::npos) << said;

  int refnum = make_window(5);
  WindowStru *w = win(refnum);
  append(refnum, 10);
  testing::internal::CaptureStdout();
  window_search_backwards(refnum);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Need to know what to search for"),
            std::string::npos);

  ASSERT_EQ(new_search_term("LINE 3$"), 0);
  window_search_backwards(refnum);
  EXPECT_EQ(text(w->scrollback_top_of_display), "line 3");
  int alarms = pm_headless_alarms();
  window_search_backwards(refnum);  // the walk starts beyond the top: nothing older matches
  EXPECT_EQ(pm_headless_alarms(), alarms + 1);
  EXPECT_EQ(text(w->scrollback_top_of_display), "line 3");

  window_scrollback_forwards_lines(refnum, 999999);
  window_scrollback_forwards_lines(refnum, 999999);
  EXPECT_EQ(w->scrollback_top_of_display, nullptr);
  ASSERT_EQ(new_search_term("line 8"), 0);
  // Read again after the moves above, because a forward move that finds nothing ahead beeps too.
  alarms = pm_headless_alarms();
  window_search_forwards(refnum);
  EXPECT_EQ(pm_headless_alarms(), alarms + 1) << "nothing ahead of the live view";

  w->hold_slider = 0;
  // With the output held there are lines ahead to search, and a match moves the holding view
  // rather than opening a scrollback view.
  window_hold_mode(refnum, 1);
  append(refnum, 10);
  window_search_forwards(refnum);
  EXPECT_EQ(text(w->holding_top_of_display), "line 8");
}

// Rows count from 0. "first" fills row 0, two blank lines pad rows 1 and 2, and "scratch" lands on
// row 3: four lines and the insertion point make five nodes. Writing uses the request up, so
// change_line returns to -1.
TEST_F(DisplayList, ScratchRowIsPaddedThenReplaced) {
  int refnum = make_window(5);
  WindowStru *w = win(refnum);
  add_to_scrollback(refnum, "first", -1);
  w->change_line = 3;
  EXPECT_EQ(add_to_scrollback(refnum, "scratch", -1), 1);
  EXPECT_EQ(w->cursor, 3);
  EXPECT_EQ(w->change_line, -1);
  EXPECT_EQ(w->display_buffer_size, 5);
  DisplayStru *row3 = w->scrolling_top_of_display->next->next->next;
  EXPECT_EQ(text(row3), "scratch");
  EXPECT_EQ(text(row3->prev), "");

  // Five rows are numbered 0 to 4, so 5 lies outside the window and causes a panic.
  w->change_line = 5;
  EXPECT_FALSE(panic_recovery_point([&] { add_to_scrollback(refnum, "x", -1); }));
}

TEST_F(DisplayList, UnclearStopsAtTheClearPoint) {
  int refnum = make_window(5);
  WindowStru *w = win(refnum);
  append(refnum, 20);
  // Clears the window by hand: the view and the clear point both move to the insertion point, so
  // the twenty older lines stay in the list but out of sight.
  w->scrolling_top_of_display = w->clear_point = w->display_ip;
  recalculate_window_cursor_and_display_ip(refnum);
  append(refnum, 2);
  unclear_window(refnum);
  EXPECT_EQ(w->scrolling_distance_from_display_ip, 2);
  EXPECT_NE(w->update & 4, 0);
  // The second argument lifts the limit: the view goes back past the clear point until all five
  // rows are filled, and the clear point is dropped. Without it, only the two lines added since
  // the clear come into view.
  unclear_window_by_refnum(refnum, 1);
  EXPECT_EQ(w->scrolling_distance_from_display_ip, 5);
  EXPECT_EQ(w->clear_point, nullptr);
}

// With scrolladj set, the view is refilled to the new height, so going from 5 to 8 rows shows
// three older lines again. Without it, the top stays where it was and the distance remains 5.
TEST_F(DisplayList, ResizeAdaptsTheScrollingView) {
  struct Case {
    const char *what;
    int scrolladj, new_rows, want_distance;
  } cases[] = {
      {"growing pulls older lines in", 1, 8, 8},
      {"growing without scrolladj leaves the view", 0, 8, 5},
      {"shrinking keeps the newest lines", 1, 3, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int refnum = make_window(5);
    WindowStru *w = win(refnum);
    w->scrolladj = static_cast<int16_t>(c.scrolladj);
    append(refnum, 20);
    w->display_lines = static_cast<int16_t>(c.new_rows);
    resize_window_display(refnum);
    EXPECT_EQ(w->scrolling_distance_from_display_ip, c.want_distance);
    EXPECT_EQ(w->old_display_lines, c.new_rows);
    // Keeps at least two screenfuls of scrollback, so the limit has to follow the height whenever
    // a window grows.
    EXPECT_GE(w->display_buffer_max, 2 * c.new_rows);
    EXPECT_EQ(w->cursor, -1);
  }
}

TEST_F(DisplayList, RebuildKeepsViewsOnTheirLines) {
  int refnum = make_window(5);
  WindowStru *w = win(refnum);
  // The rebuild can only bring back what the lastlog kept, so all levels are recorded and the
  // limit of 100 leaves room for the 40 lines.
  mask_set(&w->lastlog_mask, LEVEL_ALL);
  w->lastlog_max = 100;
  append(refnum, 40);
  window_scrollback_backwards_lines(refnum, 10);
  // Saved as text and not as a pointer, because the rebuild replaces the line nodes.
  std::string shown = text(w->scrollback_top_of_display);
  rebuild_scrollback(refnum);
  EXPECT_EQ(w->display_buffer_size, 41);
  EXPECT_EQ(text(w->scrollback_top_of_display), shown);
  EXPECT_EQ(w->rebuild_scrollback, 0);

  window_scrollback_forwards_lines(refnum, 999999);
  window_scrollback_backwards_lines(refnum, 999999);
  w->lastlog_max = 30;
  trim_lastlog(refnum);
  rebuild_scrollback(refnum);
  EXPECT_EQ(w->display_buffer_size, 31);
  EXPECT_EQ(text(w->top_of_scrollback), "line 11");
  EXPECT_EQ(w->scrollback_top_of_display, w->top_of_scrollback);
  EXPECT_EQ(text(w->scrolling_top_of_display), "line 36");
}

TEST_F(DisplayList, SetCallbacks) {
  int refnum = make_window(24);
  // A value below two screenfuls is raised for the window: 10 becomes 48 with 24 rows, while 500
  // is taken as given.
  set_var_value(SCROLLBACK_VAR, "10", 0);
  EXPECT_EQ(win(refnum)->display_buffer_max, 48);
  set_var_value(SCROLLBACK_VAR, "500", 0);
  EXPECT_EQ(win(refnum)->display_buffer_max, 500);

  testing::internal::CaptureStdout();
  set_var_value(SCROLL_LINES_VAR, "0", 0);
  EXPECT_NE(
      testing::internal::GetCapturedStdout().find("You cannot turn SCROLL off.  Gripe at me."),
      std::string::npos);
  // Despite the message the 0 is stored. ScrollingTopFollowsOutput shows that it scrolls one line
  // at a time.
  EXPECT_EQ(get_int_var(SCROLL_LINES_VAR), 0);
}

}  // namespace
