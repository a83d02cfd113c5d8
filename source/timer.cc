// Timers: the pending list, the TIMER command and $timerctl().
#include "timer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "irc.h"
#include "load.h"
#include "output.h"
#include "server.h"
#include "statement.h"
#include "timeutil.h"
#include "window.h"
#include "words.h"

namespace {

// Keeps pending timers in one doubly linked list sorted by due time, so TimerTimeout and
// ExecuteTimers need only look at its head. The TIMER command and $timerctl() parse their words
// and then go through add_timer and remove_timer or edit a listed timer in place. A timer is
// unlinked before it is freed or moved to another due time. To run one, ExecuteTimers takes it off
// the list, schedules a clone for the next run if one is left, enters the timer's server or
// window, and puts the old context back afterwards.
struct timerlist_stru {
  char *ref;               // unique among pending timers, compared without case
  struct timeval time;     // when it is due
  TimerCallback callback;  // null: the timer runs `command`
  // Handed to the callback as it is. delete_timer does not free it, and the clones made for
  // repeats share the same pointer.
  void *callback_data;
  char *command;
  char *subargs;
  // Both links are null for an unlinked timer, but also for one that is alone in the list.
  timerlist_stru *prev;
  timerlist_stru *next;
  int32_t events;  // remaining runs; -1 for ever
  // Added to the due time to get the next run's; a timer on its last run does not use it.
  struct timeval interval;
  int32_t domain;  // kServerTimer, kWindowTimer, kGeneralTimer
  int32_t domref;  // server or window refnum; -1 general
  // Nonzero skips a run whose server or window is gone; zero runs it in whatever context is
  // current.
  int32_t cancelable;
  int32_t fires;  // times TimerTimeout chose it since it was last scheduled
  // The package that was current at creation. Clones keep it, so unload_timers also finds repeats
  // and updated timers.
  char *package;
};

timerlist_stru *PendingTimers = nullptr;

// Drops get_time's return value to fit the void signature of timer_clock.
void system_clock(struct timeval *tv) {
  get_time(tv);
}

// Reads through the timer_clock pointer, so replacing that pointer changes the time seen by
// scheduling, running and listing alike.
struct timeval clock_now() {
  struct timeval tv;
  timer_clock(&tv);
  return tv;
}

double seconds_until(const struct timeval &when, const struct timeval &from) {
  double secs = time_diff(from, when);
  // An overdue timer shows as 0 seconds in the listings, not as a negative number.
  return secs < 0 ? 0 : secs;
}

// ---- The pending list -------------------------------------------------------------------------

bool is_scheduled(const timerlist_stru *timer) {
  // The comparison with the head is needed for a sole entry, which has neither neighbour.
  return timer->prev || timer->next || PendingTimers == timer;
}

// Harmless on a timer that is not in the list: with null links and another head, nothing changes.
void unlink_timer(timerlist_stru *timer) {
  if (timer->prev)
    timer->prev->next = timer->next;
  else if (PendingTimers == timer)
    PendingTimers = timer->next;
  if (timer->next) timer->next->prev = timer->prev;
  // Clearing the links makes is_scheduled false, which schedule_timer and delete_timer check
  // before they go on.
  timer->prev = timer->next = nullptr;
}

// Equal due times keep the order in which they were scheduled.
void schedule_timer(timerlist_stru *timer) {
  timer->fires = 0;
  if (is_scheduled(timer)) {
    yell("schedule_timer: Warning: Scheduling a timer that is already scheduled.  Fixing that.");
    unlink_timer(timer);
  }
  timerlist_stru *prev = nullptr;
  timerlist_stru *at = PendingTimers;
  // Stops at the first entry due strictly later. With 5, 8 and 9 pending, a new 8 ends with prev
  // at the old 8 and at on the 9, and goes between them.
  while (at && !timercmp(&at->time, &timer->time, >)) {
    prev = at;
    at = at->next;
  }
  timer->prev = prev;
  timer->next = at;
  if (prev)
    prev->next = timer;
  else
    PendingTimers = timer;
  if (at) at->prev = timer;
}

void delete_timer(timerlist_stru *timer) {
  if (is_scheduled(timer)) {
    yell("delete_timer: Warning: Deleting a timer that is still scheduled.  Unscheduling it.");
    unlink_timer(timer);
  }
  // A callback timer does not own these two pointers, as clone_timer copies them without
  // duplicating the strings, so only a command timer frees them.
  if (!timer->callback) {
    new_free(&timer->command);
    new_free(&timer->subargs);
  }
  new_free(&timer->package);
  new_free(&timer->ref);
  delete timer;
}

// Callers must pass a non-null ref; add_timer and remove_timer turn null into an empty string
// first. Callback timers are found too, so a caller that must spare them checks for itself.
timerlist_stru *get_timer(const char *ref) {
  for (timerlist_stru *timer = PendingTimers; timer; timer = timer->next)
    if (!my_stricmp(timer->ref, ref)) return timer;
  return nullptr;
}

timerlist_stru *new_timer() {
  timerlist_stru *timer = new timerlist_stru{};
  timer->domain = kGeneralTimer;
  timer->domref = -1;
  return timer;
}

// A copy that keeps every field; command and subargs are copied, callback data is shared.
timerlist_stru *clone_timer(const timerlist_stru *old) {
  timerlist_stru *timer = new_timer();
  *timer = *old;
  // The struct copy also brought the old timer's links and string pointers. The links are cleared
  // because the clone is not in the list, and the strings are nulled and copied so that each timer
  // can be freed on its own.
  timer->prev = timer->next = nullptr;
  timer->ref = nullptr;
  timer->package = nullptr;
  malloc_strcpy(&timer->ref, old->ref);
  malloc_strcpy(&timer->package, old->package);
  if (!old->callback) {
    timer->command = nullptr;
    timer->subargs = nullptr;
    malloc_strcpy(&timer->command, old->command);
    malloc_strcpy(&timer->subargs, old->subargs);
  }
  return timer;
}

// An empty request gets the smallest non-negative number that no pending timer is called.
// Returns 0 with *ref set, or -1 when the requested ref is taken.
int create_timer_ref(const char *want, char **ref) {
  if (want && *want) {
    if (get_timer(want)) return -1;
    malloc_strcpy(ref, want);
    return 0;
  }
  // With 0, 1 and 3 pending this gives 2. The list is scanned again for each candidate, and the
  // search ends because only finitely many numbers can be taken.
  for (long candidate = 0;; candidate++) {
    bool taken = false;
    // is_number keeps a ref such as "abc", which strtol reads as 0, from blocking candidate 0. The
    // test is on the value, so a ref of "007" blocks 7.
    for (timerlist_stru *timer = PendingTimers; timer && !taken; timer = timer->next)
      taken = is_number(timer->ref) && strtol(timer->ref, nullptr, 10) == candidate;
    if (!taken) {
      malloc_sprintf(ref, "%ld", candidate);
      return 0;
    }
  }
}

// Sets the current server and window from the timer's domain. Returns false when the timer is
// cancelable and its server or window is gone.
bool enter_timer_context(const timerlist_stru *timer) {
  switch (timer->domain) {
    case kServerTimer:
      // If the server is gone and the timer is not cancelable, nothing is switched and the run
      // goes ahead in the present context.
      if (is_server_valid(timer->domref)) {
        from_server = timer->domref;
        int window = get_server_current_window(timer->domref);
        if (window != -1) make_window_current_by_refnum(window);
      } else if (timer->cancelable) {
        return false;
      }
      break;
    case kWindowTimer:
      if (window_is_valid(timer->domref)) {
        // Both halves are set, so that the command sees the window together with the server that
        // window belongs to.
        make_window_current_by_refnum(timer->domref);
        from_server = get_window_server(timer->domref);
      } else if (timer->cancelable) {
        return false;
      }
      break;
    default:
      // A general timer follows the current window and takes its server; only without such a
      // window does it go the other way, from the server to a window.
      if (window_is_valid(0)) {
        int server = get_window_server(0);
        if (server != from_server) from_server = server;
      } else if (from_server != -2) {
        int window = get_server_current_window(from_server);
        if (window != -1) make_window_current_by_refnum(window);
      }
      break;
  }
  return true;
}

// Puts back the server and window that were current before a timer ran, and frees the timer,
// also when a panic leaves the callback.
struct RunningTimer {
  // Owned from here on, and must already be off the list, or delete_timer will warn and unlink it.
  timerlist_stru *timer;
  int old_server;
  int old_window;
  ~RunningTimer() {
    from_server = old_server;
    make_window_current_by_refnum(old_window);
    delete_timer(timer);
  }
};

void list_timers(const char *command) {
  bool any = false;
  struct timeval right_now = clock_now();
  for (timerlist_stru *timer = PendingTimers; timer; timer = timer->next) {
    // Callback timers are internal and stay hidden. The heading waits for the first command timer,
    // so a list holding only callbacks still reports that nothing is pending.
    if (timer->callback) continue;
    if (!any) say("%-10s %-10s %-7s %s", "Timer", "Seconds", "Events", "Command");
    any = true;
    say("%-10s %-10.2f %-7ld %s", timer->ref, seconds_until(timer->time, right_now),
        static_cast<long>(timer->events), timer->command);
  }
  if (!any) say("%s: No commands pending to be executed", command);
}

void delete_command_timers_if(bool (*match)(const timerlist_stru *, long), long arg) {
  for (timerlist_stru *timer = PendingTimers; timer;) {
    // Fetched first because the body may free the timer.
    timerlist_stru *next = timer->next;
    if (!timer->callback && match(timer, arg)) {
      unlink_timer(timer);
      delete_timer(timer);
    }
    timer = next;
  }
}

}  // namespace

