// Editing word lists through the interpreter: insertion, change and removal by position and by
// word, removal of a set, reversal; words written back requoted when XDEBUG DWORD is on.
#include "func_wordedit.h"

#include "script_cases.h"

namespace {

using FuncWordedit = ScriptCases;

TEST_F(FuncWordedit, ByPosition) {
  const ScriptCase cases[] = {
      {"$insertw(1 x a b)", "a x b"},
      {"$insertw(0 x a b)", "x a b"},
      {"$insertw(-3 x  a b)", "x  a b"},  // the input after N as it stands
      {"$insertw(2 x a b)", "a b x"},
      {"$insertw(9 x a b)", "a b x"},
      {"$insertw(1)", ""},
      {"$insertw(1 x)", "x"},
      {"$chngw(1 x a b c)", "a x c"},
      {"$chngw(0 x a b c)", "x b c"},
      {"$chngw(9 x a b)", "a b x"},
      {"$chngw(-1 x a b)", "a b"},
      {"$chngw(2147483647 x a b)", "a b x"},  // N+1 does not overflow
      {"$notw(0 a b c)", "b c"},
      {"$notw(1 a b c)", "a c"},
      {"$notw(2 a b c)", "a b"},
      {"$notw(5 a b c)", "a b c"},
      {"$notw(-1 a b c)", "a b c"},
  };
  expect_cases(cases);
}

TEST_F(FuncWordedit, ByWord) {
  const ScriptCase cases[] = {
      {"$remw(b a b c b)", "a c b"},  // only the first "b"
      {"$remw(B a b c)", "a c"},
      {"$remw(a a)", ""},
      {"$remw(x a b)", "a b"},
      {"$remw()", ""},
      {"$remws(a b / a c b d)", "c d"},
      {"$remws(B / a b c)", "a c"},
      {"$remws(a b)", ""},
      {"$remws(/ a b)", "a b"},
      {"$remws(a b /)", ""},
      {"$remws(z y x w / w a x b y c)", "a b c"},
      {"$remws(\"a\" / \"a\" b)", "b"},  // a quote is a character like any other
      {"$remws(\"a\" / a b)", "a b"},
      {"$revw(a b c)", "c b a"},
      {"$revw(a)", "a"},
      {"$revw()", ""},
  };
  expect_cases(cases);
}

TEST_F(FuncWordedit, QuotedWordsWithDword) {
  x_debug |= kXdebugDword;
  const ScriptCase cases[] = {
      {"$insertw(1 \"x y\" a b)", "a \"x y\" b"},
      {"$chngw(0 \"x y\" a b)", "\"x y\" b"},
      {"$notw(1 a \"b c\" d)", "a d"},
      {"$remw(\"b c\" a \"b c\" d)", "a d"},
      {"$remws(\"b c\" / a \"b c\" d)", "a d"},
      {"$revw(a \"b c\" d)", "d \"b c\" a"},
  };
  expect_cases(cases);
}

}  // namespace
