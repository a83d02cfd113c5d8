// Display-width functions.
#include "func_width.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "alloc.h"
#include "display_line.h"
#include "fit_width.h"
#include "function_args.h"
#include "linebreak.h"
#include "utf8.h"

namespace {

// Justification codes of fix_string_width.
constexpr int kKeepStart = -1;
constexpr int kCentre = 0;
constexpr int kKeepEnd = 1;

int display_width(const char *text) {
  // The normalized text is a separate allocation that has to be released once it is measured.
  char *plain = new_normalize_string(text, 2, kMangleNormalize);
  int width = output_with_count(plain, 0, 0);
  new_free(&plain);
  return width;
}

// The fill code point of a $pad() or $fix_width() word and its UTF-8 length; a blank for a byte
// that is not UTF-8.
int32_t fill_char(const char *word, int *bytes) {
  int len = 0;
  int32_t cp = next_code_point2(word, &len, 0);
  // Zero is handled like an invalid byte. The length of 1 set here also gives fill_fits a nonzero
  // divisor.
  if (cp <= 0) {
    *bytes = 1;
    return ' ';
  }
  *bytes = len;
  return cp;
}

// Whether columns of a fill of fill_bytes bytes each stay within the result bound.
bool fill_fits(uintmax_t columns, int fill_bytes) {
  // Dividing the limit avoids an overflow in columns * fill_bytes.
  return columns <= kMaxFunctionResultBytes / static_cast<unsigned>(fill_bytes);
}

}  // namespace

// $printlen(^C4abc) -> 3
char *function_printlen(char *input) {
  return func_integer(display_width(input));
}

// $center(10 abc) -> "   abc"
char *function_center(char *input) {
  if (!*input) return func_empty();
  intmax_t width = next_func_integer(&input);
  int text_width = display_width(input);
  // Text that already fills the width is returned unchanged; past this point the difference is
  // positive and can be made unsigned.
  if (width <= text_width) return func_result(input);
  // Only the left side gets blanks, half the difference rounded down: (10 - 3) / 2 = 3.
  uintmax_t blanks = static_cast<uintmax_t>(width - text_width) / 2;
  if (blanks > kMaxFunctionResultBytes) return func_empty();
  std::string centred(blanks, ' ');
  centred += input;
  return func_result(centred.c_str());
}

// $pad(5 . ab) -> ab..., $pad(-5 . ab) -> ...ab
char *function_pad(char *input) {
  intmax_t width = next_func_integer(&input);
  char *fill_word = next_func_qword(&input);
  if (!fill_word) return func_empty();
  if (width == 0) return func_result(input);
  // The magnitude is taken in unsigned arithmetic, since negating the smallest intmax_t would
  // overflow.
  uintmax_t columns = width < 0 ? -static_cast<uintmax_t>(width) : width;
  int fill_bytes;
  int32_t fill = fill_char(fill_word, &fill_bytes);
  // This has to come before columns is narrowed to int in the call below.
  if (!fill_fits(columns, fill_bytes)) return func_empty();
  // The sign of the width chooses the justification: positive puts the fill after the text,
  // negative before it.
  return fix_string_width(input, width > 0 ? kKeepStart : kKeepEnd, fill, static_cast<int>(columns),
                          0);
}

// $fix_width(5 r . ab) -> ...ab
char *function_fix_width(char *input) {
  bool found;
  intmax_t width = next_func_integer(&input, &found);
  // Each argument is read only if the one before it was found, so a null fill_word stands for a
  // missing width, justification or fill.
  char *justify_word = found ? next_func_word(&input) : nullptr;
  char *fill_word = justify_word ? next_func_qword(&input) : nullptr;
  if (!fill_word || width < 0) return func_empty();
  int justify;
  // Only the first letter counts, in either case, so "Right" works like "r".
  switch (tolower(static_cast<unsigned char>(*justify_word))) {
    case 'l':
      justify = kKeepStart;
      break;
    case 'c':
      justify = kCentre;
      break;
    case 'r':
      justify = kKeepEnd;
      break;
    default:
      return func_empty();
  }
  int fill_bytes;
  int32_t fill = fill_char(fill_word, &fill_bytes);
  if (!fill_fits(static_cast<uintmax_t>(width), fill_bytes)) return func_empty();
  return fix_string_width(input, justify, fill, static_cast<int>(width), 1);
}

// $leftpc(5 hello world) -> hello
char *function_leftpc(char *input) {
  intmax_t width = next_func_integer(&input);
  if (width < 0 || !*input) return func_empty();
  // Without this limit, a larger width could turn negative in the cast to int.
  if (width > INT32_MAX) width = INT32_MAX;
  char *normal = new_normalize_string(input, 0, kMangleNormalize);
  int lines = 1;
  char **broken = prepare_display(-1, normal, static_cast<int>(width), &lines, 0);
  // Only the first of the broken lines is used. It is converted back before normal is released.
  char *first = broken && broken[0] ? denormalize_string(broken[0]) : func_empty();
  new_free(&normal);
  return first;
}
