// Status bars: compiling templates, justifying and filling the line, the STATUS_UPDATE hook,
// held updates, and the status rows as the headless front end's grid shows them.
#include "status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "alloc.h"
#include "channels.h"
#include "display_line.h"
#include "dstring.h"
#include "hook.h"
#include "output_context.h"
#include "pm_test_window.h"
#include "routing.h"
#include "server.h"
#include "server_session.h"
#include "status_expandos.h"
#include "status_test_defaults.h"
#include "systimer.h"
#include "timer.h"
#include "window_test_screen.h"

namespace {

// Tests status bars in two ways. Template rules are checked on the string that oneoff() returns
// for a window, while the other tests mostly set the format variables, update the windows and read
// the bar's row from the headless 80-column grid. Clock tests put a time in fake_now, which
// fake_clock reports once it is installed as timer_clock, and call reset_clock before updating.
// The fixture restores the clock and the variables after each test, but a test that makes servers
// or channels removes them itself.
struct timeval fake_now;
// Time stands still between assignments to fake_now, so a bar cannot change minute in the middle
// of a test.
void fake_clock(struct timeval *tv) {
  *tv = fake_now;
}

// A grid row as UTF-8, empty cells as blanks.
std::string grid_row(int row) {
  std::string text;
  for (int col = 0; col < the_screen.cols; col++) {
    uint32_t cp = PmTestWindow::cell(col, row).cp;
    text += cp ? static_cast<char>(cp) : ' ';
  }
  return text;
}

// Frees only the converted copy; the normalised string stays with the caller.
std::string plain(const char *normalised) {
  char *text = normalized_string_to_plain_text(normalised);
  std::string out = text;
  new_free(&text);
  return out;
}

class StatusTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    saved_clock_ = timer_clock;
    // With UTC fixed, 13:05 in fake_now is shown as 01:05PM whatever the machine's zone. tzset
    // makes the C library pick up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    // The permission is global and one test switches it off, so each test starts with it on.
    permit_status_update(1);
  }
  void TearDown() override {
    timer_clock = saved_clock_;
    restore_status_variables();
    WindowScreenTest::TearDown();
  }

  // $status_oneoff() of the template on the window, as plain text.
  static std::string oneoff(int window, const std::string &tmpl) {
    // Unlike a trimmed comparison, this keeps the fill, so an expected text must account for all
    // 80 columns.
    std::string input = std::to_string(win(window)->user_refnum) + " " + tmpl;
    char *line = function_status_oneoff(input.data());
    std::string out = plain(line);
    new_free(&line);
    return out;
  }

  static void set(int var, const char *value) { set_var_value(var, value, 0); }

  // As a member it exists before SetUp makes windows and outlives TearDown.
  PmTestWindow terminal_{80, 25};

 private:
  void (*saved_clock_)(struct timeval *) = nullptr;
};

TEST_F(StatusTest, WindowWithoutServerShowsTheDefaultBar) {
  timer_clock = fake_clock;
  // Subtracting the remainder of 86400 gives midnight UTC: 1700000000 - 80000 = 1699920000. Adding
  // 13 hours and 5 minutes then gives 13:05 on that day.
  fake_now = {1700000000 - 1700000000 % 86400 + 13 * 3600 + 5 * 60, 0};
  // Called after fake_now is set, so that the clock text is taken from the new time.
  reset_clock(nullptr);
  int w = new_window(screen);
  update_all_windows();
  int row = win(w)->bottom;
  std::string text =
      " 01:05PM [1] <invalid server>No Server  ZELK5 -- Visit the README for help";
  text.resize(80, ' ');  // the bar's fill
  EXPECT_EQ(grid_row(row), text);
  // The whole row is a status bar in reverse video, the fill included.
  for (int col : {0, 40, 79}) {
    EXPECT_TRUE(PmTestWindow::cell(col, row).attr & kAttrStatus) << col;
    EXPECT_TRUE(PmTestWindow::cell(col, row).attr & kAttrReverse) << col;
  }
  // The window's top row must lack the attribute, otherwise the checks above would also pass if it
  // were set on the whole screen.
  EXPECT_FALSE(PmTestWindow::cell(0, win(w)->top).attr & kAttrStatus);
}

