// Windows and window lists: refnums, the lists and their traversal, lookup, creation, unlinking.
#include "window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display_list.h"
#include "dstring.h"
#include "hook.h"
#include "panic.h"
#include "window_test_screen.h"

namespace {

// Exercises the window table and the window lists through creation, lookup, traversal and
// unlinking. A window has a user refnum from 1 to 1000 and an internal one 1000 higher, and the
// table slots of both point at it. Tests make windows with the shared fixture, often change their
// fields in place, and then check lists, messages and hooks. Removal takes two steps, which kill()
// joins: unlink_window has to succeed before delete_window_contents is called.
class WindowTest : public WindowScreenTest {
 protected:
  void kill(int refnum) {
    // A failed assertion returns from this helper, so a window that is still linked does not lose
    // its contents. The calling test itself goes on.
    ASSERT_EQ(unlink_window(refnum), 1);
    delete_window_contents(refnum);
  }
};

TEST_F(WindowTest, RefnumsAreTheLowestFreeAndComeBackAfterAKill) {
  std::vector<int> made = make_windows(3);
  EXPECT_EQ(made, (std::vector<int>{1001, 1002, 1003}));
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(static_cast<int>(win(made[i])->user_refnum), i + 1);
    EXPECT_EQ(win(i + 1), win(made[i])) << "both table slots point at the window";
  }
  // The kill frees 3 and 1003 together, and the next window takes the pair again because it is the
  // lowest free one.
  kill(made[2]);
  int again = new_window(screen);
  EXPECT_EQ(again, 1003);
  EXPECT_EQ(win(again)->user_refnum, 3u);
}

TEST_F(WindowTest, AllThousandUserRefnumsThenRefusal) {
  // Passing -1 makes hidden windows, so the rows of the screen set no limit on their number.
  for (int i = 1; i <= 1000; i++) ASSERT_EQ(new_window(-1), 1000 + i);
  // Internal refnums start at 1001, so user refnum 1000 does not collide with them; its window has
  // internal refnum 2000.
  EXPECT_EQ(win(1000)->refnum, 2000u);
  EXPECT_EQ(new_window(-1), -1);
  EXPECT_TRUE(was_said("window new: All refnums in use, sorry"));
}

TEST_F(WindowTest, FirstWindowGetsEveryLevelLaterOnesNone) {
  std::vector<int> made = make_windows(2);
  EXPECT_EQ(mask_isset(&win(made[0])->window_mask, LEVEL_ALL), 1);
  EXPECT_EQ(mask_isset(&win(made[1])->window_mask, LEVEL_NONE), 1);
  EXPECT_EQ(win(made[1])->server, win(made[0])->server);
}

TEST_F(WindowTest, NewWindowDefaults) {
  int refnum = new_window(screen);
  WindowStru *w = win(refnum);
  EXPECT_EQ(strlen(w->uuid), 32u);
  EXPECT_EQ(w->server, -2);
  EXPECT_EQ(w->killable, 1);
  EXPECT_EQ(w->swappable, 1);
  EXPECT_EQ(w->scroll_lines, -1);
  EXPECT_EQ(w->logical_size, 100);
  EXPECT_EQ(w->display_buffer_size, 1);
  EXPECT_EQ(w->top_of_scrollback, w->display_ip);
  EXPECT_EQ(w->status.number, 1);
  EXPECT_EQ(w->display_lines, 23) << "25 rows less the input line and one status line";
  EXPECT_EQ(current_window_, refnum);
  EXPECT_EQ(get_screen_input_window(screen), refnum);
}

TEST_F(WindowTest, CreationRaisesWindowCreateWithTheUserRefnum) {
  watch_hook(kHookWindowCreate, "CREATE");
  make_windows(2);
  EXPECT_EQ(hooks, (std::vector<std::string>{"CREATE 1", "CREATE 2"}));
}

TEST_F(WindowTest, HiddenWindowHeadsTheInvisibleListWithTheTerminalWidth) {
  // The width differs from the screen's 80 columns on purpose: a hidden window has no screen to
  // take a width from and uses the terminal's.
  current_term->TI_cols = 77;
  new_window(screen);
  int first = new_window(-1);
  int second = new_window(-1);
  EXPECT_EQ(_invisible_list, second);
  EXPECT_EQ(get_window_next(second), first);
  EXPECT_EQ(win(second)->screen_, -1);
  EXPECT_EQ(win(second)->my_columns, 77);
}

TEST_F(WindowTest, TraversalGoesDownTheScreenThenTheInvisibleList) {
  std::vector<int> shown = make_windows(2);  // the second splits above the first
  int hidden1 = new_window(-1);
  int hidden2 = new_window(-1);
  std::vector<int> seen;
  // A cursor of 0 starts the walk; each call moves it to the next internal refnum until the call
  // returns 0.
  int cursor = 0;
  while (traverse_all_windows2(&cursor)) seen.push_back(cursor);
  // Internal refnums 1001 and 1002 are shown and 1003 and 1004 hidden, so the walk gives 1002,
  // 1001, 1004, 1003: newer windows come first in both lists.
  EXPECT_EQ(seen, (std::vector<int>{shown[1], shown[0], hidden2, hidden1}));
}

