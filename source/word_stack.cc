// Variables as word stacks: $push(), $pop(), $shift(), $unshift(), $shiftbrace(), $splice() and
// the commands.
#include "word_stack.h"

#include <cstring>

#include "alloc.h"
#include "compare.h"
#include "control.h"
#include "dstring.h"
#include "function_args.h"
#include "symbol_table.h"
#include "wordpos.h"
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

// "{one two} rest": gives "one two" and leaves "rest".
char *function_shiftbrace(char *input) {
  char *name = next_func_word(&input);
  if (!name) return malloc_strcdup(1, "");
  char *value = get_variable(name);
  char *rest = value;
  char *inside = next_expr(&rest, '{');
  char *result = malloc_strcdup(1, inside);
  if (inside) add_var_alias(name, rest, 0);
  new_free(&value);
  return result;
}

// "L 1 2 X Y" with L = "a b c d e": gives "b c" and leaves "a X Y d e".
char *function_splice(char *input) {
  char *name = next_func_word(&input);
  if (!name) return malloc_strcdup(1, "");
  intmax_t start = static_cast<int>(next_func_integer(&input));
  intmax_t count = static_cast<int>(next_func_integer(&input));
  const char *replacement = input;
  if (start < 0) {
    count += start;
    start = 0;
    if (count <= 0) return malloc_strcdup(1, "");
  }
  // A negative count would make the right part begin before the left part ends, and repeat
  // words; a count of 0 puts the replacement in without removing anything.
  if (count < 0) return malloc_strcdup(1, "");

  char *value = get_variable(name);
  intmax_t words = count_words(value, kWordMode, "\"");
  intmax_t end = start + count;
  char *removed = nullptr;
  char *stored = nullptr;
  if (start >= words) {
    removed = malloc_strcdup(1, "");
    stored = malloc_strcdup(1, value);
  } else {
    removed = func_extract_words(value, start, end >= words ? kWordEnd : end - 1);
    stored = func_extract_words(value, 0, start - 1);
  }
  malloc_strcat_wordlist(&stored, " ", replacement);
  if (start < words && end < words) {
    char *right = func_extract_words(value, end, kWordEnd);
    malloc_strcat_wordlist(&stored, " ", right);
    new_free(&right);
  }
  add_var_alias(name, stored, 0);
  new_free(&stored);
  new_free(&value);
  return removed;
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