// The default bar of a window on a channel where we are operator: nickname with its mark and user
// modes, the channel and its modes; the server's name is left out while it is the only one.
TEST_F(StatusTest, ChannelWindowShowsTheDefaultBar) {
  timer_clock = fake_clock;
  fake_now = {1700000000 - 1700000000 % 86400 + 13 * 3600 + 5 * 60, 0};
  reset_clock(nullptr);
  int w = new_window(screen);
  int server = str_to_newserv("irc.example.net");
  set_window_server(w, server);
  accept_server_nickname(server, "me");
  update_user_mode(server, "+i");
  // The channel calls that follow are made with this server as the current one; it is set back to
  // -2 at the end.
  from_server = server;
  add_channel("#zelk", server);
  add_to_channel("#zelk", "@me", server, 0, 0, 0, 0);
  update_channel_mode("#zelk", "+nt");
  int saved_connected = connected_to_server;
  connected_to_server = 1;  // what the server check counts for one server with a window
  update_all_status();
  update_all_windows();
  std::string text =
      " 01:05PM [1] @me (+i) #zelk (+nt)  ZELK5 -- Visit the README for help";
  text.resize(80, ' ');  // the bar's fill
  EXPECT_EQ(grid_row(win(w)->bottom), text);
  // The fixture does not touch servers or channels, so the test undoes them here, channels before
  // the server list.
  connected_to_server = saved_connected;
  remove_channel(nullptr, 0);
  destroy_server_list();
  from_server = -2;
}

TEST_F(StatusTest, ClockFollowsTheTimer) {
  timer_clock = fake_clock;
  time_t day = 1700000000 - 1700000000 % 86400;
  set(STATUS_FORMAT_VAR, "[%T]");
  int w = new_window(screen);
  // The steps from 5 to 6 and from 6 to 59 each need a new clock text, so a bar that kept the old
  // one would fail.
  for (int minute : {5, 6, 59}) {
    fake_now = {day + 13 * 3600 + minute * 60, 0};
    reset_clock(nullptr);
    update_all_windows();
    char want[32];
    // %T brings its own leading blank, and the second closing bracket is fill: the bar repeats its
    // last character up to the edge.
    snprintf(want, sizeof want, "[ 01:%02dPM]]", minute);
    EXPECT_EQ(grid_row(win(w)->bottom).substr(0, strlen(want)), want);
  }
  set(CLOCK_VAR, "OFF");
  update_all_status();
  update_all_windows();
  // With the clock off %T gives nothing, leaving "[" and "]" and then the fill.
  EXPECT_EQ(grid_row(win(w)->bottom).substr(0, 3), "[]]");
}

TEST_F(StatusTest, CompilingAndFilling) {
  int w = new_window(screen);
  // Each expected text is exactly 80 wide, such as "TEST" plus 76 fill characters. Without a
  // closing brace the "%{" is dropped and "1T" is plain text. The 82 percent signs are 41 pairs
  // that would show one sign each; 40 are shown and blanks fill the other 40 columns.
  struct Case {
    const char *description;
    std::string tmpl;
    bool no_repeat;
    std::string want;
  } cases[] = {
      {"map 1 T", "%{1}T", false, "TEST" + std::string(76, 'T')},
      {"unclosed brace", "%{1T", false, "1T" + std::string(78, 'T')},
      {"right justify fills with the last character", "ab-%>cd", false,
       "ab" + std::string(76, '-') + "cd"},
      {"no repeat fills with blanks", "ab-%>cd", true, "ab-" + std::string(75, ' ') + "cd"},
      {"a tab fills with blanks", "a\t%>z", false, "a" + std::string(78, ' ') + "z"},
      {"unknown expando dropped", "x%jy", false, "xy" + std::string(78, 'y')},
      {"percent at the end ends the template", "x%", false, std::string(80, 'x')},
      {"41 expandos show 40", std::string(82, '%'), true,
       std::string(40, '%') + std::string(40, ' ')},
      {"too wide is cut", std::string(100, 'q'), false, std::string(80, 'q')},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.description);
    set(STATUS_NO_REPEAT_VAR, c.no_repeat ? "ON" : "OFF");
    EXPECT_EQ(oneoff(w, c.tmpl), c.want);
  }
}

TEST_F(StatusTest, OneoffNeedsAWindow) {
  new_window(screen);
  // An unknown window gives an empty string, not null, and the caller still has to free it.
  std::string input = "nosuchwindow %{1}T";
  char *line = function_status_oneoff(input.data());
  EXPECT_STREQ(line, "");
  new_free(&line);
}

