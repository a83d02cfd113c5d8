// The expression evaluator: operators with their precedence and associativity, integer and
// floating rules, comparisons, literals, variables and assignments, lazy operands and short
// circuits, the implicit $* operand, the reports of malformed expressions, and a fuzz run under
// the sanitizers.
#include "expr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "irc.h"
#include "nesting.h"
#include "runtime_stack.h"
#include "screen.h"
#include "symbol_table.h"
#include "vars.h"
#include "xdebug.h"

namespace {

std::string take(char *value) {
  std::string copy = value ? value : "(null)";
  new_free(&value);
  return copy;
}

// The lines printed while body runs, without the banner in front of say's lines.
std::vector<std::string> shown_by(const std::function<void()> &body) {
  testing::internal::CaptureStdout();
  body();
  std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < out.size();) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(pos, end - pos);
    if (line.rfind("*** ", 0) == 0) line.erase(0, 4);
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

// Evaluates a writable copy of text and checks that the evaluator left the copy as it was.
std::string eval(const std::string &text, const char *args = "") {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  std::string result = take(matheval(buffer.data(), args));
  EXPECT_EQ(std::string(buffer.data()), text) << "the caller's text was changed";
  return result;
}

std::string variable(const char *name) {
  const char *value = get_var_alias(name, nullptr, nullptr);
  return value ? value : "(unset)";
}

// ZTCOUNT(x): counts its calls, remembers its input and returns it.
int count_calls = 0;
std::vector<std::string> count_inputs;
char *ztcount(char *input) {
  count_calls++;
  count_inputs.push_back(input);
  return malloc_strcdup(1, input);
}

// ZTEVAL(expr): a nested evaluation from inside one.
char *zteval(char *input) {
  return matheval(input, "nested args");
}

const char *const kTestVariables[] = {"X", "Y", "A", "B", "FOO3", "NOTHERE", "S", "Z"};

class ExprTest : public testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();
    add_builtin_func_alias("ZTCOUNT", ztcount);
    add_builtin_func_alias("ZTEVAL", zteval);
    count_calls = 0;
    count_inputs.clear();
    set_var_value(FLOATING_POINT_MATH_VAR, "OFF", 0);
    // Random texts may hold $"..." prompts: run as if there were no screen to ask on.
    saved_main_screen_ = main_screen;
    main_screen = -1;
  }
  void TearDown() override {
    main_screen = saved_main_screen_;
    for (const char *name : kTestVariables) delete_var_alias(name, 0);
    delete_builtin_function("ZTCOUNT");
    delete_builtin_function("ZTEVAL");
    set_var_value(FLOATING_POINT_MATH_VAR, "OFF", 0);
    x_debug &= ~kXdebugNewMathDebug;
  }
  int saved_main_screen_ = -1;
};

struct Case {
  const char *expr;
  const char *expected;
};

