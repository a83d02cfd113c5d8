// Child processes: the process list, launching, reading output, reaping and clean-up, signals and
// input. The EXEC command is exec_command.cc's, $execctl() execctl.cc's.
#include "exec.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "exec_process.h"
#include "files.h"
#include "hook.h"
#include "irc.h"
#include "levels.h"
#include "mainloop.h"
#include "message_router.h"
#include "newio.h"
#include "output.h"
#include "output_context.h"
#include "recode.h"
#include "runtime_stack.h"
#include "server.h"
#include "signal_names.h"
#include "signals.h"
#include "statement.h"
#include "timeutil.h"
#include "utf8.h"
#include "vars.h"
#include "words.h"

extern char **environ;

namespace {

std::vector<std::unique_ptr<Process>> process_list;
int next_process_refnum = 1;

constexpr size_t kMaxLine = 8192;  // longest output line taken whole

const std::string &process_name(const Process *proc) {
  return proc->logical.empty() ? proc->refnum_desc : proc->logical_desc;
}

// ---- Launching ----------------------------------------------------------------------------------

// Everything the child needs, made before the fork: between fork and exec the child of a
// threaded program may only make system calls.
struct LaunchPlan {
  std::vector<std::string> words;  // the argument vector's texts
  std::vector<char *> argv;
  std::vector<std::string> env_texts;
  std::vector<char *> envp;
  bool through_shell = false;
  std::string failure;  // the start of the line written when exec fails
};

LaunchPlan make_plan(const Process *proc) {
  LaunchPlan plan;
  const char *shell = get_string_var(SHELL_VAR);
  if (!proc->direct && shell && *shell) {
    const char *flags = get_string_var(SHELL_FLAGS_VAR);
    plan.through_shell = true;
    plan.words = {shell, flags ? flags : "", proc->commands};
    plan.failure = std::string("*** Error running program \"") + shell + " " + plan.words[1] + " " +
                   proc->commands + "\": ";
  } else {
    std::string copy = proc->commands;
    char **array = nullptr;
    int count = split_wordlist(copy.data(), &array, 1);
    for (int i = 0; i < count; i++) plan.words.emplace_back(array[i]);
    new_free(&array);
    if (plan.words.empty()) plan.words.push_back(proc->commands);  // exec fails and says so
    plan.failure = "*** Error running program \"" + proc->commands + "\": ";
  }
  for (std::string &word : plan.words) plan.argv.push_back(word.data());
  plan.argv.push_back(nullptr);
  for (char **var = environ; var && *var; var++)
    if (strncmp(*var, "TERM=", 5) != 0) plan.env_texts.emplace_back(*var);
  plan.env_texts.emplace_back("TERM=tty");
  for (std::string &text : plan.env_texts) plan.envp.push_back(text.data());
  plan.envp.push_back(nullptr);
  return plan;
}

void write_all(int fd, const char *text) {
  ::write_all(fd, text, strlen(text));
}

// The child's side of the fork. Never returns.
[[noreturn]] void run_child(const LaunchPlan &plan, const int in[2], const int out[2],
                            const int err[2]) {
  setsid();
  child_drop_privileges();
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = SIG_DFL;
  // SIGPIPE too: the client ignores it, and a child whose output we stop reading must end.
  for (int sig : {SIGQUIT, SIGSEGV, SIGBUS, SIGPIPE}) sigaction(sig, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  child_dup(in[0], STDIN_FILENO);
  child_dup(out[1], STDOUT_FILENO);
  child_dup(err[1], STDERR_FILENO);
  // Every descriptor of the client, not only those below 256: a server socket or another
  // process's pipe must not stay open in the child; nor the write end of the pipe that tells the
  // parent the child has run exec.
  child_close_descriptors();
  if (plan.through_shell)
    execve(plan.argv[0], plan.argv.data(), plan.envp.data());
  else
    execvpe(plan.argv[0], plan.argv.data(), plan.envp.data());
  int error = errno;
  write_all(STDOUT_FILENO, plan.failure.c_str());
  const char *reason = strerrordesc_np(error);
  write_all(STDOUT_FILENO, reason ? reason : "Unknown error");
  write_all(STDOUT_FILENO, "\n");
  _exit(-1);
}

// ---- Output -------------------------------------------------------------------------------------

void do_exec(int fd);

// Shows one line of the process's output: to the IRC target, then through the line command or
// else the hook and the window.
void handle_line(Process *proc, const char *line, int hook, const std::string &line_command) {
  proc->lines_recvd++;
  // Script code below may change or end the record: only copies are used from here on.
  std::string name = process_name(proc);
  std::string redirect = proc->redirect, who = proc->who, command = line_command;
  int refnum = proc->refnum;
  std::string logical = proc->logical;
  ProcessContext context(proc, true);

  char *extra = nullptr;
  const char *text = inbound_recode(name.c_str(), from_server, nullptr, line, &extra);
  if (!redirect.empty() && !who.empty())
    redirect_text(from_server, who.c_str(), text, redirect.c_str(), 1);
  if (!command.empty()) {
    call_lambda_command("EXEC", command.c_str(), text);
  } else {
    int show = logical.empty() ? do_hook(hook, "%d %s", refnum, text)
                               : do_hook(hook, "%s %s", logical.c_str(), text);
    if (show && redirect.empty()) put_it("%s", text);
  }
  new_free(&extra);
}

// Takes what the pipe *fd of the process has and shows it line by line. A line longer than
// kMaxLine is shown in pieces of at most that many bytes, cut between characters: the start of
// one that has no end yet waits in *rest, and the pipe is never given up for its length.
void handle_filedesc(Process *proc, int *fd, std::string *rest, int hook,
                     const std::string &line_command) {
  // Unread bytes without a newline never reach kMaxLine (they are taken as pieces), and one read
  // adds at most as much again: a line never reaches this size, so dgets never cuts one.
  constexpr size_t kTakeMax = 2 * kMaxLine;
  char buffer[kTakeMax + 1];
  int refnum = proc->refnum;
  ssize_t got = dgets(*fd, buffer, kTakeMax, 1);
  if (got < 0) {
    *fd = new_close_with_option(*fd, 0);
    if (!rest->empty()) {
      std::string last = std::move(*rest);
      rest->clear();
      handle_line(proc, last.c_str(), hook, line_command);
      if ((proc = get_process(refnum)) == nullptr) return;
    }
    if (proc->p_stdout == -1 && proc->p_stderr == -1) proc->dumb = 1;
    return;
  }
  bool whole = got > 0;
  if (!whole) {
    if (rest->size() + get_pending_bytes(*fd) < kMaxLine) return;
    dgets(*fd, buffer, kTakeMax, 0);
  }
  std::string text = std::move(*rest) + buffer;
  rest->clear();
  if (whole)
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::vector<std::string> lines;
  size_t at = 0;
  while (text.size() - at > kMaxLine) {
    size_t cut = utf8_cut_length(text.data() + at, text.size() - at, kMaxLine);
    lines.emplace_back(text, at, cut);
    at += cut;
  }
  if (whole)
    lines.push_back(text.substr(at));
  else
    *rest = text.substr(at);

  for (const std::string &line : lines) {
    // A line command may end the process: the rest of its output goes with it.
    if ((proc = get_process(refnum)) == nullptr) return;
    handle_line(proc, line.c_str(), hook, line_command);
  }
}

void cleanup_dead_processes();

void do_exec(int fd) {
  for (const std::unique_ptr<Process> &slot : process_list) {
    Process *proc = slot.get();
    if (!proc) continue;
    if (proc->p_stdout == fd) {
      handle_filedesc(proc, &proc->p_stdout, &proc->stdout_rest, kHookExec, proc->stdoutc);
      break;
    }
    if (proc->p_stderr == fd) {
      handle_filedesc(proc, &proc->p_stderr, &proc->stderr_rest, kHookExecErrors, proc->stderrc);
      break;
    }
  }
  for (size_t i = 0; i < process_list.size(); i++) {
    Process *proc = process_list[i].get();
    if (!proc || proc->dumb) continue;  // already not read any more
    int limit = proc->lines_limit ? proc->lines_limit : get_int_var(SHELL_LIMIT_VAR);
    if (limit > 0 && proc->lines_recvd >= limit) {
      ProcessContext context(proc, true);
      say("Ignoring process %d (reached output limit): %s", proc->refnum, proc->commands.c_str());
      close_process_input(proc);
      close_process_output(proc);
    }
  }
  cleanup_dead_processes();
}

// ---- Ending -------------------------------------------------------------------------------------

// Runs the exit work of a process that is done: its wait commands, then its exit command or the
// EXEC_EXIT hook and the notice.
void announce_exit(Process *proc) {
  std::string exit_text = (proc->logical.empty() ? std::to_string(proc->refnum) : proc->logical) +
                          " " + std::to_string(proc->termsig) + " " + std::to_string(proc->retcode);
  ProcessContext context(proc, true);
  std::vector<std::string> waits = std::move(proc->waitcmds);
  proc->waitcmds.clear();
  for (const std::string &cmd : waits)
    call_lambda_command("WAITPROC", cmd.c_str(), exit_text.c_str());
  if (!proc->exitpc.empty()) {
    std::string exit_command = proc->exitpc;
    call_lambda_command("EXEC", exit_command.c_str(), exit_text.c_str());
    return;
  }
  if (!do_hook(kHookExecExit, "%s", exit_text.c_str())) return;
  if (!get_int_var(NOTIFY_ON_TERMINATION_VAR)) return;
  const char *commands = proc->commands.c_str();
  if (proc->termsig > 0 && proc->termsig < 64)
    say("Process %d (%s) terminated with signal %s (%d)", proc->refnum, commands,
        get_signal_name(proc->termsig), proc->termsig);
  else if (proc->disowned)
    say("Process %d (%s) disowned", proc->refnum, commands);
  else
    say("Process %d (%s) terminated with return code %d", proc->refnum, commands, proc->retcode);
}

void cleanup_dead_processes() {
  // Indexes, not iterators: exit commands may add processes (and grow the list) or run a nested
  // clean-up, which skips the records marked as being removed.
  for (size_t i = 0; i < process_list.size(); i++) {
    Process *proc = process_list[i].get();
    if (!proc || proc->removing) continue;
    if (!((proc->exited && proc->dumb) || proc->disowned)) continue;
    proc->removing = true;
    announce_exit(proc);
    close_process_input(proc);
    close_process_output(proc);
    process_list[i].reset();
  }
  while (!process_list.empty() && !process_list.back()) process_list.pop_back();
  if (process_list.empty()) process_list.shrink_to_fit();
}

void kill_all_processes(int signal) {
  int old_display = swap_window_display(0);
  for (size_t i = 0; i < process_list.size(); i++) {
    Process *proc = process_list[i].get();
    if (!proc) continue;
    close_process_input(proc);
    close_process_output(proc);
    kill_process(proc, signal);
  }
  swap_window_display(old_display);
}

}  // namespace

// ---- The records --------------------------------------------------------------------------------

const std::vector<std::unique_ptr<Process>> &exec_process_list() {
  return process_list;
}

Process *get_process(int refnum) {
  for (const std::unique_ptr<Process> &slot : process_list)
    if (slot && slot->refnum == refnum) return slot.get();
  return nullptr;
}

int get_process_refnum(const char *desc) {
  if (!desc || *desc != '%') return 0;
  for (const std::unique_ptr<Process> &slot : process_list) {
    if (!slot) continue;
    if (strcasecmp(slot->refnum_desc.c_str(), desc) == 0) return slot->refnum;
    if (!slot->logical.empty() && strcasecmp(slot->logical_desc.c_str(), desc) == 0)
      return slot->refnum;
  }
  return 0;
}

int is_valid_process(const char *desc) {
  return get_process_refnum(desc) != 0;
}

int signal_word_number(const char *word) {
  int sig = is_number(word) ? atoi(word) : get_signal_by_name(word);
  return sig >= 1 && sig <= 63 ? sig : -1;
}

int is_logical_unique(const char *name) {
  if (!name || !*name) return 1;
  for (const std::unique_ptr<Process> &slot : process_list)
    if (slot && strcasecmp(slot->logical.c_str(), name) == 0) return 0;
  return 1;
}

void set_process_logical(Process *proc, const char *name) {
  proc->logical = name;
  proc->logical_desc = std::string("%") + name;
}

Process *new_process(const char *commands) {
  auto proc = std::make_unique<Process>();
  proc->refnum = next_process_refnum++;
  proc->refnum_desc = "%" + std::to_string(proc->refnum);
  proc->commands = commands ? commands : "";
  get_time(&proc->started_at);
  Process *made = proc.get();
  for (std::unique_ptr<Process> &slot : process_list) {
    if (!slot) {
      slot = std::move(proc);
      return made;
    }
  }
  process_list.push_back(std::move(proc));
  return made;
}

int start_process(Process *proc) {
  if (proc->commands.empty() || proc->pid != -1 || proc->disowned) return 0;
  // pipes[3] tells the parent that the child has run exec (or ended): its write end closes then.
  int pipes[4][2];
  int made = 0;
  for (; made < 4; made++)
    if (pipe2(pipes[made], O_CLOEXEC) < 0) break;
  auto close_made = [&] {
    for (int i = 0; i < made; i++) {
      close(pipes[i][0]);
      close(pipes[i][1]);
    }
  };
  if (made < 4) {
    say("Unable to start new process: %s", strerror(errno));
    close_made();
    return -1;
  }
  LaunchPlan plan = make_plan(proc);
  pid_t pid = fork();
  if (pid < 0) {
    say("Couldn't start new process!");
    close_made();
    return -1;
  }
  if (pid == 0) run_child(plan, pipes[0], pipes[1], pipes[2]);

  // Until exec the child still has our signal functions, and is not yet in a process group of
  // its own: a signal sent to it before then would be lost, or reach our own group.
  close(pipes[3][1]);
  char ignored;
  while (read(pipes[3][0], &ignored, 1) < 0 && errno == EINTR) {
  }
  close(pipes[3][0]);

  proc->pid = pid;
  proc->server_refnum = from_server;
  get_time(&proc->started_at);
  close(pipes[0][0]);
  close(pipes[1][1]);
  close(pipes[2][1]);
  proc->p_stdin = pipes[0][1];
  proc->p_stdout = pipes[1][0];
  proc->p_stderr = pipes[2][0];
  proc->lines_recvd = proc->exited = proc->termsig = proc->retcode = 0;
  proc->disowned = proc->dumb = 0;
  new_open(proc->p_stdout, do_exec, kIoRead, 1, proc->server_refnum);
  new_open(proc->p_stderr, do_exec, kIoRead, 1, proc->server_refnum);
  // Only written, through the layer's queue, so that a child that does not read never holds us.
  new_open(proc->p_stdin, nullptr, kIoNone, 0, proc->server_refnum);
  return 0;
}

void close_process_input(Process *proc) {
  // What was sent before still reaches the child; it then sees the end of its input.
  if (proc->p_stdin != -1) new_close_when_sent(proc->p_stdin);
  proc->p_stdin = -1;
}

void close_process_output(Process *proc) {
  if (proc->p_stdout != -1) proc->p_stdout = new_close_with_option(proc->p_stdout, 0);
  if (proc->p_stderr != -1) proc->p_stderr = new_close_with_option(proc->p_stderr, 0);
  proc->dumb = 1;
}

void kill_process(Process *proc, int signal) {
  say("Sending signal %s (%d) to process %d: %s", get_signal_name(signal), signal, proc->refnum,
      proc->commands.c_str());
  if (proc->pid == -1) {
    proc->exited = proc->disowned = 1;
    proc->termsig = signal;
    return;
  }
  // A reaped child's pid may already belong to someone else.
  if (proc->exited) return;
  pid_t group = getpgid(proc->pid);
  if (group == getpid()) {
    yell("--- exec'd process is in my job control session!  Something is hosed ---");
    return;
  }
  // getpgid fails once the child is gone, and kill(-(-1)) would signal process 1.
  if (group > 1) kill(-group, signal);
  kill(proc->pid, signal);
}

ProcessContext::ProcessContext(const Process *proc, bool use_server) : who_(process_name(proc)) {
  if (proc->window_refnum)
    context_ = real_message_setall(proc->window_refnum, who_.c_str(), LEVEL_OTHER, __FILE_NAME__,
                                   __LINE__);
  else
    context_ = real_message_from(who_.c_str(), LEVEL_OTHER, __FILE_NAME__, __LINE__);
  if (use_server) {
    restore_server_ = true;
    saved_server_ = from_server;
    from_server = proc->server_refnum;
  }
}

ProcessContext::~ProcessContext() {
  if (restore_server_) from_server = saved_server_;
  pop_message_from(context_);
}

// ---- The module's interface ---------------------------------------------------------------------

int get_child_exit(int wanted) {
  if (dead_children_processes) {
    block_signal(SIGCHLD);
    for (;;) {
      int status = 0;
      pid_t pid = waitpid(-1, &status, WNOHANG);
      if (pid < 0 && errno == EINTR) continue;
      if (pid <= 0) break;
      if (wanted != -1 && pid == wanted) {
        unblock_signal(SIGCHLD);
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSTOPPED(status)) return -WSTOPSIG(status);
        return -WTERMSIG(status);
      }
      for (const std::unique_ptr<Process> &slot : process_list) {
        if (slot && slot->pid == pid) {
          slot->exited = 1;
          slot->retcode = (status >> 8) & 0xff;
          slot->termsig = status & 0x7f;
        }
      }
    }
    dead_children_processes = 0;
    unblock_signal(SIGCHLD);
  }
  // Also when nothing was reaped: a process signalled before it was launched goes now.
  cleanup_dead_processes();
  return -1;
}

