// The main loop: due timers, nesting, the recursion guard, panics and deferred commands.
#include "mainloop.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "irc.h"
#include "panic.h"
#include "signals.h"
#include "statement.h"
#include "timer.h"
#include "xdebug.h"

namespace {

// Drives io() with a fake clock and one-shot timers, so that a pass always has something due and
// returns at once. make_due() adds a timer and moves fake_now past it; the next io() call runs the
// callback, which records the run, panics or calls io() again to nest. The callbacks report
// through globals, and SetUp() resets the clock, ran and nest_calls, while nest_target is set by
// each test that nests. Tests that go deep run in child processes, because the recursion guard
// keeps its marks for the life of the process.
struct timeval fake_now;
void fake_clock(struct timeval *tv) {
  *tv = fake_now;
}

// Every pass below finds an overdue timer, so the wait never blocks.
void make_due(TimerCallback callback, const char *ref = "") {
  add_timer(0, ref, 0, 1, callback, nullptr, nullptr, kGeneralTimer, -1, 0, 0);
  // Has to follow add_timer(): the timer is set by the old time and is overdue by the new one.
  fake_now.tv_sec++;
}

std::vector<std::string> ran;
int note(void *) {
  ran.push_back("ran");
  return 0;
}

int nest_target = 0;
int nest_calls = 0;
int nest(void *) {
  // The last call returns without nesting, so the number of passes equals nest_target. With 10,
  // the outer pass makes call 1, calls 1 to 9 each open another pass, and call 10 ends it at level
  // 10.
  if (++nest_calls >= nest_target) return 0;
  make_due(nest);
  io("nest");
  return 0;
}

int boom(void *) {
  panic(1, "boom");
}

// Starts at -1 so that a callback that never ran differs from one that saw the flag cleared (0).
int defer_seen_inside = -1;
int defer_then_nest(void *) {
  need_defered_commands = 1;
  make_due(note);
  io("inner");
  // Read after the inner pass has returned: still 1 means that pass left the deferred commands
  // alone.
  defer_seen_inside = need_defered_commands;
  return 0;
}

class MainLoopTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_clock_ = timer_clock;
    timer_clock = fake_clock;
    fake_now = {5000, 0};
    ran.clear();
    nest_calls = 0;
  }
  void TearDown() override { timer_clock = saved_clock_; }

 private:
  void (*saved_clock_)(struct timeval *) = nullptr;
};

// Runs a nest of passes `depth` deep and returns what the loop printed.
std::string nest_output(int depth) {
  nest_target = depth;
  make_due(nest);
  testing::internal::CaptureStdout();
  io("outer");
  return testing::internal::GetCapturedStdout();
}

TEST_F(MainLoopTest, RunsDueTimers) {
  make_due(note);
  io("test");
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_EQ(timer_exists("0"), 0);
}

// The guard's marks live for the whole process, so each nest runs in a child of its own.
TEST_F(MainLoopTest, RecursionWarningsEveryFiveLevels) {
  // Level 5 is the outer pass plus four nested ones, and the trace names the innermost first.
  // Levels 6 and 9 must stay silent.
  EXPECT_EXIT(
      {
        std::string said = nest_output(10);
        bool ok =
            said.find("io's recursion level is [5],  [nest]<-[nest]<-[nest]<-[nest]<-[outer]") !=
                std::string::npos &&
            said.find("io's recursion level is [10],") != std::string::npos &&
            said.find("io's recursion level is [6]") == std::string::npos &&
            said.find("io's recursion level is [9]") == std::string::npos;
        if (!ok) fputs(said.c_str(), stderr);
        exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(MainLoopTest, FiftyLevelsPanicAndTheNextPassIsLevelOne) {
  // The target of 60 is never reached. Levels 1 to 49 run one timer each and level 50 panics
  // before running its own, hence 49 calls. Level 1 gives no recursion warning, so wait tracing is
  // switched on to show the level of the next pass. Exit codes 1 and 2 tell which half failed.
  EXPECT_EXIT(
      {
        nest_target = 60;
        make_due(nest);
        testing::internal::CaptureStdout();
        bool completed = panic_recovery_point([] { io("outer"); });
        testing::internal::GetCapturedStdout();
        if (completed || nest_calls != 49) exit(1);  // the pass at level 50 runs nothing
        system_reset = 1;
        x_debug |= kXdebugWaits;
        make_due(note);
        testing::internal::CaptureStdout();
        io("after");
        std::string said = testing::internal::GetCapturedStdout();
        exit(said.find("to level [1] from [after]") != std::string::npos ? 0 : 2);
      },
      testing::ExitedWithCode(0), "Ahoy there matey!  Abandon ship!");
}

TEST_F(MainLoopTest, PanicInATimerReturnsToTheLoop) {
  make_due(boom, "boom");
  testing::internal::CaptureStderr();
  // False means the panic left the lambda early instead of letting io() return.
  bool completed = panic_recovery_point([] { io("test"); });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(completed);
  EXPECT_NE(err.find("boom"), std::string::npos);
  system_reset = 1;

  // The timer is gone although its callback never returned, so the next pass does not run into the
  // same panic.
  EXPECT_EQ(timer_exists("boom"), 0);
  make_due(note);
  io("test");
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(MainLoopTest, DeferredCommandsRunOnlyInTheOutermostPass) {
  make_due(defer_then_nest);
  io("outer");
  EXPECT_EQ(defer_seen_inside, 1);
  EXPECT_EQ(need_defered_commands, 0);
}

TEST_F(MainLoopTest, CaughtSignalsAreReportedAndCleared) {
  ASSERT_EQ(init_signals(), -1);  // SIGKILL and SIGSTOP cannot be caught
  raise(SIGUSR1);
  raise(SIGUSR1);
  // Catching a signal only counts it; the report and the reset to zero wait for the next pass of
  // the loop.
  EXPECT_EQ(signals_caught[SIGUSR1], 2);
  make_due(note);
  io("test");
  EXPECT_EQ(signals_caught[SIGUSR1], 0);
  EXPECT_EQ(signals_caught[0], 0);
}

}  // namespace
