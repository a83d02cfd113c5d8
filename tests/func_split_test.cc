// Splitting and joining through the interpreter: pieces at a delimiter character written as
// quoted words, words joined with a delimiter, characters blanked from a set or its complement,
// and number sequences in both directions in the FLOATING_POINT_MATH forms.
#include "func_split.h"

#include "script_cases.h"
#include "vars.h"

namespace {

using FuncSplit = ScriptCases;

TEST_F(FuncSplit, SplitAndJoin) {
  const ScriptCase cases[] = {
      {"$splitw(, a,b c,d)", "a \"b c\" d"},
      {"$splitw(\",\" a,b)", "a b"},  // the delimiter's quotes come off
      {"$splitw(:: a:b)", "a b"},     // its first character only
      {"$splitw(é aébéc)", "a b c"},  // a code point
      {"$splitw(, a,)", "a"},
      {"$splitw(, ,a)", "a"},
      {"$splitw(,)", ""},
      {"$splitw()", ""},
      {"$unsplit(: a b c)", "a:b:c"},
      {"$unsplit(-- a)", "a"},
      {"$unsplit(, \"a b\" c)", "a b,c"},  // words in mode 1, written as they are
      {"$unsplit(\", \" a b)", "a, b"},    // mode 1: the delimiter's quotes come off
      {"$unsplit(:)", ""},
      {"$split(,; a,b;c)", "a b c"},
      {"$split(^a abca)", "a  a"},
      {"$split(é aébéc)", "a b c"},
      {"$split(^é aébéc)", " é é "},
      {"$split(x)", ""},
      {"$split()", ""},
  };
  expect_cases(cases);
}

TEST_F(FuncSplit, Sequences) {
  const ScriptCase cases[] = {
      {"$jot(1 5 2)", "1 3 5"},
      {"$jot(5 1 2)", "5 3 1"},
      {"$jot(1 3 -1)", "1 2 3"},
      {"$jot(1 4)", "1 2 3 4"},
      {"$jot(3 3)", "3"},
      {"$jot(1 6 2)", "1 3 5"},
      {"$jot(-1 1)", "-1 0 1"},
      {"$jot(1 3 0)", ""},
      {"$jot(1)", ""},
      {"$jot()", ""},
      {"$jot(1e20 1 1e9)", ""},  // far more than a result may hold
      {"$jot(1e20 1e20)", "100000000000000000000"},
      {"$jot(1e17 2e17 1)", "100000000000000000"},  // a step too small to move the value stops
  };
  expect_cases(cases);
}

TEST_F(FuncSplit, FractionsFollowFloatingPointMath) {
  EXPECT_EQ(echo("$jot(0 1 0.5)"), "0 0 1");
  run("set floating_point_math on");
  EXPECT_EQ(echo("$jot(0 1 0.5)"), "0 0.5 1");
  EXPECT_EQ(echo("$jot(1 0 0.25)"), "1 0.75 0.5 0.25 0");
  run("set floating_point_math off");
}

}  // namespace
