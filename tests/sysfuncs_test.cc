// The system and process functions: build facts, system names, ids, signals to processes, hook
// serials, the load and output state, and the restriction stand-ins.
#include "sysfuncs.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "alloc.h"
#include "build_info.h"
#include "hook.h"
#include "levels.h"
#include "output_context.h"
#include "script_test.h"
#include "signal_names.h"
#include "vars.h"
#include "version.h"

namespace {

// Calls a handler on a writable copy of input and returns its result.
std::string call(char *(*function)(char *), const std::string &input = "") {
  // The text is copied out before new_free, which releases the handler's string and is given the
  // pointer's address. Handlers that take no argument get the empty default.
  std::string buffer = input;
  char *result = function(buffer.data());
  std::string text = result;
  new_free(&result);
  return text;
}

// Sets up just the tables these handlers read, without the script interpreter; tests that need to
// run statements use SysfuncsScriptTest. There is no TearDown, so a test that changes a variable
// or adds a hook has to undo it itself.
class SysfuncsTest : public testing::Test {
 protected:
  void SetUp() override {
    init_levels();
    init_variables_stage1();
    init_signal_names();
  }
};

TEST_F(SysfuncsTest, InfoKeys) {
  std::string libs = ZELK_INFO_LIBS;
  // The result is a std::string so that literals, macros and program strings can share one table.
  // The Z: rows show that case is ignored and that extra letters after a full key do no harm:
  // LIBSXYZ still finds libs.
  struct Case {
    const char *word;
    std::string result;
  } cases[] = {
      {"c", compile_info},
      {"Commit", compile_info},  // only the first character counts
      {"i", "2170"},
      {"o", "acghilmnsvxz"},
      {"v", "zelk5 3 0 3"},
      {"r", ridiculous_version_name},
      {"s", ZELK_INFO_C_SUM},
      {"w", "1"},
      {"m", "1"},
      {"Z:libs", libs},
      {"z:LIBSXYZ", libs},
      {"Z:cflags", ZELK_INFO_CFLAGS},
      {"Z:config", ZELK_INFO_CONFIGURE_ARGS},
      {"Z:compil", ZELK_INFO_COMPILER_VERSION},
      {"Z:final", ZELK_INFO_FINAL_LINK},
      {"Q", ""},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(call(function_info, c.word), c.result);
  }
  // Written when the build was configured.
  EXPECT_EQ(std::string(compile_info).rfind("Compiled by ", 0), 0u) << compile_info;
  // The "m" row above expects 1 with the old parser off; switching it on must turn the answer to
  // 0. It is switched off again because the setting outlives this test.
  set_var_value(OLD_MATH_PARSER_VAR, "ON", 0);
  EXPECT_EQ(call(function_info, "M"), "0");
  set_var_value(OLD_MATH_PARSER_VAR, "OFF", 0);
}

TEST_F(SysfuncsTest, InfoZIsOneJsonObjectOfTheBuildTexts) {
  for (const char *word : {"Z", "Z:lib", "zebra"}) {  // "Z:lib" is too short for Z:libs
    SCOPED_TRACE(word);
    std::string text = call(function_info, word);
    // rfind with position 0 tests for a prefix. It fixes both the first key and the spacing after
    // the colon, which parsing alone would not notice.
    EXPECT_EQ(text.rfind("{\"configure_args\": \"", 0), 0u) << text;
    cJSON *json = cJSON_Parse(text.c_str());
    // This has to be an ASSERT, since the lines below read through the pointer.
    ASSERT_NE(json, nullptr) << text;
    EXPECT_STREQ(cJSON_GetObjectItem(json, "libs")->valuestring, ZELK_INFO_LIBS);
    EXPECT_STREQ(cJSON_GetObjectItem(json, "cflags")->valuestring, ZELK_INFO_CFLAGS);
    EXPECT_STREQ(cJSON_GetObjectItem(json, "final_link")->valuestring, ZELK_INFO_FINAL_LINK);
    // The strings compared above belong to the parsed tree, so it is freed last.
    cJSON_Delete(json);
  }
}

TEST_F(SysfuncsTest, UnameFormats) {
  struct utsname names;
  ASSERT_EQ(uname(&names), 0);
  std::string all = std::string(names.sysname) + " " + names.nodename + " " + names.release + " " +
                    names.version + " " + names.machine;
  // An empty format means system name and release. A doubled percent gives one, while an unknown
  // letter or a percent at the very end is kept as written.
  struct Case {
    const char *format;
    std::string result;
  } cases[] = {
      {"", std::string(names.sysname) + " " + names.release},
      {"%m on %n", std::string(names.machine) + " on " + names.nodename},
      {"%a", all},
      {"%v", names.version},
      {"100%%", "100%"},
      {"%q", "%q"},
      {"end%", "end%"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(call(function_uname, c.format), c.result);
  }
  // Long output is cut, not refused: 3000 plain characters come back as 2047.
  EXPECT_EQ(call(function_uname, std::string(3000, 'x')).size(), 2047u);
}

TEST_F(SysfuncsTest, ProcessAndUserFacts) {
  setenv("ZELK_SYSFUNCS_TEST", "some value", 1);
  // Clears any value inherited from the environment, so the unset case does not depend on who runs
  // the test.
  unsetenv("ZELK_SYSFUNCS_UNSET");
  // With no script loading, $loadinfo() gives -1 and then three empty fields, which is why its
  // expected text ends in three spaces.
  struct Case {
    char *(*function)(char *);
    const char *input;
    std::string result;
  } cases[] = {
      {function_getenv, "ZELK_SYSFUNCS_TEST", "some value"},
      {function_getenv, "ZELK_SYSFUNCS_UNSET", ""},
      {function_getenv, "", ""},
      {function_pid, "", std::to_string(getpid())},
      {function_ppid, "", std::to_string(getppid())},
      {function_getuid, "", std::to_string(getuid())},
      {function_getgid, "", std::to_string(getgid())},
      {function_getpgrp, "", std::to_string(getpgrp())},
      {function_curcmd, "", ""},
      {function_loadinfo, "", "-1   "},
      {function_execctl, "NOSUCH", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(call(c.function, c.input), c.result);
  }
  // getlogin and ttyname return null when there is no login name or terminal, as under an
  // automated run; the functions must then answer with empty text.
  const char *login = getlogin();
  EXPECT_EQ(call(function_getlogin), login ? login : "");
  const char *tty = ttyname(STDIN_FILENO);
  EXPECT_EQ(call(function_ttyname), tty ? tty : "");
}

TEST_F(SysfuncsTest, OutputInfoNamesTheInnermostContext) {
  // MESSAGE_FROM returns a token that its matching pop needs. With no sender only the level name
  // is given; with one, the name follows it.
  int outer = MESSAGE_FROM(nullptr, LEVEL_OTHER);
  EXPECT_EQ(call(function_outputinfo), "OTHER");
  int inner = MESSAGE_FROM("friend", LEVEL_MSG);
  EXPECT_EQ(call(function_outputinfo), "MSGS friend");
  // Contexts nest, so they are popped in the reverse of the order they were opened.
  pop_message_from(inner);
  pop_message_from(outer);
}

TEST_F(SysfuncsTest, KillpidSignalsLiveProcessesOnly) {
  // Each child takes the default action for TERM back (another test may have installed the
  // engine's counting handler in this process) and says so before it waits.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t children[2];
  for (pid_t &child : children) {
    child = fork();
    if (child == 0) {
      signal(SIGTERM, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      // fork also copies the signal mask. Were TERM blocked, it would stay pending and the waitpid
      // below would never return.
      sigprocmask(SIG_SETMASK, &none, nullptr);
      // _exit ends the child without running the exit handlers or flushing the buffers it copied
      // from the test process.
      if (write(ready[1], "r", 1) != 1) _exit(1);
      // pause returns after any handled signal, so the loop keeps the child from running on into
      // the parent's half of the test.
      for (;;) pause();
    }
  }
  char byte;
  // One byte per child: after two reads both are ready to be signalled.
  for (int i = 0; i < 2; i++) ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  close(ready[1]);
  std::string pids = std::to_string(children[0]) + " " + std::to_string(children[1]);
  // A refused signal gives empty text, while an accepted one gives the number of processes
  // signalled. The children must outlive these three calls, or the count of 2 further down would
  // fail.
  EXPECT_EQ(call(function_killpid, "0 " + pids), "");
  EXPECT_EQ(call(function_killpid, "64 " + pids), "");
  EXPECT_EQ(call(function_killpid, "NOSUCHSIGNAL " + pids), "");
  // URG is ignored by default: were 0 or -1 not refused, nothing would be hurt.
  EXPECT_EQ(call(function_killpid, "urg 0 -1"), "0");
  EXPECT_EQ(call(function_killpid, "term " + pids), "2");
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checks that TERM itself ended the child, not an ordinary exit such as the one after a failed
    // write.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  }
  EXPECT_EQ(call(function_killpid, "15 " + pids), "0");  // reaped: nobody left to signal
}

TEST_F(SysfuncsTest, GetserialFindsAFreeHookSerial) {
  // Hooks left by another test could hold serial 10 and shift the answers.
  flush_on_hooks();
  EXPECT_EQ(call(function_getserial, "HOOK + 10"), "10");
  EXPECT_EQ(call(function_getserial, "hook - 0"), "-1");
  // Takes serial 10, so the same search must now step past it: up to 11 with plus, down to 9 with
  // minus. On the empty table above, minus from 0 gave -1, so 0 itself is not handed out.
  add_hook(kHookExec, "*", nullptr, "echo", 3, 0, 10, 0);
  EXPECT_EQ(call(function_getserial, "HOOK + 10"), "11");
  EXPECT_EQ(call(function_getserial, "HOOK - 10"), "9");
  flush_on_hooks();
  for (const char *input : {"HOOK x 1", "TIMER + 1", "HOOK", ""}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(call(function_getserial, input), "");
  }
}

TEST_F(SysfuncsTest, PledgeAndUnveilRestrictNothing) {
  // Only the rows holding an object with "test" set to true answer 0, and leading spaces do not
  // matter. Other objects and plain words get an empty answer.
  struct Case {
    char *(*function)(char *);
    const char *input;
    const char *result;
  } cases[] = {
      {function_pledge, "{\"test\": true}", "0"},
      {function_pledge, "  {\"promises\": \"stdio\", \"test\": true}", "0"},
      {function_pledge, "{\"promises\": \"stdio\"}", ""},
      {function_pledge, "stdio rpath", ""},
      {function_unveil, "{\"path\": \"/tmp\", \"permissions\": \"r\", \"test\": true}", "0"},
      {function_unveil, "{\"close\": true}", ""},
      {function_unveil, "/tmp r", ""},
      {function_unveil, "/tmp", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(call(c.function, c.input), c.result);
  }
}

// Through the interpreter: what a loaded script and a running command see.
class SysfuncsScriptTest : public ScriptTest {};

TEST_F(SysfuncsScriptTest, LoadinfoAndCurcmdSeeTheScript) {
  std::string dir = testing::TempDir();
  std::string path = dir + "sysfuncs_loadinfo.zs";
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded. $loadinfo() stands on the second line, hence the 2 in the expected text.
  std::ofstream(path) << "echo first\neval echo $loadinfo()\n";
  // Lets the script be loaded by its bare name, while $loadinfo() is still expected to report the
  // full path.
  set_var_value(LOAD_PATH_VAR, dir.c_str(), 0);
  std::vector<std::string> lines = run("load sysfuncs_loadinfo.zs");
  set_var_value(LOAD_PATH_VAR, nullptr, 0);
  unlink(path.c_str());
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "2 " + path + " std "}));
  EXPECT_EQ(run("echo $loadinfo()"), (std::vector<std::string>{"-1   "}));
  EXPECT_EQ(run("^alias sfcmd {echo $curcmd()};sfcmd"), (std::vector<std::string>{"SFCMD"}));
}

}  // namespace
