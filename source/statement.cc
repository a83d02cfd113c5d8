// Statement execution: splitting blocks, classifying statements, calling aliases and built-ins.
#include "statement.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "arglist.h"
#include "compare.h"
#include "control.h"
#include "debuglog.h"
#include "dstring.h"
#include "expand.h"
#include "expr.h"
#include "hook.h"
#include "irc.h"
#include "message_router.h"
#include "nesting.h"
#include "output.h"
#include "output_context.h"
#include "panic.h"
#include "runtime_stack.h"
#include "server.h"
#include "sessionlog.h"
#include "signals.h"
#include "symbol_table.h"
#include "vars.h"
#include "window.h"
#include "words.h"

int break_exception = 0;
int continue_exception = 0;
int return_exception = 0;
int will_catch_break_exceptions = 0;
int will_catch_continue_exceptions = 0;
int will_catch_return_exceptions = 0;
const char *current_command = nullptr;
int need_defered_commands = 0;

namespace {

int level = 0;  // statement nesting depth, for the DEBUG trace

struct defer {
  char *cmds;     // the statement text (owned)
  int servref;    // the server current when it was queued
  char *subargs;  // the $* it runs with (owned; may be null)
};
std::vector<defer> defer_list;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

char *skip_blanks(char *text) {
  while (isspace(static_cast<unsigned char>(*text))) text++;
  return text;
}

// Takes the next blank-separated word off *rest (cut in place); null when none is left.
char *take_word(char **rest) {
  char *word = skip_blanks(*rest);
  if (*word == '\0') return nullptr;
  char *end = word;
  while (*end && !is_blank(*end)) end++;
  if (*end) *end++ = '\0';
  *rest = end;
  return word;
}

// Restores the state a statement changes around its run, also when a panic unwinds through it.
struct StatementFrame {
  int window_display;
  int display_var;
  explicit StatementFrame(char *statement)
      : window_display(get_window_display()), display_var(get_int_var(DISPLAY_VAR)) {
    set_current_command(statement);
    level++;
  }
  ~StatementFrame() {
    int now_display = get_int_var(DISPLAY_VAR);
    set_window_display(now_display != display_var ? now_display : window_display);
    level--;
    unset_current_command();
  }
};

struct CurrentCommand {
  const char *saved = current_command;
  explicit CurrentCommand(const char *word) { current_command = word; }
  ~CurrentCommand() { current_command = saved; }
};

void run_expression(char *expression, const char *subargs) {
  char *result = parse_inline(expression, subargs);
  new_free(&result);
}

// A command statement: the first word names an alias (unless two slashes skip aliases), else a
// built-in command, else it is unknown.
void run_command(const char *text, int slashes, const char *subargs) {
  char *line = subargs ? expand_alias(text, subargs) : malloc_strcdup(1, text);
  DebuglogSecretHold secret(debuglog_line_has_secret(line));
  char *word = line;
  char *args = strchr(line, ' ');
  if (args)
    *args++ = '\0';
  else
    args = line + strlen(line);
  upper(word);

  ArgListT *arglist = nullptr;
  BuiltinCommand builtin = nullptr;
  const char *alias = get_cmd_alias(word, &arglist, &builtin);
  if (alias && slashes < 2) {
    CurrentCommand running(word);
    parse_line_alias_special(word, alias, args, arglist, 0);
  } else if (builtin) {
    CurrentCommand running(word);
    builtin(word, args, subargs);
  } else if (get_int_var(DISPATCH_UNKNOWN_COMMANDS_VAR)) {
    send_to_server("%s %s", word, args);
  } else if (do_hook(kHookUnknownCommand, "%s%s %s", slashes >= 2 ? "//" : "", word, args)) {
    say("Unknown command: %s", word);
  }
  new_free(&line);
}

}  // namespace

// ---- Splitting ----------------------------------------------------------------------------------

int next_statement(const char *text) {
  if (text == nullptr || *text == '\0') return -1;
  int parens = 0, braces = 0;
  const char *p = text;
  for (; *p; p++) {
    if (*p == '\\') {
      if (p[1] == '\0') {
        p++;
        break;
      }
      p++;
    } else if (*p == '(') {
      parens++;
    } else if (*p == ')') {
      if (parens) parens--;
    } else if (*p == '{') {
      braces++;
    } else if (*p == '}') {
      if (braces) braces--;
    } else if (*p == ';' && parens == 0 && braces == 0) {
      break;
    }
  }
  if (parens)
    privileged_yell("[%d] More ('s than )'s found in this statement: \"%s\"", parens, text);
  else if (braces)
    privileged_yell("[%d] More {'s than }'s found in this statement: \"%s\"", braces, text);
  return static_cast<int>(p - text);
}

