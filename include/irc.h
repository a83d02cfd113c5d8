// irc.h: the engine's main routine, its start-up settings and its exit routine. zelk_engine_main
// sets the engine up in a fixed order (tables, command line, banner, signals, screen, start-up
// script, first server, timers) and then runs the main loop for ever; irc_exit takes it down
// again in order and ends the process. The signal functions and the quit prompt live here too.
//
// The loop itself is mainloop.h's, the timers timer.h's and systimer.h's; everything else that
// start-up and exit call belongs to the module named at the call.
//
// Engine thread only, unless a declaration says otherwise.
#ifndef ZELK_IRC_H
#define ZELK_IRC_H

#include <sys/time.h>

#include <cstdint>
#include <string>

// ---- Start-up settings --------------------------------------------------------------------------

extern char nickname[31];      // the nickname to register with; at most 30 characters
extern int use_input;          // 0: run in the background (-b)
extern int background;         // running detached
extern int dumb_mode;          // no full-screen terminal
extern int foreground;         // drawing on the terminal is allowed (always 1: no job control)
extern int quick_startup;      // do not load the start-up script (-q)
extern int dont_connect;       // do not connect at start-up (-s)
extern int irc_port;           // default server port
extern char *default_channel;  // channel to join after the first connection; null when none
extern char *send_umode;       // user modes to send after registering; null when none
extern char hostname[81];      // the local host name
extern char *my_path;          // the home directory
extern char *irc_lib;          // the library directory, ending in '/'
extern char exedir[1024];      // scratch for the executable's path
extern char *zelkrc_file;      // the two candidate start-up scripts
extern char *ircrc_file;
extern char *startup_file;       // the start-up script loaded; null until one is
extern char *LocalIPv4HostName;  // virtual host names; null when unset
extern char *LocalIPv6HostName;

// The time the client started, of the last user activity, and of the current main-loop pass.
extern struct timeval start_time;
extern struct timeval idle_time;
extern struct timeval now;

// do_window_notifies (initially 1): output in hidden windows is announced. global_beep_ok: 0 while
// a window body is repainted, else 1.
extern int do_window_notifies;
extern int global_beep_ok;

extern int dead;                     // re-entry counter of irc_exit: non-zero while shutting down
extern int cntl_c_hit;               // interrupts seen in the current main-loop pass
extern int dead_children_processes;  // set when a child process ended
extern int system_reset;             // set when a panic came back to the recovery point
extern int system_exception;         // non-zero asks the interpreter to abandon the running script

// Shared with the modules that write them: the numeric reply being handled, the input line's cut
// buffer, the nickname of the last notify sign-on.
extern int current_numeric;
extern int oper_command;  // non-zero while an OPER awaits its answer (numerics.h reads it)
extern char *cut_buffer;
extern char *last_notify_nick;
// The mangle mask (display_line.h) applied to every line sent to a server; set by SET
// MANGLE_OUTBOUND. 0 = no mangling.
extern int outbound_line_mangler;

// ---- Entry points -------------------------------------------------------------------------------

// The engine's main routine, run on the engine thread with the process arguments. Never returns:
// the process ends through irc_exit (or a start-up failure, which says why on standard error and
// exits with status 1).
int zelk_engine_main(int argc, char **argv);

// Reads the environment and the command line into the start-up settings and the SET variables
// DEFAULT_USERNAME, DEFAULT_REALNAME and LOAD_PATH, and fills the server list. -h, -v and every
// refusal end the process with the status and the words the usage gives. Requires: the SET
// variables registered (init_variables_stage1). argv is re-split when its first argument carries
// the whole command line; the strings are not changed.
void parse_args(int argc, char **argv);

// The directory of the running executable, without its trailing separator (uses exedir); false
// when the path cannot be had whole.
bool executable_directory(std::string *dir);

// Loads the start-up script once (nothing with -q or when one was loaded already).
void load_ircrc();

// Ends the client. `format` (may be null: "Default") gives the quit reason. `really_quit` 0 aborts
// with a core dump instead of an orderly exit. A second call while the first runs exits at once.
// The orderly exit sends QUIT, closes the logs and frees the engine's state, then stops the front
// end and waits for its window to go down (pm_stop_front_end) before the process runs its exit
// handlers, once, on this thread. Every way out of the client (/QUIT, closing or losing the
// window, the terminating signals) ends here. Requires: the engine thread.
[[noreturn]] void irc_exit(int really_quit, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// ---- Signal functions (registered with my_signal; each gets the signal number) ------------------

void sig_irc_exit(int sig);  // SIGHUP, SIGTERM: orderly exit
// SIGSEGV, SIGBUS: the crash notice, then exit; on another thread than the engine's, or while an
// exit runs, it returns without irc_exit and the fault's default action ends the process.
void coredump(int sig);
void cntl_c(int sig);      // SIGINT: the fifth in one pass exits, the second to fourth interrupt
void child_reap(int sig);  // SIGCHLD
void nothing(int sig);     // SIGALRM
void sig_user1(int sig);   // SIGUSR1: closes DCC connections and child processes
void sig_user2(int sig);   // SIGUSR2: abandons the running script

// ---- The quit prompt ----------------------------------------------------------------------------

// The key function QUIT_IRC: asks "Do you really want to quit? ".
void irc_quit(uint32_t key, char *string);
// Its answer: any non-empty prefix of "yes", in any case, quits; anything else does nothing.
void quit_response(char *data, const char *line);

#endif
