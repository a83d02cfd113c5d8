// The default expression evaluator: a lexer (zzlex) that hands out token codes and makes operand
// tokens, a precedence-climbing parser (mathparse) and an operator engine (reduce) that works on
// a stack of token indexes. Operands keep their value in several forms, each made on first use
// and cached, so that a variable is looked up and a function called at most once, and only when
// an operator actually needs the value.
#include "expr.h"

#include <cctype>
#include <charconv>
#include <cinttypes>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "debuglog.h"
#include "dstring.h"
#include "expand.h"
#include "expr2.h"
#include "functions.h"
#include "nesting.h"
#include "numbers.h"
#include "output.h"
#include "panic.h"
#include "statement.h"
#include "symbol_table.h"
#include "vars.h"
#include "wildcard.h"
#include "wordpos.h"
#include "words.h"
#include "xdebug.h"

namespace {

// ---- Records and tables -------------------------------------------------------------------------

// The forms a token's value is held in (`used`).
constexpr int kLval = 1;
constexpr int kRaw = 2;
constexpr int kExpanded = 4;
constexpr int kInteger = 8;
constexpr int kFloat = 16;
constexpr int kBoolean = 32;
// With kLval or kRaw: the text is a value that an operator made into a name (*x) or a text to
// expand (**x), so expanding it is expanding a value again.
constexpr int kFromValue = 64;

constexpr int kMaxTokens = 80;    // token records, token 0 included
constexpr int kMaxOperands = 80;  // operand stack depth
constexpr int kArgsToken = -14;   // not a record: the caller's argument text ($*)
constexpr int kTopLevel = 21;     // the level a whole expression and a group are parsed at

// Token codes. The lexer returns them; the values index prec and assoc.
enum Code : int {
  kCallOp = 0,        // "(" after an operand
  kGroupOp = 1,       // "(" where an operand is expected
  kNot = 2,           // !
  kComplement = 3,    // ~
  kPreDecrement = 4,  // --x
  kPreIncrement = 5,  // ++x
  kUnaryPlus = 6,
  kUnaryMinus = 7,
  kLength = 8,       // @
  kWordCount = 9,    // prefix #
  kIndirect = 10,    // prefix *
  kExpandText = 11,  // prefix **
  kPower = 12,
  kTimes = 13,
  kDivide = 14,
  kModulo = 15,
  kPlus = 16,
  kMinus = 17,
  kConcat = 18,
  kShiftLeft = 19,
  kShiftRight = 20,
  kLess = 21,
  kLessEqual = 22,
  kGreater = 23,
  kGreaterEqual = 24,
  kMatch = 25,
  kNoMatch = 26,
  kEqual = 27,
  kNotEqual = 28,
  kExactEqual = 29,
  kExactNotEqual = 30,
  kBitAnd = 31,
  kBitXor = 32,
  kBitOr = 33,
  kAnd = 34,
  kXor = 35,
  kOr = 36,
  kCoalesce = 37,  // ??
  kQuestion = 38,
  kColon = 39,
  kAssign = 40,
  kPlusAssign = 41,
  kMinusAssign = 42,
  kTimesAssign = 43,
  kDivideAssign = 44,
  kModuloAssign = 45,
  kBitAndAssign = 46,
  kBitXorAssign = 47,
  kBitOrAssign = 48,
  kShiftLeftAssign = 49,
  kShiftRightAssign = 50,
  kAndAssign = 51,
  kOrAssign = 52,
  kXorAssign = 53,
  kPowerAssign = 54,
  kAppend = 55,   // ##= and #=
  kPrepend = 56,  // #~
  kSwap = 57,     // <=>
  kComma = 58,
  kPostDecrement = 59,
  kPostIncrement = 60,
  kOperand = 61,  // the token made is in last_token
  kCloseParen = 62,
  kUnusedCode = 63,
  kEnd = 64,
  kCodeCount = 65
};

// Binding level by code; a lower number binds tighter.
// clang-format off
constexpr int prec[kCodeCount] = {
    1, 1,                          // call, group
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // prefix operators
    3,                             // **
    4, 4, 4,                       // * / %
    5, 5, 5,                       // + - ##
    6, 6,                          // << >>
    7, 7, 7, 7,                    // < <= > >=
    8, 8,                          // =~ !~
    9, 9, 9, 9,                    // == != === !==
    10, 11, 12,                    // & ^ |
    13, 14, 15, 15,                // && ^^ || ??
    16, 16,                        // ? :
    17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17,  // assignments
    18,                            // ,
    2, 2,                          // postfix -- ++
    0, 137, 156, 200};             // operand, ), unused, end

// 0 left-associative, 1 right-associative, 2 short-circuit.
constexpr int assoc[kCodeCount] = {
    0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1,
    0, 0, 0,
    0, 0, 0,
    0, 0,
    0, 0, 0, 0,
    0, 0,
    0, 0, 0, 0,
    0, 0, 0,
    2, 2, 2, 0,
    1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    0,
    1, 1,
    0, 0, 0, 0};
// clang-format on

// ---- The lexed form of expression texts --------------------------------------------------------
// Lexing depends on the text alone (values are looked up, expanded and called only while
// operators are reduced), so what each call of the lexer did is kept under the text and replayed
// when the same text is evaluated again: a loop's condition is lexed once. The replay makes the
// same operand tokens from the same spans, pushes what the lexer pushed, and leaves the cursor and
// the operand state where the lexer left them, so that lexing can go on from there live. The
// replayed tokens borrow their texts from the steps, and each plain variable name keeps the
// lookup it last made (symbol_table.h's VariableHandle), so that a loop's variable is found once.

enum StepKind { kStepNone, kStepNumber, kStepRaw, kStepQuoted, kStepBlock, kStepLval, kStepArgs };
constexpr int kNoPush = -1000;

// A number as written, read in each form once, for the typed program.
struct NumberForms {
  int64_t integer = 0;  // read_integer
  double real = 0;      // read_float
  bool plain = false;   // number_value, with its value in plain_value
  double plain_value = 0;
  bool truth = false;  // check_val
};

struct LexStep {
  int code = kEnd;
  int pushed = kNoPush;  // kArgsToken or 0, pushed by the lexer ahead of its code
  StepKind kind = kStepNone;
  std::string text;    // the operand's span, which its replayed token borrows
  bool plain = false;  // a kStepLval that is a plain variable name, looked up through handle
  mutable VariableHandle handle{};
  size_t end = 0;   // the cursor afterwards, from the start of the text
  int operand = 0;  // the operand state afterwards
  NumberForms number{};  // a kStepNumber of a typed program
};

// What the parser did with the tokens, in order, recorded while a text is lexed for the first time
// (see "The compiled form").
enum ActionKind : uint8_t {
  kActEnter,          // a level begins (mathparse)
  kActLeave,          // the level ends
  kActLex,            // zzlex
  kActPushLast,       // the operand just lexed is pushed
  kActOperatorBegin,  // an operator (code), whose right side is parsed next
  kActOperatorEnd,    // the operator is reduced
  kActCall,           // parse_call
  kActConditional,    // parse_conditional
  kActNoCloseParen,   // a group ended without its ')'
};

struct ParseAction {
  ActionKind kind;
  uint8_t code;  // the operator of kActOperatorBegin
};

// One operation of a compiled form (see "The compiled form").
enum RunKind : uint8_t { kRunOperand, kRunReduce };
struct CompiledOp {
  RunKind kind;
  uint8_t code;   // kRunReduce: the operator
  uint16_t step;  // kRunOperand: the step that makes the operand
};

// A value of a typed program (see "The typed program").
enum TypedKind : uint8_t {
  kTypedVariable,  // a plain variable as written
  kTypedNumber,    // a number as written
  kTypedInteger,
  kTypedFloat,
  kTypedBoolean
};

// What each value of a typed program is: each operator makes a value of one kind.
struct TypedSlot {
  TypedKind kind;
  const LexStep *step;  // kTypedVariable, kTypedNumber
};

// An operation of a typed program: its operator and the values it reads and makes, by number.
struct TypedOp {
  uint8_t code;
  uint8_t left;
  uint8_t right;   // the operators of two operands
  uint8_t result;  // for =, the right value, which is its result
};

struct LexedText {
  std::vector<LexStep> steps;
  std::vector<CompiledOp> program;  // empty: the parser runs
  int levels = 0;                   // the parser's deepest nesting on this text
  // The typed program of the compiled form: its values (the operands and the results, in the
  // order the records would have been made), its operations, and the number of the value it leaves.
  std::vector<TypedSlot> typed_slots;  // empty: there is none
  std::vector<TypedOp> typed_ops;
  uint8_t typed_result = 0;
};

constexpr size_t kLexedTextsKept = 1024;  // then the table starts again

struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using LexedTexts = std::unordered_map<std::string, std::unique_ptr<const LexedText>, TextHash,
                                      std::equal_to<>>;

LexedTexts &lexed_texts() {
  static auto *texts = new LexedTexts;
  return *texts;
}

// The entry of lexed_texts() found last; null after the table is cleared.
const LexedTexts::value_type *last_lexed = nullptr;
// How many times the table was cleared: a lexed form found under the same count is still there.
uint64_t lexed_generation = 1;

// Evaluations running, the outermost included. Each may be running a lexed form of the table, so
// the table is only cleared by an evaluation that runs alone.
int evaluations = 0;

struct Evaluating {
  Evaluating() { evaluations++; }
  ~Evaluating() { evaluations--; }
  Evaluating(const Evaluating &) = delete;
  Evaluating &operator=(const Evaluating &) = delete;
};

struct MathToken {
  int used;              // kLval | kRaw | ... : the forms present
  int owned;             // kLval | kRaw | kExpanded: the texts this record frees
  char *lval;            // identifier text as written
  char *raw_value;       // the text before expansion
  char *expanded_value;  // may be raw_value
  int64_t integer_value;
  double float_value;
  short boolean_value;     // 0 or 1
  VariableHandle *handle;  // a plain name's remembered lookup; null when none
  char short_value[24];    // the expanded text, when a short value is copied in
};

struct MathState {
  const char *orig_expr = nullptr;  // the text, for the "missing operators" report
  char *ptr = nullptr;              // lexer cursor into the caller's text
  int noeval = 0;   // non-zero: parse only; nothing is evaluated, called or assigned
  int operand = 0;  // 0 after an operand, 1 operand expected, 2 operand may be left out
  int token = 0;    // records in use
  // Only the records below `token` and the stack up to `sp` are ever read, so neither is cleared
  // ahead: a record is cleared when it is taken.
  MathToken tokens[kMaxTokens + 1];
  int stack[kMaxOperands + 1];
  int sp = -1;  // top of stack; -1 = empty
  int mtok = 0;
  int errflag = 0;
  int last_token = 0;
  const char *args = "";  // never null
  // The lexed form of the text (see "The lexed form of expression texts"): the steps replayed
  // instead of lexing, or recorded for the next evaluation of the same text.
  char *text = nullptr;  // the start of the caller's text, which the spans and cursors count from
  const LexedText *replay = nullptr;
  size_t replay_at = 0;
  std::vector<LexStep> *recording = nullptr;
  LexStep *step = nullptr;   // the step the lexer is on while it records
  bool uncacheable = false;  // the lexer reported something: the text is lexed again next time
  std::vector<ParseAction> *actions = nullptr;  // the parse recorded beside the steps
  bool vouched = false;  // a compiled form runs: the levels it leaves out were found to fit
};

// The token strings are freed however the evaluation ends, a panic in a callee included.
struct MathStateCleanup {
  MathState *state;
  ~MathStateCleanup() {
    for (int i = 0; i < state->token; i++) {
      MathToken &token = state->tokens[i];
      if (token.owned & kLval) new_free(&token.lval);
      if (token.owned & kRaw) new_free(&token.raw_value);
      if (token.owned & kExpanded) new_free(&token.expanded_value);
    }
  }
};

void push_token(MathState *s, int index);

// A variable name that the expander leaves as it is and that "$" followed by it looks up alone: a
// letter or "_", then letters, digits, "_" and ".".
bool plain_name(const char *text) {
  if (!isalpha(static_cast<unsigned char>(*text)) && *text != '_') return false;
  for (text++; *text; text++)
    if (!isalnum(static_cast<unsigned char>(*text)) && *text != '_' && *text != '.') return false;
  return true;
}

// The lexer made an operand of the span [start, start + length).
void note_operand(MathState *s, StepKind kind, const char *start, size_t length) {
  if (!s->step) return;
  s->step->kind = kind;
  s->step->text.assign(start, length);
  s->step->plain = kind == kStepLval && plain_name(s->step->text.c_str());
}

void note_action(MathState *s, ActionKind kind, int code = 0) {
  if (s->actions) s->actions->push_back({kind, static_cast<uint8_t>(code)});
}

// A token the lexer pushes ahead of its code.
void lexer_push(MathState *s, int index) {
  push_token(s, index);
  if (s->step) s->step->pushed = index;
}

bool tracing() {
  return (x_debug & kXdebugNewMathDebug) != 0 && !debuglog_secret_held();
}

// ---- Numbers as text, in the "C" locale ---------------------------------------------------------

locale_t c_numeric() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// A text of 1 to max_digits decimal digits after an optional "-": its digits' value into *value
// and whether it was negative into *negative.
bool short_decimal(const char *text, int max_digits, int64_t *value, bool *negative) {
  *negative = *text == '-';
  const char *digits = *negative ? text + 1 : text;
  int64_t sum = 0;
  int count = 0;
  for (; count < max_digits; count++) {
    unsigned digit = static_cast<unsigned char>(digits[count]) - unsigned{'0'};
    if (digit > 9) break;
    sum = sum * 10 + digit;
  }
  *value = sum;
  return count > 0 && !digits[count];  // a digit past max_digits is no end
}

// Up to 15 decimal digits, which a double holds exactly, are read without strtod.
double read_float(const char *text) {
  int64_t value;
  bool negative;
  if (short_decimal(text, 15, &value, &negative))
    return negative ? -static_cast<double>(value) : static_cast<double>(value);  // "-0" too
  return strtod_l(text, nullptr, c_numeric());
}

// Up to 18 digits cannot overflow, so strtoimax is needed only past them and for other forms.
int64_t read_integer(const char *text) {
  int64_t value;
  bool negative;
  if (short_decimal(text, 18, &value, &negative)) return negative ? -value : value;
  return strtoimax(text, nullptr, 10);
}

// "%f" of value, then canon_number. Large enough for the 309 digits of the largest double.
char *float_text(double value) {
  char buffer[400];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::fixed, 6);
  if (ec != std::errc()) end = buffer;
  *end = 0;
  return malloc_strcdup(1, canon_number(buffer));
}

