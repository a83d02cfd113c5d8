// Line breaking, measuring, drawing, fitting and chopping of normalised text.
#include "linebreak.h"

#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "display_line.h"
#include "dstring.h"
#include "panic.h"
#include "recode.h"
#include "screen.h"
#include "term.h"
#include "utf8.h"
#include "vars.h"
#include "window.h"

namespace {

// ---- Walking normalised text --------------------------------------------------------------------

enum class UnitKind { kEnd, kRecord, kBell, kNewline, kChar, kInvalid };

// One step through normalised text: a record, a bell, a newline, a character, or a byte that is
// not UTF-8.
struct Unit {
  UnitKind kind;
  int length;       // bytes
  int32_t cp;       // the character (kChar)
  attributes attr;  // the state (kRecord)
};

Unit next_unit(const char *p) {
  Unit unit{UnitKind::kEnd, 0, 0, {}};
  if (!*p) return unit;
  auto byte = static_cast<unsigned char>(*p);
  if (byte < 0x80 && byte != kAttributeMark) {  // ASCII, most of any text: a character of its own
    unit.cp = byte;
    unit.length = 1;
    unit.kind = byte == 0x07   ? UnitKind::kBell
                : byte == 0x0A ? UnitKind::kNewline
                               : UnitKind::kChar;
    return unit;
  }
  if (*p == kAttributeMark && read_internal_attribute(p, &unit.attr, &unit.length) == 0) {
    unit.kind = UnitKind::kRecord;
    return unit;
  }
  int offset = 0;
  int32_t cp = next_code_point2(p, &offset, 0);
  if (cp < 0 || offset == 0) {
    unit.kind = UnitKind::kInvalid;
    unit.length = 1;
    return unit;
  }
  unit.cp = cp;
  unit.length = offset;
  unit.kind = cp == 0x07 ? UnitKind::kBell : cp == 0x0A ? UnitKind::kNewline : UnitKind::kChar;
  return unit;
}

// The columns a character takes: ^S moves the cursor one cell; controls take none.
int char_columns(int32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return 1;
  if (cp == 0x13) return 1;
  int width = codepoint_numcolumns(cp);
  return width > 0 ? width : 0;
}

// Whether text holds anything but records and bells.
bool holds_text(const std::string &text) {
  for (const char *p = text.c_str(); *p;) {
    Unit unit = next_unit(p);
    if (unit.kind != UnitKind::kRecord && unit.kind != UnitKind::kBell) return true;
    p += unit.length;
  }
  return false;
}

std::string record_of(const attributes &a) {
  char buf[kAttributeRecordSize + 1];
  attributes old{};
  write_internal_attribute(buf, sizeof(buf), &old, &a);
  return std::string(buf, kAttributeRecordSize);
}

// ---- The result array of prepare_display
// ---------------------------------------------------------

constexpr int kResultStep = 40;

char **result_lines = nullptr;
int result_room = 0;

void store_result(int index, const std::string &line) {
  if (result_room - index < 3) {
    result_room += kResultStep;
    new_realloc(&result_lines, result_room * sizeof(char *));
    for (int i = result_room - kResultStep; i < result_room; i++) result_lines[i] = nullptr;
  }
  malloc_strcpy(&result_lines[index], line.c_str());
}

void end_result(int count) {
  if (result_room - count < 3) store_result(count, "");
  new_free(&result_lines[count]);
}

bool in_prepare_display = false;

// Clears the recursion flag however prepare_display is left, a panic included.
struct RecursionGuard {
  RecursionGuard() {
    if (in_prepare_display) panic(1, "prepare_display() called recursively");
    in_prepare_display = true;
  }
  ~RecursionGuard() { in_prepare_display = false; }
  RecursionGuard(const RecursionGuard &) = delete;
  RecursionGuard &operator=(const RecursionGuard &) = delete;
};

// ---- The breaker --------------------------------------------------------------------------------

class LineBreaker {
 public:
  LineBreaker(int window, int max_cols, int max_lines, int flags)
      : max_cols_(max_cols), max_lines_(max_lines), at_limit_only_(flags & 1) {
    indenting_ = window < 0 ? get_int_var(INDENT_VAR) : get_window_indent(window);
    const char *breaks = get_string_var(WORD_BREAK_VAR);
    if (!breaks) breaks = " \t";
    for (const char *p = breaks; *p;) {
      int offset = 0;
      int32_t cp = next_code_point2(p, &offset, 1);
      if (!cp) break;
      break_chars_.push_back(cp);
      if (cp > 0 && cp < 0x80) ascii_break_[cp] = true;
      p += offset;
    }
  }
  ~LineBreaker() { new_free(&prefix_); }
  LineBreaker(const LineBreaker &) = delete;
  LineBreaker &operator=(const LineBreaker &) = delete;

