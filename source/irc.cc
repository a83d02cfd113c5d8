// The engine's main routine and its exit routine.
#include "irc.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

int dead = 0;

int zelk_engine_main(int, char **) { return 0; }

void irc_exit(int really_quit, const char *format, ...) {
  dead++;
  if (format) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
  }
  if (!really_quit) abort();
  exit(0);
}
