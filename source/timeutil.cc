// Time values and metric time.
#include "timeutil.h"

#include <cmath>

namespace {

constexpr long kMicro = 1000000;
constexpr long kSecondsPerDay = 86400;

struct timeval normalised(time_t sec, long usec) {
  sec += usec / kMicro;
  usec %= kMicro;
  if (usec < 0) {
    usec += kMicro;
    --sec;
  }
  struct timeval tv;
  tv.tv_sec = sec;
  tv.tv_usec = static_cast<suseconds_t>(usec);
  return tv;
}

}  // namespace

struct timeval get_time(struct timeval *tv) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  if (tv) *tv = now;
  return now;
}

double time_diff(struct timeval t1, struct timeval t2) {
  return static_cast<double>(t2.tv_sec - t1.tv_sec) +
         static_cast<double>(t2.tv_usec - t1.tv_usec) / kMicro;
}

struct timeval time_add(struct timeval t1, struct timeval t2) {
  return normalised(t1.tv_sec + t2.tv_sec, static_cast<long>(t1.tv_usec) + t2.tv_usec);
}

struct timeval time_subtract(struct timeval t1, struct timeval t2) {
  return normalised(t2.tv_sec - t1.tv_sec, static_cast<long>(t2.tv_usec) - t1.tv_usec);
}

struct timeval double_to_timeval(double x) {
  // floor, not truncation, so that a negative x still gives microseconds in 0..999999.
  double whole = std::floor(x);
  return normalised(static_cast<time_t>(whole), std::lround((x - whole) * kMicro));
}

metric_time timeval_to_metric(struct timeval tv) {
  metric_time mt;
  mt.mt_days = static_cast<int32_t>(tv.tv_sec / kSecondsPerDay);
  mt.mt_mdays = (static_cast<double>(tv.tv_sec % kSecondsPerDay) * 1000 + tv.tv_usec / 1000.0) /
                kSecondsPerDay;
  return mt;
}

metric_time get_metric_time(double *mdays) {
  metric_time mt = timeval_to_metric(get_time(nullptr));
  if (mdays) *mdays = mt.mt_mdays;
  return mt;
}

double time_to_next_interval(int interval) {
  struct timeval now = get_time(nullptr);
  double rest_of_second = 1.0 - static_cast<double>(now.tv_usec) / kMicro;
  // Whole seconds from the end of this second to the next multiple. When the next second is
  // itself a multiple this is 0, not a whole interval; for interval 1 it always is.
  long whole = (interval - (now.tv_sec + 1) % interval) % interval;
  return static_cast<double>(whole) + rest_of_second;
}

const char *my_ctime(time_t when) {
  static char buffer[50];
  struct tm local;
  if (!localtime_r(&when, &local) || strftime(buffer, sizeof buffer, "%c", &local) == 0)
    buffer[0] = '\0';
  return buffer;
}
