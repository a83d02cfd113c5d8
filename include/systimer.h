// systimer.h: the built-in periodic timers. CLKTIM keeps the status-bar clock, NOTTIM runs the
// notify check and MAILTIM the mail check, each switched and timed by a pair of SET variables and
// aligned to whole multiples of its interval. After CPU_SAVER_AFTER minutes without user activity
// the CPU saver stretches them all to CPU_SAVER_EVERY seconds. The clock text shown by the status
// bars is kept here, and the TIMER and IDLE hooks are raised once per clock minute.
//
// Scheduling is timer.h's; what the notify and mail checks do is notify.h's and mail.h's.
//
// Engine thread only.
#ifndef ZELK_SYSTIMER_H
#define ZELK_SYSTIMER_H

#include <cstdint>

struct builtin_variable;

// 1 while the CPU saver is on.
extern int cpu_saver;

// Turns the CPU saver off, re-arms every built-in timer from its SET variables and starts the
// inactivity watch again. Called at start-up and whenever the user is active again.
void reset_system_timers();

// Re-arms the built-in timer `name` (null: all of them): it runs at once and then at each period
// when both its switch and its interval are non-zero, and is removed otherwise. Returns 0, or -1
// when no built-in timer has that name.
int update_system_timer(const char *name);

// The clock text as the status bars show it (a static buffer, updated by the clock).
const char *get_clock();

// The key function CPU_SAVER: turns the CPU saver on at once.
void cpu_saver_on(uint32_t key, char *string);

// Change callbacks of SET CLOCK, CLOCK_INTERVAL, CLOCK_FORMAT, CLOCK_24HOUR and METRIC_TIME
// (reset_clock), CPU_SAVER_AFTER and CPU_SAVER_EVERY. Each takes the variable's value cell;
// reset_clock does not read it (null is fine). set_cpu_saver_every raises a value below 60 to 60.
void my_set_clock(builtin_variable *cell);
void set_clock_interval(builtin_variable *cell);
void set_clock_format(builtin_variable *cell);
void reset_clock(builtin_variable *cell);
void set_cpu_saver_after(builtin_variable *cell);
void set_cpu_saver_every(builtin_variable *cell);

#endif
