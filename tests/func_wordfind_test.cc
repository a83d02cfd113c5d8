// Finding words through the interpreter: positions without regard to case, the words around the
// first match, and the best-scoring wildcard match.
#include "func_wordfind.h"

#include "script_cases.h"

namespace {

using FuncWordfind = ScriptCases;

TEST_F(FuncWordfind, PositionsOfWords) {
  const ScriptCase cases[] = {
      {"$findw(B a b c)", "1"},    {"$findw(x a b c)", "-1"},
      {"$findw(x)", "-1"},         {"$findw()", ""},
      {"$findw(b a b c b)", "1"},  // the first one
      {"$findw(Ä a ä)", "-1"},     // only ASCII letters are folded
      {"$findws(a a b a)", "0 2"}, {"$findws(A a b a)", "0 2"},
      {"$findws(x a b)", ""},      {"$findws()", ""},
  };
  expect_cases(cases);
}

TEST_F(FuncWordfind, WordsAroundTheMatch) {
  const ScriptCase cases[] = {
      {"$beforew(c a b c d)", "a b"},
      {"$beforew(a a b)", ""},
      {"$beforew(x a b)", ""},
      {"$tow(c a b c d)", "a b c"},
      {"$tow(x a b)", ""},
      {"$afterw(c a b c d)", "d"},
      {"$afterw(d a b c d)", ""},
      {"$afterw(x a b)", ""},
      {"$fromw(c a b c d)", "c d"},
      {"$fromw(C a b c d)", "c d"},
      {"$fromw(x a b)", ""},
      {"$beforew(c a  b  c  d)", "a  b"},  // the blanks between words stand
      {"$afterw(b a b c c b)", "c c b"},   // around the first match only
      {"$tow()", ""},
  };
  expect_cases(cases);
}

TEST_F(FuncWordfind, AroundQuotedWordsWithDword) {
  x_debug |= kXdebugDword;
  const ScriptCase cases[] = {
      {"$findw(\"b c\" a \"b c\" d)", "1"},
      {"$beforew(d a \"b c\" d)", "a \"b c\""},
      {"$afterw(\"b c\" a \"b c\" d)", "d"},
      {"$findw(c a \"b c\" d)", "-1"},
  };
  expect_cases(cases);
}

TEST_F(FuncWordfind, BestWildcardMatch) {
  const ScriptCase cases[] = {
      // "abc" and "aaa" both match "*a*" with one literal character, so they score alike and
      // the first of them wins.
      {"$match(*a* xyz abc aaa)", "2"},
      {"$match(a*c xyz abd abc)", "3"},
      {"$match(*b* abc ab)", "1"},
      {"$match(a* xa ab abc)", "2"},
      {"$match(*c a ab abc)", "3"},
      {"$match(abc* abcd abc)", "1"},  // equal scores: the first
      {"$match(q* abc)", "0"},
      {"$match(q*)", "0"},
      {"$match()", ""},
      {"$rmatch(abc a* *c x*)", "1"},
      {"$rmatch(abc x* *bc a*)", "2"},  // "*bc" matches two literal characters
      {"$rmatch(abc x* y*)", "0"},
      {"$rmatch()", ""},
  };
  expect_cases(cases);
}

}  // namespace
