// The lastlog: bounds, expiry, the LASTLOG command's options with their exact output, $lastlog(),
// $line() and the SET callbacks, on windows of the main screen with a clock the test drives.
#include "lastlog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "display_line.h"
#include "display_list.h"
#include "output_context.h"
#include "timer.h"
#include "vars.h"
#include "window.h"
#include "window_test_screen.h"
#include "xdebug.h"

namespace {

// Fills the logs of windows with known lines and checks what the LASTLOG command, $lastlog() and
// $line() give back. Each test starts with two new windows, a as the current one and b as a
// bystander, and with a clock that moves only through advance. Lines go in through shown, which
// sets up an output context around add_to_lastlog; run_lastlog and call pass writable copies of
// the arguments and return plain strings.
struct timeval fake_now;
void fake_clock(struct timeval *tv) {
  *tv = fake_now;
}

class LastlogTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    saved_dumb_mode_ = dumb_mode;
    dumb_mode = 0;  // windows of their own need the full-screen mode
    WindowScreenTest::SetUp();
    saved_clock_ = timer_clock;
    timer_clock = fake_clock;
    fake_now = {1000, 0};
    // The code under test reads the time from this global as well as from timer_clock, so both
    // have to agree.
    now = fake_now;
    // LevelSettings changes this global setting, so each test begins by accepting all levels,
    // before its windows are made.
    set_var_value(LASTLOG_LEVEL_VAR, "ALL", 0);
    a = new_window(screen);
    b = new_window(screen);
    // A LASTLOG without a window option works on the current window, so the expected lines depend
    // on a being it.
    make_window_current_by_refnum(a);
  }
  // Undoes SetUp in reverse, with dumb_mode put back only after the base class has cleaned up its
  // windows.
  void TearDown() override {
    timer_clock = saved_clock_;
    WindowScreenTest::TearDown();
    dumb_mode = saved_dumb_mode_;
  }

  // Carries whole seconds: from 1000.0, advancing 2.4 gives 2400000 microseconds, stored as second
  // 1002 and 400000. Timers do not run by themselves; the test calls ExecuteTimers when it wants
  // them.
  static void advance(double seconds) {
    long usec = fake_now.tv_usec + static_cast<long>(seconds * 1000000);
    fake_now.tv_sec += usec / 1000000;
    fake_now.tv_usec = usec % 1000000;
    now = fake_now;
  }

  // One line shown in the window at the level, on behalf of who (may be null).
  static void shown(int window, int level, const char *who, const char *text) {
    // add_to_lastlog receives only window and text, so level and target reach the entry through
    // this context. It has to be popped by its own number, or later output would inherit them.
    int context = real_message_setall(window, who, level, __FILE__, __LINE__);
    add_to_lastlog(window, text);
    pop_message_from(context);
  }

  // The five lines of window a, with one line of window b among them.
  void five_lines() {
    // Levels and targets are spread so that each filter picks a different subset, and the line in
    // b shows whether a filter reaches other windows.
    shown(a, LEVEL_PUBLIC, "#chan", "one");
    shown(a, LEVEL_MSG, "bob", "two apple");
    shown(a, LEVEL_JOIN, nullptr, "three");
    shown(b, LEVEL_PUBLIC, "#other", "elsewhere");
    shown(a, LEVEL_PUBLIC, "#chan", "four apple");
    shown(a, LEVEL_NOTICE, "alice", "five");
  }

  // What LASTLOG with these arguments printed.
  static std::vector<std::string> run_lastlog(const std::string &args) {
    // Earlier output is still collected here, so it is emptied to return the lines of this command
    // alone.
    said.clear();
    std::string buffer = args;
    lastlog("LASTLOG", buffer.data(), nullptr);
    return said;
  }

  static std::string call(char *(*function)(char *), const std::string &args) {
    std::string buffer = args;
    char *result = function(buffer.data());
    std::string text = result;
    new_free(&result);
    return text;
  }

  // Command arguments name a window by its user refnum, which is not the refnum that win() and
  // new_window use.
  static std::string user(int window) { return std::to_string(get_window_user_refnum(window)); }

  // The plain text of the window's display lines, oldest first.
  static std::vector<std::string> display(int window) {
    std::vector<std::string> lines;
    // A node without text ends the walk just as the end of the list does.
    for (DisplayStru *line = win(window)->top_of_scrollback; line && line->line;
         line = line->next) {
      char *plain = normalized_string_to_plain_text(line->line);
      lines.emplace_back(plain);
      new_free(&plain);
    }
    return lines;
  }

  int a = -1, b = -1;

 private:
  void (*saved_clock_)(struct timeval *) = nullptr;
  int saved_dumb_mode_ = 0;
};

