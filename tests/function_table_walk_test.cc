// Every row of the built-in function table, called with no arguments and with junk: each name
// answers as a built-in (never as an unknown function), returns, and does not bring the process
// down. The calls run in a temporary directory that is also HOME, so that the file functions
// create and remove only throw-away files; $killpid() and $exec() get junk that can signal and
// start nothing of ours, and the process umask is put back.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "function_table.h"
#include "functions.h"
#include "levels.h"
#include "string_functions.h"
#include "xdebug.h"

namespace {

constexpr unsigned kCallSeconds = 10;  // longer than any call may take: a hang ends the test

const char *calling = "";  // the call in progress, for the hang report

void report_hang(int) {
  const char text[] = "function call did not return: ";
  (void)!write(2, text, sizeof text - 1);
  (void)!write(2, calling, std::strlen(calling));
  (void)!write(2, "\n", 1);
  _exit(1);
}

// Argument texts no function expects: numbers out of range, unbalanced quotes and brackets,
// wildcards, invalid UTF-8, wide characters, huge counts (that a loop must not take as its bound),
// a long word.
std::vector<std::string> junk_arguments() {
  return {
      "",
      "junk",
      "-1 -1 -1",
      "99999999999999999999 0x7fffffff -2147483648 1e308",
      "\"unclosed quote [ { (",
      "* ? # , . @ ! % ~ / \\\\ ^ & +",
      "\xC3\xA9 \xE8\xAA\x9E \xFF\xFE\xC3",
      "3 l . 日本語 🙂x 日本",
      "4611686018427387905",
      "4611686018427387905 4611686018427387905 4611686018427387905 x",
      "1 4611686018427387905 2147483647 ab cd",
      "2147483647 2147483647 2147483647 ab cd",
      "-2147483647 -2147483647 ab cd",
      "GET 0 1 2",
      std::string(5000, 'x'),
  };
}

// The arguments a function gets instead of a junk text, when the junk could act on the process.
std::string harmless(const std::string &name, const std::string &junk) {
  if (name == "KILLPID") return junk.empty() ? "" : "0 not-a-pid";
  if (name == "EXEC") return junk.empty() ? "" : "/nonexistent/zelk-walk-test";
  return junk;
}

class FunctionTableWalk : public StringFunctions {
 protected:
  void SetUp() override {
    StringFunctions::SetUp();
    init_levels();
    old_cwd_ = std::filesystem::current_path();
    char dir[] = "/tmp/zelk-walk-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    std::filesystem::current_path(dir_);
    const char *home = getenv("HOME");
    old_home_ = home ? home : "";
    setenv("HOME", dir, 1);
    old_umask_ = umask(022);
    umask(old_umask_);
    old_alarm_ = signal(SIGALRM, report_hang);
    old_pipe_ = signal(SIGPIPE, SIG_IGN);  // as the client has it: a write to a gone child fails
  }
  void TearDown() override {
    alarm(0);
    signal(SIGALRM, old_alarm_);
    signal(SIGPIPE, old_pipe_);
    umask(old_umask_);
    setenv("HOME", old_home_.c_str(), 1);
    std::filesystem::current_path(old_cwd_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    x_debug = 0;
    StringFunctions::TearDown();
  }

  // Runs NAME(arguments) as a script call would, with XDEBUG UNKNOWN on so that a name without a
  // handler says so; the lines it shows.
  std::vector<std::string> call(const std::string &name, const std::string &arguments) {
    std::string text = name + "(" + arguments + ")";
    calling = text.c_str();
    std::vector<std::string> lines = shown_by([&] {
      x_debug = kXdebugUnknown;
      alarm(kCallSeconds);
      char *result = call_function(text.data(), "");
      alarm(0);
      new_free(&result);
      x_debug = kXdebugUnknown;
    });
    umask(old_umask_);
    return lines;
  }

  std::filesystem::path old_cwd_;
  std::string dir_, old_home_;
  mode_t old_umask_ = 022;
  void (*old_alarm_)(int) = SIG_DFL;
  void (*old_pipe_)(int) = SIG_DFL;
};

TEST_F(FunctionTableWalk, EveryNameAnswersAsABuiltIn) {
  int rows = 0;
  for (const BuiltinFunctionRow *row = built_in_functions; row->name; row++, rows++) {
    SCOPED_TRACE(row->name);
    EXPECT_NE(row->func, nullptr) << "no handler";
    EXPECT_EQ(func_exist(row->name), 1);
    for (const std::string &junk : junk_arguments())
      for (const std::string &line : call(row->name, harmless(row->name, junk)))
        EXPECT_EQ(line.find("Function call to non-existant alias"), std::string::npos) << line;
  }
  EXPECT_GT(rows, 300);
}

}  // namespace