using IntegerDigits = char[32];

// The decimal digits of value, written at the end of buffer.
const char *integer_digits(int64_t value, IntegerDigits &buffer) {
  char *at = buffer + sizeof buffer - 1;
  *at = 0;
  uint64_t rest = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    uint64_t next = rest / 10;
    *--at = static_cast<char>('0' + (rest - next * 10));
    rest = next;
  } while (rest);
  if (value < 0) *--at = '-';
  return at;
}

char *integer_text(int64_t value) {
  IntegerDigits buffer;
  return malloc_strcdup(1, integer_digits(value, buffer));
}

char *copy_span(const char *start, size_t length) {
  char *copy = static_cast<char *>(new_malloc(length + 1));
  memcpy(copy, start, length);
  copy[length] = 0;
  return copy;
}

// "Cut to a 64-bit integer" without the undefined behaviour of converting an out-of-range double.
int64_t clamp_to_integer(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// Integer arithmetic that wraps around instead of overflowing.
int64_t wrapping_add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t shift_left(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) << (b & 63));
}

int64_t shift_right(int64_t a, int64_t b) {
  return a >> (b & 63);
}

// a % b, where b is not 0. Any number divided by -1 leaves nothing, and computing it would trap
// for the smallest integer.
int64_t remainder_of(int64_t a, int64_t b) {
  return b == -1 ? 0 : a % b;
}

// ---- Token records ------------------------------------------------------------------------------

// Only the fields every reader looks at first are cleared: a value is read only once its form is
// in `used`.
void clear_token(MathToken *t) {
  t->used = 0;
  t->owned = 0;
  t->lval = t->raw_value = t->expanded_value = nullptr;
  t->handle = nullptr;
}

// A new record, or -1 (reported) when all are in use. -1 later reads as out of range, so as "".
int new_token(MathState *s) {
  if (s->token >= kMaxTokens) {
    my_error("Too many tokens for this expression");
    return -1;
  }
  clear_token(&s->tokens[s->token]);
  return s->token++;
}

// A new token holding text in one form: taken over, or borrowed (it outlives the evaluation).
int make_token(MathState *s, int form, char *text, bool owned) {
  int index = new_token(s);
  if (index < 0) {
    if (owned) new_free(&text);
    return index;
  }
  MathToken *t = &s->tokens[index];
  t->used = form;
  t->owned = owned ? form : 0;
  if (form == kLval)
    t->lval = text;
  else if (form == kRaw)
    t->raw_value = text;
  else
    t->expanded_value = text;
  return index;
}

int make_text_token(MathState *s, int form, char *text) {
  return make_token(s, form, text, true);
}

bool in_range(const MathState *s, int index) {
  return index >= 0 && index < s->token;
}

// Whatever text the token holds already, for traces: they must not force a lookup.
const char *cached_text(const MathState *s, int index) {
  if (index == kArgsToken) return s->args;
  if (!in_range(s, index)) return "";
  const MathToken *t = &s->tokens[index];
  if (t->used & kExpanded) return t->expanded_value;
  if (t->used & kRaw) return t->raw_value;
  if (t->used & kLval) return t->lval;
  return "<number>";
}

const char *get_token_raw(MathState *s, int index) {
  if (index == kArgsToken) return s->args;
  if (!in_range(s, index)) {
    my_error("Token index [%d] is out of range", index);
    return "";
  }
  if (index == 0 || s->noeval) return "";
  MathToken *t = &s->tokens[index];
  if (t->used & kRaw) return t->raw_value;
  if (t->used & kFloat) {
    t->raw_value = float_text(t->float_value);
    t->owned |= kRaw;
  } else if (t->used & kInteger) {
    t->raw_value = integer_text(t->integer_value);
    t->owned |= kRaw;
  } else if (t->used & kBoolean) {
    t->raw_value = const_cast<char *>(t->boolean_value ? "1" : "0");
  } else if (t->used & kLval) {
    if (tracing()) yell(">>> Expanding var name [%d]: [%s]", index, t->lval);
    if (t->handle && !expansion_traced()) {
      t->raw_value = t->lval;  // a plain name expands to itself
    } else {
      t->raw_value = (t->used & kFromValue) ? expand_again(t->lval, s->args)
                                            : expand_alias(t->lval, s->args);
      t->owned |= kRaw;
    }
    if (tracing()) yell(">>> Expanded var name [%d]: [%s] to [%s]", index, t->lval, t->raw_value);
  } else if (t->used & kExpanded) {
    panic(1, "Cannot convert EXPANDED token to RAW");
  } else {
    panic(1, "Can't convert this token to raw format");
  }
  t->used |= kRaw;
  return t->raw_value;
}

