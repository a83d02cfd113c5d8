// Typed parameter lists: parsing a declaration, binding a call's words to it, copying, freeing
// and writing it back.
#include "arglist.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "expand.h"
#include "output.h"
#include "panic.h"
#include "runtime_stack.h"
#include "words.h"
#include "xdebug.h"

// Turns the text of a parameter declaration into a heap-allocated list and binds a call's words to
// it as local aliases. parse_arglist fills parallel slots for name, type, word count and default;
// a null name ends the list for the loops that bind and print. prepare_alias_call walks those
// slots in order, cuts words off the caller's argument pointer while advancing it, and falls back
// to the default when nothing was cut. Defaults are expanded through this global's function
// pointer, which starts as expand_alias. A list owns its strings, so clone_arglist duplicates them
// and destroy_arglist frees them.
ArglistOutside arglist_outside = {expand_alias};

namespace {

// The most parameters a list holds: the last of the 32 slots is the end marker.
constexpr int kMaxParameters = kArgListSlots - 1;

const char kQuote[] = "\"";

struct Modifier {
  const char *name;
  ArgType type;  // unused for "default"
};

// "default" is checked first and alone; the rest set a word count of their type.
const Modifier kCountModifiers[] = {
    {"words", WORD},
    {"uwords", UWORD},
    {"dwords", DWORD},
    {"qwords", QWORD},
};

// A fresh list reads as having no parameters. A slot declared without modifiers keeps these
// values, so a bare name takes one plain word.
ArgListT *new_arglist() {
  auto *list = static_cast<ArgListT *>(new_malloc(sizeof(ArgListT)));
  for (int i = 0; i < kArgListSlots; i++) {
    list->vars[i] = nullptr;
    list->defaults[i] = nullptr;
    list->words[i] = 1;
    list->types[i] = WORD;
  }
  list->void_flag = 0;
  list->dot_flag = 0;
  return list;
}

// Reads "modifier value" pairs off the rest of an item, e.g. `words 2 default "a b"`.
void parse_modifiers(ArgListT *list, int slot, char *rest) {
  // The modifier is cut as a plain word, the value with quotes honoured and stripped, so `default
  // "a b"` stores a b. A modifier with no value after it ends the loop.
  while (char *modifier = universal_next_arg_count(rest, &rest, 1, 0, 0, kQuote)) {
    char *value = universal_next_arg_count(rest, &rest, 1, 1, 1, kQuote);
    if (!value) break;
    if (!my_stricmp(modifier, "default")) {
      malloc_strcpy(&list->defaults[slot], value);
      continue;
    }
    bool known = false;
    for (const Modifier &row : kCountModifiers) {
      if (my_stricmp(modifier, row.name)) continue;
      list->types[slot] = row.type;
      list->words[slot] = static_cast<int>(strtol(value, nullptr, 10));
      known = true;
      break;
    }
    // The value was consumed along with the unknown modifier, so the loop goes on with the next
    // pair: in `foo 2 default x` the default still takes effect.
    if (!known)
      yell(
          "Bad arglist parameter modifier %s -- did you forget to put a comma before this "
          "variable names?",
          modifier);
  }
}

// How one parameter's words are cut: the word mode and whether the words lose their quotes, both
// when they are cut and once more as the value (which may be a default). XDEBUG DWORD makes plain
// one-word parameters honour quotes as well.
void cut_mode(const ArgListT *list, int slot, int *extended, bool *dequote) {
  switch (list->types[slot]) {
    case WORD:
      *extended = 0;
      *dequote = false;
      if (x_debug & kXdebugDword) {
        *extended = list->words[slot] == 1 ? 3 : 1;
        *dequote = list->words[slot] == 1;
      }
      return;
    case UWORD:
      *extended = 0;
      *dequote = false;
      return;
    case DWORD:
      *extended = 1;
      *dequote = true;
      return;
    case QWORD:
      *extended = 1;
      *dequote = false;
      return;
  }
  panic(1, "Alias list argument [%d] has unsupported typed [%d]", slot,
        static_cast<int>(list->types[slot]));
}

}  // namespace

