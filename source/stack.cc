// STACK: reading its verb and type and handing the name to the stack of that type.
#include "stack.h"

#include <cstring>

#include "alias.h"
#include "alloc.h"
#include "compare.h"
#include "hook.h"
#include "keys.h"
#include "output.h"
#include "words.h"

namespace {

// The verbs in matching order, and the operation codes the stacks take for them.
const char *const kVerbs[] = {"PUSH", "POP", "LIST"};
const int kVerbCodes[] = {1, 0, 3};

// One stack of definitions by name; each operation returns 0, or non-zero on failure.
struct NamedStack {
  const char *type;
  int (*push)(const char *name);
  int (*pop)(const char *name);
  int (*list)(const char *name);
};
const NamedStack kNamedStacks[] = {
    {"ALIAS", stack_push_cmd_alias, stack_pop_cmd_alias, stack_list_cmd_alias},
    {"ASSIGN", stack_push_var_alias, stack_pop_var_alias, stack_list_var_alias},
    {"SET", stack_push_builtin_var_alias, stack_pop_builtin_var_alias,
     stack_list_builtin_var_alias},
};

const char *const kTypes[] = {"ON", "ALIAS", "ASSIGN", "SET", "BIND"};

// The first of names that begins with word (case-insensitively over the word's length); -1 none.
template <size_t N>
int match_prefix(const char *word, const char *const (&names)[N]) {
  size_t len = strlen(word);
  for (size_t i = 0; i < N; i++)
    if (!my_strnicmp(word, names[i], len)) return static_cast<int>(i);
  return -1;
}

void stack_named(const NamedStack &stack, int code, const char *text, const char *subargs) {
  char *name = remove_brackets(text, subargs ? subargs : "");
  const char *verb = code == 1 ? "push" : code == 0 ? "pop" : "list";
  int (*operation)(const char *) = code == 1 ? stack.push : code == 0 ? stack.pop : stack.list;
  if (operation(name)) say("Can't %s %s %s", verb, stack.type, name);
  new_free(&name);
}

}  // namespace

// STACK PUSH ALIAS foo / STACK PO ON msg / STACK L SET hold_mode
void stackcmd(const char *, char *args, const char *subargs) {
  char *rest = args;
  char *verb_word = args ? universal_next_arg_count(rest, &rest, 1, 0, 0, "\"") : nullptr;
  if (!verb_word || !*verb_word) {
    say("Need operation for STACK");
    return;
  }
  int verb = match_prefix(verb_word, kVerbs);
  if (verb < 0) {
    say("%s is unknown stack verb", verb_word);
    return;
  }
  int code = kVerbCodes[verb];
  char *type_word = rest ? universal_next_arg_count(rest, &rest, 1, 0, 0, "\"") : nullptr;
  if (!type_word || !*type_word) {
    say("Need stack type for STACK");
    return;
  }
  int type = match_prefix(type_word, kTypes);
  if (type < 0) {
    say("%s is not a valid STACK type", type_word);
    return;
  }
  const char *name = rest ? skip_spaces(rest) : "";
  switch (type) {
    case 0:
      do_stack_on(code, rest);
      break;
    case 4:
      do_stack_bind(code, name);
      break;
    default:
      stack_named(kNamedStacks[type - 1], code, name, subargs);
      break;
  }
}
