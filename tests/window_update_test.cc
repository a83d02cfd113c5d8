// The window update pass, the server check, and the operations on all windows.
#include "window_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hook.h"
#include "output.h"
#include "panic.h"
#include "server.h"
#include "status.h"
#include "window_test_screen.h"

namespace {

// Checks what a pass of update_all_windows does with the work pending on windows, and then the
// server check and the operations that cover all windows. Tests write window fields directly, run
// one pass or operation, and read the fields back. In update, 2 asks for a status rebuild and 4
// for a status redraw, while a cursor of -1 marks the body for drawing. primary_server is a global
// that several tests change, so the fixture saves and restores it.
class WindowUpdateTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    permit_status_update(1);
    saved_primary = primary_server;
  }
  void TearDown() override {
    primary_server = saved_primary;
    destroy_server_list();
    WindowScreenTest::TearDown();
  }

  static int option(int (*handler)(int, char **), int refnum, const char *text) {
    std::string copy = text;
    // The handler moves this pointer through the copy, which lives until the handler returns. The
    // minus form of an option is a null pointer instead, so tests call the handler directly for
    // it.
    char *args = copy.data();
    return handler(refnum, &args);
  }

 private:
  int saved_primary = -2;
};

TEST_F(WindowUpdateTest, StatusFlagsAfterAPass) {
  struct Case {
    bool visible;
    int before, after;
  } cases[] = {
      {true, 4, 0},       // redraw: drawn in this pass
      {true, 2 | 4, 0},   // rebuild and redraw
      {true, 2, 2},       // rebuild that changed nothing: no action, the flag stays
      {false, 2 | 4, 0},  // a hidden window drops its flags
      {false, 8, 0},
  };
  int shown = new_window(screen);
  int hidden = new_window(-1);
  for (const Case &c : cases) {
    WindowStru *w = win(c.visible ? shown : hidden);
    w->update = static_cast<int16_t>(c.before);
    update_all_windows();
    EXPECT_EQ(w->update, c.after) << (c.visible ? "visible " : "hidden ") << c.before;
    // The case with 2 alone leaves the flag set on the visible window; clearing it keeps it out of
    // the passes for the hidden one.
    w->update = 0;
  }
}

TEST_F(WindowUpdateTest, NestedPassReturnsAtOnceAndLeavesTheNextWindow) {
  int shown = new_window(screen);
  int hidden = new_window(-1);
  // run_command is a plain function pointer, so the lambda can capture nothing and reaches hooks
  // because that is static. The fixture's TearDown puts the old function back.
  hook_outside.run_command = [](const char *, const char *body, const char *args, ArgListT *) {
    hooks.push_back(std::string(body) + " " + args);
    update_all_windows();  // a hook that draws during the pass
  };
  watch_hook(kHookWindowRebuilt, "REBUILT");
  // This makes the pass raise the hook, whose body calls update_all_windows again while the outer
  // pass is still running.
  win(shown)->rebuild_scrollback = 1;
  win(hidden)->update = 2 | 4;

  update_all_windows();
  // A single entry shows that the nested call did not start a second pass, which could have raised
  // the hook again.
  EXPECT_EQ(hooks, (std::vector<std::string>{"REBUILT 1"}));
  EXPECT_EQ(win(shown)->rebuild_scrollback, 0);
  EXPECT_EQ(win(hidden)->update, 2 | 4) << "the window after the nested call waits";

  update_all_windows();
  EXPECT_EQ(win(hidden)->update, 0);
}

TEST_F(WindowUpdateTest, CursorOffTheDisplayIsFatalAndTheNextPassStillRuns) {
  int hidden = new_window(-1);
  // One past display_lines is already out of range and enough to cause the panic.
  win(hidden)->cursor = static_cast<int16_t>(win(hidden)->display_lines + 1);
  EXPECT_FALSE(panic_recovery_point([] { update_all_windows(); }));
  // The cursor has to be put right, or the next pass would panic again. If the pass were still
  // marked as running, it would return at once and update would stay 4.
  win(hidden)->cursor = 0;
  win(hidden)->update = 4;
  update_all_windows();
  EXPECT_EQ(win(hidden)->update, 0) << "a panic does not leave the pass marked as running";
}

TEST_F(WindowUpdateTest, ServerCurrentWindowIsTheOneMadeCurrentLast) {
  std::vector<int> made = make_windows(3);
  // The server numbers need no entry in the server list here, since the lookup compares them with
  // the windows' fields.
  win(made[0])->server = 4;
  win(made[2])->server = 4;
  // Creating a window makes it current, so the third one was current more recently than the first.
  EXPECT_EQ(get_server_current_window(4), made[2]);
  set_screens_current_window(screen, made[0]);
  EXPECT_EQ(get_server_current_window(4), made[0]);
  EXPECT_EQ(get_server_current_window(5), -1);
}

