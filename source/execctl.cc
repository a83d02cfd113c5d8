// $execctl(): reading and changing the process records from scripts.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "compare.h"
#include "exec.h"
#include "exec_process.h"
#include "function_args.h"

namespace {

char *result(const std::string &text) {
  return func_result(text.c_str());
}

// The process named by the next word, a refnum; null when missing or unknown.
Process *next_process(char **input) {
  char *word = next_func_qword(input);
  if (!word || !is_number(word)) return nullptr;
  return get_process(atoi(word));
}

std::string get_field(const Process &proc, const char *field) {
  struct IntField {
    const char *name;
    int value;
  } ints[] = {
      {"REFNUM", proc.refnum},
      {"DIRECT", proc.direct},
      {"WINDOW_REFNUM", proc.window_refnum},
      {"SERVER_REFNUM", proc.server_refnum},
      {"LINES_LIMIT", proc.lines_limit},
      {"PID", proc.pid},
      {"P_STDIN", proc.p_stdin},
      {"P_STDOUT", proc.p_stdout},
      {"P_STDERR", proc.p_stderr},
      {"LINES_RECVD", proc.lines_recvd},
      {"LINES_SENT", proc.lines_sent},
      {"EXITED", proc.exited},
      {"TERMSIG", proc.termsig},
      {"RETCODE", proc.retcode},
      {"DUMB", proc.dumb},
      {"DISOWNED", proc.disowned},
  };
  for (const IntField &row : ints)
    if (strcasecmp(row.name, field) == 0) return std::to_string(row.value);
  struct TextField {
    const char *name;
    const std::string *value;
  } texts[] = {
      {"REFNUM_DESC", &proc.refnum_desc},
      {"LOGICAL", &proc.logical},
      {"LOGICAL_DESC", &proc.logical_desc},
      {"COMMANDS", &proc.commands},
      {"REDIRECT", &proc.redirect},
      {"WHO", &proc.who},
      {"STDOUTC", &proc.stdoutc},
      {"STDOUTPC", &proc.stdoutpc},
      {"STDERRC", &proc.stderrc},
      {"STDERRPC", &proc.stderrpc},
      {"EXITPC", &proc.exitpc},
  };
  for (const TextField &row : texts)
    if (strcasecmp(row.name, field) == 0) return *row.value;
  if (strcasecmp(field, "STARTED_AT") == 0)
    return std::to_string(proc.started_at.tv_sec) + " " + std::to_string(proc.started_at.tv_usec);
  return "";
}

// A number field of SET: the next word, when it is a number of at least `least`.
bool set_number(char **input, int least, int *field) {
  char *word = next_func_qword(input);
  if (!word || !is_number(word) || atoi(word) < least) return false;
  *field = atoi(word);
  return true;
}

// SET: "1" when the field was set, "0" when refused, "" for a field it does not know.
std::string set_field(Process *proc, const char *field, char *input) {
  bool launched = proc->pid != -1;
  const char *rest = input ? input : "";
  struct TextField {
    const char *name;
    std::string *value;
  } texts[] = {
      {"STDOUTC", &proc->stdoutc},   {"STDOUTPC", &proc->stdoutpc}, {"STDERRC", &proc->stderrc},
      {"STDERRPC", &proc->stderrpc}, {"EXITPC", &proc->exitpc},
  };
  for (const TextField &row : texts) {
    if (strcasecmp(row.name, field) == 0) {
      *row.value = rest;
      return "1";
    }
  }
  if (strcasecmp(field, "LOGICAL") == 0) {
    char *name = next_func_qword(&input);
    if (!name || !*name || !is_logical_unique(name)) return "0";
    set_process_logical(proc, name);
    return "1";
  }
  if (strcasecmp(field, "COMMANDS") == 0) {
    if (launched) return "0";
    proc->commands = rest;
    return "1";
  }
  if (strcasecmp(field, "DIRECT") == 0) {
    char *word = next_func_qword(&input);
    if (launched || !word || (strcmp(word, "0") != 0 && strcmp(word, "1") != 0)) return "0";
    proc->direct = *word - '0';
    return "1";
  }
  if (strcasecmp(field, "REDIRECT") == 0) {
    char *word = next_func_qword(&input);
    if (!word || (strcmp(word, "PRIVMSG") != 0 && strcmp(word, "NOTICE") != 0)) return "0";
    proc->redirect = word;
    return "1";
  }
  if (strcasecmp(field, "WHO") == 0) {
    char *word = next_func_qword(&input);
    if (!word || !*word) return "0";
    proc->who = word;
    return "1";
  }
  if (strcasecmp(field, "WINDOW_REFNUM") == 0)
    return set_number(&input, 1, &proc->window_refnum) ? "1" : "0";
  if (strcasecmp(field, "SERVER_REFNUM") == 0)
    return set_number(&input, 0, &proc->server_refnum) ? "1" : "0";
  if (strcasecmp(field, "LINES_LIMIT") == 0)
    return set_number(&input, 0, &proc->lines_limit) ? "1" : "0";
  return "";
}

// The operations in matching order: a word selects the first one it is a prefix of.
const char *const kOperations[] = {"REFNUM",   "REFNUMS", "NEW", "LAUNCH", "CLOSEIN",
                                   "CLOSEOUT", "SIGNAL",  "GET", "SET"};

const char *find_operation(const char *word) {
  size_t len = strlen(word);
  for (const char *op : kOperations)
    if (strncasecmp(op, word, len) == 0) return op;
  return nullptr;
}

}  // namespace

char *execctl(char *input) {
  char *word = input ? next_func_qword(&input) : nullptr;
  const char *op = word && *word ? find_operation(word) : nullptr;
  if (!op) return func_empty();

  if (strcmp(op, "REFNUM") == 0) {
    char *desc = next_func_qword(&input);
    return desc ? result(std::to_string(get_process_refnum(desc))) : func_empty();
  }
  if (strcmp(op, "REFNUMS") == 0) {
    std::string all;
    for (const std::unique_ptr<Process> &slot : exec_process_list()) {
      if (!slot) continue;
      if (!all.empty()) all += ' ';
      all += slot->refnum_desc;
    }
    return result(all);
  }
  if (strcmp(op, "NEW") == 0) {
    if (!input || !*input) return func_empty();
    return result(std::to_string(new_process(input)->refnum));
  }

  Process *proc = next_process(&input);
  if (!proc) return func_empty();
  if (strcmp(op, "LAUNCH") == 0) {
    ProcessContext context(proc, false);
    if (proc->pid == -1) start_process(proc);
    return func_empty();
  }
  if (strcmp(op, "CLOSEIN") == 0) {
    close_process_input(proc);
    return func_empty();
  }
  if (strcmp(op, "CLOSEOUT") == 0) {
    close_process_output(proc);
    return func_empty();
  }
  if (strcmp(op, "SIGNAL") == 0) {
    char *sigword = next_func_qword(&input);
    if (!sigword) return func_empty();
    int sig = signal_word_number(sigword);
    if (sig < 0) return func_result("0");
    ProcessContext context(proc, false);
    kill_process(proc, sig);
    return result("1");
  }
  char *field = next_func_qword(&input);
  if (!field) return func_empty();
  if (strcmp(op, "GET") == 0) return result(get_field(*proc, field));
  return result(set_field(proc, field, input));
}
