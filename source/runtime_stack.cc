// The runtime stack: frames of local variables, the walk that finds a local through unnamed
// frames, the call-stack dumps and the LOCAL command.
#include "runtime_stack.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "irc.h"
#include "output.h"
#include "panic.h"
#include "symbol_table.h"
#include "words.h"
#include "xdebug.h"

RuntimeStackStru *call_stack = nullptr;
int max_wind = -1;
int wind_index = -1;
int last_function_call_level = -1;

namespace {

const char kFunctionReturn[] = "FUNCTION_RETURN";

// The first character of name that cannot be part of a variable name to be assigned; null when the
// whole text is a name.
const char *bad_name_char(char *name) {
  int call = 0;
  char *end = after_expando(name, 1, &call);
  return *end ? end : nullptr;
}

bool frame_is_named(const RuntimeStackStru &frame) {
  return frame.name && *frame.name;
}

// Frees every local of a frame, also those whose value was cleared: a valueless local left behind
// would be taken for a local of whichever frame next uses the slot, and capture its assignments.
void clear_frame(RuntimeStackStru &frame) {
  destroy_var_aliases(&frame.alias);
  while (frame.alias.max > 0) {
    auto *local = static_cast<SymbolStru *>(alist_pop(&frame.alias, frame.alias.max - 1));
    GC_symbol(local, nullptr, -1);
  }
  frame.current = nullptr;
  frame.name = nullptr;
}

// Frames are pushed one at a time, so doubling always makes room for the next one.
void grow_stack() {
  int old_capacity = max_wind < 0 ? 0 : max_wind;
  int capacity = old_capacity == 0 ? 8 : old_capacity * 2;
  new_realloc(&call_stack, static_cast<uint32_t>(capacity * sizeof(RuntimeStackStru)));
  for (int i = old_capacity; i < capacity; i++) {
    call_stack[i].name = nullptr;
    call_stack[i].current = nullptr;
    call_stack[i].alias = alist{nullptr, 0, 0, my_strncmp, HASH_INSENSITIVE};
    call_stack[i].locked = 0;
    call_stack[i].parent = -1;
  }
  max_wind = capacity;
}

// Finds the local n (already upper case and valid) from the top frame. See find_local_alias.
SymbolStru *walk_frames(const char *n, alist **list) {
  if (list) *list = nullptr;
  if (wind_index < 0) return nullptr;
  if (list) *list = &call_stack[wind_index].alias;

  bool is_return = !strcmp(n, kFunctionReturn);
  bool function_scope = is_return && last_function_call_level != -1;
  int level = function_scope ? last_function_call_level : wind_index;
  bool trace = x_debug & kXdebugLocalVars;

  while (level >= 0) {
    RuntimeStackStru &frame = call_stack[level];
    if (trace) yell("Looking for [%s] in level [%d]", n, level);
    auto *local = static_cast<SymbolStru *>(alist_lookup(&frame.alias, n, 0, 0));

    // "foo.bar" with "FOO." declared in the frame: the member is the frame's too.
    if (!local && strchr(n, '.')) {
      for (const char *dot = strchr(n, '.'); dot; dot = strchr(dot + 1, '.')) {
        std::string prefix(n, dot - n + 1);
        if (!alist_lookup(&frame.alias, prefix.c_str(), 0, 0)) continue;
        local = make_new_Symbol(n);
        add_to_alist(&frame.alias, n, local);
        break;
      }
    }
    if (local) {
      if (trace) yell("I found [%s] in level [%d] (%s)", n, level, nonull(local->user_variable));
      if (list) *list = &frame.alias;
      return local;
    }
    if (frame_is_named(frame) || frame.parent == -1 || function_scope) {
      if (trace) yell("I didnt find [%s], stopped at level [%d]", n, level);
      return nullptr;
    }
    level = frame.parent;
  }
  return nullptr;
}

// put_it of the locals of one frame: a structure's members as one line.
void list_frame_locals(RuntimeStackStru &frame) {
  const char *last_structure = nullptr;
  size_t last_len = 0;
  for (int i = 0; i < frame.alias.max; i++) {
    auto *local = static_cast<SymbolStru *>(get_alist_item(&frame.alias, i));
    const char *dot = strchr(local->name, '.');
    if (!dot) {
      last_structure = nullptr;
      put_it("\t%s\t%s", local->name, nonull(local->user_variable));
      continue;
    }
    size_t len = dot - local->name;
    if (last_structure && len == last_len && !strncmp(last_structure, local->name, len)) continue;
    last_structure = local->name;
    last_len = len;
    put_it("\t%*.*s\t<Structure>", static_cast<int>(len), static_cast<int>(len), local->name);
  }
}

}  // namespace

