// Signal names.
#include "signal_names.h"

#include <csignal>
#include <cstdio>

#include "compare.h"

namespace {

// Maps signal numbers 1 to 64 to short names and back through one table. init_signal_names clears
// and fills it and has to run before the lookups; until then get_signal_name gives only the
// numbered form and get_signal_by_name finds nothing.
constexpr int kHighestSignal = 64;

const char *signal_name[kHighestSignal + 1];

void name_signal(int n, const char *name) {
  // Numbers outside the table are dropped; if two constants share a number, the later call wins.
  if (n >= 1 && n <= kHighestSignal) signal_name[n] = name;
}

}  // namespace

void init_signal_names() {
  for (const char *&name : signal_name) name = nullptr;
  name_signal(SIGABRT, "ABRT");
  name_signal(SIGALRM, "ALRM");
  name_signal(SIGBUS, "BUS");
  name_signal(SIGCHLD, "CHLD");
  name_signal(SIGCONT, "CONT");
  name_signal(SIGFPE, "FPE");
  name_signal(SIGHUP, "HUP");
#ifdef SIGINFO
  name_signal(SIGINFO, "INFO");
#endif
  name_signal(SIGILL, "ILL");
  name_signal(SIGINT, "INT");
  name_signal(SIGKILL, "KILL");
  name_signal(SIGPIPE, "PIPE");
#ifdef SIGPOLL
  name_signal(SIGPOLL, "POLL");
#endif
  name_signal(SIGRTMIN, "RTMIN");
  name_signal(SIGRTMAX, "RTMAX");
  name_signal(SIGQUIT, "QUIT");
  name_signal(SIGSEGV, "SEGV");
  name_signal(SIGSTOP, "STOP");
  name_signal(SIGSYS, "SYS");
  name_signal(SIGTERM, "TERM");
  name_signal(SIGTSTP, "TSTP");
  name_signal(SIGTTIN, "TTIN");
  name_signal(SIGTTOU, "TTOU");
  name_signal(SIGTRAP, "TRAP");
  name_signal(SIGURG, "URG");
  name_signal(SIGUSR1, "USR1");
  name_signal(SIGUSR2, "USR2");
  name_signal(SIGXCPU, "XCPU");
  name_signal(SIGXFSZ, "XFSZ");
  name_signal(SIGWINCH, "WINCH");
}

const char *get_signal_name(int n) {
  // Shared by all calls: the text made for an unnamed signal holds only until the next unnamed
  // lookup.
  static char unnamed[128];
  if (n >= 1 && n <= kHighestSignal && signal_name[n]) return signal_name[n];
  snprintf(unnamed, sizeof unnamed, "SIG%d", n);
  return unnamed;
}

int get_signal_by_name(const char *name) {
  // The numbered form that get_signal_name makes up is not in the table, so it gives -1 here.
  for (int n = 1; n <= kHighestSignal; ++n)
    if (signal_name[n] && !my_stricmp(signal_name[n], name)) return n;
  return -1;
}

int is_signal_valid(int n) {
  return n >= 1 && n <= kHighestSignal && n < NSIG;
}
