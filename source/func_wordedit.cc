// Editing word lists: inserting, changing and removing words, reversing.
#include "func_wordedit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "func_wordfind.h"
#include "function_args.h"
#include "wordpos.h"
#include "words.h"

namespace {

// Edits word lists by position or by matching words. Positions count from 0, and the positional
// edits share rejoin, which joins the words before a cut, an optional new word and the words from
// a resume point. $remw() finds a position first and then does the same, while $remws() and
// $revw() build their results word by word.
constexpr int kWordMode = 3;

// Words 0 to cut - 1 of list, then word (when not null), then words from resume to the end.
char *rejoin(const char *list, intmax_t cut, const char *word, intmax_t resume) {
  // With cut 0 the range is 0 to -1, which holds no words.
  char *result = func_extract_words(list, 0, cut - 1);
  if (word) malloc_strcat_word(&result, " ", word, kWordMode);
  char *right = func_extract_words(list, resume, kWordEnd);
  malloc_strcat_wordlist(&result, " ", right);
  // The right part is a separate allocation, released once it has been appended.
  new_free(&right);
  return result;
}

bool word_less(const char *left, const char *right) {
  // Sorting and searching in $remws() must share this order, or the binary search would miss
  // words.
  return my_stricmp(left, right) < 0;
}

}  // namespace

char *function_insertw(char *input) {
  intmax_t n = static_cast<int>(next_func_integer(&input));
  // The word is still at the front of input here, so returning the rest unchanged already places
  // it first: "0 x a b" gives "x a b".
  if (n <= 0) return func_result(input);
  char *word = next_func_word(&input);
  if (!word) return func_empty();
  // Cut and resume are equal, so no word of the list is dropped.
  return rejoin(input, n, word, n);
}

char *function_chngw(char *input) {
  // The number is narrowed to int but held as intmax_t, so n + 1 cannot overflow.
  intmax_t n = static_cast<int>(next_func_integer(&input));
  char *word = next_func_word(&input);
  if (n < 0) return func_result(input);
  return rejoin(input, n, word, n + 1);
}

char *function_notw(char *input) {
  intmax_t n = static_cast<int>(next_func_integer(&input));
  if (n < 0) return func_result(input);
  return rejoin(input, n, nullptr, n + 1);
}

char *function_remw(char *input) {
  char *word = next_func_word(&input);
  if (!word) return func_empty();
  // The search runs on a writable copy, leaving input intact for rejoin.
  std::string list = input;
  intmax_t pos = findw_position(word, list.data());
  if (pos < 0) return func_result(input);
  // Only the first match is removed; later equal words stay.
  return rejoin(input, pos, nullptr, pos + 1);
}

// "a b / a c b d": the words before the slash, sorted, are looked up by binary search.
char *function_remws(char *input) {
  char *slash = strchr(input, '/');
  if (!slash) return func_empty();
  *slash = '\0';
  char **removed = nullptr;
  int count = split_wordlist(input, &removed, kWordMode);
  std::sort(removed, removed + count, word_less);
  char *list = slash + 1;
  char *result = nullptr;
  for (char *word; (word = next_func_word(&list));)
    if (!std::binary_search(removed, removed + count, word, word_less))
      malloc_strcat_word(&result, " ", word, kWordMode);
  new_free(&removed);
  return result ? result : func_empty();
}

char *function_revw(char *input) {
  char *list = input;
  char *result = nullptr;
  while (list) {
    // Words are taken from the end until last_arg leaves list null, so "a b c" becomes "c b a".
    char *word = last_arg(&list, kWordMode);
    if (word) malloc_strcat_word(&result, " ", word, kWordMode);
  }
  return result ? result : func_empty();
}
