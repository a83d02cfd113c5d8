// CD, SETENV, HOSTNAME, BOTMODE, HOOK, CALL and LICENSE, as the user sees them.
#include "misc_commands.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hook.h"
#include "irc.h"
#include "script_test.h"
#include "vars.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

class MiscCommandsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The working directory belongs to the whole process, so a test that changes it would move the
    // tests after it as well.
    cwd_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(cwd_);
    ScriptTest::TearDown();
  }
  fs::path cwd_;
};

TEST_F(MiscCommandsTest, CdReportsTheSystemErrorAndKeepsTheDirectory) {
  std::string here = fs::current_path().string();
  EXPECT_EQ(run("cd /no/such/directory/here"),
            (Lines{"CD: No such file or directory", "Current directory: " + here}));
  EXPECT_EQ(run("cd ~no_such_user_anywhere/x"),
            (Lines{"CD: ~no_such_user_anywhere/x contains an invalid directory",
                   "Current directory: " + here}));
}

TEST_F(MiscCommandsTest, CdFollowsPathsLongerThanOldLimits) {
  fs::path deep = fs::temp_directory_path() / ("misc_cd_" + std::to_string(getpid()));
  // Twelve names of 30 letters, each with its slash, add 372 characters to the temporary
  // directory's path, while each name stays short enough for a file system.
  for (int i = 0; i < 12; i++) deep /= std::string(30, static_cast<char>('a' + i));
  fs::create_directories(deep);
  ASSERT_GT(deep.string().size(), 300u);
  EXPECT_EQ(run("cd " + deep.string()), (Lines{"Current directory: " + deep.string()}));
  EXPECT_EQ(fs::current_path(), deep);
  // Leaves the tree before it is removed; otherwise the process would stand in a deleted directory
  // and the next current_path() would throw.
  fs::current_path(cwd_);
  fs::remove_all(fs::temp_directory_path() / ("misc_cd_" + std::to_string(getpid())));
}

TEST_F(MiscCommandsTest, SetenvSetsAndRemoves) {
  EXPECT_EQ(run("setenv"), (Lines{"Usage: SETENV [-]<var-name> [<value>]"}));
  run("setenv MC_VAR one two");
  ASSERT_NE(getenv("MC_VAR"), nullptr);
  EXPECT_STREQ(getenv("MC_VAR"), "one two");
  // A name without a value sets an empty variable. Only the leading '-' removes one, so the null
  // check has to come before the text is compared.
  run("setenv MC_VAR");
  ASSERT_NE(getenv("MC_VAR"), nullptr);
  EXPECT_STREQ(getenv("MC_VAR"), "");
  run("setenv -MC_VAR");
  EXPECT_EQ(getenv("MC_VAR"), nullptr);
}

TEST_F(MiscCommandsTest, HostnameShowsTheDefaults) {
  EXPECT_EQ(run("hostname"), (Lines{"Local Host name is (IPv4: <default>, IPv6: <default>)"}));
}

// A fork that fails (a user who may start no process) is reported and the client stays as it was;
// the test runs in a child of its own, which says by its exit status what it saw.
TEST_F(MiscCommandsTest, BotmodeStaysWhenItCannotFork) {
  pid_t test = fork();
  ASSERT_GE(test, 0);
  // A failed EXPECT in the child would never reach the parent, so the exit status carries the
  // result: 10 and 11 mean the setup failed, 12 the wrong report, 13 a changed client, 42 success.
  // _exit skips the exit handlers and stdio buffers copied from the parent.
  if (test == 0) {
    // The process limit does not bind root, so the child gives up root first; otherwise the fork
    // would succeed.
    if (getuid() == 0 && setuid(65534) != 0) _exit(10);
    struct rlimit none = {0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(11);
    dumb_mode = 1;
    int old_input = use_input;
    Lines shown = run("botmode");
    bool said = shown.size() == 1 && shown[0].find("Could not fork to become a bot") == 0;
    _exit(!said ? 12 : use_input != old_input || background ? 13 : 42);
  }
  int status = 0;
  ASSERT_EQ(waitpid(test, &status, 0), test);
  // A child killed by a signal has no exit status to read and fails here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
}

TEST_F(MiscCommandsTest, BotmodeNeedsDumbMode) {
  int old_dumb = dumb_mode, old_input = use_input;
  dumb_mode = 0;
  EXPECT_EQ(run("botmode"), (Lines{"Bot mode can only be entered from Dumb mode."}));
  EXPECT_EQ(use_input, old_input);
  dumb_mode = old_dumb;
}

TEST_F(MiscCommandsTest, HookRaisesTheHookEvent) {
  EXPECT_EQ(run("hook"), (Lines{"Usage: /HOOK [text]"}));
  run("^on ^hook * {echo got [$*]}");
  EXPECT_EQ(run("hook some text"), (Lines{"got [some text]"}));
  // Removes the hook just defined, so that it does not answer in later tests.
  flush_on_hooks();
}

TEST_F(MiscCommandsTest, CallShowsTheFrames) {
  Lines shown = run("call");
  // Three lines are the heading, the closing line and at least one frame between them.
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.front(), "Call stack");
  EXPECT_EQ(shown.back(), "End of call stack");
}

TEST_F(MiscCommandsTest, LicenseIsTheSourceTreesLicence) {
  // Going up twice from this source file gives the top of the source tree, so the test needs the
  // tree to be present at the path it was compiled from.
  std::ifstream file(fs::path(__FILE__).parent_path().parent_path() / "LICENSE");
  ASSERT_TRUE(file);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(run("license"), split_lines(text.str()));
}

}  // namespace
