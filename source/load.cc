// Script loading.
#include "load.h"

// Scripts cannot be run yet, so nothing is loaded and no package is ever current.
void load(const char *, char *, const char *) {}
const char *current_package() {
  return nullptr;
}
