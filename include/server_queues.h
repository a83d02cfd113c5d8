// server_queues.h: the per-server ISON and USERHOST request queues, and the USERHOST result
// handed to their callbacks.
//
// So far only what the server list needs exists: no request can be queued yet.
// Engine thread only.
#ifndef ZELK_SERVER_QUEUES_H
#define ZELK_SERVER_QUEUES_H

// One USERHOST result. The strings belong to the queue and live only during the callback.
struct UserhostItemT {
  char *nick;
  int oper;       // 1 = IRC operator
  int connected;  // 1 = the nick is on IRC
  int away;       // 1 = away
  char *user;
  char *host;
  char *extra;
};

// Empties the server's WHO, ISON and USERHOST queues (when it is closed or removed).
void clean_server_queues(int refnum);

#endif