TEST_F(WindowUpdateTest, ChangeWindowServerMovesEveryWindowOfTheServer) {
  watch_hook(kHookWindowServer, "SERVER");
  std::vector<int> made = make_windows(3);
  win(made[0])->server = 0;
  win(made[1])->server = 1;
  win(made[2])->server = 0;
  primary_server = 0;
  change_window_server(0, 3);
  EXPECT_EQ(win(made[0])->server, 3);
  EXPECT_EQ(win(made[1])->server, 1);
  EXPECT_EQ(primary_server, 3);
  // The windows are visited from the top of the screen down, so user refnum 3 comes before 1. The
  // other two numbers are the old and the new server.
  EXPECT_EQ(hooks, (std::vector<std::string>{"SERVER 3 0 3", "SERVER 1 0 3"}));
  // The window that stayed on server 1 is also asked to rebuild its status.
  EXPECT_TRUE(win(made[1])->update & 2);
}

TEST_F(WindowUpdateTest, DisconLeavesTheWindowWithoutServer) {
  watch_hook(kHookWindowServer, "SERVER");
  int refnum = new_window(screen);
  win(refnum)->server = 2;
  EXPECT_EQ(option(windowopt_discon, refnum, ""), refnum);
  EXPECT_EQ(win(refnum)->server, -2);
  EXPECT_EQ(hooks, (std::vector<std::string>{"SERVER 1 2 -2"}));
  windowopt_discon(refnum, nullptr);
  EXPECT_EQ(hooks.size(), 1u) << "the minus form does nothing";
}

TEST_F(WindowUpdateTest, ServerCheckCountsServersWithWindowsAndPicksThePrimary) {
  add_servers("irc.one.example irc.two.example", nullptr);
  ASSERT_EQ(server_list_size(), 2);
  set_server_state(0, SERVER_ACTIVE);
  set_server_state(1, SERVER_ACTIVE);
  int refnum = new_window(screen);
  win(refnum)->server = 1;
  // Without a primary server the check has to choose one. Server 0 is active too but has no
  // window, so it is neither counted nor chosen.
  primary_server = -2;
  window_check_servers();
  EXPECT_EQ(connected_to_server, 1);
  EXPECT_EQ(primary_server, 1) << "the first active server that has a window";
}

TEST_F(WindowUpdateTest, ClearingChoosesVisibleOrHiddenWindows) {
  struct Case {
    int visible, hidden;
    bool shown_cleared, hidden_cleared;
  } cases[] = {
      {1, 0, true, false},
      {0, 1, false, true},
      {1, 1, true, true},
      {0, 0, true, true},
  };
  int shown = new_window(screen);
  int hidden = new_window(-1);
  for (const Case &c : cases) {
    // Both points are reset so that a clearing from the previous case cannot pass for one made by
    // this case.
    win(shown)->clear_point = win(hidden)->clear_point = nullptr;
    // With both arguments 0 nothing is singled out, and the call clears visible and hidden windows
    // just as it does with both set.
    clear_all_windows(c.visible, c.hidden);
    EXPECT_EQ(win(shown)->clear_point != nullptr, c.shown_cleared) << c.visible << c.hidden;
    EXPECT_EQ(win(hidden)->clear_point != nullptr, c.hidden_cleared) << c.visible << c.hidden;
  }
  EXPECT_EQ(win(shown)->scrolling_top_of_display, win(shown)->display_ip);
  EXPECT_EQ(win(shown)->cursor, -1);
}

TEST_F(WindowUpdateTest, RedrawAllWindowsMarksBodiesAndStatus) {
  std::vector<int> made = make_windows(2);
  // The comma keeps both assignments in the loop body, so neither window starts with work pending.
  for (int refnum : made) win(refnum)->cursor = 0, win(refnum)->update = 0;
  redraw_all_windows();
  for (int refnum : made) {
    // The call marks work without doing it: the cursor asks for the body and 4 for the status, and
    // a later pass would draw them.
    EXPECT_EQ(win(refnum)->cursor, -1);
    EXPECT_EQ(win(refnum)->update, 4);
  }
}

// The main screen is the front end's grid: a redraw writes nothing to the process's standard
// output, which is the user's terminal.
TEST_F(WindowUpdateTest, RedrawingTheMainScreenLeavesStandardOutputAlone) {
  make_windows(1);
  testing::internal::CaptureStdout();
  redraw_all_screens();
  // Text still held in stdio's buffer has to be pushed out to count as output.
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
