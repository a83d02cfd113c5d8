// $joinstr(), $twiddle(), $convert() on loopback names, $curpos() and $sequence_point() through
// the interpreter.
#include "func_string_queries.h"

#include <cstdlib>
#include <string>

#include "func_joinstr.h"
#include "mainloop.h"
#include "string_functions.h"
#include "xdebug.h"

namespace {

using FuncStringQueries = StringFunctions;

// The arguments after the delimiter are variable names. A list that has run out, or an unset
// variable, adds an empty piece while its delimiter stays, hence "3-" and ":1". When no list has a
// word the result is empty.
TEST_F(FuncStringQueries, JoinstrZipsUntilEveryListRunsOut) {
  run("ASSIGN A 1 2 3");
  run("ASSIGN B x y");
  const StringCase cases[] = {
      {"$joinstr(- A B)", "1-x 2-y 3-"},
      {"$joinstr(- B A)", "x-1 y-2 -3"},
      {"$joinstr(, A)", "1 2 3"},
      {"$joinstr(-)", ""},
      {"$joinstr()", ""},
      {"$joinstr(- NOSUCH)", ""},
      {"$joinstr(: NOSUCH A)", ":1 :2 :3"},
  };
  expect_all(cases);
}

// Quotes come off each word before joining, and the joined piece is quoted again because it holds
// a blank: "a b" and d become "a b+d".
TEST_F(FuncStringQueries, JoinstrQuotesWordsWithBlanksUnderDword) {
  run("ASSIGN A \"a b\" c");
  run("ASSIGN B d \"e f\"");
  // x_debug is global, so the old value goes back before the test ends and other tests see their
  // usual word rules.
  uint32_t saved = x_debug;
  x_debug |= kXdebugDword;
  EXPECT_EQ(result("$joinstr(+ A B)"), "\"a b+d\" \"c+e f\"");
  x_debug = saved;
}

TEST_F(FuncStringQueries, TwiddleExpandsTheHomeDirectory) {
  const char *home = getenv("HOME");
  // Building a std::string from a null pointer is undefined, so the test has to stop here when
  // HOME is unset.
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(result("$twiddle(~/x y)"), std::string(home) + "/x y");
  EXPECT_EQ(result("$twiddle(/tmp)"), "/tmp");
  EXPECT_EQ(result("$twiddle()"), "");
  EXPECT_EQ(result("$twiddle(~nosuchuser12345/x)"), "");
}

TEST_F(FuncStringQueries, ConvertAsksTheSystemResolver) {
  EXPECT_EQ(result("$convert(localhost)"), "127.0.0.1");
  EXPECT_EQ(result("$convert(127.0.0.1)"), "localhost");
  EXPECT_EQ(result("$convert()"), "");
}

TEST_F(FuncStringQueries, CursorAndSequencePoint) {
  EXPECT_EQ(result("$curpos()"), "-1");  // no screen, no input line
  uint64_t saved = sequence_point;
  // This is 2^32 + 5, so a value cut to 32 bits would show as 5.
  sequence_point = 4294967301u;  // past 32 bits
  EXPECT_EQ(result("$sequence_point()"), "4294967301");
  sequence_point = saved;
}

}  // namespace
