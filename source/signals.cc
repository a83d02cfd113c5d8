// Signal handling: one counting handler for every signal, and the deferred run of the functions
// registered for them.
#include "signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kSignalSlots = 64;

// The handler may interrupt the engine thread anywhere (or run on the front-end thread), so all it
// shares with the engine must be lock-free atomics; anything else would not be safe to touch there.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<sigfunc>::is_always_lock_free);

std::atomic<sigfunc> signal_handlers[kSignalSlots];
// Deliveries of a signal with a registered function that signals_run_pending has not run yet.
std::atomic<int> pending_calls[kSignalSlots];
std::atomic<bool> interrupting[kSignalSlots];
std::atomic<int> interrupting_pending{0};
std::atomic<int> wake_read{-1};
std::atomic<int> wake_write{-1};

// The signals that end the client, and what the watcher writes when it ends the process itself.
std::atomic<bool> fatal[kSignalSlots];
std::atomic<void (*)()> fatal_last_words{nullptr};
std::atomic<bool> watcher_running{false};
sem_t fatal_delivered;  // posted by the handler for each delivery of a fatal signal

// Resuming after one of these re-runs the faulting instruction, so its work cannot wait.
bool is_fault_signal(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE;
}

void signal_handler(int sig) {
  int saved_errno = errno;
  signals_caught[0].store(1);
  signals_caught[sig].fetch_add(1);
  sigfunc registered = signal_handlers[sig].load();
  if (is_fault_signal(sig)) {
    if (registered != nullptr) registered(sig);
    // The signal stays blocked until this handler returns; then the default action (or, for a
    // real fault, the repeated fault) ends the process instead of spinning in this handler.
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
    errno = saved_errno;
    return;
  }
  if (registered != nullptr) {
    pending_calls[sig].fetch_add(1);
    if (interrupting[sig].load()) interrupting_pending.store(1);
    if (fatal[sig].load() && watcher_running.load()) sem_post(&fatal_delivered);
  }
  int fd = wake_write.load();
  if (fd >= 0) {
    char byte = static_cast<char>(sig);
    // A full pipe already wakes the wait; the byte is not needed then.
    ssize_t ignored = write(fd, &byte, 1);
    (void)ignored;
  }
  errno = saved_errno;
}

// Installs handler for sig with the signal itself masked while it runs. Interrupted calls restart,
// except after SIGINT and SIGALRM, whose whole point is to break the main loop's wait.
// Returns the previous handler, SIG_ERR when the signal cannot be caught. Requires: 1 <= sig <= 63.
sigfunc reset_one_signal(int sig, sigfunc handler) {
  signal_handlers[sig].store(nullptr);
  pending_calls[sig].store(0);
  struct sigaction action = {};
  struct sigaction previous = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, sig);
  action.sa_flags = (sig == SIGINT || sig == SIGALRM) ? 0 : SA_RESTART;
  if (sigaction(sig, &action, &previous) < 0) return SIG_ERR;
  return previous.sa_handler;
}

void open_wake_pipe() {
  if (wake_read.load() >= 0) return;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) < 0) return;
  wake_read.store(fds[0]);
  wake_write.store(fds[1]);
}

bool fatal_signal_waiting() {
  for (int sig = 1; sig < kSignalSlots; sig++)
    if (fatal[sig].load() && pending_calls[sig].load() > 0) return true;
  return false;
}

// Wakes at each delivery of a fatal signal and gives the engine thread the grace to take it; when
// it has not (a builtin holds it), ends the process. Once the engine has taken the signal the exit
// routine is its own. Runs with every signal blocked, so the handler never interrupts it.
void *watch_fatal_signals(void *) {
  for (;;) {
    while (sem_wait(&fatal_delivered) < 0) {
    }
    struct timespec grace = {0, kFatalSignalGraceMs * 1000000L};
    while (nanosleep(&grace, &grace) < 0) {
    }
    if (!fatal_signal_waiting()) continue;
    if (void (*last_words)() = fatal_last_words.load()) last_words();
    _exit(1);
  }
  return nullptr;
}

void start_watcher() {
  if (watcher_running.load()) return;
  sem_init(&fatal_delivered, 0, 0);
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  pthread_t watcher;
  if (pthread_create(&watcher, nullptr, watch_fatal_signals, nullptr) == 0) {
    pthread_detach(watcher);
    watcher_running.store(true);
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void change_blocked(int how, int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(how, &set, nullptr);
}

}  // namespace

std::atomic<int> signals_caught[64];

int init_signals() {
  open_wake_pipe();
  int result = 0;
  for (auto &count : signals_caught) count.store(0);
  for (int sig = 1; sig < kSignalSlots; sig++) {
    if (reset_one_signal(sig, signal_handler) == SIG_ERR) result = -1;
  }
  return result;
}

sigfunc my_signal(int sig, sigfunc handler) {
  if (sig < 1 || sig >= kSignalSlots) return nullptr;
  sigfunc previous = signal_handlers[sig].load();
  if (handler == SIG_DFL || handler == SIG_IGN) {
    reset_one_signal(sig, handler);
  } else {
    reset_one_signal(sig, signal_handler);
    signal_handlers[sig].store(handler);
  }
  return previous;
}

void set_interrupting_signal(int sig) {
  if (sig >= 1 && sig < kSignalSlots) interrupting[sig].store(true);
}

void set_fatal_signal(int sig, void (*last_words)()) {
  if (sig < 1 || sig >= kSignalSlots) return;
  fatal_last_words.store(last_words);
  fatal[sig].store(true);
  start_watcher();
}

int interrupting_signal_pending() {
  return interrupting_pending.load();
}

void block_signal(int sig) {
  change_blocked(SIG_BLOCK, sig);
}

void unblock_signal(int sig) {
  change_blocked(SIG_UNBLOCK, sig);
}

void signals_run_pending() {
  int fd = wake_read.load();
  if (fd >= 0) {
    char buffer[256];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
  }
  for (int sig = 1; sig < kSignalSlots; sig++) {
    // The script that was unwound for it is gone: from here on scripts run again (the exit
    // routine runs the EXIT hooks).
    if (interrupting[sig].load() && pending_calls[sig].load() > 0) interrupting_pending.store(0);
    for (int calls = pending_calls[sig].exchange(0); calls > 0; calls--) {
      // Looked up again each time: a function may change the registration it runs under.
      sigfunc registered = signal_handlers[sig].load();
      if (registered == nullptr) break;
      registered(sig);
    }
  }
}

int signals_wake_fd() {
  return wake_read.load();
}
