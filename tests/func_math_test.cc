// The maths wrappers and the random functions through the interpreter: values and their "%.50g"
// text, the library's errors as DOM and RANGE, missing arguments, the 32-bit cuts, and random
// numbers and lines within their ranges.
#include "func_math.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "script_functions.h"

namespace {

using FuncMath = ScriptFunctions;

struct Case {
  const char *text;
  const char *expected;
};

TEST_F(FuncMath, ValuesErrorsAndMissingArguments) {
  const Case cases[] = {
      {"$abs(-3)", "3"},
      {"$abs(0.5)", "0.5"},
      {"$abs(abc)", "0"},  // a word that is not a number reads as 0
      {"$floor(2.7)", "2"},
      {"$floor(-2.5)", "-3"},
      {"$ceil(2.1)", "3"},
      {"$cos(0)", "1"},
      {"$cos(1)", "0.54030230586813976501048273348715156316757202148438"},
      {"$sin(0)", "0"},
      {"$tan(0)", "0"},
      {"$exp(0)", "1"},
      {"$log(1)", "0"},
      {"$log10(1000)", "3"},
      {"$cosh(0)", "1"},
      {"$sinh(0)", "0"},
      {"$tanh(0)", "0"},
      {"$asin(1)", "1.5707963267948965579989817342720925807952880859375"},
      {"$acosh(1)", "0"},
      {"$asinh(0)", "0"},
      {"$atanh(0)", "0"},
      {"$jn(0 0)", "1"},
      {"$jn(4294967296 0)", "1"},  // the order is cut to 32 bits: 0
      {"$yn(1 1)", "-0.78121282130028868451177004317287355661392211914062"},
      // The library's errors.
      {"$acos(2)", "DOM"},
      {"$asin(-2)", "DOM"},
      {"$log(-1)", "DOM"},
      {"$atanh(2)", "DOM"},
      {"$yn(1 -1)", "DOM"},
      {"$exp(1000)", "RANGE"},
      {"$cosh(1000)", "RANGE"},
      {"$log(0)", "RANGE"},
      {"$yn(0 0)", "RANGE"},
      {"$jn(2147483647 1)", "RANGE"},  // an order whose steps would take seconds
      {"$yn(-2147483647 1e20)", "RANGE"},
      {"$jn(1000000 0)", "0"},
      // Missing arguments.
      {"$abs()", ""},
      {"$cos(  )", ""},
      {"$atan()", ""},
      {"$jn(1)", ""},
      {"$yn()", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(echo(std::string("[") + c.text + "]"), std::string("[") + c.expected + "]") << c.text;
}

TEST_F(FuncMath, AtanTakesAnOptionalSecondWordForAtan2) {
  EXPECT_EQ(echo("$atan(1)"), "0.78539816339744827899949086713604629039764404296875");
  EXPECT_EQ(echo("$atan(1 1)"), echo("$atan(1)"));
  EXPECT_EQ(echo("$atan(1 -1)"), "2.3561944901923448369984726014081388711929321289062");
  EXPECT_EQ(echo("$atan(0 -1)"), "3.141592653589793115997963468544185161590576171875");
}

TEST_F(FuncMath, RandStaysBelowItsLimit) {
  for (int k = 0; k < 50; k++) {
    EXPECT_EQ(echo("$rand(1)"), "0");
    EXPECT_EQ(echo("$rand(4294967297)"), "0");  // the low 32 bits: 1
    long below_ten = atol(echo("$rand(10)").c_str());
    EXPECT_GE(below_ten, 0);
    EXPECT_LT(below_ten, 10);
    std::string any = echo("$rand(0)");
    unsigned long value = strtoul(any.c_str(), nullptr, 10);
    EXPECT_GE(value, 1ul) << any;
    EXPECT_LE(value, 4294967295ul) << any;
  }
  EXPECT_EQ(echo("[$rand()]"), "[]");
  EXPECT_EQ(echo("[$srand(42)]"), "[]");
}

class RandRead : public FuncMath {
 protected:
  void TearDown() override {
    unlink(path_.c_str());
    FuncMath::TearDown();
  }
  void write(const std::string &text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string path_ = testing::TempDir() + "randread-" + std::to_string(getpid());
};

TEST_F(RandRead, EveryLineCanBeChosenAndNothingElse) {
  // Offsets 1 and 2 give "b"; only offset 0 gives "a", which the line before it cannot reach.
  write("a\nb");
  std::set<std::string> seen;
  for (int k = 0; k < 200; k++) seen.insert(echo("$randread(" + path_ + ")"));
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b"}));

  write("first line\nsecond\nthird\n");
  seen.clear();
  for (int k = 0; k < 300; k++) seen.insert(echo("$randread(\"" + path_ + "\")"));
  EXPECT_EQ(seen, (std::set<std::string>{"first line", "second", "third"}));
}

TEST_F(RandRead, SingleLinesEmptyAndMissingFiles) {
  write("only line\n");
  for (int k = 0; k < 30; k++) EXPECT_EQ(echo("$randread(" + path_ + ")"), "only line");
  write("");
  EXPECT_EQ(echo("[$randread(" + path_ + ")]"), "[]");
  EXPECT_EQ(echo("[$randread(" + path_ + ".none)]"), "[]");
  EXPECT_EQ(echo("[$randread()]"), "[]");
}

}  // namespace
