// Window layout: sharing rows, BALANCE, GROW, hiding, showing, swapping, moving, the current
// window.
#include "window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "alloc.h"
#include "hook.h"
#include "window_test_screen.h"

namespace {

// Lays out windows on a test screen and checks which rows, position and order each one ends up
// with. A typical test makes its windows with make_windows, sometimes overwrites the body sizes
// with set_bodies, then calls a layout function directly or a WINDOW option handler through
// option(), and reads the result back from the window structures and the said messages. The tests
// share the screen, the hidden-window list and current_window_ as global state, so a test that
// loops over cases calls TearDown and SetUp between them. The newest window is normally on top and
// current, which is why three windows read 3 2 1 from top to bottom.
class WindowLayoutTest : public WindowScreenTest {
 protected:
  // Runs a WINDOW option handler with its argument text.
  static int option(int (*handler)(int, char **), int refnum, const char *text) {
    // The handlers take a writable char ** cursor, so the constant text is copied first. The copy
    // dies on return, so a handler's result can't point into it.
    std::string copy = text;
    char *args = copy.data();
    return handler(refnum, &args);
  }

  // Sets the bodies of the screen's windows from top to bottom.
  void set_bodies(const std::vector<int> &sizes) {
    // Only display_lines changes; positions stay stale until something lays the screen out again.
    // at() throws if the screen has more windows than sizes, while surplus sizes are ignored.
    size_t i = 0;
    for (WindowStru *w = win(get_screen_window_list(screen)); w; w = win(w->_next_))
      w->display_lines = static_cast<int16_t>(sizes.at(i++));
  }