// A variable's value as an operand's text: copied into the operand's buffer when it is short.
char *value_copy(char *buffer, size_t size, const char *known) {
  size_t length = strlen(known);
  if (length >= size) return malloc_strcdup(1, known);
  memcpy(buffer, known, length + 1);
  return buffer;
}

// The full lookup of a plain variable name, a nesting level down: as plain_value.
const char *looked_up(const char *args, const char *name, VariableHandle *handle, char **made) {
  NestingLevel nesting(name);
  if (!nesting.entered) return nullptr;
  const char *known = handle ? plain_variable_value(name, handle) : nullptr;
  return known ? known : *made = get_variable_with_args(name, args);
}

// What "$name" gives for a plain variable name, without going through the expander: the
// variable's own text through the name's remembered lookup (borrowed), else a new string from the
// full lookup into *made; null when the nesting limit refuses the lookup. A compiled form has room
// for the level the full lookup takes, and a value the handle finds calls nothing that could see it.
inline const char *plain_value(bool vouched, const char *args, const char *name,
                               VariableHandle *handle, char **made) {
  *made = nullptr;
  const char *known = vouched && handle ? plain_variable_value(name, handle) : nullptr;
  return known ? known : looked_up(args, name, handle, made);
}

const char *get_token_expanded(MathState *s, int index) {
  if (index == kArgsToken) return s->args;
  if (!in_range(s, index)) {
    my_error("Token index [%d] is out of range", index);
    return "";
  }
  if (index == 0 || s->noeval) return "";
  MathToken *t = &s->tokens[index];
  if (t->used & kExpanded) return t->expanded_value;
  if (tracing()) yell(">>> Getting token [%d] now.", index);

  // A number made into text expands to itself, so it skips the expander.
  bool is_number = !(t->used & (kRaw | kLval));
  const char *raw = get_token_raw(s, index);
  char *value = nullptr;
  if (t->used & kLval) {
    if (tracing()) yell(">>> Looking up variable [%d]: [%s]", index, raw);
    if (t->handle || plain_name(raw)) {
      const char *known = plain_value(s->vouched, s->args, raw, t->handle, &value);
      if (known && !value) value = value_copy(t->short_value, sizeof t->short_value, known);
    } else if (*raw) {
      char *reference = malloc_strcdup(1, raw);
      alias_special_char(&value, reference, s->args, nullptr);
      new_free(&reference);
    }
    if (!value) value = malloc_strcdup(1, "");
    if (tracing()) yell("<<< Expanded variable [%d] [%s] to: [%s]", index, raw, value);
  } else if (is_number) {
    value = t->raw_value;  // the same string serves both forms
  } else {
    if (tracing()) yell(">>> Expanding token [%d]: [%s]", index, raw);
    value = (t->used & kFromValue) ? expand_again(raw, s->args) : expand_alias(raw, s->args);
    if (tracing()) yell("<<< Expanded token [%d]: [%s] to: [%s]", index, raw, value);
  }
  t->expanded_value = value;
  t->used |= kExpanded;
  if (!is_number && value != t->short_value) t->owned |= kExpanded;
  if (tracing()) yell("<<< Token [%d] value is [%s].", index, value);
  return value;
}

// The variable name a token stands for (borrowed), or null (reported) when it names none.
const char *get_token_lval(MathState *s, int index) {
  if (index == kArgsToken) return s->args;
  if (!in_range(s, index)) {
    my_error("Token index [%d] is out of range", index);
    return nullptr;
  }
  if (index == 0 || s->noeval) return nullptr;
  if (s->tokens[index].used & kLval) return get_token_raw(s, index);
  my_error("Token [%d] (\"%s\") is not an lvalue", index, get_token_expanded(s, index));
  return nullptr;
}

int64_t get_token_integer(MathState *s, int index) {
  if (index == kArgsToken) return read_integer(s->args);
  if (!in_range(s, index)) {
    my_error("Token index [%d] is out of range", index);
    return 0;
  }
  MathToken *t = &s->tokens[index];
  if (t->used & kInteger) return t->integer_value;
  if (index == 0 || s->noeval) return 0;
  t->integer_value = read_integer(get_token_expanded(s, index));
  t->used |= kInteger;
  return t->integer_value;
}

double get_token_float(MathState *s, int index) {
  if (index == kArgsToken) return read_float(s->args);
  if (!in_range(s, index)) {
    my_error("Token index [%d] is out of range", index);
    return 0;
  }
  MathToken *t = &s->tokens[index];
  if (t->used & kFloat) return t->float_value;
  if (index == 0 || s->noeval) return 0;
  t->float_value = read_float(get_token_expanded(s, index));
  t->used |= kFloat;
  return t->float_value;
}

bool get_token_boolean(MathState *s, int index) {
  if (index == kArgsToken) return check_val(s->args);
  if (!in_range(s, index)) {
    my_error("Token index [%d] is out of range", index);
    return false;
  }
  MathToken *t = &s->tokens[index];
  if (t->used & kBoolean) return t->boolean_value;
  if (index == 0 || s->noeval) return false;
  t->boolean_value = check_val(get_token_expanded(s, index)) ? 1 : 0;
  t->used |= kBoolean;
  return t->boolean_value;
}

// ---- The operand stack --------------------------------------------------------------------------

void push_token(MathState *s, int index) {
  if (tracing()) yell("Pushing token [%d] [%s]", index, cached_text(s, index));
  if (s->sp + 1 >= kMaxOperands) {
    my_error("Expressions may not have more than %d operands", kMaxOperands);
    return;
  }
  s->stack[++s->sp] = index;
}

int pop_token(MathState *s) {
  if (s->sp < 0) {
    my_error("Cannot pop operand: no more operands");
    return 0;
  }
  return s->stack[s->sp--];
}

// A new token of one form, pushed; returns its index (-1 when out of records).
int push_value(MathState *s, int form, int64_t integer, double real) {
  int index = new_token(s);
  if (index >= 0) {
    MathToken *t = &s->tokens[index];
    t->used = form;
    t->integer_value = integer;
    t->float_value = real;
    t->boolean_value = integer ? 1 : 0;
  }
  push_token(s, index);
  return index;
}

int push_integer(MathState *s, int64_t value) {
  return push_value(s, kInteger, value, 0);
}

int push_float(MathState *s, double value) {
  return push_value(s, kFloat, 0, value);
}

int push_boolean(MathState *s, bool value) {
  return push_value(s, kBoolean, value ? 1 : 0, 0);
}

// Takes text over.
int push_string(MathState *s, char *text) {
  int index = make_text_token(s, kExpanded, text);
  push_token(s, index);
  return index;
}

// Each pops the right operand, then the left one, and reads both in one form. The strings are
// borrowed from the token records and live until the evaluation ends.
void pop_2_strings(MathState *s, const char **a, const char **b) {
  int right = pop_token(s);
  int left = pop_token(s);
  *a = get_token_expanded(s, left);
  *b = get_token_expanded(s, right);
}

void pop_2_integers(MathState *s, int64_t *a, int64_t *b) {
  int right = pop_token(s);
  int left = pop_token(s);
  *a = get_token_integer(s, left);
  *b = get_token_integer(s, right);
}

void pop_2_floats(MathState *s, double *a, double *b) {
  int right = pop_token(s);
  int left = pop_token(s);
  *a = get_token_float(s, left);
  *b = get_token_float(s, right);
}

void pop_2_booleans(MathState *s, bool *a, bool *b) {
  int right = pop_token(s);
  int left = pop_token(s);
  *a = get_token_boolean(s, left);
  *b = get_token_boolean(s, right);
}

// ---- Lexer --------------------------------------------------------------------------------------