void (*timer_clock)(struct timeval *tv) = system_clock;

const char *add_timer(int update, const char *refnum, double interval, int events,
                      TimerCallback callback, void *commands_or_data, const char *subargs,
                      int domain, int domref, int cancelable, int snap) {
  now = clock_now();
  // An interval of -1 on an update leaves both the interval and the due time alone, so changing
  // only the command does not postpone the run.
  bool keep_interval = update == 1 && interval == -1;
  // ExecuteTimers compares with a time fixed at its start, so an endless timer with a zero
  // interval would keep its loop from finishing. An endless 0.005 is refused here, while 0.01
  // passes.
  if (!keep_interval && events == -1 && interval < 0.01) {
    say("You can't infinitely repeat a timer that runs more than 100 times a second.");
    return nullptr;
  }

  timerlist_stru *timer;
  // An update whose ref is not pending falls through to creating a new timer under that ref.
  timerlist_stru *old = update ? get_timer(refnum ? refnum : "") : nullptr;
  if (old) {
    // Cloned before the old one is freed. The old one must then go, since two pending timers may
    // not share a ref.
    timer = clone_timer(old);
    unlink_timer(old);
    delete_timer(old);
  } else {
    timer = new_timer();
    if (create_timer_ref(refnum, &timer->ref) < 0) {
      say("TIMER: Refnum '%s' already exists", refnum);
      delete_timer(timer);
      return nullptr;
    }
    malloc_strcpy(&timer->package, current_package());
  }
  // The "leave as it was" values below (-2 for events, -1 for domref and cancelable) count only
  // when an existing timer is updated; on a new timer they are stored as given.
  bool keep = update == 1 && old;

  if (!keep_interval) {
    timer->interval = double_to_timeval(interval);
    // Snapping works in whole seconds, so a sub-second interval snaps to the next second.
    double delay =
        snap ? time_to_next_interval(interval < 1 ? 1 : static_cast<int>(interval)) : interval;
    // Snapping moves only the first run. With interval 60 at 15.25 seconds past the minute the
    // delay is 44.75, so the timer is due on the full minute, and the stored interval of 60 keeps
    // later runs there.
    timer->time = time_add(now, double_to_timeval(delay));
  }
  if (!(keep && events == -2)) timer->events = events;
  if (callback) {
    // A command timer turning into a callback timer gives up its strings now, because delete_timer
    // skips them once callback is set.
    if (!timer->callback) {
      new_free(&timer->command);
      new_free(&timer->subargs);
    }
    timer->callback = callback;
    timer->callback_data = commands_or_data;
  } else {
    // In the other direction the pointers are reset without being freed, since a callback timer
    // does not own them.
    if (timer->callback) timer->command = timer->subargs = nullptr;
    timer->callback = nullptr;
    timer->callback_data = nullptr;
    malloc_strcpy(&timer->command, static_cast<const char *>(commands_or_data));
    malloc_strcpy(&timer->subargs, subargs);
  }
  timer->domain = domain;
  if (!(keep && domref == -1)) timer->domref = domref;
  if (!(keep && cancelable == -1)) timer->cancelable = cancelable;

  // Comes last because the place in the list depends on the due time set above.
  schedule_timer(timer);
  // The string belongs to the timer and is freed with it, so it does not outlive the run, an
  // update or a removal; a caller that needs it longer must copy it.
  return timer->ref;
}

