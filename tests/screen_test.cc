// Screens: the main screen's channels to the front end, the refusals of kill_screen, reuse of dead
// entries and the window slot operations.
#include "screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "irc.h"
#include "levels.h"
#include "newio.h"
#include "output.h"
#include "panic.h"
#include "pmglue.h"
#include "term_input.h"
#include "vars.h"
#include "window.h"

namespace {

// The two records are static because the hooks are plain function pointers, and a lambda that
// captured the fixture could not be stored in one.
class ScreenTest : public testing::Test {
 protected:
  static inline std::vector<std::string> said;
  static inline std::u32string typed;  // the code points that reached the key bindings

  void SetUp() override {
    if (!newio_initialized()) init_newio();  // another suite of this binary may have done it
    init_levels();
    init_variables_stage1();
    // Being static, the records would otherwise still hold what the previous test left.
    said.clear();
    typed.clear();
    saved_screen_ = output_outside.screen;
    output_outside.screen = [](const char *text) { said.emplace_back(text); };
    saved_input_ = term_input_outside;
    // Fixes the encoding, so the decoding of the key bytes does not depend on the machine's
    // locale.
    term_input_outside.console_encoding = [] { return "UTF-8"; };
    // Only records the code point. No key binding is run, so a test's typing has no further
    // effect.
    term_input_outside.keypress = [](Key *, struct timeval, uint32_t key, int) -> Key * {
      typed += static_cast<char32_t>(key);
      return nullptr;
    };
    saved_dumb_mode_ = dumb_mode;
    dumb_mode = 0;  // a window per screen needs the full-screen mode
    // The main screen cannot be killed, so it is made once and shared by the later tests of the
    // process.
    if (main_screen == -1) create_new_screen();
    // Killing a screen makes the current window current again, so one must exist.
    new_window(main_screen);
  }
  // The windows go first and the hooks are put back last, so messages from the deletion still land
  // in the test's record.
  void TearDown() override {
    dead = 1;
    delete_all_windows();
    dead = 0;
    dumb_mode = saved_dumb_mode_;
    output_outside.screen = saved_screen_;
    term_input_outside = saved_input_;
  }

  // A screen other than the main one; killed again by the test.
  static int extra_screen() {
    // SetUp has made sure that a main screen exists, so the one created here is an extra one.
    // Creating it also makes it the last input screen, which is how its number is learned.
    create_new_screen();
    return last_input_screen;
  }

  // The used slots, top to bottom, as the record holds them.
  static std::vector<int> slots(int screen) {
    // Reads the list itself and not through the lookup functions, so a fault in those cannot hide
    // a wrong slot. Free slots hold -1 and are skipped.
    std::vector<int> used;
    for (ScreenStru *s = screen_list; s; s = s->next)
      if (s->screennum == screen)
        for (int slot : s->_windows)
          if (slot != -1) used.push_back(slot);
    return used;
  }

