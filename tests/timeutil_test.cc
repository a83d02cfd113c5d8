// Time values, metric time and the wait until the next interval.
#include "timeutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

struct timeval tv(time_t sec, suseconds_t usec) {
  struct timeval t;
  t.tv_sec = sec;
  t.tv_usec = usec;
  return t;
}

TEST(TimeUtil, Arithmetic) {
  struct Case {
    const char *what;
    struct timeval t1, t2;
    time_t sum_sec;
    suseconds_t sum_usec;
    time_t diff_sec;  // t2 - t1
    suseconds_t diff_usec;
  } cases[] = {
      {"plain", tv(10, 100), tv(12, 300), 22, 400, 2, 200},
      {"borrow in the same second", tv(5, 900000), tv(5, 100000), 11, 0, -1, 200000},
      {"borrow across seconds", tv(5, 900000), tv(7, 100000), 13, 0, 1, 200000},
      {"carry", tv(1, 600000), tv(2, 700000), 4, 300000, 1, 100000},
      {"equal", tv(3, 5), tv(3, 5), 6, 10, 0, 0},
  };
  for (const Case &c : cases) {
    struct timeval sum = time_add(c.t1, c.t2);
    EXPECT_EQ(sum.tv_sec, c.sum_sec) << c.what;
    EXPECT_EQ(sum.tv_usec, c.sum_usec) << c.what;
    struct timeval diff = time_subtract(c.t1, c.t2);
    EXPECT_EQ(diff.tv_sec, c.diff_sec) << c.what;
    EXPECT_EQ(diff.tv_usec, c.diff_usec) << c.what;
    EXPECT_DOUBLE_EQ(time_diff(c.t1, c.t2), c.diff_sec + c.diff_usec / 1e6) << c.what;
  }
}

TEST(TimeUtil, DoubleToTimeval) {
  struct Case {
    double x;
    time_t sec;
    suseconds_t usec;
  } cases[] = {
      {0.0, 0, 0}, {2.5, 2, 500000}, {1.000001, 1, 1}, {0.9999996, 1, 0}, {-1.25, -2, 750000},
  };
  for (const Case &c : cases) {
    struct timeval t = double_to_timeval(c.x);
    EXPECT_EQ(t.tv_sec, c.sec) << c.x;
    EXPECT_EQ(t.tv_usec, c.usec) << c.x;
  }
}

TEST(TimeUtil, MetricTime) {
  struct Case {
    struct timeval t;
    int32_t days;
    double mdays;
  } cases[] = {
      {tv(0, 0), 0, 0.0},
      {tv(86400 * 3 + 43200, 0), 3, 500.0},
      {tv(86400 + 172, 800000), 1, 2.0},
      {tv(86399, 999000), 0, (86399.0 * 1000 + 999) / 86400},
  };
  for (const Case &c : cases) {
    metric_time mt = timeval_to_metric(c.t);
    EXPECT_EQ(mt.mt_days, c.days);
    EXPECT_DOUBLE_EQ(mt.mt_mdays, c.mdays);
  }
  double mdays = -1;
  metric_time now = get_metric_time(&mdays);
  EXPECT_EQ(mdays, now.mt_mdays);
  EXPECT_GE(mdays, 0.0);
  EXPECT_LT(mdays, 1000.0);
}

// Lands on a multiple of the interval, never waits a whole interval too long.
TEST(TimeUtil, TimeToNextInterval) {
  for (int interval : {1, 2, 60}) {
    struct timeval before = get_time(nullptr);
    double wait = time_to_next_interval(interval);
    EXPECT_GT(wait, 0.0) << interval;
    EXPECT_LE(wait, interval) << interval;
    double due = before.tv_sec + before.tv_usec / 1e6 + wait;
    double off = std::fmod(due, interval);
    EXPECT_TRUE(off < 0.01 || off > interval - 0.01) << interval << " " << off;
  }
  // In an odd second the next second is a multiple of 2: at most a second to wait.
  struct timeval now = get_time(nullptr);
  while (now.tv_sec % 2 == 0 || now.tv_usec > 900000) now = get_time(nullptr);
  EXPECT_LE(time_to_next_interval(2), 1.0);
}

TEST(TimeUtil, CtimeAndGetTime) {
  struct timeval stored;
  memset(&stored, 0, sizeof stored);
  struct timeval returned = get_time(&stored);
  EXPECT_EQ(returned.tv_sec, stored.tv_sec);
  EXPECT_EQ(returned.tv_usec, stored.tv_usec);
  EXPECT_GT(stored.tv_sec, 0);

  const char *old_tz = getenv("TZ");
  std::string saved_tz = old_tz ? old_tz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_STREQ(my_ctime(0), "Thu Jan  1 00:00:00 1970");
  if (old_tz)
    setenv("TZ", saved_tz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