  // Read from the list on each call, because a move, swap or hide can change which window is
  // first.
  int top_refnum() const { return get_screen_window_list(screen); }
  int bottom_refnum() const { return get_screen_bottom_window(screen); }
};

TEST_F(WindowLayoutTest, NewWindowsShareTheRows) {
  struct Case {
    int lines, windows;
    bool split_biggest;
    std::vector<int> bodies;
  } cases[] = {
      {25, 1, true, {23}},
      {25, 2, true, {11, 11}},
      {25, 3, true, {5, 5, 11}},
      {25, 3, false, {5, 5, 11}},
      {10, 4, true, {2, 1, 1, 1}},
      // The current window is split, but with the sizes of the biggest one; relayout mends it.
      {10, 4, false, {0, 1, 1, 3}},
  };
  for (const Case &c : cases) {
    // The height has to be set before the windows are made, since the expected bodies come from
    // splitting at that height.
    set_screen_lines(screen, c.lines);
    set_var_value(ALWAYS_SPLIT_BIGGEST_VAR, c.split_biggest ? "ON" : "OFF", 0);
    make_windows(c.windows);
    EXPECT_EQ(bodies(), c.bodies) << c.lines << " lines, " << c.windows << " windows, "
                                  << c.split_biggest;
    // One screen row stays outside the windows. On 25 lines, bodies of 5, 5 and 11 plus three
    // status bars make 24.
    EXPECT_EQ(rows_used(), c.lines - 1);
    // Gives the next case a fresh screen. The last SetUp is matched by the TearDown that gtest
    // runs after the test body, so the calls stay paired.
    TearDown();
    SetUp();
  }
}

TEST_F(WindowLayoutTest, RelayoutFillsTheScreenExactly) {
  make_windows(2);
  // 3 + 6 plus two status bars use 11 of 24 rows. Of the 13 spare rows the top window gets 7 and
  // the lower one 6, giving 10 and 12.
  set_bodies({3, 6});  // rows are handed out one at a time from the top
  recalculate_windows(screen);
  EXPECT_EQ(rows_used(), 24);
  EXPECT_EQ(bodies(), (std::vector<int>{10, 12}));
  // Here 20 + 21 + 2 is 43, which is 19 rows too many: the top window loses 10 and the lower one
  // 9.
  set_bodies({20, 21});  // and taken back the same way
  recalculate_windows(screen);
  EXPECT_EQ(bodies(), (std::vector<int>{10, 12}));
}

TEST_F(WindowLayoutTest, AScreenTooSmallForTheStatusLinesHidesTheTallestWindow) {
  make_windows(3);  // 3 2 1 with 5, 5 and 11 rows
  // Three lines leave two rows for windows, but three status bars need three. Hiding window 1, the
  // one with 11 rows, leaves two bars and empty bodies.
  set_screen_lines(screen, 3);
  recalculate_windows(screen);
  EXPECT_EQ(order(), (std::vector<int>{3, 2}));
  EXPECT_EQ(bodies(), (std::vector<int>{0, 0}));
  EXPECT_EQ(win(_invisible_list)->user_refnum, 1u);
}

TEST_F(WindowLayoutTest, PositionsFollowTheSizes) {
  std::vector<int> made = make_windows(2);
  WindowStru *top = win(top_refnum());
  WindowStru *below = win(bottom_refnum());
  EXPECT_EQ(top->top, 0);
  // bottom is the row just past the body, where the status bar sits. The body covers rows 0 to 10,
  // the bar is row 11, and the next window starts at 12.
  EXPECT_EQ(top->bottom, 11);
  EXPECT_EQ(below->top, 12);
  EXPECT_EQ(below->bottom, 23);
  EXPECT_EQ(below->cursor, -1);
}

// The rows shared are the sum of the unfixed bodies as they stand, and the remainder goes one row
// each to the upper windows. 10 + 10 + 3 = 23 gives 8, 8, 7; 1 + 20 + 1 = 22 gives 8, 7, 7; with
// the first window fixed at 5, 10 + 5 = 15 gives 8, 7.
TEST_F(WindowLayoutTest, BalanceSharesTheUnfixedRows) {
  struct Case {
    std::vector<int> before;
    std::vector<bool> fixed;
    std::vector<int> after;
  } cases[] = {
      {{10, 10, 3}, {false, false, false}, {8, 8, 7}},
      {{1, 20, 1}, {false, false, false}, {8, 7, 7}},
      {{5, 10, 5}, {true, false, false}, {5, 8, 7}},
  };
  for (const Case &c : cases) {
    set_screen_lines(screen, static_cast<int>(c.before.size()) + 24);
    make_windows(static_cast<int>(c.before.size()));
    set_bodies(c.before);
    int i = 0;
    for (WindowStru *w = win(top_refnum()); w; w = win(w->_next_)) w->fixed_size = c.fixed[i++];
    EXPECT_EQ(option(windowopt_balance, top_refnum(), ""), top_refnum());
    EXPECT_EQ(bodies(), c.after);
    TearDown();
    SetUp();
  }
}

TEST_F(WindowLayoutTest, BalanceRefusals) {
  std::vector<int> made = make_windows(1);
  // With -1 as its screen the new window starts out hidden.
  int hidden = new_window(-1);
  option(windowopt_balance, hidden, "");
  EXPECT_TRUE(was_said("Cannot balance invisible windows!"));
  win(made[0])->fixed_size = 1;
  option(windowopt_balance, made[0], "");
  EXPECT_TRUE(was_said("All the windows on this screen are fixed!"));
}

TEST_F(WindowLayoutTest, GrowTakesRowsFromTheNextWindowWrappingAround) {
  make_windows(2);  // 11 and 11
  // The bottom window has no window below it, so the three rows come from the top one: 11 becomes
  // 8.
  option(windowopt_grow, bottom_refnum(), "3");
  EXPECT_EQ(bodies(), (std::vector<int>{8, 14}));
  option(windowopt_shrink, top_refnum(), "2");
  EXPECT_EQ(bodies(), (std::vector<int>{6, 16}));
  // SIZE is an absolute height, so going from 6 to 10 takes four rows from the neighbour, 16 to
  // 12.
  option(windowopt_size, top_refnum(), "10");
  EXPECT_EQ(bodies(), (std::vector<int>{10, 12}));
  // The neighbour has only 12 rows to give. The request is refused whole, and neither size
  // changes.
  option(windowopt_grow, top_refnum(), "20");
  EXPECT_TRUE(was_said("Can't change the size of this window!"));
  EXPECT_EQ(bodies(), (std::vector<int>{10, 12}));
  option(windowopt_grow, top_refnum(), "many");
  EXPECT_TRUE(was_said("GROW: You must specify a number"));
  // Without a number the option reports the size instead of changing it.
  option(windowopt_size, top_refnum(), "");
  EXPECT_TRUE(was_said("Window size is 10"));
}

TEST_F(WindowLayoutTest, HideAndShowGiveTheRowsBack) {
  std::vector<int> made = make_windows(3);
  EXPECT_EQ(hide_window(made[1]), 1);
  EXPECT_EQ(win(made[1])->screen_, -1);
  EXPECT_EQ(_invisible_list, made[1]);
  EXPECT_EQ(get_screen_visible_windows(screen), 2);
  EXPECT_EQ(rows_used(), 24);

  // The result tells success from refusal: 1 when the window was hidden, 0 with a message when it
  // was not.
  EXPECT_EQ(hide_window(made[1]), 0);
  EXPECT_TRUE(was_said("Window 2 is already hidden"));

  show_window(made[1]);
  EXPECT_EQ(win(made[1])->screen_, screen);
  EXPECT_EQ(current_window_, made[1]);
  EXPECT_EQ(get_screen_input_window(screen), made[1]);
  EXPECT_EQ(rows_used(), 24);
}

TEST_F(WindowLayoutTest, HidingRefusals) {
  std::vector<int> made = make_windows(2);
  win(made[0])->swappable = 0;
  EXPECT_EQ(hide_window(made[0]), 0);
  EXPECT_TRUE(was_said("Window 1 can't be hidden"));
  EXPECT_EQ(hide_window(made[1]), 1);
  // Swappable again, so that the next refusal can only come from the rule about the last window.
  win(made[0])->swappable = 1;
  EXPECT_EQ(hide_window(made[0]), 0);
  EXPECT_TRUE(was_said("You can't hide the last window."));
}

// The search goes by user refnum from window 2 and wraps at both ends. With 3 and 5 hidden, NEXT
// finds 3, and PREVIOUS, finding nothing below 2, wraps to 5. With only 1 hidden, both find 1.
TEST_F(WindowLayoutTest, NextSwapsInTheNextHiddenUserRefnum) {
  struct Case {
    std::vector<int> hidden;  // user refnums to hide; window 2 stays visible
    int next, previous;
  } cases[] = {
      {{1, 3, 5}, 3, 1},
      {{1}, 1, 1},
      {{3, 5}, 3, 5},
  };
  for (const Case &c : cases) {
    make_windows(5);
    for (int user : c.hidden) hide_window(get_window_refnum(user));
    // The windows outside the case's list are hidden too, then marked skip below, so the search
    // must pass over them even though they are hidden.
    for (int user = 1; user <= 5; user++)
      if (user != 2 && win(user)->screen_ >= 0) hide_window(get_window_refnum(user));
    for (int user = 1; user <= 5; user++)
      if (user != 2 && std::find(c.hidden.begin(), c.hidden.end(), user) == c.hidden.end())
        win(user)->skip = 1;

    option(windowopt_next, get_window_refnum(2), "");
    EXPECT_EQ(win(c.next)->screen_, screen) << "NEXT swaps in " << c.next;
    EXPECT_EQ(win(2)->screen_, -1);

    // Back to window 2, then the other way.
    swap_window(get_window_refnum(c.next), get_window_refnum(2));
    EXPECT_EQ(option(windowopt_previous, get_window_refnum(2), ""), get_window_refnum(c.previous));
    EXPECT_EQ(win(c.previous)->screen_, screen) << "PREVIOUS swaps in " << c.previous;
    TearDown();
    SetUp();
  }
}

TEST_F(WindowLayoutTest, NextWithoutHiddenWindowsSaysSo) {
  std::vector<int> made = make_windows(1);
  EXPECT_EQ(option(windowopt_next, made[0], ""), 0);
  EXPECT_TRUE(was_said("There are no hidden windows"));
  EXPECT_EQ(option(windowopt_previous, made[0], ""), 0);
  EXPECT_TRUE(was_said("There are no hidden windows to swap in"));
}

TEST_F(WindowLayoutTest, SwapTakesTheOutgoingRowsAndCurrency) {
  std::vector<int> made = make_windows(2);
  int hidden = new_window(-1);
  win(hidden)->toplines_showing = 1;
  // Window, position and height are noted before the swap, which changes all of them.
  int out = current_window_;
  int out_top = win(out)->top;
  // The height includes the status bar: 11 + 1 = 12 rows. The incoming window spends one on its
  // top line and one on its status bar, leaving a body of 10.
  int out_height = win(out)->display_lines + win(out)->status.number;
  // 0 names no particular window, so a hidden one is picked; there is just one here.
  swap_window(out, 0);
  EXPECT_EQ(current_window_, hidden);
  EXPECT_EQ(win(hidden)->top, out_top + 1);
  EXPECT_EQ(win(hidden)->display_lines, out_height - 1 - 1);
  EXPECT_EQ(_invisible_list, out);
  EXPECT_EQ(get_screen_last_window_refnum(screen), out);
  EXPECT_EQ(get_screen_window_list(screen), hidden) << "takes the outgoing window's place";

  // After the first swap both windows are visible, so neither can be swapped in.
  swap_window(made[0], hidden);
  EXPECT_TRUE(was_said("You can only SWAP a hidden window with a visible window."));
}

TEST_F(WindowLayoutTest, SwapOption) {
  make_windows(2);
  option(windowopt_swap, top_refnum(), "");
  EXPECT_TRUE(was_said("SWAP: Please specify a window refnum or LAST"));
  // An abbreviation of LAST in lower case is taken as LAST: the answer is about hidden windows,
  // not about an unknown name.
  option(windowopt_swap, top_refnum(), "la");
  EXPECT_TRUE(was_said("SWAP: There are no hidden windows"));
  option(windowopt_swap, top_refnum(), "1");
  EXPECT_TRUE(was_said("SWAP: Window 1 is not hidden!"));
  int hidden = new_window(-1);
  option(windowopt_swap, top_refnum(), "LAST");
  EXPECT_EQ(win(hidden)->screen_, screen);
}

// From the top, -1 wraps round to the bottom, and 4 among four windows is a full circle that
// leaves the order alone.
TEST_F(WindowLayoutTest, MoveWrapsAround) {
  struct Case {
    const char *move;
    std::vector<int> order;  // user refnums top to bottom; starts as 4 3 2 1
  } cases[] = {
      {"-1", {3, 2, 1, 4}},
      {"4", {4, 3, 2, 1}},
      {"1", {3, 2, 4, 1}},
  };
  for (const Case &c : cases) {
    set_screen_lines(screen, 30);
    make_windows(4);
    ASSERT_EQ(order(), (std::vector<int>{4, 3, 2, 1}));
    option(windowopt_move, top_refnum(), c.move);
    EXPECT_EQ(order(), c.order) << "MOVE " << c.move;
    EXPECT_EQ(current_window_, get_window_refnum(4));
    TearDown();
    SetUp();
  }
}

TEST_F(WindowLayoutTest, MoveToTheTopAndTheBottom) {
  set_screen_lines(screen, 30);
  make_windows(3);  // 3 2 1
  // MOVE_TO takes a position counted from 1 at the top, not a distance.
  option(windowopt_move_to, get_window_refnum(1), "1");
  EXPECT_EQ(order(), (std::vector<int>{1, 3, 2}));
  option(windowopt_move_to, get_window_refnum(1), "3");
  EXPECT_EQ(order(), (std::vector<int>{3, 2, 1}));
  int cursor = 0;
  std::vector<int> slots;
  while (traverse_all_windows(&cursor)) slots.push_back(screen_window_find(screen, cursor));
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2})) << "the screen's slots follow the links";
}

