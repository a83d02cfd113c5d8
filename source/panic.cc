// panic: the one way the engine reports an internal inconsistency.
#include "panic.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "irc.h"
#include "output.h"
#include "runtime_stack.h"
#include "screen.h"
#include "version.h"

namespace {
// Thrown by panic, caught only by panic_recovery_point.
struct PanicUnwind {};

// Standard error is out of sight of a windowed user, so the notice is shown in the current window
// too (and so reaches the session log). A panic raised while showing it is reported on standard
// error only, and its unwinding abandons the showing.
void show_in_window(std::span<const char *const> lines) {
  static bool showing = false;
  if (dumb_mode || dead || main_screen < 0 || showing) return;
  struct Showing {
    Showing() { showing = true; }
    ~Showing() { showing = false; }
  } guard;
  for (const char *line : lines) privileged_yell("%s", line);
}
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

  char detail[sizeof buffer + 64];
  snprintf(detail, sizeof detail, "Panic: [%s (%lu):%s]", irc_version, commit_id, buffer);
  const char *notice[] = {
      "A critical logic error has occurred.",
      "To protect you from a crash, the client has aborted what you were doing.",
      "Please copy this notice into a bug report for the zelk maintainers.",
      detail,
      "You can refresh your screen to make this message go away",
  };
  for (const char *line : notice) fprintf(stderr, "%s\n", line);
  panic_dump_call_stack();
  recursion--;
  show_in_window(notice);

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
