// Dollar expansion: one pass over the text, each "$" sequence replaced by its value.
#include "expand.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alloc.h"
#include "debuglog.h"
#include "dstring.h"
#include "expr.h"
#include "fit_width.h"
#include "function_args.h"
#include "functions.h"
#include "mainloop.h"
#include "nesting.h"
#include "output.h"
#include "panic.h"
#include "screen.h"
#include "size_cap.h"
#include "symbol_table.h"
#include "vars.h"
#include "wordpos.h"
#include "words.h"
#include "xdebug.h"

namespace {

// The answer of the last prompt; null while it is awaited.
char *alias_string = nullptr;

// The bytes that the passes of the outermost $(...) and of every $(...) inside them, and the
// values that expand_again takes and gives back, may re-expand in all: names and short texts.
constexpr size_t kReexpansionBytes = kSizeCap;
static_assert(kExpansionCap > kMaxFunctionResultBytes);

class ReexpansionBudget {
 public:
  ReexpansionBudget() : outer_(active_), left_(outer_ ? outer_->left_ : kReexpansionBytes) {
    active_ = this;
  }
  ~ReexpansionBudget() {
    active_ = outer_;
    if (outer_) outer_->left_ = left_;
  }
  ReexpansionBudget(const ReexpansionBudget &) = delete;
  ReexpansionBudget &operator=(const ReexpansionBudget &) = delete;
  // False when the bytes are more than what is left.
  bool spend(size_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  static inline ReexpansionBudget *active_ = nullptr;
  ReexpansionBudget *outer_;
  size_t left_;
};

// Word splitting of ranges and counts: extended words while XDEBUG EXTRACTW is on.
constexpr int kWordMode = 2;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '.';
}

// Whether text starts a "$" form that can be counted by $# or $@; "$# words" counts $*.
bool starts_form(const char *text) {
  char c = *text;
  if (c == '\0') return false;
  return is_name_char(c) || strchr("[{\"'#@$(*-~:,.;", c) != nullptr;
}

// The brackets of one kind in a text, from a position on: whether a group opened just before a
// position has its matching close, and where the next close is, each in constant time.
class BracketIndex {
 public:
  BracketIndex(const char *from, const char *end, char open, char close)
      : from_(from),
        length_(static_cast<size_t>(end - from)),
        depth_(length_ + 1),
        lowest_after_(length_ + 1),
        next_close_(length_ + 1) {
    // depth_[i]: the opens less the closes before from_[i], a backslash and the character it
    // escapes passed over as MatchingBracket passes over them.
    int depth = 0;
    for (size_t i = 0; i < length_; i++) {
      depth_[i] = depth;
      if (from_[i] == '\\' && i + 1 < length_)
        depth_[++i] = depth;
      else if (from_[i] == close)
        depth--;
      else if (from_[i] == open)
        depth++;
    }
    depth_[length_] = depth;
    lowest_after_[length_] = INT_MAX;
    next_close_[length_] = length_;
    for (size_t i = length_; i-- > 0;) {
      lowest_after_[i] = std::min(lowest_after_[i + 1], depth_[i + 1]);
      next_close_[i] = from_[i] == close ? i : next_close_[i + 1];
    }
  }
  bool covers(const char *start) const { return start >= from_ && start <= from_ + length_; }
  // Whether a search from start (covered) finds no matching close: the depth never falls below
  // what it is at start.
  bool unmatched(const char *start) const {
    size_t at = static_cast<size_t>(start - from_);
    return lowest_after_[at] >= depth_[at];
  }
  // The offset from start (covered) of the first close at or after it; -1 when there is none.
  ssize_t first_close(const char *start) const {
    size_t at = static_cast<size_t>(start - from_);
    return next_close_[at] < length_ ? static_cast<ssize_t>(next_close_[at] - at) : -1;
  }

 private:
  const char *from_;
  size_t length_;
  std::vector<int> depth_;
  std::vector<int> lowest_after_;
  std::vector<size_t> next_close_;
};

// The text that the innermost expand_alias works through. A search for the close of a "$[" or
// "$(" group that runs to its end without a match makes an index of the rest of the text for that
// bracket, and every later search in the text is answered from it: an unmatched opener met again
// and again costs one scan in all, not one per occurrence.
struct ExpansionText {
  const char *begin;
  const char *end;
  ExpansionText *outer;
  std::unique_ptr<BracketIndex> square;
  std::unique_ptr<BracketIndex> round;
};
ExpansionText *current_text = nullptr;

class EnterText {
 public:
  EnterText(const char *begin, size_t length) : text_{begin, begin + length, current_text, {}, {}} {
    current_text = &text_;
  }
  ~EnterText() { current_text = text_.outer; }
  EnterText(const EnterText &) = delete;
  EnterText &operator=(const EnterText &) = delete;