int lexerr(MathState *s, const char *format, ...) __attribute__((format(printf, 2, 3)));
int lexerr(MathState *s, const char *format, ...) {
  char message[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  my_error("%s", message);
  s->errflag = 1;
  s->uncacheable = true;
  return kEnd;
}

// A binary operator (assignments included) of `length` characters at the cursor.
int binary_operator(MathState *s, int code, int length) {
  if (s->operand == 1)
    return lexerr(s, "A binary operator (%.*s) was found where an operand was expected", length,
                  s->ptr);
  if (s->operand == 2) lexer_push(s, kArgsToken);
  s->ptr += length;
  s->operand = 1;
  return code;
}

// A prefix operator; `next` is the lexer state after it (2 when its operand may be left out).
int prefix_operator(MathState *s, int code, int length, int next) {
  s->ptr += length;
  s->operand = next;
  return code;
}

// "!" "~" "@": prefix only.
int unary_only_operator(MathState *s, int code, int next) {
  if (s->operand == 0)
    return lexerr(s, "A unary operator (%c) was found where a binary operator was expected",
                  *s->ptr);
  return prefix_operator(s, code, 1, next);
}

int operand_token(MathState *s, int index, char *resume) {
  s->ptr = resume;
  s->operand = 0;
  s->last_token = index;
  return kOperand;
}

// 3.5e2 + 1: as much as strtod reads, kept as written (007 stays 007).
int lex_number(MathState *s) {
  char *end = nullptr;
  strtod_l(s->ptr, &end, c_numeric());
  if (end == s->ptr) end = s->ptr + 1;
  note_operand(s, kStepNumber, s->ptr, end - s->ptr);
  int index = s->noeval ? 0 : make_text_token(s, kExpanded, copy_span(s->ptr, end - s->ptr));
  return operand_token(s, index, end);
}

// The token of a literal whose inside is [inside, inside + length): "text" and [text] as written,
// 'text' unescaped, {block} run as an anonymous function for its value.
int literal_token(MathState *s, StepKind kind, const char *inside, size_t length) {
  char *text = copy_span(inside, length);
  if (kind == kStepRaw) return make_text_token(s, kRaw, text);
  char *value = nullptr;
  if (kind == kStepQuoted)
    malloc_strcat_ues(&value, text, "'");
  else
    value = call_lambda_function(nullptr, text, s->args);
  new_free(&text);
  return make_text_token(s, kExpanded, value ? value : malloc_strcdup(1, ""));
}

// "text", [text], 'text' and {block}. An opening character without its closing one takes the
// rest of the text.
int lex_literal(MathState *s) {
  char *open = s->ptr;
  char *inside = open + 1;
  char *close = nullptr;
  if (*open == '"') {
    close = strchr(inside, '"');
  } else if (*open == '\'') {
    for (char *pos = inside; *pos && !close; pos++) {
      if (*pos == '\\' && pos[1])
        pos++;
      else if (*pos == '\'')
        close = pos;
    }
  } else {
    ssize_t offset = MatchingBracket(inside, *open, *open == '[' ? ']' : '}');
    if (offset >= 0) close = inside + offset;
  }
  char *end = close ? close : inside + strlen(inside);
  char *resume = close ? close + 1 : end;
  note_operand(s,
               *open == '\''  ? kStepQuoted
               : *open == '{' ? kStepBlock
                              : kStepRaw,
               inside, end - inside);
  if (s->noeval) return operand_token(s, 0, resume);

  StepKind kind = *open == '\'' ? kStepQuoted : *open == '{' ? kStepBlock : kStepRaw;
  return operand_token(s, literal_token(s, kind, inside, end - inside), resume);
}

// f (1, 2) and "f"(x): the argument text, unexpanded, up to the matching ")".
int lex_call_arguments(MathState *s) {
  char *inside = s->ptr + 1;
  ssize_t offset = MatchingBracket(inside, '(', ')');
  char *end = offset >= 0 ? inside + offset : inside + strlen(inside);
  note_operand(s, kStepArgs, inside, end - inside);
  s->last_token = s->noeval ? 0 : make_text_token(s, kRaw, copy_span(inside, end - inside));
  s->ptr = offset >= 0 ? end + 1 : end;
  return kCallOp;
}

// How far a variable reference reaches from pos: a name with subscripts and a call's argument
// list. The single characters that stand for expandos in "$" text are no names here.
char *reference_end(char *pos) {
  if (!*pos || strchr("$,;", *pos)) return pos;
  int call = 0;
  return after_expando(pos, 0, &call);
}

// foo, $x, :local, ::global, a[1][$i], f(1), foo$i.bar: the name as written, from the '$' in front
// of it when there is one; looked up only when its value is needed.
int lex_identifier(MathState *s, char *name_start) {
  char *pos = s->ptr;
  char *part = pos;  // the last part read
  for (;;) {
    char *end = reference_end(pos);
    if (end == pos) break;
    part = pos;
    pos = end;
    if (*pos != '$') break;
    pos++;
  }
  // A subscript or argument list left open was reported and taken to the end of the text: it is
  // reported again each time.
  if (!*pos && pos > part && pos[-1] != ']' && pos[-1] != ')' && strpbrk(part, "[("))
    s->uncacheable = true;
  if (pos == s->ptr) {
    yell(
        "Erf.  I'm trying to find an lval at [%s] and I'm not having much luck finding one.  "
        "Punting the rest of this expression",
        s->ptr);
    s->uncacheable = true;
    return operand_token(s, 0, s->ptr + strlen(s->ptr));
  }
  note_operand(s, kStepLval, name_start, pos - name_start);
  if (s->noeval) return operand_token(s, 0, pos);
  int index = make_text_token(s, kLval, copy_span(name_start, pos - name_start));
  if (tracing()) yell("Parsed identifier token [%s]", s->tokens[index < 0 ? 0 : index].lval);
  return operand_token(s, index, pos);
}

bool at(const char *pos, const char *form) {
  return strncmp(pos, form, strlen(form)) == 0;
}

// One operator character: the longest of its forms, binary unless said otherwise.
struct OperatorForm {
  const char *text;
  int code;
};

int longest_binary(MathState *s, const OperatorForm *forms) {
  for (; forms->text; forms++)
    if (at(s->ptr, forms->text)) return binary_operator(s, forms->code, strlen(forms->text));
  return kEnd;  // every row set ends with its one-character form, which always matches
}

// clang-format off
constexpr OperatorForm kLessForms[] = {{"<=>", kSwap}, {"<<=", kShiftLeftAssign}, {"<=", kLessEqual},
                                       {"<<", kShiftLeft}, {"<", kLess}, {nullptr, 0}};
constexpr OperatorForm kGreaterForms[] = {{">>=", kShiftRightAssign}, {">=", kGreaterEqual},
                                          {">>", kShiftRight}, {">", kGreater}, {nullptr, 0}};
constexpr OperatorForm kEqualForms[] = {{"===", kExactEqual}, {"==", kEqual}, {"=~", kMatch},
                                        {"=", kAssign}, {nullptr, 0}};
constexpr OperatorForm kAndForms[] = {{"&&=", kAndAssign}, {"&&", kAnd}, {"&=", kBitAndAssign},
                                      {"&", kBitAnd}, {nullptr, 0}};
constexpr OperatorForm kOrForms[] = {{"||=", kOrAssign}, {"||", kOr}, {"|=", kBitOrAssign},
                                     {"|", kBitOr}, {nullptr, 0}};
constexpr OperatorForm kXorForms[] = {{"^^=", kXorAssign}, {"^^", kXor}, {"^=", kBitXorAssign},
                                      {"^", kBitXor}, {nullptr, 0}};
constexpr OperatorForm kDivideForms[] = {{"/=", kDivideAssign}, {"/", kDivide}, {nullptr, 0}};
constexpr OperatorForm kModuloForms[] = {{"%=", kModuloAssign}, {"%", kModulo}, {nullptr, 0}};
// clang-format on

int lex_token(MathState *s) {
  // Blanks go; so does a '$', which stays the first character of an identifier right behind it.
  char *dollar = nullptr;
  for (;; s->ptr++) {
    unsigned char c = *s->ptr;
    if (c == '$') {
      if (!dollar) dollar = s->ptr;
    } else if (c == ' ' || (c >= 9 && c <= 13)) {
      dollar = nullptr;
    } else {
      break;
    }
  }

  char *p = s->ptr;
  bool expecting = s->operand != 0;
  switch (*p) {
    case 0:
      if (s->operand == 2) lexer_push(s, kArgsToken);
      s->operand = 1;
      return kEnd;
    case '(':
      if (!expecting) return lex_call_arguments(s);
      if (tracing()) yell("Parsed open paren");
      return prefix_operator(s, kGroupOp, 1, 1);
    case ')':
      // "()" is the empty string; "#)" counts $*.
      if (s->operand == 2) lexer_push(s, kArgsToken);
      if (s->operand == 1) lexer_push(s, 0);
      s->ptr++;
      s->operand = 0;
      return kCloseParen;
    case '!':
      if (at(p, "!==")) return binary_operator(s, kExactNotEqual, 3);
      if (at(p, "!=")) return binary_operator(s, kNotEqual, 2);
      if (at(p, "!~")) return binary_operator(s, kNoMatch, 2);
      return unary_only_operator(s, kNot, 1);
    case '~':
      return unary_only_operator(s, kComplement, 1);
    case '@':
      return unary_only_operator(s, kLength, 2);
    case '+':
    case '-': {
      bool plus = *p == '+';
      if (p[1] == *p) {
        if (expecting) return prefix_operator(s, plus ? kPreIncrement : kPreDecrement, 2, 1);
        s->ptr += 2;
        return plus ? kPostIncrement : kPostDecrement;
      }
      if (p[1] == '=') return binary_operator(s, plus ? kPlusAssign : kMinusAssign, 2);
      if (expecting) return prefix_operator(s, plus ? kUnaryPlus : kUnaryMinus, 1, 1);
      return binary_operator(s, plus ? kPlus : kMinus, 1);
    }
    case '#':
      if (at(p, "##=")) return binary_operator(s, kAppend, 3);
      if (at(p, "##")) return binary_operator(s, kConcat, 2);
      if (at(p, "#=")) return binary_operator(s, kAppend, 2);
      if (at(p, "#~")) return binary_operator(s, kPrepend, 2);
      if (expecting) return prefix_operator(s, kWordCount, 1, 2);
      return binary_operator(s, kConcat, 1);
    case '*':
      if (at(p, "**=")) return binary_operator(s, kPowerAssign, 3);
      if (at(p, "**"))
        return expecting ? prefix_operator(s, kExpandText, 2, 2) : binary_operator(s, kPower, 2);
      if (at(p, "*=")) return binary_operator(s, kTimesAssign, 2);
      return expecting ? prefix_operator(s, kIndirect, 1, 2) : binary_operator(s, kTimes, 1);
    case '/':
      return longest_binary(s, kDivideForms);
    case '%':
      return longest_binary(s, kModuloForms);
    case '<':
      return longest_binary(s, kLessForms);
    case '>':
      return longest_binary(s, kGreaterForms);
    case '=':
      return longest_binary(s, kEqualForms);
    case '&':
      return longest_binary(s, kAndForms);
    case '|':
      return longest_binary(s, kOrForms);
    case '^':
      return longest_binary(s, kXorForms);
    case '?':
      if (at(p, "??")) return binary_operator(s, kCoalesce, 2);
      if (s->operand == 2) lexer_push(s, kArgsToken);
      return prefix_operator(s, kQuestion, 1, 1);
    case ':':
      if (!expecting) return prefix_operator(s, kColon, 1, 1);
      break;  // :name and ::name are identifiers
    case ',':
      if (!expecting) return prefix_operator(s, kComma, 1, 1);
      break;  // no name starts with ','; the identifier reader gives up on it
    case '"':
    case '\'':
    case '[':
    case '{':
      if (!expecting) return lexerr(s, "Misplaced %c token", *p);
      return lex_literal(s);
    default:
      break;
  }
  if (isdigit(static_cast<unsigned char>(*p))) return lex_number(s);
  return lex_identifier(s, dollar ? dollar : p);
}

// What the recorded step did, done again: its push, its operand token (none under noeval), the
// cursor and the operand state it left.
// Operand texts that stand as written are borrowed from the step, which outlives the evaluation.
int replay_step(MathState *s, const LexStep &step) {
  if (step.pushed != kNoPush) push_token(s, step.pushed);
  char *text = const_cast<char *>(step.text.c_str());
  int index = 0;
  if (!s->noeval) {
    switch (step.kind) {
      case kStepNone:
        break;
      case kStepNumber:
        index = make_token(s, kExpanded, text, false);
        break;
      case kStepRaw:
      case kStepArgs:
        index = make_token(s, kRaw, text, false);
        break;
      case kStepQuoted:
      case kStepBlock:
        index = literal_token(s, step.kind, text, step.text.size());
        break;
      case kStepLval:
        index = make_token(s, kLval, text, false);
        if (index >= 0 && step.plain) s->tokens[index].handle = &step.handle;
        break;
    }
  }
  if (step.kind != kStepNone) s->last_token = index;
  s->ptr = s->text + step.end;
  s->operand = step.operand;
  return step.code;
}

int zzlex(MathState *s) {
  note_action(s, kActLex);
  if (s->replay && s->replay_at < s->replay->steps.size())
    return replay_step(s, s->replay->steps[s->replay_at++]);
  if (tracing()) yell("Parsing next token from: [%s]", s->ptr);
  LexStep step;
  s->step = s->recording ? &step : nullptr;
  int code = lex_token(s);
  s->step = nullptr;
  if (s->recording) {
    step.code = code;
    step.end = static_cast<size_t>(s->ptr - s->text);
    step.operand = s->operand;
    s->recording->push_back(step);
  }
  if (tracing()) yell("After token: [%s]", s->ptr);
  return code;
}

// ---- Operator engine ----------------------------------------------------------------------------

int operand_count(int code) {
  if ((code >= kNot && code <= kExpandText) || code == kPostDecrement || code == kPostIncrement)
    return 1;
  return code == kQuestion ? 3 : 2;
}

const char *formula(int code) {
  switch (code) {
    case kPower:
      return "a ** b";
    case kTimes:
      return "a * b";
    case kDivide:
      return "a / b";
    case kModulo:
      return "a % b";
    case kPlus:
      return "a + b";
    case kMinus:
      return "a - b";
    case kShiftLeft:
      return "a << b";
    case kShiftRight:
      return "a >> b";
    case kLess:
      return "a < b";
    case kLessEqual:
      return "a <= b";
    case kGreater:
      return "a > b";
    case kGreaterEqual:
      return "a >= b";
    case kEqual:
      return "a == b";
    case kNotEqual:
      return "a != b";
    case kBitAnd:
      return "a & b";
    case kBitXor:
      return "a ^ b";
    case kBitOr:
      return "a | b";
    default:
      return "a ? b";
  }
}

double float_operation(int code, double a, double b) {
  switch (code) {
    case kPower:
    case kPowerAssign:
      return pow(a, b);
    case kTimes:
    case kTimesAssign:
      return a * b;
    case kDivide:
    case kDivideAssign:
      return a / b;
    case kMinus:
    case kMinusAssign:
      return a - b;
    default:
      return a + b;
  }
}

int64_t integer_operation(int code, int64_t a, int64_t b) {
  switch (code) {
    case kShiftLeft:
    case kShiftLeftAssign:
      return shift_left(a, b);
    case kShiftRight:
    case kShiftRightAssign:
      return shift_right(a, b);
    case kBitAnd:
    case kBitAndAssign:
      return a & b;
    case kBitXor:
    case kBitXorAssign:
      return a ^ b;
    case kModulo:
      return remainder_of(a, b);
    default:
      return a | b;
  }
}

bool boolean_operation(int code, bool a, bool b) {
  switch (code) {
    case kAnd:
    case kAndAssign:
      return a && b;
    case kOr:
    case kOrAssign:
      return a || b;
    default:
      return a != b;
  }
}

bool compare_order(int code, int order);

// Whether text is a plain decimal number (is_real_number), with its value into *value then.
bool number_value(const char *text, double *value) {
  int64_t digits;
  bool negative;
  if (short_decimal(text, 15, &digits, &negative)) {
    *value = negative ? -static_cast<double>(digits) : static_cast<double>(digits);
    return true;
  }
  if (!is_real_number(text)) return false;
  *value = strtod_l(text, nullptr, c_numeric());
  return true;
}

// The ordered comparisons and == !=: numerically when both texts are plain decimal numbers,
// otherwise as text without regard to case ("10" < "9" is false, "a10" < "a9" true).
bool compare_values(int code, const char *a, const char *b) {
  int order;
  double x, y;
  if (number_value(a, &x) && number_value(b, &y)) {
    order = x < y ? -1 : x > y ? 1 : 0;
    if (tracing()) yell("O: %s N(%f %f) -> %d", formula(code), x, y, order);
  } else {
    order = my_stricmp(a, b);
    if (tracing()) yell("O: %s S(%s %s) -> %d", formula(code), a, b, order);
  }
  return compare_order(code, order);
}

bool compare_order(int code, int order) {
  switch (code) {
    case kLess:
      return order < 0;
    case kLessEqual:
      return order <= 0;
    case kGreater:
      return order > 0;
    case kGreaterEqual:
      return order >= 0;
    case kEqual:
      return order == 0;
    default:
      return order != 0;
  }
}

// A token that holds nothing but an integer reads, as text, as that integer in decimal: a plain
// number, whose value as a double is the integer's, rounded as strtod would round its digits.
bool integer_only(const MathState *s, int index) {
  return in_range(s, index) && index != 0 && !s->noeval && s->tokens[index].used == kInteger;
}

// compare_values on the texts of two tokens, without making the text of one that holds only an
// integer.
bool compare_tokens(MathState *s, int code, int left, int right) {
  bool left_number = integer_only(s, left), right_number = integer_only(s, right);
  if (!left_number && !right_number)
    return compare_values(code, get_token_expanded(s, left), get_token_expanded(s, right));
  const char *left_text = left_number ? nullptr : get_token_expanded(s, left);
  const char *right_text = right_number ? nullptr : get_token_expanded(s, right);
  double x = static_cast<double>(left_number ? s->tokens[left].integer_value : 0);
  double y = static_cast<double>(right_number ? s->tokens[right].integer_value : 0);
  if ((left_text && !number_value(left_text, &x)) || (right_text && !number_value(right_text, &y)))
    return compare_values(code, get_token_expanded(s, left), get_token_expanded(s, right));
  int order = x < y ? -1 : x > y ? 1 : 0;
  if (tracing()) yell("O: %s N(%f %f) -> %d", formula(code), x, y, order);
  return compare_order(code, order);
}

// add_var_alias(name, value, 0), through the name's remembered lookup when it has one.
void assign_variable(VariableHandle *handle, const char *name, const char *value) {
  if (!handle || !assign_plain_variable(name, value, handle)) add_var_alias(name, value, 0);
}

// The same for the variable token names.
void assign(MathState *s, int token, const char *name, const char *value) {
  assign_variable(in_range(s, token) ? s->tokens[token].handle : nullptr, name, value);
}

// Stores the text of the token just pushed (the operation's result) into the variable.
void store_value(MathState *s, int token, const char *name, int index) {
  assign(s, token, name, get_token_expanded(s, index));
}

// A token whose name (form kLval) or text (kRaw) is a copy of value.
int value_token(MathState *s, int form, const char *value) {
  int index = make_text_token(s, form, malloc_strcdup(1, value));
  if (index >= 0) s->tokens[index].used |= kFromValue;
  return index;
}

void reduce_unary(MathState *s, int code, int a) {
  switch (code) {
    case kNot:
      push_boolean(s, !get_token_boolean(s, a));
      return;
    case kComplement:
      push_integer(s, ~get_token_integer(s, a));
      return;
    case kUnaryPlus:
      push_float(s, get_token_float(s, a));
      return;
    case kUnaryMinus:
      push_float(s, -get_token_float(s, a));
      return;
    case kLength:
      push_integer(s, static_cast<int64_t>(strlen(get_token_expanded(s, a))));
      return;
    case kWordCount:
      push_integer(s, count_words(get_token_expanded(s, a), 2, "\""));
      return;
    case kIndirect:
      // "*" alone already names $*.
      if (a == kArgsToken)
        push_token(s, kArgsToken);
      else
        push_token(s, value_token(s, kLval, get_token_expanded(s, a)));
      return;
    case kExpandText: {
      int index = value_token(s, kRaw, get_token_expanded(s, a));
      s->last_token = index;
      push_token(s, index);
      return;
    }
    default: {  // ++ and --, before or after
      const char *name = get_token_lval(s, a);
      if (!name) {
        push_token(s, 0);
        return;
      }
      int64_t old_value = get_token_integer(s, a);
      bool up = code == kPreIncrement || code == kPostIncrement;
      int64_t new_value = wrapping_add(old_value, up ? 1 : -1);
      IntegerDigits digits;
      assign(s, a, name, integer_digits(new_value, digits));
      bool prefix = code == kPreIncrement || code == kPreDecrement;
      push_integer(s, prefix ? new_value : old_value);
      return;
    }
  }
}

// The assignment operators: a names the variable, b is the value.
void reduce_assignment(MathState *s, int code, int a, int b) {
  const char *name = get_token_lval(s, a);
  if (!name) {
    push_token(s, 0);
    return;
  }
  switch (code) {
    case kAssign:
      assign(s, a, name, get_token_expanded(s, b));
      push_token(s, b);
      return;
    case kPlusAssign:
    case kMinusAssign:
    case kTimesAssign:
    case kPowerAssign:
    case kDivideAssign: {
      double x = get_token_float(s, a), y = get_token_float(s, b);
      if (code == kDivideAssign && y == 0) {
        my_error("Division by zero");
        assign(s, a, name, "");
        push_token(s, 0);
        return;
      }
      int index = push_float(s, float_operation(code, x, y));
      store_value(s, a, name, index);
      return;
    }
    case kModuloAssign: {
      int64_t x = clamp_to_integer(get_token_float(s, a));
      int64_t y = clamp_to_integer(get_token_float(s, b));
      if (y == 0) {
        my_error("Division by zero");
        assign(s, a, name, "");
        push_token(s, 0);
        return;
      }
      int index = push_float(s, static_cast<double>(remainder_of(x, y)));
      store_value(s, a, name, index);
      return;
    }
    case kBitAndAssign:
    case kBitXorAssign:
    case kBitOrAssign:
    case kShiftLeftAssign:
    case kShiftRightAssign: {
      int64_t x = get_token_integer(s, a), y = get_token_integer(s, b);
      store_value(s, a, name, push_integer(s, integer_operation(code, x, y)));
      return;
    }
    case kAndAssign:
    case kOrAssign:
    case kXorAssign: {
      bool x = get_token_boolean(s, a), y = get_token_boolean(s, b);
      store_value(s, a, name, push_boolean(s, boolean_operation(code, x, y)));
      return;
    }
    case kAppend:
    case kPrepend: {
      const char *old_value = get_token_expanded(s, a), *value = get_token_expanded(s, b);
      char *joined = code == kAppend ? malloc_strcdup(2, old_value, value)
                                     : malloc_strcdup(2, value, old_value);
      store_value(s, a, name, push_string(s, joined));
      return;
    }
    default: {  // <=>: b's token keeps b's old value, which is the result
      const char *other = get_token_lval(s, b);
      if (!other) {
        push_token(s, 0);
        return;
      }
      const char *value_a = get_token_expanded(s, a), *value_b = get_token_expanded(s, b);
      char *saved_a = malloc_strcdup(1, value_a);
      assign(s, a, name, value_b);
      assign(s, b, other, saved_a);
      new_free(&saved_a);
      push_token(s, b);
      return;
    }
  }
}

void reduce(MathState *s, int code) {
  if (tracing()) yell("Reducing last operation...");
  if (s->sp < 0) {
    my_error("An operator is missing a required operand");
    return;
  }
  if (s->errflag) return;
  if (code == kColon) return;
  if (code == kCallOp || code == kGroupOp || code >= kOperand) {
    my_error("Unknown operator or out of operators");
    return;
  }
  if (s->noeval) {
    for (int i = operand_count(code); i > 0; i--) pop_token(s);
    if (tracing()) yell("O: Operation short-circuited");
    push_token(s, 0);
    return;
  }

  if (operand_count(code) == 1) {
    reduce_unary(s, code, pop_token(s));
    return;
  }
  if (code == kQuestion) {
    int otherwise = pop_token(s), then = pop_token(s), condition = pop_token(s);
    push_token(s, get_token_boolean(s, condition) ? then : otherwise);
    return;
  }
  if (code >= kAssign && code <= kSwap) {
    int b = pop_token(s), a = pop_token(s);
    reduce_assignment(s, code, a, b);
    return;
  }

  switch (code) {
    case kPower:
    case kTimes:
    case kDivide:
    case kPlus:
    case kMinus: {
      double a, b;
      pop_2_floats(s, &a, &b);
      if (code == kDivide && b == 0) {
        my_error("Division by zero");
        push_token(s, 0);
        return;
      }
      double result = float_operation(code, a, b);
      if (tracing()) yell("O: %s (%f %f) -> %f", formula(code), a, b, result);
      push_float(s, result);
      return;
    }
    case kModulo:
    case kShiftLeft:
    case kShiftRight:
    case kBitAnd:
    case kBitXor:
    case kBitOr: {
      int64_t a, b;
      pop_2_integers(s, &a, &b);
      if (code == kModulo && b == 0) {
        my_error("Division by zero");
        push_token(s, 0);
        return;
      }
      int64_t result = integer_operation(code, a, b);
      if (tracing())
        yell("O: %s (%" PRId64 " %" PRId64 ") -> %" PRId64, formula(code), a, b, result);
      push_integer(s, result);
      return;
    }
    case kConcat: {
      const char *a, *b;
      pop_2_strings(s, &a, &b);
      push_string(s, malloc_strcdup(2, a, b));
      return;
    }
    case kLess:
    case kLessEqual:
    case kGreater:
    case kGreaterEqual:
    case kEqual:
    case kNotEqual: {
      int right = pop_token(s), left = pop_token(s);
      push_boolean(s, compare_tokens(s, code, left, right));
      return;
    }
    case kExactEqual:
    case kExactNotEqual: {
      const char *a, *b;
      pop_2_strings(s, &a, &b);
      push_boolean(s, (strcmp(a, b) == 0) == (code == kExactEqual));
      return;
    }
    case kMatch:
    case kNoMatch: {
      const char *a, *b;
      pop_2_strings(s, &a, &b);
      push_boolean(s, (wild_match(b, a) != 0) == (code == kMatch));
      return;
    }
    case kAnd:
    case kOr:
    case kXor: {
      bool a, b;
      pop_2_booleans(s, &a, &b);
      push_boolean(s, boolean_operation(code, a, b));
      return;
    }
    case kCoalesce: {
      int b = pop_token(s), a = pop_token(s);
      push_token(s, get_token_boolean(s, a) ? a : b);
      return;
    }
    default: {  // kComma: a is still worked out, for the calls in it
      int b = pop_token(s), a = pop_token(s);
      get_token_expanded(s, a);
      push_token(s, b);
      return;
    }
  }
}

// ---- Parser -------------------------------------------------------------------------------------

void mathparse(MathState *s, int level);

// NAME (args) where NAME is an operand already on the stack: "NAME(args)" goes to call_function,
// the arguments as written.
void parse_call(MathState *s) {
  int callee = pop_token(s);
  if (s->noeval) {
    push_token(s, 0);
    return;
  }
  const char *name;
  if (callee == kArgsToken)
    name = s->args;
  else if (in_range(s, callee) && (s->tokens[callee].used & kLval))
    name = get_token_raw(s, callee);
  else
    name = get_token_expanded(s, callee);
  char *call = nullptr;
  malloc_sprintf(&call, "%s(%s)", name, get_token_raw(s, s->last_token));
  if (tracing()) yell("Parsed function call %s", call);
  char *result = call_function(call, s->args);
  new_free(&call);
  int index = make_text_token(s, kExpanded, result ? result : malloc_strcdup(1, ""));
  s->last_token = index;
  push_token(s, index);
}

// c ? t : e: only the chosen arm is evaluated; the other is parsed under noeval.
void parse_conditional(MathState *s) {
  note_action(s, kActConditional);
  bool truth = get_token_boolean(s, pop_token(s));
  push_boolean(s, truth);
  if (!truth) s->noeval++;
  mathparse(s, 15);
  if (!truth) s->noeval--;
  // The token that ended the then-arm (the ':') is skipped: mathparse reads a fresh one.
  if (truth) s->noeval++;
  mathparse(s, 16);
  if (truth) s->noeval--;
  reduce(s, kQuestion);
}

void parse_operator(MathState *s, int code) {
  note_action(s, kActOperatorBegin, code);
  int saved_noeval = s->noeval;
  if (assoc[code] == 2) {
    if (tracing()) yell("Parsed short circuit operator");
    if (code == kAnd || code == kOr) {
      bool truth = get_token_boolean(s, pop_token(s));
      push_boolean(s, truth);
      if (truth == (code == kOr)) s->noeval++;
    }
  } else if (tracing()) {
    yell("Parsed operator of type [%d]", code);
  }
  mathparse(s, assoc[code] == 1 ? prec[code] : prec[code] - 1);
  s->noeval = saved_noeval;
  note_action(s, kActOperatorEnd);
  reduce(s, code);
}

// A level's end, recorded however mathparse returns.
struct LevelRecord {
  MathState *s;
  ~LevelRecord() { note_action(s, kActLeave); }
};

void mathparse(MathState *s, int level) {
  if (s->errflag) return;
  NestingLevel nesting(s->ptr);
  if (!nesting.entered) {
    s->errflag = 1;
    return;
  }
  note_action(s, kActEnter);
  LevelRecord record{s};
  s->mtok = zzlex(s);
  if (prec[s->mtok] > level) return;
  for (;;) {
    if (s->errflag) return;
    switch (s->mtok) {
      case kOperand:
        note_action(s, kActPushLast);
        push_token(s, s->last_token);
        s->mtok = zzlex(s);
        break;
      case kCallOp:
        note_action(s, kActCall);
        parse_call(s);
        s->mtok = zzlex(s);
        break;
      case kGroupOp:
        mathparse(s, kTopLevel);
        if (s->mtok != kCloseParen) {
          note_action(s, kActNoCloseParen);
          if (!s->errflag) my_error("')' expected");
          return;
        }
        s->mtok = zzlex(s);
        break;
      case kQuestion:
        parse_conditional(s);
        break;
      default:
        parse_operator(s, s->mtok);
        break;
    }
    if (s->errflag) return;
    if (prec[s->mtok] > level) return;
  }
}

// ---- The compiled form --------------------------------------------------------------------------
// Which actions the parser takes depends on the token codes alone, so its first parse of a text is
// recorded beside the lexed form. When that parse only pushed plain variables and numbers, each
// right after lexing it, and reduced operators that neither short-circuit nor expand text, the
// evaluation is nothing but those pushes and reductions in their order: the text keeps them as its
// compiled form and later evaluations run them without the parser. The same token records are
// made in the same order and the same reductions look values up afresh, so values, side effects,
// reports and token numbers are those of a parse. What is left out is unseen: the cursor, the
// token codes and the parser's nesting levels, for nothing the program runs starts a script that
// could see them. The levels would only refuse, so the program runs only where they all fit (and
// the few a lookup inside them takes); elsewhere the parser runs and refuses where it would.

// Whether reduce(code) only computes, looks plain variables up and assigns them: no short circuit,
// no text expanded, no name taken from a value.
bool compilable_operator(int code) {
  switch (code) {
    case kIndirect:
    case kExpandText:
    case kAnd:
    case kXor:
    case kOr:
    case kCoalesce:
    case kQuestion:
    case kColon:
      return false;
    default:
      return code >= kNot && code <= kPostIncrement;
  }
}

// The program of a parse recorded as actions over steps; empty when the parse did anything else.
std::vector<CompiledOp> compile_parse(const std::vector<LexStep> &steps,
                                      const std::vector<ParseAction> &actions, int *levels) {
  std::vector<CompiledOp> program;
  std::vector<int> open;  // the operators begun and not yet reduced
  int depth = 0;
  size_t step = 0;
  bool operand_lexed = false;  // the last action lexed an operand, which must be pushed next
  *levels = 0;
  for (const ParseAction &action : actions) {
    if (operand_lexed != (action.kind == kActPushLast)) return {};
    operand_lexed = false;
    switch (action.kind) {
      case kActEnter:
        *levels = std::max(*levels, ++depth);
        break;
      case kActLeave:
        depth--;
        break;
      case kActLex: {
        if (step >= steps.size()) return {};
        const LexStep &lexed = steps[step++];
        if (lexed.pushed != kNoPush) return {};
        if (lexed.kind == kStepNone) break;
        if (lexed.kind != kStepNumber && !(lexed.kind == kStepLval && lexed.plain)) return {};
        operand_lexed = true;
        break;
      }
      case kActPushLast:
        program.push_back({kRunOperand, 0, static_cast<uint16_t>(step - 1)});
        break;
      case kActOperatorBegin:
        if (!compilable_operator(action.code)) return {};
        open.push_back(action.code);
        break;
      case kActOperatorEnd:
        program.push_back({kRunReduce, static_cast<uint8_t>(open.back()), 0});
        open.pop_back();
        break;
      default:
        return {};
    }
  }
  if (operand_lexed || step != steps.size() || steps.size() > UINT16_MAX) return {};
  return program;
}

// Levels a lookup inside the program may take, beyond the parser's.
constexpr int kLookupLevels = 8;

// Runs the compiled form of the text, as replay_step and the parser would have.
void run_program(MathState *s, const LexedText &lexed) {
  for (const CompiledOp &op : lexed.program) {
    if (op.kind == kRunReduce) {
      reduce(s, op.code);
    } else {
      replay_step(s, lexed.steps[op.step]);
      push_token(s, s->last_token);
    }
  }
}

// ---- The typed program --------------------------------------------------------------------------
// A compiled form whose operands are numbers and plain variables and whose operators are the
// increments, the comparisons, + - *, !, = and += -= *= runs on typed values instead of token
// records: a number is read in each form once, when the form is compiled, and an operator's result
// stays the integer, double or truth value it is until something needs its text. Each value is
// read where and as the token records read it (get_token_expanded, get_token_integer,
// compare_tokens, ...), so the lookups, the assignments, their order and every result are those of
// the records. None of these operators refuses an operand that the form is checked to give it (a
// variable as written where one is assigned, and one value left), so nothing is reported either.
// The operations name their values by number, as the stack of records would have held them.

constexpr size_t kTypedLength = 32;  // values of a typed program at most

// A value as one run makes it.
struct TypedValue {
  int64_t integer;   // kTypedInteger
  double real;       // kTypedFloat
  bool truth;        // kTypedBoolean
  const char *text;  // once made
  char buffer[32];   // a short text
};

struct TypedRun {
  const char *args;  // $*
  const TypedSlot *slots;
  TypedValue values[kTypedLength];
  uint32_t texts = 0;         // bit i: values[i].text is made
  char *owned[kTypedLength];  // the texts made that the run frees (one a value at most)
  int owning = 0;

  TypedRun(const char *arguments, const LexedText &lexed)
      : args(arguments ? arguments : ""), slots(lexed.typed_slots.data()) {}
  ~TypedRun() {
    for (int i = 0; i < owning; i++) new_free(&owned[i]);
  }
  TypedRun(const TypedRun &) = delete;
  TypedRun &operator=(const TypedRun &) = delete;

  const char *own(char *text) { return owned[owning++] = text; }
};

bool assigning_operator(int code) {
  return code == kPreIncrement || code == kPreDecrement || code == kPostIncrement ||
         code == kPostDecrement || code == kAssign || code == kPlusAssign ||
         code == kMinusAssign || code == kTimesAssign;
}

// The kind of value an operator makes; kTypedVariable for the operators outside the typed ones.
TypedKind typed_result(int code, TypedKind right) {
  switch (code) {
    case kPreIncrement:
    case kPreDecrement:
    case kPostIncrement:
    case kPostDecrement:
      return kTypedInteger;
    case kPlus:
    case kMinus:
    case kTimes:
    case kPlusAssign:
    case kMinusAssign:
    case kTimesAssign:
      return kTypedFloat;
    case kNot:
    case kLess:
    case kLessEqual:
    case kGreater:
    case kGreaterEqual:
    case kEqual:
    case kNotEqual:
      return kTypedBoolean;
    case kAssign:
      return right;
    default:
      return kTypedVariable;
  }
}

// The typed program of a compiled form, when it has one; its numbers are read in each form then.
void make_typed(LexedText &lexed) {
  std::vector<TypedSlot> slots;
  std::vector<TypedOp> ops;
  std::vector<uint8_t> stack;  // value numbers
  for (const CompiledOp &op : lexed.program) {
    if (slots.size() >= kTypedLength) return;
    if (op.kind == kRunOperand) {
      const LexStep &step = lexed.steps[op.step];
      stack.push_back(static_cast<uint8_t>(slots.size()));
      slots.push_back({step.kind == kStepNumber ? kTypedNumber : kTypedVariable, &step});
      continue;
    }
    size_t count = static_cast<size_t>(operand_count(op.code));
    if (stack.size() < count) return;
    TypedOp typed{op.code, stack[stack.size() - count], stack.back(), 0};
    TypedKind made = typed_result(op.code, slots[typed.right].kind);
    if (op.code != kAssign && made == kTypedVariable) return;
    if (assigning_operator(op.code) && slots[typed.left].kind != kTypedVariable) return;
    stack.resize(stack.size() - count);
    if (op.code == kAssign) {
      typed.result = typed.right;
    } else {
      typed.result = static_cast<uint8_t>(slots.size());
      slots.push_back({made, nullptr});
    }
    stack.push_back(typed.result);
    ops.push_back(typed);
  }
  if (stack.size() != 1) return;
  for (LexStep &step : lexed.steps) {
    if (step.kind != kStepNumber) continue;
    const char *text = step.text.c_str();
    step.number.integer = read_integer(text);
    step.number.real = read_float(text);
    step.number.plain = number_value(text, &step.number.plain_value);
    step.number.truth = check_val(text) != 0;
  }
  lexed.typed_slots = std::move(slots);
  lexed.typed_ops = std::move(ops);
  lexed.typed_result = stack.back();
}

// A variable's value through its remembered lookup: borrowed from the variable, or made (the run
// frees it), or "" when the nesting limit refuses the lookup.
const char *variable_value(TypedRun &run, const LexStep *step, bool *borrowed) {
  char *made;
  const char *known = plain_value(true, run.args, step->text.c_str(), &step->handle, &made);
  *borrowed = known && !made;
  return made ? run.own(made) : known ? known : "";
}

// The text of value i, made once: get_token_expanded's.
const char *made_text(TypedRun &run, int i) {
  const TypedSlot &slot = run.slots[i];
  TypedValue &v = run.values[i];
  switch (slot.kind) {
    case kTypedVariable: {
      bool borrowed;
      const char *value = variable_value(run, slot.step, &borrowed);
      if (borrowed) {
        char *copy = value_copy(v.buffer, sizeof v.buffer, value);
        value = copy == v.buffer ? copy : run.own(copy);
      }
      v.text = value;
      break;
    }
    case kTypedNumber:
      return slot.step->text.c_str();
    case kTypedInteger:
      v.text = integer_digits(v.integer, v.buffer);
      break;
    case kTypedFloat:
      v.text = run.own(float_text(v.real));
      break;
    case kTypedBoolean:
      v.text = v.truth ? "1" : "0";
      break;
  }
  run.texts |= 1u << i;
  return v.text;
}

inline const char *typed_text(TypedRun &run, int i) {
  return (run.texts >> i & 1) ? run.values[i].text : made_text(run, i);
}

int64_t typed_integer(TypedRun &run, int i) {
  switch (run.slots[i].kind) {
    case kTypedInteger:
      return run.values[i].integer;
    case kTypedNumber:
      return run.slots[i].step->number.integer;
    case kTypedVariable:
      // A variable read for its number alone is read where it is, uncopied, unless its text
      // is made already (a value = gave back).
      if (!(run.texts >> i & 1)) {
        bool borrowed;
        return read_integer(variable_value(run, run.slots[i].step, &borrowed));
      }
      [[fallthrough]];
    default:
      return read_integer(typed_text(run, i));
  }
}

double typed_float(TypedRun &run, int i) {
  switch (run.slots[i].kind) {
    case kTypedFloat:
      return run.values[i].real;
    case kTypedNumber:
      return run.slots[i].step->number.real;
    default:
      return read_float(typed_text(run, i));
  }
}

bool typed_truth(TypedRun &run, int i) {
  switch (run.slots[i].kind) {
    case kTypedBoolean:
      return run.values[i].truth;
    case kTypedNumber:
      return run.slots[i].step->number.truth;
    case kTypedInteger:
      return run.values[i].integer != 0;  // check_val of its digits
    default:
      return check_val(typed_text(run, i)) != 0;
  }
}

// Whether value i reads as a plain decimal number, with that number into *x.
inline bool typed_plain(TypedRun &run, int i, double *x) {
  switch (run.slots[i].kind) {
    case kTypedInteger:
      *x = static_cast<double>(run.values[i].integer);
      return true;
    case kTypedNumber:
      *x = run.slots[i].step->number.plain_value;
      return run.slots[i].step->number.plain;
    default:
      return number_value(typed_text(run, i), x);
  }
}

// Whether making the text of value i may look something up (the order of lookups is kept).
bool text_looks_up(const TypedRun &run, int i) {
  return run.slots[i].kind == kTypedVariable && !(run.texts >> i & 1);
}

// compare_tokens: the texts it needs are made first, the left one first.
bool typed_compare(TypedRun &run, int code, int left, int right) {
  if (text_looks_up(run, left)) typed_text(run, left);
  if (text_looks_up(run, right)) typed_text(run, right);
  double x, y;
  if (typed_plain(run, left, &x) && typed_plain(run, right, &y))
    return compare_order(code, x < y ? -1 : x > y ? 1 : 0);
  return compare_order(code, my_stricmp(typed_text(run, left), typed_text(run, right)));
}

void typed_assign(TypedRun &run, int variable, const char *value) {
  const LexStep *step = run.slots[variable].step;
  assign_variable(&step->handle, step->text.c_str(), value);
}

[[gnu::always_inline]] inline void typed_reduce(TypedRun &run, const TypedOp &op) {
  TypedValue &result = run.values[op.result];
  switch (op.code) {
    case kNot:
      result.truth = !typed_truth(run, op.left);
      return;
    case kPlus:
    case kMinus:
    case kTimes: {
      double a = typed_float(run, op.left);
      double b = typed_float(run, op.right);
      result.real = float_operation(op.code, a, b);
      return;
    }
    case kAssign:
      typed_assign(run, op.left, typed_text(run, op.right));
      return;
    case kPlusAssign:
    case kMinusAssign:
    case kTimesAssign: {
      double x = typed_float(run, op.left);
      double y = typed_float(run, op.right);
      result.real = float_operation(op.code, x, y);
      typed_assign(run, op.left, typed_text(run, op.result));
      return;
    }
    case kPreIncrement:
    case kPreDecrement:
    case kPostIncrement:
    case kPostDecrement: {
      int64_t old_value = typed_integer(run, op.left);
      bool up = op.code == kPreIncrement || op.code == kPostIncrement;
      int64_t new_value = wrapping_add(old_value, up ? 1 : -1);
      IntegerDigits digits;
      typed_assign(run, op.left, integer_digits(new_value, digits));
      bool prefix = op.code == kPreIncrement || op.code == kPreDecrement;
      result.integer = prefix ? new_value : old_value;
      return;
    }
    default:  // the comparisons
      result.truth = typed_compare(run, op.code, op.left, op.right);
      return;
  }
}

// Runs the typed program; the number of the value it leaves.
int run_typed(TypedRun &run, const LexedText &lexed) {
  for (const TypedOp &op : lexed.typed_ops) typed_reduce(run, op);
  return lexed.typed_result;
}

}  // namespace

