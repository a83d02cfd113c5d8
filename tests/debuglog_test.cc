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
#include "irc.h"
#include "panic.h"
#include "runtime_stack.h"
#include "server.h"
#include "statement.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"
#include "words.h"
#include "xdebug.h"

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
      {"PRIVMSG NickServ :REGISTER hunter2 joe@example.net", 1},
      {"/msg NickServ GHOST joe hunter2", 1},
      {"/ns ghost joe hunter2", 1},
      {"NICKSERV IDENTIFY joe hunter2", 1},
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

TEST_F(DebuglogTest, TheFileIsReadableByItsOwnerOnly) {
  mode_t old_mask = umask(022);
  debuglog_command("ON");
  debuglog_command("OFF");
  struct stat made;
  ASSERT_EQ(stat("debug.log", &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  // A file left readable by an older run is narrowed before anything is added.
  ASSERT_EQ(chmod("debug.log", 0644), 0);
  debuglog_command("ON");
  ASSERT_EQ(stat("debug.log", &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  umask(old_mask);
}

// OPER's stand-in takes its words off the line as the real one does; every trace is on.
void oper_standin(const char *, char *args, const char *) {
  char *rest = args;
  while (universal_next_arg_count(rest, &rest, 1, 1, 1, "\"")) {
  }
}

TEST_F(DebuglogTest, TracesOfASecretStatementStayOffTheFileAndTheScreen) {
  if (!is_var_builtin("DEBUG")) init_variables_stage1();
  add_builtin_cmd_alias("OPER", oper_standin);
  ASSERT_GE(make_local_stack("LT_SECRET"), 1);
  debuglog_command("ON");
  int saved_debug = x_debug;
  x_debug = 0x0FFFFFFF;  // -x
  set_var_value(DEBUG_VAR, "7", 0);
  std::string shown = stdout_of([] {
    parse_statement("/oper op hunter2", 1, "");
    parse_statement("/oper $0 $1", 1, "op hunter2");
    parse_statement("/msg NickServ IDENTIFY hunter2", 1, "");
    add_servers("irc.example.net:6667:hunter2", nullptr);
  });
  set_var_value(DEBUG_VAR, "0", 0);
  x_debug = saved_debug;
  destroy_local_stack();
  delete_builtin_command("OPER");
  debuglog_command("OFF");

  std::ifstream file(dir_ + "/debug.log");
  std::stringstream written;
  written << file.rdbuf();
  EXPECT_FALSE(contains(written.str(), "hunter2")) << written.str();
  EXPECT_FALSE(contains(shown, "hunter2")) << shown;
}

}  // namespace