void clean_up_processes() {
  if (process_list.empty()) return;
  say("Closing all left over exec's");
  kill_all_processes(SIGTERM);
  // The whole two seconds: a child that ends early interrupts the sleep with its SIGCHLD.
  struct timeval start = get_time(nullptr);
  for (double left = 2; left > 0; left = 2 - time_diff(start, get_time(nullptr))) my_sleep(left);
  dead_children_processes = 1;  // do not wait for the SIGCHLD function to run
  get_child_exit(-1);
  kill_all_processes(SIGKILL);
}

int text_to_process(const char *target, const char *text, int show) {
  Process *proc = get_process(get_process_refnum(target));
  if (!proc) {
    say("Cannot send text to invalid process %s", target);
    return -1;
  }
  if (proc->pid == -1) {
    say("Cannot send text to unlaunched process %s", target);
    return -1;
  }
  if (proc->p_stdin == -1) {
    say("Cannot send text to -CLOSEd process %s", target);
    return -1;
  }
  ProcessContext context(proc, true);
  std::string line = std::string(text) + "\n";
  char *extra = nullptr;
  const char *recoded =
      outbound_recode(process_name(proc).c_str(), from_server, line.c_str(), &extra);
  // Queued when the child has not read what came before; refused at once when the queue is full.
  int written = new_write(proc->p_stdin, recoded, strlen(recoded), kUnsentBound);
  new_free(&extra);
  if (written < 0) {
    yell("Was unable to write text %s to process %s", text, target);
    return -1;
  }
  proc->lines_sent++;
  if (show) {
    std::string name = process_name(proc);
    if (do_hook(kHookSendExec, "%s %d %s", name.c_str(), proc->refnum, text)) put_it("%s", text);
  }
  return 0;
}

void add_process_wait(const char *target, const char *cmd) {
  Process *proc = get_process(get_process_refnum(target));
  if (!proc) {
    say("Cannot add wait command to invalid process %s", target);
    return;
  }
  proc->waitcmds.emplace_back(cmd ? cmd : "");
}

void wait_for_process(const char *desc, const char *commands) {
  int refnum = get_process_refnum(desc);
  if (!refnum) return;
  std::string text = commands ? commands : "";
  std::vector<char> words(text.begin(), text.end());
  words.push_back('\0');
  char *rest = words.data();
  char *first = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"");
  if (first && strncasecmp(first, "-cmd", 4) == 0) text = rest ? rest : "";
  if (text.find_first_not_of(' ') != std::string::npos) {
    add_process_wait(desc, text.c_str());
    return;
  }
  std::string name = std::string("WAIT on EXEC ") + desc;
  lock_stack_frame();
  while (get_process(refnum)) io(name.c_str());
  unlock_stack_frame();
}
