// Picking words out of lists by position, and word positions to character positions and back.
#include "func_words.h"

#include <cstdint>

#include "compare.h"
#include "function_args.h"
#include "utf8.h"
#include "wordpos.h"

namespace {

constexpr char kQuotes[] = "\"";

// The numeric first argument, as an int (the low 32 bits).
int next_int(char **input, bool *found = nullptr) {
  return static_cast<int>(next_func_integer(input, found));
}

// Word n of the rest of *input (dequoted), null when there is none.
char *nth_word(char **input, int n) {
  if (n < 0) return nullptr;
  char *word = nullptr;
  for (int i = 0; i <= n; i++)
    if (!(word = next_func_word(input))) return nullptr;
  return word;
}

int code_point_length(const char *text) {
  return count_initial_codepoints(text, endstr(text));
}

}  // namespace

char *function_word(char *input) {
  int n = next_int(&input);
  char *word = nth_word(&input, n);
  return func_result(word ? word : "");
}

char *function_qword(char *input) {
  int n = next_int(&input);
  char *word = nth_word(&input, n);
  return func_word_result(word ? word : "");
}

char *function_leftw(char *input) {
  int n = next_int(&input);
  if (n <= 0) return func_empty();
  return func_extract_words(input, 0, intmax_t{n} - 1);
}

char *function_rightw(char *input) {
  int n = next_int(&input);
  if (n <= 0) return func_empty();
  // Counted back from the end; more words than the list holds is the whole list.
  return real_extract2(input, n >= kWordEnd ? kWordStart : -n, kWordEnd, 3);
}

char *function_midw(char *input) {
  int start = next_int(&input);
  int count = next_int(&input);
  if (count < 1 || !*input) return func_empty();
  return func_extract_words(input, start, intmax_t{start} + count - 1);
}

char *function_restw(char *input) {
  int n = next_int(&input);
  if (n < 0) return func_empty();
  return func_extract_words(input, n, kWordEnd);
}

char *function_numwords(char *input) {
  return func_integer(count_words(input, 3, kQuotes));
}

char *function_wordtoindex(char *input) {
  bool found = false;
  int n = next_int(&input, &found);
  if (!found) return func_empty();
  const char *start = real_move_to_abs_word(input, nullptr, n, 3, kQuotes);
  return func_integer(count_initial_codepoints(input, start));
}

// "3 ab cd": the "c" becomes "x" and the text ends there ("ab x"): two words, so word 1. A blank
// at POS becomes part of the word before it ("2 ab cd" gives "abx", word 0).
char *function_indextoword(char *input) {
  bool found = false;
  int pos = next_int(&input, &found);
  if (!found || pos < 0 || pos > code_point_length(input)) return func_empty();
  char *cursor = input;
  for (int i = 0; i < pos; i++) {
    int offset = 0;
    next_code_point2(cursor, &offset, 1);
    cursor += offset;
  }
  if (*cursor) {
    cursor[0] = 'x';
    cursor[1] = '\0';
  }
  return func_integer(count_words(input, 3, kQuotes) - 1);
}
