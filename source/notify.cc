// Notify.
#include "notify.h"

// There is no notify list yet.
void notify_systimer() {}
