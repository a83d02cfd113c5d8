// The main loop.
#include "mainloop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exec.h"
#include "hook.h"
#include "input.h"
#include "irc.h"
#include "newio.h"
#include "outbound.h"
#include "output.h"
#include "output_context.h"
#include "panic.h"
#include "screen.h"
#include "server.h"
#include "signal_names.h"
#include "signals.h"
#include "statement.h"
#include "timer.h"
#include "window.h"
#include "xdebug.h"

uint64_t sequence_point = 0;

namespace {

constexpr int kMaxLevel = 50;

int level = 0;
const char *caller[kMaxLevel + 1];
int last_warn = 0;  // the level of the last recursion warning; a multiple of 5
int old_level = 0;  // the level last reported under XDEBUG WAITS

const char *caller_at(int at) {
  return at >= 0 ? (caller[at] ? caller[at] : "") : "";
}

// Warns each time the nest climbs 5 above the last warning, and gives up at 50: the warning that
// falls on a multiple of 50 panics, so caller[] (51 entries) is never overrun.
void check_recursion(const char *what) {
  if (level - last_warn == 5) {
    last_warn = level;
    yell("io's recursion level is [%d],  [%s]<-[%s]<-[%s]<-[%s]<-[%s]", level, what,
         caller_at(level - 1), caller_at(level - 2), caller_at(level - 3), caller_at(level - 4));
    if (level % kMaxLevel == 0) panic(1, "Ahoy there matey!  Abandon ship!");
  } else if (last_warn - level == 5) {
    last_warn -= 5;
  }
}

// Each delivery raises two hooks, by number and by name, the count going down to 1.
void raise_signal_hooks() {
  if (!signals_caught[0]) return;
  signals_caught[0] = 0;
  for (int sig = 1; sig < 64; sig++) {
    while (signals_caught[sig] > 0) {
      long count = signals_caught[sig];
      do_hook(kHookSignal, "%d %ld", sig, count);
      do_hook(kHookSignal, "%s %ld", get_signal_name(sig), count);
      signals_caught[sig]--;
    }
  }
}

}  // namespace

void io(const char *what) {
  sequence_point++;
  if (system_reset) {
    for (const char *&entry : caller) entry = nullptr;
    system_reset = 0;
    check_message_from_queue(1);
    level = 1;
  } else {
    level++;
  }
  timer_clock(&now);
  cntl_c_hit = 0;

  if ((x_debug & kXdebugWaits) && level != old_level) {
    yell("Moving from io level [%d] to level [%d] from [%s]", old_level, level, what);
    old_level = level;
  }
  if (level != 0) check_recursion(what);
  caller[level] = what;

  struct timeval timeout = TimerTimeout();
  make_window_current_by_refnum(0);

  // What the pass before printed in the plain standard-output mode is shown before the wait.
  fflush(stdout);
  int result = do_wait(&timeout);
  int wait_errno = errno;
  timer_clock(&now);
  // The functions registered for signals run here, so cntl_c has counted an interrupt that
  // broke the wait before it is looked at.
  signals_run_pending();
  if (result > 0) {
    do_filedesc();
  } else if (result == 0) {
    ExecuteTimers();
  } else if (cntl_c_hit) {
    translate_user_input(3);
    cntl_c_hit = 0;
  } else if (wait_errno != EINTR) {
    yell("Select failed with [%s]", strerror(wait_errno));
  }

  raise_signal_hooks();
  get_child_exit(-1);
  if (level == 1 && need_defered_commands) do_defered_commands();
  window_check_servers();
  for (int refnum = 0; refnum < number_of_servers; refnum++) report_unsent(refnum);
  window_check_channels();
  if (need_redraw) redraw_all_screens();
  if (x_debug & kXdebugSequencePoints) update_all_status();
  update_all_windows();
  cursor_to_input();

  caller[level] = nullptr;
  level--;
  if (level == 0) check_message_from_queue(0);
}
