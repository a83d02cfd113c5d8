// Child processes.
#include "exec.h"

// No child process is ever started yet.
int get_child_exit(int) {
  return 0;
}
void clean_up_processes() {}
