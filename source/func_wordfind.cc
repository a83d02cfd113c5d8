// Finding words in lists: positions, the words around a word, the best wildcard match.
#include "func_wordfind.h"

#include <cstdint>
#include <string>

#include "compare.h"
#include "dstring.h"
#include "function_args.h"
#include "numbers.h"
#include "wildcard.h"
#include "wordpos.h"
#include "words.h"

namespace {

// Which part of the list around the found word a function gives.
enum class Around { kBefore, kTo, kAfter, kFrom };

// In a copy of "W list", W itself is word 0, so list word P is copy word P + 1.
char *words_around(char *input, Around part) {
  std::string copy = input;
  char *word = next_func_word(&input);
  if (!word) return func_empty();
  intmax_t pos = findw_position(word, input);
  if (pos < 0) return func_empty();
  switch (part) {
    case Around::kBefore:
      return func_extract_words(copy.c_str(), 1, pos);
    case Around::kTo:
      return func_extract_words(copy.c_str(), 1, pos + 1);
    case Around::kAfter:
      return func_extract_words(copy.c_str(), pos + 2, kWordEnd);
    case Around::kFrom:
      return func_extract_words(copy.c_str(), pos + 1, kWordEnd);
  }
  return func_empty();
}

// $match() scores each word against the pattern; $rmatch() each pattern against the text.
char *best_match(char *input, bool first_is_pattern) {
  char *first = next_func_word(&input);
  if (!first) return func_empty();
  int best_score = 0;
  int best_position = 0;
  int position = 1;
  for (char *word; (word = next_func_word(&input)); position++) {
    int score = first_is_pattern ? wild_match(first, word) : wild_match(word, first);
    // Only a strictly better score replaces the best so far: the first of equals wins.
    if (score > best_score) {
      best_score = score;
      best_position = position;
    }
  }
  return func_integer(best_position);
}

}  // namespace

int findw_position(const char *word, char *list) {
  int position = 0;
  for (char *each; (each = next_func_word(&list)); position++)
    if (!my_stricmp(each, word)) return position;
  return -1;
}

char *function_findw(char *input) {
  char *word = next_func_word(&input);
  if (!word) return func_empty();
  return func_integer(findw_position(word, input));
}

char *function_findws(char *input) {
  char *word = next_func_word(&input);
  if (!word) return func_empty();
  char *result = nullptr;
  int position = 0;
  for (char *each; (each = next_func_word(&input)); position++)
    if (!my_stricmp(each, word)) malloc_strcat_wordlist(&result, " ", intmaxtoa(position));
  return result ? result : func_empty();
}

char *function_beforew(char *input) {
  return words_around(input, Around::kBefore);
}

char *function_tow(char *input) {
  return words_around(input, Around::kTo);
}

char *function_afterw(char *input) {
  return words_around(input, Around::kAfter);
}

char *function_fromw(char *input) {
  return words_around(input, Around::kFrom);
}

char *function_match(char *input) {
  return best_match(input, true);
}

char *function_rmatch(char *input) {
  return best_match(input, false);
}
