// The colour and attribute functions.
#include "func_cparse.h"

#include <cstring>
#include <string>

#include "alloc.h"
#include "display_line.h"
#include "expand.h"
#include "function_args.h"

namespace {

constexpr char kColour = 0x03;    // ^C
constexpr char kBlink = 0x06;     // ^F
constexpr char kAllOff = 0x0F;    // ^O
constexpr char kReverse = 0x16;   // ^V
constexpr char kExtended = 0x18;  // ^X

// The colour codes: "%" and the letter or digit, and the text after the ^C.
struct ColourCode {
  char code;
  const char *colour;
};
// clang-format off
constexpr ColourCode kColourCodes[] = {
    {'k', "30"}, {'r', "31"}, {'g', "32"}, {'y', "33"}, {'b', "34"}, {'m', "35"}, {'p', "35"},
    {'c', "36"}, {'w', "37"},
    {'K', "50"}, {'R', "51"}, {'G', "52"}, {'Y', "53"}, {'B', "54"}, {'M', "55"}, {'P', "55"},
    {'C', "56"}, {'W', "57"},
    {'0', ",40"}, {'1', ",41"}, {'2', ",42"}, {'3', ",43"}, {'4', ",44"}, {'5', ",45"},
    {'6', ",46"}, {'7', ",47"},
};
// clang-format on

const char *colour_code(char code) {
  for (const ColourCode &row : kColourCodes)
    if (row.code == code) return row.colour;
  return nullptr;
}

// The format with its codes replaced; *reset_wanted is cleared by %N.
std::string replace_codes(const char *format, bool *reset_wanted) {
  std::string out;
  for (const char *at = format; *at; at++) {
    if (*at != '%' || !at[1]) {
      out += *at;
      continue;
    }
    char code = *++at;
    if (const char *colour = colour_code(code)) {
      out += kColour;
      out += colour;
    } else if (code == 'F') {
      out += kBlink;
    } else if (code == 'X') {
      out += kExtended;
    } else if (code == 'n') {
      out += kColour;
      out += "-1";
      out += kAllOff;
    } else if (code == 'N') {
      *reset_wanted = false;
    } else if (code == '%') {
      out += '%';
    } else {
      out += '%';
      out += code;
    }
  }
  return out;
}

// The text normalised into control characters under mangle; "" when nothing is left.
char *normalized(const char *text, int mangle) {
  return new_normalize_string(text, 1, mangle);
}

}  // namespace

// $cparse(%rred%n) -> ^C31 red ^C-1 ^O ^C-1
char *function_cparse(char *input) {
  char *format = input;
  char *arguments = nullptr;
  if (*input == '"') {
    format = next_func_qword(&input);
    arguments = input;
  }
  bool reset_wanted = true;
  std::string out = replace_codes(format ? format : "", &reset_wanted);
  if (reset_wanted) out += std::string(1, kColour) + "-1";
  if (!arguments) return func_result(out.c_str());
  return expand_alias(out.c_str(), arguments);
}

char *function_stripansi(char *input) {
  char *result = func_result(input);
  for (char *at = result; *at; at++)
    if (*at >= 0x0E && *at <= 0x1F && *at != kAllOff && *at != kReverse) *at += 0x40;
  return result;
}

char *function_stripansicodes(char *input) {
  return normalized(input, kMangleNormalize);
}

char *function_stripc(char *input) {
  return normalized(input, kMangleColor);
}

// $stripcrap(COLOR,BOLD text)
char *function_stripcrap(char *input) {
  char *keywords = next_func_word(&input);
  if (!keywords) return func_empty();
  return normalized(input, parse_mangle(keywords, 0, nullptr));
}

char *function_nohighlight(char *input) {
  static const char kShown[] = {0x02, 0x03, 0x05, 0x06, 0x0F, 0x16, 0x18, 0x1B, 0x1F, 0};
  std::string out;
  for (const char *at = input; *at; at++) {
    if (strchr(kShown, *at)) {
      out += kReverse;
      out += static_cast<char>(*at + 0x40);
      out += kReverse;
    } else {
      out += *at;
    }
  }
  return func_result(out.c_str());
}
