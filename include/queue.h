// queue.h: the QUEUE command. Named queues of command blocks that a script fills now and runs
// later, all at once (-DO) or one at a time (-RUNONE); each entry keeps the block and the $* that
// was current when it was queued, and runs with it. Queues are created on first use and live until
// they are flushed.
//
// Running an entry is the statement runner's (call_lambda_command, statement.h); reading the
// braced block is control.h's.
//
// Engine thread only. A queued block may itself add to or run queues.
#ifndef ZELK_QUEUE_H
#define ZELK_QUEUE_H

// QUEUE [-SHOW|-DO|-NO_FLUSH|-RUNONE|-LIST|-FLUSH|-DELETE|-EXPAND_NOW|-HELP] [name [number]]
// [{block}]. Every mistake is reported and ends the command before anything is added or run.
// Requires: args writable or null; subargs may be null.
void queuecmd(const char *command, char *args, const char *subargs);

// ---- Seams --------------------------------------------------------------------------------------

// What QUEUE reaches outside this module: running an entry in a frame of its own
// (call_lambda_command, statement.h) and expanding a block at once (expand_alias, expand.h).
struct QueueOutside {
  void (*run)(const char *name, const char *body, const char *args);
  char *(*expand)(const char *text, const char *args);  // result: a new string
};
extern QueueOutside queue_outside;

#endif
