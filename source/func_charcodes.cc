// Characters to and from their codes.
#include "func_charcodes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "function_args.h"
#include "numbers.h"
#include "transform.h"
#include "utf8.h"

namespace {

constexpr int32_t kMaxCodePoint = 0x10FFFF;

// The bytes that the code words of $chr() (any_byte false) or $chrq() (true) stand for.
std::string bytes_of_codes(char *input, bool any_byte) {
  std::string bytes;
  while (char *word = next_func_word(&input)) {
    if (word[0] == 'U' && word[1] == '+') {
      long cp = strtol(word + 2, nullptr, 16);
      // Surrogates are no characters: UTF-8 has no form for them.
      if (cp < 0 || cp > kMaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF)) continue;
      char utf8[8];
      int length = cp ? ucs_to_utf8(static_cast<int>(cp), utf8, sizeof utf8) : 1;
      if (!cp) utf8[0] = 0;
      bytes.append(utf8, static_cast<size_t>(length));
      continue;
    }
    long value = my_atol(word);
    if (any_byte || (value >= 0 && value <= 255)) bytes += static_cast<char>(value & 0xFF);
  }
  return bytes;
}

// The byte values of length bytes at text, blank-separated.
char *byte_values(const char *text, size_t length) {
  std::string values;
  for (size_t i = 0; i < length; i++) {
    if (i) values += ' ';
    values += std::to_string(static_cast<unsigned char>(text[i]));
  }
  return func_result(values.c_str());
}

}  // namespace

// $chr(72 105) -> Hi; a byte 0 ends the text, as the string ends there.
char *function_chr(char *input) {
  return func_result(bytes_of_codes(input, false).c_str());
}

char *function_chrq(char *input) {
  std::string bytes = bytes_of_codes(input, true);
  if (bytes.empty()) return func_empty();
  size_t length;
  char *quoted = transform_string_dyn("+CTCP", bytes.data(), bytes.size(), &length);
  return quoted ? quoted : func_empty();
}

// $ascii(Hi) -> 72 105
char *function_ascii(char *input) {
  return byte_values(input, strlen(input));
}

char *function_asciiq(char *input) {
  if (!*input) return func_empty();
  size_t length;
  char *bytes = transform_string_dyn("-CTCP", input, strlen(input), &length);
  if (!bytes) return func_empty();
  char *values = byte_values(bytes, strnlen(bytes, length));
  new_free(&bytes);
  return values;
}

// $unicode(aé) -> U+0061 U+00E9
char *function_unicode(char *input) {
  std::string points;
  int offset = 0;
  for (const char *at = input; int32_t cp = next_code_point2(at, &offset, 1); at += offset) {
    char code[16];
    snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    if (!points.empty()) points += ' ';
    points += code;
  }
  return func_result(points.c_str());
}
