// Signal names.
#include "signal_names.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

class SignalNames : public testing::Test {
 protected:
  // Runs before each test, so no lookup depends on which test went first.
  void SetUp() override { init_signal_names(); }
};

TEST_F(SignalNames, NamesAndNumbers) {
  struct Case {
    int number;
    const char *name;
  } cases[] = {
      {SIGHUP, "HUP"},     {SIGINT, "INT"},     {SIGKILL, "KILL"}, {SIGSEGV, "SEGV"},
      {SIGCHLD, "CHLD"},   {SIGWINCH, "WINCH"}, {SIGUSR1, "USR1"}, {SIGPOLL, "POLL"},
      {SIGRTMIN, "RTMIN"}, {SIGRTMAX, "RTMAX"}, {SIGXFSZ, "XFSZ"}, {SIGTERM, "TERM"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(get_signal_name(c.number), c.name) << c.number;
    EXPECT_EQ(get_signal_by_name(c.name), c.number) << c.name;
  }
}

TEST_F(SignalNames, UnnamedAndUnknown) {
  // SIGRTMIN + 1 has no name of its own, so the number follows "SIG". The text is built at run
  // time because glibc computes SIGRTMIN by a call; where it gives 34, this expects "SIG35".
  EXPECT_STREQ(get_signal_name(SIGRTMIN + 1), ("SIG" + std::to_string(SIGRTMIN + 1)).c_str());
  EXPECT_STREQ(get_signal_name(0), "SIG0");
  EXPECT_STREQ(get_signal_name(200), "SIG200");
  struct Case {
    const char *name;
    int number;
  } cases[] = {
      {"int", SIGINT}, {"Term", SIGTERM}, {"SIGINT", -1}, {"", -1}, {"NOSUCH", -1}, {"STKFLT", -1},
  };
  for (const Case &c : cases) EXPECT_EQ(get_signal_by_name(c.name), c.number) << c.name;
  // The valid numbers checked are 1, SIGINT and 64; the neighbours just outside, 0 and 65, are
  // refused.
  struct Valid {
    int number;
    int valid;
  } valid[] = {{0, 0}, {1, 1}, {SIGINT, 1}, {64, 1}, {65, 0}, {-1, 0}};
  for (const Valid &v : valid) EXPECT_EQ(is_signal_valid(v.number), v.valid) << v.number;
}

}  // namespace
