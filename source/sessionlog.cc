// The session log, and the open, close and write steps that every log file shares.
#include "sessionlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "alloc.h"
#include "display_line.h"
#include "dstring.h"
#include "expand.h"
#include "files.h"
#include "logfiles.h"
#include "output.h"
#include "vars.h"
#include "window.h"

FILE *irclog_fp = nullptr;
int current_log_refnum = -1;
int inhibit_logging = 0;
int logfile_line_mangler = 0;

namespace {

// Set while a line is being written, so that what a rewrite expression prints is not logged
// inside the line it belongs to.
int writing_log = 0;

// The local time's distance from UTC when a log was last opened or closed, for the closing lines
// written without the C library's time functions.
std::atomic<long> utc_offset{0};

std::string log_time() {
  char stamp[64];
  time_t clock = time(nullptr);
  struct tm local;
  localtime_r(&clock, &local);
  utc_offset.store(local.tm_gmtoff);
  strftime(stamp, sizeof stamp, "%a %b %d %H:%M:%S %Y", &local);
  return stamp;
}

// The descriptors of the open logs plus one (0 in a free slot), for the closing lines written when
// the process ends without its exit routine.
constexpr int kClosingSlots = 256;
std::atomic<int> open_log_fds[kClosingSlots];

void note_open_log(FILE *fp) {
  for (auto &slot : open_log_fds) {
    int expected = 0;
    if (slot.compare_exchange_strong(expected, fileno(fp) + 1)) return;
  }
}

// Closes a log file, and forgets its descriptor first.
void close_log_file(FILE *fp) {
  int noted = fileno(fp) + 1;
  for (auto &slot : open_log_fds) {
    int expected = noted;
    slot.compare_exchange_strong(expected, 0);
  }
  fclose(fp);
}

// Appends text to the buffer at *at (which has room), and the decimal digits of value with at
// least width of them.
void put_text(char **at, const char *text) {
  while (*text) *(*at)++ = *text++;
}
void put_number(char **at, long value, int width) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 || count < width);
  while (count > 0) *(*at)++ = digits[--count];
}

// "IRC log ended " and the time as log_time writes it (in the C locale's names), with only
// async-signal-safe calls.
size_t closing_line(char *buffer) {
  static const char kDays[] = "SunMonTueWedThuFriSat";
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  long seconds = static_cast<long>(time(nullptr)) + utc_offset.load();
  long days = seconds / 86400;
  long of_day = seconds % 86400;
  if (of_day < 0) {
    of_day += 86400;
    days--;
  }
  // The civil date of a count of days since 1970-01-01 (proleptic Gregorian calendar).
  long shifted = days + 719468;
  long era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  long of_era = shifted - era * 146097;
  long year_of_era = (of_era - of_era / 1460 + of_era / 36524 - of_era / 146096) / 365;
  long day_of_year = of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  long month_index = (5 * day_of_year + 2) / 153;
  long day = day_of_year - (153 * month_index + 2) / 5 + 1;
  long month = month_index < 10 ? month_index + 3 : month_index - 9;
  long year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  long weekday = ((days % 7) + 11) % 7;  // 1970-01-01 was a Thursday

  char *at = buffer;
  put_text(&at, "IRC log ended ");
  for (int i = 0; i < 3; i++) *at++ = kDays[weekday * 3 + i];
  *at++ = ' ';
  for (int i = 0; i < 3; i++) *at++ = kMonths[(month - 1) * 3 + i];
  *at++ = ' ';
  put_number(&at, day, 2);
  *at++ = ' ';
  put_number(&at, of_day / 3600, 2);
  *at++ = ':';
  put_number(&at, of_day / 60 % 60, 2);
  *at++ = ':';
  put_number(&at, of_day % 60, 2);
  *at++ = ' ';
  put_number(&at, year, 1);
  *at++ = '\n';
  return static_cast<size_t>(at - buffer);
}

// The log holds everything shown, private messages included: it is created readable by its owner
// only, and an existing file is narrowed to that before anything is written to it.
FILE *open_private_append(const char *path) {
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  if (fchmod(fd, 0600) < 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  FILE *file = fdopen(fd, "a");
  if (!file) {
    int saved = errno;
    close(fd);
    errno = saved;
  }
  return file;
}

// Restores the writer's state however a line ends, a panic in a rewrite expression included.
class WritingLine {
 public:
  explicit WritingLine(int refnum) : saved_refnum_(current_log_refnum) {
    writing_log = 1;
    current_log_refnum = refnum;
  }
  ~WritingLine() {
    writing_log = 0;
    current_log_refnum = saved_refnum_;
  }
  WritingLine(const WritingLine &) = delete;
  WritingLine &operator=(const WritingLine &) = delete;

 private:
  int saved_refnum_;
};

// A log that cannot be written (a full disk, a file size limit) is closed and its switch turned
// off, with one report of the file and the system's reason; nothing more is tried on it. The
// session log, a window's log and the LOG files are the slots a line can be written to; a file
// in none of them is left to its owner.
void stop_unwritable_log(FILE *fp, int window_refnum, int error) {
  const char *name = nullptr;
  WindowStru *window = get_window_by_refnum_direct(window_refnum);
  if (fp == irclog_fp) {
    irclog_fp = nullptr;
    name = get_string_var(LOGFILE_VAR);
  } else if (window && window->log_fp == fp) {
    window->log_fp = nullptr;
    window->log = 0;
    name = window->logfile;
  } else if (!(name = logfile_give_up_file(fp))) {
    return;
  }
  close_log_file(fp);
  yell("Couldn't write to logfile %s: %s -- logging turned off", name ? name : "", strerror(error));
  if (!irclog_fp && get_int_var(LOG_VAR)) set_var_value(LOG_VAR, "OFF", 0);
}

}  // namespace

