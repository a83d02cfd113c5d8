// who.h: the WHO request queue of each server. So far the least the numeric replies need: a
// request with C callbacks is queued and sent, the 352 replies go to the head request's line
// callback and the 315 reply to its end callback; replies nobody asked for are shown behind the
// banner. The WHO command and its options are not there yet.
//
// Engine thread only.
#ifndef ZELK_WHO_H
#define ZELK_WHO_H

// A reply callback: server refnum, sender, command word, the reply's arguments after our nick.
using WhoCallback = void (*)(int refnum, const char *from, const char *comm, char **ArgList);

// Queues a request for the target text of server refnum and sends "WHO %s"; `line` gets every
// reply line and `end` the end reply (either may be null). Nothing for a server without a
// connection or an empty target.
void whobase(int refnum, const char *args, WhoCallback line, WhoCallback end);
// The handlers of the 352, 354 and 315 replies (arguments after our nick).
void whoreply(int refnum, const char *from, const char *comm, char **ArgList);
void xwhoreply(int refnum, const char *from, const char *comm, char **ArgList);
void who_end(int refnum, const char *from, const char *comm, char **ArgList);
// An error reply that ends a -dx request: 1 when it ended the head request, else 0 (always 0 until
// the queue knows -dx requests). target may be null.
int fake_who_end(int refnum, const char *from, const char *comm, const char *target);
#endif
