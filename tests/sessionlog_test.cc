// The session log: SET LOG and LOGFILE, the banners, what each line becomes, flushing, the file's
// permissions, and the exit routine closing it.
#include "sessionlog.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "display_line.h"
#include "irc.h"
#include "levels.h"
#include "output.h"
#include "test_output.h"
#include "vars.h"

namespace {

// A name whose directory does not exist cannot be made canonical.
std::string not_normalized(const std::string &path) {
  return "Warning: I could not normalize the filename [" + path + "] -- using it as is.";
}

bool is_banner(const std::string &line, const char *word) {
  static const std::string kStamp =
      " [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}";
  return std::regex_match(line, std::regex(std::string("IRC log ") + word + kStamp));
}

class SessionLogTest : public testing::Test {
 protected:
  void SetUp() override {
    init_levels();
    init_variables_stage1();
    set_var_value(BANNER_VAR, "***", 0);
    set_window_display(1);
    inhibit_logging = 0;
    char dir_template[] = "/tmp/zelk-log-XXXXXX";
    dir_ = mkdtemp(dir_template);
    path_ = dir_ + "/irc.log";
    shown_by([this] {
      set_var_value(LOG_VAR, "OFF", 0);
      set_var_value(LOGFILE_VAR, path_.c_str(), 0);
      set_var_value(LOG_REWRITE_VAR, nullptr, 0);
      set_var_value(NO_CONTROL_LOG_VAR, "OFF", 0);
    });
  }
  void TearDown() override {
    shown_by([this] {
      set_var_value(LOG_VAR, "OFF", 0);
      set_var_value(LOGFILE_VAR, "irc.log", 0);
      set_var_value(LOG_REWRITE_VAR, nullptr, 0);
    });
    inhibit_logging = 0;
    std::filesystem::remove_all(dir_);
  }
  std::string dir_, path_;
};

TEST_F(SessionLogTest, SetLogWritesBannersAndEveryLineFlushed) {
  std::vector<std::string> shown = shown_by([] {
    set_var_value(LOG_VAR, "ON", 0);
    say("first");
    put_it("second");
  });
  EXPECT_EQ(shown,
            (std::vector<std::string>{"*** Starting logfile " + path_, "*** first", "second"}));
  EXPECT_EQ(get_int_var(LOG_VAR), 1);

  // Read while the log is still open: nothing may wait in a buffer.
  std::vector<std::string> lines = file_lines(path_);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(is_banner(lines[0], "started")) << lines[0];
  EXPECT_EQ(lines[1], "*** first");
  EXPECT_EQ(lines[2], "second");

  shown = shown_by([] { set_var_value(LOG_VAR, "OFF", 0); });
  EXPECT_EQ(shown, std::vector<std::string>{"*** Logfile ended"});
  EXPECT_EQ(irclog_fp, nullptr);
  lines = file_lines(path_);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(is_banner(lines[3], "ended")) << lines[3];

  struct stat info;
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SessionLogTest, ReopeningAppendsAndNarrowsAnExistingFile) {
  { std::ofstream(path_) << "old line\n"; }
  chmod(path_.c_str(), 0644);
  shown_by([] {
    set_var_value(LOG_VAR, "ON", 0);
    put_it("new line");
    set_var_value(LOG_VAR, "OFF", 0);
  });
  std::vector<std::string> lines = file_lines(path_);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "old line");
  EXPECT_EQ(lines[2], "new line");
  struct stat info;
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SessionLogTest, SetLogOnTwiceKeepsTheFile) {
  shown_by([] { set_var_value(LOG_VAR, "ON", 0); });
  FILE *first = irclog_fp;
  EXPECT_EQ(shown_by([] { set_var_value(LOG_VAR, "ON", 0); }),
            std::vector<std::string>{"*** Logging is already on"});
  EXPECT_EQ(irclog_fp, first);
  EXPECT_EQ(get_int_var(LOG_VAR), 1);
  std::vector<std::string> lines = file_lines(path_);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "*** Logging is already on");
}

