// Characters of UTF-8 text, an invalid byte counting as one.
#include "text_chars.h"

#include <cstdint>

#include "utf8.h"

// Measures, skips and splits text one character at a time, stepping by text_char_bytes, which
// gives 0 only at the terminator and at least 1 elsewhere, so the loops advance and end there.
int text_char_bytes(const char *text) {
  if (!*text) return 0;
  int len = 0;
  int32_t cp = next_code_point2(text, &len, 0);
  return cp == -1 || len == 0 ? 1 : len;
}

const char *text_skip_chars(const char *text, size_t n) {
  for (; n > 0 && *text; n--) text += text_char_bytes(text);
  return text;
}

std::vector<std::string> text_split_chars(const char *text) {
  std::vector<std::string> chars;
  while (int len = text_char_bytes(text)) {
    chars.emplace_back(text, len);
    text += len;
  }
  return chars;
}
