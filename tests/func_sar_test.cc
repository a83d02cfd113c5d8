// Search-and-replace and translation through the interpreter: the flags, delimiters that are not
// ASCII, the r flag storing back into a variable, $msar()'s pairs, and $tr() over multibyte text.
#include "func_sar.h"

#include "string_functions.h"

namespace {

using FuncSar = StringFunctions;

TEST_F(FuncSar, SarReplacesUnderItsFlags) {
  const StringCase cases[] = {
      {"$sar(/a/b/banana)", "bbnana"},
      {"$sar(g/a/b/banana)", "bbnbnb"},
      {"$sar(g/A/x/aA)", "xx"},
      {"$sar(gc/A/x/aA)", "ax"},
      {"$sar(gci/A/x/aA)", "xx"},  // the last of c and i wins
      {"$sar(/a/b/)", ""},
      {"$sar(//b/text)", ""},
      {"$sar()", ""},
      {"$sar(g)", ""},
      {"$sar(g,a b,x,a b a b)", "x x"},  // pieces may hold blanks
      {"$sar(g·é·e·été)", "ete"},        // a multibyte delimiter and search
      {"$sar(/a/b/x/y)", "x/y"},         // the text keeps later delimiters
  };
  expect_all(cases);
}

TEST_F(FuncSar, RFlagChangesTheVariable) {
  run("ASSIGN V hello");
  EXPECT_EQ(result("$sar(r/l/L/V)"), "heLlo");
  EXPECT_EQ(echo("$V"), "heLlo");
  EXPECT_EQ(result("$msar(rg/h/J/L/l/V)"), "Jello");
  EXPECT_EQ(echo("$V"), "Jello");
}

TEST_F(FuncSar, MsarAppliesPairsInTurn) {
  const StringCase cases[] = {
      {"$msar(g/a/1/b/2/abab)", "1212"},
      {"$msar(/x/y/)", ""},
      {"$msar(g/a/b/b/c/aab)", "ccc"},  // each pair works on the previous result
      {"$msar(g/a//abab)", "bb"},       // an empty replacement
      {"$msar(g/a/x//b/y/ab)", "xb"},   // pairs stop at an empty search
      {"$msar(g/a/ab)", "b"},           // a missing replacement counts as empty
      {"$msar(abc)", ""},               // no delimiter after the first
  };
  expect_all(cases);
}

TEST_F(FuncSar, TrMapsCharactersByPosition) {
  const StringCase cases[] = {
      {"$tr(/abc/xyz/aabbcc)", "xxyyzz"},
      {"$tr(/abc/x/abcd)", "xxxd"},
      {"$tr(,ab,ba,abba)", "baab"},
      {"$tr(/é日/e本/é日x)", "e本x"},
      {"$tr(/ab//abc)", "abc"},  // an empty TO leaves the text alone
      {"$tr(/ab/xy)", ""},
      {"$tr(/ab)", ""},
      {"$tr()", ""},
  };
  expect_all(cases);
}

}  // namespace