TEST_F(SessionLogTest, LogfileNames) {
  struct Case {
    const char *what;
    std::string logfile;  // as SET LOGFILE gets it
    std::string shown;    // the first line shown by SET LOG ON
    bool opened;
  };
  const std::string up = dir_ + "/../" + std::filesystem::path(dir_).filename().string();
  const Case cases[] = {
      // A new file is no warning: its directory is made canonical.
      {"new file", up + "/new.log", "*** Starting logfile " + dir_ + "/new.log", true},
      {"quoted", "\"" + path_ + "\"", "*** Starting logfile " + path_, true},
      // The file exists now, so its name is made canonical.
      {"canonical", up + "/./irc.log", "*** Starting logfile " + path_, true},
      {"two quotes", "\"\"",
       "Cannot log to the filename [\"\"] because the result was an empty filename", false},
      {"missing directory", dir_ + "/no/such/irc.log",
       "Couldn't open logfile " + dir_ + "/no/such/irc.log: No such file or directory", false},
  };
  EXPECT_EQ(shown_by([&] {
              set_var_value(LOGFILE_VAR, (dir_ + "/no/such/irc.log").c_str(), 0);
              set_var_value(LOG_VAR, "ON", 0);
            }).front(),
            not_normalized(dir_ + "/no/such/irc.log"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> shown = shown_by([&] {
      set_var_value(LOGFILE_VAR, c.logfile.c_str(), 0);
      set_var_value(LOG_VAR, "ON", 0);
    });
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), c.shown);
    if (c.opened) {
      EXPECT_EQ(shown.size(), 1u) << shown.front();
    }
    EXPECT_EQ(irclog_fp != nullptr, c.opened);
    EXPECT_EQ(get_int_var(LOG_VAR), c.opened ? 1 : 0);
    shown_by([] { set_var_value(LOG_VAR, "OFF", 0); });
  }
}

TEST_F(SessionLogTest, LogNeedsLogfile) {
  std::vector<std::string> shown = shown_by([] {
    set_var_value(LOGFILE_VAR, nullptr, 0);
    set_var_value(LOG_VAR, "ON", 0);
  });
  EXPECT_EQ(shown, std::vector<std::string>{"*** You must set the LOGFILE variable first!"});
  EXPECT_EQ(get_int_var(LOG_VAR), 0);
  EXPECT_EQ(irclog_fp, nullptr);
}

TEST_F(SessionLogTest, ChangingLogfileMovesTheOpenLog) {
  std::string second = dir_ + "/second.log";
  std::vector<std::string> shown = shown_by([&] {
    set_var_value(LOG_VAR, "ON", 0);
    set_var_value(LOGFILE_VAR, second.c_str(), 0);
    put_it("in the second");
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"*** Starting logfile " + path_, "*** Logfile ended",
                                             "*** Starting logfile " + second, "in the second"}));
  std::vector<std::string> first_lines = file_lines(path_);
  ASSERT_EQ(first_lines.size(), 2u);
  EXPECT_TRUE(is_banner(first_lines[1], "ended"));
  EXPECT_EQ(file_lines(second).back(), "in the second");

  // A new name that cannot be opened leaves logging off, and SET LOG says so.
  shown_by([&] { set_var_value(LOGFILE_VAR, (dir_ + "/no/such.log").c_str(), 0); });
  EXPECT_EQ(irclog_fp, nullptr);
  EXPECT_EQ(get_int_var(LOG_VAR), 0);

  shown_by([&] {
    set_var_value(LOGFILE_VAR, second.c_str(), 0);
    set_var_value(LOG_VAR, "ON", 0);
  });
  shown = shown_by([] { set_var_value(LOGFILE_VAR, nullptr, 0); });
  EXPECT_EQ(shown, (std::vector<std::string>{"*** Unsetting LOGFILE turns off logging",
                                             "*** Logfile ended"}));
  EXPECT_EQ(get_int_var(LOG_VAR), 0);
  EXPECT_EQ(irclog_fp, nullptr);
}

TEST_F(SessionLogTest, WhatALineBecomes) {
  struct Case {
    const char *what;
    const char *line;
    int mangle;               // add_to_log's own mask; 0: the session log's
    const char *no_control;   // SET NO_CONTROL_LOG
    const char *log_rewrite;  // SET LOG_REWRITE; null: unset
    const char *rewrite;      // add_to_log's own expression; null: the SET
    int inhibit;
    std::vector<std::string> written;
  };
  // clang-format off
  const Case cases[] = {
      {"plain, controls kept", "a\002bold\002", 0, "OFF", nullptr, nullptr, 0, {"a\002bold\002"}},
      {"NO_CONTROL_LOG", "a\002bold\002\007!", 0, "ON", nullptr, nullptr, 0, {"abold!"}},
      {"own mask", "a\002bold\037under", kMangleBold, "OFF", nullptr, nullptr, 0, {"abold\037under"}},
      {"SET LOG_REWRITE", "the line", 0, "OFF", "from the set", nullptr, 0, {"from the set"}},
      {"own expression wins", "the line", 0, "OFF", "from the set", "own", 0, {"own"}},
      {"inhibited", "the line", 0, "OFF", nullptr, nullptr, 1, {}},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir_ + "/line.log";
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    set_var_value(NO_CONTROL_LOG_VAR, c.no_control, 0);
    set_var_value(LOG_REWRITE_VAR, c.log_rewrite, 0);
    inhibit_logging = c.inhibit;
    add_to_log(7, fp, -1, c.line, c.mangle, c.rewrite);
    inhibit_logging = 0;
    EXPECT_EQ(file_lines(path), c.written);
    EXPECT_EQ(current_log_refnum, -1);
    fclose(fp);
  }
  add_to_log(7, nullptr, -1, "no file", 0, nullptr);
}