 private:
  ExpansionText text_;
};

// The offset of the bracket that matches the group opening just before start, or with or_first
// the first close when none matches; -1 when there is none at all. Requires: open is '[' or '('.
ssize_t close_of(const char *start, char open, char close, bool or_first) {
  ExpansionText *text = current_text;
  std::unique_ptr<BracketIndex> *index = nullptr;
  if (text && start >= text->begin && start <= text->end)
    index = open == '[' ? &text->square : &text->round;
  bool indexed = index && *index && (*index)->covers(start);
  if (!indexed || !(*index)->unmatched(start)) {
    ssize_t at = MatchingBracket(start, open, close);
    if (at >= 0) return at;
    if (!index) {
      const char *first = or_first ? strchr(start, close) : nullptr;
      return first ? first - start : -1;
    }
    // The search ran to the end: the rest of the text is indexed for the searches to come.
    if (!indexed) *index = std::make_unique<BracketIndex>(start, text->end, open, close);
  }
  return or_first ? (*index)->first_close(start) : -1;
}

// The offset of the bracket closing the group that opens just before start: the matching one,
// else the first close; -1 when there is none at all.
ssize_t find_close(const char *start, char open, char close) {
  if (open == '(') return close_of(start, open, close, true);
  ssize_t at = MatchingBracket(start, open, close);
  if (at >= 0) return at;
  const char *first = strchr(start, close);
  return first ? first - start : -1;
}

void append_value(char **out, char *value, int width, const char *escapes, const char *reason) {
  fatal_malloc_check(value, reason, __FILE_NAME__, __LINE__);
  TruncateAndEscape(out, value, width, escapes);
  new_free(&value);
}

// $"prompt" and $'key': waits in the main loop for the answer. With no screen there is nobody to
// answer, and waiting would never end: the answer is then empty.
char *prompt_for(const char *prompt, int type) {
  new_free(&alias_string);
  if (main_screen < 0) return malloc_strcdup(1, "");
  add_wait_prompt(prompt, do_alias_string, "", type, 1);
  while (alias_string == nullptr) io("Input Prompt");
  char *answer = alias_string;
  alias_string = nullptr;
  return answer;
}

// A word range of $*: N, N-M, N-, -M (text at the first character of the form).
char *word_range(char **text, const char *args) {
  char *after = nullptr;
  long first = kWordStart;
  long last;
  if (**text == '-') {
    last = strtol(*text + 1, &after, 10);
  } else {
    first = strtol(*text, &after, 10);
    last = first;
    if (*after == '-') {
      after++;
      if (is_digit(*after))
        last = strtol(after, &after, 10);
      else
        last = kWordEnd;
    }
  }
  *text = after;
  if (args == nullptr || *args == '\0') return malloc_strcdup(1, "");
  return real_extract2(args, static_cast<int>(first), static_cast<int>(last), kWordMode);
}

// SET DEBUG bit 1 shows each expansion, unless it may carry a password.
void trace_expansion(const char *text, const char *result) {
  if (expansion_traced() && !debuglog_line_has_secret(result))
    privileged_yell("Expanded \002[\002%s\002]\002 to \002[\002%s\002]\002", text, result);
}

}  // namespace

char *expand_again(const char *text, const char *args) {
  ReexpansionBudget budget;
  if (!budget.spend(strlen(text))) {
    nesting_abandon(text);
    return malloc_strcdup(1, "");
  }
  char *value = expand_alias(text, args);
  // What comes back counts too: a value that wraps the one expanded inside it grows with the
  // depth, and all of them together with its square.
  if (!budget.spend(strlen(value))) {
    nesting_abandon(text);
    *value = '\0';
  }
  return value;
}

bool expansion_traced() {
  return (get_int_var(DEBUG_VAR) & 2) && !debuglog_secret_held();
}

void do_alias_string(char *, const char *line) {
  malloc_strcpy(&alias_string, line ? line : "");
}

