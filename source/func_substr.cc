// Case, length and substrings by character position.
#include "func_substr.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compare.h"
#include "function_args.h"
#include "numbers.h"
#include "text_chars.h"
#include "utf8.h"

namespace {

// The characters of text from index first, count of them (to the end when fewer remain).
char *char_range(const char *text, size_t first, size_t count) {
  // Both ends are found by stepping over whole characters, so a multi-byte character is never cut
  // in two. The second step starts at begin, which makes count relative to first.
  const char *begin = text_skip_chars(text, first);
  const char *end = text_skip_chars(begin, count);
  return func_result(std::string(begin, end).c_str());
}

}  // namespace

// ---- Case and length ----------------------------------------------------------------------------

char *function_toupper(char *input) {
  return upper(func_result(input));
}

char *function_tolower(char *input) {
  return lower(func_result(input));
}

char *function_strlen(char *input) {
  return func_integer(quick_code_point_count(input));
}

char *function_reverse(char *input) {
  // Splitting first keeps the bytes of each character in order while the characters swap places:
  // "hé" gives "éh".
  std::vector<std::string> chars = text_split_chars(input);
  std::string reversed;
  for (auto ch = chars.rbegin(); ch != chars.rend(); ++ch) reversed += *ch;
  return func_result(reversed.c_str());
}

// ---- Substrings ---------------------------------------------------------------------------------

// $left(2 héllo) -> hé
char *function_left(char *input) {
  // Reading the number moves input past it, so what remains is the text.
  intmax_t count = next_func_integer(&input);
  const char *text = input;
  // Refusing counts below 1 here also keeps a negative one from becoming huge in the cast to
  // size_t.
  if (count < 1 || !*text) return func_empty();
  return char_range(text, 0, static_cast<size_t>(count));
}

// $right(3 héllo) -> llo
char *function_right(char *input) {
  intmax_t count = next_func_integer(&input);
  const char *text = input;
  if (count < 1) return func_empty();
  size_t length = text_split_chars(text).size();
  // keep never exceeds length, so length - keep cannot wrap. $right(3 héllo) has length 5, keeps 3
  // and starts at 2; a count of 9 keeps 5 and starts at 0.
  size_t keep = static_cast<uintmax_t>(count) < length ? static_cast<size_t>(count) : length;
  return char_range(text, length - keep, keep);
}

// $mid(1 3 héllo) -> éll
char *function_mid(char *input) {
  intmax_t start = next_func_integer(&input);
  intmax_t count = next_func_integer(&input);
  const char *text = input;
  if (count < 1 || start < 0) return func_empty();
  // A start equal to the length passes and gives an empty range; only a larger one returns here.
  if (static_cast<uintmax_t>(start) > text_split_chars(text).size()) return func_empty();
  return char_range(text, static_cast<size_t>(start), static_cast<size_t>(count));
}

// $rest(2 abcd) -> cd, $rest(-2 abcd) -> cd, $rest(abc) -> bc
char *function_rest(char *input) {
  char *after = input;
  long count = parse_number(&after);
  // The number is a count only when something was parsed and a space follows it. Otherwise the
  // whole input is the text and loses its first character: $rest(2abcd) gives "abcd".
  if (after != input && isspace(static_cast<unsigned char>(*after))) {
    const char *text = skip_spaces(after);
    size_t length = text_split_chars(text).size();
    // Converting to unsigned before negating keeps the smallest long from overflowing.
    uintmax_t magnitude = count < 0 ? -static_cast<uintmax_t>(count) : count;
    if (count == 0) return func_result(text);
    // Dropping at least as many characters as there are leaves nothing, and the subtraction below
    // depends on this test.
    if (magnitude >= length) return func_empty();
    if (count > 0) return char_range(text, magnitude, length);
    // A negative count keeps that many characters from the end: for -2 and "abcd" the range starts
    // at 4 - 2 = 2.
    return char_range(text, length - magnitude, magnitude);
  }
  if (text_split_chars(input).size() < 2) return func_empty();
  return func_result(text_skip_chars(input, 1));
}

// $chop(2 abcd) -> ab, $chop(abc) -> ab, $chop(0 abc) -> "0 ab"
char *function_chop(char *input) {
  long count = my_atol(input);
  char *text = input;
  // Zero stands for "no count given", whether the input starts with text or with a typed 0, so the
  // first word stays and one character is chopped. A negative count is removed from the text, but
  // nothing is chopped.
  if (count != 0) {
    next_func_word(&text);
  } else {
    count = 1;
  }
  char *result = func_result(text);
  if (count > 0) chop(result, static_cast<size_t>(count));
  return result;
}

// $insert(1 X abc) -> aXbc
char *function_insert(char *input) {
  intmax_t position = next_func_integer(&input);
  char *word = next_func_qword(&input);
  if (!word) return func_empty();
  const char *text = input;
  // A position of 0 or less leaves this at the start, and one past the end stops at the
  // terminator, so the word is then put in front or appended.
  const char *at = text;
  // Before character n means after any stray bytes that precede it.
  for (intmax_t i = 0; i < position && *at; i++) {
    int offset = 0;
    next_code_point2(at, &offset, 1);
    at += offset;
    while (*at && next_code_point2(at, &offset, 0) == -1) at++;
  }
  std::string result(text, at);
  result += word;
  result += at;
  return func_result(result.c_str());
}

// $repeat(3 ab) -> ababab; $repeat(2  x) repeats " x".
char *function_repeat(char *input) {
  char *text;
  unsigned long count = strtoul(input, &text, 10);
  // Only one separator is skipped; further blanks belong to the text to repeat.
  if (*text) text++;
  // Testing the value as an int refuses "-1" too, which strtoul returns as a huge unsigned number.
  if (static_cast<int>(count) < 1) return func_empty();
  size_t length = strlen(text);
  if (!length) return func_empty();
  // Dividing the limit avoids an overflow in count * length; length is known to be nonzero here.
  if (count > kMaxFunctionResultBytes / length) return func_empty();
  std::string result;
  result.reserve(count * length);
  for (unsigned long i = 0; i < count; i++) result += text;
  return func_result(result.c_str());
}
