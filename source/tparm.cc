// Terminal parameter strings: the terminfo parameter language over numeric parameters.
#include "tparm.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kResultSize = 2048;
constexpr int kMaxFieldWidth = 1000;  // a wider field could never fit the result
const char kMalformed[] = "OOPS";

char result_buffer[kResultSize];
long static_vars[26];  // %PA..%PZ, kept between calls

// One expansion: the cursor into the string, the stack and the text made so far.
struct Expansion {
  const char *at = nullptr;
  long params[9] = {};
  long dynamic_vars[26] = {};
  std::vector<long> stack;
  std::string out;
  int open_conditions = 0;  // %? not yet closed by its %;
  bool bad = false;

  long pop() {
    if (stack.empty()) {
      bad = true;
      return 0;
    }
    long value = stack.back();
    stack.pop_back();
    return value;
  }
  void push(long value) { stack.push_back(value); }
};

// Skips a %? branch up to the %e (when `stop_at_else`) or the %; that closes it at this depth,
// leaving the cursor behind it. Nested %?...%; groups are stepped over whole.
void skip_branch(Expansion &x, bool stop_at_else) {
  int depth = 0;
  while (*x.at) {
    if (*x.at++ != '%') continue;
    char c = *x.at;
    if (!c) break;
    x.at++;
    if (c == '?') {
      depth++;
    } else if (c == ';') {
      if (depth-- > 0) continue;
      x.open_conditions--;
      return;
    } else if (c == 'e' && depth == 0 && stop_at_else) {
      return;
    } else if (c == '\'') {
      // %'c': the character may itself be a '%'
      if (x.at[0] && x.at[1] == '\'') x.at += 2;
    } else if (c == '{') {
      while (*x.at && *x.at != '}') x.at++;
      if (*x.at) x.at++;
    }
  }
  x.bad = true;  // the string ended inside the branch
}

// %[[:]flags][width[.precision]][doxX] at the cursor (just behind the '%').
void formatted(Expansion &x) {
  std::string spec = "%";
  if (*x.at == ':') x.at++;
  while (*x.at && std::strchr("-+# ", *x.at)) spec += *x.at++;
  for (int part = 0; part < 2; part++) {
    if (part == 1) {
      if (*x.at != '.') break;
      spec += *x.at++;
    }
    int number = 0;
    while (std::isdigit(static_cast<unsigned char>(*x.at))) {
      number = number * 10 + (*x.at - '0');
      if (number > kMaxFieldWidth) {
        x.bad = true;
        return;
      }
      spec += *x.at++;
    }
  }
  char conversion = *x.at;
  if (!conversion || !std::strchr("doxX", conversion)) {
    x.bad = true;  // %s and the unknown and cut forms
    return;
  }
  x.at++;
  spec += 'l';
  spec += conversion;
  long value = x.pop();
  if (x.bad) return;
  char piece[kMaxFieldWidth * 2 + 32];
  std::snprintf(piece, sizeof piece, spec.c_str(), value);
  x.out += piece;
}

// The binary operators: the value pushed last is the right operand.
bool binary(Expansion &x, char op) {
  if (!std::strchr("+-*/m&|^=<>AO", op)) return false;
  long b = x.pop(), a = x.pop();
  long r = 0;
  switch (op) {
    case '+':
      r = static_cast<long>(static_cast<unsigned long>(a) + static_cast<unsigned long>(b));
      break;
    case '-':
      r = static_cast<long>(static_cast<unsigned long>(a) - static_cast<unsigned long>(b));
      break;
    case '*':
      r = static_cast<long>(static_cast<unsigned long>(a) * static_cast<unsigned long>(b));
      break;
    case '/':
      r = b == 0 || (b == -1 && a == LONG_MIN) ? 0 : a / b;
      break;
    case 'm':
      r = b == 0 || (b == -1 && a == LONG_MIN) ? 0 : a % b;
      break;
    case '&':
      r = a & b;
      break;
    case '|':
      r = a | b;
      break;
    case '^':
      r = a ^ b;
      break;
    case '=':
      r = a == b;
      break;
    case '<':
      r = a < b;
      break;
    case '>':
      r = a > b;
      break;
    case 'A':
      r = a && b;
      break;
    case 'O':
      r = a || b;
      break;
  }
  x.push(r);
  return true;
}

