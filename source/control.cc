// Control-flow commands and the group reader.
#include "control.h"

#include <sys/types.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alist.h"
#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "expand.h"
#include "expr.h"
#include "irc.h"
#include "numbers.h"
#include "output.h"
#include "runtime_stack.h"
#include "signals.h"
#include "statement.h"
#include "symbol_table.h"
#include "utf8.h"
#include "vars.h"
#include "wildcard.h"
#include "words.h"
#include "xdebug.h"

ControlOutside control_outside = {parse_inline, loop_condition_holds, runcmds, expand_alias};

namespace {

// SET DEBUG bit 2 traces the values of conditions and SWITCH labels.
constexpr int kDebugExpressions = 1 << 2;
// FE and FEC take at most this many loop variables.
constexpr size_t kMaxLoopVariables = 255;
// FOR's word form has at most nine words; split_args keeps one slot for its end marker.
constexpr int kForWords = 9;

// ---- Helpers ------------------------------------------------------------------------------------

// A new string the caller frees: the value of expr, evaluated on a copy so that the evaluator may
// cut it up while the loop keeps the text for the next pass.
char *evaluate_copy(const char *expr, const char *subargs) {
  char *copy = malloc_strcdup(1, expr);
  char *value = control_outside.evaluate(copy, subargs);
  new_free(&copy);
  return value;
}

bool condition_holds(LoopCondition *condition, const char *subargs) {
  return control_outside.holds(condition, subargs);
}

void trace_expression(const char *command, const char *value) {
  if (get_int_var(DEBUG_VAR) & kDebugExpressions)
    privileged_yell("%s expression expands to: (%s)", command, value);
}

void run(const char *what, const char *subargs) {
  control_outside.run(what, subargs);
}

// One word off *rest: kPlain as it stands, kWhole with a double-quoted word kept whole and
// unquoted, kDword quoted words whole only while XDEBUG DWORD is on.
enum WordMode { kPlain, kWhole, kDword };
char *next_word(char **rest, WordMode mode) {
  switch (mode) {
    case kPlain:
      return universal_next_arg_count(*rest, rest, 1, 0, 0, "\"");
    case kWhole:
      return universal_next_arg_count(*rest, rest, 1, 1, 1, "\"");
    case kDword:
      return universal_next_arg_count(*rest, rest, 1, 3, -1, "\"");
  }
  return nullptr;
}

// Every loop declares that it catches BREAK and CONTINUE for as long as it runs, however it ends.
class LoopCatch {
 public:
  LoopCatch() {
    will_catch_break_exceptions++;
    will_catch_continue_exceptions++;
  }
  ~LoopCatch() {
    will_catch_break_exceptions--;
    will_catch_continue_exceptions--;
  }
  LoopCatch(const LoopCatch &) = delete;
  LoopCatch &operator=(const LoopCatch &) = delete;
};

enum PassOutcome { kNextPass, kContinued, kLeave };

// What the exception counters say after a run of a loop's block. RETURN and a system exception
// are left raised for the enclosing call or the main loop.
PassOutcome after_pass() {
  if (break_exception) {
    break_exception = 0;
    return kLeave;
  }
  if (continue_exception) {
    continue_exception = 0;
    return kContinued;
  }
  if (return_exception || system_exception || interrupting_signal_pending()) return kLeave;
  return kNextPass;
}

// A loop's variable: the local that a pass sets is found again only when a frame or a table of
// variables has changed since (alist_generation), so most passes set it without a lookup. A name
// with brackets, which expand anew each time, and a traced lookup always take the full way.
class LoopVariable {
 public:
  explicit LoopVariable(const char *name) : name_(name), plain_(!strchr(name, '[')) {}

  void set(const char *value) {
    if (local_ && generation_ == alist_generation && !(x_debug & kXdebugLocalVars)) {
      malloc_strcpy(&local_->user_variable, value);
      return;
    }
    add_local_alias(name_, value, 0);
    local_ = plain_ ? find_local_alias(name_, nullptr) : nullptr;
    generation_ = alist_generation;
  }