void TruncateAndEscape(char **out, const char *add, int width, const char *escapes) {
  if (add == nullptr) panic(1, "add is NULL");
  char *fitted = nullptr;
  if (width != 0) {
    int pad = get_int_var(PAD_CHAR_VAR);
    fitted = fix_string_width(add, width > 0 ? -1 : 1, pad ? pad : ' ', std::abs(width), 1);
    add = fitted;
  }
  if (escapes != nullptr) {
    // At most one escape per character.
    std::string escaped(strlen(add) * 2 + 1, '\0');
    size_t size = escape_chars(add, escapes, escaped.data(), escaped.size());
    escaped.resize(size);
    malloc_strcat(out, escaped.c_str());
  } else {
    malloc_strcat(out, add);
  }
  new_free(&fitted);
}

char *alias_special_char(char **out, char *text, const char *args, const char *escapes) {
  NestingLevel nesting(text);
  if (!nesting.entered) return nullptr;
  int width = 0;

  // $[N]form
  if (*text == '[') {
    ssize_t close = close_of(text + 1, '[', ']', false);
    if (close < 0) {
      report_once(say, "Missing %c", ']');
      return text + 1;
    }
    std::string width_text(text + 1, static_cast<size_t>(close));
    if (width_text[0] == '$') {
      char *expanded = expand_alias(width_text.c_str(), args);
      width = static_cast<int>(cap_size(strtol(expanded, nullptr, 10)));
      new_free(&expanded);
    } else {
      width = static_cast<int>(cap_size(strtol(width_text.c_str(), nullptr, 10)));
    }
    text += close + 2;
  }

  char c = *text;
  switch (c) {
    case '\0':
      return text;

    case '{': {  // ${expression}
      ssize_t close = find_close(text + 1, '{', '}');
      if (close < 0) {
        report_once(yell, "Unmatched { after $ starting at [%-.20s] (continuing anyways)",
                    text + 1);
        append_value(out, parse_inline(text + 1, args), width, escapes,
                     "BOGUS RETVAL FROM VARIABLE EXPANSION");
        return nullptr;
      }
      std::string expression(text + 1, static_cast<size_t>(close));
      append_value(out, parse_inline(expression.data(), args), width, escapes,
                   "BOGUS RETVAL FROM VARIABLE EXPANSION");
      return text + close + 2;
    }

    case '"':
    case '\'': {  // $"prompt" reads a line, $'prompt' one key
      char *close = strchr(text + 1, c);
      std::string prompt = close ? std::string(text + 1, close) : std::string(text + 1);
      append_value(out, prompt_for(prompt.c_str(), c == '"' ? 1 : 2), width, escapes,
                   "BOGUS RETVAL FROM VARIABLE EXPANSION");
      return close ? close + 1 : nullptr;
    }

    case '#':
    case '@': {  // $#form counts words, $@form bytes
      char *value = nullptr;
      char *rest = text + 1;
      if (starts_form(rest)) {
        rest = alias_special_char(&value, rest, args, nullptr);
      } else {
        malloc_strcpy(&value, args ? args : "");
      }
      long count = value == nullptr ? 0
                   : c == '#'       ? count_words(value, kWordMode, "\"")
                                    : static_cast<long>(strlen(value));
      new_free(&value);
      TruncateAndEscape(out, std::to_string(count).c_str(), width, escapes);
      return rest;
    }

    case '$':
      TruncateAndEscape(out, "$", width, escapes);
      return text + 1;

    case '(': {  // $(text): the value named by the expanded text
      ssize_t close = find_close(text + 1, '(', ')');
      if (close < 0) {
        report_once(yell, "Unmatched ( after $ starting at [%-.20s] (continuing anyways)",
                    text + 1);
        return text[1] ? text + 2 : text + 1;
      }
      std::string inner(text + 1, static_cast<size_t>(close));
      // A text that expands to itself would go round for ever: each pass counts as a level. One
      // that grows at each pass would take ever longer, so the passes share a budget of bytes,
      // with those of every $(...) inside them.
      ReexpansionBudget budget;
      char *name = expand_alias(inner.c_str(), args);
      for (int passes = 1; *name == '$'; passes++) {
        if (!budget.spend(strlen(name))) nesting_abandon(name);
        if (!nesting_room(name, passes)) {
          new_free(&name);
          return nullptr;
        }
        char *again = expand_alias(name, args);
        new_free(&name);
        name = again;
      }
      char *value = nullptr;
      alias_special_char(&value, name, args, nullptr);
      new_free(&name);
      if (value != nullptr && !(x_debug & kXdebugSlashHack))
        TruncateAndEscape(out, value, width, escapes);
      new_free(&value);
      return text + close + 2;
    }

    case '*':
      TruncateAndEscape(out, args ? args : "", width, escapes);
      return text + 1;

    case '~': {
      char *value = args && *args ? real_extract2(args, kWordEnd, kWordEnd, kWordMode)
                                  : malloc_strcdup(1, "");
      append_value(out, value, width, escapes, "BOGUS RETVAL FROM VARIABLE EXPANSION");
      return text + 1;
    }

    case '-':
      if (!is_digit(text[1])) return nullptr;
      [[fallthrough]];
    default:
      break;
  }

  if (is_digit(c) || c == '-') {
    char *rest = text;
    append_value(out, word_range(&rest, args), width, escapes,
                 "BOGUS RETVAL FROM VARIABLE EXPANSION");
    return rest;
  }

  // A variable, or a function call when a parenthesised group follows the name.
  int call = 0;
  char *end = after_expando(text, 0, &call);
  if (end == text) return text;  // no name: the "$" vanishes, the character stays
  std::string name(text, end);
  if (call) {
    append_value(out, call_function(name.data(), args), width, escapes,
                 "BOGUS RETVAL FROM FUNCTION CALL");
  } else {
    append_value(out, get_variable_with_args(name.c_str(), args), width, escapes,
                 "BOGUS RETVAL FROM VARIABLE EXPANSION");
  }
  return end;
}