int remove_timer(const char *ref) {
  timerlist_stru *timer = get_timer(ref ? ref : "");
  if (!timer) {
    say("TIMER: Can't delete (%s), no such refnum", ref ? ref : "");
    return -1;
  }
  unlink_timer(timer);
  delete_timer(timer);
  return 0;
}

int timer_exists(const char *ref) {
  // A null or empty ref gives -1, which counts as true in a condition; callers therefore compare
  // the result with 1.
  if (!ref || !*ref) return -1;
  return get_timer(ref) ? 1 : 0;
}

struct timeval TimerTimeout() {
  // With nothing pending the wait is a long 9999 seconds.
  if (!PendingTimers) return {9999, 0};
  // Counts how often this timer set the wait. A count that keeps growing on one timer is what
  // dump_timers makes visible.
  PendingTimers->fires++;
  if (timercmp(&PendingTimers->time, &now, <)) return {0, 0};
  // time_subtract takes its first argument from its second: with now at 10.0 and the timer due at
  // 12.5 the wait is 2 seconds and 500000 microseconds. `now` is the shared value set earlier, not
  // a fresh reading.
  return time_subtract(now, PendingTimers->time);
}

void ExecuteTimers() {
  int old_server = from_server;
  // Fixed for the whole pass, so timers that fall due while others run wait for the next call.
  struct timeval right_now = clock_now();

  while (PendingTimers && timercmp(&PendingTimers->time, &right_now, <)) {
    int old_window = get_window_refnum(0);
    timerlist_stru *current = PendingTimers;
    // Off the list before it runs, so its command may delete or update its own ref: that reaches
    // the pending clone, while this one stays alive until the run is over.
    unlink_timer(current);

    // The next run is due one interval after this one was, so a late timer catches up.
    if (current->events != 1) {
      timerlist_stru *next_run = clone_timer(current);
      if (next_run->events != -1) next_run->events--;
      // Due at 10 with interval 2 and seen at 15, the timer runs for 10, 12 and 14 within this
      // call and is left pending for 16. With interval 0, all remaining runs happen in one call.
      next_run->time = time_add(current->time, current->interval);
      schedule_timer(next_run);
    }

    // From here the destructor restores the context and frees the timer, also when the next line
    // skips the run.
    RunningTimer running{current, old_server, old_window};
    if (!enter_timer_context(current)) continue;
    now = clock_now();
    if (current->callback)
      current->callback(current->callback_data);
    else
      call_lambda_command("TIMER", current->command, current->subargs);
  }
}