ArgListT *parse_arglist(char *text) {
  if (!text) panic(1, "parse_arglist: arglist is NULL and it shouldn't be.");
  ArgListT *list = new_arglist();
  int count = 0;
  char *rest = text;
  while (rest && *rest) {
    rest = skip_spaces(rest);
    if (!*rest) break;
    char *item = next_in_comma_list(rest, &rest);
    char *item_rest = nullptr;
    char *word = universal_next_arg_count(item, &item_rest, 1, 0, 0, kQuote);
    // An empty item uses up no slot: in `a,,b` the name b lands in slot 1.
    if (!word || !*word) continue;
    // Tested before the name is stored, so that slot 31 stays null as the end marker.
    if (count == kMaxParameters) {
      yell("Too many arguments in argument list -- ignoring the rest");
      break;
    }
    // Either ending stops the parse: text after it is ignored, and a parsed list has at most one
    // of the two flags set.
    if (!my_stricmp(word, "void")) {
      list->void_flag = 1;
      break;
    }
    if (!strcmp(word, "...")) {
      list->dot_flag = 1;
      break;
    }
    malloc_strcpy(&list->vars[count], word);
    parse_modifiers(list, count, item_rest);
    count++;
  }
  list->vars[count] = nullptr;
  return list;
}

// With parameters `a, b` and the words `1 2 3`, a gets 1 and b, being last, gets `2 3`. With `a,
// b, ...` b gets 2 and the 3 stays in *args; with `a, b, void` the 3 is discarded.
void prepare_alias_call(ArgListT *arglist, char **args) {
  if (!arglist) return;
  static char empty_text[] = "";
  // The buffer is static because *args may still point at it after the return.
  if (!*args) *args = empty_text;
  for (int i = 0; i < kMaxParameters && arglist->vars[i]; i++) {
    int extended = 0;
    bool dequote = false;
    cut_mode(arglist, i, &extended, &dequote);

    char *taken = nullptr;
    bool takes_rest = !arglist->vars[i + 1] && !arglist->void_flag && !arglist->dot_flag;
    if (takes_rest) {
      taken = skip_spaces(*args);
      *args = endstr(*args);
    } else {
      char *rest = *args;
      taken = universal_next_arg_count(*args, &rest, arglist->words[i], extended, dequote ? 1 : 0,
                                       kQuote);
      *args = rest;
    }

    // An empty cut counts as missing. The default is expanded at call time, after *args has moved
    // past the words already taken.
    char *value = nullptr;
    if (taken && *taken)
      malloc_strcpy(&value, taken);
    else if (arglist->defaults[i])
      value = arglist_outside.expand(arglist->defaults[i], *args);
    else
      malloc_strcpy(&value, "");

    // dequoter can change the pointer it is given, while value has to keep the address that
    // new_free needs.
    char *bound = value;
    if (dequote) dequoter(&bound, arglist->words[i] != 1, 1, kQuote);
    add_local_alias(arglist->vars[i], bound, 0);
    new_free(&value);
  }
  if (arglist->void_flag) *args = endstr(*args);
}

// Goes through every slot, not just up to the end marker, and duplicates the strings, so either
// list can be destroyed without touching the other.
ArgListT *clone_arglist(const ArgListT *arglist) {
  if (!arglist) return nullptr;
  ArgListT *copy = new_arglist();
  for (int i = 0; i < kArgListSlots; i++) {
    malloc_strcpy(&copy->vars[i], arglist->vars[i]);
    malloc_strcpy(&copy->defaults[i], arglist->defaults[i]);
    copy->words[i] = arglist->words[i];
    copy->types[i] = arglist->types[i];
  }
  copy->void_flag = arglist->void_flag;
  copy->dot_flag = arglist->dot_flag;
  return copy;
}

// The strings go before the structure that holds their pointers.
void destroy_arglist(ArgListT **arglist) {
  if (!arglist || !*arglist) return;
  for (int i = 0; i < kArgListSlots; i++) {
    new_free(&(*arglist)->vars[i]);
    new_free(&(*arglist)->defaults[i]);
  }
  new_free(arglist);
}

// `a, b words 2 default x, ...` comes back as `a words 1, b words 2 default x, ...`. The result is
// a new allocation for the caller to free; null stands for a missing list and for one with nothing
// to print.
char *print_arglist(const ArgListT *arglist) {
  if (!arglist) return nullptr;
  // Indexed by the numeric value of ArgType, so the order here has to follow the enum.
  static const char *const kTypeWords[] = {" words ", " uwords ", " dwords ", " qwords "};
  std::string out;
  for (int i = 0; i < kMaxParameters && arglist->vars[i]; i++) {
    if (i) out += ", ";
    out += arglist->vars[i];
    out += kTypeWords[arglist->types[i]];
    out += std::to_string(arglist->words[i]);
    if (arglist->defaults[i]) {
      out += " default ";
      out += arglist->defaults[i];
    }
  }
  const char *ending = arglist->void_flag ? "void" : arglist->dot_flag ? "..." : nullptr;
  if (ending) {
    if (!out.empty()) out += ", ";
    out += ending;
  }
  if (out.empty()) return nullptr;
  return malloc_strcdup(1, out.c_str());
}
