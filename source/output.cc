// The output layer.
#include "output.h"

#include <cstdarg>
#include <cstdio>

#include "screen.h"

int privileged_output = 0;

namespace {
void show(const char *prefix, const char *format, va_list args) {
  fputs(prefix, stdout);
  vfprintf(stdout, format, args);
  fputc('\n', stdout);
  fflush(stdout);
}
}  // namespace

#define ZELK_OUTPUT_ENTRY(name, prefix)  \
  void name(const char *format, ...) {   \
    if (!format) return;                 \
    va_list args;                        \
    va_start(args, format);              \
    show(prefix, format, args);          \
    va_end(args);                        \
  }

ZELK_OUTPUT_ENTRY(say, "*** ")
ZELK_OUTPUT_ENTRY(put_it, "")
ZELK_OUTPUT_ENTRY(yell, "")
ZELK_OUTPUT_ENTRY(my_error, "")

void privileged_yell(const char *format, ...) {
  if (!format) return;
  privileged_output++;
  va_list args;
  va_start(args, format);
  show("", format, args);
  va_end(args);
  privileged_output--;
}

void syserr(int, const char *format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  show("*** INFO -- ", format, args);
  va_end(args);
}

namespace {
int window_display = 1;
}  // namespace

int swap_window_display(int flag) {
  int old = window_display;
  window_display = flag;
  return old;
}

// No full-screen terminal can be set up yet: the engine runs on standard output.
int init_screen() {
  return -1;
}
void redraw_all_screens() {
  need_redraw = 0;
}
void sig_refresh_screen(int) {
  need_redraw = 1;
}
