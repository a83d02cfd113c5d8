// exec_process.h: the process records behind EXEC, shared by the three files of the child-process
// module (exec.cc: records, launching, output, reaping; exec_command.cc: the EXEC command;
// execctl.cc: $execctl()). Nothing outside those files includes it: other modules use exec.h.
//
// A record lives in the process list from its creation until the clean-up removes it; a pointer
// to it stays valid until then, but script code (line commands, hooks, wait commands) may end a
// record, so callers that ran any of it look the record up again by its refnum.
//
// Engine thread only.
#ifndef ZELK_EXEC_PROCESS_H
#define ZELK_EXEC_PROCESS_H

#include <sys/time.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// One child process. An empty string stands for a field that is not set.
struct Process {
  int refnum = 0;            // from next_process_refnum, never reused
  std::string refnum_desc;   // "%" and the refnum
  std::string logical;       // the name given with -NAME or EXECCTL
  std::string logical_desc;  // "%" and logical
  std::string commands;
  int direct = 0;     // 1: run without the shell
  pid_t pid = -1;     // -1 until launched
  int p_stdin = -1;   // our write end of its standard input; -1 when closed
  int p_stdout = -1;  // our read ends of its standard output and error; -1 when closed
  int p_stderr = -1;
  std::string stdout_rest;  // the start of an over-long output line not shown yet
  std::string stderr_rest;
  int exited = 0;
  int termsig = 0;       // the signal that ended it; 0 if none
  int retcode = 0;       // its exit status
  std::string redirect;  // "PRIVMSG" or "NOTICE" when output goes to `who`
  std::string who;
  int window_refnum = 0;   // 0 = the window the output context rules choose
  int server_refnum = -1;  // the current server at launch; -1 before
  int dumb = 0;            // both output pipes are closed
  int disowned = 0;        // signalled before it was ever launched
  std::string stdoutc, stdoutpc, stderrc, stderrpc, exitpc;
  std::vector<std::string> waitcmds;  // run in this order when it ends
  struct timeval started_at = {0, 0};
  int lines_recvd = 0;    // output lines handled, both pipes
  int lines_sent = 0;     // lines written to its standard input
  int lines_limit = 0;    // 0 = SET SHELL_LIMIT
  bool removing = false;  // the clean-up is running its exit commands
};

// The slots of the process list; an empty slot is null. Borrowed.
const std::vector<std::unique_ptr<Process>> &exec_process_list();

// The record of that refnum; null when none.
Process *get_process(int refnum);
// The refnum of the process named by desc (%N or %name, any case); 0 for none or a text that does
// not begin with "%".
int get_process_refnum(const char *desc);
// 1 when no process has that logical name (any case), also for a null or empty name.
int is_logical_unique(const char *name);
// Gives the process its logical name (and logical_desc).
void set_process_logical(Process *proc, const char *name);

// A new, unlaunched record for commands (may be empty), in the first empty slot.
Process *new_process(const char *commands);
// Launches the process when it has commands and is neither launched nor disowned. Returns 0, or
// -1 after saying why (the record then stays unlaunched).
int start_process(Process *proc);
// Sends signal (1..63) as the EXEC command's -<signal> flag describes; an unlaunched record is
// marked disowned instead.
void kill_process(Process *proc, int signal);
// Closes its standard input; closes both output pipes (which sets dumb).
void close_process_input(Process *proc);
void close_process_output(Process *proc);

// While alive: the output context of the process (who = its name, level OTHER, its window when
// set) and, with use_server, its server as the current one (put back afterwards).
class ProcessContext {
 public:
  ProcessContext(const Process *proc, bool use_server);
  ~ProcessContext();
  ProcessContext(const ProcessContext &) = delete;
  ProcessContext &operator=(const ProcessContext &) = delete;

 private:
  std::string who_;  // the context borrows it, so it must outlive a rename of the process
  int context_ = -1;
  bool restore_server_ = false;
  int saved_server_ = -2;
};

#endif
