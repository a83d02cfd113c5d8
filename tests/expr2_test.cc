// The legacy evaluator: right grouping within a level, the level order, string comparisons,
// assignments and increments, operands, the implicit $*, division by zero, and the switch between
// the two evaluators through SET OLD_MATH_PARSER.
#include "expr2.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "expr.h"
#include "script_test.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"

namespace {

// Runs script expressions through the legacy evaluator and compares the text each one returns.
// Expressions go through old_eval, which calls next_unit directly, or through parse_inline and
// parse_block once OLD_MATH_PARSER has picked the evaluator. Returned strings are heap-allocated,
// so take copies and frees them, turning a null into "(null)" that a comparison can show. The
// evaluators read global settings, which the fixture puts back to OFF around the tests.
std::string take(char *value) {
  std::string copy = value ? value : "(null)";
  new_free(&value);
  return copy;
}

// next_unit takes a writable buffer, so it gets a private copy and string literals can be passed
// in. args is the text behind $*, # and @.
std::string old_eval(const std::string &text, const char *args = "") {
  std::string copy = text;
  return take(next_unit(copy.data(), args, 0));
}

class Expr2Test : public ScriptTest {
 protected:
  // Integer results such as "7 / 2" giving 3 hold only with floating point math off.
  void SetUp() override {
    ScriptTest::SetUp();
    set_var_value(FLOATING_POINT_MATH_VAR, "OFF", 0);
  }
  // Settings outlive a test, and some tests end with one still ON, so both are reset here even
  // when an assertion has returned early.
  void TearDown() override {
    set_var_value(OLD_MATH_PARSER_VAR, "OFF", 0);
    set_var_value(FLOATING_POINT_MATH_VAR, "OFF", 0);
    ScriptTest::TearDown();
  }
};

TEST_F(Expr2Test, LegacyResults) {
  struct Case {
    const char *expression;
    const char *args;
    const char *expected;
  };
  // Equal operators group from the right: 10 - 3 - 2 is 10 - (3 - 2) = 9. == compares text, so 1
  // and 1.0 differ, while < compares numbers as numbers: 10 < 9 is 0, yet [a10] < [a9] is 1. A
  // shift count of 33 acts as 1, giving 2. In 1 && 0 | 2 the | goes first, leaving 1 && 2.
  const Case cases[] = {
      {"10 - 3 - 2", "", "9"},
      {"2 * 3 + 1", "", "7"},
      {"2 ** 3 ** 2", "", "512"},
      {"7 / 2", "", "3"},
      {"7 % 3", "", "1"},
      {"-4 % 2", "", "0"},  // a negative zero is written 0
      {"-4 % 2 == 0", "", "1"},
      {"-1 * 0", "", "0"},
      {"-7 % 3", "", "-1"},
      {"1 == 1.0", "", "0"},
      {"[abc] == [ABC]", "", "1"},
      {"10 < 9", "", "0"},
      {"[a10] < [a9]", "", "1"},
      {"1 | 2", "", "3"},
      {"6 & 3", "", "2"},
      {"1 << 33", "", "2"},
      {"-8 >> 1", "", "-4"},
      {"1 && 0 | 2", "", "1"},
      {"0 || [x]", "", "1"},
      {"1 ^^ 1", "", "0"},
      {"[abc] =~ [a*]", "", "1"},
      {"[abc] !~ [a*]", "", "0"},
      {"1 ? [yes] : [no]", "", "yes"},
      {"0 ? [yes] : [no]", "", "no"},
      {"0 ? 1 ? [a] : [b] : [c]", "", "c"},
      {"1 ? 0 ? [a] : [b] : [c]", "", "b"},
      {"[a] ## [b]", "", "ab"},
      {"(1 + 2) * 3", "", "9"},
      {"!0", "", "1"},
      {"![]", "", "1"},
      {"!abc", "", "1"},
      {"~0", "", "-1"},
      {"1, 2", "", "2"},
      {"", "the args", "the args"},
      {"#", "one two three", "3"},
      {"@", "four", "4"},
      {"[$1]", "a b c", "b"},
      {"[$1-]", "a b c", "b c"},
      {"[$-1]", "a b c", "a b"},
      {"[$*]", "a b c", "a b c"},
      {"-5 + 2", "", "-3"},
  };
  for (const Case &c : cases) EXPECT_EQ(old_eval(c.expression, c.args), c.expected) << c.expression;
}

TEST_F(Expr2Test, FloatingPointMath) {
  set_var_value(FLOATING_POINT_MATH_VAR, "ON", 0);
  EXPECT_EQ(old_eval("7 / 2"), "3.5");
  EXPECT_EQ(old_eval("1.5 + 1"), "2.5");
  EXPECT_EQ(old_eval("-4 % 2"), "0");
  EXPECT_EQ(old_eval("-1 * 0"), "0");
  EXPECT_EQ(old_eval("-7 % 3"), "-1");
}

// The steps share x, so their order matters: x++ returns 5 and leaves 6, x-- returns 6 and leaves
// 5, then ++x gives 6 and += 10 gives 16. #= appends and #~ prepends. Bracketed and dotted
// subscripts reach the same variable.
TEST_F(Expr2Test, AssignmentsAndIncrements) {
  EXPECT_EQ(old_eval("x = 5"), "5");
  EXPECT_STREQ(get_var_alias("X", nullptr, nullptr), "5");
  EXPECT_EQ(old_eval("x++"), "5");
  EXPECT_STREQ(get_var_alias("X", nullptr, nullptr), "6");
  EXPECT_EQ(old_eval("x--"), "6");
  EXPECT_EQ(old_eval("++x"), "6");
  EXPECT_EQ(old_eval("x += 10"), "16");
  EXPECT_EQ(old_eval("x #= [!]"), "16!");
  EXPECT_EQ(old_eval("x #~ [>]"), ">16!");
  EXPECT_EQ(old_eval("e2s *= 3"), "0") << "a missing variable reads as 0";
  EXPECT_EQ(old_eval("e2a[1][2] = [deep]"), "deep");
  EXPECT_EQ(old_eval("e2a[1][2]"), "deep");
  EXPECT_EQ(old_eval("e2a.1.2"), "deep");
}

TEST_F(Expr2Test, ErrorsGiveValuesAndYell) {
  struct Case {
    const char *expression;
    const char *expected;
    const char *yelled;
  };
  const Case cases[] = {
      {"1 / 0", "0", "Division by zero!"},           {"5 % 0", "0", "Division by zero!"},
      {"5 % 0.5", "0", "Division by zero!"},         {"x /= 0", "0", "Division by zero!"},
      {"= 3", "3", "Invalid assignment: no lvalue"}, {"+= 3", "3", "Invalid assignment: No lvalue"},
  };
  for (const Case &c : cases) {
    std::string value;
    std::vector<std::string> lines =
        split_lines(stdout_of([&] { value = old_eval(c.expression); }));
    EXPECT_EQ(value, c.expected) << c.expression;
    // Must stop the test on a mismatch, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u) << c.expression;
    EXPECT_NE(lines[0].find(c.yelled), std::string::npos) << lines[0];
  }
}

TEST_F(Expr2Test, OldMathParserSelectsTheEvaluator) {
  std::string text = "10 - 3 - 2";
  set_var_value(OLD_MATH_PARSER_VAR, "ON", 0);
  EXPECT_EQ(take(parse_inline(text.data(), "")), "9");
  set_var_value(OLD_MATH_PARSER_VAR, "OFF", 0);
  // The text is set again because parse_inline receives a writable buffer; the second evaluator
  // must start from the whole expression.
  text = "10 - 3 - 2";
  EXPECT_EQ(take(parse_inline(text.data(), "")), "5");
  set_var_value(OLD_MATH_PARSER_VAR, "ON", 0);
  // Only ${10 - 3 - 2} tells the evaluators apart here, 9 against 5; 2 ** 3 ** 2 is 512 in both.
  std::vector<std::string> shown = split_lines(
      stdout_of([] { parse_block("@ e2s = 2 ** 3 ** 2;echo ${10 - 3 - 2} $e2s", "", 0); }));
  EXPECT_EQ(shown, std::vector<std::string>{"9 512"});
}

// Random expressions of operator characters, brackets and words never crash the evaluator.
TEST_F(Expr2Test, Fuzz) {
  const char alphabet[] = "0123456789abx ()[]{}!=<>&^|#+/%,-*?:~@$\\.";
  std::mt19937 rng(20);
  // The bounds are inclusive and sizeof counts the terminating NUL, so the last index is sizeof -
  // 2; a NUL picked into the text would cut the expression short.
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<int> length(0, 24);
  // Swallows the error reports that malformed expressions print; the values are ignored too.
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3000; i++) {
    std::string text;
    for (int n = length(rng); n > 0; n--) text += alphabet[pick(rng)];
    old_eval(text, "a b");
  }
  testing::internal::GetCapturedStdout();
}

}  // namespace
