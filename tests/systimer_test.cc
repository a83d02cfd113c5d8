// The built-in periodic timers, the CPU saver and the clock text.
#include "systimer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "alloc.h"
#include "irc.h"
#include "timer.h"
#include "vars.h"
#include "xdebug.h"

namespace {

// Kept at file scope because timer_clock is a plain function pointer, so the replacement clock
// cannot carry its own state.
struct timeval fake_now;
void fake_clock(struct timeval *tv) {
  *tv = fake_now;
}

std::string ctl(const std::string &input) {
  std::string buffer = input;
  char *result = timerctl(buffer.data());
  std::string out = result;
  new_free(&result);
  return out;
}

// TIMEOUT answers seconds and microseconds; stol stops at the space and keeps the seconds. It
// throws if the answer does not begin with a number, which fails the test.
long due_second(const char *ref) {
  return std::stol(ctl(std::string("GET ") + ref + " TIMEOUT"));
}

class SysTimerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The variable table is set up once per process, and a known CLOCK shows that it has been.
    if (!is_var_builtin("CLOCK")) init_variables_stage1();
    saved_clock_ = timer_clock;
    // Clock text is local time, so a fixed zone makes 13:05 come out the same on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    x_debug = 0;
  }
  void TearDown() override {
    // The reference list is copied before the first removal, so removing timers cannot disturb the
    // loop.
    std::istringstream refs(ctl("REFNUMS"));
    for (std::string ref; refs >> ref;) remove_timer(ref.c_str());
    timer_clock = saved_clock_;
    cpu_saver = 0;
  }
  void set(int var, const char *value) { set_var_value(var, value, 0); }

 private:
  void (*saved_clock_)(struct timeval *) = nullptr;
};

TEST_F(SysTimerTest, ClockText) {
  timer_clock = fake_clock;
  // Rounds down to midnight UTC: 1700000000 leaves 80000 over a whole day, giving 1699920000. The
  // time set next is 13:05 on that day.
  time_t day = 1700000000 - 1700000000 % 86400;
  fake_now = {day + 13 * 3600 + 5 * 60, 0};
  struct Case {
    const char *description;
    const char *clock_24hour;
    const char *metric;
    const char *format;
    uint32_t debug;
    const char *text;
  };
  // Metric time counts thousandths of a day: 13:05 is 47100 seconds, and 47100 / 86400 is 0.545.
  // The broken clock flag wins over the metric setting. An octal escape ends after three digits,
  // so the 00 after \006 is ordinary text.
  const Case cases[] = {
      {"12-hour default", "OFF", "OFF", nullptr, 0, "01:05PM"},
      {"24-hour", "ON", "OFF", nullptr, 0, "13:05"},
      {"own format", "ON", "OFF", "%H.%M.%S", 0, "13.05.00"},
      {"metric time", "OFF", "ON", nullptr, 0, "545"},
      {"broken clock", "OFF", "ON", nullptr, kXdebugBrokenClock, "\00612\006:\00600AM\006"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.description);
    set(CLOCK_24HOUR_VAR, c.clock_24hour);
    set(METRIC_TIME_VAR, c.metric);
    builtin_variable format = {const_cast<char *>(c.format), 0};
    set_clock_format(&format);
    x_debug = c.debug;
    reset_clock(nullptr);
    EXPECT_STREQ(get_clock(), c.text);
  }
  // The format is kept outside the fixture, so it is cleared by hand for later tests.
  builtin_variable no_format = {nullptr, 0};
  set_clock_format(&no_format);
  set(CLOCK_24HOUR_VAR, "OFF");
  set(METRIC_TIME_VAR, "OFF");
}

TEST_F(SysTimerTest, ClockRunsAtTheStartOfTheNextMinute) {
  set(CLOCK_INTERVAL_VAR, "60");
  ASSERT_EQ(update_system_timer("CLKTIM"), 0);
  std::istringstream due(ctl("GET CLKTIM TIMEOUT"));
  long sec, usec;
  due >> sec >> usec;
  // The due time may fall a fraction before the minute; rounding to the nearest second lets 59.9
  // count as the next one.
  if (usec >= 500000) sec++;
  EXPECT_EQ(sec % 60, 0);
  EXPECT_LE(sec - time(nullptr), 61);
}

TEST_F(SysTimerTest, SwitchingTheClockOffRemovesItsTimer) {
  set(CLOCK_VAR, "OFF");
  my_set_clock(nullptr);
  EXPECT_EQ(timer_exists("CLKTIM"), 0);
  set(CLOCK_VAR, "ON");
  my_set_clock(nullptr);
  EXPECT_EQ(timer_exists("CLKTIM"), 1);
}

TEST_F(SysTimerTest, UnknownTimerName) {
  EXPECT_EQ(update_system_timer("NOPE"), -1);
}

TEST_F(SysTimerTest, CpuSaverEveryIsAtLeastSixty) {
  // The handler corrects the value in place, so 30 must read 60 afterwards.
  builtin_variable every = {nullptr, 30};
  testing::internal::CaptureStdout();
  set_cpu_saver_every(&every);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("/SET CPU_SAVER_EVERY must be set to at least 60"), std::string::npos);
  EXPECT_EQ(every.integer, 60);
}

TEST_F(SysTimerTest, CpuSaverStretchesTheTimersAfterInactivity) {
  timer_clock = fake_clock;
  fake_now = {1000000, 0};
  // The saver compares now with idle_time, so both start at the fake time, with no idle time yet.
  now = fake_now;
  idle_time = now;
  set(CPU_SAVER_AFTER_VAR, "1");
  set(CPU_SAVER_EVERY_VAR, "120");
  reset_system_timers();
  EXPECT_EQ(cpu_saver, 0);
  EXPECT_EQ(due_second("CPUTIM"), 1000060);  // one idle minute from now

  // Moves both clocks to 1000061, just past the one idle minute allowed.
  now.tv_sec = fake_now.tv_sec += 61;
  builtin_variable after = {nullptr, 1};
  set_cpu_saver_after(&after);
  EXPECT_EQ(cpu_saver, 1);
  update_system_timer("CLKTIM");
  // With the saver on, the clock timer waits the full 120 seconds and not until the next minute:
  // 1000181.
  EXPECT_EQ(due_second("CLKTIM"), 1000061 + 120);

  // Zero minutes turns the saver off, and its timer must go too.
  after.integer = 0;
  set_cpu_saver_after(&after);
  EXPECT_EQ(timer_exists("CPUTIM"), 0);
  set(CPU_SAVER_AFTER_VAR, "0");
}

}  // namespace
