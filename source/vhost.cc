// Virtual hosts.
#include "vhost.h"

#include "dstring.h"

// Virtual hosts cannot be checked yet (that needs the socket layer's bind), so none is set and the
// report is empty.
char *switch_hostname(const char *) {
  return malloc_strcdup(1, "");
}
