// Output contexts.
#include "output_context.h"

// Output is not routed by context yet, so nothing is kept.
int real_message_from(const char *, int, const char *, int) {
  return 0;
}
void check_message_from_queue(int) {}
