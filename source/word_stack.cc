// Variables as word stacks: $push(), $pop(), $shift(), $unshift() and their commands.
#include "word_stack.h"

#include <cstring>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "symbol_table.h"
#include "words.h"

namespace {

// The extended word mode of these functions (double-quoted words while XDEBUG DWORD is on).
constexpr int kWordMode = 3;

// PUSH and UNSHIFT: VAR is the variable reference at the start of input ("VAR", "VAR[1]"...),
// which must end at a blank or at the end. Cuts it off in place, upper-cased, and sets *words to
// the rest (null when there is none). Null when input does not begin with such a reference.
char *take_reference(char *input, char **words) {
  int call = 0;
  char *end = after_expando(input, 1, &call);
  if (end == input || (*end && *end != ' ' && *end != '\t')) return nullptr;
  *words = nullptr;
  if (*end) {
    *end = '\0';
    char *rest = skip_spaces(end + 1);
    if (*rest) *words = rest;
  }
  return upper(input);
}

// Appends words (front false) or puts them in front (front true) of the variable's value.
char *add_word(char *input, bool front) {
  char *words = nullptr;
  char *name = take_reference(input, &words);
  if (!name) return malloc_strcdup(1, "");
  char *value = get_variable(name);
  if (!words) return value;
  char *result = nullptr;
  if (front) {
    malloc_strcat_word(&result, " ", words, kWordMode);
    if (*value) malloc_strcat_wordlist(&result, " ", value);
  } else {
    result = value;
    value = nullptr;
    malloc_strcat_word(&result, " ", words, kWordMode);
  }
  new_free(&value);
  add_var_alias(name, result, 0);
  return result;
}

// Takes the first (front true) or last word off the variable's value.
char *take_word(char *input, bool front) {
  char *rest = input;
  char *name = universal_next_arg_count(input, &rest, 1, 0, 0, "\"");
  if (!name || !*name) return malloc_strcdup(1, "");
  upper(name);
  char *value = get_variable(name);
  if (!*value) return value;
  char *left = value;
  char *word = nullptr;
  if (front)
    word = universal_next_arg_count(value, &left, 1, kWordMode, 1, "\"");
  else
    word = last_arg(&left, kWordMode);
  char *result = malloc_strcdup(1, word ? word : "");
  // left points into value (or is null): store a copy before value is freed.
  char *stored = malloc_strcdup(1, left ? skip_spaces(left) : "");
  add_var_alias(name, stored, 0);
  new_free(&stored);
  new_free(&value);
  return result;
}

void run_and_drop(char *(*function)(char *), char *args) {
  char empty[] = "";
  char *result = function(args ? args : empty);
  new_free(&result);
}

}  // namespace

char *function_push(char *input) {
  return add_word(input, false);
}

char *function_unshift(char *input) {
  return add_word(input, true);
}

char *function_pop(char *input) {
  return take_word(input, false);
}

char *function_shift(char *input) {
  return take_word(input, true);
}

void push_cmd(const char *, char *args, const char *) {
  run_and_drop(function_push, args);
}

void pop_cmd(const char *, char *args, const char *) {
  run_and_drop(function_pop, args);
}

void shift_cmd(const char *, char *args, const char *) {
  run_and_drop(function_shift, args);
}

void unshift_cmd(const char *, char *args, const char *) {
  run_and_drop(function_unshift, args);
}
