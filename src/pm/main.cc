// The process entry: the front end runs on this thread and the engine on a thread of its own.
#include "pmstart.h"

int main(int argc, char **argv) {
  return pm_backend_start(argc, argv);
}
