// Timers: ordering, repeats, refs, the TIMER command and $timerctl().
#include "timer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "irc.h"
#include "window.h"

namespace {

struct timeval fake_now;
void fake_clock(struct timeval *tv) {
  *tv = fake_now;
}

std::vector<std::string> ran;

int record(void *data) {
  ran.push_back(static_cast<const char *>(data));
  return 0;
}

std::string ctl(const std::string &input) {
  std::string buffer = input;
  char *result = timerctl(buffer.data());
  std::string text = result;
  new_free(&result);
  return text;
}

// What the TIMER command printed.
std::string timer_command(const std::string &args) {
  std::string buffer = args;
  testing::internal::CaptureStdout();
  timercmd("TIMER", buffer.data(), nullptr);
  return testing::internal::GetCapturedStdout();
}

class TimerTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_clock_ = timer_clock;
    timer_clock = fake_clock;
    fake_now = {1000, 0};
    now = fake_now;
    ran.clear();
  }
  void TearDown() override {
    std::istringstream refs(ctl("REFNUMS"));
    for (std::string ref; refs >> ref;) remove_timer(ref.c_str());
    timer_clock = saved_clock_;
  }
  void advance(double seconds) {
    long usec = fake_now.tv_usec + static_cast<long>(seconds * 1000000);
    fake_now.tv_sec += usec / 1000000;
    fake_now.tv_usec = usec % 1000000;
  }
  const char *add(const char *ref, double interval, int events, const char *tag) {
    return add_timer(0, ref, interval, events, record, const_cast<char *>(tag), nullptr,
                     kGeneralTimer, -1, 0, 0);
  }

 private:
  void (*saved_clock_)(struct timeval *) = nullptr;
};

TEST_F(TimerTest, DueOrderWithTiesInCreationOrder) {
  add("late", 5, 1, "late");
  add("first", 2, 1, "first");
  add("second", 2, 1, "second");
  EXPECT_EQ(ctl("REFNUMS"), "first second late");
  advance(10);
  ExecuteTimers();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "late"}));
  EXPECT_EQ(timer_exists("late"), 0);
}

TEST_F(TimerTest, OnlyTimersStrictlyOverdueRun) {
  add("a", 2, 1, "a");
  advance(2);
  ExecuteTimers();
  EXPECT_TRUE(ran.empty());
  advance(0.000001);
  ExecuteTimers();
  EXPECT_EQ(ran.size(), 1u);
}

TEST_F(TimerTest, LateRepeatingTimerKeepsItsSchedule) {
  add("r", 10, -1, "r");  // due at 1010
  advance(13);            // three seconds late
  ExecuteTimers();
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_EQ(ctl("GET r TIMEOUT"), "1020 0");
}

TEST_F(TimerTest, LimitedRepeatsCountDown) {
  add("r", 1, 3, "r");
  EXPECT_EQ(ctl("GET r REPEATS"), "3");
  advance(1.5);
  ExecuteTimers();
  EXPECT_EQ(ctl("GET r REPEATS"), "2");
  advance(5);
  ExecuteTimers();  // the two catch-up runs
  EXPECT_EQ(ran.size(), 3u);
  EXPECT_EQ(timer_exists("r"), 0);
}

TEST_F(TimerTest, ForeverTimersMayNotRunMoreThan100TimesASecond) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(add("fast", 0.005, -1, "fast"), nullptr);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(
      said.find("You can't infinitely repeat a timer that runs more than 100 times a second."),
      std::string::npos);
  EXPECT_STREQ(add("ok", 0.01, -1, "ok"), "ok");
}

TEST_F(TimerTest, AutomaticRefsReuseTheSmallestFreeNumber) {
  EXPECT_STREQ(add("", 1, 1, "x"), "0");
  EXPECT_STREQ(add("", 1, 1, "x"), "1");
  EXPECT_STREQ(add("", 1, 1, "x"), "2");
  EXPECT_EQ(remove_timer("1"), 0);
  EXPECT_STREQ(add("", 1, 1, "x"), "1");
}

TEST_F(TimerTest, RefsAreUniqueWithoutCase) {
  add("Name", 1, 1, "x");
  testing::internal::CaptureStdout();
  EXPECT_EQ(add("NAME", 1, 1, "x"), nullptr);
  EXPECT_EQ(remove_timer("nosuch"), -1);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("TIMER: Refnum 'NAME' already exists"), std::string::npos);
  EXPECT_NE(said.find("TIMER: Can't delete (nosuch), no such refnum"), std::string::npos);
  EXPECT_EQ(timer_exists("name"), 1);
  EXPECT_EQ(timer_exists(""), -1);
  EXPECT_EQ(timer_exists(nullptr), -1);
}

