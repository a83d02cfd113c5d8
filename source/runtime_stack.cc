// The script interpreter's runtime stack.
#include "runtime_stack.h"

#include <cstdio>

void panic_dump_call_stack() {
  fputs("Call stack\n", stderr);
  fputs("End of call stack\n", stderr);
}

// No frames are kept yet.
int make_local_stack(const char *) {
  return 1;
}
