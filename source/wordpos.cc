// The word engine: where words begin and end, without copying the text.
#include "wordpos.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "compare.h"
#include "debuglog.h"
#include "dstring.h"
#include "output.h"
#include "xdebug.h"

namespace {

// 0xFF is never white space: it ends skips, as it does in the comparison helpers.
bool word_space(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte != 0xFF && isspace(byte);
}

bool extended_in_force(int extended) {
  switch (extended) {
    case 1:
      return true;
    case 2:
      return (x_debug & kXdebugExtractw) != 0;
    case 3:
      return (x_debug & kXdebugDword) != 0;
    default:
      return false;
  }
}

bool tracing() {
  return (x_debug & kXdebugExtractwDebug) != 0 && !debuglog_secret_held();
}

bool at_word_start(const char *pos, const char *start) {
  return pos == start || word_space(pos[-1]);
}

// The closing quote of an extended word that opens at `open`: the next unescaped copy of the
// opening character followed by white space or the end. Null when there is none, which makes the
// word an ordinary one.
const char *closing_quote(const char *open) {
  for (const char *pos = open + 1; *pos; pos++) {
    if (*pos == '\\') {
      if (!pos[1]) break;
      pos++;
      continue;
    }
    if (*pos == *open && (!pos[1] || word_space(pos[1]))) return pos;
  }
  return nullptr;
}

// Behind the word that begins (or is under way) at pos.
const char *skip_word(const char *pos, const char *start, bool quoted, const char *quotes) {
  if (quoted && quotes && *pos && at_word_start(pos, start) && strchr(quotes, *pos)) {
    if (const char *close = closing_quote(pos)) return close + 1;
  }
  while (*pos && !word_space(*pos)) pos++;
  return pos;
}

const char *skip_white(const char *pos) {
  while (word_space(*pos)) pos++;
  return pos;
}

// The starts of the words that begin before limit, in order. Words can only be told apart
// walking forwards (a quoted word may hold blanks), so stepping back walks from start.
std::vector<const char *> word_starts_before(const char *start, const char *limit, bool quoted,
                                             const char *quotes) {
  std::vector<const char *> starts;
  for (const char *pos = skip_white(start); *pos && pos < limit;
       pos = skip_white(skip_word(pos, start, quoted, quotes)))
    starts.push_back(pos);
  return starts;
}

// Where `back` steps back from limit land: the start of the back-th word before it, or start.
const char *step_back(const char *start, const char *limit, size_t back, bool quoted,
                      const char *quotes) {
  std::vector<const char *> starts = word_starts_before(start, limit, quoted, quotes);
  return back <= starts.size() ? starts[starts.size() - back] : start;
}

}  // namespace

int move_to_next_word(const char **cursor, const char *start, int extended, const char *quotes) {
  const char *pos = *cursor;
  if (!pos || !*pos) return 0;
  bool quoted = extended_in_force(extended);
  pos = skip_white(pos);
  pos = skip_word(pos, start, quoted, quotes);
  *cursor = skip_white(pos);
  return 1;
}

int move_to_prev_word(const char **cursor, const char *start, int extended, const char *quotes) {
  if (!*cursor || *cursor <= start) return 0;
  *cursor = step_back(start, *cursor, 1, extended_in_force(extended), quotes);
  return 1;
}

const char *real_move_to_abs_word(const char *start, const char **mark, int word, int extended,
                                  const char *quotes) {
  if (!start) return nullptr;
  if (tracing())
    yell(">>>> real_move_to_abs_word: start [%s], count [%d], extended [%d], quotes [%s]", start,
         word, extended, nonull(quotes));
  const char *pos = start;
  for (int i = 0; i < word && *pos; i++) move_to_next_word(&pos, start, extended, quotes);
  if (mark) *mark = pos;
  if (tracing()) yell("<<<< real_move_to_abs_word: pointer [%s]", pos);
  return pos;
}

int count_words(const char *str, int extended, const char *quotes) {
  if (!str) return 0;
  // Leading blanks are skipped first so that a text of blanks alone holds no word.
  const char *pos = skip_white(str);
  int count = 0;
  while (move_to_next_word(&pos, str, extended, quotes)) count++;
  return count;
}

ssize_t move_word_rel(const char *start, const char **cursor, int count, int extended,
                      const char *quotes) {
  if (!start || !*start) return 0;
  for (; count > 0; count--)
    if (!move_to_next_word(cursor, start, extended, quotes)) break;
  // All the steps back at once: single steps would each walk the text from its start again.
  if (count < 0 && *cursor > start)
    *cursor = step_back(start, *cursor, static_cast<size_t>(-static_cast<long>(count)),
                        extended_in_force(extended), quotes);
  return *cursor - start;
}

ssize_t search_for(const char *start, const char **cursor, const char *chars, int count) {
  if (!start || !*cursor || !chars || count == 0) return -1;
  size_t cpoffset;
  const char *found = count > 0 ? cpindex(*cursor, chars, count, &cpoffset)
                                : rcpindex(*cursor, start, chars, -count, &cpoffset);
  if (!found) return -1;
  *cursor = found;
  return found - start;
}

char *real_extract2(const char *start, int firstword, int lastword, int extended) {
  if (!start) return nullptr;
  const char *quotes = "\"";
  const char *end_of_text = start + strlen(start);

  const char *begin;
  if (firstword == kWordEnd) {
    begin = end_of_text;
    move_word_rel(start, &begin, -1, extended, quotes);
  } else if (firstword == kWordStart) {
    begin = start;
  } else if (firstword < 0) {
    begin = end_of_text;
    move_word_rel(start, &begin, firstword, extended, quotes);
  } else {
    begin = real_move_to_abs_word(start, nullptr, firstword, extended, quotes);
  }
  begin = skip_white(begin);
  if (!*begin) return malloc_strcdup(1, "");

  const char *end;
  if (lastword == kWordEnd) {
    end = end_of_text;
  } else if (lastword < 0) {
    end = end_of_text;
    move_word_rel(start, &end, lastword, extended, quotes);
  } else {
    end = real_move_to_abs_word(start, nullptr, lastword + 1, extended, quotes);
    if (*end) end--;
  }

  if (end <= begin) return malloc_strcdup(1, "");
  // A range that stops at a word leaves out the blanks behind it; the open end keeps the text as
  // it stands.
  if (lastword != kWordEnd)
    while (end > begin && word_space(end[-1])) end--;
  return malloc_strext(begin, end - begin);
}

char *real_extract(char **start, int firstword, int lastword, int extended) {
  return real_extract2(start ? *start : nullptr, firstword, lastword, extended);
}
