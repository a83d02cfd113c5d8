// The diagnostic log.
#include "pmlog.h"

#include <cstdarg>
#include <cstdio>

void pmlog(const char *format, ...) {
  // Reopened for every line, so that the log is complete up to the last line even after a crash.
  FILE *log = std::fopen("vintrel.log", "a");
  if (!log) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(log, format, args);
  va_end(args);
  std::fputc('\n', log);
  std::fclose(log);
}
