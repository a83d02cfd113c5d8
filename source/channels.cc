// Channels.
#include "channels.h"

// No channel is ever joined yet.
void remove_channel(const char *, int) {}
