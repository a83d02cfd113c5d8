// output_context.h: the stack of output contexts. Output does not carry its destination: before
// a module prints on behalf of a sender, at a level or for a window, it pushes a context, and
// every line printed until the matching pop is routed (and stored in the lastlog) with it. The
// routing and the lastlog look only at the innermost context.
//
// Pushes and pops pair up strictly last in, first out. The engine pushes one base context at
// start-up (no sender, level OTHER) that stays at index 0 for good; the main loop releases, with a
// warning, whatever a command left open above it. Choosing a window from a context is the window
// layer's (add_to_screen).
// Engine thread only.
#ifndef ZELK_OUTPUT_CONTEXT_H
#define ZELK_OUTPUT_CONTEXT_H

// Pushes {who, level, file, line, no target window} and returns its index, which the matching
// pop takes. A `who` that begins with "=" (a DCC peer) records the level DCC instead. `who` and
// `file` are borrowed and must stay alive until the pop; either may be null. Never fails.
int real_message_from(const char *who, int level, const char *file, int line);
// The same with the window refnum the output must go to, and without the "=" rule.
int real_message_setall(int window, const char *who, int level, const char *file, int line);

// The two short forms, which record the caller's own source location.
#define MESSAGE_FROM(who, level) real_message_from((who), (level), __FILE_NAME__, __LINE__)
#define MESSAGE_SETALL(window, who, level) \
  real_message_setall((window), (who), (level), __FILE_NAME__, __LINE__)

// Pops the innermost context. Requires: `index` is the innermost context's; otherwise a context
// pushed later was never released, and this panics naming where that one was pushed.
void pop_message_from(int index);

// Run by the main loop: every context above the base one is popped, each first reported with
// "Warning: Output context from FILE:LINE was not released" unless `reset` is set (after a
// panic, when unreleased contexts are expected).
void check_message_from_queue(int reset);

// The fields of the innermost context. Before the base context is pushed they read as a released
// entry: null, LEVEL_NONE, null, -1, -1. The strings are borrowed from the pusher.
const char *get_who_from();
int get_who_level();
const char *get_who_file();
int get_who_line();
int get_to_window();  // -1 when the router decides by sender and level

// A window is going away while there is no current window: every context aimed at `window` is
// aimed at `current` instead.
void output_context_retarget(int window, int current);

#endif
