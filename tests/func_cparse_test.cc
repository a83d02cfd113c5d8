// The colour and attribute functions through the interpreter: $cparse()'s codes, its final reset
// and %N, the quoted form expanded with its arguments, and the strip functions on control
// characters and escape sequences.
#include "func_cparse.h"

#include "string_functions.h"

namespace {

using FuncCparse = StringFunctions;

TEST_F(FuncCparse, CodesBecomeColourControls) {
  const StringCase cases[] = {
      {"$cparse(%rred%n)",
       "\x03"
       "31red\x03-1\x0F\x03-1"},
      {"$cparse(%Nplain)", "plain"},
      {"$cparse(50%%)", "50%\x03-1"},
      {"$cparse(%z)", "%z\x03-1"},
      {"$cparse(%)", "%\x03-1"},
      {"$cparse()", "\x03-1"},
      {"$cparse(%k%p%W%P%0%7)",
       "\x03"
       "30\x03"
       "35\x03"
       "57\x03"
       "55\x03,40\x03,47\x03-1"},
      {"$cparse(%F%X%N)", "\x06\x18"},
      {"$cparse(é%g日)",
       "é\x03"
       "32日\x03-1"},
  };
  expect_all(cases);
}

// The "\$" keeps the call's own expansion from taking the "$" first.
TEST_F(FuncCparse, QuotedFormatIsExpandedWithItsArguments) {
  const StringCase cases[] = {
      {"$cparse(\"%G\\$0\" hello)",
       "\x03"
       "52hello\x03-1"},
      {"$cparse(\"%N\\$1-\" a b c)", "b c"},
      {"$cparse(\"%N[\\$*]\")", "[]"},
  };
  expect_all(cases);
}

TEST_F(FuncCparse, StripansiMovesControlsOutOfTheWay) {
  const StringCase cases[] = {
      {"$stripansi(\x1b[1m)", "[[1m"},
      {"$stripansi(\x02\x03\x0F\x16\x1F)", "\x02\x03\x0F\x16_"},
  };
  expect_all(cases);
}

TEST_F(FuncCparse, StripFunctionsRemoveCodes) {
  EXPECT_EQ(result("$stripc(\x03"
                   "4red\x03 plain)"),
            "red plain");
  EXPECT_EQ(result("$stripc()"), "");
  EXPECT_EQ(result("$stripcrap(COLOR \x03"
                   "4red)"),
            "red");
  EXPECT_EQ(result("$stripcrap(BOLD \x02"
                   "bold\x02)"),
            "bold");
  EXPECT_EQ(result("$stripcrap()"), "");
  EXPECT_EQ(result("$stripansicodes(\x1b[31mred)").find('\x1b'), std::string::npos);
  EXPECT_NE(result("$stripansicodes(\x1b[31mred)").find("red"), std::string::npos);
}

TEST_F(FuncCparse, NohighlightShowsControls) {
  const StringCase cases[] = {
      {"$nohighlight(\x02x\x02)",
       "\x16"
       "B\x16x\x16"
       "B\x16"},
      {"$nohighlight(\x1b\x1f)", "\x16[\x16\x16_\x16"},
      {"$nohighlight(é)", "é"},
  };
  expect_all(cases);
}

}  // namespace