using Lines = std::vector<std::string>;

TEST_F(LastlogTest, TrimKeepsTheNewestVisibleLinesOfTheWindowOnly) {
  shown(b, LEVEL_PUBLIC, nullptr, "b1");
  mask_unset(&win(a)->lastlog_mask, LEVEL_JOIN);
  // Six entries go into a with room for three. The JOIN line is masked out and does not count, so
  // l1 and l2 have to go as well and l3 to l5 remain.
  win(a)->lastlog_max = 3;
  shown(a, LEVEL_JOIN, nullptr, "invisible");
  for (const char *text : {"l1", "l2", "l3", "l4", "l5"}) shown(a, LEVEL_PUBLIC, nullptr, text);

  EXPECT_EQ(win(a)->lastlog_size, 3);
  // Counts the entries afresh, to show that the size kept with the window has not drifted from the
  // log.
  EXPECT_EQ(recount_window_lastlog(a), 3);
  // $line() counts from the newest, so 3 is the oldest line left and 4 finds nothing.
  EXPECT_EQ(call(function_line, "1"), "l5");
  EXPECT_EQ(call(function_line, "3"), "l3");
  EXPECT_EQ(call(function_line, "4"), "");
  EXPECT_EQ(recount_window_lastlog(b), 1) << "another window's entries are never trimmed";
  // The invisible entry was older than all of them, so the trim took it first.
  reconstitute_scrollback(a);
  // The scrollback is built again from the log alone, so trimmed and masked lines do not come
  // back.
  EXPECT_EQ(display(a), (Lines{"l3", "l4", "l5"}));
}

TEST_F(LastlogTest, EntriesExpireWhenTheirTimerFires) {
  // Read when a line is added: the two lines shown now are due 2.5 seconds later, the one after
  // the reset to 0 is never due.
  output_expires_after = 2.5;
  shown(a, LEVEL_PUBLIC, nullptr, "goes");
  shown(a, LEVEL_PUBLIC, nullptr, "goes too");
  output_expires_after = 0;
  shown(a, LEVEL_PUBLIC, nullptr, "stays");
  // Cleared so that a value other than 0 further down can only come from the expiry.
  win(a)->rebuild_scrollback = 0;

  advance(2.4);
  ExecuteTimers();
  EXPECT_EQ(recount_window_lastlog(a), 3);
  // The clock goes from 1002.4 to 1002.6 and so passes the timers, due at 1002.5.
  advance(0.2);
  ExecuteTimers();
  EXPECT_EQ(recount_window_lastlog(a), 1) << "both entries of the pass are removed";
  EXPECT_EQ(call(function_line, "1"), "stays");
  EXPECT_NE(win(a)->rebuild_scrollback, 0);

  // The expiry time is whole seconds, truncated: made in second 1002 with 2.5 seconds, it is due
  // at 1004, before its timer runs at 1005.1.
  output_expires_after = 2.5;
  shown(a, LEVEL_PUBLIC, nullptr, "early");
  output_expires_after = 0;
  advance(1.4);
  // Called directly at 1004.0, without waiting for the timer, to show that the entry's own time
  // decides.
  do_expire_lastlog_entries(nullptr);
  EXPECT_EQ(recount_window_lastlog(a), 1);
  advance(1.2);
  // At 1005.2 the timer fires for an entry that is already gone, which must do no harm; it also
  // leaves no timer behind for later tests.
  ExecuteTimers();
}