 private:
  const char *name_;
  bool plain_;
  SymbolStru *local_ = nullptr;
  uint64_t generation_ = 0;
};

// Runs the block with the loop variable set to value; true when the loop is to end.
bool pass_with(LoopVariable &variable, const char *value, const char *block, const char *subargs) {
  variable.set(value);
  run(block, subargs);
  return after_pass() == kLeave;
}

// Starts with "word " ignoring case; the blank is part of the word.
bool begins_with_word(const char *text, const char *word) {
  return my_strnicmp(text, word, strlen(word)) == 0;
}

}  // namespace

// ---- The group reader ---------------------------------------------------------------------------

char *my_next_expr(char **args, char type, int report, int keep_bracket) {
  char *text = *args;
  if (!text || *text != type) {
    if (report) say("Expression syntax");
    return nullptr;
  }
  ssize_t offset = MatchingBracket(text + 1, type, type == '(' ? ')' : '}');
  if (offset < 0) {
    if (report) say("Unmatched '%c' around [%-.20s]", type, text + 1);
    return nullptr;
  }
  char *closing = text + 1 + offset;
  *closing = 0;
  *args = skip_spaces(closing + 1);
  char *inside = skip_spaces(text + 1);
  remove_trailing_spaces(inside, 1);
  if (!keep_bracket) return inside;
  inside[-1] = type;
  return inside - 1;
}

char *next_expr(char **args, char type) {
  return my_next_expr(args, type, 1, 0);
}
char *next_expr_failok(char **args, char type) {
  return my_next_expr(args, type, 0, 0);
}
char *next_expr_with_type(char **args, char type) {
  return my_next_expr(args, type, 0, 1);
}

// ---- IF and UNLESS ------------------------------------------------------------------------------

// IF (x) {a} ELSIF (y) {b} ELSE {c}; the words ELSIF and ELSE are optional sugar: whatever follows
// a false branch's block is its else part.
void ifcmd(const char *command, char *args, const char *subargs) {
  if (!args) {
    yell("Usage: %s (expr) {true} [ELSIF (expr) {true}] [ELSE] {false}", command);
    return;
  }
  subargs = nonull(subargs);
  bool unless = command[0] == 'U';
  char *rest = args;
  for (;;) {
    if (!*rest) return;
    rest = skip_spaces(rest);
    char *condition = next_expr(&rest, '(');
    if (!condition) {
      my_error("IF: Missing expression");
      return;
    }
    char *value = control_outside.evaluate(condition, subargs);
    trace_expression(command, value);
    bool truth = check_val(value) != 0;
    new_free(&value);

    char *body;
    if (*rest == '{') {
      body = next_expr(&rest, '{');
    } else {
      body = rest;
      rest = endstr(rest);
    }
    if (truth != unless) {
      if (body) run(body, subargs);
      return;
    }
    if (!*rest) return;
    if (begins_with_word(rest, "elif ")) {
      rest += 5;
      continue;
    }
    if (begins_with_word(rest, "else if ")) {
      rest += 8;
      continue;
    }
    if (begins_with_word(rest, "elsif ")) {
      rest += 6;
      continue;
    }
    if (begins_with_word(rest, "else ")) rest += 5;
    rest = skip_spaces(rest);
    if (*rest == '{') {
      char *otherwise = next_expr(&rest, '{');
      if (otherwise) run(otherwise, subargs);
    } else {
      run(rest, subargs);
    }
    return;
  }
}

// ---- DO, WHILE and UNTIL ------------------------------------------------------------------------

void docmd(const char *, char *args, const char *subargs) {
  subargs = nonull(subargs);
  char *rest = args ? args : const_cast<char *>("");
  if (*rest != '{') {
    run(rest, subargs);
    return;
  }
  char *block = next_expr(&rest, '{');
  if (!block) {
    my_error("DO: unbalanced {");
    return;
  }
  if (!rest || !*rest) {
    run(block, subargs);
    return;
  }
  char *word = next_word(&rest, kPlain);
  if (!word || my_stricmp(word, "while")) {
    run(block, subargs);
    run(rest, subargs);
    return;
  }
  char *condition = next_expr(&rest, '(');
  if (!condition) {
    my_error("DO: unbalanced (");
    return;
  }
  LoopCatch catching;
  LoopCondition test{condition};
  for (;;) {
    run(block, subargs);
    PassOutcome outcome = after_pass();
    if (outcome == kLeave) return;
    if (outcome == kContinued) continue;
    if (!condition_holds(&test, subargs)) return;
  }
}

