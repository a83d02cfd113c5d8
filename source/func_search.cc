// Searching text for substrings and character sets, filtering by set, and the text tests.
#include "func_search.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compare.h"
#include "function_args.h"
#include "numbers.h"
#include "text_chars.h"
#include "utf8.h"
#include "wordpos.h"

namespace {

// The position of a search's result: "-1" for none.
char *position_result(ssize_t position) {
  return func_integer(position < 0 ? -1 : position);
}

// One character (its bytes in ch) is in the set.
bool char_in_set(const std::string &ch, const char *set) {
  size_t unused;
  return cpindex(ch.c_str(), set, 1, &unused) != nullptr;
}

// Only the characters of text that are (keep true) or are not in set.
char *filter_by_set(char *input, bool keep) {
  char *set = next_func_qword(&input);
  if (!set) return func_empty();
  std::string result;
  for (const std::string &ch : text_split_chars(input))
    if (char_in_set(ch, set) == keep) result += ch;
  return func_result(result.c_str());
}

// $before() and $after(): finds the character and gives its byte offset and length in *length;
// -1 when there is none.
ssize_t find_separator(char **input, const char **text, int *length) {
  char *first = next_func_qword(input);
  if (!first) return -1;
  long count = my_atol(first);
  const char *set = first;
  if (count != 0) {
    set = next_func_qword(input);
    if (!set) return -1;
  } else {
    count = 1;
  }
  *text = *input;
  const char *cursor = count > 0 ? *text : endstr(*text);
  ssize_t offset = search_for(*text, &cursor, set, static_cast<int>(count));
  if (offset >= 0) *length = text_char_bytes(cursor);
  return offset;
}

// Whether word reads wholly as a number of base (0: by its prefix), a fraction after "." allowed.
bool reads_as_number(const char *word, int base) {
  char *end;
  strtol(word, &end, base);
  if (!*end) return true;
  if (*end != '.') return false;
  bool integer_digits = end > word;
  const char *fraction = end + 1;
  char *fraction_end;
  strtol(fraction, &fraction_end, base ? base : 10);
  return !*fraction_end && (fraction_end > fraction || integer_digits);
}

// The base of a "bBASE" word, or -1 when word is not one.
int base_word(const char *word) {
  if (!word || word[0] != 'b' || !is_number(word + 1)) return -1;
  long base = my_atol(word + 1);
  return base <= 36 ? static_cast<int>(base) : 0;
}

}  // namespace

// ---- Substrings ---------------------------------------------------------------------------------

// $substr(LL hello) -> 2
char *function_substr(char *input) {
  char *needle = next_func_qword(&input);
  return position_result(stristr(input, needle));
}

// $rsubstr(l hello) -> 3
char *function_rsubstr(char *input) {
  char *needle = next_func_qword(&input);
  return position_result(rstristr(input, needle));
}

// $count(aa aaaa) -> 3: every character where a match begins counts, so overlapping ones do.
char *function_count(char *input) {
  char *needle = next_func_qword(&input);
  return func_integer(static_cast<intmax_t>(stricount(input, needle)));
}

// ---- Character sets -----------------------------------------------------------------------------

// $index(lo hello) -> 2
char *function_index(char *input) {
  char *set = next_func_qword(&input);
  size_t position;
  if (!set || !cpindex(input, set, 1, &position)) return position_result(-1);
  return func_integer(static_cast<intmax_t>(position));
}

// $rindex(l hello) -> 3
char *function_rindex(char *input) {
  char *set = next_func_qword(&input);
  size_t position;
  if (!set || !*input || !rcpindex(endstr(input), input, set, 1, &position))
    return position_result(-1);
  return func_integer(static_cast<intmax_t>(position));
}

// $before(2 . a.b.c) -> a.b
char *function_before(char *input) {
  const char *text;
  int length;
  ssize_t offset = find_separator(&input, &text, &length);
  if (offset < 0) return func_empty();
  return func_result(std::string(text, static_cast<size_t>(offset)).c_str());
}

// $after(-1 . a.b.c) -> c
char *function_after(char *input) {
  const char *text;
  int length;
  ssize_t offset = find_separator(&input, &text, &length);
  if (offset < 0) return func_empty();
  return func_result(text + offset + length);
}

// $pass(0123456789 a1b2) -> 12
char *function_pass(char *input) {
  return filter_by_set(input, true);
}

// $strip(ab abcab) -> c
char *function_strip(char *input) {
  return filter_by_set(input, false);
}

// ---- Tests --------------------------------------------------------------------------------------

char *function_isalpha(char *input) {
  unsigned char first = static_cast<unsigned char>(*input);
  return func_integer(first < 128 && isalpha(first) ? 1 : 0);
}

char *function_isdigit(char *input) {
  const char *digit = *input == '-' ? input + 1 : input;
  return func_integer(isdigit(static_cast<unsigned char>(*digit)) ? 1 : 0);
}

// $isnumber(b16 ff) -> 1, $isnumber(1.5) -> 1, $isnumber(1.5x) -> 0
char *function_isnumber(char *input) {
  char *first = next_func_plain_word(&input);
  if (!first) return func_empty();
  char *number = first;
  int base = base_word(first);
  if (base >= 0) {
    number = next_func_word(&input);
    if (!number) return func_empty();
  } else {
    base = base_word(next_func_plain_word(&input));
    if (base < 0) base = 0;
  }
  return func_integer(reads_as_number(number, base) ? 1 : 0);
}

// $is8bit(aé) -> 1
char *function_is8bit(char *input) {
  if (!*input) return func_empty();
  for (const char *at = input; *at; at++)
    if (static_cast<unsigned char>(*at) & 0x80) return func_integer(at - input);
  return position_result(-1);
}

char *function_isutf8(char *input) {
  if (!*input) return func_empty();
  return func_integer(num_code_points(input));
}
