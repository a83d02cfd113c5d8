// The ISON and USERHOST request queues.
#include "server_queues.h"

// No request can be queued yet, so every queue is already empty.
void clean_server_queues(int) {}