void whilecmd(const char *command, char *args, const char *subargs) {
  if (!args) return;
  subargs = nonull(subargs);
  bool until = strcmp(command, "WHILE") != 0;
  char *rest = skip_spaces(args);
  char *found = next_expr(&rest, '(');
  if (!found) {
    my_error("WHILE: missing boolean expression");
    return;
  }
  std::string condition = found;
  char *body = next_expr_failok(&rest, '{');
  if (!body) {
    if (!rest || !*rest) {
      my_error("WHILE: Missing body");
      return;
    }
    body = rest;
  }
  std::string block = body;
  LoopCatch catching;
  LoopCondition test{condition.c_str()};
  for (;;) {
    if (condition_holds(&test, subargs) == until) return;
    run(block.c_str(), subargs);
    if (after_pass() == kLeave) return;
  }
}

// ---- FOREACH, FE and FEC ------------------------------------------------------------------------

void foreach (const char *, char *args, const char *subargs) {
  if (is_string_empty(args)) {
    my_error("Usage: FOREACH structure varname {block}");
    return;
  }
  subargs = nonull(subargs);
  char *rest = skip_spaces(args);
  int kind = 1;  // variables
  if (*rest == '-') {
    kind = 0;  // aliases
    rest++;
  }
  char *structure = next_word(&rest, kWhole);
  if (!structure) {
    my_error("FOREACH: missing structure expression");
    return;
  }
  char *variable = next_word(&rest, kWhole);
  if (!variable) {
    my_error("FOREACH: missing variable");
    return;
  }
  rest = skip_spaces(rest);
  char *block = next_expr(&rest, '{');
  if (!block) {
    my_error("FOREACH: missing statement");
    return;
  }

  char *name = remove_brackets(structure, subargs);
  upper(name);
  int count = 0;
  char **children = get_subarray_elements(name, &count, kind);
  size_t prefix = strlen(name) + 1;  // the structure name and its '.'
  {
    LoopCatch catching;
    LoopVariable loop_variable(variable);
    for (int i = 0; i < count; i++) {
      const char *child = strlen(children[i]) >= prefix ? children[i] + prefix : "";
      if (pass_with(loop_variable, child, block, subargs)) break;
    }
  }
  for (int i = 0; i < count; i++) new_free(&children[i]);
  new_free(&children);
  new_free(&name);
}

namespace {

// One pass of FE: each variable takes the next word of the list, "" once it has run out.
void fe_take_words(const std::vector<char *> &variables, char **cursor) {
  for (char *variable : variables) {
    char *word = next_word(cursor, kDword);
    add_local_alias(variable, word ? word : "", 0);
  }
}

// One pass of FEC: each variable takes the next character. A byte that begins no UTF-8 sequence
// is stepped over and costs that variable its turn, keeping its previous value.
void fec_take_characters(const std::vector<char *> &variables, char **cursor) {
  for (char *variable : variables) {
    int offset = 0;
    int32_t code_point = next_code_point2(*cursor, &offset, 0);
    if (code_point < 0) {
      (*cursor)++;
      continue;
    }
    char character[8] = "";
    if (code_point > 0) ucs_to_utf8(code_point, character, sizeof character);
    add_local_alias(variable, character, 0);
    *cursor += offset;
  }
}

}  // namespace