// ---- The TIMER command ------------------------------------------------------------------------

namespace {

enum TimerFlag {
  kFlagDelete,
  kFlagDeleteForWindow,
  kFlagRefnum,
  kFlagRepeat,
  kFlagUpdate,
  kFlagList,
  kFlagWindow,
  kFlagServer,
  kFlagSnap,
  kFlagGeneral,
  kFlagCancelable,
};

struct FlagRow {
  const char *name;
  TimerFlag flag;
};
// Matched by prefix in this order, so that -D is DELETE and -S is SERVER.
const FlagRow kFlagTable[] = {
    {"DELETE", kFlagDelete},
    {"DELETE_FOR_WINDOW", kFlagDeleteForWindow},
    {"REFNUM", kFlagRefnum},
    {"REPEAT", kFlagRepeat},
    {"UPDATE", kFlagUpdate},
    {"LIST", kFlagList},
    {"WINDOW", kFlagWindow},
    {"SERVER", kFlagServer},
    {"SNAP", kFlagSnap},
    {"GENERAL", kFlagGeneral},
    {"CANCELABLE", kFlagCancelable},
};

char *next_word(char **args) {
  if (!*args) return nullptr;
  return universal_next_arg_count(*args, args, 1, 1, 1, "\"");
}

bool timer_in_window(const timerlist_stru *timer, long window) {
  // The domain is checked first because domref is a server number in server timers, and the same
  // number may name a window.
  return timer->domain == kWindowTimer && timer->domref == window;
}

bool any_timer(const timerlist_stru *, long) {
  return true;
}

// -DELETE ref. Returns after the command has done all it will.
void timer_delete(const char *command, char **args) {
  char *ref = next_word(args);
  if (!ref) {
    say("%s: Need a timer reference number for -DELETE", command);
  } else if (timer_exists(ref) == 1) {
    remove_timer(ref);
  } else if (*ref && !my_strnicmp(ref, "ALL", strlen(ref))) {
    delete_command_timers_if(any_timer, 0);
  } else if (!*ref) {
    say("/TIMER -DELETE got confused and chose not to do anything.");
  } else {
    say("The timer \"%s\" doesn't exist!", ref);
  }
}

}  // namespace