TEST_F(TimerTest, TimeoutComesFromTheFirstTimer) {
  struct timeval none = TimerTimeout();
  EXPECT_EQ(none.tv_sec, 9999);
  add("a", 2.5, 1, "a");
  struct timeval wait = TimerTimeout();
  EXPECT_EQ(wait.tv_sec, 2);
  EXPECT_EQ(wait.tv_usec, 500000);
  now.tv_sec += 10;
  wait = TimerTimeout();
  EXPECT_EQ(wait.tv_sec, 0);
  EXPECT_EQ(wait.tv_usec, 0);
}

TEST_F(TimerTest, CancelableTimersOfAGoneWindowAreDropped) {
  // No window 7 exists.
  add_timer(0, "keep", 1, 1, record, const_cast<char *>("keep"), nullptr, kWindowTimer, 7, 0, 0);
  add_timer(0, "drop", 1, 1, record, const_cast<char *>("drop"), nullptr, kWindowTimer, 7, 1, 0);
  advance(2);
  ExecuteTimers();
  EXPECT_EQ(ran, (std::vector<std::string>{"keep"}));
  EXPECT_EQ(timer_exists("drop"), 0);
}

TEST_F(TimerTest, UpdateKeepsWhatItIsNotGiven) {
  timer_command("-REFNUM u -REPEAT 4 30 say hi");
  advance(10);
  timer_command("-UPDATE -REFNUM u -REPEAT 2");
  EXPECT_EQ(ctl("GET u TIMEOUT"), "1030 0");
  EXPECT_EQ(ctl("GET u INTERVAL"), "30 0");
  EXPECT_EQ(ctl("GET u REPEATS"), "2");
  timer_command("-UPDATE -REFNUM u 5 say bye");
  EXPECT_EQ(ctl("GET u TIMEOUT"), "1015 0");
  EXPECT_EQ(ctl("GET u REPEATS"), "2");
  EXPECT_EQ(ctl("GET u COMMAND"), "say bye");
  timer_command("-UPDATE -REFNUM fresh 5 say new");
  EXPECT_EQ(ctl("GET fresh REPEATS"), "1");
}