// FE (a b c) x y {...} takes two words a pass; FE name x {...} walks the variable name and writes
// what the loop variables hold after each pass back into it.
void fe(const char *command, char *args, const char *subargs) {
  subargs = nonull(subargs);
  bool words = strcmp(command, "FE") == 0;
  const char *separator = words ? " " : "";
  char *rest = args ? args : const_cast<char *>("");

  char *list_variable = nullptr;
  char *list = nullptr;
  if (*rest == ':' || isalnum(static_cast<unsigned char>(*rest))) {
    list_variable = next_word(&rest, kPlain);
    list = get_variable(list_variable);
  } else {
    char *group = next_expr(&rest, '(');
    if (!group) {
      my_error("%s: Missing List for /%s", command, command);
      return;
    }
    list = control_outside.expand(group, subargs);
  }
  if (!list || !*list) {
    new_free(&list);
    return;
  }

  char *brace = rest ? strchr(rest, '{') : nullptr;
  if (!brace) {
    my_error("%s: Missing commands", command);
    new_free(&list);
    return;
  }
  if (brace == rest) {
    my_error("%s: You did not specify any variables", command);
    new_free(&list);
    return;
  }
  brace[-1] = 0;
  std::vector<char *> variables;
  for (char *names = rest, *name; (name = next_word(&names, kPlain));) {
    if (variables.size() == kMaxLoopVariables) {
      my_error("%s: Too many variables", command);
      new_free(&list);
      return;
    }
    variables.push_back(name);
  }
  // Only blanks before the '{': without a variable no pass would use up any of the list.
  if (variables.empty()) {
    my_error("%s: You did not specify any variables", command);
    new_free(&list);
    return;
  }
  char *block = next_expr(&brace, '{');
  if (!block) {
    my_error("%s: Missing }", command);
    new_free(&list);
    return;
  }

  char *write_back = nullptr;
  char *cursor = list;
  {
    LoopCatch catching;
    while (words ? *skip_spaces(cursor) : *cursor) {
      if (words)
        fe_take_words(variables, &cursor);
      else
        fec_take_characters(variables, &cursor);
      run(block, subargs);
      if (list_variable) {
        for (char *variable : variables) {
          char *value = get_variable(variable);
          malloc_strcat_wordlist(&write_back, separator, value);
          new_free(&value);
        }
      }
      if (after_pass() == kLeave) break;
    }
  }
  if (list_variable) add_var_alias(list_variable, write_back, 0);
  new_free(&write_back);
  new_free(&list);
}

// ---- FOR ----------------------------------------------------------------------------------------

namespace {

// FOR (@ i = 0, i < 3, @ i++) {...}: init and step are statements, the middle an expression.
void for_c_like(const char *group, char *rest, const char *subargs) {
  std::string parts = group;
  size_t first = parts.find(',');
  if (first == std::string::npos) {
    my_error("FOR: no components!");
    return;
  }
  size_t second = parts.find(',', first + 1);
  if (second == std::string::npos) {
    my_error("FOR: Only two components!");
    return;
  }
  parts[first] = 0;
  parts[second] = 0;
  const char *init = skip_spaces(parts.c_str());
  const char *condition = skip_spaces(parts.c_str() + first + 1);
  const char *step = skip_spaces(parts.c_str() + second + 1);

  rest = skip_spaces(rest);
  char *block = next_expr(&rest, '{');
  if (!block) {
    my_error("FOR: badly formed commands");
    return;
  }
  run(init, subargs);
  LoopCatch catching;
  LoopCondition test{condition};
  for (;;) {
    if (!condition_holds(&test, subargs)) return;
    run(block, subargs);
    if (after_pass() == kLeave) return;
    run(step, subargs);
  }
}

// FOR i FROM 1 TO 10 [STEP 2] {...}. The counter is wider than the bounds, so that stepping past
// an end near the int limits ends the loop instead of wrapping around.
void for_counting(char **words, int count, const char *subargs) {
  if (count != 6 && count != 8) {
    my_error("Usage: /FOR var FROM start TO end {commands}");
    return;
  }
  long long i = atoi(words[2]);
  long long end = atoi(words[4]);
  long long step = count == 8 ? atoi(words[6]) : 1;
  const char *block = words[count - 1];
  if (*block == '{') block++;
  LoopCatch catching;
  LoopVariable variable(words[0]);
  for (; step > 0 ? i <= end : i >= end; i += step) {
    char value[24];
    *std::to_chars(value, value + sizeof value - 1, i).ptr = 0;
    if (pass_with(variable, value, block, subargs)) return;
  }
}

// FOR x IN (a b c) {...}
void for_list(char **words, int count, const char *subargs) {
  if (count <= 3) {
    my_error("%s: syntax error", "FOR");
    return;
  }
  if (words[2][0] != '(') {
    my_error("/FOR var IN <pattern> {commands} reserved for future use");
    return;
  }
  if (count != 4) {
    my_error("Usage: /FOR var IN (list) {commands}");
    return;
  }
  char *list = control_outside.expand(words[2] + 1, subargs);
  const char *block = words[3];
  if (*block == '{') block++;
  {
    LoopCatch catching;
    LoopVariable variable(words[0]);
    for (char *cursor = list, *word; (word = next_word(&cursor, kDword));)
      if (pass_with(variable, word, block, subargs)) break;
  }
  new_free(&list);
}

}  // namespace