  // Breaks text; returns the number of lines stored in the result array.
  int run(const char *text);

 private:
  bool is_break(int32_t cp) const {
    if (cp == ' ' || cp == 0x13) return true;
    for (int32_t c : break_chars_)
      if (c == cp) return true;
    return false;
  }
  // The bytes from p on that are printable ASCII and no break: characters of one column each.
  size_t plain_run(const char *p) const {
    size_t n = 0;
    for (auto c = static_cast<unsigned char>(p[n]); c > 0x20 && c < 0x7F && !ascii_break_[c];
         c = static_cast<unsigned char>(p[++n])) {
    }
    return n;
  }
  // Adds the first characters of a plain run of n that fit, at least one; returns how many.
  size_t add_plain(const char *p, size_t n);
  void make_prefix();
  // Ends the display line at byte `split` of line_, `split_attr` being the state there; the rest
  // of line_ goes on the next line. Returns false when the caller's line limit is reached.
  bool break_line(size_t split, int split_cols, const attributes &split_attr);
  void add_char(const char *p, const Unit &unit);

  int max_cols_;
  int max_lines_;
  bool at_limit_only_;
  int indenting_ = 0;
  std::vector<int32_t> break_chars_;
  bool ascii_break_[0x80] = {};

  std::string line_;
  int cols_ = 0;
  bool has_text_ = false;                 // line_ holds a character beyond its prefix and records
  attributes attr_{};                     // the state at the end of line_
  size_t break_pos_ = std::string::npos;  // after the last break opportunity; npos = none
  int break_cols_ = 0;
  attributes break_attr_{};
  bool first_line_ = true;
  bool indent_marked_ = false;   // the first break opportunity was seen
  bool indent_pending_ = false;  // the next ordinary character gives the indent
  int indent_ = 0;
  bool dropping_blanks_ = false;  // right after a break
  char *prefix_ = nullptr;        // normalised continuation prefix, made at the first break
  int prefix_cols_ = 0;
  int count_ = 0;
};

void LineBreaker::make_prefix() {
  if (prefix_) return;
  const char *continued = get_string_var(CONTINUED_LINE_VAR);
  if (!continued) continued = "";
  char *raw = nullptr;
  if (indenting_) {
    int third = max_cols_ / 3;
    int indent = indent_ < 1 || indent_ > third ? third : indent_;
    raw = prepare_display_fixed_size(continued, indent, 0, ' ', 1);
  } else {
    malloc_strcpy(&raw, continued);
  }
  prefix_ = new_normalize_string(raw, 3, display_line_mangler);
  prefix_cols_ = output_with_count(prefix_, 0, 0);
  new_free(&raw);
}

bool LineBreaker::break_line(size_t split, int split_cols, const attributes &split_attr) {
  std::string rest = line_.substr(split);
  int rest_cols = cols_ - split_cols;
  line_.resize(split);
  store_result(count_++, line_);
  if (max_lines_ > 0 && count_ >= max_lines_) return false;
  make_prefix();
  line_ = prefix_;
  line_ += record_of(split_attr);
  line_ += rest;
  cols_ = prefix_cols_ + rest_cols;
  has_text_ = holds_text(rest);
  break_pos_ = std::string::npos;
  first_line_ = false;
  dropping_blanks_ = true;
  return true;
}

void LineBreaker::add_char(const char *p, const Unit &unit) {
  line_.append(p, unit.length);
  has_text_ = true;
  if (unit.kind == UnitKind::kInvalid) return;
  bool opportunity = is_break(unit.cp);
  cols_ += char_columns(unit.cp);
  if (!opportunity) return;
  break_pos_ = line_.size();
  break_cols_ = cols_;
  break_attr_ = attr_;
  if (first_line_ && !indent_marked_) indent_marked_ = indent_pending_ = true;
}

size_t LineBreaker::add_plain(const char *p, size_t n) {
  // What the loop in run does for each of them: the first takes the indent, and each takes one
  // column while the line has room (a line takes at least one character).
  int room = max_cols_ - cols_;
  size_t take = room < 1 ? 1 : static_cast<size_t>(room);
  if (take > n) take = n;
  dropping_blanks_ = false;
  if (indent_pending_) {
    indent_ = cols_;
    indent_pending_ = false;
  }
  line_.append(p, take);
  has_text_ = true;
  cols_ += static_cast<int>(take);
  return take;
}

int LineBreaker::run(const char *text) {
  for (const char *p = text; *p;) {
    // A run of plain characters that starts where the line has room goes in at once.
    if (!(has_text_ && cols_ >= max_cols_))
      if (size_t n = plain_run(p)) {
        p += add_plain(p, n);
        continue;
      }
    Unit unit = next_unit(p);
    switch (unit.kind) {
      case UnitKind::kEnd:
        break;
      case UnitKind::kRecord:
        line_.append(p, unit.length);
        attr_ = unit.attr;
        break;
      case UnitKind::kBell:
        line_ += '\x07';
        break;
      case UnitKind::kNewline:
        if (!p[1]) break;  // a newline that ends the text adds no empty line
        if (!break_line(line_.size(), cols_, attr_)) return count_;
        dropping_blanks_ = false;
        break;
      case UnitKind::kChar:
      case UnitKind::kInvalid: {
        bool blank = unit.kind == UnitKind::kChar && unit.cp == ' ';
        if (blank && dropping_blanks_) break;
        dropping_blanks_ = false;
        int width = unit.kind == UnitKind::kChar ? char_columns(unit.cp) : 0;
        bool ordinary = unit.kind == UnitKind::kChar && !is_break(unit.cp);
        if (ordinary && indent_pending_) {
          indent_ = cols_;
          indent_pending_ = false;
        }
        // A line takes at least one character, so a wide prefix or a tiny width cannot stall.
        if (has_text_ && cols_ + width > max_cols_) {
          make_prefix();
          // A blank that overflows is the break itself; the words before it fit.
          bool at_word = break_pos_ != std::string::npos && !at_limit_only_ && !blank &&
                         prefix_cols_ < break_cols_;
          bool more = at_word ? break_line(break_pos_, break_cols_, break_attr_)
                              : break_line(line_.size(), cols_, attr_);
          if (!more) return count_;
          if (blank) break;
        }
        add_char(p, unit);
        break;
      }
    }
    p += unit.length;
  }
  if (has_text_) {
    line_ += all_off();
    store_result(count_++, line_);
  }
  return count_;
}

}  // namespace

