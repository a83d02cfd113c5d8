// The time functions.
#include "func_time.h"

#include <sys/time.h>

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "compare.h"
#include "dstring.h"
#include "function_args.h"
#include "irc.h"
#include "timeutil.h"

namespace {

// Reads the clock, converts between epoch seconds, calendar fields and text in local time, and
// words durations. The conversions take their arguments from the front of the input and give an
// empty result when these are missing, except that $mktime() gives -1 for too few fields. Both
// duration functions cut a number of seconds into parts with split_duration and then write the
// nonzero ones, one in words and the other in single letters.
constexpr int kSecondsPerDay = 86400;
// strftime returns 0 when the text and its terminator do not fit, so a result over 127 bytes turns
// into the empty result.
constexpr size_t kStrftimeBufferSize = 128;
// $tdiff2()'s longest result is "-24855d -3h -14m -7s"; the buffer of the form holds 80 bytes.
constexpr size_t kTdiff2BufferSize = 80;

// A duration split with truncating division.
struct Duration {
  // In a negative duration each nonzero part is negative, because the division truncates towards
  // zero.
  intmax_t days, hours, minutes, seconds;
};

Duration split_duration(intmax_t n) {
  // For 90061 this gives 1 day, 25 % 24 = 1 hour, 1501 % 60 = 1 minute and 1 second.
  return {n / kSecondsPerDay, n / 3600 % 24, n / 60 % 60, n % 60};
}

// "1 day " or "2 days "; nothing for 0.
void add_unit(std::string &out, intmax_t count, const char *unit) {
  if (count == 0) return;
  out += std::to_string(count) + " " + unit + (count == 1 ? " " : "s ");
}

bool all_digits(const char *text) {
  // An empty text passes as well, so the input "60." counts as a decimal.
  return strspn(text, "0123456789") == strlen(text);
}

// ".25" or ".5 and more": the digits right after the "." are not all zero.
bool has_fraction(const char *after) {
  if (after[0] != '.') return false;
  for (const char *p = after + 1; isdigit(static_cast<unsigned char>(*p)); p++)
    if (*p != '0') return true;
  return false;
}

}  // namespace

// ---- The current time ---------------------------------------------------------------------------

char *function_time(char *) {
  return func_integer(static_cast<intmax_t>(time(nullptr)));
}

char *function_utime(char *) {
  struct timeval now = get_time(nullptr);
  char *result = nullptr;
  return malloc_sprintf(&result, "%jd %ld", static_cast<intmax_t>(now.tv_sec),
                        static_cast<long>(now.tv_usec));
}

char *function_metric_time(char *) {
  metric_time now = get_metric_time(nullptr);
  char *result = nullptr;
  // The second field is padded to nine characters: 5.25 is written as " 5.250000", with a blank in
  // front.
  return malloc_sprintf(&result, "%ld %9.6f", static_cast<long>(now.mt_days), now.mt_mdays);
}

char *function_idle(char *) {
  struct timeval now = get_time(nullptr);
  return func_integer(static_cast<intmax_t>(now.tv_sec - idle_time.tv_sec));
}

// ---- Conversions --------------------------------------------------------------------------------

char *function_stime(char *input) {
  bool found = false;
  // found tells a missing number from a typed 0, which is a valid time.
  auto when = static_cast<time_t>(next_func_integer(&input, &found));
  if (!found) return func_empty();
  return func_result(my_ctime(when));
}

char *function_strftime(char *input) {
  time_t when = time(nullptr);
  char *format = input;
  // A leading digit marks an explicit time; without one the whole input is the format for the
  // current time. Base 0 reads a leading 0 as octal and 0x as hexadecimal, so "010" means 8.
  if (isdigit(static_cast<unsigned char>(*input))) {
    when = static_cast<time_t>(strtoull(input, &format, 0));
  }
  format = skip_spaces(format);
  if (!*format) return func_empty();
  struct tm local;
  char buffer[kStrftimeBufferSize];
  if (!localtime_r(&when, &local) || strftime(buffer, sizeof buffer, format, &local) == 0)
    return func_empty();
  return func_result(buffer);
}

