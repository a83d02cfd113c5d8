// Pattern filters through the interpreter: words kept or dropped by a wildcard pattern, patterns
// kept or dropped by a text, and the forms that test one variable's words and keep another's.
#include "func_pattern.h"

#include "script_cases.h"

namespace {

using FuncPattern = ScriptCases;

TEST_F(FuncPattern, WordsAndPatterns) {
  const ScriptCase cases[] = {
      {"$pattern(a* abc bcd aaa)", "abc aaa"},
      {"$pattern(A* abc)", "abc"},  // without regard to case
      {"$pattern(q* abc)", ""},
      {"$pattern(a*)", ""},
      {"$pattern()", ""},
      {"$filter(a* abc bcd)", "bcd"},
      {"$filter(* abc bcd)", ""},
      {"$rpattern(abc a* *c x*)", "a* *c"},
      {"$rfilter(abc a* *c x*)", "x*"},
      {"$rfilter()", ""},
  };
  expect_cases(cases);
}

TEST_F(FuncPattern, TwoVariablesSideBySide) {
  for (const char *assign :
       {"^assign n 1 2 3", "^assign w one two three", "^assign p a* b* *o", "^assign short 1 2"})
    run(assign);
  const ScriptCase cases[] = {
      {"$copattern(2 n w)", "two"},
      {"$copattern(\"2\" n w)", "two"},  // the first word's quotes always come off
      {"$cofilter(2 n w)", "one three"},
      {"$cofilter(9 short w)", "one two"},  // the walk ends with the shorter value
      {"$corpattern(bo p w)", "two three"},
      {"$corfilter(bo p w)", "one"},
      {"$copattern(2 n nosuch)", ""},
      {"$copattern(2 n)", ""},
  };
  expect_cases(cases);
}

TEST_F(FuncPattern, QuotedWordsCountOnlyWithDword) {
  EXPECT_EQ(echo("$pattern(*b* a \"b c\" d)"), "\"b");
  x_debug |= kXdebugDword;
  EXPECT_EQ(echo("$pattern(*b* a \"b c\" d)"), "\"b c\"");
  EXPECT_EQ(echo("$filter(*b* a \"b c\" d)"), "a d");
}

}  // namespace
