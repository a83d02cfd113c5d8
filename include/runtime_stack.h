// runtime_stack.h: the script interpreter's runtime stack, `call_stack`. Every alias or function
// call, deferred statement and hook, timer or key-binding body runs in a frame of its own, which
// holds that call's local variables and the statement it is running; the engine pushes the frame
// "TOP" at start-up. The stack gives scripts their local scope, panics and CALL a trace, and bounds
// recursion at 20000 frames. Also the LOCAL command.
//
// Globals, stubs and the variable record are the symbol table's (symbol_table.h); when frames are
// pushed and what runs in them is the statement runner's.
//
// Engine thread only. A statement that waits (WAIT, prompts) stays on the stack, marked locked,
// while other frames come and go above it.
#ifndef ZELK_RUNTIME_STACK_H
#define ZELK_RUNTIME_STACK_H

#include "alist.h"

struct SymbolStru;

inline constexpr int kMaxStackFrames = 20000;

struct RuntimeStackStru {
  const char *name;  // borrowed: "TOP", an alias name, "deferred"...; "" unnamed; null when free
  char *current;     // borrowed: the statement being run; null between statements
  alist alias;       // local variables: SymbolStru * by upper-case name (only name, user_variable)
  int locked;        // 1 while a WAIT or server wait runs in this frame
  int parent;        // frame where lookups continue: -1 for a named frame
};

extern RuntimeStackStru *call_stack;
extern int max_wind;    // capacity of call_stack; -1 before the first frame
extern int wind_index;  // index of the top frame; -1 before the first frame
// Frame of the innermost running user function; -1 when none. The function-call path saves and
// restores it around each call.
extern int last_function_call_level;

// Pushes a frame. name (borrowed; must outlive the frame) null makes an unnamed frame, whose
// lookups continue in the frame below. Returns 1, or 0 (raising system_exception, the stack
// unchanged) when 20000 frames exist already.
int make_local_stack(const char *name);

// Pops the top frame, clearing its locals. Requires: a frame exists.
void destroy_local_stack();

// The local variable called name (upper-cased first) visible from the top frame, or null (also for
// a name that is not a valid variable name). When list is given and the name is valid, it receives
// the table where the name was found, or the top frame's table when it was not found (null when
// there is no frame).
SymbolStru *find_local_alias(const char *name, alist **list);

// Sets a local of that name (visible one, else a new one in the top frame); a null value clears it
// but keeps the local. With noisy, reports it. An invalid name is reported and changes nothing.
void add_local_alias(const char *name, const char *value, int noisy);

// Set and clear the statement shown for the top frame (borrowed: it must outlive the frame or the
// next set); nothing when there is no frame.
void set_current_command(char *statement);
void unset_current_command();

// Marks the top frame as waiting; unlock clears the lowest locked frame below the top one.
void lock_stack_frame();
void unlock_stack_frame();

// BLESS: the top frame becomes unnamed, its lookups continuing in the lowest locked frame (or
// nowhere when none is locked).
void bless_local_stack();

// CALL: yells the frames from the top down.
void dump_call_stack();

// Writes the frames, innermost first, to standard error (the panic and crash paths call it).
void panic_dump_call_stack();

// LOCAL [names [value]]: lists the visible locals, clears the top frame's (-d...), or sets each
// comma-separated name to value. Requires: args writable or null.
void localcmd(const char *command, char *args, const char *subargs);

#endif