char *function_strptime(char *input) {
  char *format = next_func_qword(&input);
  if (!format || !input) return func_empty();
  // Fields that the format does not set must not come from whatever was on the stack.
  struct tm parsed {};
  // A negative value lets mktime work out whether daylight saving applies.
  parsed.tm_isdst = -1;
  if (!strptime(input, format, &parsed)) return func_empty();
  return func_integer(static_cast<intmax_t>(mktime(&parsed)));
}

char *function_mktime(char *input) {
  intmax_t fields[7];
  int count = 0;
  // The loop stops at the first missing number, so count ends as the number of fields read.
  for (bool found = true; count < 7; count++) {
    fields[count] = next_func_integer(&input, &found);
    if (!found) break;
  }
  if (count < 6) return func_integer(-1);
  struct tm when {};
  // The fields go in as struct tm defines them, years from 1900 and months from 0: "124 0 15 12 0
  // 0" is noon on 15 January 2024.
  when.tm_year = static_cast<int>(fields[0]);
  when.tm_mon = static_cast<int>(fields[1]);
  when.tm_mday = static_cast<int>(fields[2]);
  when.tm_hour = static_cast<int>(fields[3]);
  when.tm_min = static_cast<int>(fields[4]);
  when.tm_sec = static_cast<int>(fields[5]);
  // The seventh field is optional and sets the daylight saving flag; without it mktime decides.
  when.tm_isdst = count == 7 ? static_cast<int>(fields[6]) : -1;
  return func_integer(static_cast<intmax_t>(mktime(&when)));
}

// ---- Durations ----------------------------------------------------------------------------------

// "90061" gives "1 day 1 hour 1 minute 1 second"; "60.25" gives "1 minute 0.25 seconds".
char *function_tdiff(char *input) {
  char *after = nullptr;
  intmax_t n = strtoimax(input, &after, 10);
  if (after == input) return func_empty();
  Duration d = split_duration(n);
  std::string out;
  add_unit(out, d.days, "day");
  add_unit(out, d.hours, "hour");
  add_unit(out, d.minutes, "minute");
  bool decimal = after[0] == '.' && all_digits(after + 1);
  // Seconds are written when nonzero, when no other unit was, or when a decimal point was typed.
  // So "60" gives "1 minute", "0" gives "0 seconds" and "60." gives "1 minute 0 seconds".
  if (d.seconds != 0 || (d.days == 0 && d.hours == 0 && d.minutes == 0) || decimal) {
    out += std::to_string(d.seconds);
    // The fraction is copied as typed, directly after the whole seconds.
    if (has_fraction(after))
      out += std::string(after) + " seconds";
    else
      out += d.seconds == 1 ? " second" : " seconds";
  } else if (!out.empty()) {
    // Without seconds, the blank that add_unit left at the end has to go.
    out.pop_back();
  }
  out.resize(std::min(out.size(), strlen(input) + 63));
  return func_result(out.c_str());
}

// "3605" gives "1h 5s".
char *function_tdiff2(char *input) {
  bool found = false;
  // Narrowing to 32 bits keeps the days within 24855 either way, and the buffer size relies on
  // that.
  auto n = static_cast<int32_t>(next_func_integer(&input, &found));
  if (!found) return func_empty();
  Duration d = split_duration(n);
  char buffer[kTdiff2BufferSize] = "";
  size_t used = 0;
  auto add = [&](intmax_t count, char unit, bool always) {
    if (count != 0 || always)
      used += snprintf(buffer + used, sizeof buffer - used, "%jd%c ", count, unit);
  };
  add(d.days, 'd', false);
  add(d.hours, 'h', false);
  add(d.minutes, 'm', false);
  // Seconds are forced out when all larger parts are zero, so 0 gives "0s" and not an empty text.
  add(d.seconds, 's', d.days == 0 && d.hours == 0 && d.minutes == 0);
  // The last blank is overwritten with the terminator.
  if (used > 0) buffer[used - 1] = '\0';
  return func_result(buffer);
}
