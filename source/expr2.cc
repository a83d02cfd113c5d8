// The legacy expression evaluator: recursive splitting of the text at the first operator of each
// binding level, loosest first, so operators of one level group to the right (10 - 3 - 2 is 9).
#include "expr2.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "expand.h"
#include "functions.h"
#include "nesting.h"
#include "numbers.h"
#include "output.h"
#include "size_cap.h"
#include "statement.h"
#include "symbol_table.h"
#include "vars.h"
#include "wildcard.h"
#include "wordpos.h"
#include "words.h"

namespace {

enum Level {
  kComma = 0,
  kAssign = 1,
  kConditional = 2,
  kLogical = 3,
  kBitwise = 4,
  kComparison = 5,
  kAdditive = 6,
  kMultiplicative = 7,
  kOperand = 8,
};

// The characters operators are made of. After one that starts no operator of the level being
// scanned, the whole run of them is stepped over, so that "* -" or "!=" never yields a second
// operator from its later characters.
const char kOperatorChars[] = "!=<>&^|#+/%,-* ";

bool operator_char(char c) {
  return c && strchr(kOperatorChars, c);
}

char *new_string(const char *text) {
  return malloc_strcdup(1, text);
}

char *new_number(intmax_t n) {
  return new_string(intmaxtoa(n));
}

char *new_truth(bool value) {
  return new_string(value ? "1" : "0");
}

// Wrapping integer arithmetic: a script's overflow is a wrong number, never undefined behaviour.
intmax_t wrap(uintmax_t n) {
  return static_cast<intmax_t>(n);
}

// A digit, or '+' or '-' followed by a digit.
bool begins_like_number(const char *text) {
  if (*text == '+' || *text == '-') text++;
  return *text >= '0' && *text <= '9';
}

// The length of the operator of `level` that starts at pos (0 when none does); at_start: pos is
// the first character of the text, where '+', '-', '*', '/' and '%' are never operators.
int operator_at(int level, const char *pos, bool at_start) {
  char c = pos[0], next = pos[1];
  switch (level) {
    case kComma:
      return c == ',' ? 1 : 0;
    case kAssign:
      if (c == '=') return next == '=' || next == '~' ? 0 : 1;
      if (next == '=' && strchr("+-*/%&|^#", c)) return 2;
      return c == '#' && next == '~' ? 2 : 0;
    case kLogical:
      return (c == '&' || c == '|' || c == '^') && next == c ? 2 : 0;
    case kBitwise:
      if (c == '&' || c == '|' || c == '^') return next == c || next == '=' ? 0 : 1;
      return (c == '<' || c == '>') && next == c ? 2 : 0;
    case kComparison:
      if ((c == '=' || c == '!') && (next == '=' || next == '~')) return 2;
      if ((c == '<' || c == '>') && next == '=') return 2;
      if (c == '<' || c == '>') return next == c ? 0 : 1;
      return 0;
    case kAdditive:
      if (at_start) return 0;
      if (c == '+' || c == '-') return next == c || next == '=' ? 0 : 1;
      return c == '#' && next == '#' ? 2 : 0;
    case kMultiplicative:
      if (at_start) return 0;
      if (c == '*') return next == '*' ? 2 : next == '=' ? 0 : 1;
      if (c == '/' || c == '%') return next == '=' ? 0 : 1;
      return 0;
    default:
      return 0;
  }
}

// The first operator of level in text, stepping over bracket groups and escaped characters; null
// when there is none. *length receives the operator's length.
char *find_operator(char *text, int level, int *length) {
  for (char *pos = text; *pos;) {
    char c = *pos;
    if (c == '\\') {
      pos += pos[1] ? 2 : 1;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') {
      ssize_t close = MatchingBracket(pos + 1, c, c == '{' ? '}' : 0);
      if (close < 0) return nullptr;
      pos += close + 2;
      continue;
    }
    if (level == kConditional) {
      if (c == '?') {
        *length = 1;
        return pos;
      }
      pos++;
      continue;
    }
    if (int len = operator_at(level, pos, pos == text)) {
      *length = len;
      return pos;
    }
    if (c == ' ' || !operator_char(c)) {
      pos++;
      continue;
    }
    while (operator_char(*pos)) pos++;
  }
  return nullptr;
}

// Trims blanks around text in place.
char *trim(char *text) {
  text = skip_spaces(text);
  remove_trailing_spaces(text, 0);
  return text;
}

// ---- Combining ----------------------------------------------------------------------------------

double to_double(const char *text) {
  return atof(text);
}

// The arithmetic that the binary operators and the compound assignments share. op is the
// operator's text without a trailing '='.
char *arithmetic(const std::string &op, const char *left, const char *right) {
  if (op == "+" || op == "-") {
    if (get_int_var(FLOATING_POINT_MATH_VAR)) {
      double a = to_double(left), b = to_double(right);
      return new_string(ftoa(op == "+" ? a + b : a - b));
    }
    uintmax_t a = static_cast<uintmax_t>(my_atol(left)), b = static_cast<uintmax_t>(my_atol(right));
    return new_number(wrap(op == "+" ? a + b : a - b));
  }
  if (op == "*" || op == "/" || op == "**") {
    double a = to_double(left), b = to_double(right);
    if (op == "*") return new_string(ftoa(a * b));
    if (op == "**") return new_string(ftoa(pow(a, b)));
    if (b == 0) {
      yell("Division by zero!");
      return new_number(0);
    }
    return new_string(ftoa(a / b));
  }
  if (op == "%") {
    // The remainder of the values cut to integers: a divisor that cuts to 0 (0.5) is a division
    // by zero too, and the one quotient that does not fit (the smallest integer by -1) has 0.
    double a = trunc(to_double(left)), b = trunc(to_double(right));
    if (b == 0 || std::isnan(a) || std::isnan(b)) {
      if (b == 0) yell("Division by zero!");
      return new_number(0);
    }
    return new_string(ftoa(fmod(a, b)));
  }
  intmax_t a = my_atol(left), b = my_atol(right);
  if (op == "&") return new_number(a & b);
  if (op == "|") return new_number(a | b);
  if (op == "^") return new_number(a ^ b);
  int shift = static_cast<int>(((b % 32) + 32) % 32);
  if (op == "<<") return new_number(wrap(static_cast<uintmax_t>(a) << shift));
  return new_number(a >> shift);  // ">>": arithmetic shift keeps the sign
}

bool numeric_pair(const char *left, const char *right) {
  return begins_like_number(left) && begins_like_number(right);
}

char *compare(const std::string &op, const char *left, const char *right) {
  if (op == "==") return new_truth(my_stricmp(left, right) == 0);
  if (op == "!=") return new_truth(my_stricmp(left, right) != 0);
  if (op == "=~") return new_truth(wild_match(right, left) != 0);
  if (op == "!~") return new_truth(wild_match(right, left) == 0);
  int order = 0;
  if (numeric_pair(left, right)) {
    double a = to_double(left), b = to_double(right);
    order = a < b ? -1 : a > b ? 1 : 0;
  } else {
    order = my_stricmp(left, right);
  }
  if (op == "<") return new_truth(order < 0);
  if (op == ">") return new_truth(order > 0);
  if (op == "<=") return new_truth(order <= 0);
  return new_truth(order >= 0);
}

// ---- Assignments --------------------------------------------------------------------------------

// The variable an assignment names: for "=", upper-cased, expanded, trimmed and upper-cased again;
// for the compound forms expanded and trimmed. A new string; "" when nothing is left.
char *lvalue_name(char *text, const char *args, bool plain) {
  if (plain) upper(text);
  char *expanded = expand_alias(text, args);
  char *name = new_string(trim(expanded));
  new_free(&expanded);
  if (plain) upper(name);
  return name;
}

char *assign(char *left, const std::string &op, char *right, const char *args) {
  bool plain = op == "=";
  char *name = lvalue_name(left, args, plain);
  char *value = next_unit(right, args, kAssign);
  if (!*name) {
    yell(plain ? "Invalid assignment: no lvalue" : "Invalid assignment: No lvalue");
    new_free(&name);
    return value;
  }
  if (!plain) {
    std::string base = op.substr(0, op.size() - 1);
    char *old = get_variable_with_args(name, nullptr);
    char *combined = nullptr;
    if (op == "#=") {
      combined = malloc_strcdup(2, old, value);
    } else if (op == "#~") {
      combined = malloc_strcdup(2, value, old);
    } else {
      const char *current = *old ? old : "0";
      combined = arithmetic(base, current, value);
    }
    new_free(&old);
    new_free(&value);
    value = combined;
  }
  add_var_alias(name, value, 0);
  new_free(&name);
  return value;
}

// ---- Conditionals -------------------------------------------------------------------------------

// c ? t : e, with the '?' at question.
char *conditional(char *text, char *question, const char *args) {
  *question = '\0';
  char *condition = next_unit(text, args, kConditional);
  char *arms = question + 1;
  ssize_t colon = MatchingBracket(arms, '?', ':');
  if (colon < 0) return condition;  // no arms to choose from: the condition's value stands
  arms[colon] = '\0';
  char *chosen = check_val(condition) ? arms : arms + colon + 1;
  new_free(&condition);
  return next_unit(chosen, args, kConditional);
}

// ---- Operands -----------------------------------------------------------------------------------

// name++, name--, ++name, --name.
char *step_variable(char *name_text, int delta, bool postfix, const char *args) {
  char *expanded = expand_alias(name_text, args);
  char *name = new_string(trim(expanded));
  new_free(&expanded);
  upper(name);
  char *old = get_variable_with_args(name, nullptr);
  intmax_t before = my_atol(old);
  new_free(&old);
  intmax_t after = wrap(static_cast<uintmax_t>(before) + static_cast<uintmax_t>(delta));
  add_var_alias(name, intmaxtoa(after), 0);
  new_free(&name);
  return new_number(postfix ? before : after);
}

// The word selection of an index beginning with '$': $*, $N, $N-, $-N.
char *select_words(const char *index, const char *args) {
  const char *spec = index + 1;
  if (!strcmp(spec, "*")) return new_string(args);
  char *end = nullptr;
  if (*spec == '-') {
    long last = strtol(spec + 1, &end, 10);
    if (end != spec + 1 && !*end) return real_extract2(args, 0, static_cast<int>(last), 0);
  } else {
    long first = strtol(spec, &end, 10);
    if (end != spec && !*end)
      return real_extract2(args, static_cast<int>(first), static_cast<int>(first), 0);
    if (end != spec && end[0] == '-' && !end[1])
      return real_extract2(args, static_cast<int>(first), kWordEnd, 0);
  }
  return expand_alias(index, args);
}

char *subscript(char *text, char *open, const char *args) {
  ssize_t close = MatchingBracket(open + 1, '[', ']');
  if (close < 0) return get_variable_with_args(text, nullptr);
  char *index_text = open + 1;
  index_text[close] = '\0';
  char *after = index_text + close + 1;
  *open = '\0';
  char *index = nullptr;
  if (*index_text == '$')
    index = select_words(index_text, args);
  else if (strchr(index_text, '$') || strchr(index_text, '\\'))
    index = expand_alias(index_text, args);
  else
    index = new_string(index_text);

  char *result = nullptr;
  if (!*text) {
    if (!*after) return index;
    result = malloc_strcdup(2, index, after);
  } else {
    std::string joined = std::string(text) + "." + index + after;
    result = new_string(joined.c_str());
  }
  new_free(&index);
  // Each level holds its text while the next one grows it: a name past the cap is a runaway.
  if (strlen(result) > kSizeCap) {
    nesting_abandon(result);
    new_free(&result);
    return new_string("");
  }
  char *value = next_unit(result, args, kOperand);
  new_free(&result);
  return value;
}

char *call(char *text, char *open, const char *args) {
  ssize_t close = MatchingBracket(open + 1, '(', ')');
  std::string after = close < 0 ? "" : open + 1 + close + 1;
  char *result = call_function(text, args);
  if (after.empty()) return result;
  char *joined = malloc_strcdup(2, result, after.c_str());
  new_free(&result);
  char *value = next_unit(joined, args, kOperand);
  new_free(&joined);
  return value;
}

char *lambda(char *open, const char *args) {
  ssize_t close = MatchingBracket(open + 1, '{', '}');
  char *block = open + 1;
  if (close >= 0) block[close] = '\0';
  char *result = call_lambda_function(nullptr, block, args);
  return result ? result : new_string("");
}

char *count_or_length(char *text, const char *args, bool count) {
  char *name = trim(text + 1);
  char *value = *name ? get_variable_with_args(name, nullptr) : new_string(args);
  intmax_t n = count ? count_words(value, 2, "\"") : static_cast<intmax_t>(strlen(value));
  new_free(&value);
  return new_number(n);
}

char *operand(char *text, const char *args) {
  if (*text == '!') {
    char *value = next_unit(text + 1, args, kOperand);
    bool result = begins_like_number(value) ? my_atol(value) == 0 : *value == '\0';
    new_free(&value);
    return new_truth(result);
  }
  if (*text == '~') {
    char *value = next_unit(text + 1, args, kOperand);
    intmax_t result = *value >= '0' && *value <= '9' ? ~static_cast<intmax_t>(my_atol(value)) : 0;
    new_free(&value);
    return new_number(result);
  }
  if ((text[0] == '+' || text[0] == '-') && text[1] == text[0])
    return step_variable(text + 2, text[0] == '+' ? 1 : -1, false, args);
  for (char *pos = text; *pos; pos++) {
    if ((pos[0] == '+' || pos[0] == '-') && pos[1] == pos[0]) {
      int delta = pos[0] == '+' ? 1 : -1;
      *pos = '\0';
      return step_variable(text, delta, true, args);
    }
    if (*pos == '(') return call(text, pos, args);
    if (*pos == '{') return lambda(pos, args);
    if (*pos == '[') return subscript(text, pos, args);
  }
  if (begins_like_number(text)) return new_string(text);
  if (*text == '#' || *text == '@') return count_or_length(text, args, *text == '#');
  return get_variable_with_args(text, nullptr);
}

}  // namespace

