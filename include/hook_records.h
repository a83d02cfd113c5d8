// hook_records.h: the records and state of the ON machinery (hook.h), shared between hook.cc,
// which owns and runs them, and hookctl.cc, through which scripts read and change them directly.
// No other module includes this header: everyone else goes through hook.h.
//
// Engine thread only.
#ifndef ZELK_HOOK_RECORDS_H
#define ZELK_HOOK_RECORDS_H

#include <cstddef>
#include <string>
#include <vector>

#include "hook.h"

struct hook_stru {
  hook_stru *next;
  int type;           // the hook number
  int sernum;         // serial; 0 is the default
  char *nick;         // the match pattern, upper case (owned)
  ArgListT *arglist;  // owned; null when none
  char *stuff;        // the body (owned)
  int not_;           // 1: negated; when it is the best match, nothing of its serial runs
  int noisy;          // index into noise_info
  int flexible;       // 1: nick is $-expanded against the event text before each match
  int userial;        // the hook's number, its slot in hooklist
  int skip;           // 1: disabled
  char *filename;     // the package that was loading when the hook was made (owned; may be null)
};

struct Hookables {
  std::string name;     // "000".."999" or the event name
  hook_stru *list;      // sorted by serial, then pattern
  int params;           // words of the event's argument text
  int mark;             // runs of this list in progress
  unsigned flags;       // kNoRecursion
  char *implied;        // implied display format (owned); null when none
  int implied_protect;  // 1: implied is never $-expanded
};

struct Current_hook {
  Current_hook *under;
  int userial;  // the hook whose body runs; -1 before the first
  int halt;
  int retval;    // kNoActionTaken .. kResultPending
  char *buffer;  // the event's argument text, $* of every body (owned)
  int buffer_changed;
  char *user_supplied_info;  // owned; may be null
};

struct NoiseInfo {
  const char *name;
  int display;   // the window-display flag while the body runs
  int alert;     // announce each activation
  int suppress;  // 1: a serial-0 hook suppresses the default; -1: its return value decides
  int value;
  char identifier;  // selects the level in ON; 0 for none
  int custom;
};

inline constexpr unsigned kNoRecursion = 1;  // Hookables flags: the list never runs inside itself
// Current_hook retval: what the event's caller is told.
inline constexpr int kNoActionTaken = -1;
inline constexpr int kSuppressDefault = 0;
inline constexpr int kDontSuppressDefault = 1;
inline constexpr int kResultPending = 2;  // a serial-0 body's result decides
inline constexpr int kLastNumeric = 999;
inline constexpr int kMaxSerial = 32767;

// ---- State (hook.cc) ----------------------------------------------------------------------------

extern std::vector<Hookables> hook_functions;  // indexed by hook number; empty until initialised
extern std::vector<NoiseInfo> noise_info;
extern int noise_level_num;
extern int default_noise;                    // index of NORMAL
extern std::vector<hook_stru *> hooklist;    // indexed by userial; null for an empty slot
extern int last_created_hook;                // -2 before the first
extern Current_hook *current_hook;           // the innermost run; null when none
extern int deny_all_hooks;                   // 1: no event runs any hook
extern const char *current_implied_on_hook;  // event whose implied format is being shown

// The quote a hook's pattern is shown in: the apostrophe for a flexible one.
char quote_of(const hook_stru *hook);
// Puts the hook into row's list in front of the first with a greater serial, or the same serial
// and a pattern that compares equal or greater.
void insert_in_order(Hookables *row, hook_stru *hook);
// The noise level whose identifier character that is; -1 when none.
int noise_by_identifier(char identifier);

#endif
