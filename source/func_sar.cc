// Search-and-replace and character translation.
#include "func_sar.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "function_args.h"
#include "symbol_table.h"
#include "utf8.h"
#include "words.h"

namespace {

struct SarFlags {
  bool global = false;
  bool case_sensitive = false;
  bool variable = false;  // the text names a variable
};

// Takes the delimiter off *input: the first code point, bytes that are not UTF-8 before it
// skipped. 0 when the input has none.
int32_t take_delimiter(char **input) {
  int offset = 0;
  int32_t delimiter = next_code_point2(*input, &offset, 1);
  *input += offset;
  return delimiter;
}

// Takes the flags and the delimiter off *input.
int32_t take_flags(char **input, SarFlags *flags) {
  for (;; ++*input) {
    if (**input == 'g')
      flags->global = true;
    else if (**input == 'c')
      flags->case_sensitive = true;
    else if (**input == 'i')
      flags->case_sensitive = false;
    else if (**input == 'r')
      flags->variable = true;
    else
      break;
  }
  return take_delimiter(input);
}

// Cuts the next piece off *rest at the delimiter; false when the delimiter was not there (the
// piece is then the rest of the text).
bool cut_piece(char **rest, int32_t delimiter, char **piece) {
  *piece = next_in_div_list(*rest, rest, delimiter);
  return *rest != endstr(*piece);
}

// The text to work on: the piece itself, or with the r flag the value of the variable it names
// (a new string either way).
char *subject_text(const char *piece, const SarFlags &flags) {
  return flags.variable ? get_variable_with_args(piece, nullptr) : func_result(piece);
}

// The result, stored back into the variable with the r flag.
char *finish(char *text, const char *piece, const SarFlags &flags) {
  if (flags.variable) add_var_alias(piece, text, 0);
  return text;
}

char *replace(char *text, const char *search, const char *replacement, const SarFlags &flags) {
  char *replaced =
      substitute_string(text, search, replacement, flags.case_sensitive ? 1 : 0, flags.global);
  new_free(&text);
  return replaced;
}

// The valid code points of text.
std::vector<int32_t> code_points(const char *text) {
  std::vector<int32_t> points;
  int offset = 0;
  for (; int32_t cp = next_code_point2(text, &offset, 1); text += offset) points.push_back(cp);
  return points;
}

}  // namespace

// $sar(g/a/b/banana) -> bbnbnb
char *function_sar(char *input) {
  SarFlags flags;
  int32_t delimiter = take_flags(&input, &flags);
  if (!delimiter) return func_empty();
  char *search, *replacement;
  cut_piece(&input, delimiter, &search);
  cut_piece(&input, delimiter, &replacement);
  if (!*search || !*input) return func_empty();
  char *text = subject_text(input, flags);
  return finish(replace(text, search, replacement, flags), input, flags);
}

// $msar(g/a/1/b/2/abab) -> 1212
char *function_msar(char *input) {
  SarFlags flags;
  int32_t delimiter = take_flags(&input, &flags);
  if (!delimiter) return func_empty();
  char delimiter_bytes[8] = {};
  ucs_to_utf8(delimiter, delimiter_bytes, sizeof delimiter_bytes);
  char *last = nullptr;
  for (char *at = input; (at = strstr(at, delimiter_bytes)); at++) last = at;
  if (!last) return func_empty();
  *last = 0;
  const char *piece = last + strlen(delimiter_bytes);

  char *text = subject_text(piece, flags);
  char *pairs = input;
  while (*pairs) {
    char *search, *replacement;
    cut_piece(&pairs, delimiter, &search);
    if (!*search) break;
    cut_piece(&pairs, delimiter, &replacement);
    text = replace(text, search, replacement, flags);
  }
  return finish(text, piece, flags);
}

// $tr(/abc/xyz/aabbcc) -> xxyyzz, $tr(/abc/x/abcd) -> xxxd
char *function_translate(char *input) {
  int32_t delimiter = take_delimiter(&input);
  char *from, *to;
  if (!delimiter || !cut_piece(&input, delimiter, &from) || !cut_piece(&input, delimiter, &to))
    return func_empty();
  std::vector<int32_t> from_points = code_points(from), to_points = code_points(to);
  std::string out;
  for (int32_t cp : code_points(input)) {
    int32_t mapped = cp;
    for (size_t i = 0; i < from_points.size() && !to_points.empty(); i++) {
      if (from_points[i] != cp) continue;
      mapped = i < to_points.size() ? to_points[i] : to_points.back();
      break;
    }
    char bytes[8];
    int length = ucs_to_utf8(mapped, bytes, sizeof bytes);
    out.append(bytes, static_cast<size_t>(length));
  }
  return func_result(out.c_str());
}