TEST_F(StatusTest, DoubleBarTakesFormats1And2) {
  set(STATUS_FORMAT_VAR, "single");
  set(STATUS_FORMAT1_VAR, "first");
  set(STATUS_FORMAT2_VAR, "second%>|");
  build_status(nullptr);
  int w = new_window(screen);
  std::string args = "ON";
  // The option parser takes a pointer to the cursor into a writable buffer, so the string must
  // stay alive during the call.
  char *cursor = args.data();
  windowopt_double(w, &cursor);
  update_all_windows();
  // The first row is 5 + 75 columns. The second is 6 + 73 + 1, where the fill before the
  // right-justified "|" repeats the "d". "single" must appear in neither.
  EXPECT_EQ(grid_row(win(w)->bottom), "first" + std::string(75, 't'));
  EXPECT_EQ(grid_row(win(w)->bottom + 1), "second" + std::string(73, 'd') + "|");
}

TEST_F(StatusTest, UpdateHookOncePerChange) {
  watch_hook(kHookStatusUpdate, "ECHO");
  set(STATUS_FORMAT_VAR, "%U");
  set(STATUS_USER_VAR, "one");
  build_status(nullptr);
  int w = new_window(screen);
  // This first build counts as a change, so it is done and its hook record cleared before counting
  // starts.
  make_status(w, &win(w)->status);
  hooks.clear();
  // The result is 0 when the bar is the same as before and 1 when it changed; the held-updates
  // test also sees -1.
  EXPECT_EQ(make_status(w, &win(w)->status), 0);
  set(STATUS_USER_VAR, "two");
  EXPECT_EQ(make_status(w, &win(w)->status), 1);
  EXPECT_EQ(make_status(w, &win(w)->status), 0);
  ASSERT_EQ(hooks.size(), 1u);
  // The hook gets the text with its fill, hence "twooo" for "two".
  EXPECT_EQ(hooks[0].substr(0, 14), "ECHO 1 0 twooo");
}

TEST_F(StatusTest, HeldUpdatesAreReplayed) {
  set(STATUS_FORMAT_VAR, "%U%>");
  set(STATUS_USER_VAR, "before");
  build_status(nullptr);
  int w = new_window(screen);
  update_all_windows();
  EXPECT_EQ(grid_row(win(w)->bottom).substr(0, 6), "before");

  // The return value is the previous setting, 1 here and 0 when updates are permitted again.
  EXPECT_EQ(permit_status_update(0), 1);
  set(STATUS_USER_VAR, "after");
  update_all_status();
  update_all_windows();
  EXPECT_EQ(make_status(w, &win(w)->status), -1);
  EXPECT_EQ(grid_row(win(w)->bottom).substr(0, 6), "before");
  EXPECT_GT(defered_status_updates, 0);

  // Permitting updates replays the held ones at once: the row below is new without another call to
  // update_all_windows, and the count is back to 0.
  EXPECT_EQ(permit_status_update(1), 0);
  EXPECT_EQ(defered_status_updates, 0);
  EXPECT_EQ(grid_row(win(w)->bottom).substr(0, 6), "afterr");
}

TEST_F(StatusTest, HiddenWindowsShowTheirActivity) {
  set(STATUS_FORMAT_VAR, "%F|%{1}F%>");
  build_status(nullptr);
  std::vector<int> made = make_windows(3);
  // With all levels in the mask, the message sent below marks a hidden window as notified.
  for (int w : made) mask_set(&win(w)->notify_mask, LEVEL_ALL);
  malloc_strcpy(&win(made[1])->name, "a");
  ASSERT_EQ(hide_window(made[1]), 1);
  ASSERT_EQ(hide_window(made[2]), 1);
  int shown = made[0];
  update_all_windows();
  // Neither map has anything to list yet, so the first bar is the template's own and the second is
  // fill.
  EXPECT_EQ(grid_row(win(shown)->bottom).substr(0, 2), "||");

  for (int w : {made[1], made[2]}) {
    // Routes the output to this one window until the context is popped, which is done in the same
    // pass so that the next window starts from the old routing.
    int context = MESSAGE_SETALL(w, nullptr, LEVEL_OTHER);
    add_to_screen("something happened");
    pop_message_from(context);
  }
  update_all_windows();
  // The invisible list holds the window hidden last first.
  std::string last = std::to_string(win(made[2])->user_refnum);
  // With hidden windows 2 and 3 this reads " (W: 3,2)| (W: 3,a)": map 1 replaces the refnum by the
  // name where there is one.
  std::string want =
      " (W: " + last + "," + std::to_string(win(made[1])->user_refnum) + ")| (W: " + last + ",a)";
  EXPECT_EQ(grid_row(win(shown)->bottom).substr(0, want.size()), want);
}

}  // namespace
