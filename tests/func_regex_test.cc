// The regular-expression functions through the interpreter: handles, matching with and without
// case, match positions in characters, error texts, and the refusal of handles that name no live
// expression (wrong length, forged, freed).
#include "func_regex.h"

#include <regex.h>

#include <clocale>
#include <string>
#include <vector>

#include "script_functions.h"

namespace {

using FuncRegex = ScriptFunctions;

const char kWarnExec[] = "First argument to $regexec() isn't proper length";

bool is_handle(const std::string &text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (c < 'A' || c > 'P') return false;
  return true;
}

std::string library_error(int code) {
  char buffer[1024];
  regerror(code, nullptr, buffer, sizeof buffer);
  return buffer;
}

TEST_F(FuncRegex, HandlesMatchWithAndWithoutCase) {
  std::string nocase = echo("$regcomp(abc)");
  std::string withcase = echo("$regcomp_cs(abc)");
  EXPECT_TRUE(is_handle(nocase)) << nocase;
  EXPECT_TRUE(is_handle(withcase)) << withcase;
  EXPECT_NE(nocase, withcase);
  EXPECT_NE(echo("$regcomp(abc)"), nocase);  // every compilation has its own handle

  EXPECT_EQ(echo("$regexec(" + nocase + " xABCx)"), "0");
  EXPECT_EQ(echo("$regexec(" + withcase + " xABCx)"), std::to_string(REG_NOMATCH));
  EXPECT_EQ(echo("$regexec(" + withcase + " xabcx)"), "0");
  EXPECT_EQ(echo("[$regerror(" + withcase + ")]"), "[]");  // the last code was 0

  // A copy of a handle is the same expression.
  run("@ copy = [" + nocase + "]");
  EXPECT_EQ(echo("$regexec($copy ABC)"), "0");
}

TEST_F(FuncRegex, MatchPositionsAreCharacters) {
  struct Case {
    const char *expression;
    const char *count_and_text;
    const char *expected;
  } cases[] = {
      {"a(b)(x)?", "3 zab", "1 2 2 1"},  // the list ends at the unmatched group
      {"a(b)(x)?", "1 zab", "1 2"},
      {"a(b)(x)?", "99 zabx", "1 3 2 1 3 1"},
      {"a(b)(x)?", "0 zab", ""},
      {"a(b)(x)?", "-1 zab", ""},  // a negative count is refused
      {"a(b)(x)?", "3 zzz", ""},
      {"b+",
       "2 \xc3\xa4\xc3\xa4"
       "bb",
       "2 2"},        // "ääbb": two characters before the match
      {"a", "", ""},  // no count
  };
  for (const Case &c : cases) {
    std::string handle = echo(std::string("$regcomp(") + c.expression + ")");
    EXPECT_EQ(echo("[$regmatches(" + handle + " " + c.count_and_text + ")]"),
              std::string("[") + c.expected + "]")
        << c.expression << " " << c.count_and_text;
  }

  // In a UTF-8 locale (as the client runs) a repeated character is all of its bytes.
  std::string saved_locale = setlocale(LC_CTYPE, nullptr);
  setlocale(LC_CTYPE, "C.UTF-8");
  std::string handle = echo("$regcomp((\xc3\xa9+))");
  EXPECT_EQ(echo("$regmatches(" + handle + " 2 x\xc3\xa9\xc3\xa9y)"), "1 2 1 2");
  setlocale(LC_CTYPE, saved_locale.c_str());
}

TEST_F(FuncRegex, ErrorsOfCompilingAndMatching) {
  std::string broken = echo("$regcomp([[:nosuch:]])");
  EXPECT_TRUE(is_handle(broken));  // a handle also when the expression does not compile
  EXPECT_EQ(echo("$regerror(" + broken + ")"), library_error(REG_ECTYPE));
  // Matching with it fails with its compile code instead of touching a record that holds nothing.
  EXPECT_EQ(echo("$regexec(" + broken + " a)"), std::to_string(REG_ECTYPE));
  EXPECT_EQ(echo("[$regmatches(" + broken + " 2 a)]"), "[]");
  EXPECT_EQ(echo("$regerror(" + broken + ")"), library_error(REG_ECTYPE));

  std::string good = echo("$regcomp_cs(x)");
  EXPECT_EQ(echo("$regexec(" + good + " y)"), std::to_string(REG_NOMATCH));
  EXPECT_EQ(echo("$regerror(" + good + ")"), library_error(REG_NOMATCH));
  EXPECT_EQ(echo("$regexec(" + good + " x)"), "0");
  EXPECT_EQ(echo("[$regerror(" + good + ")]"), "[]");
}

TEST_F(FuncRegex, HandlesThatNameNothingAreRefused) {
  std::string handle = echo("$regcomp(abc)");
  const std::vector<std::string> bad = {
      handle.substr(0, 63),  // too short
      handle + "A",          // too long
      std::string(64, 'A'),  // the right form, but no expression's
      "",
  };
  for (const std::string &h : bad) {
    EXPECT_EQ(run("ECHO [$regexec(" + h + " abc)]"), (std::vector<std::string>{kWarnExec, "[]"}))
        << h;
    EXPECT_EQ(
        run("ECHO [$regmatches(" + h + " 1 abc)]"),
        (std::vector<std::string>{"First argument to $regmatches() isn't proper length", "[]"}));
    EXPECT_EQ(
        run("ECHO [$regerror(" + h + ")]"),
        (std::vector<std::string>{"First argument to $regerror() isn't proper length", "[]"}));
  }

  // After REGFREE no copy of the handle works, and freeing it again is refused, not a double free.
  EXPECT_EQ(echo("[$regfree(" + handle + ")]"), "[]");
  EXPECT_EQ(run("ECHO [$regexec(" + handle + " abc)]"),
            (std::vector<std::string>{kWarnExec, "[]"}));
  EXPECT_EQ(run("ECHO [$regfree(" + handle + ")]"),
            (std::vector<std::string>{"First argument to $regfree() isn't proper length", "[]"}));
  // A new expression never takes the freed handle over.
  EXPECT_NE(echo("$regcomp(abc)"), handle);
}

// An expression whose compiled form would take more than some tens of megabytes (deep nesting,
// nested or long repetitions) is refused before compiling, the way a compile error is.
TEST_F(FuncRegex, CostlyExpressionsAreRefusedBeforeCompiling) {
  struct Case {
    const char *expression;
    bool refused;
  } cases[] = {
      {"$repeat(100000 \\()a$repeat(100000 \\))", true},
      {"$repeat(101 \\()a$repeat(101 \\))", true},
      {"$repeat(100 \\()a$repeat(100 \\))", false},
      {"((a{255}){255}){255}", true},
      {"((a{10}){10}){10}", false},
      {"(a?){1000}", true},
      {".{1,1999}", false},
      {"[a-z]{1,1999}", true},  // a bracket is two sets of characters
      {"$repeat(2000 a)", false},
      {"$repeat(2001 a)", true},
  };
  for (const Case &c : cases) {
    std::string handle = echo(std::string("$regcomp(") + c.expression + ")");
    EXPECT_EQ(echo("[$regerror(" + handle + ")]"),
              "[" + (c.refused ? library_error(REG_ESIZE) : std::string()) + "]")
        << c.expression;
    if (c.refused) {
      EXPECT_EQ(echo("$regexec(" + handle + " a)"), std::to_string(REG_ESIZE)) << c.expression;
    }
  }
}

// A match that cannot finish in reasonable time (back-references over a long text, a failing
// search from every position of a long text) fails with REG_ESPACE within its time budget;
// matches with back-references that do finish give their results as before.
TEST_F(FuncRegex, LongMatchesAreStoppedAtTheirBudget) {
  std::string slow = echo("$regcomp((.*)(.*)(.*)(.*)(.*)\\\\5\\\\4\\\\3\\\\2\\\\1x)");
  EXPECT_EQ(echo("$regexec(" + slow + " $repeat(400 ab))"), std::to_string(REG_ESPACE));
  EXPECT_EQ(echo("$regerror(" + slow + ")"), library_error(REG_ESPACE));
  EXPECT_EQ(echo("[$regmatches(" + slow + " 3 $repeat(400 ab))]"), "[]");
  std::string searched = echo("$regcomp((a|b)*c)");
  EXPECT_EQ(echo("$regexec(" + searched + " $repeat(100000 ab))"), std::to_string(REG_ESPACE));

  std::string twice = echo("$regcomp((a+)b\\\\1)");
  EXPECT_EQ(echo("$regexec(" + twice + " xaabaay)"), "0");
  EXPECT_EQ(echo("$regmatches(" + twice + " 2 xaabaay)"), "1 5 1 2");
  EXPECT_EQ(echo("$regexec(" + twice + " xaabay)"), "0");
  EXPECT_EQ(echo("$regexec(" + twice + " xabbay)"), std::to_string(REG_NOMATCH));
}

}  // namespace