// ---- Breaking -----------------------------------------------------------------------------------

char **prepare_display(int window, const char *str, int max_cols, int *lused, int flags) {
  RecursionGuard guard;
  std::string text;
  if (const char *first = get_string_var(FIRST_LINE_VAR)) text = first;
  if (str) text += str;
  LineBreaker breaker(window, max_cols, *lused, flags);
  int count = breaker.run(text.c_str());
  end_result(count);
  *lused = count;
  return result_lines;
}

// ---- Fitting ------------------------------------------------------------------------------------

char *prepare_display_fixed_size(const char *orig_str, int max_cols, int allow_truncate,
                                 int fillchar, int denormalize) {
  constexpr size_t kLineLimit = 2031;  // of a 2048-byte line, leaving room for a closing record
  char *normalized = new_normalize_string(orig_str ? orig_str : "", 3, kMangleNormalize);
  std::string line;
  int cols = 0;
  bool truncated = false;
  for (const char *p = normalized; *p;) {
    if (allow_truncate && cols >= max_cols) {
      truncated = true;
      break;
    }
    Unit unit = next_unit(p);
    if (unit.kind == UnitKind::kNewline) break;
    if (line.size() + unit.length > kLineLimit) break;
    line.append(p, unit.length);
    if (unit.kind == UnitKind::kChar) cols += char_columns(unit.cp);
    p += unit.length;
  }
  new_free(&normalized);

  if (!truncated && fillchar) {
    char fill[8];
    int fill_bytes = ucs_to_utf8(fillchar, fill, sizeof(fill));
    int fill_cols = char_columns(fillchar);
    if (fill_cols < 1) fill_cols = 1;  // counted as one, so the padding always ends
    while (cols < max_cols && line.size() + fill_bytes <= kLineLimit) {
      line.append(fill, fill_bytes);
      cols += fill_cols;
    }
  }
  if (denormalize) return denormalize_string(line.c_str());
  char *result = nullptr;
  return malloc_strcpy(&result, line.c_str());
}

