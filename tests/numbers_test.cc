// Numbers as text and the truth value of script strings.
#include "numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "vars.h"

namespace {

TEST(Numbers, Intmaxtoa) {
  struct Case {
    intmax_t n;
    const char *text;
  } cases[] = {
      {0, "0"},
      {-1, "-1"},
      {1234567890123, "1234567890123"},
      {INTMAX_MAX, "9223372036854775807"},
      {INTMAX_MIN, "-9223372036854775808"},
  };
  for (const Case &c : cases) EXPECT_STREQ(intmaxtoa(c.n), c.text);
}

// Sets the two floating-point settings for one test and puts them back after it.
class NumbersFtoa : public testing::Test {
 protected:
  void SetUp() override {
    // Another test in the same program may have set up the variables already, and then they are
    // left alone.
    if (!is_var_builtin("FLOATING_POINT_MATH")) init_variables_stage1();
    saved_math_ = get_int_var(FLOATING_POINT_MATH_VAR);
    saved_precision_ = get_int_var(FLOATING_POINT_PRECISION_VAR);
  }
  // The settings are global to the process, so a changed value would leak into whatever test runs
  // next.
  void TearDown() override {
    set_var_value(FLOATING_POINT_MATH_VAR, saved_math_ ? "ON" : "OFF", 0);
    set_var_value(FLOATING_POINT_PRECISION_VAR, std::to_string(saved_precision_).c_str(), 0);
  }
  int saved_math_ = 0;
  int saved_precision_ = 0;
};

// With the setting off the fraction is cut toward zero, so -2.75 gives -2, and 1e20 shows that the
// result may exceed a 64-bit integer. With it on, the precision counts significant digits: 1/3 at
// 3 gives 0.333.
TEST_F(NumbersFtoa, FollowsTheSettings) {
  struct Case {
    const char *math;
    const char *precision;
    double x;
    const char *text;
  } cases[] = {
      {"OFF", "16", 2.75, "2"},
      {"OFF", "16", -2.75, "-2"},
      {"OFF", "16", 1e20, "100000000000000000000"},
      {"ON", "16", 2.75, "2.75"},
      {"ON", "16", 0.1, "0.1"},
      {"ON", "16", 1.0 / 3, "0.3333333333333333"},
      {"ON", "3", 1.0 / 3, "0.333"},
      {"ON", "16", 1e20, "1e+20"},
      {"ON", "16", -0.5, "-0.5"},
      {"ON", "16", INFINITY, "inf"},
  };
  for (const Case &c : cases) {
    set_var_value(FLOATING_POINT_MATH_VAR, c.math, 0);
    set_var_value(FLOATING_POINT_PRECISION_VAR, c.precision, 0);
    EXPECT_STREQ(ftoa(c.x), c.text) << c.math << " " << c.precision << " " << c.x;
  }
}

// A result of -1 is ambiguous, so the pointer decides: it stays put when no number was found. Only
// decimal is read, so "0x1f" gives 0 and stops at the x.
TEST(Numbers, ParseNumber) {
  struct Case {
    const char *text;
    long value;
    int advanced;
  } cases[] = {
      {"42 rest", 42, 2}, {"-7x", -7, 2}, {"  12", 12, 4}, {"x12", -1, 0},
      {"", -1, 0},        {"-", -1, 0},   {"0x1f", 0, 1},
  };
  for (const Case &c : cases) {
    char *at = const_cast<char *>(c.text);
    EXPECT_EQ(parse_number(&at), c.value) << c.text;
    EXPECT_EQ(at - c.text, c.advanced) << c.text;
  }
}

// Unlike parse_number, the prefix selects the base: "0x1F" is 31 and "010" is octal 8. Trailing
// text is ignored, and null counts as 0.
TEST(Numbers, MyAtol) {
  struct Case {
    const char *text;
    long value;
  } cases[] = {
      {"123", 123}, {"-45", -45}, {"0x1F", 31}, {"010", 8},    {"  9 lives", 9},
      {"abc", 0},   {"", 0},      {nullptr, 0}, {"12abc", 12},
  };
  for (const Case &c : cases) EXPECT_EQ(my_atol(c.text), c.value) << (c.text ? c.text : "null");
}

// Only null, the empty string and text that is a zero in full are false. Leading space is allowed
// but trailing space is not, so " 0" is false and "0 " true. "1e-999" is true although it
// underflows to zero.
TEST(Numbers, CheckVal) {
  struct Case {
    const char *text;
    int truth;
  } cases[] = {
      {nullptr, 0}, {"", 0},    {"0", 0},   {"0.0", 0}, {"-0", 0},     {"0e10", 0}, {" 0", 0},
      {"0x0", 0},   {"1", 1},   {"-1", 1},  {"0.5", 1}, {"0abc", 1},   {"0 ", 1},   {"word", 1},
      {"1e999", 1}, {"inf", 1}, {"nan", 1}, {"00", 0},  {"1e-999", 1}, {" ", 1},    {"false", 1},
      {"+0", 0},    {"-00", 0}, {"007", 1}, {"-", 1},   {"+", 1},      {"1-", 1},   {"--1", 1},
  };
  for (const Case &c : cases) EXPECT_EQ(check_val(c.text), c.truth) << (c.text ? c.text : "null");
  // Digits past a double's range: nothing but zeros is false, anything else out of range true.
  EXPECT_EQ(check_val(std::string(400, '0').c_str()), 0);
  EXPECT_EQ(check_val(("1" + std::string(399, '0')).c_str()), 1);
}

TEST(Numbers, Hex256) {
  char buf[8] = "xxxxxxx";
  char *out = buf;
  EXPECT_EQ(hex256(0x0a, &out), 2);
  EXPECT_EQ(hex256(0xff, &out), 2);
  EXPECT_EQ(out, buf + 4);
  // The buffer began full of x, so the match also shows that a terminator is written after the
  // digits. The pointer stops on it, and the next call overwrites it.
  EXPECT_STREQ(buf, "0AFF");
}

}  // namespace
