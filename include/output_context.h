// output_context.h: the stack of output contexts. Before a module prints on behalf of a sender,
// at a level or for a window, it pushes a context; every line printed until the matching pop is
// routed with it. The engine pushes one base context at start-up that is never popped.
//
// So far only the entry points that start-up and the main loop call exist.
// Engine thread only.
#ifndef ZELK_OUTPUT_CONTEXT_H
#define ZELK_OUTPUT_CONTEXT_H

// Pushes {who, level, file, line} and returns its index, which the matching pop takes. `who` is
// borrowed and must stay alive until the pop; it may be null.
int real_message_from(const char *who, int level, const char *file, int line);

// Reports (unless `reset`) and pops every context above the base one.
void check_message_from_queue(int reset);

#endif
