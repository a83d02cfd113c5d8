// Sorting word lists and removing duplicates.
#include "func_sort.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "function_args.h"
#include "words.h"

namespace {

constexpr int kWordMode = 3;

int sort_it(const void *a, const void *b) {
  return my_stricmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

int num_sort_words(const void *a, const void *b) {
  return num_sort_it(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

bool starts_number(const char *text) {
  auto digit = [](char c) { return isdigit(static_cast<unsigned char>(c)) != 0; };
  return digit(text[0]) || ((text[0] == '+' || text[0] == '-') && digit(text[1]));
}

// The C library's lower case of a byte; 0xFF is left as it is.
int folded(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  return byte == 0xFF ? byte : tolower(byte);
}

char *sorted(char *input, int (*compare)(const void *, const void *)) {
  char **words = nullptr;
  int count = split_wordlist(input, &words, kWordMode);
  if (!count) return func_empty();
  qsort(words, count, sizeof *words, compare);
  char *result = unsplitw(&words, count, kWordMode);
  return result ? result : func_empty();
}

}  // namespace

// "a10" against "a9": "a" equals "a", then 10 is above 9.
int num_sort_it(const char *a, const char *b) {
  for (;;) {
    if (!*a || !*b) return static_cast<signed char>(*a) - static_cast<signed char>(*b);
    if (starts_number(a) || starts_number(b)) {
      char *a_end = nullptr;
      char *b_end = nullptr;
      intmax_t a_value = strtoimax(a, &a_end, 0);
      intmax_t b_value = strtoimax(b, &b_end, 0);
      // Compared, not subtracted: a difference cut to 32 bits could have the wrong sign.
      if (a_value != b_value) return a_value < b_value ? -1 : 1;
      a = a_end;
      b = b_end;
      continue;
    }
    int difference = folded(*a) - folded(*b);
    if (difference) return difference;
    a++;
    b++;
  }
}

char *function_sort(char *input) {
  return sorted(input, sort_it);
}

char *function_numsort(char *input) {
  return sorted(input, num_sort_words);
}

// "b a B c a": sorted, the equal words stand together; of each pair the later one in the input
// goes, the earlier one stays to be compared with the next.
char *function_uniq(char *input) {
  char **words = nullptr;
  int count = split_wordlist(input, &words, kWordMode);
  if (!count) return func_empty();
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [words](int a, int b) { return my_stricmp(words[a], words[b]) < 0; });
  std::vector<bool> dropped(count, false);
  int kept = order[0];
  for (int i = 1; i < count; i++) {
    int next = order[i];
    if (my_stricmp(words[kept], words[next])) {
      kept = next;
    } else if (next > kept) {
      dropped[next] = true;
    } else {
      dropped[kept] = true;
      kept = next;
    }
  }
  char *result = nullptr;
  for (int i = 0; i < count; i++)
    if (!dropped[i]) malloc_strcat_word(&result, " ", words[i], kWordMode);
  new_free(&words);
  return result ? result : func_empty();
}
