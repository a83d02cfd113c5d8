// The output layer: exact prefixes, the window-display switch, the YELL hook, the line bound,
// what reaches the session log, and MESG.
#include "output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hook.h"
#include "levels.h"
#include "output_context.h"
#include "server.h"
#include "sessionlog.h"
#include "test_output.h"
#include "vars.h"

namespace {

struct YellCall {
  std::string text;
  int level;        // the innermost context's level while the hook ran
  int from_server;  // from_server while the hook ran
};
std::vector<YellCall> yells_seen;
// What the YELL hook does; by default it lets the line be shown, as with no hooks.
std::function<int(const std::string &)> yell_answer;

// Takes the place of do_hook behind output_outside.hook. An answer of 0 suppresses the line, where
// the caller allows that; -1 and 1 both let it be shown. The text is cut to 255 characters here,
// which limits the record only and not the line on display.
int hook_stand_in(int which, const char *format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  EXPECT_EQ(which, kHookYell);
  // Recorded before yell_answer runs, so a yell made from inside the hook comes after the one that
  // caused it.
  yells_seen.push_back({text, get_who_level(), from_server});
  return yell_answer ? yell_answer(text) : -1;
}

class OutputTest : public testing::Test {
 protected:
  // Display switch, hook pointer and variables belong to the whole process, so each test sets them
  // to known values instead of relying on the test before it.
  void SetUp() override {
    init_levels();
    init_variables_stage1();
    set_var_value(BANNER_VAR, "***", 0);
    set_var_value(BANNER_EXPAND_VAR, "OFF", 0);
    set_window_display(1);
    output_outside.hook = hook_stand_in;
    yells_seen.clear();
    yell_answer = nullptr;
    // An array and not a pointer to a literal, because mkdtemp() writes the chosen name over the X
    // characters.
    char dir_template[] = "/tmp/zelk-output-XXXXXX";
    dir_ = mkdtemp(dir_template);
    log_path_ = dir_ + "/session.log";
  }
  // The log is closed before its file is removed, and the file goes before the directory, since
  // rmdir() works only on an empty one. Closing runs inside shown_by(), which captures whatever it
  // prints.
  void TearDown() override {
    if (irclog_fp) shown_by([] { close_log(&irclog_fp); });
    output_outside.hook = do_hook;
    set_window_display(1);
    unlink(log_path_.c_str());
    rmdir(dir_.c_str());
  }

