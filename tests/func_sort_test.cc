// Sorting through the interpreter: without regard to case, by embedded numbers, and duplicates
// removed in input order. Equal words may come out in either order, so a case with equal words
// lists every order it accepts.
#include "func_sort.h"

#include <string>
#include <vector>

#include "script_cases.h"

namespace {

struct SortCase {
  const char *text;
  std::vector<std::string> accepted;  // the results that are right
};

class FuncSort : public ScriptCases {
 protected:
  template <size_t N>
  static void expect_sort_cases(const SortCase (&cases)[N]) {
    for (const SortCase &c : cases) {
      std::string shown = echo(std::string("[") + c.text + "]");
      bool accepted = false;
      for (const std::string &each : c.accepted) accepted |= shown == "[" + each + "]";
      EXPECT_TRUE(accepted) << c.text << " gave " << shown;
    }
  }
};

TEST_F(FuncSort, SortWithoutRegardToCase) {
  const SortCase cases[] = {
      {"$sort(b A c)", {"A b c"}},
      {"$sort(c b a b)", {"a b b c"}},
      {"$sort(b B a)", {"a b B", "a B b"}},  // equal words in no particular order
      {"$sort(a)", {"a"}},
      {"$sort()", {""}},
      {"$sort(  )", {""}},
      {"$numsort(a10 a9 a100)", {"a9 a10 a100"}},
      {"$numsort(-2 1 -10)", {"-10 -2 1"}},
      {"$numsort(+3 -3 0)", {"-3 0 +3"}},
      {"$numsort(b2 A10 a9)", {"a9 A10 b2"}},
      {"$numsort(0x10 9)", {"9 0x10"}},  // numbers in base 0
      // Values that differ only above the low 32 bits still order by value.
      {"$numsort(x4294967296 x0)", {"x0 x4294967296"}},
      {"$numsort(x1 x01)", {"x1 x01", "x01 x1"}},  // equal values
      {"$numsort(b a1 a)", {"a a1 b"}},            // a shorter text first
      {"$numsort()", {""}},
  };
  expect_sort_cases(cases);
}

TEST_F(FuncSort, UniqKeepsTheFirstOfEachWord) {
  const ScriptCase cases[] = {
      {"$uniq(b a B c a)", "b a c"},
      {"$uniq(c C b B a A c b a)", "c b a"},
      {"$uniq(A a)", "A"},
      {"$uniq(x)", "x"},
      {"$uniq()", ""},
  };
  expect_cases(cases);
}

TEST_F(FuncSort, QuotedWordsCountOnlyWithDword) {
  const ScriptCase plain[] = {
      {"$sort(b \"a c\" a)", "\"a a b c\""},  // the quote is a character like any other
      {"$sort(\"b\" a)", "\"b\" a"},
      {"$uniq(\"a\" \"a\" b)", "\"a\" b"},
      {"$uniq(\"a\" a)", "\"a\" a"},
  };
  expect_cases(plain);

  x_debug |= kXdebugDword;
  const ScriptCase dword[] = {
      {"$sort(b \"a c\" a)", "a \"a c\" b"},  // written back as one word
      {"$numsort(\"x 2\" \"x 10\")", "\"x 2\" \"x 10\""},
      {"$uniq(\"a a\" a \"A A\")", "\"a a\" a"},
  };
  expect_cases(dword);
}

}  // namespace
