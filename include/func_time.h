// func_time.h: the built-in functions of time: the current time in several forms, conversions
// between seconds since the epoch and calendar text in the C library's local time zone, and
// durations in words. Handlers follow the function convention of functions.h. Times are 64-bit
// seconds; only $tdiff2() cuts its argument to 32 bits.
//
// Engine thread only.
#ifndef ZELK_FUNC_TIME_H
#define ZELK_FUNC_TIME_H

// $time(): the current time in seconds. $utime(): seconds and microseconds. $metric_time():
// whole days since the epoch and the thousandths of the current day, "%ld %9.6f". $idle():
// seconds since the last keyboard input.
char *function_time(char *input);
char *function_utime(char *input);
char *function_metric_time(char *input);
char *function_idle(char *input);

// $stime(seconds): the local date and time in the locale's form (strftime "%c"); "" when it
// cannot be converted.
char *function_stime(char *input);

// $strftime([seconds] format): the time (now without a leading number) formatted with strftime
// in local time; "" for no format, or a result that is empty or longer than 127 bytes.
char *function_strftime(char *input);

// $strptime(format text): the seconds that text denotes in local time, parsed with strptime
// (fields the format does not set are zero; daylight saving as the library decides); "" when the
// text does not fit the format.
char *function_strptime(char *input);

// $mktime(year month day hour minute second [isdst]): mktime of that calendar time, with the C
// library's meanings (years from 1900, months from 0, isdst -1 when not given); -1 with fewer
// than six numbers or a time the library cannot represent.
char *function_mktime(char *input);

// $tdiff(seconds[.fraction]): the duration in words ("1 day 1 hour 1 minute 1.5 seconds"); ""
// without a leading number.
char *function_tdiff(char *input);

// $tdiff2(seconds): the duration in short form ("1d 1h 1m 1s", "0s").
char *function_tdiff2(char *input);

#endif
