// server_wait.h: waiting until a server has answered everything sent to it before. A marker line
// that no server knows as a command is sent; the server's "unknown command" reply (numeric 421)
// for it proves that every earlier line was processed. "***LW***" ends a hard wait (the main loop
// runs until the answer), "***W***" a passive wait (a queued command runs then), "***" and a
// target the redirection of a server's output.
//
// The numerics and PONG handlers offer each candidate to check_server_redirect and then to
// check_server_wait; running the main loop is mainloop.h's.
//
// Engine thread only. A hard wait nests the main loop: anything may run inside it.
#ifndef ZELK_SERVER_WAIT_H
#define ZELK_SERVER_WAIT_H

// One queued passive wait of a server (its start_wait_list..end_wait_list in server.h): the
// command text to run (owned; may be null) and the next record.
struct WaitCmdstru {
  char *stuff;
  WaitCmdstru *next;
};

// Returns once every line sent to the registered server refnum before the call is answered, or
// the server is gone or closed. Does nothing for a server that is not registered.
void server_hard_wait(int refnum);
// Queues a copy of text (may be null: run nothing) to run when the server refnum has answered
// every line sent so far. Does nothing for an invalid refnum.
void server_passive_wait(int refnum, const char *text);
// 1 when nick (the command word of a 421 reply, or a PONG text) was an outstanding wait marker of
// server refnum and has been consumed (a queued command has then run); else 0.
int check_server_wait(int refnum, const char *nick);
// 1 when who ("***" and the redirect target) ended the redirection of server refnum; else 0 (also
// for null).
int check_server_redirect(int refnum, const char *who);
// Discards what the registered server refnum still sends for earlier lines (until "Server flush
// done."). Does nothing for a server that is not registered.
void flush_server(int refnum);

#endif