void timercmd(const char *command, char *args, const char *subargs) {
  const char *want_ref = "";
  // Later becomes 1 for a new timer, but is passed on unchanged by -UPDATE, where add_timer reads
  // it as "keep the remaining runs".
  int repeat = -2;  // not given
  int update = 0, cancelable = 0, snap = 0;
  int domain = kServerTimer;
  int domref = parsing_server_index;
  // Without a server being parsed the timer belongs to the current window instead.
  if (domref == -2) {
    domain = kWindowTimer;
    domref = get_window_refnum(0);
  }

  // Flags must come before the interval. A negative interval such as -5 is read as a flag and
  // refused.
  while (args && (*args == '-' || *args == '/')) {
    char *word = next_word(&args);
    if (!word) break;
    const char *name = word + 1;
    const FlagRow *row = nullptr;
    for (const FlagRow &candidate : kFlagTable) {
      // Compares only as many characters as were typed, and the first match wins: -RE is REFNUM,
      // so REPEAT needs at least -REP, and DELETE_FOR_WINDOW needs at least -DELETE_.
      if (!my_strnicmp(candidate.name, name, strlen(name))) {
        row = &candidate;
        break;
      }
    }
    if (!row) {
      say("%s: %s no such flag", command, word);
      return;
    }
    switch (row->flag) {
      case kFlagDelete:
        timer_delete(command, &args);
        return;
      case kFlagDeleteForWindow: {
        char *window = next_word(&args);
        if (!window || !is_number(window)) {
          say("%s: Need a window number for -DELETE_FOR_WINDOW", command);
          return;
        }
        delete_command_timers_if(timer_in_window, strtol(window, nullptr, 10));
        return;
      }
      case kFlagRefnum: {
        char *ref = next_word(&args);
        if (!ref || !*ref) {
          say("%s: Missing argument to -REFNUM", command);
          return;
        }
        want_ref = ref;
        break;
      }
      case kFlagRepeat: {
        char *count = next_word(&args);
        if (!count || !*count) {
          say("%s: Missing argument to -REPEAT", command);
          return;
        }
        if (!strcmp(count, "*") || !strcmp(count, "-1")) {
          repeat = -1;
        } else {
          if (!is_number(count)) return;
          repeat = static_cast<int>(strtol(count, nullptr, 10));
          // Zero runs means there is nothing to schedule, so the command ends without a message.
          if (repeat == 0) return;
        }
        break;
      }
      case kFlagUpdate:
        update = 1;
        break;
      case kFlagList:
        list_timers(command);
        return;
      case kFlagWindow: {
        char *window = next_word(&args);
        int refnum = window ? lookup_window(window) : -1;
        // lookup_window gives -1 for an unknown window, so that result is accepted only when the
        // user typed -1.
        if (refnum == -1 && !(window && !strcmp(window, "-1"))) {
          say("%s: That window doesnt exist!", command);
          return;
        }
        domain = kWindowTimer;
        domref = refnum;
        break;
      }
      case kFlagServer: {
        char *server = next_word(&args);
        domain = kServerTimer;
        // A missing server or -1 means the server current now, fixed in the timer at this moment.
        if (!server || !strcmp(server, "-1")) {
          domref = from_server;
        } else {
          domref = str_to_servref(server);
          if (domref == -2) {
            say("%s: Server %s doesnt exist!", command, server);
            return;
          }
        }
        break;
      }
      case kFlagSnap:
        snap = 1;
        break;
      case kFlagGeneral:
        domain = kGeneralTimer;
        domref = -1;
        break;
      case kFlagCancelable:
        cancelable = 1;
        break;
    }
  }

  char *interval_word = next_word(&args);
  const char *commands = args ? args : "";
  if (update) {
    if (timer_exists(want_ref) == 1) {
      // Without an interval word, -1 tells add_timer to keep the old timing.
      double interval = interval_word ? strtod(interval_word, nullptr) : -1;
      add_timer(1, want_ref, interval, repeat, nullptr, const_cast<char *>(commands), subargs,
                domain, domref, cancelable, snap);
    } else if (interval_word) {
      add_timer(0, want_ref, strtod(interval_word, nullptr), repeat == -2 ? 1 : repeat, nullptr,
                const_cast<char *>(commands), subargs, domain, domref, cancelable, snap);
    } else {
      say("%s: To use -UPDATE you must specify a valid refnum", command);
    }
    return;
  }
  // No interval means no new timer, so the command lists the pending ones, also when flags such as
  // -SNAP came before.
  if (!interval_word) {
    list_timers(command);
    return;
  }
  add_timer(0, want_ref, strtod(interval_word, nullptr), repeat == -2 ? 1 : repeat, nullptr,
            const_cast<char *>(commands), subargs, domain, domref, cancelable, snap);
}

