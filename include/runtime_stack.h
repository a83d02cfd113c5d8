// runtime_stack.h: the script interpreter's runtime stack of frames and their local variables.
// Engine thread only.
#ifndef ZELK_RUNTIME_STACK_H
#define ZELK_RUNTIME_STACK_H

// Writes the frames, innermost first, to standard error (the panic and crash paths call it).
void panic_dump_call_stack();

// Pushes a frame of local variables called `name` (null: unnamed). Returns 1, or 0 when the depth
// limit is reached.
int make_local_stack(const char *name);

#endif
