// Name comparisons and the string helpers around them. The UTF-8 forms walk text with the decoder
// of utf8.h; the table forms are byte-wise, which is what the symbol table and nick lists need.
#include "compare.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "alloc.h"
#include "output.h"
#include "panic.h"
#include "recode.h"
#include "server.h"
#include "utf8.h"

// ---- Case tables --------------------------------------------------------------------------------

// clang-format off
const unsigned char cs_stricmp_table[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

const unsigned char ascii_stricmp_table[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

const unsigned char rfc1459_stricmp_table[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x7F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};
// clang-format on

const unsigned char *const stricmp_tables[3] = {cs_stricmp_table, ascii_stricmp_table,
                                                rfc1459_stricmp_table};

namespace {

// The C runtime's classes, except that 0xFF is never a member: as a signed char it would be EOF.
bool is_space_byte(unsigned char c) {
  return c != 0xFF && isspace(c);
}
bool is_digit_byte(unsigned char c) {
  return c != 0xFF && isdigit(c);
}

int32_t fold(int32_t cp) {
  return cp < 128 ? mkupper_l(cp) : cp;
}

// Decodes the character at str without skipping: its code point, or -1 when the byte at str does
// not begin valid UTF-8; *len is the character's own byte count.
int32_t char_at(const char *str, int *len) {
  *len = 0;
  return next_code_point2(str, len, 0);
}

// Code points in str, bytes that are not UTF-8 skipped.
size_t valid_code_points(const char *str) {
  size_t count = 0;
  int offset = 0;
  while (str && next_code_point2(str, &offset, 1)) {
    str += offset;
    count++;
  }
  return count;
}

// utf8_strnicmp that also says how many bytes of s1 the comparison covered.
int utf8_compare(const char *s1, const char *s2, size_t n, size_t *s1_bytes) {
  const char *start = s1;
  int result = 0;
  while (n > 0) {
    int off1 = 0, off2 = 0;
    int32_t c1 = next_code_point2(s1, &off1, 1);
    int32_t c2 = next_code_point2(s2, &off2, 1);
    if (s1) s1 += off1;
    if (s2) s2 += off2;
    int32_t f1 = fold(c1), f2 = fold(c2);
    if (f1 != f2) {
      result = f1 - f2;
      break;
    }
    if (c1 == 0) break;
    n--;
  }
  if (s1_bytes) *s1_bytes = static_cast<size_t>(s1 - start);
  return result;
}

}  // namespace

// ---- Comparisons --------------------------------------------------------------------------------

int utf8_strnicmp(const char *s1, const char *s2, size_t n) {
  return utf8_compare(s1, s2, n, nullptr);
}

int my_stricmp(const char *s1, const char *s2) {
  return utf8_strnicmp(s1, s2, SIZE_MAX);
}

int my_strnicmp(const char *s1, const char *s2, size_t n) {
  return utf8_strnicmp(s1, s2, n);
}

int ascii_stricmp(const char *s1, const char *s2) {
  return my_stricmp(s1, s2);
}

int ascii_strnicmp(const char *s1, const char *s2, size_t n) {
  return my_strnicmp(s1, s2, n);
}

int alist_stricmp(const char *s1, const char *s2, size_t /*ignored*/) {
  return my_stricmp(s1, s2);
}

std::u32string stricmp_key(const char *s) {
  std::u32string key;
  int offset = 0;
  for (int32_t cp; s && (cp = next_code_point2(s, &offset, 1)); s += offset)
    key += static_cast<char32_t>(fold(cp));
  return key;
}

int my_table_strnicmp(const char *s1, const char *s2, size_t n, int table) {
  const unsigned char *map = stricmp_tables[table];
  const unsigned char *p1 = reinterpret_cast<const unsigned char *>(s1 ? s1 : "");
  const unsigned char *p2 = reinterpret_cast<const unsigned char *>(s2 ? s2 : "");
  if (n == 0) return 0;
  while (*p1 && *p2 && map[*p1] == map[*p2]) {
    p1++;
    p2++;
    if (--n == 0) return 0;
  }
  return map[*p1] - map[*p2];
}

int my_strncmp(const char *s1, const char *s2, size_t n) {
  return my_table_strnicmp(s1, s2, n, 2);
}

int rfc1459_strnicmp(const char *s1, const char *s2, size_t n) {
  return my_table_strnicmp(s1, s2, n, 2);
}

int rfc1459_stricmp(const char *s1, const char *s2) {
  return my_table_strnicmp(s1, s2, SIZE_MAX, 2);
}

int server_strnicmp(const char *s1, const char *s2, size_t n, int servref) {
  if (get_server_stricmp_table(servref) == 1) return rfc1459_strnicmp(s1, s2, n);
  return utf8_strnicmp(s1, s2, n);
}

int vmy_strnicmp(size_t n, const char *str, ...) {
  va_list args;
  va_start(args, str);
  int position = 0;
  int found = 0;
  while (const char *listed = va_arg(args, const char *)) {
    position++;
    if (utf8_strnicmp(listed, str, n) == 0) {
      found = position;
      break;
    }
  }
  va_end(args);
  return found;
}

// ---- Case conversion ----------------------------------------------------------------------------

char *strmap(char *str, int (*func)(int)) {
  if (!str) return str;
  char *pos = str;
  while (*pos) {
    int len;
    int32_t cp = char_at(pos, &len);
    if (cp == -1) {  // not UTF-8: left as it is
      pos++;
      continue;
    }
    if (cp == 0) break;  // an overlong zero ends the text for every reader
    int32_t mapped = func(cp);
    if (mapped != cp) {
      char old_form[8], new_form[8];
      ucs_to_utf8(cp, old_form, sizeof old_form);
      int new_len = ucs_to_utf8(mapped, new_form, sizeof new_form);
      if (new_len == len)
        memcpy(pos, new_form, len);
      else
        yell(
            "The string [%s] contains a character [%s] whose new version [%s] is not the same "
            "length.  I didn't convert it for your safety.",
            str, old_form, new_form);
    }
    pos += len;
  }
  return str;
}

char *upper(char *str) {
  return strmap(str, mkupper_l);
}

char *lower(char *str) {
  return strmap(str, mklower_l);
}

// ---- Search and replacement ---------------------------------------------------------------------

namespace {

// Knuth-Morris-Pratt: fed one symbol at a time, it says when the last symbols fed are the
// pattern, in one pass whatever the pattern (a long one that almost matches everywhere costs no
// more than a short one). After a match it goes on with the overlapping ones; restart() makes the
// next match begin after this one. Requires: a pattern that is not empty.
template <typename Symbol>
class Matcher {
 public:
  explicit Matcher(std::vector<Symbol> pattern)
      : pattern_(std::move(pattern)), fallback_(pattern_.size(), 0) {
    for (size_t k = 1, border = 0; k < pattern_.size(); k++) {
      while (border && pattern_[k] != pattern_[border]) border = fallback_[border - 1];
      if (pattern_[k] == pattern_[border]) border++;
      fallback_[k] = border;
    }
  }
  bool feed(Symbol symbol) {
    while (matched_ && symbol != pattern_[matched_]) matched_ = fallback_[matched_ - 1];
    if (symbol == pattern_[matched_]) matched_++;
    if (matched_ < pattern_.size()) return false;
    matched_ = fallback_[matched_ - 1];
    return true;
  }
  void restart() { matched_ = 0; }
  size_t size() const { return pattern_.size(); }

 private:
  std::vector<Symbol> pattern_;
  std::vector<size_t> fallback_;  // [k]: the length of the longest proper border of pattern[0..k]
  size_t matched_ = 0;
};

// Calls visit(code-point index, first byte, byte after) for every character of haystack where the
// first needle_cps characters of the needle match, folded as utf8_strnicmp folds them; visit
// returns false to stop. Bytes that do not begin valid UTF-8 are skipped on both sides and not
// counted, so that indices are those of real characters; a match's bytes run from its first
// character to the end of its last. With overlapping false a match begins after the one before.
// Requires: needle_cps above 0.
void each_match(const char *haystack, const char *needle, size_t needle_cps, bool overlapping,
                const std::function<bool(size_t, size_t, size_t)> &visit) {
  std::vector<int32_t> pattern;
  int offset = 0;
  for (const char *p = needle; pattern.size() < needle_cps; p += offset)
    pattern.push_back(fold(next_code_point2(p, &offset, 1)));
  Matcher<int32_t> matcher(std::move(pattern));
  std::vector<size_t> starts(needle_cps);  // the first bytes of the last needle_cps characters
  size_t index = 0;
  for (const char *pos = haystack; *pos;) {
    int len;
    int32_t cp = char_at(pos, &len);
    if (cp == -1) {
      pos++;
      continue;
    }
    starts[index % needle_cps] = static_cast<size_t>(pos - haystack);
    pos += len;
    index++;
    if (!matcher.feed(fold(cp))) continue;
    size_t first = index - needle_cps;
    if (!visit(first, starts[first % needle_cps], static_cast<size_t>(pos - haystack))) return;
    if (!overlapping) matcher.restart();
  }
}

bool search_applies(const char *haystack, const char *needle, size_t *needle_cps) {
  if (!haystack || !*haystack || !needle || !*needle) return false;
  *needle_cps = valid_code_points(needle);
  // A needle of stray bytes alone holds no character to look for.
  return *needle_cps > 0 && valid_code_points(haystack) >= *needle_cps;
}

}  // namespace

ssize_t stristr(const char *haystack, const char *needle) {
  size_t needle_cps;
  if (!search_applies(haystack, needle, &needle_cps)) return -1;
  ssize_t found = -1;
  each_match(haystack, needle, needle_cps, true, [&](size_t index, size_t, size_t) {
    found = static_cast<ssize_t>(index);
    return false;
  });
  return found;
}

size_t stricount(const char *haystack, const char *needle) {
  size_t needle_cps;
  if (!search_applies(haystack, needle, &needle_cps)) return 0;
  size_t matches = 0;
  each_match(haystack, needle, needle_cps, true, [&](size_t, size_t, size_t) {
    matches++;
    return true;
  });
  return matches;
}

// Matches are found forwards and the last one kept: the same answer as trying each position from
// the end backwards, without a second decoder for stepping back.
ssize_t rstristr(const char *haystack, const char *needle) {
  size_t needle_cps;
  if (!search_applies(haystack, needle, &needle_cps)) return -1;
  ssize_t found = -1;
  each_match(haystack, needle, needle_cps, true, [&](size_t index, size_t, size_t) {
    found = static_cast<ssize_t>(index);
    return true;
  });
  return found;
}

// A case-insensitive match is tested only where a character begins and skips the bytes that it
// covered in string: a match found across a stray byte must neither swallow the next character's
// bytes nor be replaced a second time one byte later.
char *substitute_string(const char *string, const char *oldstr, const char *newstr,
                        int case_sensitive, int global) {
  size_t old_len = strlen(oldstr);
  size_t string_len = strlen(string);
  size_t new_len = strlen(newstr);
  if (old_len == 0) {
    char *copy = static_cast<char *>(new_malloc(string_len + 1));
    memcpy(copy, string, string_len + 1);
    return copy;
  }

  size_t allocated = (string_len / old_len + 1) * new_len + 2 * string_len;
  char *result = static_cast<char *>(new_malloc(allocated));
  size_t written = 0;
  auto append = [&](const char *bytes, size_t count) {
    // Checked before writing: a result that would overflow is never written past its block.
    if (written + count + 1 > allocated) {
      new_free(&result);
      panic(1, "substitute [%s] with [%s] in [%s] overflows [%ld] chars", oldstr, newstr, string,
            static_cast<long>(allocated));
    }
    memcpy(result + written, bytes, count);
    written += count;
  };

  // The matches, leftmost first, each beginning after the one before; a case-sensitive one may
  // begin anywhere, a case-insensitive one only where a character does.
  int replacements_left = global ? 99999 : 1;
  size_t copied = 0;  // bytes of string dealt with
  auto replace = [&](size_t first, size_t after) {
    append(string + copied, first - copied);
    append(newstr, new_len);
    copied = after;
    return --replacements_left > 0;
  };
  if (case_sensitive == 1) {
    Matcher<char> matcher(std::vector<char>(oldstr, oldstr + old_len));
    for (size_t at = 0; at < string_len; at++) {
      if (!matcher.feed(string[at])) continue;
      if (!replace(at + 1 - old_len, at + 1)) break;
      matcher.restart();
    }
  } else if (size_t old_cps = valid_code_points(oldstr)) {
    each_match(string, oldstr, old_cps, false,
               [&](size_t, size_t first, size_t after) { return replace(first, after); });
  }
  append(string + copied, string_len - copied);
  result[written] = 0;
  return result;
}

// ---- Finding characters by set ------------------------------------------------------------------

namespace {

bool in_set(int32_t cp, const char *set) {
  bool complement = *set == '^';
  if (complement) set++;
  bool member = false;
  int offset = 0;
  while (int32_t member_cp = next_code_point2(set, &offset, 1)) {
    if (member_cp == cp) {
      member = true;
      break;
    }
    set += offset;
  }
  return member != complement;
}

}  // namespace

ssize_t cpindex2(const char *string, const char *set, int howmany, size_t *cpoffset, int *found) {
  *found = 0;
  size_t index = 0;
  int seen = 0;
  for (const char *pos = string; *pos;) {
    int len;
    int32_t cp = char_at(pos, &len);
    if (cp == -1) {
      pos++;
      continue;
    }
    if (cp == 0) break;
    if (in_set(cp, set) && ++seen == howmany) {
      *cpoffset = index;
      *found = 1;
      return pos - string;
    }
    pos += len;
    index++;
  }
  return -1;
}

ssize_t rcpindex2(const char *where, const char *string, const char *set, int howmany,
                  size_t *cpoffset, int *found) {
  *found = 0;
  int seen = 0;
  const char *pos = where;
  while (pos > string) {
    int offset;
    int32_t cp = previous_code_point2(string, pos, &offset);
    if (offset == 0) break;  // nothing valid left before pos
    pos += offset;
    if (in_set(cp, set) && ++seen == howmany) {
      *cpoffset = static_cast<size_t>(count_initial_codepoints(string, pos));
      *found = 1;
      return pos - string;
    }
  }
  return -1;
}

const char *cpindex(const char *string, const char *set, int howmany, size_t *cpoffset) {
  int found;
  ssize_t at = cpindex2(string, set, howmany, cpoffset, &found);
  return found ? string + at : nullptr;
}

char *cpindex(char *string, const char *set, int howmany, size_t *cpoffset) {
  int found;
  ssize_t at = cpindex2(string, set, howmany, cpoffset, &found);
  return found ? string + at : nullptr;
}

const char *rcpindex(const char *where, const char *string, const char *set, int howmany,
                     size_t *cpoffset) {
  int found;
  ssize_t at = rcpindex2(where, string, set, howmany, cpoffset, &found);
  return found ? string + at : nullptr;
}

char *rcpindex(char *where, char *string, const char *set, int howmany, size_t *cpoffset) {
  int found;
  ssize_t at = rcpindex2(where, string, set, howmany, cpoffset, &found);
  return found ? string + at : nullptr;
}

// ---- Predicates ---------------------------------------------------------------------------------

int is_number(const char *str) {
  if (!str) return 0;
  const unsigned char *pos = reinterpret_cast<const unsigned char *>(str);
  while (is_space_byte(*pos)) pos++;
  if (*pos == '-') pos++;
  if (!*pos) return 0;
  for (; *pos; pos++)
    if (!is_digit_byte(*pos)) return 0;
  return 1;
}

int is_real_number(const char *str) {
  if (!str) return 0;
  const unsigned char *pos = reinterpret_cast<const unsigned char *>(str);
  while (is_space_byte(*pos)) pos++;
  if (*pos == '-') pos++;
  if (!*pos) return 0;
  bool seen_point = false;
  for (; is_digit_byte(*pos) || *pos == '.'; pos++) {
    if (*pos == '.') {
      if (seen_point) return 0;
      seen_point = true;
    }
  }
  for (; *pos; pos++)
    if (!is_space_byte(*pos)) return 0;
  return 1;
}

int check_xdigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

namespace {

constexpr size_t kNicknameMax = 30;

// The letters of a nickname run from A to }: the ASCII letters and [ \ ] ^ _ ` { | }.
bool is_nick_char(unsigned char c) {
  return (c >= 'A' && c <= '}') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

char *check_nickname(char *nick, int /*unused*/) {
  if (!nick) return nullptr;
  if (strcmp(nick, "0") == 0) return nick;
  if (*nick == '-' || (*nick >= '0' && *nick <= '9')) return nullptr;
  size_t len = 0;
  while (len < kNicknameMax && is_nick_char(static_cast<unsigned char>(nick[len]))) len++;
  nick[len] = 0;
  return len ? nick : nullptr;
}

int empty(const char *str) {
  return !str || !*str;
}

int is_string_empty(const char *str) {
  if (!str) return 1;
  for (const unsigned char *pos = reinterpret_cast<const unsigned char *>(str); *pos; pos++)
    if (!is_space_byte(*pos)) return 0;
  return 1;
}

// ---- Pointers into strings ----------------------------------------------------------------------

const char *skip_spaces(const char *str) {
  if (!str) return nullptr;
  while (is_space_byte(static_cast<unsigned char>(*str))) str++;
  return str;
}

char *skip_spaces(char *str) {
  return const_cast<char *>(skip_spaces(const_cast<const char *>(str)));
}

const char *endstr(const char *str) {
  return str ? str + strlen(str) : nullptr;
}

char *endstr(char *str) {
  return str ? str + strlen(str) : nullptr;
}

const char *nonull(const char *str) {
  return str ? str : "";
}

char last_char(const char *str) {
  return str && *str ? str[strlen(str) - 1] : 0;
}

// ---- Counting -----------------------------------------------------------------------------------

int charcount(const char *str, char c) {
  int count = 0;
  for (; *str; str++)
    if (*str == c) count++;
  return count;
}

int count_char(const char *str, char c) {
  if (c == 0) return 1;
  int count = 0;
  for (const char *pos = strchr(str, c); pos; pos = strchr(pos + 1, c)) count++;
  return count;
}

size_t streq(const char *s1, const char *s2) {
  size_t count = 0;
  while (s1[count] && s2[count] && s1[count] == s2[count]) count++;
  return count;
}

int end_strcmp(const char *s1, const char *s2, size_t n) {
  size_t len = strlen(s1);
  if (n < len) return strcmp(s1 + len - n, s2);
  return -1;
}

long searchbuf(const char *buf, size_t start, size_t end, char ch) {
  for (size_t at = start; at < end; at++)
    if (buf[at] == ch) return static_cast<long>(at - start);
  return -1;
}

// ---- In-place edits -----------------------------------------------------------------------------

char *chop(char *str, size_t n) {
  if (!str) return str;
  char *pos = str + strlen(str);
  for (; n > 0 && pos > str; n--) {
    int offset;
    previous_code_point2(str, pos, &offset);
    if (offset == 0) {  // only stray bytes remain before pos
      pos = str;
      break;
    }
    pos += offset;
  }
  *pos = 0;
  return str;
}

char *chomp(char *str) {
  if (!str) return str;
  size_t len = strlen(str);
  while (len > 0 && str[len - 1] == '\n') str[--len] = 0;
  return str;
}

char *remove_trailing_spaces(char *str, int honor_backslash) {
  if (!str || !*str) return str;
  char *last = str + strlen(str) - 1;
  char *keep = last;
  while (keep > str && is_space_byte(static_cast<unsigned char>(*keep))) keep--;
  // "foo\ " keeps the escaped blank, which a script means as part of the text.
  if (honor_backslash && keep < last && *keep == '\\') keep++;
  keep[1] = 0;
  return str;
}

char *ov_strcpy(char *dst, const char *src) {
  if (!std::less<const char *>()(dst, src)) return dst;
  size_t len = strlen(src);
  memmove(dst, src, len + 1);
  return dst + len;
}

char *strextend(char *str, char c, int n) {
  char *end = str + strlen(str);
  for (int i = 0; i < n; i++) *end++ = c;
  *end = 0;
  return str;
}

char *strlopencpy(char *dest, size_t size, ...) {
  if (size == 0) return dest;
  va_list args;
  va_start(args, size);
  size_t used = strnlen(dest, size - 1);
  while (const char *next = va_arg(args, const char *)) {
    size_t len = strlen(next);
    size_t room = size - 1 - used;
    size_t take = len < room ? len : room;
    memcpy(dest + used, next, take);
    used += take;
    if (take < len) break;
  }
  dest[used] = 0;
  va_end(args);
  return dest;
}

char *strlpcat(char *dest, size_t size, const char *format, ...) {
  if (size == 0) return dest;
  std::vector<char> formatted(size);
  va_list args;
  va_start(args, format);
  vsnprintf(formatted.data(), size, format, args);
  va_end(args);
  return strlopencpy(dest, size, formatted.data(), static_cast<char *>(nullptr));
}

// ---- UTF-8 helpers ------------------------------------------------------------------------------

int ucs_to_utf8(int cp, char *buf, size_t /*size*/) {
  uint32_t value = static_cast<uint32_t>(cp);
  unsigned char *out = reinterpret_cast<unsigned char *>(buf);
  int len;
  if (value < 0x80) {
    out[0] = value;
    len = 1;
  } else if (value < 0x800) {
    out[0] = 0xC0 | (value >> 6);
    out[1] = 0x80 | (value & 0x3F);
    len = 2;
  } else if (value < 0x10000 && (value < 0xD800 || value > 0xDFFF)) {
    out[0] = 0xE0 | (value >> 12);
    out[1] = 0x80 | ((value >> 6) & 0x3F);
    out[2] = 0x80 | (value & 0x3F);
    len = 3;
  } else {
    out[0] = 0xF0 | ((value >> 18) & 0x07);
    out[1] = 0x80 | ((value >> 12) & 0x3F);
    out[2] = 0x80 | ((value >> 6) & 0x3F);
    out[3] = 0x80 | (value & 0x3F);
    len = 4;
  }
  out[len] = 0;
  return len;
}

int invalid_utf8str(char *str) {
  int bad = 0;
  bool seen_high = false;
  for (char *pos = str; *pos;) {
    if (static_cast<unsigned char>(*pos) < 0x80) {
      pos++;
      continue;
    }
    int len;
    int32_t cp = char_at(pos, &len);
    if (cp == -1) {
      // A character cut off at the very end of otherwise good non-ASCII text is a read that split
      // it; the caller gets the rest with the next read.
      if (bad == 0 && seen_high && partial_code_point(pos) == 1) {
        *pos = 0;
        return 0;
      }
      bad++;
      pos++;
      continue;
    }
    if (cp >= 128) seen_high = true;
    pos += len;
  }
  return bad;
}

int num_code_points(const char *str) {
  const unsigned char *pos = reinterpret_cast<const unsigned char *>(str);
  int count = 0;
  while (*pos) {
    unsigned char lead = *pos;
    int continuations;
    if (lead < 0xC0)  // ASCII, or a continuation byte standing alone
      continuations = 0;
    else if (lead < 0xE0)
      continuations = 1;
    else if (lead < 0xF0)
      continuations = 2;
    else if (lead < 0xF8)
      continuations = 3;
    else if (lead < 0xFC)
      continuations = 4;
    else if (lead < 0xFE)
      continuations = 5;
    else
      return 0;
    for (int i = 1; i <= continuations; i++) {
      if (pos[i] == 0) return 0;
      if ((pos[i] & 0xC0) != 0x80) return -count;
    }
    pos += continuations + 1;
    count++;
  }
  return count;
}

int is_iso2022_jp(const char *str) {
  static const char *const designations[] = {"\x1B$@", "\x1B$B", "\x1B$(D",
                                             "\x1B(B", "\x1B(I", "\x1B(J"};
  if (!str) return 0;
  for (const unsigned char *pos = reinterpret_cast<const unsigned char *>(str); *pos; pos++)
    if (*pos >= 128) return 0;
  if (!strchr(str, '\x1B')) return 0;  // every designation starts with ESC
  for (const char *designation : designations)
    if (strstr(str, designation)) return 1;
  return 0;
}
