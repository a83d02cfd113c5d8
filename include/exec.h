// exec.h: child processes. EXEC runs a command through the shell (SET SHELL and SHELL_FLAGS) or
// directly, on three pipes; each line it writes is shown, handed to the EXEC or EXEC_ERRORS hook,
// run through a line command or sent to an IRC target; when it ends, its wait commands, its exit
// command or the EXEC_EXIT hook run and it is forgotten. $execctl() reads and changes the same
// records. Processes are named %N (their refnum) or %name.
//
// The main loop reaps children once per pass (get_child_exit(-1)) after the SIGCHLD function has
// set dead_children_processes (irc.h); the exit routine calls clean_up_processes. Reading the
// pipes is the descriptor layer's (newio.h), running line commands the interpreter's.
//
// Engine thread only.
#ifndef ZELK_EXEC_H
#define ZELK_EXEC_H

// EXEC [-flags] [%proc [text] | (commands) [text] | commands]; without arguments lists the
// processes. Requires: args writable or null.
void execcmd(const char *command, char *args, const char *subargs);

// $execctl(REFNUM desc | REFNUMS | NEW commands | LAUNCH n | CLOSEIN n | CLOSEOUT n |
// SIGNAL n sig | GET n field | SET n field value). A new string the caller frees; "" for anything
// not understood or a process that does not exist. Requires: input writable or null.
char *execctl(char *input);

// Reaps ended children without blocking, marking the processes among them as exited, then removes
// the processes that are done. wanted -1: any child; another pid: returns as soon as that one is
// collected, with its exit code, or minus the signal that stopped or ended it. Otherwise -1.
int get_child_exit(int wanted);

// Ends every process (the exit routine and SIGUSR1): "Closing all left over exec's", SIGTERM to
// all, two seconds for them to go, then SIGKILL to the rest.
void clean_up_processes();

// Writes text and a newline to the standard input of the process named by target (%N or %name),
// through the descriptor layer's queue: what the child has not read yet waits there, and the loop
// never waits for it. With show, raises SEND_EXEC and echoes the text. Returns 0; -1 after saying
// why when there is no such process, it is not launched, its input is closed, the queue is full
// or the write fails.
int text_to_process(const char *target, const char *text, int show);

// Queues cmd to run (as "WAITPROC", with the exit text as $*) when the process named by target
// ends; "Cannot add wait command to invalid process %s" when there is none.
void add_process_wait(const char *target, const char *cmd);

// 1 when desc (%N or %name) names a process, else 0.
int is_valid_process(const char *desc);

// The signal a word names for EXEC, $execctl() and $killpid(): a number from 1 to 63, or the name
// of one of those signals (any case). -1 for anything else.
int signal_word_number(const char *word);

// WAIT %proc [[-cmd] commands]: with commands queues them as add_process_wait does; without, runs
// passes of the main loop until the process is gone. Nothing for a process that does not exist.
// Requires: the caller's stack frame may be locked (runtime_stack.h).
void wait_for_process(const char *desc, const char *commands);

#endif
