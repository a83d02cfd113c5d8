// The engine-side glue of the front end: the wake-up channel, the resize request, clicks and
// terminal strings.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "irc.h"
#include "newio.h"
#include "pm_test_window.h"
#include "pmglue.h"
#include "pmstart.h"

namespace {

// The wake-up socket as the engine's screen registers it, for a running engine.
void open_wake_channel() {
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  if (!newio_initialized()) init_newio();
  new_open(fds[0], pm_wake_drain, kIoRead, 1, -1);
  pm_wake_wr = fds[1];
  pm_engine_running = 1;  // the close request goes to a running engine
}

// One pass of the main loop that finds the wake-up socket readable; else the child ends with
// status `otherwise`.
void drain_wake(int otherwise) {
  struct timeval wait = {1, 0};
  if (do_wait(&wait) != 1) _exit(otherwise);
  do_filedesc();
}

// Resize bytes are only drained, and the close request ends the client on the engine's own
// thread. Runs in a child process: ends with status 0 only through the exit routine.
void drain_then_quit() {
  open_wake_channel();
  pm_request_resize();
  pm_request_resize();
  drain_wake(3);
  fputs("resizes drained\n", stderr);
  pm_quit();
  drain_wake(5);
  _exit(6);
}

TEST(PmGlue, WakeDrain) {
  // A fresh process: the descriptor layer may be set up only once, and other tests may have.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(drain_then_quit(), ::testing::ExitedWithCode(0), "resizes drained");
}

// A close request that arrives while the exit routine runs (its scripts may wait in the main
// loop) does not start a second exit routine, which would end the client with status 1.
void quit_while_exiting() {
  open_wake_channel();
  dead = 1;  // as irc_exit sets it
  pm_quit();
  drain_wake(3);
  fputs("the exit routine goes on\n", stderr);
  _exit(0);
}

TEST(PmGlue, ACloseWhileExitingIsNotASecondExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(quit_while_exiting(), ::testing::ExitedWithCode(0), "the exit routine goes on");
}

TEST(PmGlue, RequestResizeAndClick) {
  PmTestWindow win(10, 3);
  need_redraw = 0;
  pm_request_resize();
  EXPECT_EQ(need_redraw, 1) << "no wake channel still sets the flag";
  pm_click(4, 5, 1);
  EXPECT_EQ(pm_last_click_line.load(), 4);
  EXPECT_EQ(pm_last_click_col.load(), 5);
  EXPECT_EQ(tputs_x(nullptr), 0);
  EXPECT_EQ(tputs_x("ok"), 0);
  EXPECT_EQ(PmTestWindow::row_text(0), U"ok........");
}

}  // namespace
