// server_queues.h: the per-server ISON and USERHOST request queues, their commands, their reply
// handlers, and the USERHOST result handed to callbacks.
//
// Each server keeps, for ISON and for the USERHOST family (USERHOST, USERIP, USRIP), a queue of
// requests not sent yet (`ison_waiting`, `userhost_waiting` in server.h's record) and a queue of
// requests sent and waiting for their reply (`ison_in_flight`, `userhost_in_flight`); at most
// `ison_max` / `userhost_max` are in flight at once (0: no limit). Replies (303, 302 and 340) go to
// the oldest request in flight. USERHOST requests whose nicks' user@host the channels already know
// are answered without asking the server. A USERHOST-family request the server leaves unanswered
// for 30 seconds is dropped with a word in the window.
//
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

// ISON callback: server refnum, the nicks asked, the reply's text of online nicks.
using IsonCallback = void (*)(int refnum, const char *asked, const char *online);
// USERHOST callback: server refnum, the result, the nick asked, the request's -cmd text (or null).
using UserhostCallback = void (*)(int refnum, UserhostItemT *item, const char *nick,
                                  const char *text);

// The ISON command: [-d|-f|-s|-n|-e|-len N|-max N|-oncmd {..}|-offcmd {..}|-end {..}] nicks; our
// own nick without arguments.
void isoncmd(const char *command, char *args, const char *subargs);
// Options and queueing of ISON requests for server refnum (args may be null: only sends what
// waits). Nothing for a server that is not registered.
void isonbase(int refnum, const char *args, IsonCallback line);
// 1 when an ISON request of the server waits to be sent.
int ison_requests_waiting(int refnum);
// The 303 handler (arguments after our nick).
void ison_returned(int refnum, const char *from, const char *comm, char **ArgList);

// The USERHOST, USERIP and USRIP commands: [-direct|-count N|-extra NAME|-flush] nicks
// [-cmd {block}].
void userhostcmd(const char *command, char *args, const char *subargs);
void useripcmd(const char *command, char *args, const char *subargs);
void usripcmd(const char *command, char *args, const char *subargs);
// Options, local answers and queueing; kind 1 USERHOST, 0 USERIP, 2 USRIP. args may be null (our
// own nick).
void userhostbase(int refnum, const char *args, const char *subargs, UserhostCallback func,
                  int kind);
// The 302 handler, also for 340 (arguments after our nick).
void userhost_returned(int refnum, const char *from, const char *comm, char **ArgList);
// The server refused a command of the USERHOST family ("421 USERIP :Unknown command"): the oldest
// request in flight of that command is dropped and the next one sent. 1 when one was dropped.
int userhost_refused(int refnum, const char *command);
// The -cmd callback: runs the block text with "nick +|- +|- user host extra".
void userhost_cmd_returned(int refnum, UserhostItemT *item, const char *nick, const char *text);

// Empties the server's WHO, ISON and USERHOST queues (when it is closed or removed).
void clean_server_queues(int refnum);

#endif