TEST_F(WindowLayoutTest, Toplines) {
  std::vector<int> made = make_windows(2);
  option(windowopt_toplines, made[0], "10");
  EXPECT_TRUE(was_said("Window saved lines must be < 10 for now."));
  option(windowopt_toplines, made[0], "");
  EXPECT_TRUE(was_said("Window saved lines is 0"));

  // A one-row body can't give up two rows for the saved lines, which forces a new layout.
  set_bodies({22, 1});
  WindowStru *small = win(bottom_refnum());
  option(windowopt_toplines, bottom_refnum(), "2");
  EXPECT_EQ(small->toplines_showing, 2);
  EXPECT_EQ(rows_used(), 24) << "the screen was laid out again";
  // The upper window's bottom is its status row; one row past it come the two saved lines, then
  // the body.
  EXPECT_EQ(small->top, win(top_refnum())->bottom + 1 + 2);
}

// The second status row comes out of the body: 23 + 1 and 22 + 2 both fill the 24 rows.
TEST_F(WindowLayoutTest, DoubleKeepsTheHeight) {
  std::vector<int> made = make_windows(1);
  option(windowopt_double, made[0], "ON");
  EXPECT_EQ(win(made[0])->status.number, 2);
  EXPECT_EQ(win(made[0])->display_lines, 22);
  option(windowopt_double, made[0], "TOGGLE");
  EXPECT_EQ(win(made[0])->display_lines, 23);
  EXPECT_EQ(option(windowopt_double, made[0], "maybe"), 0);
  EXPECT_TRUE(was_said("Value for DOUBLE must be ON, OFF, or TOGGLE"));
}

