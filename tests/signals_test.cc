// Signal counting, deferred running of registered functions, and restart semantics, with real
// signals raised at this process.
#include "signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace {

std::vector<int> calls;
void record_call(int sig) {
  calls.push_back(sig);
}
void exit_with_seven(int) {
  _exit(7);
}
void do_nothing(int) {}
void say_last_words() {
  static const char kWords[] = "last words\n";
  ssize_t ignored = write(2, kWords, sizeof kWords - 1);
  (void)ignored;
}

// Busy for up to a minute without ever looking at the signals, as a long builtin is; then exits
// with 3.
[[noreturn]] void hold_the_thread() {
  auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < end) {
  }
  _exit(3);
}

bool wake_fd_readable() {
  struct pollfd pfd = {signals_wake_fd(), POLLIN, 0};
  return poll(&pfd, 1, 0) == 1;
}

// Puts back every action the tests replace, so that the rest of the binary runs as before.
class SignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int sig = 1; sig < 64; sig++) sigaction(sig, nullptr, &saved_[sig]);
    calls.clear();
    ASSERT_EQ(init_signals(), -1);  // SIGKILL and SIGSTOP always refuse
  }
  void TearDown() override {
    for (int sig = 1; sig < 64; sig++) sigaction(sig, &saved_[sig], nullptr);
  }
  struct sigaction saved_[64] = {};
};

TEST_F(SignalsTest, EveryDeliveryIsCountedWithoutAFunction) {
  for (int sig : {SIGUSR1, SIGUSR2, SIGHUP, SIGTERM, SIGINT, SIGCHLD, SIGALRM, SIGPIPE, SIGQUIT}) {
    SCOPED_TRACE(sig);
    signals_caught[0] = 0;
    raise(sig);
    raise(sig);
    EXPECT_EQ(signals_caught[0], 1);
    EXPECT_EQ(signals_caught[sig], 2);
  }
  EXPECT_EQ(signals_caught[SIGWINCH], 0);
}

TEST_F(SignalsTest, RegisteredFunctionRunsOnlyFromTheMainLoop) {
  EXPECT_EQ(my_signal(SIGUSR1, record_call), nullptr);
  raise(SIGUSR1);
  raise(SIGUSR1);
  EXPECT_TRUE(calls.empty());  // nothing ran inside the handler
  EXPECT_EQ(signals_caught[SIGUSR1], 2);
  EXPECT_TRUE(wake_fd_readable());

  signals_run_pending();
  EXPECT_EQ(calls, (std::vector<int>{SIGUSR1, SIGUSR1}));
  EXPECT_FALSE(wake_fd_readable());
  EXPECT_EQ(signals_caught[SIGUSR1], 2);  // the counts are the main loop's to report

  signals_run_pending();
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(SignalsTest, IgnoringReturnsThePreviousFunctionAndStopsCounting) {
  my_signal(SIGUSR2, record_call);
  raise(SIGUSR2);  // pending when the registration goes
  EXPECT_EQ(my_signal(SIGUSR2, SIG_IGN), record_call);
  raise(SIGUSR2);
  signals_run_pending();
  EXPECT_EQ(signals_caught[SIGUSR2], 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(my_signal(SIGUSR2, record_call), nullptr);
  EXPECT_EQ(my_signal(0, record_call), nullptr);
  EXPECT_EQ(my_signal(64, record_call), nullptr);
}

TEST_F(SignalsTest, BlockedSignalArrivesWhenUnblocked) {
  block_signal(SIGUSR1);
  raise(SIGUSR1);
  EXPECT_EQ(signals_caught[SIGUSR1], 0);
  unblock_signal(SIGUSR1);
  EXPECT_EQ(signals_caught[SIGUSR1], 1);
}

// SIGINT and SIGALRM must break a blocking call (the main loop's wait); other signals must not.
TEST_F(SignalsTest, OnlyInterruptAndAlarmBreakABlockingCall) {
  struct Case {
    int sig;
    bool interrupts;
  } cases[] = {{SIGINT, true}, {SIGALRM, true}, {SIGCHLD, false}, {SIGUSR1, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sig);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pthread_t reader = pthread_self();
    // Signals keep coming for a while, so that one lands inside read() however the threads run.
    std::thread sender([&] {
      for (int i = 0; i < 10; i++) {
        pthread_kill(reader, c.sig);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      EXPECT_EQ(write(fds[1], "x", 1), 1);
    });
    char byte;
    ssize_t got = read(fds[0], &byte, 1);
    int error = errno;
    sender.join();
    if (c.interrupts) {
      EXPECT_EQ(got, -1);
      EXPECT_EQ(error, EINTR);
    } else {
      EXPECT_EQ(got, 1);
    }
    EXPECT_GT(signals_caught[c.sig], 0);
    close(fds[0]);
    close(fds[1]);
  }
}

// A fault cannot be deferred: its function runs at once, and the process never resumes.
TEST_F(SignalsTest, FaultRunsItsFunctionAndEndsTheProcess) {
  EXPECT_EXIT(
      {
        my_signal(SIGSEGV, exit_with_seven);
        raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        my_signal(SIGBUS, do_nothing);
        raise(SIGBUS);
      },
      ::testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(raise(SIGFPE), ::testing::KilledBySignal(SIGFPE), "");
}

// A signal that ends the client, not taken by the engine thread within its grace, ends the
// process after the last words; taken in time, it is left to the function it runs.
TEST_F(SignalsTest, FatalSignalNotTakenInTimeEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, with its own watcher
  EXPECT_EXIT(
      {
        my_signal(SIGTERM, record_call);
        set_fatal_signal(SIGTERM, say_last_words);
        raise(SIGTERM);
        hold_the_thread();
      },
      ::testing::ExitedWithCode(1), "last words");
  EXPECT_EXIT(
      {
        my_signal(SIGHUP, record_call);
        set_fatal_signal(SIGHUP, say_last_words);
        raise(SIGHUP);
        signals_run_pending();
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * kFatalSignalGraceMs));
        _exit(calls.size() == 1 ? 5 : 6);
      },
      ::testing::ExitedWithCode(5), "^$");
}

}  // namespace
