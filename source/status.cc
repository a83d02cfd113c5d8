// Status bars.
#include "status.h"

// There are no status bars yet; updates are always permitted.
int permit_status_update(int) {
  return 1;
}
void build_status(builtin_variable *) {}