// ---- Measuring and drawing ----------------------------------------------------------------------

namespace {

// The bytes of a line on their way to the terminal, kept between lines so that drawing a line
// allocates nothing; written out in one piece before each attribute change and at the end.
class TerminalText {
 public:
  void add(int32_t cp) {
    if (cp >= 0x20 && cp < 0x7F && console_is_utf8()) {
      text_ += static_cast<char>(cp);
      return;
    }
    char bytes[16];
    ucs_to_console(cp, bytes, sizeof(bytes));
    text_.append(bytes);
  }
  void flush() {
    if (!text_.empty() && term_write) term_write(text_.data(), text_.size());
    text_.clear();
  }

 private:
  std::string text_;
};

TerminalText terminal_text;

}  // namespace

int output_with_count(const char *str, int clreol, int output) {
  if (clreol && output && term_clreol) term_clreol();
  int allow_c1 = get_int_var(ALLOW_C1_CHARS_VAR);
  int cols = 0;
  int beeps = 0;
  for (const char *p = str; *p;) {
    Unit unit = next_unit(p);
    p += unit.length;
    switch (unit.kind) {
      case UnitKind::kEnd:
      case UnitKind::kInvalid:
        break;
      case UnitKind::kRecord:
        if (output) {
          terminal_text.flush();
          term_attribute(&unit.attr);
        }
        break;
      case UnitKind::kBell:
        beeps++;
        break;
      case UnitKind::kNewline:
      case UnitKind::kChar: {
        if (unit.cp == 0x13) {
          cols++;
          if (output && term_right) {
            terminal_text.flush();
            term_right(1);
          }
          break;
        }
        if (unit.cp >= 0x80 && unit.cp <= 0x9F && !allow_c1) break;
        int width = unit.cp >= 0x20 && unit.cp < 0x7F ? 1 : codepoint_numcolumns(unit.cp);
        if (width > 0) cols += width;
        if (output) terminal_text.add(unit.cp);
        break;
      }
    }
  }
  if (output) {
    terminal_text.flush();
    if (beeps && term_beep) term_beep();
    if (term_all_off) term_all_off();
  }
  return cols;
}

// ---- Chopping -----------------------------------------------------------------------------------

void chop_columns(char **str, int num) {
  char *p = *str;
  int cols = 0;
  while (*p) {
    Unit unit = next_unit(p);
    if (unit.kind == UnitKind::kChar || unit.kind == UnitKind::kNewline) {
      int width = unit.cp == 0x13 ? 1 : codepoint_numcolumns(unit.cp);
      if (width > 0) {
        if (cols >= num) break;
        cols += width;
      }
    }
    p += unit.length;
  }
  *str = p;
}

void chop_final_columns(char *str, int num) {
  for (char *p = str; *p;) {
    Unit unit = next_unit(p);
    bool character = (unit.kind == UnitKind::kChar || unit.kind == UnitKind::kNewline) &&
                     (unit.cp == 0x13 || codepoint_numcolumns(unit.cp) >= 0);
    if (character && output_with_count(p, 0, 0) <= num) {
      *p = 0;
      return;
    }
    p += unit.length;
  }
}
