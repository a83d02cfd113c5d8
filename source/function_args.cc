// Argument words and results of the built-in function families.
#include "function_args.h"

#include <cinttypes>
#include <cstdlib>

#include "compare.h"
#include "dstring.h"
#include "numbers.h"
#include "wordpos.h"
#include "words.h"

namespace {

// A text of blanks only holds no word (universal_next_arg_count would give "" for it).
char *take_word(char **rest, int extended, int dequote) {
  if (!*rest || !*skip_spaces(*rest)) return nullptr;
  return universal_next_arg_count(*rest, rest, 1, extended, dequote, "\"");
}

}  // namespace

char *next_func_word(char **rest) {
  return take_word(rest, 3, -1);
}

char *next_func_qword(char **rest) {
  return take_word(rest, 1, 1);
}

char *next_func_plain_word(char **rest) {
  return take_word(rest, 0, 0);
}

intmax_t next_func_integer(char **rest, bool *found) {
  char *word = next_func_word(rest);
  if (found) *found = word != nullptr;
  return word ? strtoimax(word, nullptr, 0) : 0;
}

char *func_result(const char *text) {
  return malloc_strcdup(1, text);
}

char *func_empty() {
  return malloc_strcdup(1, "");
}

char *func_integer(intmax_t n) {
  return malloc_strcdup(1, intmaxtoa(n));
}

char *func_word_result(const char *word) {
  char *result = nullptr;
  malloc_strcat_word(&result, " ", word, 3);
  return result ? result : func_empty();
}

char *func_extract_words(const char *text, intmax_t first, intmax_t last) {
  if (first < 0) first = 0;
  if (last < first) return func_empty();
  // Word numbers beyond the end all mean "past the last word"; kWordEnd is the open end.
  if (first > kWordEnd) return func_empty();
  if (last > kWordEnd) last = kWordEnd;
  return real_extract2(nonull(text), static_cast<int>(first), static_cast<int>(last), 3);
}