bool variable_name(char c, bool upper) {
  return upper ? (c >= 'A' && c <= 'Z') : (c >= 'a' && c <= 'z');
}

// %Px and %gx: x a letter, a-z for this call's variables, A-Z for the kept ones.
void variable(Expansion &x, bool set) {
  char name = *x.at;
  long *slot = nullptr;
  if (variable_name(name, false))
    slot = &x.dynamic_vars[name - 'a'];
  else if (variable_name(name, true))
    slot = &static_vars[name - 'A'];
  if (!slot) {
    x.bad = true;
    return;
  }
  x.at++;
  if (set)
    *slot = x.pop();
  else
    x.push(*slot);
}

// %{nn}: a decimal constant, possibly negative.
void constant(Expansion &x) {
  bool negative = *x.at == '-';
  if (negative) x.at++;
  if (!std::isdigit(static_cast<unsigned char>(*x.at))) {
    x.bad = true;
    return;
  }
  unsigned long value = 0;
  while (std::isdigit(static_cast<unsigned char>(*x.at))) value = value * 10 + (*x.at++ - '0');
  if (*x.at != '}') {
    x.bad = true;
    return;
  }
  x.at++;
  x.push(negative ? -static_cast<long>(value) : static_cast<long>(value));
}

// One sequence; the cursor is just behind its '%'.
void sequence(Expansion &x) {
  char c = *x.at;
  if (!c) {
    x.bad = true;
    return;
  }
  if (c == ':' || c == '#' || c == ' ' || c == '.' || std::isdigit(static_cast<unsigned char>(c)) ||
      std::strchr("doxX", c)) {
    formatted(x);
    return;
  }
  x.at++;
  if (binary(x, c)) return;
  switch (c) {
    case '%':
      x.out += '%';
      break;
    case 'c': {
      long value = x.pop();
      if (!x.bad) x.out += value == 0 ? '\x80' : static_cast<char>(value);
      break;
    }
    case 'p':
      if (*x.at >= '1' && *x.at <= '9')
        x.push(x.params[*x.at++ - '1']);
      else
        x.bad = true;
      break;
    case 'P':
    case 'g':
      variable(x, c == 'P');
      break;
    case '\'':
      if (x.at[0] && x.at[1] == '\'') {
        x.push(static_cast<unsigned char>(x.at[0]));
        x.at += 2;
      } else {
        x.bad = true;
      }
      break;
    case '{':
      constant(x);
      break;
    case '!':
      x.push(!x.pop());
      break;
    case '~':
      x.push(~x.pop());
      break;
    case 'i':
      x.params[0]++;
      x.params[1]++;
      break;
    case '?':
      x.open_conditions++;
      break;
    case ';':
      if (x.open_conditions-- == 0) x.bad = true;
      break;
    case 't':
      if (x.open_conditions == 0)
        x.bad = true;
      else if (!x.pop() && !x.bad)
        skip_branch(x, true);
      break;
    case 'e':
      // Reached by running the branch before it: the rest of the chain is skipped.
      if (x.open_conditions == 0)
        x.bad = true;
      else
        skip_branch(x, false);
      break;
    default:
      x.bad = true;  // %s, %l and anything unknown
  }
}

}  // namespace

const char *my_tparm(const char *string, long p1, long p2, long p3, long p4, long p5, long p6,
                     long p7, long p8, long p9) {
  Expansion x;
  x.at = string;
  long given[9] = {p1, p2, p3, p4, p5, p6, p7, p8, p9};
  std::copy(given, given + 9, x.params);
  while (*x.at && !x.bad) {
    if (*x.at != '%') {
      x.out += *x.at++;
      continue;
    }
    x.at++;
    sequence(x);
  }
  if (x.bad || x.open_conditions > 0 || x.out.size() >= kResultSize) return kMalformed;
  std::memcpy(result_buffer, x.out.c_str(), x.out.size() + 1);
  return result_buffer;
}
