// panic: the one way the engine reports an internal inconsistency.
#include "panic.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "irc.h"
#include "runtime_stack.h"
#include "version.h"

namespace {
// Thrown by panic, caught only by panic_recovery_point.
struct PanicUnwind {};
}  // namespace

void panic(int, const char *format, ...) {
  static int recursion = 0;
  if (recursion) abort();
  recursion++;

  char buffer[20480];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);

  fputs("A critical logic error has occurred.\n", stderr);
  fputs("To protect you from a crash, the client has aborted what you were doing.\n", stderr);
  fputs("Please copy this notice into a bug report for the zelk maintainers.\n", stderr);
  fprintf(stderr, "Panic: [%s (%lu):%s]\n", irc_version, commit_id, buffer);
  fputs("You can refresh your screen to make this message go away\n", stderr);
  panic_dump_call_stack();
  recursion--;

  if (dead) irc_exit(1, "Panic: zelk5-%lu:%s", commit_id, buffer);
  throw PanicUnwind{};
}

bool panic_recovery_point(const std::function<void()> &body) {
  try {
    body();
    return true;
  } catch (const PanicUnwind &) {
    return false;
  }
}
