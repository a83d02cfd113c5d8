// Comparing word lists through the interpreter: shared words used up one for one, words on one
// side only, the longest word in code points, and the common prefix.
#include "func_wordcompare.h"

#include "script_cases.h"

namespace {

using FuncWordcompare = ScriptCases;

TEST_F(FuncWordcompare, SharedAndUnsharedWords) {
  const ScriptCase cases[] = {
      {"$common(a / a a)", "a a"}, {"$common(a a / a)", "a"}, {"$common(a b c / C x a)", "a c"},
      {"$common(a b / c d)", ""},  {"$common(a b)", ""},      {"$diff(a b / b c)", "a c"},
      {"$diff(a B / b c)", "a c"}, {"$diff(a b / a b)", ""},  {"$diff(a a / b)", "a a b"},
      {"$diff(a / b b)", "a b b"}, {"$diff(a b)", ""},        {"$diff(/ x)", "x"},
      // a quote is a character like any other
      {"$common(\"a\" / \"a\")", "\"a\""}, {"$diff(\"a\" / a)", "\"a\" a"},
  };
  expect_cases(cases);
}

// Each word is looked up once, not compared with every word of the other side.
TEST_F(FuncWordcompare, LongListsAreComparedInOnePass) {
  std::string words;
  for (int i = 0; i < 10000; i++) words += (i ? " w" : "w") + std::to_string(i);
  std::string upper = words;
  for (char &c : upper) c = c == 'w' ? 'W' : c;
  std::string common = "$common(" + words + " / " + upper + ")";
  EXPECT_EQ(echo("$numwords(" + common + ") $word(9999 " + common + ")"), "10000 w9999");
  EXPECT_EQ(echo("[$diff(" + words + " x / " + upper + ")]"), "[x]");
}

TEST_F(FuncWordcompare, LengthsAndPrefixes) {
  const ScriptCase cases[] = {
      {"$maxlen(a abc ab)", "3"}, {"$maxlen(äöü ab)", "3"},  // code points
      {"$maxlen()", "0"},         {"$prefix(abcd abce ab)", "ab"}, {"$prefix(ABc abd)", "AB"},
      {"$prefix(abc)", "abc"},    {"$prefix(abc abc)", "abc"},     {"$prefix(abc xyz)", ""},
      {"$prefix()", ""},          {"$prefix(äöa äöb)", "äö"},      {"$prefix(äa äb)", "ä"},
      {"$prefix(äa åb)", ""},  // never half a character
  };
  expect_cases(cases);
}

TEST_F(FuncWordcompare, QuotedWordsWithDword) {
  x_debug |= kXdebugDword;
  const ScriptCase cases[] = {
      {"$common(\"a b\" c / \"a b\")", "\"a b\""},
      {"$diff(\"a b\" c / c)", "\"a b\""},
      {"$maxlen(\"a b c\" ab)", "5"},
      {"$prefix(\"a b\")", "\"a b\""},
  };
  expect_cases(cases);
}

}  // namespace
