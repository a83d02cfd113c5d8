// Wildcard matching with specificity scores.
#include "wildcard.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "output.h"
#include "utf8.h"
#include "words.h"
#include "xdebug.h"

int total_explicit = 0;

namespace {

// A match that takes more steps than this is taken to be runaway backtracking.
constexpr int kMaxMatchSteps = 100000;
// The longest pattern an alternative is expanded into.
constexpr size_t kMaxExpandedPattern = 2048;
// The most patterns one match expands its "\[...\]" groups into: each group multiplies the
// patterns of the others, so a few dozen groups would be tried for ever.
constexpr int kMaxExpandedPatterns = 1000;

bool match_space(const char *pos) {
  auto byte = static_cast<unsigned char>(*pos);
  return byte != 0xFF && isspace(byte);
}

// Characters are UTF-8 code points; a byte that is not UTF-8 counts as one character, so that
// single-byte text still folds through the locale.
int char_len(const char *pos) {
  int len;
  if (next_code_point2(pos, &len, 0) == -1 || len == 0) return 1;
  return len;
}

// Whether the characters at pattern and string are the same, each `len` bytes long. Single bytes
// fold through `fold`; 0xFF only ever equals itself.
bool same_char(const char *pattern, int plen, const char *string, int slen, int (*fold)(int)) {
  if (plen != slen) return false;
  if (plen > 1) return memcmp(pattern, string, plen) == 0;
  auto p = static_cast<unsigned char>(*pattern);
  auto s = static_cast<unsigned char>(*string);
  if (p == 0xFF || s == 0xFF) return p == s;
  return fold(p) == fold(s);
}

bool is_wild(char c) {
  return c == '*' || c == '%';
}

// Skips a run of '*' and '%' at pos; returns the wildcard the run acts as.
char wildcard_run(const char **pos) {
  char kind = '%';
  for (; is_wild(**pos); (*pos)++)
    if (**pos == '*') kind = '*';
  return kind;
}

bool has_space(const char *str) {
  for (; *str; str++)
    if (match_space(str)) return true;
  return false;
}

int fold_lower(int c) {
  return tolower(c);
}
int fold_ascii_upper(int c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Where "\[" ... "\]" sit in pattern: the offsets of the two backslashes. False when there is no
// "\[" or it never closes.
bool find_alternatives(const char *pattern, size_t *open, size_t *close) {
  const char *pos = pattern;
  for (; *pos; pos++) {
    if (*pos != '\\') continue;
    if (pos[1] == '[') break;
    if (pos[1]) pos++;
  }
  if (!*pos) return false;
  *open = pos - pattern;
  int depth = 1;
  for (pos += 2; *pos; pos++) {
    if (*pos != '\\') continue;
    if (pos[1] == '[') {
      depth++;
    } else if (pos[1] == ']' && --depth == 0) {
      *close = pos - pattern;
      return true;
    }
    if (pos[1]) pos++;
  }
  return false;
}

int match_whole(const char *pattern, const char *string) {
  if (x_debug & kXdebugRegex) return old_match(pattern, string) ? total_explicit + 1 : 0;
  return new_match(pattern, string);
}

// The literal characters of the rest of pattern matched by string, -1 for no match. Recursion
// happens only at wildcards, one level per wildcard run.
int old_match_from(const char *pattern, const char *string) {
  int literals = 0;
  while (*pattern) {
    if (is_wild(*pattern)) {
      char kind = wildcard_run(&pattern);
      for (const char *from = string;; from += char_len(from)) {
        int rest = old_match_from(pattern, from);
        if (rest >= 0) return literals + rest;
        if (!*from || (kind == '%' && match_space(from))) return -1;
      }
    }
    if (*pattern == '?') {
      if (!*string) return -1;
      pattern++;
      string += char_len(string);
      continue;
    }
    if (*pattern == '\\' && !*++pattern) return -1;
    int plen = char_len(pattern);
    if (!*string) return -1;
    int slen = char_len(string);
    if (!same_char(pattern, plen, string, slen, fold_ascii_upper)) return -1;
    literals++;
    pattern += plen;
    string += slen;
  }
  return *string ? -1 : literals;
}

}  // namespace

int new_match(const char *pattern, const char *string) {
  bool trace = (x_debug & kXdebugRegexDebug) != 0;
  if (trace) privileged_yell("Matching [%s] against [%s]", pattern, string);

  const char *pat = pattern;
  const char *str = string;
  int score = 1;
  // The last wildcard passed: where the pattern goes on behind it, the text it has absorbed up
  // to, and the score at that point.
  const char *point_pat = nullptr;
  const char *point_str = nullptr;
  int point_score = 0;
  char point_kind = 0;
  int result = 0;

  for (int steps = 0;; steps++) {
    if (steps >= kMaxMatchSteps) {
      yell("Infinite loop in match! -- Returning [0]");
      return 0;
    }
    if (trace)
      privileged_yell("Step [%d]: pattern [%s] text [%s] score [%d]", steps, pat, str, score);

    bool matched = false;
    if (is_wild(*pat)) {
      const char *after = pat;
      char kind = wildcard_run(&after);
      if (*after) {
        pat = after;
        point_pat = pat;
        point_str = str;
        point_score = score;
        point_kind = kind;
        continue;
      }
      // A final '%' that meets white space is a mismatch like any other: an earlier wildcard
      // may still take that text.
      if (kind == '*' || !has_space(str)) {
        result = score;
        break;
      }
    } else if (!*pat) {
      if (!*str) {
        result = score;
        break;
      }
    } else if (*pat == '?') {
      if (*str) {
        pat++;
        str += char_len(str);
        matched = true;
      }
    } else {
      const char *literal = pat;
      if (*literal == '\\' && !*++literal) {
        result = 0;  // a lone backslash at the end never matches
        break;
      }
      int plen = char_len(literal);
      if (*str) {
        int slen = char_len(str);
        if (same_char(literal, plen, str, slen, fold_lower)) {
          pat = literal + plen;
          str += slen;
          score++;
          matched = true;
        }
      }
    }
    if (matched) continue;

    // A mismatch: the last wildcard takes one more character and the rest is tried again.
    if (!point_pat || !*point_str || (point_kind == '%' && match_space(point_str))) {
      result = 0;
      break;
    }
    point_str += char_len(point_str);
    pat = point_pat;
    str = point_str;
    score = point_score;
  }
  if (trace) privileged_yell("Match [%s] against [%s] scores [%d]", pattern, string, result);
  return result;
}

int old_match(const char *pattern, const char *string) {
  int literals = old_match_from(pattern, string);
  if (literals < 0) return 0;
  total_explicit += literals;
  return 1;
}

namespace {

// wild_match with a count of the patterns its alternatives may still be expanded into; what is
// past the count is not tried.
int match_alternatives(const char *pattern, const char *string, int *patterns_left) {
  total_explicit = 0;
  size_t open, close;
  if (!find_alternatives(pattern, &open, &close)) return match_whole(pattern, string);

  std::string prefix(pattern, open);
  std::string suffix(pattern + close + 2);
  std::vector<char> list(pattern + open + 2, pattern + close);
  list.push_back('\0');

  int best = 0;
  char *rest = list.data();
  while (char *alternative = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"")) {
    if (--*patterns_left < 0) break;
    std::string expanded = prefix + alternative + suffix;
    if (expanded.size() > kMaxExpandedPattern) expanded.resize(kMaxExpandedPattern);
    int score = match_alternatives(expanded.c_str(), string, patterns_left);
    if (score > best) best = score;
  }
  return best;
}

}  // namespace

int wild_match(const char *pattern, const char *string) {
  total_explicit = 0;
  if (!pattern || !string) return 0;
  int patterns_left = kMaxExpandedPatterns;
  return match_alternatives(pattern, string, &patterns_left);
}