void parse_block(const char *text, const char *subargs, int interactive) {
  if (subargs == nullptr) {
    parse_statement(text, interactive, nullptr);
    return;
  }
  if (text == nullptr) panic(1, "org_line is NULL and it shouldn't be.");
  if (!*text) return;

  std::string copy(text);
  char *ptr = copy.data();
  while (*ptr) {
    int length = next_statement(ptr);
    if (length < 0) break;
    char *statement = ptr;
    ptr += length;
    if (*ptr == ';') *ptr++ = '\0';
    parse_statement(statement, interactive, subargs);
    if (will_catch_break_exceptions && break_exception) break;
    if (will_catch_return_exceptions && return_exception) break;
    if (will_catch_continue_exceptions && continue_exception) break;
    if (system_exception || interrupting_signal_pending()) break;
    ptr = skip_blanks(ptr);
  }
}

// ---- One statement ------------------------------------------------------------------------------

int parse_statement(const char *stmt, int interactive, const char *subargs) {
  if (stmt == nullptr || *stmt == '\0') return 0;
  std::string copy(stmt);
  StatementFrame frame(copy.data());
  // Nothing that traces this statement's words may show a password it carries.
  DebuglogSecretHold secret(debuglog_line_has_secret(stmt));
  if ((get_int_var(DEBUG_VAR) & 1) && !secret.held)
    privileged_yell("Executing [%d] %s", level - 1, stmt);

  // Up to three slashes and two carets, in any order; typed text needs a slash before a caret.
  int slashes = 0, carets = 0;
  char *text = copy.data();
  for (;;) {
    if (*text == '/' && slashes < 3) {
      slashes++;
    } else if (*text == '^' && carets < 2 && (!interactive || slashes > 0)) {
      carets++;
    } else {
      break;
    }
    text++;
  }
  if (carets) set_window_display(0);

  if (interactive && slashes == 0) {
    send_text(from_server, get_window_target(0), text, nullptr, 1, 0);
    return 0;
  }

  switch (*text) {
    case '(': {
      // (params) {body} is a lambda; any other parenthesised statement is an expression.
      char *rest = text;
      char *params = next_expr(&rest, '(');
      if (params && *rest == '{') {
        char *body = next_expr(&rest, '{');
        if (body) {
          NestingLevel nesting(body);
          if (nesting.entered) runcmds_with_arglist(body, params, subargs);
          break;
        }
      }
      run_expression(params ? params : text + 1, subargs);
      break;
    }
    case '{': {
      NestingLevel nesting(text);
      if (!nesting.entered) break;
      char *rest = text;
      char *block = next_expr(&rest, '{');
      if (block == nullptr) {
        privileged_yell("Unmatched { around [%-.20s]", text + 1);
        parse_block(text + 1, subargs, interactive);
      } else {
        parse_block(block, subargs, interactive);
      }
      break;
    }
    case '@':
      run_expression(text + 1, subargs);
      break;
    default:
      run_command(text, slashes, subargs);
      break;
  }
  return 0;
}

void runcmds(const char *what, const char *subargs) {
  if (what && !*what) return;  // an empty block: nothing to run
  NestingLevel nesting(what);
  if (nesting.entered) parse_block(what, subargs ? subargs : "", 0);
}

void runcmds_with_arglist(const char *what, const char *arglist, const char *subargs) {
  char *declaration = malloc_strcdup(1, arglist);
  ArgListT *parsed = parse_arglist(declaration);
  new_free(&declaration);
  parse_line_alias_special(nullptr, what, subargs ? subargs : "", parsed, 0);
  destroy_arglist(&parsed);
}

// ---- Calls --------------------------------------------------------------------------------------

char *parse_line_alias_special(const char *name, const char *what, const char *args,
                               ArgListT *arglist, int function) {
  int saved_function_level = last_function_call_level;
  // The body is the symbol table's; the call may redefine the alias it is running.
  std::string body(what ? what : "");
  char *arguments = malloc_strcdup(1, args ? args : "");

  if (name && !make_local_stack(name)) {
    yell("Could not run (%s) [%s]; too much recursion", name, body.c_str());
    new_free(&arguments);
    return function ? malloc_strcdup(1, "") : nullptr;
  }

  char *rest = arguments;
  if (arglist) prepare_alias_call(arglist, &rest);
  if (function) {
    last_function_call_level = wind_index;
    add_local_alias("FUNCTION_RETURN", "", 0);
  }

  will_catch_return_exceptions++;
  parse_block(body.c_str(), rest ? rest : "", 0);
  will_catch_return_exceptions--;
  return_exception = 0;

  char *result = nullptr;
  if (function) {
    result = get_variable("FUNCTION_RETURN");
    last_function_call_level = saved_function_level;
  }
  if (name) destroy_local_stack();
  new_free(&arguments);
  return result;
}

void call_user_command(const char *name, const char *body, const char *args, ArgListT *arglist) {
  parse_line_alias_special(name, body, args, arglist, 0);
}

char *call_user_function(const char *name, const char *body, const char *args, ArgListT *arglist) {
  return parse_line_alias_special(name, body, args, arglist, 1);
}

void call_lambda_command(const char *name, const char *body, const char *args) {
  parse_line_alias_special(name, body, args, nullptr, 0);
}

