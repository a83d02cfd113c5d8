// Text to word lists and back: splitting, joining, blanking characters, number sequences.
#include "func_split.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "alloc.h"
#include "dstring.h"
#include "expr.h"
#include "function_args.h"
#include "utf8.h"
#include "words.h"

namespace {

// Words written in mode 1 are in double quotes when they hold a blank, whatever DWORD says.
constexpr int kQuotedMode = 1;

// Appends value to list, after a blank when it holds text, in the form canon_number gives the
// "%f" text.
void append_number(std::string &list, double value) {
  char *text = malloc_sprintf(nullptr, "%f", value);
  if (!list.empty()) list += ' ';
  list += canon_number(text);
  new_free(&text);
}

}  // namespace

char *function_splitw(char *input) {
  char *delim = next_func_qword(&input);
  if (!delim) return func_empty();
  int offset = 0;
  int32_t delimiter = next_code_point2(delim, &offset, 1);
  char **pieces = nullptr;
  int count = new_split_string(input, &pieces, delimiter);
  char *result = nullptr;
  for (int i = 0; i < count; i++)
    if (pieces[i]) malloc_strcat_word(&result, " ", pieces[i], kQuotedMode);
  new_free(&pieces);
  return result ? result : func_empty();
}

char *function_unsplit(char *input) {
  char *delim = next_func_qword(&input);
  if (!delim) return func_empty();
  char *result = nullptr;
  for (char *word; (word = next_func_qword(&input));) {
    if (result) malloc_strcat(&result, delim);
    malloc_strcat(&result, word);
  }
  return result ? result : func_empty();
}

// ",; a,b;c" gives "a b c"; "^a abca" gives "a  a".
char *function_split(char *input) {
  char *chars = next_func_qword(&input);
  if (!chars) return func_empty();
  bool invert = *chars == '^';
  if (invert) chars++;
  std::set<int32_t> set;
  for (const char *cursor = chars; *cursor;) {
    int offset = 0;
    set.insert(next_code_point2(cursor, &offset, 1));
    cursor += offset;
  }
  std::string result;
  for (const char *cursor = input; *cursor;) {
    int offset = 0;
    int32_t code_point = next_code_point2(cursor, &offset, 0);
    if (code_point < 0) {  // a byte that is not UTF-8 is copied as it is
      result += *cursor++;
      continue;
    }
    if (set.count(code_point) != invert)
      result += ' ';
    else
      result.append(cursor, offset);
    cursor += offset;
  }
  return func_result(result.c_str());
}

char *function_jot(char *input) {
  char *start_word = next_func_word(&input);
  char *end_word = next_func_word(&input);
  char *step_word = next_func_word(&input);
  if (!end_word) return func_empty();
  double start = atof(start_word);
  double end = atof(end_word);
  double step = step_word ? std::fabs(atof(step_word)) : 1;
  if (step == 0) return func_empty();
  if (start > end) step = -step;
  std::string result;
  for (double value = start; step > 0 ? value <= end : value >= end; value += step) {
    append_number(result, value);
    // A step too small to change the value would never reach the end.
    if (value + step == value) break;
    // $jot(1e20 1 1e9) would run for hours and fill the memory.
    if (result.size() > kMaxFunctionResultBytes) return func_empty();
  }
  return func_result(result.c_str());
}