TEST_F(WindowLayoutTest, CurrentWindowRules) {
  // Watched before any window exists, so that the switch to the first window is recorded too.
  watch_hook(kHookSwitchWindows, "SWITCH");
  std::vector<int> made = make_windows(2);
  EXPECT_EQ(current_window_, made[1]);
  EXPECT_EQ(get_screen_last_window_refnum(screen), made[0]);
  EXPECT_GT(win(made[1])->priority, win(made[0])->priority);
  // 0 = none before the first window; both windows are on the screen.
  EXPECT_EQ(hooks, (std::vector<std::string>{"SWITCH -1 0 " + std::to_string(screen) + " 1",
                                             "SWITCH " + std::to_string(screen) + " 1 " +
                                                 std::to_string(screen) + " 2"}));

  option(windowopt_last, made[1], "");
  EXPECT_EQ(current_window_, made[0]);
  EXPECT_EQ(get_screen_input_window(screen), made[0]);

  // A refnum that names no window is reported and leaves the current window as it was.
  make_window_current_by_refnum(77);
  EXPECT_TRUE(was_said("Window [77] doesnt exist any more.  Punting."));
  EXPECT_EQ(current_window_, made[0]);

  make_window_current_informally(made[1]);
  EXPECT_EQ(current_window_, made[1]);
  EXPECT_EQ(get_screen_input_window(screen), made[0]) << "informally: the screen is not told";
}