char *expand_alias(const char *text, const char *args) {
  if (text == nullptr || *text == '\0') return malloc_strcdup(1, "");

  // Text without "$", escapes or groups comes back as it stands.
  if (!strpbrk(text, "$\\({")) {
    trace_expansion(text, text);
    return malloc_strcdup(1, text);
  }

  // Each piece is built on its own and added to one string, so that a long result is not copied
  // again for every piece.
  std::string result;
  auto add = [&](char *piece) {
    if (piece != nullptr) result += piece;
    new_free(&piece);
  };
  // The outermost expansion is a level of its own, so that what its forms report once (and what
  // they abandon) holds for all of them, not for each form apart.
  std::optional<NestingLevel> outermost;
  if (nesting_depth() == 0) outermost.emplace(text);
  std::string copy(text);
  EnterText entered(copy.data(), copy.size());
  char *ptr = copy.data();
  char *plain = ptr;  // start of the plain text not yet appended

  auto flush_plain = [&](char *upto) {
    if (upto > plain) {
      std::string chunk(plain, upto);
      char *piece = nullptr;
      malloc_strcat_ues(&piece, chunk.c_str(), "");
      add(piece);
    }
  };

  while (ptr != nullptr && *ptr) {
    if (result.size() > kExpansionCap) {
      // A text that feeds its own value back (an operand re-expanded at each step) doubles
      // without end: at the cap it is abandoned.
      nesting_abandon(text);
      break;
    }
    char c = *ptr;
    if (c == '\\') {
      ptr += ptr[1] ? 2 : 1;
    } else if (c == '(' || c == '{') {
      flush_plain(ptr);
      ssize_t close = MatchingBracket(ptr + 1, c, c == '(' ? ')' : '}');
      if (close < 0) {
        report_once(privileged_yell, "Unmatched %c starting at [%-.20s]", c, ptr + 1);
        result += ptr;
        plain = ptr = nullptr;
        break;
      }
      result.append(ptr, static_cast<size_t>(close) + 2);
      plain = ptr = ptr + close + 2;
    } else if (c == '$') {
      flush_plain(ptr);
      ptr++;
      std::string escapes;
      while (ptr[0] == '^' && ptr[1]) {
        escapes += ptr[1];
        ptr += 2;
      }
      if (*ptr == '^') ptr++;
      char *piece = nullptr;
      plain = ptr =
          alias_special_char(&piece, ptr, args, escapes.empty() ? nullptr : escapes.c_str());
      add(piece);
    } else {
      ptr++;
    }
  }
  if (plain != nullptr) flush_plain(ptr);

  trace_expansion(text, result.c_str());
  return malloc_strcdup(1, result.c_str());
}