 private:
  void (*saved_screen_)(const char *) = nullptr;
  TermInputOutside saved_input_{};
  int saved_dumb_mode_ = 0;
};

// What the main screen's channels carried, as a list of faults (empty when all went well).
std::string key_channel_faults(const std::u32string &typed) {
  std::string faults;
  auto wait_and_dispatch = [] {
    // Waits up to two seconds for input, so a lost byte ends as a reported fault and not as a
    // hang.
    struct timeval wait = {2, 0};
    if (do_wait(&wait) <= 0) return false;
    do_filedesc();
    return true;
  };
  // These are the ends the front end writes to. The checks act as the front end by writing to them
  // directly.
  int key_wr = pm_key_wr.load(), wake_wr = pm_wake_wr.load();
  if (key_wr < 0 || wake_wr < 0) return "the front end got no writers";
  // Five bytes make four code points: the two bytes c3 a9 decode to the single character e9. A
  // decoder that passed bytes on one by one would fail the comparison below.
  if (write(key_wr, "hi\xc3\xa9\r", 5) != 5 || !wait_and_dispatch()) return "no key bytes";
  if (typed != U"hi\u00e9\r") faults += "the typed code points differ; ";
  if (last_input_screen != main_screen || output_screen != main_screen)
    faults += "input did not go to the main screen; ";
  // A resize notice only wakes the wait; its byte is drained, not typed.
  if (write(wake_wr, "R", 1) != 1 || !wait_and_dispatch()) return faults + "no wake byte";
  if (typed != U"hi\u00e9\r") faults += "the wake byte was typed; ";
  // A zero timeout only polls. A result of 0 shows that both channels were drained, and a leftover
  // byte would wake the client again at once.
  struct timeval none = {0, 0};
  if (do_wait(&none) != 0) faults += "something is left to read; ";
  return faults;
}

// Other suites of this binary may have made the main screen already, or reset the front end's
// writers, so this runs in a fresh process of its own.
TEST_F(ScreenTest, KeyBytesFromTheFrontEndReachTheScreen) {
  // This style runs the binary again for the child, so SetUp creates the main screen and its
  // channels there from scratch.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string faults = key_channel_faults(typed);
        fputs(faults.c_str(), stderr);
        _exit(faults.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// The size is set before the extra screen is made, since a new screen takes its starting size from
// the terminal's.
TEST_F(ScreenTest, FrontEndSizeReachesTheMainScreen) {
  pm_set_term_size(100, 30);
  EXPECT_EQ(get_screen_columns(main_screen), 100);
  EXPECT_EQ(get_screen_lines(main_screen), 30);
  int screen = extra_screen();
  EXPECT_EQ(get_screen_columns(screen), 100) << "new screens start at the terminal's size";
  EXPECT_EQ(get_screen_lines(screen), 30);
  kill_screen(screen);
}

TEST_F(ScreenTest, ASecondScreenLeavesTheKeyboardToTheMainScreen) {
  // Remembered so the test can show that creating a screen leaves the front end's writers alone.
  // Replacing them would cut the main screen off from the keyboard.
  int key_wr = pm_key_wr.load(), wake_wr = pm_wake_wr.load();
  int screen = extra_screen();
  int shown = new_window(screen);
  ASSERT_GT(shown, 0);
  EXPECT_EQ(get_window_screennum(shown), screen);
  EXPECT_NE(screen, main_screen);
  EXPECT_EQ(pm_key_wr.load(), key_wr);
  EXPECT_EQ(pm_wake_wr.load(), wake_wr);
  EXPECT_EQ(get_screen_fdin(screen), -1) << "no key channel of its own";
  // Until it gets a connection, the extra screen writes to the process's own standard output.
  EXPECT_EQ(get_screen_fdout(screen), 1);
  EXPECT_EQ(get_screen_fpout(screen), stdout);
  // A connection of its own (one stream for both ways, as an extra screen's data connection is)
  // replaces the standard streams without closing them, and is closed once with the screen.
  FILE *own = tmpfile();
  ASSERT_NE(own, nullptr);
  int own_fd = fileno(own);
  // One stream is registered in four places, so the screen must notice that they are the same and
  // close it a single time.
  set_screen_fpin(screen, own);
  set_screen_fpout(screen, own);
  set_screen_fdin(screen, own_fd);
  set_screen_fdout(screen, own_fd);
  // Replacing the screen's input must not close descriptor 0, which belongs to the whole process.
  EXPECT_NE(fcntl(0, F_GETFD), -1) << "standard input stays open";
  EXPECT_EQ(get_screen_fpin(screen), own);
  kill_screen(screen);
  EXPECT_EQ(get_screen_alive(screen), 0);
  EXPECT_EQ(screen_is_valid(screen), 0);
  EXPECT_EQ(get_screen_fdout(screen), -1);
  EXPECT_EQ(get_screen_window_list(screen), -1);
  // Killing a screen does not delete its windows. They stay, with -1 in place of a screen number.
  EXPECT_EQ(get_window_screennum(shown), -1) << "its window is hidden";
  EXPECT_NE(fcntl(1, F_GETFD), -1) << "standard output stays open";
  // fcntl fails on a closed descriptor, which makes it a cheap test of whether one is still open.
  EXPECT_EQ(fcntl(own_fd, F_GETFD), -1) << "its own stream is closed";
  EXPECT_EQ(said.back(), "*** The screen is now dead.");
}

// A number that belongs to no screen gets the same answer as -1, the hidden screen. Comparing the
// whole list shows that each refusal says exactly one line.
TEST_F(ScreenTest, KillRefusals) {
  struct Case {
    int screen;
    const char *says;
  } cases[] = {
      {main_screen, "*** You may not kill the main screen"},
      {-1, "*** You may not kill the hidden screen."},
      {9999, "*** You may not kill the hidden screen."},
  };
  for (const Case &c : cases) {
    said.clear();
    kill_screen(c.screen);
    EXPECT_EQ(said, std::vector<std::string>{c.says}) << c.screen;
  }
  EXPECT_EQ(screen_is_valid(main_screen), 1);
}

// Numbers are handed out again, so a screen number kept after a kill may later mean another
// screen. The new owner must not inherit the old input window or slots.
TEST_F(ScreenTest, ADeadEntryIsReusedWithItsNumber) {
  int first = extra_screen();
  kill_screen(first);
  int second = extra_screen();
  EXPECT_EQ(second, first);
  EXPECT_EQ(screen_is_valid(second), 1);
  EXPECT_EQ(get_screen_input_window(second), -1);
  EXPECT_EQ(screen_window_find(second, 5), -1) << "the slots start empty again";
  kill_screen(second);
}

TEST_F(ScreenTest, Traversal) {
  int extra = extra_screen();
  std::vector<int> seen;
  // The cursor starts at 0 and is set to each screen's number in turn; the loop ends when the call
  // returns 0.
  for (int cursor = 0; traverse_all_screens(&cursor);) seen.push_back(cursor);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), main_screen);
  EXPECT_EQ(seen.back(), extra);
  EXPECT_EQ(get_screen_prev(main_screen), -1);
  EXPECT_EQ(get_screen_next(extra), -1);
  EXPECT_EQ(get_screen_next(get_screen_prev(extra)), extra);
  // An unknown number ends the walk instead of restarting it, and the getters answer -1 or null
  // for such a screen.
  int nowhere = 9999;
  EXPECT_EQ(traverse_all_screens(&nowhere), 0);
  EXPECT_EQ(get_screen_columns(9999), -1);
  EXPECT_EQ(get_screen_input_line(-1), nullptr);
  kill_screen(extra);
}

// The steps build on each other, so their order matters. Placing window 5 at 2 in {5, 1, 7, 4}
// first takes it out, leaving {1, 7, 4}, and then inserts it at index 2: {1, 7, 5, 4}. Position
// 900 lies past the end, so window 1 is simply put last.
TEST_F(ScreenTest, WindowSlots) {
  int s = extra_screen();
  struct Step {
    const char *what;
    int (*op)(int screen);
    int result;
    std::vector<int> slots;
  } steps[] = {
      {"add first", [](int sc) { return screen_add_window_first(sc, 1); }, 1, {1}},
      {"add last", [](int sc) { return screen_add_window_last(sc, 3); }, 1, {1, 3}},
      {"add before", [](int sc) { return screen_add_window_before(sc, 3, 2); }, 1, {1, 2, 3}},
      {"add after", [](int sc) { return screen_add_window_after(sc, 3, 4); }, 1, {1, 2, 3, 4}},
      {"add first again",
       [](int sc) { return screen_add_window_first(sc, 5); },
       1,
       {5, 1, 2, 3, 4}},
      {"before an absent window",
       [](int sc) { return screen_add_window_before(sc, 42, 6); },
       0,
       {5, 1, 2, 3, 4}},
      {"remove from the middle",
       [](int sc) { return screen_remove_window(sc, 2); },
       1,
       {5, 1, 3, 4}},
      {"swap", [](int sc) { return screen_window_swap(sc, 3, 7); }, 1, {5, 1, 7, 4}},
      {"swap an absent window",
       [](int sc) { return screen_window_swap(sc, 3, 8); },
       0,
       {5, 1, 7, 4}},
      {"place at 2", [](int sc) { return screen_window_place(sc, 2, 5); }, 0, {1, 7, 5, 4}},
      {"place past the end",
       [](int sc) { return screen_window_place(sc, 900, 1); },
       0,
       {7, 5, 4, 1}},
      {"place at 0", [](int sc) { return screen_window_place(sc, 0, 4); }, -1, {7, 5, 4, 1}},
      {"place at 1001", [](int sc) { return screen_window_place(sc, 1001, 4); }, -1, {7, 5, 4, 1}},
      {"find", [](int sc) { return screen_window_find(sc, 4); }, 2, {7, 5, 4, 1}},
      {"find absent", [](int sc) { return screen_window_find(sc, 2); }, -1, {7, 5, 4, 1}},
      {"prev", [](int sc) { return screen_get_window_prev(sc, 5); }, 7, {7, 5, 4, 1}},
      {"prev of the top", [](int sc) { return screen_get_window_prev(sc, 7); }, -1, {7, 5, 4, 1}},
      {"next", [](int sc) { return screen_get_window_next(sc, 4); }, 1, {7, 5, 4, 1}},
      {"next of the bottom",
       [](int sc) { return screen_get_window_next(sc, 1); },
       -1,
       {7, 5, 4, 1}},
      {"no screen", [](int) { return screen_add_window_first(9999, 3); }, 0, {7, 5, 4, 1}},
  };
  // The slots are compared after refused operations and plain lookups too, so one that fails
  // halfway or changes something is caught.
  for (const Step &step : steps) {
    EXPECT_EQ(step.op(s), step.result) << step.what;
    EXPECT_EQ(slots(s), step.slots) << step.what;
  }

  said.clear();
  EXPECT_EQ(screen_window_dump(s), 1);
  // A heading and one line for each of the four used slots, so said[1] is location 0 and said[4]
  // is location 3.
  ASSERT_EQ(said.size(), 5u);
  EXPECT_EQ(said[1], "Screen " + std::to_string(s) + ", location 0, window 7");
  EXPECT_EQ(said[4], "Screen " + std::to_string(s) + ", location 3, window 1");
  EXPECT_EQ(screen_window_dump(9999), -1);
  kill_screen(s);
}

TEST_F(ScreenTest, FullSlotsRefuseMore) {
  int s = extra_screen();
  // Filling from the end puts window w at index w - 1, which the search for the last window below
  // relies on.
  for (int w = 1; w <= kScreenWindowSlots; w++) ASSERT_EQ(screen_add_window_last(s, w), 1);
  EXPECT_EQ(screen_add_window_first(s, 2000), 0);
  EXPECT_EQ(screen_add_window_last(s, 2000), 0);
  // Making room moves the later slots down by one. In a full table the last window would drop out,
  // so the call has to refuse.
  EXPECT_EQ(screen_windows_make_room_at(s, 10), 0);
  // The last window is still in its place, so the three refused calls above moved nothing over it.
  EXPECT_EQ(screen_window_find(s, kScreenWindowSlots), kScreenWindowSlots - 1);
  EXPECT_EQ(screen_window_find(s, 2000), -1);
  for (int w = 1; w <= kScreenWindowSlots; w++) screen_remove_window(s, w);
  kill_screen(s);
}

}  // namespace
