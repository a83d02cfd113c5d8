// UTF-8 stepping and column widths. Decoding is deliberately lax (no overlong, surrogate or range
// checks) because text reaches here already recoded; what matters is that stepping never reads past
// the terminating zero and that forward and backward steps agree on character boundaries.
#include "utf8.h"

#include "combining.h"

namespace {

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

bool in_combining_table(int32_t ucs) {
  int lo = 0;
  int hi = kCombiningCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (ucs > combining[mid].last)
      lo = mid + 1;
    else if (ucs < combining[mid].first)
      hi = mid - 1;
    else
      return true;
  }
  return false;
}

struct WideRange {
  int32_t first;
  int32_t last;
};

// East Asian wide and fullwidth blocks, plus the pictograph and emoji blocks that terminals draw
// two cells wide.
constexpr WideRange kWide[] = {
    {0x1100, 0x115F},   {0x2329, 0x232A},   {0x2E80, 0x303E},   {0x3040, 0xA4CF}, {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F6FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Decodes one well-formed sequence at s, never reading past a zero byte. Returns the code point and
// its length in *len, or -1 when the bytes at s do not form a sequence.
int32_t decode_one(const unsigned char *s, int *len) {
  unsigned c0 = s[0];
  if (c0 < 0x80) {
    *len = 1;
    return static_cast<int32_t>(c0);
  }
  if ((c0 & 0xE0) == 0xC0 && is_continuation(s[1])) {
    *len = 2;
    return static_cast<int32_t>(((c0 & 0x1F) << 6) | (s[1] & 0x3F));
  }
  if ((c0 & 0xF0) == 0xE0 && is_continuation(s[1]) && is_continuation(s[2])) {
    *len = 3;
    return static_cast<int32_t>(((c0 & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
  }
  if ((c0 & 0xF8) == 0xF0 && is_continuation(s[1]) && is_continuation(s[2]) &&
      is_continuation(s[3])) {
    *len = 4;
    return static_cast<int32_t>(((c0 & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) |
                                (s[3] & 0x3F));
  }
  return -1;
}

int column_sum(const char *str, int control_width) {
  int columns = 0;
  int offset = 0;
  while (int32_t ucs = next_code_point2(str, &offset, 1)) {
    int width = codepoint_numcolumns(ucs);
    columns += width < 0 ? control_width : width;
    str += offset;
  }
  return columns;
}

}  // namespace

int codepoint_numcolumns(int32_t ucs) {
  if (ucs == 0) return 0;
  if (ucs < 32 || (ucs >= 0x7F && ucs <= 0x9F)) return -1;
  if (ucs < 0x300) return 1;
  // The table comes first so that marks inside wide blocks (U+302A, U+3099) stay zero-width.
  if (ucs <= 0xE01EF && in_combining_table(ucs)) return 0;
  for (const WideRange &range : kWide)
    if (ucs >= range.first && ucs <= range.last) return 2;
  return 1;
}

int32_t next_code_point2(const char *str, int *offset, int skip_invalid) {
  if (!str) return 0;
  const auto *start = reinterpret_cast<const unsigned char *>(str);
  const unsigned char *at = start;
  for (;;) {
    if (*at == 0) {
      // Reached only at the start, or after skipped bytes, which the offset then covers.
      *offset = static_cast<int>(at - start);
      return 0;
    }
    int len = 0;
    int32_t ucs = decode_one(at, &len);
    if (ucs >= 0) {
      *offset = static_cast<int>(at + len - start);
      return ucs;
    }
    if (!skip_invalid) {
      *offset = 0;
      return -1;
    }
    ++at;
  }
}

int32_t previous_code_point2(const char *start, const char *pos, int *offset) {
  const char *at = pos;
  for (;;) {
    if (at == start) {
      *offset = 0;
      return 0;
    }
    if (!is_continuation(static_cast<unsigned char>(*at))) --at;
    while (at > start && is_continuation(static_cast<unsigned char>(*at))) --at;
    int len = 0;
    int32_t ucs = next_code_point2(at, &len, 0);
    if (ucs != -1) {
      *offset = static_cast<int>(at - pos);
      return ucs;
    }
  }
}

int partial_code_point(const char *str) {
  const auto *s = reinterpret_cast<const unsigned char *>(str);
  unsigned c0 = s[0];
  if (c0 < 0x80) return 0;
  int needed;  // continuation bytes the lead byte calls for
  if ((c0 & 0xE0) == 0xC0)
    needed = 1;
  else if ((c0 & 0xF0) == 0xE0)
    needed = 2;
  else if ((c0 & 0xF8) == 0xF0)
    needed = 3;
  else
    return -1;
  for (int i = 1; i <= needed; ++i) {
    if (s[i] == 0) return 1;
    if (!is_continuation(s[i])) return -1;
  }
  return 0;
}

int32_t grab_codepoint(const char *str) {
  int offset = 0;
  return next_code_point2(str, &offset, 1);
}

int quick_display_column_count(const char *str) {
  return column_sum(str, 0);
}

int input_column_count(const char *str) {
  return column_sum(str, 1);
}

int count_initial_codepoints(const char *str, const char *p) {
  int count = 0;
  while (str < p) {
    int offset = 0;
    int32_t ucs = next_code_point2(str, &offset, 0);
    if (ucs == 0) break;
    if (ucs < 0) {
      ++str;
      continue;
    }
    ++count;
    str += offset;
  }
  return count;
}

int quick_code_point_count(const char *str) {
  int count = 0;
  for (; *str; ++str)
    if (!is_continuation(static_cast<unsigned char>(*str))) ++count;
  return count;
}

int quick_code_point_index(const char *str, const char *loc) {
  int count = 0;
  for (; str < loc && *str; ++str)
    if (!is_continuation(static_cast<unsigned char>(*str))) ++count;
  return count;
}

size_t utf8_cut_length(const char *text, size_t len, size_t limit) {
  if (len <= limit) return len;
  const auto *bytes = reinterpret_cast<const unsigned char *>(text);
  size_t start = limit;
  while (start > 0 && limit - start < 3 && (bytes[start] & 0xC0) == 0x80) start--;
  if (start == limit) return limit;
  unsigned char lead = bytes[start];
  size_t seq = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (lead < 0xC0 || lead >= 0xF8) return limit;
  // A lead byte whose sequence ends at or before the limit means the bytes after it were not its
  // continuation: not UTF-8, keep the byte cut.
  return start + seq > limit ? start : limit;
}
