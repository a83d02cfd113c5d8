// Picking words by position through the interpreter: single words, ranges with their inner blanks,
// counts, and word and character positions, with double-quoted words read both ways.
#include "func_words.h"

#include <string>

#include "script_cases.h"

namespace {

using FuncWords = ScriptCases;

TEST_F(FuncWords, PickWordsAndRanges) {
  const ScriptCase cases[] = {
      {"$word(0 a b c)", "a"},
      {"$word(1 a b c)", "b"},
      {"$word(3 a b c)", ""},
      {"$word(-1 a b c)", ""},
      {"$word(0x1 a b c)", "b"},         // base 0
      {"$word(4294967297 a b c)", "b"},  // cut to 32 bits: 1
      {"$word()", ""},
      {"$leftw(2 a  b   c)", "a  b"},  // inner blanks kept
      {"$leftw(0 a b)", ""},
      {"$leftw(9 a b)", "a b"},
      {"$rightw(2 a b c)", "b c"},
      {"$rightw(9 a b c)", "a b c"},
      {"$rightw(-1 a b c)", ""},
      {"$restw(1 a b c)", "b c"},
      {"$restw(1 a  b   c)", "b   c"},
      {"$restw(-1 a b c)", ""},
      {"$restw(5 a b c)", ""},
      {"$midw(1 2 a b c d)", "b c"},
      {"$midw(-1 2 a b c)", "a"},  // the range still ends at START+N-1
      {"$midw(1 0 a b c)", ""},
      {"$midw(1 2)", ""},
      {"$midw(2 2147483647 a b c d)", "c d"},  // START+N-1 does not overflow
      {"$numwords(a b  c)", "3"},
      {"$numwords()", "0"},
  };
  expect_cases(cases);
}

TEST_F(FuncWords, WordAndCharacterPositions) {
  const ScriptCase cases[] = {
      {"$wordtoindex(1 ab cd)", "3"},
      {"$wordtoindex(0 ab cd)", "0"},
      {"$wordtoindex(5 ab cd)", "5"},  // past the last word: the length
      {"$wordtoindex(1 äb cd)", "3"},  // code points, not bytes
      {"$wordtoindex()", ""},
      {"$indextoword(3 ab cd)", "1"},
      {"$indextoword(0 ab cd)", "0"},
      // The blank at 2 is written over with "x" and joins the word before it ("abx").
      {"$indextoword(2 ab cd)", "0"},
      {"$indextoword(5 ab cd)", "1"},  // the length: the number of words less one
      {"$indextoword(6 ab cd)", ""},
      {"$indextoword(-1 ab cd)", ""},
      {"$indextoword(3 äö cd)", "1"},  // code points, not bytes
      {"$indextoword()", ""},
  };
  expect_cases(cases);
}

TEST_F(FuncWords, QuotedWordsCountOnlyWithDword) {
  const ScriptCase plain[] = {
      {"$word(1 a \"b c\" d)", "\"b"},      {"$qword(1 a \"b c\" d)", "\"b"},
      {"$numwords(a \"b c\" d)", "4"},      {"$leftw(2 a \"b c\" d)", "a \"b"},
      {"$wordtoindex(2 a \"b c\" d)", "5"},
  };
  expect_cases(plain);

  x_debug |= kXdebugDword;
  const ScriptCase dword[] = {
      {"$word(1 a \"b c\" d)", "b c"},
      {"$qword(1 a \"b c\" d)", "\"b c\""},  // written back as one word
      {"$qword(0 a \"b c\" d)", "a"},
      {"$numwords(a \"b c\" d)", "3"},
      {"$leftw(2 a \"b c\" d)", "a \"b c\""},  // ranges keep the quotes
      {"$rightw(1 a \"b c\")", "\"b c\""},
      {"$wordtoindex(2 a \"b c\" d)", "8"},
      {"$indextoword(4 a \"b c\" d)", "1"},
  };
  expect_cases(dword);
}

}  // namespace