// ---- $timerctl() ------------------------------------------------------------------------------

namespace {

char *ctl_word(char **input) {
  if (!*input) return nullptr;
  return universal_next_arg_count(*input, input, 1, 3, -1, "\"");
}

char *empty_result() {
  return malloc_strcdup(1, "");
}

bool keyword_is(const char *keyword, const char *word) {
  // The word may be any prefix of the keyword, so the order of the tests decides between keywords
  // that begin alike: "S" is SUBARGS in timer_get, not SERVER.
  return !my_strnicmp(keyword, word, strlen(word));
}

// Reads two integers (an absent word counts as 0). Returns false when the second is missing.
bool read_two_numbers(char **input, long *first, long *second) {
  char *a = ctl_word(input);
  char *b = ctl_word(input);
  *first = a ? strtol(a, nullptr, 10) : 0;
  *second = b ? strtol(b, nullptr, 10) : 0;
  return b != nullptr;
}

char *timer_get(timerlist_stru *timer, const char *field) {
  char *result = nullptr;
  if (keyword_is("TIMEOUT", field)) {
    // Seconds and microseconds as two numbers, the form timer_set reads back: 12.5 seconds is "12
    // 500000".
    malloc_sprintf(&result, "%ld %ld", static_cast<long>(timer->time.tv_sec),
                   static_cast<long>(timer->time.tv_usec));
  } else if (keyword_is("COMMAND", field)) {
    malloc_strcpy(&result, timer->callback ? "" : timer->command);
  } else if (keyword_is("SUBARGS", field)) {
    malloc_strcpy(&result, timer->callback ? "" : timer->subargs);
  } else if (keyword_is("REPEATS", field)) {
    malloc_sprintf(&result, "%ld", static_cast<long>(timer->events));
  } else if (keyword_is("INTERVAL", field)) {
    malloc_sprintf(&result, "%ld %ld", static_cast<long>(timer->interval.tv_sec),
                   static_cast<long>(timer->interval.tv_usec));
  } else if (keyword_is("SERVER", field)) {
    malloc_sprintf(&result, "%d", timer->domain == kServerTimer ? timer->domref : -1);
  } else if (keyword_is("WINDOW", field)) {
    malloc_sprintf(&result, "%d", timer->domain == kWindowTimer ? timer->domref : -1);
  } else if (keyword_is("PACKAGE", field)) {
    malloc_strcpy(&result, timer->package);
  }
  // An unknown field also gives an empty string, so the caller gets an allocated result in each
  // case.
  return result ? result : empty_result();
}

// Only for command timers, which timerctl makes sure of: the strings written here would not be
// freed with a callback timer.
void timer_set(timerlist_stru *timer, const char *field, char *input) {
  long first, second;
  if (keyword_is("TIMEOUT", field)) {
    if (!read_two_numbers(&input, &first, &second)) return;
    timer->time.tv_sec = first;
    timer->time.tv_usec = second;
    // The list is sorted by due time, so the timer has to be taken out and put back in its new
    // place.
    unlink_timer(timer);
    schedule_timer(timer);
  } else if (keyword_is("COMMAND", field)) {
    // Takes all the remaining input, not just one word.
    malloc_strcpy(&timer->command, input ? input : "");
  } else if (keyword_is("SUBARGS", field)) {
    malloc_strcpy(&timer->subargs, input ? input : "");
  } else if (keyword_is("REPEATS", field)) {
    char *count = ctl_word(&input);
    timer->events = count ? static_cast<int32_t>(strtol(count, nullptr, 10)) : 0;
  } else if (keyword_is("INTERVAL", field)) {
    if (!read_two_numbers(&input, &first, &second)) return;
    // The pending due time stays; the new interval first counts when the run after that is
    // scheduled.
    timer->interval.tv_sec = first;
    timer->interval.tv_usec = second;
  } else if (keyword_is("SERVER", field) || keyword_is("WINDOW", field)) {
    char *refnum = ctl_word(&input);
    timer->domain = keyword_is("SERVER", field) ? kServerTimer : kWindowTimer;
    timer->domref = refnum ? static_cast<int>(strtol(refnum, nullptr, 10)) : 0;
  } else if (keyword_is("PACKAGE", field)) {
    malloc_strcpy(&timer->package, input ? input : "");
  }
}

}  // namespace