// ---- Entry points -------------------------------------------------------------------------------

namespace {

// The lexed form of a text lexed before, or null. Traces show the lexer at work, so a traced
// evaluation always lexes.
const LexedText *lexed_form(const char *expr) {
  if (tracing()) return nullptr;
  // A loop evaluates one text over and over: the entry found last is tried first.
  if (!last_lexed || strcmp(last_lexed->first.c_str(), expr) != 0) {
    auto &texts = lexed_texts();
    auto it = texts.find(std::string_view(expr));
    last_lexed = it != texts.end() ? &*it : nullptr;
  }
  return last_lexed ? last_lexed->second.get() : nullptr;
}

// Whether the compiled form of the lexed form runs, with room for every level it leaves out.
bool program_runs(const LexedText *lexed) {
  return lexed && !lexed->program.empty() && nesting_fits(lexed->levels + kLookupLevels);
}

bool typed_runs(const LexedText *lexed) {
  return program_runs(lexed) && !lexed->typed_slots.empty() && !expansion_traced();
}

// Evaluates a non-empty text into *s, replaying its lexed form when there is one: the index of
// the result's token, or 0 (whose text is "") after a syntax error. Token strings live as long as
// *s.
int evaluate(MathState *s, const char *expr, const char *args, const LexedText *lexed) {
  char *text = const_cast<char *>(expr);  // read only: operands are copied out of it or borrowed
  s->operand = 1;
  clear_token(&s->tokens[0]);
  s->tokens[0].used = kRaw;
  s->tokens[0].raw_value = const_cast<char *>("");
  s->token = 1;
  s->sp = -1;
  s->args = args ? args : "";
  s->ptr = text;
  s->text = text;
  s->orig_expr = expr;

  std::vector<LexStep> recording;
  if (!lexed && !tracing()) s->recording = &recording;
  s->replay = lexed;
  std::vector<ParseAction> actions;
  if (s->recording) s->actions = &actions;

  s->vouched = program_runs(lexed);
  if (s->vouched)
    run_program(s, *lexed);
  else
    mathparse(s, kTopLevel);

  auto &texts = lexed_texts();
  // Another evaluation running may be replaying an entry, which a clear would free.
  if (s->recording && !s->errflag && !s->uncacheable &&
      (texts.size() < kLexedTextsKept || evaluations == 1)) {
    if (texts.size() >= kLexedTextsKept) {
      texts.clear();
      last_lexed = nullptr;
      lexed_generation++;
    }
    auto entry = std::make_unique<LexedText>();
    entry->steps = std::move(recording);
    entry->program = compile_parse(entry->steps, actions, &entry->levels);
    make_typed(*entry);
    texts.emplace(expr, std::move(entry));
  }

  if (s->errflag) return 0;
  if (s->sp != 0)
    my_error("This expression failed because it is missing operators: %s", s->orig_expr);
  if (tracing()) {
    yell("Operands left: %d", s->sp + 1);
    for (int i = 0; i <= s->sp; i++) yell("Operand [%d]: [%s]", i, cached_text(s, s->stack[i]));
  }
  return pop_token(s);
}

// The text of the result's token for the caller to free: taken from the record when the record
// holds it in a string of its own (it is not read again), else copied.
char *taken_text(MathState *s, int index) {
  const char *value = get_token_expanded(s, index);
  if (in_range(s, index) && index != 0 && !s->noeval) {
    MathToken *t = &s->tokens[index];
    for (int form : {kExpanded, kRaw}) {
      char *&text = form == kExpanded ? t->expanded_value : t->raw_value;
      if ((t->owned & form) && text == value) {
        t->owned &= ~form;
        return text;
      }
    }
  }
  return malloc_strcdup(1, value);
}

}  // namespace

