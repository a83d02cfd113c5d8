// Child processes.
#include "exec.h"

#include "output.h"

// No child process is ever started yet.
int get_child_exit(int) {
  return 0;
}
void clean_up_processes() {}

int text_to_process(const char *target, const char *, int) {
  say("Cannot send text to invalid process %s", target);
  return -1;
}