char *call_lambda_function(const char *name, const char *body, const char *args) {
  return parse_line_alias_special(name, body, args, nullptr, 1);
}

// ---- DEFER --------------------------------------------------------------------------------------

void defercmd(const char *, char *args, const char *subargs) {
  defer_list.push_back({malloc_strcdup(1, args ? args : ""), from_server,
                        subargs ? malloc_strcdup(1, subargs) : nullptr});
  need_defered_commands++;
}

void do_defered_commands() {
  int saved_server = from_server;
  int saved_window = get_server_current_window(from_server);

  // Statements deferred while the queue runs are appended and run in this same loop. Each record
  // is taken out of the queue before it runs, so a panic inside one cannot run or free it twice.
  for (size_t i = 0; i < defer_list.size(); i++) {
    defer record = defer_list[i];
    defer_list[i] = {nullptr, -2, nullptr};
    if (record.cmds == nullptr) continue;
    from_server = record.servref;
    int window = get_server_current_window(record.servref);
    if (window >= 0) make_window_current_by_refnum(window);
    parse_line_alias_special("deferred", record.cmds, record.subargs, nullptr, 0);
    new_free(&record.cmds);
    new_free(&record.subargs);
  }

  from_server = saved_server;
  if (saved_window >= 0) make_window_current_by_refnum(saved_window);
  defer_list.clear();
  need_defered_commands = 0;
}

// ---- BREAK, CONTINUE, RETURN, EVAL, XEVAL -------------------------------------------------------

void breakcmd(const char *, char *, const char *) {
  if (will_catch_break_exceptions)
    break_exception++;
  else
    say("Cannot BREAK here.");
}

void continuecmd(const char *, char *, const char *) {
  if (will_catch_continue_exceptions)
    continue_exception++;
  else
    say("Cannot CONTINUE here.");
}

void returncmd(const char *, char *args, const char *) {
  if (!will_catch_return_exceptions) {
    say("Cannot RETURN here.");
    return;
  }
  if (args && *args) add_local_alias("FUNCTION_RETURN", args, 0);
  return_exception++;
}

void evalcmd(const char *, char *args, const char *subargs) {
  parse_block(args ? args : "", subargs ? subargs : "", 0);
}

namespace {

// What XEVAL changes, put back however it ends.
struct XevalContext {
  int server = from_server;
  int window = get_window_refnum(0);
  int window_display = get_window_display();
  int inhibit = inhibit_logging;
  bool nolog = false;
  std::vector<int> contexts;
  ~XevalContext() {
    for (auto it = contexts.rbegin(); it != contexts.rend(); ++it) pop_message_from(*it);
    make_window_current_by_refnum(window);
    from_server = server;
    set_window_display(window_display);
    if (nolog) inhibit_logging = inhibit;
  }
};

}  // namespace

void xevalcmd(const char *, char *args, const char *subargs) {
  XevalContext saved;
  char *rest = args ? args : const_cast<char *>("");

  // -SERVER, -WINDOW, -NOISY, -NOLOG (reached as "NOL..."; a plain "N" or "NO" is NOISY), "--".
  for (;;) {
    rest = skip_blanks(rest);
    if (*rest != '-' && *rest != '/') break;
    char *option = take_word(&rest);
    if (strcmp(option, "--") == 0) break;
    char letter = static_cast<char>(toupper(static_cast<unsigned char>(option[1])));
    if (letter == 'S') {
      char *server = take_word(&rest);
      if (server == nullptr) return;
      int refnum = str_to_servref(server);
      if (is_server_registered(refnum)) from_server = refnum;
    } else if (letter == 'W') {
      char *name = take_word(&rest);
      int window = name ? lookup_window(name) : -1;
      if (window >= 0) {
        saved.contexts.push_back(MESSAGE_SETALL(window, get_who_from(), get_who_level()));
        make_window_current_by_refnum(window);
      }
    } else if (letter == 'N') {
      if (my_strnicmp(option + 1, "NOL", 3) == 0) {
        saved.nolog = true;
        inhibit_logging = 1;
      } else {
        set_window_display(1);
      }
    }
  }

  parse_block(rest, subargs ? subargs : "", 0);
}

// ---- The INPUT callback and command lookup ------------------------------------------------------

void eval_inputlist(char *text, const char *line) {
  if (*text != '(') {
    runcmds(text, line);
    return;
  }
  ssize_t close = MatchingBracket(text + 1, '(', ')');
  if (close < 0) {
    yell("INPUT: syntax error with arglist");
    return;
  }
  std::string declaration(text + 1, static_cast<size_t>(close));
  runcmds_with_arglist(skip_blanks(text + close + 2), declaration.c_str(), line);
}

int command_exist(const char *name) {
  if (name == nullptr || *name == '\0') return 0;
  std::string word(name);
  upper(word.data());
  SymbolStru *symbol = lookup_symbol(word.c_str());
  return symbol && symbol->builtin_command ? 1 : 0;
}