char *next_unit(char *text, const char *args, int level) {
  // Subscripts, parentheses and operands nest without end in a hostile text: each binding level
  // counts against the interpreter's bound.
  NestingLevel nesting(text);
  if (!nesting.entered) return new_string("");
  if (!args) args = "";
  text = trim(text);
  if (level >= kOperand) {
    size_t len = strlen(text);
    if (len >= 2 && text[0] == '(' && text[len - 1] == ')') {
      text[len - 1] = '\0';
      return next_unit(text + 1, args, kComma);
    }
    if (!*text) return new_string(args);
    return operand(text, args);
  }
  if (!*text) return next_unit(text, args, level + 1);

  int length = 0;
  char *op_pos = find_operator(text, level, &length);
  if (!op_pos) return next_unit(text, args, level + 1);
  if (level == kConditional) return conditional(text, op_pos, args);

  std::string op(op_pos, static_cast<size_t>(length));
  *op_pos = '\0';
  char *right_text = op_pos + length;
  if (level == kAssign) return assign(text, op, right_text, args);

  char *left = next_unit(text, args, level);
  if (level == kLogical) {
    bool left_true = check_val(left);
    new_free(&left);
    if (op == "&&" && !left_true) return new_truth(false);
    if (op == "||" && left_true) return new_truth(true);
    char *right = next_unit(right_text, args, level);
    bool right_true = check_val(right);
    new_free(&right);
    return new_truth(op == "^^" ? left_true != right_true : right_true);
  }

  char *right = next_unit(right_text, args, level);
  char *result = nullptr;
  if (level == kComma)
    result = new_string(right);
  else if (level == kComparison)
    result = compare(op, left, right);
  else if (op == "##")
    result = malloc_strcdup(2, left, right);
  else
    result = arithmetic(op, left, right);
  new_free(&left);
  new_free(&right);
  return result;
}