TEST_F(LastlogTest, CommandOptions) {
  five_lines();
  // A lone - drops the header and footer. A leading number limits which lines are looked at, so "3
  // apple" finds only "four apple" among the last three, while -MAXIMUM 1 counts matches and stops
  // at "two apple". A skip drops the oldest of the chosen lines. Level flags apply from left to
  // right, so -NONE cancels the -PUBLIC before it. The separator stands only between groups that
  // do not touch.
  struct Case {
    const char *args;
    Lines out;
  } cases[] = {
      {"",
       {"*** Lastlog:", "one", "two apple", "three", "four apple", "five", "*** End of Lastlog"}},
      {"-", {"one", "two apple", "three", "four apple", "five"}},
      {"- 2", {"four apple", "five"}},
      {"- 0", {"one", "two apple", "three", "four apple", "five"}},
      {"- 3 apple", {"four apple"}},
      {"- apple", {"two apple", "four apple"}},
      {"- -LITERAL \"r a\"", {"four apple"}},
      {"- -MAXIMUM 1 apple", {"two apple"}},
      {"- -MAXIMUM 0", {}},
      {"- -REVERSE 2", {"five", "four apple"}},
      {"- -R ^t", {"two apple", "three"}},
      {"- -re ^t", {"two apple", "three"}},
      {"- -REGIGNORE apple", {"one", "three", "five"}},
      {"- -IGNORE app", {"one", "three", "five"}},
      {"- -TARGET #chan", {"one", "four apple"}},
      {"- -TARGET *", {"one", "two apple", "four apple", "five"}},
      {"- -PUBLIC", {"one", "four apple"}},
      {"- -PUBLIC -MSGS", {"one", "two apple", "four apple"}},
      {"- -ALL --PUBLIC", {"two apple", "three", "five"}},
      {"- -PUBLIC --ALL", {"one", "two apple", "three", "four apple", "five"}},
      {"- -PUBLIC -NONE -JOIN", {"three"}},
      {"- -SKIP 1 -NUMBER 3", {"four apple", "five"}},
      {"- 3 1", {"four apple", "five"}},
      {"- -SKIP 9", {}},
      {"- -SKIP 0 -NUMBER 0", {}},
      {"- -CONTEXT 1,0 three", {"two apple", "three"}},
      {"- -CONTEXT 0,1 -REGEX ^(one|four)", {"one", "two apple", "----", "four apple", "five"}},
      {"- -CONTEXT 0,1 -SEPARATOR == -REGEX ^(one|four)",
       {"one", "two apple", "==", "four apple", "five"}},
      {"- -CONTEXT -1,1 five", {"five"}},
      {"- -GLOBAL -TARGET #*", {"one", "elsewhere", "four apple"}},
      {"- -THIS_SERVER elsewhere", {"elsewhere"}},
      {"- -REWRITE \"<$7> $8-\" 2", {"<#chan> four apple", "<alice> five"}},
      {"- -REW \"$7\" 3", {".", "#chan", "alice"}},
      {"-LITERAL", {"*** LASTLOG -LITERAL requires an argument."}},
      {"-REGIGNORE", {"*** LASTLOG -REGIGNORE requires an argument."}},
      {"-TARGET", {"*** LASTLOG -TARGET requires an argument."}},
      {"-MAXIMUM x", {"*** LASTLOG -MAXIMUM requires a numerical argument."}},
      {"-MAXIMUM -2", {"*** LASTLOG -MAXIMUM argument must be a positive number."}},
      {"-SKIP", {"*** LASTLOG -SKIP requires a numerical argument."}},
      {"-NUMBER -3", {"*** LASTLOG -NUMBER argument must be a positive number."}},
      {"-CONTEXT", {"*** LASTLOG -CONTEXT requires a numeric argument."}},
      {"-CONTEXT 1,x", {"*** LASTLOG -CONTEXT requires a numeric argument."}},
      {"-BOGUS", {"*** Unknown flag: -BOGUS"}},
      {"--BOGUS", {"*** Unknown flag: --BOGUS"}},
      {"-WINDOW nosuch", {"*** LASTLOG -WINDOW nosuch is not a valid window name or number"}},
      {"-REGEX (", {"Unmatched ( or \\("}},
      {"\" -4\"", {"LASTLOG requires a positive number argument."}},
  };
  for (const Case &c : cases) EXPECT_EQ(run_lastlog(c.args), c.out) << c.args;

  // The refnums are known only at run time, so these two cannot be in the table.
  EXPECT_EQ(run_lastlog("- -WINDOW " + user(b)), Lines{"elsewhere"});
  // The later -GLOBAL overrides -WINDOW: the newest line of all windows is in a.
  EXPECT_EQ(run_lastlog("- -WINDOW " + user(b) + " -GLOBAL 1"), Lines{"five"});
}

