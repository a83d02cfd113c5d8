// signals.h: signal handling. Every signal 1 to 63 goes through one handler that only counts the
// delivery; nothing else runs inside a handler. The functions that the engine registers for a
// signal with my_signal run later, on the engine thread, when the main loop calls
// signals_run_pending once per pass. Turning the counts into SIGNAL hooks is the main loop's.
//
// A fault that cannot be resumed (SIGSEGV, SIGBUS, SIGILL, SIGFPE) is the one exception: returning
// from its handler would run the faulting instruction again, so its registered function is called
// at once, and then the signal's default action ends the process.
//
// A signal that ends the client must do so even while a builtin holds the engine thread: a watcher
// thread, woken by the handler, ends the process when the engine has not taken it in time.
//
// The handler may run on any thread and touches only atomics, a pipe and the watcher's semaphore;
// every other function here is for the engine thread.
#ifndef ZELK_SIGNALS_H
#define ZELK_SIGNALS_H

#include <atomic>

// A registered signal function; it gets the signal number.
using sigfunc = void (*)(int);

// Entry 0 is set to 1 whenever any signal arrives; entry n counts deliveries of signal n that
// the main loop has not yet reported (it decrements them).
extern std::atomic<int> signals_caught[64];

// Installs the counting handler for every signal 1 to 63 and clears the counts and the
// registrations. Returns 0, or -1 when some signal could not be caught (SIGKILL and SIGSTOP never
// can, nor the signals the C runtime keeps for itself); those keep their old action.
int init_signals();

// Installs handler for sig and returns the previously registered function (null when none).
// SIG_DFL (0) and SIG_IGN (1) are installed as such and clear the registration; any other function
// is registered behind the counting handler. A sig outside 1..63 does nothing and returns null.
sigfunc my_signal(int sig, sigfunc handler);

// Marks sig as a signal that interrupts scripts (those that end the client, and ^C). Its delivery
// (while a function is registered for it) also raises the flag below, which the interpreter reads
// between statements and at every level of nesting, so that a running script, even an endless loop,
// unwinds to the main loop, where signals_run_pending runs the signal's function. Requires: 1 <=
// sig <= 63.
void set_interrupting_signal(int sig);

// How long the engine thread has to take a fatal signal (below) before the process ends without it.
inline constexpr int kFatalSignalGraceMs = 500;

// Marks sig as a signal that ends the client (SIGTERM, SIGHUP). When a delivery's function has not
// started kFatalSignalGraceMs after it (a builtin holds the engine thread), a thread that watches
// for them calls last_words, which may use only async-signal-safe calls (the engine's state is
// anyone's at that moment), and ends the process with _exit(1). The last call's last_words is the
// one used. Requires: 1 <= sig <= 63.
void set_fatal_signal(int sig, void (*last_words)());

// Non-zero from the delivery of an interrupting signal until signals_run_pending is about to run
// its function.
int interrupting_signal_pending();

// Adds sig to, or removes it from, the calling thread's blocked set (the engine thread's).
void block_signal(int sig);
void unblock_signal(int sig);

// Runs the registered function once for every delivery of its signal since the last call, signals
// in number order. The main loop calls it once per pass, right after the wait returns and before
// it looks at cntl_c_hit or the counts. Other points of the engine thread where these functions
// may run (between two statements of a long script, so that ^C still reaches it) may call it too.
// Also drains signals_wake_fd.
void signals_run_pending();

// The read end of a non-blocking pipe that gets a byte for every delivery but a fault's, so that a
// signal that arrives just before the main loop starts to wait still ends the wait; the
// descriptor layer watches it. -1 before init_signals.
int signals_wake_fd();

#endif