  // The lines between the started banner and now, without closing the log: every line must be
  // flushed as it is written.
  std::vector<std::string> logged() {
    std::vector<std::string> lines = file_lines(log_path_);
    EXPECT_FALSE(lines.empty());
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
  // The output of open_log() is captured here and does not mix with what a test compares. A failed
  // ASSERT leaves only this helper, not the test that called it.
  void start_log() {
    shown_by([this] { open_log(log_path_.c_str(), &irclog_fp); });
    ASSERT_NE(irclog_fp, nullptr);
  }

  std::string dir_, log_path_;
};

// Of these calls only say() and syserr() add the banner, and syserr() with -2 also adds "INFO --
// ". put_echo() takes finished text, so its "%s" comes out as written. Each row has a log of its
// own, which is why exactly one line is expected in it.
TEST_F(OutputTest, EachEntryPointShowsAndLogsItsExactText) {
  struct Case {
    const char *what;
    std::function<void()> print;
    const char *expected;
  };
  const Case cases[] = {
      {"say", [] { say("hello %s", "you"); }, "*** hello you"},
      {"put_it", [] { put_it("%d%%", 50); }, "50%"},
      {"file_put_it without file", [] { file_put_it(nullptr, "plain %d", 1); }, "plain 1"},
      {"put_echo", [] { put_echo("%s as it is"); }, "%s as it is"},
      {"yell", [] { yell("warn %s", "x"); }, "warn x"},
      {"privileged_yell", [] { privileged_yell("priv %d", 2); }, "priv 2"},
      {"my_error", [] { my_error("script %s", "error"); }, "script error"},
      {"syserr", [] { syserr(-2, "connect: %s", "refused"); }, "*** INFO -- connect: refused"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    start_log();
    EXPECT_EQ(shown_by(c.print), std::vector<std::string>{c.expected});
    EXPECT_EQ(logged(), std::vector<std::string>{c.expected});
    shown_by([] { close_log(&irclog_fp); });
    unlink(log_path_.c_str());
  }
}

TEST_F(OutputTest, WindowDisplayOffSilencesOnlyOrdinaryOutput) {
  start_log();
  set_window_display(0);
  std::vector<std::string> shown = shown_by([] {
    say("say");
    put_it("put_it");
    file_put_it(nullptr, "file_put_it");
    syserr(-2, "syserr");
    yell("yell");
    my_error("my_error");
    privileged_yell("privileged_yell");
    put_echo("put_echo");
  });
  std::vector<std::string> expected = {"yell", "my_error", "privileged_yell", "put_echo"};
  EXPECT_EQ(shown, expected);
  // The log follows the screen: a line silenced by the switch is not logged either.
  EXPECT_EQ(logged(), expected);
  EXPECT_EQ(get_window_display(), 0);
  // Returns the old setting, 0, and puts the new one in place.
  EXPECT_EQ(swap_window_display(1), 0);
  EXPECT_EQ(get_window_display(), 1);
}

TEST_F(OutputTest, Banner) {
  struct Case {
    const char *banner;  // null: unset
    const char *expand;
    const char *say_text, *syserr_text;
  };
  // Without a banner the separating space is missing too, and syserr() also drops its "INFO -- ",
  // so both calls print the bare text.
  const Case cases[] = {
      {nullptr, "OFF", "text", "text"},
      {"-->", "OFF", "--> text", "--> INFO -- text"},
      // The banner is copied into the line, never used as a format.
      {"100%s%n", "OFF", "100%s%n text", "100%s%n INFO -- text"},
      {"100%s%n", "ON", "100%s%n text", "100%s%n INFO -- text"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.banner ? c.banner : "<unset>");
    set_var_value(BANNER_VAR, c.banner, 0);
    set_var_value(BANNER_EXPAND_VAR, c.expand, 0);
    EXPECT_EQ(shown_by([] { say("text"); }), std::vector<std::string>{c.say_text});
    EXPECT_EQ(shown_by([] { syserr(-2, "text"); }), std::vector<std::string>{c.syserr_text});
  }
}

// With the answer 0, yell() and syserr() print nothing, while my_error() calls the hook but prints
// all the same. say() does not call it, so there are three records for four calls. The hook for
// syserr() receives the finished line, banner included, and runs while LEVEL_SYSERR is the current
// level.
TEST_F(OutputTest, YellHookSuppressesYellAndSyserrButNotMyError) {
  yell_answer = [](const std::string &) { return 0; };
  std::vector<std::string> shown = shown_by([] {
    yell("hidden yell");
    syserr(-2, "hidden syserr");
    my_error("shown error");
    say("say has no hook");
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"shown error", "*** say has no hook"}));
  ASSERT_EQ(yells_seen.size(), 3u);
  EXPECT_EQ(yells_seen[0].text, "hidden yell");
  EXPECT_EQ(yells_seen[1].text, "*** INFO -- hidden syserr");
  EXPECT_EQ(yells_seen[1].level, LEVEL_SYSERR);
  EXPECT_EQ(yells_seen[1].from_server, from_server);
  EXPECT_EQ(yells_seen[2].text, "shown error");
}

// A hook that prints runs the output layer again before the message is shown; the message must
// still be the caller's.
TEST_F(OutputTest, OutputFromTheYellHookDoesNotReplaceTheMessage) {
  yell_answer = [](const std::string &text) {
    // Stops the recursion: the yell below enters this hook again, but its text begins with "hook",
    // so that inner call prints nothing more and simply answers 1.
    if (text.rfind("hook", 0) != 0) {
      say("seen by the hook");
      yell("hook's own warning");
    }
    return 1;
  };
  std::vector<std::string> shown = shown_by([] {
    yell("the warning");
    my_error("the error");
    syserr(-2, "the failure");
  });
  std::vector<std::string> expected = {
      "*** seen by the hook", "hook's own warning", "the warning",
      "*** seen by the hook", "hook's own warning", "the error",
      "*** seen by the hook", "hook's own warning", "*** INFO -- the failure",
  };
  EXPECT_EQ(shown, expected);
}

// The limit of 20480 characters counts the banner as well: "*** " takes 4, which leaves 20476 of
// the 30000 for the text of say().
TEST_F(OutputTest, LongLinesAreCutAtTheBound) {
  std::string long_text(30000, 'x');
  std::vector<std::string> shown = shown_by([&] {
    put_it("%s", long_text.c_str());
    say("%s", long_text.c_str());
    yell("%s", long_text.c_str());
  });
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], std::string(20480, 'x'));
  EXPECT_EQ(shown[1], "*** " + std::string(20476, 'x'));
  EXPECT_EQ(shown[2], std::string(20480, 'x'));
}

