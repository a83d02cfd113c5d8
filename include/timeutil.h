// timeutil.h: wall-clock time for the engine: the current time as a timeval, arithmetic on
// timevals, metric time (days since the epoch and thousandths of the current day), the wait until
// the next whole multiple of an interval, and the local date text. Scheduling belongs to the
// timers; formatting a clock for the status bar belongs to the system timers.
//
// Everything but my_ctime may be called from any thread; my_ctime writes one static buffer and is
// for the engine thread only.
#ifndef ZELK_TIMEUTIL_H
#define ZELK_TIMEUTIL_H

#include <sys/time.h>

#include <cstdint>
#include <ctime>

// A moment in metric time.
struct metric_time {
  int32_t mt_days;  // whole days since the epoch
  double mt_mdays;  // time of day in thousandths of a day, 0 to below 1000
};

// Returns the current time of day, and stores it in *tv too when tv is not null.
struct timeval get_time(struct timeval *tv);

// t2 - t1 in seconds.
double time_diff(struct timeval t1, struct timeval t2);

// t1 + t2, with the microseconds brought back into 0..999999.
struct timeval time_add(struct timeval t1, struct timeval t2);

// t2 - t1, with the microseconds brought back into 0..999999 (borrowing a second when needed).
struct timeval time_subtract(struct timeval t1, struct timeval t2);

// x seconds as whole seconds and microseconds (0..999999; a negative x has negative seconds).
struct timeval double_to_timeval(double x);

// tv in metric time.
metric_time timeval_to_metric(struct timeval tv);

// The current metric time; the time of day is also stored in *mdays when mdays is not null.
metric_time get_metric_time(double *mdays);

// Seconds from now until the next whole multiple of interval seconds since the epoch (never 0: a
// moment just on a multiple waits for the next one). Requires: interval >= 1.
double time_to_next_interval(int interval);

// The local date and time of `when` as strftime "%c" gives it, in a static 50-byte buffer that
// the next call overwrites; "" when it does not fit.
const char *my_ctime(time_t when);

#endif
