// who.h: the WHO request queue of each server and the WHO command.
//
// Every request is an entry at the end of its server's first-in-first-out queue; the replies
// (352, 354, the end 315, and the error replies that end a -dx request) belong to the head
// entry. An entry may filter the reply lines on the client side, run script blocks for each line
// or at the end, or hand the replies to C callbacks. A request for the same target as the
// previous one, which has had no reply yet, is not sent: it piggybacks on that one. With XDEBUG
// WHO_QUEUE every step is traced to "who.log" and a watchdog flushes queues that hang.
//
// Engine thread only.
#ifndef ZELK_WHO_H
#define ZELK_WHO_H

// A reply callback: server refnum, sender, command word, the reply's arguments after our nick.
using WhoCallback = void (*)(int refnum, const char *from, const char *comm, char **ArgList);

// The WHO command: [-options] [target] (the option table is in who.cc).
void whocmd(const char *command, char *args, const char *subargs);
// Parses the options of args, queues a request for server refnum and sends it (or piggybacks);
// `line` gets every reply line and `end` the end reply (either may be null). Nothing for a server
// that is not registered.
void whobase(int refnum, const char *args, WhoCallback line, WhoCallback end);
// The handlers of the 352, 354 and 315 replies (arguments after our nick). A 315 ends the head
// entry, also one without a target, unless it names one of the entry's comma-separated targets
// and others are left.
void whoreply(int refnum, const char *from, const char *comm, char **ArgList);
void xwhoreply(int refnum, const char *from, const char *comm, char **ArgList);
void who_end(int refnum, const char *from, const char *comm, char **ArgList);
// An error reply that ends a -dx request: 1 when it ended the head request, else 0. target may be
// null (any -dx head request).
int fake_who_end(int refnum, const char *from, const char *comm, const char *target);
// Pops every entry of the server's queue and yells "Who queue for server [%d] purged"; each `end`
// callback is called first with the entry's target and "who_queue_flush".
void who_queue_flush(int refnum);
// Frees the server's queue without a word (the server is closed or removed).
void clean_who_queue(int refnum);

#endif
