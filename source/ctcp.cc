// CTCP.
#include "ctcp.h"

// The CTCP tables are not built yet.
void init_ctcp() {}

int sed = 0;

// No CTCP is understood yet, so none is taken out: a request is shown, never answered.
char *do_ctcp(int, const char *, const char *, char *str) {
  return str;
}