char *timerctl(char *input) {
  char *op = ctl_word(&input);
  if (!op || !*op) return empty_result();

  if (keyword_is("REFNUM", op)) {
    char *ref = ctl_word(&input);
    timerlist_stru *timer = ref ? get_timer(ref) : nullptr;
    return timer ? malloc_strcdup(1, timer->ref) : empty_result();
  }
  // REFNUM was tested first and takes its own prefixes, so only the full word REFNUMS gets here.
  // The refs come out in order of due time.
  if (keyword_is("REFNUMS", op)) {
    char *result = nullptr;
    for (timerlist_stru *timer = PendingTimers; timer; timer = timer->next)
      malloc_strcat_word(&result, " ", timer->ref, 0);
    return result ? result : empty_result();
  }
  if (keyword_is("ADD", op)) return empty_result();
  if (keyword_is("DELETE", op)) {
    char *ref = ctl_word(&input);
    timerlist_stru *timer = ref ? get_timer(ref) : nullptr;
    // Scripts cannot delete callback timers, and the empty result differs from the "0" of a
    // successful removal.
    if (!timer || timer->callback) return empty_result();
    char *result = nullptr;
    malloc_sprintf(&result, "%d", remove_timer(ref));
    return result;
  }
  bool get = keyword_is("GET", op);
  if (!get && !keyword_is("SET", op)) return empty_result();

  char *ref = ctl_word(&input);
  char *field = ctl_word(&input);
  timerlist_stru *timer = ref ? get_timer(ref) : nullptr;
  if (!timer || !field || !*field) return empty_result();
  // Reading works for callback timers too, while setting silently does nothing on them.
  if (get) return timer_get(timer, field);
  if (!timer->callback) timer_set(timer, field, input);
  return empty_result();
}