// A log that cannot be written says so once, with the file and the reason, and LOG turns off.
TEST_F(SessionLogTest, AnUnwritableLogIsReportedOnceAndTurnedOff) {
  // /dev/full takes the open but not the banner.
  std::vector<std::string> shown = shown_by([] {
    set_var_value(LOGFILE_VAR, "/dev/full", 0);
    set_var_value(LOG_VAR, "ON", 0);
  });
  EXPECT_EQ(
      shown,
      (std::vector<std::string>{"Couldn't write to logfile /dev/full: No space left on device"}));
  EXPECT_EQ(get_int_var(LOG_VAR), 0);
  EXPECT_EQ(irclog_fp, nullptr);

  // A file that fills up as lines are written: a file size limit stands in for a full disk.
  shown_by([this] {
    set_var_value(LOGFILE_VAR, path_.c_str(), 0);
    set_var_value(LOG_VAR, "ON", 0);
  });
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = std::filesystem::file_size(path_) + 100;
  void (*saved_xfsz)(int) = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  shown = shown_by([] {
    for (int i = 0; i < 40; i++) put_it("line %d of forty", i);
  });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_xfsz);

  ASSERT_EQ(shown.size(), 41u);
  int reports = 0;
  for (const std::string &line : shown)
    if (line == "Couldn't write to logfile " + path_ + ": File too large -- logging turned off")
      reports++;
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(get_int_var(LOG_VAR), 0);
  EXPECT_EQ(irclog_fp, nullptr);
  std::vector<std::string> lines = file_lines(path_);
  EXPECT_GT(lines.size(), 2u);
  EXPECT_LT(lines.size(), 12u);
}

std::string ended_banner_now() {
  char stamp[64];
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  strftime(stamp, sizeof stamp, "%a %b %d %H:%M:%S %Y", &local);
  return std::string("IRC log ended ") + stamp;
}

// For a process that ends without its exit routine, every open log gets the ended banner as the
// exit routine writes it; a closed log gets nothing more.
TEST_F(SessionLogTest, ClosingLinesReachEveryOpenLog) {
  FILE *other = nullptr;
  std::string other_path = dir_ + "/other.log";
  shown_by([&] {
    set_var_value(LOG_VAR, "ON", 0);
    open_log(other_path.c_str(), &other);
  });
  std::string before = ended_banner_now();
  write_closing_lines();
  std::string after = ended_banner_now();
  for (const std::string &path : {path_, other_path}) {
    std::vector<std::string> lines = file_lines(path);
    ASSERT_GE(lines.size(), 2u) << path;
    EXPECT_TRUE(lines.back() == before || lines.back() == after) << lines.back() << " / " << before;
  }
  shown_by([&] { close_log(&other); });
  size_t other_lines = file_lines(other_path).size();
  write_closing_lines();
  EXPECT_EQ(file_lines(other_path).size(), other_lines);
}

// The exit routine stops the session log, so the last line and the ended banner are on disk.
TEST_F(SessionLogTest, ExitClosesTheLog) {
  // Earlier tests of the binary may have left threads running, so the child is a fresh run of the
  // binary, with a directory of its own: the log goes where both can name it, by the parent's pid.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto exit_log = [](pid_t parent) { return "/tmp/zelk-exit-" + std::to_string(parent) + ".log"; };
  EXPECT_EXIT(
      {
        std::filesystem::remove_all(dir_);  // the child's own, which no TearDown removes
        set_var_value(LOGFILE_VAR, exit_log(getppid()).c_str(), 0);
        shown_by([] { set_var_value(LOG_VAR, "ON", 0); });
        put_it("last words");
        irc_exit(1, "bye");
      },
      testing::ExitedWithCode(0), "");
  std::string path = exit_log(getpid());
  std::vector<std::string> lines = file_lines(path);
  unlink(path.c_str());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "last words");
  EXPECT_TRUE(is_banner(lines.back(), "ended")) << lines.back();
}

}  // namespace