TEST_F(ExprTest, IntegerModeOperators) {
  const Case cases[] = {
      {"3 + 4", "7"},
      {"7 / 2", "3"},
      {"-1 / 2", "0"},  // a negative zero is written 0
      {"-1/2", "0"},
      {"-1 * 0", "0"},
      {"-4 % 2", "0"},
      {"-4 % 2 == 0", "1"},
      {"7 % 3", "1"},
      {"-7 % 3", "-1"},  // the remainder takes the sign of the left side
      {"3.9 % 2", "1"},  // % reads integers: 3.9 is 3
      {"2 ** 3 ** 2", "512"},
      {"-2 ** 2", "4"},  // a prefix operator binds tighter than **
      {"10 - 3 - 2", "5"},
      {"2 + 3 * 4", "14"},
      {"(2 + 3) * 4", "20"},
      {"007", "007"},
      {"007 + 0", "7"},
      {"1e3 + 1", "1001"},
      {"+5", "5"},
      {"1 << 3", "8"},
      {"1 << 65", "2"},  // shift counts are taken modulo 64
      {"-16 >> 2", "-4"},
      {"6 & 3", "2"},
      {"6 ^ 3", "5"},
      {"6 | 3", "7"},
      {"~0", "-1"},
      {"1 + 2 == 3", "1"},
      {"!0", "1"},
      {"!!7", "1"},
      {"!\"\"", "1"},
      {"!\"a\"", "0"},
      {"1 && 0", "0"},
      {"0 || 2", "1"},
      {"1 ^^ 1", "0"},
      {"1 ^^ 0", "1"},
      {"0 ?? \"x\"", "x"},
      {"5 ?? \"x\"", "5"},
      {"1 ? 2 : 3", "2"},
      {"0 ? 2 : 3", "3"},
      {"0 ? 1 : 0 ? 2 : 3", "3"},
      {"1, 2", "2"},
      {"()", ""},
      {"\"ab\" ## [cd] # 'ef'", "abcdef"},
      {"@\"hello\"", "5"},
      {"#[one two three]", "3"},
      {"'it\\'s'", "it's"},
      {"[a [nested] b]", "a [nested] b"},
  };
  for (const Case &c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
}

TEST_F(ExprTest, FloatingPointMode) {
  set_var_value(FLOATING_POINT_MATH_VAR, "ON", 0);
  const Case cases[] = {
      {"7 / 2", "3.5"},
      {"-1 / 2", "-0.5"},
      {"0.1 + 0.2", "0.3"},
      {"2 ** 0.5", "1.414214"},
      {"10 / 4 * 2", "5"},
      {"7 % 3", "1"},
      {"1e20 * 10", "1000000000000000000000"},
  };
  for (const Case &c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
  // A negative zero, read from a value or made by an operator, is written 0.
  eval("x = \"-0\"");
  EXPECT_EQ(eval("x * 1"), "0");
  EXPECT_EQ(eval("-1 * 0"), "0");
}

TEST_F(ExprTest, CanonNumber) {
  struct {
    const char *input, *with_float, *without_float;
  } cases[] = {
      {"3.500000", "3.5", "3"},
      {"100.000000", "100", "100"},
      {"-0.500000", "-0.5", "0"},
      {"-0.000000", "0", "0"},
      {"0.000000", "0", "0"},
      {"", "", ""},
      {"100", "100", "100"},
  };
  for (const auto &c : cases) {
    for (bool on : {true, false}) {
      set_var_value(FLOATING_POINT_MATH_VAR, on ? "ON" : "OFF", 0);
      std::string text = c.input;
      std::vector<char> buffer(text.begin(), text.end());
      buffer.push_back(0);
      EXPECT_EQ(canon_number(buffer.data()), buffer.data());
      EXPECT_STREQ(buffer.data(), on ? c.with_float : c.without_float) << c.input << " " << on;
    }
  }
}

TEST_F(ExprTest, Comparisons) {
  const Case cases[] = {
      {"\"abc\" == \"ABC\"", "1"},
      {"\"abc\" != \"ABC\"", "0"},
      {"\"abc\" === \"ABC\"", "0"},
      {"\"abc\" !== \"ABC\"", "1"},
      {"\"abc\" === \"abc\"", "1"},
      {"\"10\" < \"9\"", "0"},
      {"\"a10\" < \"a9\"", "1"},
      {"1.0 == 1", "1"},
      {"\"-2\" < \"1\"", "1"},
      {"3 >= 3", "1"},
      {"2 <= 1", "0"},
      {"\"b\" > \"A\"", "1"},
      {"\"foobar\" =~ \"foo*\"", "1"},
      {"\"foobar\" !~ \"foo*\"", "0"},
      {"\"foo*\" =~ \"foobar\"", "0"},
      // A computed integer compares as its text would, rounded to a double like the text.
      {"(2 + 1) < 10", "1"},
      {"(2 + 1) == \"3.0\"", "1"},
      {"(2 + 1) < \"a\"", "1"},
      {"(1 << 53) + 1 == 9007199254740992", "1"},
      {"(1 << 53) + 1 > \"9007199254740992\"", "0"},
      {"(0 - 5) < \" -4\"", "1"},
      {"1 + 1 == \"0x2\"", "0"},  // not a plain number: compared as text
      {"-0 == 0", "1"},
      {"1234567890123456 < 1234567890123457", "1"},
  };
  for (const Case &c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
}

// The cases C leaves undefined come out as plain numbers, never a trap.
TEST_F(ExprTest, IntegerEdgesAreDefined) {
  const Case cases[] = {
      {"-9223372036854775808 % -1", "0"},
      {"-9223372036854775808 / -1", "9223372036854775808"},
      {"9223372036854775807 | 0", "9223372036854775807"},
      {"-1 << 63", "-9223372036854775808"},
  };
  for (const Case &c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;
  // Each twice: the second evaluation replays the first's lexed form.
  const Case integers[] = {
      {"999999999999999999 | 0", "999999999999999999"},
      {"[-999999999999999999] | 0", "-999999999999999999"},
      {"9999999999999999999 | 0", "9223372036854775807"},
      {"-0 | 0", "0"},
      {"007 | 0", "7"},
  };
  for (int pass = 0; pass < 2; pass++)
    for (const Case &c : integers) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;

  eval("x = 9223372036854775807");
  EXPECT_EQ(eval("x++"), "9223372036854775807");
  EXPECT_EQ(variable("X"), "-9223372036854775808");
  eval("x = -9223372036854775808");
  EXPECT_EQ(eval("x %= -1"), "0");
  eval("x = 1e30");
  EXPECT_EQ(eval("x %= 10"), "7");  // cut to the largest integer, 9223372036854775807
}

TEST_F(ExprTest, DivisionByZero) {
  struct {
    const char *expr, *expected, *variable_after;
  } cases[] = {
      {"1 / 0", "", "(unset)"},  {"1/0 + 2", "2", "(unset)"},
      {"5 % 0", "", "(unset)"},  {"x /= 0", "", "(unset)"},
      {"x %= 0", "", "(unset)"}, {"x %= 0.5", "", "(unset)"},  // 0.5 cut to an integer is 0
  };
  for (const auto &c : cases) {
    eval("x = 4");
    std::vector<std::string> lines;
    std::string result;
    lines = shown_by([&] { result = eval(c.expr); });
    EXPECT_EQ(result, c.expected) << c.expr;
    EXPECT_EQ(lines, std::vector<std::string>{"Division by zero"}) << c.expr;
    if (strchr(c.expr, '=')) {
      EXPECT_EQ(variable("X"), c.variable_after) << c.expr;
    }
  }
}

TEST_F(ExprTest, Assignments) {
  struct {
    const char *expr, *expected, *name, *value;
  } steps[] = {
      {"x = 5", "5", "X", "5"},
      {"x++", "5", "X", "6"},
      {"++x", "7", "X", "7"},
      {"x--", "7", "X", "6"},
      {"--x", "5", "X", "5"},
      {"x += 10", "15", "X", "15"},
      {"x -= 1", "14", "X", "14"},
      {"x *= 2", "28", "X", "28"},
      {"x /= 8", "3", "X", "3"},
      {"x **= 2", "9", "X", "9"},
      {"x %= 4", "1", "X", "1"},
      {"x |= 6", "7", "X", "7"},
      {"x &= 5", "5", "X", "5"},
      {"x ^= 1", "4", "X", "4"},
      {"x <<= 2", "16", "X", "16"},
      {"x >>= 3", "2", "X", "2"},
      {"x &&= 0", "0", "X", "0"},
      {"x ||= 3", "1", "X", "1"},
      {"x ^^= 1", "0", "X", "0"},
      {"s = [mid]", "mid", "S", "mid"},
      {"s ##= [dle]", "middle", "S", "middle"},
      {"s #= '!'", "middle!", "S", "middle!"},
      {"s #~ [the ]", "the middle!", "S", "the middle!"},
      {"a = b = 1", "1", "B", "1"},
      {"a = 2, b = 3", "3", "A", "2"},
      {"a <=> b", "3", "A", "3"},  // the result is b's old value
      {"b", "2", "B", "2"},
      {"x = 007", "007", "X", "007"},
      {"x = \"\"", "", "X", "(unset)"},  // an empty value removes the variable
  };
  for (const auto &step : steps) {
    EXPECT_EQ(eval(step.expr), step.expected) << step.expr;
    EXPECT_EQ(variable(step.name), step.value) << step.expr;
  }
}

TEST_F(ExprTest, VariablesAndIndirection) {
  eval("x = [y]");
  eval("y = 5");
  eval("foo3 = [three]");
  const Case cases[] = {
      {"x", "y"},
      {"$x", "5"},
      {"*x", "5"},
      {"nothere", ""},
      {"nothere + 1", "1"},
      {"!nothere", "1"},
      {"foo$1", "three"},  // the name is expanded against
                           // $*: foo$1 is FOO3
      {"[$x $1]", "y 3"},  // literals are expanded against $*
      {"\"$x\"", "y"},
      {"'$x'", "$x"},
      {"$1", "1"},  // a '$' before a digit is dropped: the
                    // number 1, not an argument
  };
  for (const Case &c : cases) EXPECT_EQ(eval(c.expr, "a 3 c"), c.expected) << c.expr;

  EXPECT_EQ(eval("*x = 7"), "7");
  EXPECT_EQ(variable("Y"), "7");
  EXPECT_EQ(eval("foo$1 = 9", "a 3"), "9");
  EXPECT_EQ(variable("FOO3"), "9");
}

TEST_F(ExprTest, ImplicitArguments) {
  const Case cases[] = {
      {"#", "3"},      {"@", "5"},         {"*", "a b c"}, {"$*", "a b c"},
      {"@ == 5", "1"}, {"# ? 1 : 0", "1"}, {"(#)", "3"},
  };
  for (const Case &c : cases) EXPECT_EQ(eval(c.expr, "a b c"), c.expected) << c.expr;
  EXPECT_EQ(eval("#", nullptr), "0");
}

TEST_F(ExprTest, OperandsAreWorkedOutOnlyWhenNeeded) {
  struct {
    const char *expr, *expected;
    std::vector<std::string> calls;
  } cases[] = {
      {"0 && ztcount(1)", "0", {}},
      {"1 || ztcount(1)", "1", {}},
      {"1 && ztcount(1)", "1", {"1"}},
      {"1 ? ztcount(then) : ztcount(else)", "then", {"then"}},
      {"0 ? ztcount(then) : ztcount(else)", "else", {"else"}},
      {"ztcount(2) ?? 1", "2", {"2"}},             // read as a truth value and as text, called once
      {"ztcount(a) 7", "7", {}},                   // a value nobody needs is never made
      {"ztcount(a), 7", "7", {"a"}},               // the comma forces the left side
      {"\"ztcount\"(4 + 1)", "4 + 1", {"4 + 1"}},  // a call on an operand's value
      {"ztcount($1) + 1", "4", {"3"}},
      {"zteval(2 * 3) + 1", "7", {}},  // an evaluation inside another
  };
  for (const auto &c : cases) {
    count_calls = 0;
    count_inputs.clear();
    std::string result;
    shown_by([&] { result = eval(c.expr, "x 3"); });
    EXPECT_EQ(result, c.expected) << c.expr;
    EXPECT_EQ(count_inputs, c.calls) << c.expr;
  }
}

// A text is lexed once and its lexed form replayed after: each pass must still look values up,
// call, short-circuit and choose afresh, as the first one did.
TEST_F(ExprTest, ATextEvaluatedAgainSeesTheNewValues) {
  ASSERT_EQ(make_local_stack("EXPR_TEST"), 1);
  struct {
    const char *x;  // X before the pass
    const char *args;
    const char *expr;
    const char *expected;
    int calls;
  } passes[] = {
      {"1", "", "X ? ztcount(then) : ztcount(else)", "then", 1},
      {"0", "", "X ? ztcount(then) : ztcount(else)", "else", 1},
      {"0", "", "X && ztcount(a)", "0", 0},
      {"1", "", "X && ztcount(a)", "1", 1},
      {"2", "a b c", "X + #", "5", 0},
      {"3", "a", "X + #", "4", 0},
      {"4", "", "{@ function_return = X} + 1", "5", 0},
      {"5", "", "{@ function_return = X} + 1", "6", 0},
      {"6", "", "X++ ## 'it\\'s' ## [ a]", "6it's a", 0},
      {"7", "", "X++ ## 'it\\'s' ## [ a]", "7it's a", 0},
      {"8", "", "ztcount($0 $X) ## \"\"", "y 8", 1},
      {"9", "", "ztcount($0 $X) ## \"\"", "y 9", 1},
  };
  for (const auto &pass : passes) {
    add_var_alias("X", pass.x, 0);
    count_calls = 0;
    std::string result;
    shown_by([&] { result = eval(pass.expr, pass.args[0] ? pass.args : "y"); });
    EXPECT_EQ(result, pass.expected) << pass.expr << " with X=" << pass.x;
    EXPECT_EQ(count_calls, pass.calls) << pass.expr << " with X=" << pass.x;
  }
  destroy_local_stack();
  // A text the lexer reports on is reported every time.
  for (const char *text : {"= 5", "1 !", "1 + ; 2"}) {
    std::vector<std::string> first = shown_by([&] { eval(text); });
    EXPECT_FALSE(first.empty()) << text;
    EXPECT_EQ(shown_by([&] { eval(text); }), first) << text;
  }
}

// From its second evaluation on, a text finds its plain variables through the lookup it
// remembers; each step here changes where a name leads, and each text is evaluated twice.
TEST_F(ExprTest, RememberedVariablesFollowWhereTheNameLeads) {
  auto twice = [&](const char *text) {
    std::string first = eval(text), second = eval(text);
    EXPECT_EQ(first, second) << text;
    return second;
  };
  add_var_alias("X", "global", 0);
  add_var_alias("Y", "gy", 0);
  EXPECT_EQ(twice("X"), "global");

  ASSERT_EQ(make_local_stack("EXPR_TEST"), 1);
  EXPECT_EQ(twice("X"), "global");
  add_local_alias("X", "outer", 0);
  EXPECT_EQ(twice("X"), "outer");
  ASSERT_EQ(make_local_stack("NAMED"), 1);  // a named frame hides the locals below it
  EXPECT_EQ(twice("X"), "global");
  destroy_local_stack();
  ASSERT_EQ(make_local_stack(nullptr), 1);  // an unnamed frame sees its parent's locals
  EXPECT_EQ(twice("X"), "outer");
  destroy_local_stack();
  ASSERT_EQ(make_local_stack("INNER"), 1);  // a named one at the same depth does not
  EXPECT_EQ(twice("X"), "global");
  EXPECT_EQ(twice("X = 5"), "5");  // no local is visible: the global
  EXPECT_EQ(twice("X"), "5");
  // A local without a value shows the global, and takes the next assignment.
  add_local_alias("Y", nullptr, 0);
  EXPECT_EQ(twice("Y"), "gy");
  EXPECT_EQ(twice("Y = 3"), "3");
  EXPECT_EQ(twice("Y"), "3");
  destroy_local_stack();
  EXPECT_EQ(twice("X"), "outer");
  destroy_local_stack();
  EXPECT_EQ(variable("X"), "5");
  EXPECT_EQ(variable("Y"), "gy");

  add_var_alias("X", "1", 0);
  for (int pass = 0; pass < 3; pass++) eval("X++");
  EXPECT_EQ(variable("X"), "4");
  const std::string long_value(40, 'v');
  add_var_alias("X", long_value.c_str(), 0);
  EXPECT_EQ(twice("X"), long_value);
  EXPECT_EQ(twice("X = \"\""), "");  // an empty value removes a global
  EXPECT_EQ(variable("X"), "(unset)");
  EXPECT_EQ(twice("X = 2"), "2");

  // An entry that outlives its variable (it holds a function) no longer gives the value.
  add_var_alias("ZTCOUNT", "7", 0);
  EXPECT_EQ(twice("ZTCOUNT"), "7");
  delete_var_alias("ZTCOUNT", 0);
  EXPECT_EQ(twice("ZTCOUNT"), "");
}

TEST_F(ExprTest, Blocks) {
  // A block runs in the caller's frame, as it would inside the running alias.
  ASSERT_EQ(make_local_stack("EXPR_TEST"), 1);
  EXPECT_EQ(eval("{@ function_return = 4} + 1"), "5");
  EXPECT_EQ(eval("0 && {@ x = 1}"), "0");
  EXPECT_EQ(variable("X"), "(unset)");
  destroy_local_stack();
}

TEST_F(ExprTest, Reports) {
  struct {
    const char *expr, *expected;
    std::vector<std::string> lines;
  } cases[] = {
      {"5 = 3", "", {"Token [1] (\"5\") is not an lvalue"}},
      {"1 +", "1", {"Cannot pop operand: no more operands"}},
      {"1 2", "2", {"This expression failed because it is missing operators: 1 2"}},
      {"   ",
       "",
       {"This expression failed because it is missing operators:    ",
        "Cannot pop operand: no more operands"}},
      {"= 5", "", {"A binary operator (=) was found where an operand was expected"}},
      {"x += 1", "1", {}},  // an unset variable reads as 0
      {"+= 1", "", {"A binary operator (+=) was found where an operand was expected"}},
      {"1 !", "", {"A unary operator (!) was found where a binary operator was expected"}},
      {"1 \"a\"", "", {"Misplaced \" token"}},
      {"1 'a'", "", {"Misplaced ' token"}},
      {"1 [a]", "", {"Misplaced [ token"}},
      {"1 {a}", "", {"Misplaced { token"}},
      {"(1 + 2", "3", {"')' expected"}},
      {"1 + ; 2",
       "1",
       {"Erf.  I'm trying to find an lval at [; 2] and I'm not having much luck finding one.  "
        "Punting the rest of this expression"}},
      {"", "", {}},
  };
  for (const auto &c : cases) {
    std::string result;
    std::vector<std::string> lines = shown_by([&] { result = eval(c.expr); });
    EXPECT_EQ(result, c.expected) << c.expr;
    EXPECT_EQ(lines, c.lines) << c.expr;
  }
  EXPECT_EQ(take(matheval(nullptr, nullptr)), "");
}

TEST_F(ExprTest, Limits) {
  // 41 numbers and 40 sums need 81 token records.
  std::string sums = "1";
  for (int i = 0; i < 40; i++) sums += " + 1";
  std::vector<std::string> lines = shown_by([&] { eval(sums); });
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Too many tokens for this expression"),
            lines.end());

  // Right-associative powers stack every operand before the first reduction.
  std::string powers = "()";
  for (int i = 0; i < 80; i++) powers += " ** ()";
  lines = shown_by([&] { eval(powers); });
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Expressions may not have more than 80 operands"),
            lines.end());

  std::string fits = "1";
  for (int i = 0; i < 39; i++) fits += " + 1";
  EXPECT_EQ(eval(fits), "40");
}

TEST_F(ExprTest, ParseInlineUsesThisEvaluatorByDefault) {
  char text[] = "6 * 7";
  EXPECT_EQ(take(parse_inline(text, nullptr)), "42");
}

TEST_F(ExprTest, TracesChangeNothing) {
  x_debug |= kXdebugNewMathDebug;
  std::string result;
  std::vector<std::string> lines = shown_by([&] { result = eval("ztcount(3) || ztcount(9) + 1"); });
  EXPECT_EQ(result, "1");
  EXPECT_EQ(count_inputs, std::vector<std::string>{"3"});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Returning [1]"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "O: Operation short-circuited"), lines.end());
}

// What one evaluation of a text gives and leaves: its value, its reports and X, Y and Z after it.
struct Outcome {
  std::string value;
  std::vector<std::string> lines;
  std::string x, y, z;
  bool operator==(const Outcome &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Outcome &o) {
  out << "[" << o.value << "] X=" << o.x << " Y=" << o.y << " Z=" << o.z;
  for (const std::string &line : o.lines) out << " | " << line;
  return out;
}

void set_xyz(const char *x) {
  add_var_alias("X", x, 0);
  add_var_alias("Y", "2", 0);
  delete_var_alias("Z", 0);
  add_var_alias("S", "ABC", 0);
}

// Evaluates text with X=x (5 unless said), Y=2, Z unset and S=ABC beforehand.
Outcome evaluated(const std::string &text, const char *x = "5") {
  set_xyz(x);
  Outcome o;
  o.lines = shown_by([&] { o.value = eval(text, "a b"); });
  o.x = variable("X");
  o.y = variable("Y");
  o.z = variable("Z");
  return o;
}

// The first evaluation of a text parses it; the later ones run what was kept of that parse (for
// most of these a compiled form of pushes and reductions) and must give and do the same.
TEST_F(ExprTest, ATextEvaluatedAgainGivesAndDoesWhatItsParseDid) {
  const char *const texts[] = {
      "X++ < 1000",
      "++X",
      "X--",
      "--X + Y",
      "X = X + 1",
      "Z = X * Y - 1",
      "X += Y",
      "X -= 7",
      "X *= Y",
      "X /= 0",
      "X %= 0",
      "X % 0",
      "X / 0",
      "X **= 2",
      "X ## Y",
      "X #= Y",
      "X #~ Y",
      "X <=> Y",
      "X &= 6",
      "X |= 8",
      "X ^= 1",
      "X <<= 2",
      "X >>= 1",
      "X &&= 0",
      "X ||= 1",
      "X ^^= 1",
      "-X",
      "+X",
      "!X",
      "~X",
      "#X",
      "@X",
      "X ** 2 ** 2",
      "(X + 1) * (Y - 3)",
      "((X))",
      "(X + 1",
      "X == 5",
      "X != 5",
      "X === 5",
      "X !== 5",
      "X =~ 5*",
      "X !~ 5*",
      "X < Y",
      "X <= Y",
      "X > Y",
      "X >= Y",
      "X & Y | 1 ^ 2",
      "X << 2 >> 1",
      "X, Y",
      "Z + 1",
      "Z++",
      "Z = \"\"",
      "X = Z",
      "5 = 3",
      "1 +",
      "1 2",
      "X Y",
      "X ++ Y",
      "X--Y",
      "X && Y",
      "X || Z",
      "X ^^ Y",
      "X ?? Y",
      "X ? Y : Z",
      "0 && X++",
      "1 || (X = 1)",
      "Z && X++",
      "Z ^^ X++",
      "X ?? Y++",
      "Z ? Y++ : X--",
      "Z : X++",
      "X[1]",
      "X[1",
      "1 + X(2",
      "X[1](",
      "$X + 1",
      ":X + 1",
      "*X",
      "**X",
      "# + X",
      "() + 1",
      "X = [abc]",
      "3.5 * 2",
      "1e3 < X",
      "007 + 1",
  };
  for (const char *text : texts) {
    Outcome first = evaluated(text);
    for (int pass = 0; pass < 2; pass++) EXPECT_EQ(evaluated(text), first) << text;
  }
  // A local of the same name takes the later evaluations' lookups and assignments.
  ASSERT_EQ(make_local_stack("EXPR_TEST"), 1);
  add_local_alias("X", "40", 0);
  EXPECT_EQ(eval("X++ + 1"), "41");
  EXPECT_EQ(eval("X++ + 1"), "42");
  EXPECT_EQ(variable("X"), "5");
  destroy_local_stack();
  EXPECT_EQ(eval("X++ + 1"), "6");
  EXPECT_EQ(variable("X"), "6");
}

// The texts that run on typed values (numbers and plain variables, increments, comparisons,
// + - *, !, = and += -= *=) with X holding values of every form, under both number modes: a text
// never evaluated before is parsed, and evaluated again it gives and does what its parse did, as
// value and as a condition's truth.
TEST_F(ExprTest, TypedEvaluationsReadValuesAsTheirParseDid) {
  const std::string long_digits(40, '9');
  const char *const values[] = {"7",    "-3",  "0",    "abc",  "12abc", " 5",
                                "1.50", "-0",  "",     "0.0",  "1e3",   "0x10",
                                "9223372036854775807", "99999999999999999999",
                                long_digits.c_str(), "aBc"};
  const char *const texts[] = {
      "X++ < 1000", "++X >= Y",  "X-- == 6",  "--X != Y",       "X < Y",      "Y <= X",
      "X > Z",      "Z >= X",    "X == X",    "X == abc",       "!X",         "!Z",
      "X + Y * 2",  "X - 1.5 < Y", "X * 3",   "X = Y",          "X = Y = 7",  "Z = X",
      "X = X",      "Y = X++ < 3", "X += 1.5", "X -= Y",        "X *= 2",     "Z += X",
      "X < 1e3",    "X == 007",  "X",         "Z",              "3.5 < X",    "0.0",
      "X = 0.0",    "X = -0",    "Y = X + 0", "X < 0x10",       "X++",        "--X",
      "!X--",       "X == S",    "X < S",     "S >= X",
  };
  auto held = [](const std::string &text, const char *x) {
    set_xyz(x);
    return expression_holds(text.c_str(), "a b");
  };
  int fresh = 0;  // trailing blanks make a text that was never evaluated
  for (const char *mode : {"OFF", "ON"}) {
    set_var_value(FLOATING_POINT_MATH_VAR, mode, 0);
    for (const char *x : values) {
      for (const char *text : texts) {
        std::string unseen = text + std::string(++fresh % 700, ' ');
        Outcome parsed = evaluated(unseen, x);
        EXPECT_EQ(evaluated(unseen, x), parsed) << text << " with X=[" << x << "] " << mode;
        std::string condition = "(" + unseen + ")";
        bool parsed_truth = held(condition, x);
        EXPECT_EQ(held(condition, x), parsed_truth) << text << " with X=[" << x << "] " << mode;
      }
    }
  }
}

// ZTMANY(n): n nested evaluations of texts never evaluated before.
int many_round = 0;
char *ztmany(char *input) {
  int count = atoi(input);
  for (int i = 0; i < count; i++) take(matheval(const_cast<char *>(
                                        ("1 + " + std::to_string(++many_round)).c_str()), ""));
  return malloc_strcdup(1, input);
}

// More texts than the table of lexed forms keeps, evaluated inside an evaluation that replays
// its own: the table is not emptied under it (the sanitizers see a use after free otherwise).
TEST_F(ExprTest, TextsEvaluatedInsideAnEvaluationLeaveItsLexedFormAlone) {
  add_builtin_func_alias("ZTMANY", ztmany);
  add_var_alias("X", "5", 0);
  for (int pass = 0; pass < 3; pass++) EXPECT_EQ(eval("X + ztmany(1100) + X"), "1110") << pass;
  EXPECT_EQ(eval("X = 1 + 1"), "2");
  EXPECT_EQ(eval("X = 1 + 1"), "2");
  delete_builtin_function("ZTMANY");
}

// A loop's condition finds its lexed form again after the first test, and looks it up afresh
// once the table has been emptied by what the body evaluated (a use after free otherwise).
TEST_F(ExprTest, ALoopConditionOutlivesTheTableBeingEmptied) {
  add_var_alias("X", "0", 0);
  LoopCondition condition{"X++ < 3"};
  int passes = 0;
  while (loop_condition_holds(&condition, "")) {
    passes++;
    if (passes == 2)
      for (int i = 0; i < 1100; i++) take(matheval(std::to_string(i).append(" + 1").data(), ""));
  }
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(variable("X"), "4");
}

// Where the nesting bound leaves too little room for the parse of a text, a text evaluated again
// is refused as its first parse would be, at the same point, with the same report.
TEST_F(ExprTest, ATextEvaluatedAgainIsRefusedWhereItsParseWouldBe) {
  const std::string text = "X = X + 1 < -Y";
  evaluated(text);  // kept for the evaluations below
  // Evaluates what with room for `room` more levels; the system_exception it raised into *raised.
  auto with_room = [](int room, const std::string &what, int *raised) {
    std::vector<std::unique_ptr<NestingLevel>> held;
    int frames = wind_index < 0 ? 0 : wind_index;
    for (int i = nesting_depth() + frames + room; i < kMaxStackFrames; i++)
      held.push_back(std::make_unique<NestingLevel>(nullptr));
    EXPECT_TRUE(held.empty() || held.back()->entered);
    Outcome o = evaluated(what);
    *raised = system_exception;
    system_exception = 0;
    return o;
  };
  for (int room = 0; room <= 12; room++) {
    // A text of the same parse that was never evaluated gives the parser's own outcome.
    int parsed_raised = 0, again_raised = 0;
    Outcome parsed = with_room(room, text + std::string(room + 1, ' '), &parsed_raised);
    Outcome again = with_room(room, text, &again_raised);
    parsed.lines.clear();  // the report quotes the text from where it was refused
    EXPECT_EQ(again.lines.size(), parsed_raised ? 1u : 0u) << "room for " << room << " levels";
    again.lines.clear();
    EXPECT_EQ(again, parsed) << "room for " << room << " levels";
    EXPECT_EQ(again_raised, parsed_raised) << "room for " << room << " levels";
  }
}

// Random texts over three variables, each evaluated twice: the second evaluation, which runs what
// was kept of the first one's parse, gives and does what the first did.
TEST_F(ExprTest, FuzzedTextsEvaluatedAgainAgree) {
  // A name is followed by a blank, so that no other name is ever made.
  const std::vector<std::string> pieces = {"X ", "Y ", "Z ", "X++ ", "0", "7", "3.5", " ", "(", ")",
                                           "+",  "-",  "*",  "/",    "%", "<", ">",   "=", "!", "~",
                                           "#",  "@",  "&",  "|",    "^", "?", ":",   ","};
  std::mt19937 random(20261231);
  for (int round = 0; round < 3000; round++) {
    std::string text;
    int length = static_cast<int>(random() % 14);
    for (int i = 0; i < length; i++) text += pieces[random() % pieces.size()];
    Outcome first = evaluated(text);
    ASSERT_EQ(evaluated(text), first) << text;
  }
}

// A value that brings back the operator that expands it again wraps the value expanded inside it:
// at each level it grows, and the levels together with the square of their number. Such
// re-expansions share one budget, so the text is abandoned once, early, with a short result.
TEST_F(ExprTest, ValuesExpandedAgainShareOneBudget) {
  const char *const cases[][2] = {
      {"**", "xQQ $^Q{**}"},  // each level escapes the one inside it
      {"**********", "**v*v*m2$*1\xa4\xc8*\xcdm^\xc9$=\b$q^\xd6',QQQQ\fQQQ$^Q{***~K$"},
  };
  for (const auto &c : cases) {
    std::string result;
    std::vector<std::string> lines = shown_by([&] { result = eval(c[0], c[1]); });
    ASSERT_FALSE(lines.empty()) << c[0] << " " << c[1];
    // Where the recursion is abandoned depends on the room left on the stack; that it is, does not.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &line) {
                              return line.rfind("Too much recursion; abandoning [", 0) == 0;
                            }),
              1)
        << testing::PrintToString(lines);
    // A few levels unwinding from there may each say what they lack; no level's report repeats
    // for every level of the recursion.
    EXPECT_LE(lines.size(), 8u) << testing::PrintToString(lines);
    EXPECT_LT(result.size(), 70000u) << c[0] << " " << c[1];
    system_exception = 0;
  }
}

// Random texts from the expression alphabet: nothing may crash, trip the sanitizers or leave the
// caller's text changed.
TEST_F(ExprTest, FuzzedTextsAreSafe) {
  const std::string alphabet = "0123456789.x$ ()[]\"'!~@#*+-/%<>=&|^?:,";
  std::mt19937 random(20261231);
  testing::internal::CaptureStdout();
  for (int round = 0; round < 3000; round++) {
    std::string text;
    int length = static_cast<int>(random() % 24);
    for (int i = 0; i < length; i++) text += alphabet[random() % alphabet.size()];
    eval(text, "a b");
  }
  testing::internal::GetCapturedStdout();
}

}  // namespace
