// Number bases and decimal rounding.
#include "func_bases.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "function_args.h"
#include "functions.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr intmax_t kMaxBase = 36;
constexpr int64_t kMaxHexDigits = 100;

// The digits of value in base, most significant first; "0" for 0.
std::string digits_in_base(uintmax_t value, unsigned base) {
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value % base]);
    value /= base;
  } while (value);
  return digits;
}

// A new string: text without its leading blanks. Frees text.
char *without_leading_blanks(char *text) {
  char *result = func_result(skip_spaces(text));
  new_free(&text);
  return result;
}

}  // namespace

// $tobase(16 255) -> FF, $tobase(2 -5) -> -101
char *function_tobase(char *input) {
  intmax_t base = next_func_integer(&input);
  bool negative = *input == '-';
  if (negative) input++;
  char *word = next_func_word(&input);
  if (base < 2 || base > kMaxBase || !word) return func_empty();
  intmax_t value = strtoimax(word, nullptr, 0);
  if (value < 0) return func_empty();
  std::string text = (negative && value ? "-" : "") +
                     digits_in_base(static_cast<uintmax_t>(value), static_cast<unsigned>(base));
  return func_result(text.c_str());
}

// $strtol(16 ff) -> 255
char *function_strtol(char *input) {
  intmax_t base = next_func_integer(&input);
  char *word = next_func_word(&input);
  if (!word || base == 1 || base < 0 || base > kMaxBase) return func_empty();
  return func_integer(strtoimax(word, nullptr, static_cast<int>(base)));
}

// $hex(4 255) -> 00FF, $hex(2 4096) -> 10, $hex({"digits":2,"value":10}) -> 0A
char *function_hex(char *input) {
  int64_t digits = 0, value = 0;
  char *text = skip_spaces(input);
  if (*text == '{') {
    kwargs descriptors[] = {{"digits", kKwargInteger, &digits, 1},
                            {"value", kKwargInteger, &value, 1},
                            {nullptr, 0, nullptr, 0}};
    if (parse_kwargs(descriptors, text) < 0) return func_empty();
  } else {
    bool found;
    digits = next_func_integer(&text);
    value = next_func_integer(&text, &found);
    if (!found) return func_empty();
  }
  if (digits < 1 || digits > kMaxHexDigits) return func_empty();
  char buffer[kMaxHexDigits + 1];
  int width = static_cast<int>(digits);
  snprintf(buffer, static_cast<size_t>(digits) + 1, "%*.*jX", width, width,
           static_cast<uintmax_t>(value));
  return func_result(buffer);
}

// $trunc(2 3.14159) -> 3.14, $trunc(-2 1234) -> 1200
char *function_truncate(char *input) {
  intmax_t places = next_func_integer(&input);
  char *word = next_func_word(&input);
  if (!word) return func_empty();
  uintmax_t precision = places < 0 ? -static_cast<uintmax_t>(places) - 1 : places;
  if (precision > kMaxFunctionResultBytes) return func_empty();
  double number = atof(word);
  if (places >= 0)
    return without_leading_blanks(
        malloc_sprintf(nullptr, "%10.*f", static_cast<int>(precision), number));

  char *rounded = malloc_sprintf(nullptr, "%.*e", static_cast<int>(precision), number);
  auto single = static_cast<float>(atof(rounded));
  new_free(&rounded);
  char *text = malloc_sprintf(nullptr, "%f", static_cast<double>(single));
  char *end = endstr(text);
  while (end > text && end[-1] == '0') *--end = 0;
  if (end > text && end[-1] == '.') *--end = 0;
  return without_leading_blanks(text);
}