int make_local_stack(const char *name) {
  int index = wind_index + 1;
  if (index > kMaxStackFrames - 1) {
    system_exception++;
    return 0;
  }
  if (index >= max_wind) grow_stack();

  RuntimeStackStru &frame = call_stack[index];
  clear_frame(frame);
  wind_index = index;
  alist_generation++;  // a new frame changes what a local's name finds
  if (name) {
    frame.name = name;
    frame.parent = -1;
  } else {
    frame.name = "";
    frame.parent = index - 1;
  }
  frame.locked = 0;
  return 1;
}

void destroy_local_stack() {
  if (wind_index < 0) panic(1, "destroy_local_stack: the runtime stack is already empty");
  clear_frame(call_stack[wind_index]);
  wind_index--;
  alist_generation++;
}

SymbolStru *find_local_alias(const char *name, alist **list) {
  if (!name) return nullptr;
  BracketFreeName n(name);
  if (bad_name_char(n.text)) return nullptr;
  return walk_frames(n.text, list);
}

void add_local_alias(const char *name, const char *value, int noisy) {
  BracketFreeName n(name);
  if (const char *bad = bad_name_char(n.text)) {
    my_error("LOCAL names may not contain '%c' (You asked for [%s])", *bad, n.text);
    return;
  }
  alist *list = nullptr;
  SymbolStru *local = walk_frames(n.text, &list);
  if (!local) {
    if (!list) return;  // no frame to hold it
    local = make_new_Symbol(n.text);
    add_to_alist(list, n.text, local);
  }
  malloc_strcpy(&local->user_variable, value);
  if (local->user_variable && noisy) {
    if (x_debug & kXdebugLocalVars)
      yell("Assign %s (local) added [%s]", name, value);
    else
      say("Assign %s (local) added [%s]", name, value);
  }
}

void set_current_command(char *statement) {
  if (wind_index >= 0) call_stack[wind_index].current = statement;
}

void unset_current_command() {
  if (wind_index >= 0) call_stack[wind_index].current = nullptr;
}

void lock_stack_frame() {
  if (wind_index >= 0) call_stack[wind_index].locked = 1;
}

void unlock_stack_frame() {
  for (int i = 0; i < wind_index; i++) {
    if (call_stack[i].locked) {
      call_stack[i].locked = 0;
      return;
    }
  }
}

void bless_local_stack() {
  if (wind_index < 0) return;
  int parent = -1;
  for (int i = 0; i < wind_index; i++) {
    if (call_stack[i].locked) {
      parent = i;
      break;
    }
  }
  call_stack[wind_index].name = "";
  call_stack[wind_index].parent = parent;
  alist_generation++;
}

void dump_call_stack() {
  yell("Call stack");
  for (int i = wind_index; i >= 0; i--)
    yell("[%3d] %s", i, call_stack[i].current ? call_stack[i].current : "<async>");
  yell("End of call stack");
}

void panic_dump_call_stack() {
  if (wind_index < 0) {
    fprintf(stderr, "Stack is corrupted [wind_index is %d], sorry.\n", wind_index);
    return;
  }
  fputs("Call stack\n", stderr);
  for (int i = wind_index; i >= 0; i--)
    fprintf(stderr, "[%3d] %s\n", i, call_stack[i].current ? call_stack[i].current : "<async>");
  fputs("End of call stack\n", stderr);
}

void localcmd(const char *, char *args, const char *) {
  char *rest = args;
  char *names = universal_next_arg_count(args, &rest, 1, 0, 0, "\"");
  if (!names || !*names) {
    say("Visible Local Assigns:");
    for (int level = wind_index; level >= 0; level = call_stack[level].parent) {
      list_frame_locals(call_stack[level]);
    }
    return;
  }
  if (!my_strnicmp(names, "-d", 2)) {
    if (wind_index >= 0) destroy_var_aliases(&call_stack[wind_index].alias);
    return;
  }
  const char *value = skip_spaces(rest);
  char *list_rest = names;
  while (list_rest && *list_rest) {
    char *name = next_in_comma_list(list_rest, &list_rest);
    if (name && *name) add_local_alias(name, value, 1);
  }
}