TEST_F(WindowTest, LookupByDescription) {
  std::vector<int> made = make_windows(2);
  WindowStru *first = win(made[0]);
  WindowStru *second = win(made[1]);
  // The first window's UUID now also matches the second window's name. The lookup must give the
  // first window, as a UUID outranks a name.
  malloc_strcpy(&second->name, first->uuid);  // a name equal to another window's UUID
  malloc_strcpy(&first->name, "chat");

  struct Case {
    std::string desc;
    int expected;
  } cases[] = {
      {"0", current_window_},
      {first->uuid, made[0]},
      {"CHAT", made[0]},
      {"2", made[1]},
      {"1002", made[1]},
      {"-1", -1},
      {"9", -1},
      {"nosuch", -1},
  };
  for (const Case &c : cases) EXPECT_EQ(get_window_by_desc(c.desc.c_str()), c.expected) << c.desc;
}

TEST_F(WindowTest, GetWindow2SaysWhyItFound) {
  make_windows(1);
  char text[] = "nosuch";
  char *args = text;
  // Failure gives 0 here, whereas get_window_by_desc gives -1.
  EXPECT_EQ(get_window2("SHOW", &args), 0);
  EXPECT_TRUE(was_said("SHOW: No such window: nosuch"));
  char empty[] = "";
  args = empty;
  EXPECT_EQ(get_window2("SHOW", &args), 0);
  EXPECT_TRUE(was_said("SHOW: Please specify a window refnum or name"));
}

TEST_F(WindowTest, SlotPointingAtAnotherWindowIsRepaired) {
  int refnum = new_window(screen);
  // Slot 5 now holds a window whose refnums are 1 and 1001. The lookup notices the mismatch,
  // reports it, clears the slot and returns null.
  windows[5] = win(refnum);
  EXPECT_EQ(get_window_by_refnum_direct(5), nullptr);
  EXPECT_EQ(windows[5], nullptr);
  EXPECT_TRUE(was_said("Refnum (direct) 5 points at window 1. fixing"));
}

TEST_F(WindowTest, LinkingAWindowToItselfIsFatal) {
  int refnum = new_window(screen);
  // A window linked to itself would make a list walk endless, so this panics. panic_recovery_point
  // returns false when its body panicked.
  EXPECT_FALSE(panic_recovery_point([&] { set_window_next(refnum, refnum); }));
  EXPECT_FALSE(panic_recovery_point([&] { set_window_prev(refnum, refnum); }));
  // An unknown window is an ordinary failure and gives -1 without a panic.
  EXPECT_EQ(set_window_next(77, 1), -1);
}

TEST_F(WindowTest, TheOnlyWindowStaysUnlessAHiddenOneCanTakeItsPlace) {
  int only = new_window(screen);
  EXPECT_EQ(unlink_window(only), 0);
  EXPECT_TRUE(was_said("You can't kill the only window!"));

  int hidden = new_window(-1);
  // With a hidden window available the unlink succeeds: the hidden one leaves the invisible list,
  // takes over the screen and becomes current.
  kill(only);
  EXPECT_EQ(win(hidden)->screen_, screen);
  EXPECT_EQ(get_screen_window_list(screen), hidden);
  EXPECT_EQ(current_window_, hidden);
  EXPECT_EQ(_invisible_list, -1);
}

TEST_F(WindowTest, KillingOneOfTwoGivesItsRowsBack) {
  watch_hook(kHookWindowBeforekill, "BEFOREKILL");
  std::vector<int> made = make_windows(2);
  kill(made[1]);
  // The survivor has the full body again: 25 rows less the input line and one status line.
  EXPECT_EQ(bodies(), (std::vector<int>{23}));
  EXPECT_EQ(current_window_, made[0]);
  EXPECT_EQ(hooks, (std::vector<std::string>{"BEFOREKILL 2"}));
}

TEST_F(WindowTest, CountFixedWindowsNeedsBothFixedAndSkip) {
  std::vector<int> made = make_windows(3);
  win(made[0])->fixed_size = 1;
  win(made[0])->skip = 1;
  // This window is fixed but not skipped, so it stays out of the count.
  win(made[1])->fixed_size = 1;
  EXPECT_EQ(count_fixed_windows(screen), 1);
  EXPECT_EQ(count_fixed_windows(-1), 0);
}

TEST_F(WindowTest, ExitDeletesWindowsBesideFixedOnes) {
  std::vector<int> made = make_windows(3);
  win(made[0])->fixed_size = win(made[0])->skip = 1;
  new_window(-1);
  // dead is raised just for this call, as in the fixture's TearDown, which then has no windows
  // left to delete.
  dead = 1;
  delete_all_windows();
  dead = 0;
  int cursor = 0;
  EXPECT_FALSE(traverse_all_windows(&cursor));
  EXPECT_EQ(current_window_, -1);
  EXPECT_EQ(get_screen_window_list(screen), -1);
}

TEST_F(WindowTest, LastlogCountersHaveNoFallback) {
  int refnum = new_window(screen);
  EXPECT_EQ(set_window_lastlog_max(refnum, 7), 0);
  EXPECT_EQ(get_window_lastlog_max(refnum), 7);
  EXPECT_EQ(set_window_lastlog_size_incr(refnum), 0);
  EXPECT_EQ(win(refnum)->lastlog_size, 1);
  // An unknown window gives -1, not the value of the current window.
  EXPECT_EQ(get_window_lastlog_max(42), -1);
  // The setter refuses 2, a value outside the flag's 0 and 1.
  EXPECT_EQ(set_window_killable(refnum, 2), -1);
}

}  // namespace
