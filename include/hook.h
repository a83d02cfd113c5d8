// hook.h: ON hooks. Events are numbered 0-999 for numeric server replies and 1000 plus the row of
// the hook table for named events.
// Engine thread only.
#ifndef ZELK_HOOK_H
#define ZELK_HOOK_H

// Raises the hooks of event `which` with the formatted text as $*. Returns -1 when no hook ran,
// 0 when a hook took care of the event, and another non-zero value when the caller is to perform
// its default action.
int do_hook(int which, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Frees every ON hook (the exit routine).
void flush_on_hooks();

#endif