// The window gets the mangled line in its text form, with only the attributes the keywords left
// (the window encodes it itself), never the bytes of attribute records.
TEST_F(LastlogTest, MangledLinesReachTheWindowAsText) {
  // \002 switches bold and \037 underline, while \017 ends all attributes. What survives the
  // mangling is closed with \017 and not with the toggle it was written with, so "\037under\037"
  // comes back as "\037under\017".
  shown(a, LEVEL_PUBLIC, nullptr, "\002bold\002 \037under\037 plain");
  struct Case {
    const char *keywords;
    const char *said;
  } cases[] = {
      {"BOLD", "bold \037under\017 plain"},
      {"UNDERLINE", "\002bold\017 under plain"},
      {"BOLD,UNDERLINE", "bold under plain"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(run_lastlog(std::string("- -MANGLE ") + c.keywords + " 1"), Lines{c.said})
        << c.keywords;
  // The pattern still finds the line once its attributes are stripped.
  EXPECT_EQ(run_lastlog("- -MANGLE BOLD,UNDERLINE under"), Lines{"bold under plain"});
}

TEST_F(LastlogTest, CommandLeavesTheWindowAsItFoundIt) {
  five_lines();
  // A copy by value, compared byte for byte after one complete run and one that stops at a bad
  // flag, so both ways out of the command have to restore the mask.
  Mask before = win(a)->lastlog_mask;
  run_lastlog("");
  run_lastlog("-BOGUS");
  EXPECT_EQ(std::memcmp(&win(a)->lastlog_mask, &before, sizeof before), 0);
  // Still five: the lines that the command printed were not logged in the window in turn.
  EXPECT_EQ(recount_window_lastlog(a), 5);
  EXPECT_EQ(get_to_window(), -1) << "the command's output context is gone";
}

TEST_F(LastlogTest, CommandSummaryUnderXdebug) {
  five_lines();
  uint32_t saved = x_debug;
  x_debug |= kXdebugLastlog;
  // -CONTEXT 2,1 asks for two lines before and one after; five is the newest, so only the two
  // before it appear. Skip -1 and Number 2147483647, the largest int, are the values when neither
  // option is given.
  Lines out = run_lastlog("- -CONTEXT 2,1 -MAXIMUM 5 five");
  // Put back before the comparison, so a failure cannot leave the flag set.
  x_debug = saved;
  EXPECT_EQ(out, (Lines{"Lastlog summary status:", "Pattern: [five]", "Regex: [<none>]",
                        "Ignore: [<none>]", "Target: [<none>]", "Header: 0", "Reverse: 0",
                        "Skip: -1", "Number: 2147483647", "Max: 5", "Mask: NONE",
                        "Before/After: 2/1", "Separator: ----", "All Windows This Server: 0",
                        "All Windows Globally: 0", "three", "four apple", "five"}));
}

TEST_F(LastlogTest, CommandWritesToAFile) {
  five_lines();
  // The process id in the name keeps test runs that happen at the same time out of each other's
  // files.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zelk-lastlog-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string file = (dir / "out.txt").string();

  // Header and footer go to the file along with the lines, so this run writes four and the next
  // one, with -, adds a fifth.
  EXPECT_EQ(run_lastlog("-FILE " + file + " 2"), Lines{}) << "nothing is shown";
  EXPECT_EQ(run_lastlog("-FILE " + file + " - 1"), Lines{}) << "a second run appends";
  std::ifstream in(file);
  Lines written;
  for (std::string line; std::getline(in, line);) written.push_back(line);
  EXPECT_EQ(written, (Lines{"*** Lastlog:", "four apple", "five", "*** End of Lastlog", "five"}));

  // Directories that do not exist are not created; the error goes to the window, since there is no
  // file to take it.
  EXPECT_EQ(
      run_lastlog("-FILE " + (dir / "no/such/dir/x").string()),
      Lines{"*** LASTLOG: " + (dir / "no/such/dir/x").string() + " contains an invalid path"});
  std::filesystem::remove_all(dir);
}

TEST_F(LastlogTest, ScriptFunctions) {
  five_lines();
  // A window without any entries, for the last row. The current window is set again afterwards,
  // because the rows without a window argument mean a.
  int c = new_window(screen);
  make_window_current_by_refnum(a);
  // $line() gives text, level and time in that order, however the options are ordered, and the
  // time is the fake clock's 1000. $lastlog() returns numbers that $line() accepts: "four apple"
  // is 2 and "two apple" is 4. Without a level it returns nothing, as do an unknown window and an
  // empty one.
  struct Case {
    std::string args;
    char *(*function)(char *);
    std::string result;
  } cases[] = {
      {"1", function_line, "five"},
      {"2 -LEVEL", function_line, "four apple PUBLICS"},
      {"1 -time -level", function_line, "five NOTICES 1000"},
      {"1 " + user(b), function_line, "elsewhere"},
      {"5", function_line, "one"},
      {"6", function_line, ""},
      {"0", function_line, ""},
      {"1 nosuch", function_line, ""},
      {user(a) + " *apple* ALL", function_lastlog, "2 4"},
      {user(a) + " * PUBLICS", function_lastlog, "2 5"},
      {user(a) + " \"two *\" ALL", function_lastlog, "4"},
      {user(a) + " *", function_lastlog, ""},
      {"nosuch * ALL", function_lastlog, ""},
      {user(c) + " * ALL", function_lastlog, ""},
  };
  for (const Case &k : cases)
    EXPECT_EQ(call(k.function, k.args), k.result)
        << (k.function == function_line ? "$line(" : "$lastlog(") << k.args << ")";
}

TEST_F(LastlogTest, LevelSettings) {
  set_var_value(LASTLOG_LEVEL_VAR, "PUBLIC,MSG", 0);
  // The setting is stored in its canonical form, not as it was typed.
  EXPECT_STREQ(get_string_var(LASTLOG_LEVEL_VAR), "PUBLICS MSGS");
  shown(a, LEVEL_JOIN, nullptr, "not kept visible");
  shown(a, LEVEL_MSG, nullptr, "kept");
  EXPECT_EQ(call(function_line, "1"), "kept");
  // The JOIN line is older than "kept" and hidden by the mask, so $line() does not count it.
  EXPECT_EQ(call(function_line, "2"), "");
  set_var_value(LASTLOG_LEVEL_VAR, "ALL", 0);

  set_var_value(NEW_SERVER_LASTLOG_LEVEL_VAR, nullptr, 0);
  // Without a value there is no mask at all, so the pointer has to be checked before use, as the
  // ASSERT below does.
  EXPECT_EQ(new_server_lastlog_mask, nullptr);
  // Read from left to right: everything first, then DCC taken out again.
  set_var_value(NEW_SERVER_LASTLOG_LEVEL_VAR, "ALL,-DCC", 0);
  ASSERT_NE(new_server_lastlog_mask, nullptr);
  EXPECT_EQ(mask_isset(new_server_lastlog_mask, LEVEL_DCC), 0);
  EXPECT_EQ(mask_isset(new_server_lastlog_mask, LEVEL_PUBLIC), 1);
}

TEST_F(LastlogTest, LastlogSizeNeverGoesBelowTwiceTheBody) {
  // More lines than the floor lets a keep, so the smaller setting has something to trim.
  for (int i = 0; i < 200; i++) shown(a, LEVEL_PUBLIC, nullptr, "line");
  // The floor is worked out per window, but the stored setting follows the tallest one. With
  // bodies of 10 and 12 lines, a would keep 20 entries and the variable would read 24.
  int body = std::max(win(a)->display_lines, win(b)->display_lines);
  set_var_value(LASTLOG_VAR, "10", 0);
  EXPECT_EQ(win(a)->lastlog_max, 2 * win(a)->display_lines);
  EXPECT_EQ(recount_window_lastlog(a), 2 * win(a)->display_lines);
  EXPECT_EQ(get_int_var(LASTLOG_VAR), 2 * body);
  // Trimming the log makes the scrollback out of date, so a rebuild has to be requested.
  EXPECT_NE(win(a)->rebuild_scrollback, 0);
  // Above the floor, the value is taken as given.
  set_var_value(LASTLOG_VAR, "256", 0);
  EXPECT_EQ(win(a)->lastlog_max, 256);
}

}  // namespace
