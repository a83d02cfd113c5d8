// The process entry: the front end runs on this thread and the engine on a thread of its own.
#include <malloc.h>

#include "pmstart.h"

int main(int argc, char **argv) {
  // One malloc arena for both threads: a second one holds its own free pages (over a megabyte
  // after a flood), and the two threads allocate little enough that they seldom wait for the lock.
  mallopt(M_ARENA_MAX, 1);
  return pm_backend_start(argc, argv);
}