void open_log(const char *name, FILE **fp) {
  if (*fp) {
    say("Logging is already on");
    return;
  }
  // SET LOGFILE "my log" keeps the blanks but not the quotes.
  std::string path = name;
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
    path = path.substr(1, path.size() - 2);
  if (path.empty()) {
    yell("Cannot log to the filename [%s] because the result was an empty filename", name);
    return;
  }

  char full[kPathBufferSize];
  if (normalize_new_filename(path.c_str(), full) == 0) {
    path = full;
  } else {
    // Paths are never cut short: the name is used whole, whatever its length.
    yell("Warning: I could not normalize the filename [%s] -- using it as is.", path.c_str());
  }

  FILE *file = open_private_append(path.c_str());
  if (!file) {
    yell("Couldn't open logfile %s: %s", path.c_str(), strerror(errno));
    return;
  }
  if (fprintf(file, "IRC log started %s\n", log_time().c_str()) < 0 || fflush(file) != 0) {
    yell("Couldn't write to logfile %s: %s", path.c_str(), strerror(errno));
    fclose(file);
    return;
  }
  say("Starting logfile %s", path.c_str());
  note_open_log(file);
  *fp = file;
}

void write_closing_lines() {
  char line[96];
  size_t length = closing_line(line);
  for (auto &slot : open_log_fds) {
    int noted = slot.load();
    if (noted == 0) continue;
    ssize_t ignored = write(noted - 1, line, length);
    (void)ignored;
  }
}

void close_log(FILE **fp) {
  if (!*fp) return;
  fprintf(*fp, "IRC log ended %s\n", log_time().c_str());
  fflush(*fp);
  close_log_file(*fp);
  *fp = nullptr;
  say("Logfile ended");
}

void do_log(int flag, const char *name, FILE **fp) {
  if (flag)
    open_log(name, fp);
  else
    close_log(fp);
}

void logger(builtin_variable *value) {
  if (!value->integer) {
    close_log(&irclog_fp);
    return;
  }
  const char *name = get_string_var(LOGFILE_VAR);
  if (!name) {
    say("You must set the LOGFILE variable first!");
    value->integer = 0;
    return;
  }
  open_log(name, &irclog_fp);
  if (!irclog_fp) value->integer = 0;
}

void set_logfile(builtin_variable *value) {
  if (!irclog_fp) return;
  if (!value->string) {
    say("Unsetting LOGFILE turns off logging");
    set_var_value(LOG_VAR, "OFF", 0);
    return;
  }
  close_log(&irclog_fp);
  open_log(value->string, &irclog_fp);
  // Logging stopped with the old file: SET LOG must not go on saying ON.
  if (!irclog_fp) set_var_value(LOG_VAR, "OFF", 0);
}

namespace {

// Writes one line to a log; the errno of a failed write, 0 when the line is on disk.
int write_log_line(int refnum, FILE *fp, int window_refnum, const char *line, int mangle,
                   const char *rewrite) {
  WritingLine guard(refnum);

  int mask = mangle ? mangle : logfile_line_mangler;
  if (!mask && get_int_var(NO_CONTROL_LOG_VAR)) mask = kMangleUnprintable;
  // A log is a text file: attribute changes are written back as control characters, never as
  // the display's binary records.
  char *text = nullptr;
  if (mask)
    text = new_normalize_string(line, 1, mask);
  else
    malloc_strcpy(&text, line);

  if (!rewrite) rewrite = get_string_var(LOG_REWRITE_VAR);
  if (rewrite) {
    char *args = nullptr;
    malloc_sprintf(&args, "%d %s", get_window_user_refnum(window_refnum), text);
    char *rewritten = expand_alias(rewrite, args);
    new_free(&args);
    new_free(&text);
    text = rewritten;
  }
  int failed = fprintf(fp, "%s\n", text ? text : "") < 0 || fflush(fp) != 0;
  int error = failed ? errno : 0;
  new_free(&text);
  return failed && !error ? EIO : error;
}

}  // namespace

void add_to_log(int refnum, FILE *fp, int window_refnum, const char *line, int mangle,
                const char *rewrite) {
  if (!fp || !line || writing_log || inhibit_logging) return;
  int error = write_log_line(refnum, fp, window_refnum, line, mangle, rewrite);
  // The report goes out once the line is done, down the path of every other message: the
  // session log and the other logs take it too.
  if (error) stop_unwritable_log(fp, window_refnum, error);
}
