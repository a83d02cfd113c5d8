// hook.h: ON hooks. Every event the client reports has a number: 0-999 for the numeric server
// reply of that number, 1000 plus the row of the hook table for the named events (1000 ACTION up
// to 1106 YELL). Code anywhere raises an event with do_hook; the hooks registered for it with ON
// run, the best-matching one of each serial, and the caller learns whether it should still perform
// its default action. Also the ON, SHOOK and STACK ON commands, the noise levels, the per-event
// implied display formats and the bookkeeping of LOAD and UNLOAD (each hook remembers its package).
//
// Running a hook body is the statement runner's (statement.h), matching the wildcard matcher's,
// parsing argument lists arglist.h's; the HOOKCTL function works on the same records.
//
// Engine thread only. A hook body may raise events and add or remove hooks while its own list
// runs.
#ifndef ZELK_HOOK_H
#define ZELK_HOOK_H

struct ArgListT;

inline constexpr int kFirstNamedHook = 1000;
inline constexpr int kNumberOfLists = 1107;
inline constexpr int kHookNotFound = -1001;  // find_hook's "no such event"

// Named events raised by the window commands.
inline constexpr int kHookSwitchQuery = kFirstNamedHook + 88;
inline constexpr int kHookWindowCommand = kFirstNamedHook + 100;

// ---- Raising events -----------------------------------------------------------------------------

// Formats the event's argument text printf-style and runs the event. Returns -1 when nothing ran,
// 0 when a hook (or the event's implied format) took care of the event, any other value when the
// caller is to perform its default action. A null format panics.
int do_hook(int which, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The same, and *result receives the final argument text (a hook body may have replaced it) as a
// new string the caller frees.
int do_hook_with_result(int which, char **result, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- The lists ----------------------------------------------------------------------------------

// Builds the tables (the numeric rows, the named rows, the noise levels) on first use; later calls
// do nothing. Every other entry point calls it itself.
void initialize_hook_functions();

// The hook number of the event called name (upper-cased in place; a unique prefix of a named event
// or a number 0..999), or kHookNotFound, saying why unless quiet. *first (may be null) receives
// the first named row whose name begins with name, or -1. Requires: name writable or null.
int find_hook(char *name, int *first, int quiet);

// Registers a hook (pattern nick, upper-cased; body stuff; noise level index noisy; negated not_;
// serial sernum; flexible: the pattern is $-expanded before each match) and returns its number.
// A hook of the same event, serial and pattern (ignoring case) is replaced and keeps its number.
// Takes ownership of arglist (may be null); copies the texts. Requires: which is a hook number.
int add_hook(int which, const char *nick, ArgListT *arglist, const char *stuff, int noisy, int not_,
             int sernum, int flexible);

// Removes the hook of that event, serial and pattern (ignoring case), or, with a null nick, every
// hook of that serial (every hook of the event for serial 0). Unless quiet, says what happened.
void remove_hook(int which, const char *nick, int sernum, int quiet);

// Removes every hook of every list quietly (the exit routine and DUMP).
void flush_on_hooks();

// Quietly removes every hook made while the package of exactly that name was loading (UNLOAD).
void unload_on_hooks(const char *package);

// The first serial from `from` (from `dir` when from is 0), stepping by dir (+1 or -1), that no
// hook of list which uses (of any list for kHookNotFound); the first value past 32767 or -32767
// when all are taken.
int hook_find_free_serial(int dir, int from, int which);

// Sets the implied display format of event which: a format beginning with '{' is stored without
// its braces and is then never $-expanded; an empty or null format clears it. Returns 1, or 0 for
// a number that is not an event.
int hook_set_implied(int which, const char *format);

// ---- Commands -----------------------------------------------------------------------------------

// STACK ON with verb 0 POP, 1 PUSH, 3 LIST; args holds the event. Requires: args writable or null.
void do_stack_on(int verb, char *args);

// ON [#][noise]type [serial] [-|^|!]pattern [(arglist)] [{body} | body]; without arguments lists
// every hook. Requires: args writable or null.
void oncmd(const char *command, char *args, const char *subargs);
// SHOOK type text: raises the event with the text.
void shookcmd(const char *command, char *args, const char *subargs);

// ---- Seams --------------------------------------------------------------------------------------

// What running a hook reaches outside this module: a body run as a command or as a function
// (call_user_command and call_user_function, statement.h), the expansion of flexible patterns
// (expand_alias, expand.h) and the function call of an implied format (call_function,
// functions.h). Tests put stand-ins here.
struct HookOutside {
  void (*run_command)(const char *name, const char *body, const char *args, ArgListT *arglist);
  char *(*run_function)(const char *name, const char *body, const char *args, ArgListT *arglist);
  char *(*expand)(const char *text, const char *args);  // result: a new string
  char *(*call)(char *name, const char *args);          // result: a new string
};
extern HookOutside hook_outside;

#endif
