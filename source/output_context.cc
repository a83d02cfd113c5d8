// Output contexts: a stack of {sender, level, push location, target window}.
#include "output_context.h"

#include "alloc.h"
#include "levels.h"
#include "output.h"
#include "panic.h"
#include "xdebug.h"

namespace {

// Keeps a stack of entries that say for which sender, level and window output is being made. The
// two push functions return the new entry's index, which the caller must hand back to
// pop_message_from in strict last-in, first-out order. The getters read the topmost entry, or a
// fixed neutral one while the stack is empty. Strings are stored as bare pointers, so a pusher
// keeps them alive until it pops.
struct output_context {
  const char *who_from;  // borrowed from the pusher; may be null
  int who_level;
  const char *who_file;  // borrowed; null in a released entry
  int who_line;          // -1 in a released entry
  int to_window;         // -1: the router decides by sender and level
};

output_context *contexts = nullptr;
int context_counter = -1;  // pushed contexts; -1 before the first push
int context_max = -1;      // allocated entries; -1 before the first push

// The array doubles as soon as fewer than this many entries would remain free.
constexpr int kContextSlack = 20;
constexpr int kContextFirst = 32;

const char *or_null(const char *text) {
  return text ? text : "<null>";
}

int push_context(int window, const char *who, int level, const char *file, int line) {
  if (context_max < 0) {
    context_max = kContextFirst;
    context_counter = 0;
    contexts = static_cast<output_context *>(new_malloc(sizeof(output_context) * context_max));
  }
  // Tested before the write, so the slot at context_counter exists. With 32 entries the test first
  // holds at 12 pushed (32 - 20 <= 12) and the array grows to 64. Growing may move it, so a
  // pointer from innermost must not be kept across a push.
  if (context_max - kContextSlack <= context_counter) {
    context_max *= 2;
    new_realloc(&contexts, sizeof(output_context) * context_max);
  }
  int index = context_counter;
  contexts[index] = {who, level, file, line, window};
  context_counter++;
  return index;
}

const output_context *innermost() {
  static const output_context kReleased = {nullptr, 0 /* LEVEL_NONE */, nullptr, -1, -1};
  return context_counter > 0 ? &contexts[context_counter - 1] : &kReleased;
}

}  // namespace

int real_message_from(const char *who, int level, const char *file, int line) {
  // A sender such as "=bob" forces the DCC level whatever the caller passed; real_message_setall
  // leaves the level alone.
  if (who && *who == '=') level = LEVEL_DCC;
  if (x_debug & kXdebugMessageFrom)
    yell("Setting context %d [-:%s:%s] {%s:%d}", context_counter < 0 ? 0 : context_counter,
         or_null(who), level_to_str(level), or_null(file), line);
  return push_context(-1, who, level, file, line);
}

int real_message_setall(int window, const char *who, int level, const char *file, int line) {
  if (x_debug & kXdebugMessageFrom)
    yell("Setting context %d [%d:%s:%s] {%s:%d}", context_counter < 0 ? 0 : context_counter, window,
         or_null(who), level_to_str(level), or_null(file), line);
  return push_context(window, who, level, file, line);
}

void pop_message_from(int index) {
  if (x_debug & kXdebugMessageFrom) yell("popping message context %d", index);
  // panic does not return, so a failed check leaves the stack as it was.
  if (context_counter <= 0) panic(1, "Output context %d popped while no context is pushed", index);
  if (index != context_counter - 1) {
    const output_context &open = contexts[context_counter - 1];
    panic(1, "Output context from %s:%d was not released", or_null(open.who_file), open.who_line);
  }
  context_counter = index;
  output_context &freed = contexts[index];
  freed.who_level = LEVEL_NONE;
  freed.who_file = nullptr;
  freed.who_line = -1;
  freed.to_window = -1;
}

// Entry 0 stays open. Popping from the top down satisfies the order check in pop_message_from.
void check_message_from_queue(int reset) {
  if (context_counter <= 1) return;
  if (!reset)
    for (int i = 1; i < context_counter; i++)
      yell("Warning: Output context from %s:%d was not released", or_null(contexts[i].who_file),
           contexts[i].who_line);
  while (context_counter > 1) pop_message_from(context_counter - 1);
}

const char *get_who_from() {
  return innermost()->who_from;
}
int get_who_level() {
  return innermost()->who_level;
}
const char *get_who_file() {
  return innermost()->who_file;
}
int get_who_line() {
  return innermost()->who_line;
}
int get_to_window() {
  return innermost()->to_window;
}

// With window 3 and current 5, open targets 3, -1, 3 become 5, -1, 5.
void output_context_retarget(int window, int current) {
  for (int i = 0; i < context_counter; i++)
    if (contexts[i].to_window == window) contexts[i].to_window = current;
}