// With a file given, nothing goes to the screen, and the display switch, turned off here, does not
// hold the line back.
TEST_F(OutputTest, FilePutItWithAFileWritesOnlyThere) {
  std::string path = dir_ + "/out.txt";
  FILE *file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  set_window_display(0);
  EXPECT_TRUE(shown_by([&] { file_put_it(file, "line %d", 1); }).empty());
  fclose(file);
  EXPECT_EQ(file_lines(path), std::vector<std::string>{"line 1"});
  // Removed here because TearDown() deletes only the session log, and any other file would keep
  // the directory from being removed.
  unlink(path.c_str());
}

// A null format must return before the hook is called, as the empty yells_seen shows.
TEST_F(OutputTest, NullFormatsDoNothing) {
  EXPECT_TRUE(shown_by([] {
                say(nullptr);
                put_it(nullptr);
                yell(nullptr);
                my_error(nullptr);
                privileged_yell(nullptr);
                syserr(-2, nullptr);
                file_put_it(nullptr, nullptr);
                put_echo(nullptr);
              }).empty());
  EXPECT_TRUE(yells_seen.empty());
}

// MESG works on the terminal behind descriptor 2, so each case runs with a pseudo-terminal there.
TEST_F(OutputTest, MesgShowsAndSetsTheGroupWriteBit) {
  // The terminal has to be granted and unlocked before its other side can be opened. O_NOCTTY
  // keeps either side from becoming the controlling terminal of the test process.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string tty = ptsname(master);
  int slave = open(tty.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  // Starts with the group write bit off, which the first row relies on.
  ASSERT_EQ(chmod(tty.c_str(), 0600), 0);

  struct Case {
    const char *arg;  // null: none
    const char *shown;
    bool group_write_after;
  };
  // The rows form a sequence, each starting from the bit the previous one left. A null or empty
  // argument reports the setting, "yes" and "no" change it silently, and the others, capital
  // letters included, get the usage line and change nothing.
  const Case cases[] = {
      {nullptr, "*** Mesg is 'n'", false},    {"yes", nullptr, true},
      {"", "*** Mesg is 'y'", true},          {"Y", "*** Usage: /MESG [Y|N]", true},
      {"N", "*** Usage: /MESG [Y|N]", true},  {"no", nullptr, false},
      {"x", "*** Usage: /MESG [Y|N]", false},
  };
  int saved_stderr = dup(2);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arg ? c.arg : "<none>");
    // extern_write() takes a writable char pointer, so the argument is copied into a string first.
    std::string arg = c.arg ? c.arg : "";
    dup2(slave, 2);
    std::vector<std::string> shown =
        shown_by([&] { extern_write("MESG", c.arg ? arg.data() : nullptr, nullptr); });
    // Descriptor 2 is put back before the checks, so error output written after this does not land
    // on the pseudo-terminal.
    dup2(saved_stderr, 2);
    EXPECT_EQ(shown, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
    struct stat info;
    ASSERT_EQ(stat(tty.c_str(), &info), 0);
    EXPECT_EQ((info.st_mode & S_IWGRP) != 0, c.group_write_after);
    // Only the group write bit may change; the owner must keep read and write access.
    EXPECT_EQ(info.st_mode & 0600, 0600u);
  }

  // /dev/null is not a terminal and has no tty name, so MESG must report that instead of a
  // setting. This message carries no banner.
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 2);
  std::vector<std::string> shown = shown_by([] { extern_write("MESG", nullptr, nullptr); });
  dup2(saved_stderr, 2);
  EXPECT_EQ(shown, std::vector<std::string>{"Could not figure out the name of your tty device!"});
  close(null_fd);
  close(saved_stderr);
  close(slave);
  close(master);
}

}  // namespace