TEST_F(TimerTest, CommandMessages) {
  struct Case {
    const char *args;
    const char *said;
  };
  const Case cases[] = {
      {"-FOO 1 x", "TIMER: -FOO no such flag"},
      {"-DELETE", "TIMER: Need a timer reference number for -DELETE"},
      {"-DELETE zz", "The timer \"zz\" doesn't exist!"},
      {"-DELETE \"\"", "/TIMER -DELETE got confused and chose not to do anything."},
      {"-DELETE_FOR_WINDOW x", "TIMER: Need a window number for -DELETE_FOR_WINDOW"},
      {"-REFNUM", "TIMER: Missing argument to -REFNUM"},
      {"-REPEAT", "TIMER: Missing argument to -REPEAT"},
      {"-WINDOW 3 1 x", "TIMER: That window doesnt exist!"},
      {"-SERVER nosuch 1 x", "TIMER: Server nosuch doesnt exist!"},
      {"-UPDATE -REFNUM nope", "TIMER: To use -UPDATE you must specify a valid refnum"},
      {"-LIST", "TIMER: No commands pending to be executed"},
      {"", "TIMER: No commands pending to be executed"},
      {"-REPEAT * 0.001 x", "You can't infinitely repeat a timer"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    std::string said = timer_command(c.args);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(ctl("REFNUMS"), "");
  }
}

TEST_F(TimerTest, RepeatThatIsZeroOrNotANumberEndsSilently) {
  for (const char *args : {"-REPEAT 0 1 x", "-REPEAT many 1 x"}) {
    EXPECT_EQ(timer_command(args), "") << args;
    EXPECT_EQ(ctl("REFNUMS"), "");
  }
}

TEST_F(TimerTest, PlainTimerIsOneRunWithAnAutomaticRef) {
  EXPECT_EQ(timer_command("5 echo hello there"), "");
  EXPECT_EQ(ctl("REFNUMS"), "0");
  EXPECT_EQ(ctl("GET 0 COMMAND"), "echo hello there");
  EXPECT_EQ(ctl("GET 0 REPEATS"), "1");
  // No server is being parsed, so the timer belongs to the current window.
  EXPECT_EQ(ctl("GET 0 WINDOW"), std::to_string(get_window_refnum(0)));
}

TEST_F(TimerTest, ListingShowsCommandTimersOnly) {
  timer_command("-REFNUM t1 -REPEAT 3 10 echo hi");
  add("sys", 5, 1, "sys");
  advance(2.5);
  std::string said = timer_command("-LIST");
  EXPECT_NE(said.find("Timer      Seconds    Events  Command"), std::string::npos) << said;
  EXPECT_NE(said.find("t1         7.50       3       echo hi"), std::string::npos) << said;
  EXPECT_EQ(said.find("sys"), std::string::npos);
}

TEST_F(TimerTest, DeletePrefixOfAllDeletesEveryCommandTimer) {
  timer_command("-REFNUM one 10 echo 1");
  timer_command("-REFNUM two 10 echo 2");
  add("sys", 5, 1, "sys");
  timer_command("-DELETE a");
  EXPECT_EQ(ctl("REFNUMS"), "sys");

  timer_command("-REFNUM a 10 echo a");
  timer_command("-REFNUM b 10 echo b");
  timer_command("-DELETE a");  // a timer named a is deleted alone
  EXPECT_EQ(ctl("REFNUMS"), "sys b");
}

TEST_F(TimerTest, DeleteForWindow) {
  timer_command("-WINDOW -1 -REFNUM w 10 echo w");
  timer_command("-GENERAL -REFNUM g 10 echo g");
  timer_command("-DELETE_FOR_WINDOW -1");
  EXPECT_EQ(ctl("REFNUMS"), "g");
}

TEST_F(TimerTest, TimerctlReadsAndChangesTimers) {
  timer_command("-REFNUM c -GENERAL 10 echo c");
  add("sys", 20, 1, "sys");
  struct Case {
    const char *input;
    const char *result;
  };
  const Case cases[] = {
      {"REFNUM C", "c"},
      {"REFNUM nosuch", ""},
      {"REFNUMS", "c sys"},
      {"ADD x", ""},
      {"GET c COMMAND", "echo c"},
      {"GET c SUBARGS", ""},
      {"GET c REPEATS", "1"},
      {"GET c INTERVAL", "10 0"},
      {"GET c SERVER", "-1"},
      {"GET c WINDOW", "-1"},
      {"GET c TIMEOUT", "1010 0"},
      {"GET sys COMMAND", ""},
      {"GET sys TIMEOUT", "1020 0"},
      {"GET c NOSUCH", ""},
      {"SET sys COMMAND x", ""},
      {"GET sys COMMAND", ""},
      {"SET c COMMAND echo changed", ""},
      {"GET c COMMAND", "echo changed"},
      {"SET c REPEATS 7", ""},
      {"GET c REPEATS", "7"},
      {"SET c INTERVAL 3", ""},  // the second number is missing: no change
      {"GET c INTERVAL", "10 0"},
      {"SET c INTERVAL 3 250", ""},
      {"GET c INTERVAL", "3 250"},
      {"SET c SERVER 4", ""},
      {"GET c SERVER", "4"},
      {"GET c WINDOW", "-1"},
      {"SET c PACKAGE mine", ""},
      {"GET c PACKAGE", "mine"},
      {"SET c TIMEOUT 1030 0", ""},
      {"REFNUMS", "sys c"},
      {"SET c TIMEOUT 900 0", ""},  // earlier than the first timer: now it is next
      {"REFNUMS", "c sys"},
      {"DELETE sys", ""},
      {"DELETE nosuch", ""},
      {"DELETE c", "0"},
      {"REFNUMS", "sys"},
      {"", ""},
      {"BOGUS", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(ctl(c.input), c.result) << c.input;
}

TEST_F(TimerTest, UnloadRemovesAPackagesTimers) {
  timer_command("-REFNUM mine 10 echo 1");
  timer_command("-REFNUM other 10 echo 2");
  ctl("SET mine PACKAGE Pkg");
  unload_timers(nullptr);
  unload_timers("pkg");
  EXPECT_EQ(ctl("REFNUMS"), "other");
}

TEST_F(TimerTest, WindowTimersFollowSwapsAndMerges) {
  timer_command("-REFNUM a 10 echo a");
  timer_command("-REFNUM b 10 echo b");
  ctl("SET a WINDOW 1");
  ctl("SET b WINDOW 2");
  timers_swap_windows(1, 2);
  EXPECT_EQ(ctl("GET a WINDOW"), "2");
  EXPECT_EQ(ctl("GET b WINDOW"), "1");
  timers_merge_windows(1, 2);
  EXPECT_EQ(ctl("GET b WINDOW"), "2");
}

TEST_F(TimerTest, PollingReportMarksDueTimers) {
  add("later", 10, 1, "x");
  timer_command("-REFNUM due 1 echo due");
  advance(5);
  now = fake_now;
  TimerTimeout();  // the loop chose the first timer once
  testing::internal::CaptureStdout();
  dump_timers();
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("POLLING LOOP DETECTED -- IMPORTANT DEBUGGING INFO"), std::string::npos);
  EXPECT_NE(said.find("--> due        0.00       1       1 echo due"), std::string::npos) << said;
  EXPECT_NE(said.find("    later      5.00       1       0 SYSTEM"), std::string::npos) << said;
}

}  // namespace