char *matheval(char *expr, const char *args) {
  if (!expr || !*expr) return malloc_strcdup(1, "");
  Evaluating evaluating;
  const LexedText *lexed = lexed_form(expr);
  if (typed_runs(lexed)) {
    TypedRun run(args, *lexed);
    return malloc_strcdup(1, typed_text(run, run_typed(run, *lexed)));
  }
  MathState state;
  MathStateCleanup cleanup{&state};
  int index = evaluate(&state, expr, args, lexed);
  char *result = taken_text(&state, index);
  if (tracing()) yell("Returning [%s]", result);
  return result;
}

bool expression_holds(const char *expr, const char *args) {
  LoopCondition condition{expr};
  return loop_condition_holds(&condition, args);
}

bool loop_condition_holds(LoopCondition *condition, const char *args) {
  const char *expr = condition->text;
  if (!expr || !*expr) return false;
  if (get_int_var(OLD_MATH_PARSER_VAR) || tracing()) {
    char *copy = malloc_strcdup(1, expr);
    char *value = parse_inline(copy, args);
    bool truth = check_val(value) != 0;
    new_free(&value);
    new_free(&copy);
    return truth;
  }
  Evaluating evaluating;
  // The loop keeps its text as it was, so the form found for it before is still the one.
  const LexedText *lexed = condition->generation == lexed_generation
                               ? static_cast<const LexedText *>(condition->found)
                               : lexed_form(expr);
  if (lexed) {
    condition->found = lexed;
    condition->generation = lexed_generation;
  }
  if (typed_runs(lexed)) {
    TypedRun run(args, *lexed);
    return typed_truth(run, run_typed(run, *lexed));
  }
  MathState state;
  MathStateCleanup cleanup{&state};
  return get_token_boolean(&state, evaluate(&state, expr, args, lexed));
}

char *parse_inline(char *str, const char *args) {
  if (get_int_var(OLD_MATH_PARSER_VAR)) return next_unit(str, args, 0);
  return matheval(str, args);
}

char *canon_number(char *input) {
  char *point = strchr(input, '.');
  // Only a fraction has zeros to lose: "100" keeps its own.
  if (!point) return input;
  if (get_int_var(FLOATING_POINT_MATH_VAR)) {
    char *end = input + strlen(input);
    while (end > point + 1 && end[-1] == '0') end--;
    if (end == point + 1) end = point;
    *end = 0;
  } else {
    *point = 0;
  }
  if (!strcmp(input, "-0")) strcpy(input, "0");  // a negative zero, or a small negative value cut
  return input;
}
