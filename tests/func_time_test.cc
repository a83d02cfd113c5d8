// The time functions through the interpreter: durations in words and in short form, calendar
// conversions in a fixed time zone (with times past 32 bits), the current time in its forms and
// the empty-argument rules.
#include "func_time.h"

#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>

#include "irc.h"
#include "script_functions.h"

namespace {

struct Case {
  const char *text;
  const char *expected;
};

// Local time is UTC for these tests, whatever the machine's zone.
class FuncTime : public ScriptFunctions {
 protected:
  void SetUp() override {
    ScriptFunctions::SetUp();
    const char *tz = getenv("TZ");
    had_tz_ = tz != nullptr;
    if (tz) saved_tz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (had_tz_)
      setenv("TZ", saved_tz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
    ScriptFunctions::TearDown();
  }
  void expect_all(const Case *begin, const Case *end) {
    for (const Case *c = begin; c != end; c++)
      EXPECT_EQ(echo(std::string("[") + c->text + "]"), std::string("[") + c->expected + "]")
          << c->text;
  }
  bool had_tz_ = false;
  std::string saved_tz_;
};

TEST_F(FuncTime, TdiffWritesDurationsInWords) {
  const Case cases[] = {
      {"$tdiff(0)", "0 seconds"},
      {"$tdiff(1)", "1 second"},
      {"$tdiff(2)", "2 seconds"},
      {"$tdiff(61)", "1 minute 1 second"},
      {"$tdiff(120)", "2 minutes"},
      {"$tdiff(3600)", "1 hour"},  // no trailing blank
      {"$tdiff(90061)", "1 day 1 hour 1 minute 1 second"},
      {"$tdiff(172800)", "2 days"},
      {"$tdiff(4000000000)", "46296 days 7 hours 6 minutes 40 seconds"},  // past 32 bits
      {"$tdiff(-61)", "-1 minutes -1 seconds"},  // only exactly 1 is singular
      {"$tdiff(1.5)", "1.5 seconds"},
      {"$tdiff(60.25)", "1 minute 0.25 seconds"},
      {"$tdiff(2.0)", "2 seconds"},
      {"$tdiff(3600.0)", "1 hour 0 seconds"},  // "." and digits always write the seconds
      {"$tdiff(abc)", ""},
      {"$tdiff()", ""},
  };
  expect_all(std::begin(cases), std::end(cases));
}

TEST_F(FuncTime, Tdiff2WritesShortDurationsOf32Bits) {
  const Case cases[] = {
      {"$tdiff2(0)", "0s"},        {"$tdiff2(3600)", "1h"},
      {"$tdiff2(3605)", "1h 5s"},  {"$tdiff2(90061)", "1d 1h 1m 1s"},
      {"$tdiff2(86460)", "1d 1m"}, {"$tdiff2(4294967297)", "1s"},  // cut to 32 bits
      {"$tdiff2(0x3c)", "1m"},     {"$tdiff2()", ""},
  };
  expect_all(std::begin(cases), std::end(cases));
}

TEST_F(FuncTime, CalendarConversions) {
  const Case cases[] = {
      {"$mktime(70 0 1 0 0 0)", "0"},
      {"$mktime(124 1 29 12 0 0)", "1709208000"},
      {"$mktime(124 1 29 12 0 0 0)", "1709208000"},
      {"$mktime(200 0 1 0 0 0)", "4102444800"},  // 2100: past 32 bits
      {"$mktime(124 1 29 12 0)", "-1"},
      {"$mktime()", "-1"},
      {"$strptime(\"%Y-%m-%d %H:%M\" 2024-02-29 12:00)", "1709208000"},
      {"$strptime(%Y-%m-%d 2100-01-01)", "4102444800"},
      // The fields the format leaves out are cleared: day 0 of January 1900 at 12:30.
      {"$strptime(%H:%M 12:30)", "-2209030200"},
      {"$strptime(%Y-%m-%d not-a-date)", ""},
      {"$strptime(%Y)", ""},
      {"$strptime()", ""},
      {"$stime(0)", "Thu Jan  1 00:00:00 1970"},
      {"$stime(4102444800)", "Fri Jan  1 00:00:00 2100"},
      {"$stime()", ""},
      {"$strftime(0 %Y-%m-%d %H:%M:%S)", "1970-01-01 00:00:00"},
      {"$strftime(0x10 %S)", "16"},
      {"$strftime(4102444800 %Y)", "2100"},
      {"$strftime(5   )", ""},
      {"$strftime(0 %p)", "AM"},
      {"$strftime()", ""},
  };
  expect_all(std::begin(cases), std::end(cases));

  // Without a leading number the time is now; a result that does not fit in 127 bytes is "".
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  EXPECT_EQ(echo("$strftime(%Y)"), std::to_string(local.tm_year + 1900));
  EXPECT_EQ(echo("[$strftime(0 " + std::string(130, 'x') + ")]"), "[]");
}

TEST_F(FuncTime, TheCurrentTime) {
  time_t before = time(nullptr);
  long long now = atoll(echo("$time()").c_str());
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 2);

  std::istringstream utime(echo("$utime()"));
  long long seconds = -1, micros = -1;
  utime >> seconds >> micros;
  EXPECT_NEAR(seconds, before, 2);
  EXPECT_GE(micros, 0);
  EXPECT_LT(micros, 1000000);

  // Whole days since the epoch, and the day's thousandths: noon gives about 500.
  std::istringstream metric(echo("$metric_time()"));
  long days = -1;
  double mdays = -1;
  metric >> days >> mdays;
  time_t at = time(nullptr);
  EXPECT_EQ(days, at / 86400);
  EXPECT_NEAR(mdays, (at % 86400) / 86.4, 0.05);

  struct timeval saved = idle_time;
  gettimeofday(&idle_time, nullptr);
  idle_time.tv_sec -= 42;
  long idle = atol(echo("$idle()").c_str());
  EXPECT_GE(idle, 42);
  EXPECT_LE(idle, 43);
  idle_time = saved;
}

}  // namespace
