// Keeping the words of a list that match or do not match a wildcard pattern.
#include "func_pattern.h"

#include "alloc.h"
#include "function_args.h"
#include "symbol_table.h"
#include "wildcard.h"
#include "words.h"

namespace {

constexpr int kWordMode = 3;

// How a filter tests a word: the first argument as the pattern, or the word as the pattern.
enum class PatternIs { kFirst, kWord };

bool matches(const char *first, const char *word, PatternIs pattern) {
  return (pattern == PatternIs::kFirst ? wild_match(first, word) : wild_match(word, first)) > 0;
}

char *filter_words(char *input, PatternIs pattern, bool keep_matches) {
  char *first = next_func_word(&input);
  if (!first) return func_empty();
  char *result = nullptr;
  for (char *word; (word = next_func_word(&input));)
    if (matches(first, word, pattern) == keep_matches)
      malloc_strcat_word(&result, " ", word, kWordMode);
  return result ? result : func_empty();
}

// "2 N W" with N = "1 2 3" and W = "one two three": the test runs on N, the words come from W.
char *filter_variables(char *input, PatternIs pattern, bool keep_matches) {
  char *first = next_func_qword(&input);
  char *tested_name = next_func_word(&input);
  char *kept_name = next_func_word(&input);
  if (!kept_name) return func_empty();
  char *tested_value = get_variable(tested_name);
  char *kept_value = get_variable(kept_name);
  char *tested = tested_value;
  char *kept = kept_value;
  char *result = nullptr;
  for (;;) {
    char *tested_word = next_func_word(&tested);
    char *kept_word = next_func_word(&kept);
    if (!tested_word || !kept_word) break;
    if (matches(first, tested_word, pattern) == keep_matches)
      malloc_strcat_word(&result, " ", kept_word, kWordMode);
  }
  new_free(&tested_value);
  new_free(&kept_value);
  return result ? result : func_empty();
}

}  // namespace

char *function_pattern(char *input) {
  return filter_words(input, PatternIs::kFirst, true);
}

char *function_filter(char *input) {
  return filter_words(input, PatternIs::kFirst, false);
}

char *function_rpattern(char *input) {
  return filter_words(input, PatternIs::kWord, true);
}

char *function_rfilter(char *input) {
  return filter_words(input, PatternIs::kWord, false);
}

char *function_copattern(char *input) {
  return filter_variables(input, PatternIs::kFirst, true);
}

char *function_cofilter(char *input) {
  return filter_variables(input, PatternIs::kFirst, false);
}

char *function_corpattern(char *input) {
  return filter_variables(input, PatternIs::kWord, true);
}

char *function_corfilter(char *input) {
  return filter_variables(input, PatternIs::kWord, false);
}
