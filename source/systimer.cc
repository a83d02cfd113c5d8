// The built-in periodic timers and the clock.
#include "systimer.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "compare.h"
#include "dstring.h"
#include "hook.h"
#include "irc.h"
#include "mail.h"
#include "notify.h"
#include "output.h"
#include "server.h"
#include "timer.h"
#include "timeutil.h"
#include "vars.h"
#include "window.h"
#include "xdebug.h"

int cpu_saver = 0;

namespace {

constexpr char kCpuSaverRef[] = "CPUTIM";

// One built-in timer. The function of the same name below is the timers' callback.
struct system_timer {
  const char *name;  // also the timer's ref
  int32_t honors_cpu_saver;
  int interval_variable;  // SET variable giving the period in seconds
  int toggle_variable;    // SET variable switching it on
  struct timeval last_event;
  void (*callback)();
};

char current_clock[256] = "";
char *time_format = nullptr;  // SET CLOCK_FORMAT
int hour = -1;                // the last minute announced
int min = -1;
long last_milliday = 0;

void clock_systimer();

struct system_timer system_timers[] = {
    {"CLKTIM", 1, CLOCK_INTERVAL_VAR, CLOCK_VAR, {0, 0}, clock_systimer},
    {"NOTTIM", 1, NOTIFY_INTERVAL_VAR, NOTIFY_VAR, {0, 0}, notify_systimer},
    {"MAILTIM", 1, MAIL_INTERVAL_VAR, MAIL_VAR, {0, 0}, mail_systimer},
    {nullptr, 0, 0, 0, {0, 0}, nullptr},
};

// Hooks about the clock run on behalf of the primary server.
template <typename... Args>
void clock_hook(int which, const char *format, Args... args) {
  int old_server = from_server;
  from_server = primary_server;
  do_hook(which, format, args...);
  from_server = old_server;
}

void update_clock() {
  struct timeval right_now;
  timer_clock(&right_now);

  if (x_debug & kXdebugBrokenClock) {
    snprintf(current_clock, sizeof current_clock, "%c12%c:%c00AM%c", 6, 6, 6, 6);
  } else if (get_int_var(METRIC_TIME_VAR)) {
    long milliday = static_cast<long>(timeval_to_metric(right_now).mt_mdays);
    snprintf(current_clock, sizeof current_clock, "%ld", milliday);
    if (milliday != last_milliday) {
      long idle_milliday = static_cast<long>(timeval_to_metric(idle_time).mt_mdays);
      clock_hook(kHookTimer, "%03ld", milliday);
      clock_hook(kHookIdle, "%ld", milliday - idle_milliday);
      last_milliday = milliday;
    }
  } else {
    time_t seconds = right_now.tv_sec;
    struct tm local;
    localtime_r(&seconds, &local);
    const char *format = time_format                     ? time_format
                         : get_int_var(CLOCK_24HOUR_VAR) ? "%R"
                                                         : "%I:%M%p";
    if (!strftime(current_clock, sizeof current_clock, format, &local)) current_clock[0] = 0;
    // Once per minute, whatever the format shows.
    if (local.tm_hour != hour || local.tm_min != min) {
      hour = local.tm_hour;
      min = local.tm_min;
      clock_hook(kHookTimer, "%02d:%02d", hour, min);
      clock_hook(kHookIdle, "%jd",
                 static_cast<intmax_t>((right_now.tv_sec - idle_time.tv_sec) / 60));
    }
  }
  const char *status_clock = get_string_var(STATUS_CLOCK_VAR);
  if (status_clock && *status_clock) update_all_status();
}

void clock_systimer() {
  update_clock();
}

// The timers' callback: re-arms first, so that the row's work may take its time.
int system_timer(void *entry) {
  struct system_timer *row = static_cast<struct system_timer *>(entry);
  double period = row->honors_cpu_saver && cpu_saver
                      ? get_int_var(CPU_SAVER_EVERY_VAR)
                      : time_to_next_interval(get_int_var(row->interval_variable));
  add_timer(1, row->name, period, 1, system_timer, row, nullptr, kGeneralTimer, -1, 0, 0);
  row->callback();
  row->last_event = now;
  return 0;
}

int cpu_saver_timer(void *) {
  if (cpu_saver) return 0;
  double idle = time_diff(idle_time, now);
  double limit = get_int_var(CPU_SAVER_AFTER_VAR) * 60.0;
  if (limit <= 0) return 0;
  if (idle > limit) {
    cpu_saver = 1;
    update_all_status();
  } else {
    add_timer(1, kCpuSaverRef, limit - idle, 1, cpu_saver_timer, nullptr, nullptr, kGeneralTimer,
              -1, 0, 0);
  }
  return 0;
}

}  // namespace

void reset_system_timers() {
  cpu_saver = 0;
  update_system_timer(nullptr);
  if (!cpu_saver) cpu_saver_timer(nullptr);
}

int update_system_timer(const char *name) {
  bool found = false;
  for (struct system_timer *row = system_timers; row->name; row++) {
    if (name && my_stricmp(name, row->name)) continue;
    found = true;
    if (get_int_var(row->toggle_variable) && get_int_var(row->interval_variable))
      system_timer(row);
    else if (timer_exists(row->name) == 1)
      remove_timer(row->name);
  }
  return name && !found ? -1 : 0;
}

const char *get_clock() {
  return current_clock;
}

void cpu_saver_on(uint32_t, char *) {
  cpu_saver = 1;
  update_all_status();
}

void my_set_clock(builtin_variable *) {
  update_system_timer("CLKTIM");
  update_all_status();
}

void set_clock_interval(builtin_variable *) {
  update_system_timer("CLKTIM");
}

void set_clock_format(builtin_variable *cell) {
  malloc_strcpy(&time_format, cell ? cell->string : nullptr);
  update_clock();
}

void reset_clock(builtin_variable *) {
  update_clock();
}

void set_cpu_saver_after(builtin_variable *cell) {
  if (cell->integer) {
    if (!cpu_saver) cpu_saver_timer(nullptr);
  } else if (timer_exists(kCpuSaverRef) == 1) {
    remove_timer(kCpuSaverRef);
  }
}

void set_cpu_saver_every(builtin_variable *cell) {
  if (cell->integer < 60) {
    say("/SET CPU_SAVER_EVERY must be set to at least 60");
    cell->integer = 60;
  }
}
