// The EXEC command: flags are read in a first pass and applied, in order, to the process in a
// second one, so that a flag naming the process's window or name sees the process it belongs to.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compare.h"
#include "control.h"
#include "exec.h"
#include "exec_process.h"
#include "output.h"
#include "signal_names.h"
#include "window.h"
#include "words.h"

namespace {

enum class FlagArgument { kNone, kWord, kBlock };

// What a flag acts on: its process, its argument, and the text to send with -IN.
struct FlagCall {
  Process *proc;
  const char *argument;
  const char *input;
};

using FlagEffect = void (*)(const FlagCall &call);

struct ExecFlag {
  const char *name;
  FlagArgument argument;
  const char *missing;  // said when the argument is missing or empty; null: nothing is said
  FlagEffect effect;
};

void flag_close(const FlagCall &call) {
  close_process_input(call.proc);
  close_process_output(call.proc);
}

void flag_closein(const FlagCall &call) {
  close_process_input(call.proc);
}

void flag_closeout(const FlagCall &call) {
  close_process_output(call.proc);
}

void flag_in(const FlagCall &call) {
  text_to_process(call.proc->refnum_desc.c_str(), call.input, 1);
}

void flag_name(const FlagCall &call) {
  if (!is_logical_unique(call.argument)) {
    say("The name %s is not unique!", call.argument);
    return;
  }
  set_process_logical(call.proc, call.argument);
  say("Process %d (%s) is now called %s", call.proc->refnum, call.proc->commands.c_str(),
      call.argument);
}

void flag_out(const FlagCall &call) {
  const char *target = get_window_target(0);
  if (!target) {
    say("No query or channel in this window for -OUT");
    return;
  }
  call.proc->redirect = "PRIVMSG";
  call.proc->who = target;
}

void send_output_to(Process *proc, int window) {
  proc->window_refnum = window;
  say("Output from process %d (%s) now going to window %d", proc->refnum, proc->commands.c_str(),
      get_window_user_refnum(window));
}

void flag_window(const FlagCall &call) {
  send_output_to(call.proc, get_window_refnum(0));
}

void flag_wintarget(const FlagCall &call) {
  int window = lookup_window(call.argument);
  if (window < 1) {
    say("Target window not found");
    return;
  }
  send_output_to(call.proc, window);
}

void flag_msg(const FlagCall &call) {
  call.proc->redirect = "PRIVMSG";
  call.proc->who = call.argument;
}

void flag_notice(const FlagCall &call) {
  call.proc->redirect = "NOTICE";
  call.proc->who = call.argument;
}

void flag_line(const FlagCall &call) {
  call.proc->stdoutc = call.argument;
}

void flag_linepart(const FlagCall &call) {
  call.proc->stdoutpc = call.argument;
}

void flag_error(const FlagCall &call) {
  call.proc->stderrc = call.argument;
}

void flag_errorpart(const FlagCall &call) {
  call.proc->stderrpc = call.argument;
}

void flag_end(const FlagCall &call) {
  call.proc->waitcmds.emplace_back(call.argument);
}

void flag_exit(const FlagCall &call) {
  call.proc->exitpc = call.argument;
}

void flag_direct(const FlagCall &call) {
  call.proc->direct = 1;
}

void flag_limit(const FlagCall &call) {
  if (is_number(call.argument)) call.proc->lines_limit = atoi(call.argument);
}

void flag_nolaunch(const FlagCall &) {}

void flag_signal(const FlagCall &call) {
  int sig = signal_word_number(call.argument);
  if (sig < 0) {
    say("No such signal: %s", call.argument);
    return;
  }
  kill_process(call.proc, sig);
}

// In this order: a word selects the first flag it is a prefix of ("-L" is -LINE, "-" -CLOSE).
// clang-format off
const ExecFlag kExecFlags[] = {
    {"CLOSE", FlagArgument::kNone, nullptr, flag_close},
    {"CLOSEIN", FlagArgument::kNone, nullptr, flag_closein},
    {"CLOSEOUT", FlagArgument::kNone, nullptr, flag_closeout},
    {"IN", FlagArgument::kNone, nullptr, flag_in},
    {"NAME", FlagArgument::kWord, nullptr, flag_name},
    {"OUT", FlagArgument::kNone, nullptr, flag_out},
    {"WINDOW", FlagArgument::kNone, nullptr, flag_window},
    {"WINTARGET", FlagArgument::kWord, "EXEC: Error: -WINTARGET requires an argument", flag_wintarget},
    {"MSG", FlagArgument::kWord, "EXEC: Error: -MSG requires a nick or channel argument", flag_msg},
    {"NOTICE", FlagArgument::kWord, "EXEC: Error: -NOTICE requires a nick or channel argument", flag_notice},
    {"LINE", FlagArgument::kBlock, "EXEC: Error: Need {...} argument for -LINE flag", flag_line},
    {"LINEPART", FlagArgument::kBlock, "EXEC: Error: Need {...} argument for -LINEPART flag", flag_linepart},
    {"ERROR", FlagArgument::kBlock, "EXEC: Error: Need {...} argument for -ERROR flag", flag_error},
    {"ERRORPART", FlagArgument::kBlock, "EXEC: Error: Need {...} argument for -ERRORPART flag", flag_errorpart},
    {"END", FlagArgument::kBlock, "EXEC: Error: Need {...} argument for -END flag", flag_end},
    {"EXIT", FlagArgument::kBlock, "EXEC: Error: Need {...} argument for -EXIT flag", flag_exit},
    {"DIRECT", FlagArgument::kNone, nullptr, flag_direct},
    {"LIMIT", FlagArgument::kWord, nullptr, flag_limit},
    {"NOLAUNCH", FlagArgument::kNone, nullptr, flag_nolaunch},
};
// clang-format on

constexpr size_t kMaxFlags = 63;

struct StoredFlag {
  FlagEffect effect;
  std::string argument;
};

const ExecFlag *find_flag(const char *word) {
  size_t len = strlen(word);
  for (const ExecFlag &flag : kExecFlags)
    if (strncasecmp(flag.name, word, len) == 0) return &flag;
  return nullptr;
}

char *next_word(char **args) {
  return universal_next_arg_count(*args, args, 1, 1, 1, "\"");
}

void skip_blanks(char **args) {
  while (*args && (**args == ' ' || **args == '\t')) (*args)++;
}

// The first pass: takes the flags off *args. Sets *nolaunch when -NOLAUNCH is among them.
std::vector<StoredFlag> read_flags(char **args, bool *nolaunch) {
  std::vector<StoredFlag> stored;
  for (skip_blanks(args); *args && **args == '-'; skip_blanks(args)) {
    char *word = next_word(args);
    if (!word) break;
    const ExecFlag *flag = find_flag(word + 1);
    std::string argument;
    FlagEffect effect = nullptr;
    if (!flag) {
      const char *sig = word + 1;
      bool positive = is_number(sig) && *sig != '-' && atoi(sig) > 0;
      if (!positive && get_signal_by_name(sig) < 0) continue;  // neither flag nor signal
      argument = sig;
      effect = flag_signal;
    } else {
      const char *value = "";
      if (flag->argument == FlagArgument::kWord) {
        const char *taken = next_word(args);
        value = taken ? taken : "";
      } else if (flag->argument == FlagArgument::kBlock) {
        const char *taken = next_expr_failok(args, '{');  // the flag's own message says it
        value = taken ? taken : "";
      }
      if (flag->argument != FlagArgument::kNone && !*value) {
        if (flag->missing) say("%s", flag->missing);
        continue;
      }
      if (flag->effect == flag_nolaunch) *nolaunch = true;
      argument = value;
      effect = flag->effect;
    }
    if (stored.size() < kMaxFlags) stored.push_back({effect, argument});
  }
  return stored;
}

void list_processes() {
  const std::vector<std::unique_ptr<Process>> &list = exec_process_list();
  if (list.empty()) {
    say("No processes are running");
    return;
  }
  say("Process List:");
  for (const std::unique_ptr<Process> &slot : list) {
    if (!slot) continue;
    const Process &proc = *slot;
    std::string line;
    if (!proc.logical.empty())
      line = std::to_string(proc.refnum) + " (" + proc.logical + ") (pid " +
             std::to_string(proc.pid) + "): " + proc.commands;
    else
      line =
          std::to_string(proc.refnum) + " (pid " + std::to_string(proc.pid) + "): " + proc.commands;
    say("\t%s", line.c_str());
  }
}

}  // namespace

