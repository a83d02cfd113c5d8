// DEBUGLOG and the lines it writes to "debug.log", passwords kept out of them.
#include "debuglog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "panic.h"

namespace {

// Runs DEBUGLOG and returns what it printed.
std::string debuglog_command(const char *args) {
  char *copy = nullptr;
  malloc_strcpy(&copy, args);
  testing::internal::CaptureStdout();
  debuglogcmd("DEBUGLOG", copy, nullptr);
  new_free(&copy);
  return testing::internal::GetCapturedStdout();
}

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// Each test works in a directory of its own, where debug.log is created.
class DebuglogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(home_, sizeof home_), nullptr);
    char pattern[] = "/tmp/debuglog_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    debuglog_command("OFF");
    ASSERT_EQ(chdir(home_), 0);
    std::string cleanup = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cleanup.c_str()), 0);
  }
  // The lines of debug.log with their time stamps checked and taken off, leaving out the traces
  // of the word scanner, which logs the words that DEBUGLOG itself takes.
  std::vector<std::string> log_lines() {
    std::ifstream file(dir_ + "/debug.log");
    std::vector<std::string> lines;
    static const std::regex stamp(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.0\d{3}\] (.*)$)");
    for (std::string line; std::getline(file, line);) {
      std::smatch match;
      EXPECT_TRUE(std::regex_match(line, match, stamp)) << line;
      std::string text = match.size() > 1 ? match[1].str() : line;
      if (text.rfind(">>>> universal_next_arg_count:", 0) != 0) lines.push_back(text);
    }
    return lines;
  }
  char home_[PATH_MAX];
  std::string dir_;
};

TEST_F(DebuglogTest, OnAndOffFrameTheTimeStampedLines) {
  EXPECT_EQ(debuglog("before %d", 1), -1);
  EXPECT_TRUE(contains(debuglog_command(""), "Debug log is OFF\n"));
  EXPECT_EQ(debuglog_command("oN"), "");
  EXPECT_TRUE(contains(debuglog_command(""), "Debug log is ON (debug.log)\n"));
  EXPECT_EQ(debuglog("value %d of [%s]", 42, "x"), 0);
  // Written and flushed at once: the file is complete while the log is still open.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"Log file opened", "value 42 of [x]"}));
  EXPECT_TRUE(contains(debuglog_command("Off"), "Debug log is OFF\n"));
  EXPECT_EQ(debuglogf, nullptr);
  EXPECT_EQ(debuglog("after"), -1);
  EXPECT_EQ(log_lines(),
            (std::vector<std::string>{"Log file opened", "value 42 of [x]", "Log file closed"}));

  // Appends to what is there.
  debuglog_command("ON");
  EXPECT_EQ(log_lines().size(), 4u);
}

TEST_F(DebuglogTest, SecondOnKeepsOneStream) {
  debuglog_command("ON");
  FILE *first = debuglogf;
  std::string shown = debuglog_command("ON");
  EXPECT_TRUE(contains(shown, "Debug log is ON\n")) << shown;
  EXPECT_FALSE(contains(shown, "(debug.log)"));
  EXPECT_EQ(debuglogf, first);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"Log file opened"}));
  EXPECT_EQ(debuglog_command("maybe"), "");
  EXPECT_EQ(debuglogf, first);
}

TEST_F(DebuglogTest, OpenFailureIsYelled) {
  ASSERT_EQ(mkdir("debug.log", 0700), 0);
  EXPECT_TRUE(contains(debuglog_command("ON"), "Cannot open debug.log. help!\n"));
  EXPECT_EQ(debuglogf, nullptr);
  EXPECT_EQ(debuglog("lost"), -1);
}

TEST_F(DebuglogTest, PasswordsNeverReachTheFile) {
  struct Case {
    const char *line;
    int secret;
  } cases[] = {
      {"PASS hunter2", 1},
      {"OPER joe hunter2", 1},
      {"PRIVMSG NickServ :IDENTIFY hunter2", 1},
      {"/msg nickserv identify hunter2", 1},
      {"/quote pass hunter2", 1},
      {"/encrypt joe hunter2", 1},
      {">>>> universal_next_arg_count: real_move_to_abs_word: str [oper joe hunter2] *new_ptr "
       "[joe hunter2]",
       1},
      {"PRIVMSG #chan :hello there", 0},
      {"the operator sets a password", 0},
      {"JOIN #passage", 0},
      {"", 0},
  };
  debuglog_command("ON");
  std::vector<std::string> kept = {"Log file opened"};
  for (const Case &c : cases) {
    EXPECT_EQ(debuglog_line_has_secret(c.line), c.secret) << c.line;
    EXPECT_EQ(debuglog("%s", c.line), 0);
    if (!c.secret) kept.push_back(c.line);
  }
  EXPECT_EQ(debuglog_line_has_secret(nullptr), 0);

  // A prompt answer or an OPER argument carries no keyword: the caller holds the log around it.
  debuglog_hold_secret();
  debuglog_hold_secret();
  EXPECT_EQ(debuglog("str [hunter2]"), 0);
  debuglog_release_secret();
  EXPECT_EQ(debuglog("str [hunter2] *new_ptr []"), 0);
  debuglog_release_secret();
  EXPECT_EQ(debuglog("after the answer"), 0);
  kept.push_back("after the answer");

  EXPECT_EQ(log_lines(), kept);
  EXPECT_FALSE(panic_recovery_point([] { debuglog_release_secret(); }));
}

}  // namespace
