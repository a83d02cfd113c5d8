// Case, length and substrings through the interpreter: characters counted as code points (é, CJK
// text and stray bytes), the leading-number rules of $rest() and $chop(), and $repeat()'s count,
// its one skipped character and its bound.
#include "func_substr.h"

#include <string>

#include "function_args.h"
#include "string_functions.h"

namespace {

using FuncSubstr = StringFunctions;

TEST_F(FuncSubstr, CaseAndLength) {
  const StringCase cases[] = {
      {"$toupper(héllo World)", "HéLLO WORLD"},
      {"$tolower(HÉLLO World)", "hÉllo world"},  // only ASCII letters change
      {"$strlen(héllo)", "5"},
      {"$strlen(日本語)", "3"},
      {"$strlen()", "0"},
      {"$reverse(aé日b)", "b日éa"},
      {"$reverse()", ""},
  };
  expect_all(cases);
}

TEST_F(FuncSubstr, SubstringsByCharacterPosition) {
  const StringCase cases[] = {
      {"$left(2 héllo)", "hé"},    {"$left(9 abc)", "abc"},    {"$left(0 abc)", ""},
      {"$left(2 日本語)", "日本"}, {"$right(3 héllo)", "llo"}, {"$right(2 日本語)", "本語"},
      {"$right(9 abc)", "abc"},    {"$right(-1 abc)", ""},     {"$mid(1 3 héllo)", "éll"},
      {"$mid(1 9 abc)", "bc"},     {"$mid(9 1 abc)", ""},      {"$mid(-1 2 abc)", ""},
      {"$mid(0 0 abc)", ""},       {"$left(2 a b c)", "a "},  // the text keeps its blanks
  };
  expect_all(cases);
}

TEST_F(FuncSubstr, RestTakesALeadingNumberOnlyBeforeABlank) {
  const StringCase cases[] = {
      {"$rest(abc)", "bc"},       {"$rest(2 abcd)", "cd"},   {"$rest(-2 abcd)", "cd"},
      {"$rest(4 abcd)", ""},      {"$rest(0 abcd)", "abcd"}, {"$rest(1 éab)", "ab"},
      {"$rest(2x abc)", "x abc"},  // no blank after the number: not a count
      {"$rest(a)", ""},
  };
  expect_all(cases);
}

TEST_F(FuncSubstr, ChopRemovesCharactersFromTheEnd) {
  const StringCase cases[] = {
      {"$chop(abc)", "ab"},  {"$chop(2 abcd)", "ab"}, {"$chop(0 abc)", "0 ab"},
      {"$chop(2 abé)", "a"}, {"$chop(9 abc)", ""},    {"$chop(-1 abc)", "abc"},
  };
  expect_all(cases);
}

TEST_F(FuncSubstr, InsertCountsCharacters) {
  const StringCase cases[] = {
      {"$insert(1 X abc)", "aXbc"}, {"$insert(0 X abc)", "Xabc"}, {"$insert(-3 X abc)", "Xabc"},
      {"$insert(9 X abc)", "abcX"}, {"$insert(1 X éb)", "éXb"},   {"$insert(1 X)", "X"},
      {"$insert(1)", ""},
  };
  expect_all(cases);
  // A stray byte is stepped over without being counted.
  EXPECT_EQ(result("$insert(1 X a\xff"
                   "b)"),
            "a\xff"
            "Xb");
}

TEST_F(FuncSubstr, RepeatSkipsOneCharacterAfterTheCount) {
  const StringCase cases[] = {
      {"$repeat(3 ab)", "ababab"}, {"$repeat(2  x)", " x x"}, {"$repeat(0 ab)", ""},
      {"$repeat(-2 ab)", ""},      {"$repeat(2 é)", "éé"},    {"$repeat(5)", ""},
  };
  expect_all(cases);
}

TEST_F(FuncSubstr, RepeatRefusesAResultOverTheBound) {
  std::string limit = std::to_string(kMaxFunctionResultBytes);
  EXPECT_EQ(result("$repeat(" + limit + " x)").size(), kMaxFunctionResultBytes);
  EXPECT_EQ(result("$repeat(" + limit + " xy)"), "");
  EXPECT_EQ(result("$repeat(2000000000 abc)"), "");
  // An empty text gives "" at once, however large the count.
  EXPECT_EQ(result("$repeat(4611686018427387905)"), "");
  EXPECT_EQ(result("$repeat(1000000000 )"), "");
}

}  // namespace