void execcmd(const char *, char *args, const char *) {
  skip_blanks(&args);
  if (!args || !*args) {
    list_processes();
    return;
  }
  bool nolaunch = false;
  std::vector<StoredFlag> flags = read_flags(&args, &nolaunch);
  skip_blanks(&args);

  Process *proc = nullptr;
  const char *input = "";
  if (!args || !*args) {
    say("EXEC: Error: After all flags, there should be either a %%proc or commands to run");
    return;
  }
  if (*args == '%') {
    char *desc = next_word(&args);
    proc = get_process(get_process_refnum(desc));
    if (!proc) {
      say("EXEC: Error: The process %s is not a valid process", desc);
      return;
    }
    input = args ? args : "";
  } else if (*args == '(') {
    char *commands = next_expr(&args, '(');
    if (!commands) return;  // next_expr said why
    proc = new_process(commands);
    input = args ? args : "";
  } else {
    proc = new_process(args);
  }

  int refnum = proc->refnum;
  ProcessContext context(proc, false);
  for (const StoredFlag &flag : flags) {
    // A flag may run script code (through -IN's SEND_EXEC hook) that ends the process.
    if (!(proc = get_process(refnum))) return;
    flag.effect({proc, flag.argument.c_str(), input});
  }
  if (!nolaunch && (proc = get_process(refnum)) && proc->pid == -1) start_process(proc);
}