// ---- Reports and bulk changes -----------------------------------------------------------------

void dump_timers() {
  static const char kWarning[] = "*X*X*X*X*X*X*X*X*X* WARNING *X*X*X*X*X*X*X*X*X*X";
  yell("%s", kWarning);
  yell("POLLING LOOP DETECTED -- IMPORTANT DEBUGGING INFO");
  yell("MAKE SURE TO SAVE THIS VERY IMPORTANT INFORMATION!");
  yell("%s", "");
  say("Timer     Seconds   Events Command");
  struct timeval right_now = clock_now();
  for (timerlist_stru *timer = PendingTimers; timer; timer = timer->next) {
    // The arrow marks timers due now or earlier, the ones that would make the wait zero or close
    // to it.
    bool due = !timercmp(&timer->time, &right_now, >);
    yell("%s %-10s %-10.2f %-7ld %ld %s", due ? "-->" : "   ", timer->ref,
         seconds_until(timer->time, right_now), static_cast<long>(timer->events),
         static_cast<long>(timer->fires), timer->callback ? "SYSTEM" : timer->command);
  }
  yell("Please send this whole list to the zelk maintainers with your bug report.");
  yell("%s", kWarning);
}

void timers_swap_windows(int oldref, int newref) {
  for (timerlist_stru *timer = PendingTimers; timer; timer = timer->next) {
    if (timer->domain != kWindowTimer) continue;
    // The else matters: with windows 2 and 5, a timer moved from 5 to 2 must not be moved straight
    // back by the second test.
    if (timer->domref == newref)
      timer->domref = oldref;
    else if (timer->domref == oldref)
      timer->domref = newref;
  }
}

void timers_merge_windows(int oldref, int newref) {
  // One way only: timers already on newref stay there and are joined by those of oldref.
  for (timerlist_stru *timer = PendingTimers; timer; timer = timer->next)
    if (timer->domain == kWindowTimer && timer->domref == oldref) timer->domref = newref;
}

void unload_timers(const char *package) {
  if (!package) return;
  for (timerlist_stru *timer = PendingTimers; timer;) {
    timerlist_stru *next = timer->next;
    // Takes callback timers as well as command timers. A timer that is running is off the list and
    // finishes, but its pending repeat is removed.
    if (timer->package && !my_stricmp(timer->package, package)) {
      unlink_timer(timer);
      delete_timer(timer);
    }
    timer = next;
  }
}
