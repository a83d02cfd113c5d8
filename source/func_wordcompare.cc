// Comparing word lists: shared and unshared words, the longest word, the common prefix.
#include "func_wordcompare.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "function_args.h"
#include "utf8.h"
#include "words.h"

namespace {

constexpr int kWordMode = 3;

// The words (dequoted, pointing into text) of one side of "left / right".
std::vector<char *> side_words(char *text) {
  char **array = nullptr;
  int count = split_wordlist(text, &array, kWordMode);
  std::vector<char *> words(array, array + count);
  new_free(&array);
  return words;
}

// Cuts "left / right" at its first slash; false when there is none.
bool split_sides(char *input, std::vector<char *> *left, std::vector<char *> *right) {
  char *slash = strchr(input, '/');
  if (!slash) return false;
  *slash = '\0';
  *left = side_words(input);
  *right = side_words(slash + 1);
  return true;
}

// The words of one side not yet used up, found by their comparison key in one look-up rather than
// by comparing with every word: a used-up word is nulled in the side's own vector.
class UnusedWords {
 public:
  explicit UnusedWords(std::vector<char *> &side) {
    for (char *&word : side) by_key_[stricmp_key(word)].push_back(&word);
  }
  // Uses up every unused word equal to word; how many there were.
  size_t use_up(const char *word) {
    auto found = by_key_.find(stricmp_key(word));
    if (found == by_key_.end()) return 0;
    size_t count = found->second.size();
    for (char **slot : found->second) *slot = nullptr;
    by_key_.erase(found);
    return count;
  }

 private:
  std::unordered_map<std::u32string, std::vector<char **>> by_key_;
};

}  // namespace

char *function_common(char *input) {
  std::vector<char *> left, right;
  if (!split_sides(input, &left, &right)) return func_empty();
  UnusedWords unused(right);
  char *result = nullptr;
  for (char *word : left)
    for (size_t n = unused.use_up(word); n > 0; n--)
      malloc_strcat_word(&result, " ", word, kWordMode);
  return result ? result : func_empty();
}

char *function_diff(char *input) {
  std::vector<char *> left, right;
  if (!split_sides(input, &left, &right)) return func_empty();
  UnusedWords unused(right);
  char *result = nullptr;
  for (char *word : left)
    if (!unused.use_up(word)) malloc_strcat_word(&result, " ", word, kWordMode);
  for (char *other : right)
    if (other) malloc_strcat_word(&result, " ", other, kWordMode);
  return result ? result : func_empty();
}

char *function_maxlen(char *input) {
  int longest = 0;
  for (char *word; (word = next_func_word(&input));)
    longest = std::max(longest, count_initial_codepoints(word, endstr(word)));
  return func_integer(longest);
}

// Grows the prefix one code point at a time, so that it never ends inside a character.
char *function_prefix(char *input) {
  std::vector<char *> words = side_words(input);
  if (words.empty() || !*words[0]) return func_empty();
  const char *first = words[0];
  size_t agreed_bytes = 0;  // the bytes of the longest prefix shared so far
  size_t code_points = 0;
  for (const char *cursor = first; *cursor;) {
    int offset = 0;
    next_code_point2(cursor, &offset, 1);
    cursor += offset;
    code_points++;
    for (size_t i = 1; i < words.size(); i++)
      if (my_strnicmp(first, words[i], code_points))
        return func_word_result(std::string(first, agreed_bytes).c_str());
    agreed_bytes = cursor - first;
  }
  return func_word_result(first);
}