void forcmd(const char *, char *args, const char *subargs) {
  subargs = nonull(subargs);
  char *rest = skip_spaces(args ? args : const_cast<char *>(""));
  char *original = rest;
  if (char *group = next_expr_failok(&rest, '(')) {
    for_c_like(group, rest, subargs);
    return;
  }
  rest = original;
  char *words[kForWords + 1];
  int count = split_args(rest, words, kForWords + 1);
  if (count < 2) {
    my_error("%s: syntax error", "FOR");
    return;
  }
  if (!my_stricmp(words[1], "from") || !strcmp(words[1], "="))
    for_counting(words, count, subargs);
  else if (!my_stricmp(words[1], "in"))
    for_list(words, count, subargs);
  else
    my_error("%s: syntax error", "FOR");
}

// ---- SWITCH and REPEAT --------------------------------------------------------------------------

// SWITCH (text) { (pat1) (pat2) {block} (pat3) {block} ... }: the first case with a label that
// matches runs; cases do not fall through.
void switchcmd(const char *command, char *args, const char *subargs) {
  subargs = nonull(subargs);
  char *rest = skip_spaces(args ? args : const_cast<char *>(""));
  char *found = next_expr(&rest, '(');
  if (!found) {
    say("SWITCH: String to be matched not found where expected");
    return;
  }
  char *control = control_outside.expand(found, subargs);
  trace_expression(command, control);
  char *cursor = next_expr(&rest, '{');
  if (!cursor) {
    say("SWITCH: Execution body not found where expected");
    new_free(&control);
    return;
  }

  while (*(cursor = skip_spaces(cursor))) {
    if (*cursor == '{') {  // a block without a label
      if (!next_expr(&cursor, '{')) break;
      continue;
    }
    bool matched = false;
    do {
      char *label = next_expr(&cursor, '(');
      if (!label) {
        say("SWITCH: Case label not found where expected");
        new_free(&control);
        return;
      }
      if (!matched) {
        char *pattern = control_outside.expand(label, subargs);
        trace_expression(command, pattern);
        matched = wild_match(pattern, control) != 0;
        new_free(&pattern);
      }
      if (*cursor == ';') cursor = skip_spaces(cursor + 1);
    } while (*cursor == '(');

    char *block = next_expr(&cursor, '{');
    if (!block) {
      say("SWITCH: case body not found where expected");
      new_free(&control);
      return;
    }
    if (matched) {
      // A BREAK ends the case; a CONTINUE goes on to the enclosing loop.
      will_catch_break_exceptions++;
      run(block, subargs);
      break_exception = 0;
      will_catch_break_exceptions--;
      new_free(&control);
      return;
    }
    while (*cursor == ';' || isspace(static_cast<unsigned char>(*cursor))) cursor++;
  }
  new_free(&control);
}

// REPEAT catches nothing: a BREAK or CONTINUE inside belongs to the enclosing construct.
void repeatcmd(const char *, char *args, const char *subargs) {
  subargs = nonull(subargs);
  char *rest = skip_spaces(args ? args : const_cast<char *>(""));
  long count;
  if (*rest == '(') {
    char *group = next_expr(&rest, '(');
    if (!group) {
      say("REPEAT: Could not find expression");
      return;
    }
    char *value = evaluate_copy(group, subargs);
    count = my_atol(value);
    new_free(&value);
  } else {
    count = my_atol(next_word(&rest, kWhole));
  }
  for (long i = 0; i < count; i++) run(rest, subargs);
}
