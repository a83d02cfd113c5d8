// mainloop.h: the engine's single-threaded main loop. One call of io() is one pass: it waits until
// a descriptor has data or the first timer is due, runs what is ready, and then brings signals,
// child processes, deferred commands, servers, windows and the cursor up to date. The start-up
// routine calls it for ever; a command that must wait for something calls it again from inside
// itself, so passes nest, and a stack of recursion levels keeps the nesting bounded.
//
// Waiting on descriptors is newio.h's, the timers are timer.h's, what each step does is the
// module's named at it.
//
// Engine thread only.
#ifndef ZELK_MAINLOOP_H
#define ZELK_MAINLOOP_H

#include <cstdint>

// Counts every pass of io().
extern uint64_t sequence_point;

// Runs one pass; `what` names the caller for the recursion diagnostics (borrowed, it must stay
// alive until the pass returns). A nest 50 deep panics. Standard output is flushed before the
// pass waits, so what the plain standard-output mode printed is shown by then.
void io(const char *what);

#endif
