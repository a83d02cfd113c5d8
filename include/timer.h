// timer.h: timers. A timer runs script text or an engine callback after a delay, once, a given
// number of times or for ever. Pending timers are kept in one list ordered by due time; the main
// loop waits until the first is due (TimerTimeout) and then runs every overdue one
// (ExecuteTimers). Scripts reach them through the TIMER command and $timerctl().
//
// A timer belongs to a domain (a server, a window, or general); before it runs, the current
// server and window are set from it. Running script text is the interpreter's (call_lambda_command)
// and the built-in periodic timers are systimer.h's.
//
// Engine thread only.
#ifndef ZELK_TIMER_H
#define ZELK_TIMER_H

#include <sys/time.h>

// Timer domains.
inline constexpr int kServerTimer = 0;
inline constexpr int kWindowTimer = 1;
inline constexpr int kGeneralTimer = 2;

// An engine callback: gets the data given to add_timer; its result is not used.
using TimerCallback = int (*)(void *data);

// The clock the timers and the main loop read. It points at the system clock; tests point it at a
// clock of their own.
extern void (*timer_clock)(struct timeval *tv);

// Creates a timer, or with `update` changes the pending timer called `refnum`. `interval` is in
// seconds; `events` is the number of runs, -1 for ever. With a callback, `commands_or_data` is
// handed to it; without, it is the script text (copied) and `subargs` its $* (copied, may be
// null). `domain` is kServerTimer, kWindowTimer or kGeneralTimer, `domref` the server or window
// refnum (-1 general); a `cancelable` timer whose server or window is gone is dropped instead of
// run; `snap` aligns the first run to a whole multiple of the interval. In update mode an interval
// of -1, events -2, domref -1 and cancelable -1 keep the old values.
// An empty `refnum` picks the smallest unused number. Returns the timer's ref (owned by the timer,
// valid while it is pending), or null after saying why (a taken ref, or a timer repeating for ever
// more than 100 times a second).
const char *add_timer(int update, const char *refnum, double interval, int events,
                      TimerCallback callback, void *commands_or_data, const char *subargs,
                      int domain, int domref, int cancelable, int snap);

// Deletes the pending timer `ref` (any case). Returns 0, or -1 after saying there is none.
int remove_timer(const char *ref);

// 1 when a pending timer is called `ref`, 0 when none is, -1 for a null or empty ref.
int timer_exists(const char *ref);

// The time until the first pending timer is due: zero when it is overdue, 9999 seconds when there
// is none. Counts how often each timer was chosen (shown by dump_timers).
struct timeval TimerTimeout();

// Runs every timer that is due, in due order, scheduling the next run of repeating ones first.
void ExecuteTimers();

// The TIMER command: TIMER [-flags] [interval [command]].
// Requires: args writable (words are cut off it in place) or null; subargs may be null.
void timercmd(const char *command, char *args, const char *subargs);

// $timerctl(REFNUM ref | REFNUMS | ADD | DELETE ref | GET ref field | SET ref field value).
// Returns a new string the caller frees with new_free; "" for anything not understood, never
// null. Requires: input writable or null.
char *timerctl(char *input);

// Yells the whole timer list with the warning about a polling loop (the descriptor layer calls it
// before it gives up on a loop that never waits).
void dump_timers();

// Window timers of newref move to oldref and those of oldref to newref.
void timers_swap_windows(int oldref, int newref);
// Window timers of oldref move to newref.
void timers_merge_windows(int oldref, int newref);

// Deletes every timer made while the script package `package` (any case) was loaded. A null
// package does nothing.
void unload_timers(const char *package);

#endif