TEST_F(WindowLayoutTest, GotoCountsFromTheTop) {
  make_windows(3);  // 3 2 1
  // The count starts at the top of the screen, not at the window passed in.
  EXPECT_EQ(option(windowopt_goto, get_window_refnum(1), "2"), get_window_refnum(2));
  option(windowopt_goto, get_window_refnum(1), "4");
  EXPECT_TRUE(was_said("GOTO: Illegal value"));
  EXPECT_EQ(current_window_, get_window_refnum(2));
}

TEST_F(WindowLayoutTest, NewAndNewHide) {
  std::vector<int> made = make_windows(1);
  int created = option(windowopt_new, made[0], "");
  EXPECT_EQ(current_window_, created);
  EXPECT_EQ(win(created)->screen_, screen);
  // NEW_HIDE returns the window it was given, not the new one, which is found at the head of the
  // hidden list.
  EXPECT_EQ(option(windowopt_new_hide, created, ""), created);
  EXPECT_EQ(win(_invisible_list)->user_refnum, 3u);
}

TEST_F(WindowLayoutTest, PopShowsTheNewestLiveEntry) {
  std::vector<int> made = make_windows(2);
  EXPECT_EQ(option(windowopt_pop, made[0], ""), 0);
  EXPECT_TRUE(was_said("The window stack is empty!"));

  hide_window(made[0]);
  // Entries are pushed at the head, so 1999 ends up on top. POP has to discard it before it
  // reaches made[0], which leaves the stack empty.
  for (int refnum : {made[0], 1999}) {  // 1999 names no window and is skipped
    auto *entry = static_cast<window_stack_stru *>(new_malloc(sizeof(window_stack_stru)));
    entry->refnum = refnum;
    entry->next = get_screen_window_stack(screen);
    set_screen_window_stack(screen, entry);
  }
  EXPECT_EQ(option(windowopt_pop, made[1], ""), made[0]);
  EXPECT_EQ(win(made[0])->screen_, screen);
  EXPECT_EQ(get_screen_window_stack(screen), nullptr);
}

TEST_F(WindowLayoutTest, KeyOperationsStepThroughTheScreen) {
  set_screen_lines(screen, 30);
  make_windows(3);  // 3 2 1, 3 current
  win(2)->skip = 1;
  next_window(0, nullptr);
  EXPECT_EQ(current_window_, get_window_refnum(1)) << "2 is skipped";
  next_window(0, nullptr);
  EXPECT_EQ(current_window_, get_window_refnum(3)) << "wraps to the top";
  previous_window(0, nullptr);
  EXPECT_EQ(current_window_, get_window_refnum(1)) << "wraps to the bottom";
}

}  // namespace
