// String transforms.
#include "transform.h"

// The transform table is not built yet.
void init_transforms() {}
